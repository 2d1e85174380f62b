// Builds the empty database that ships with the program: the schema and its seed rows, in a
// file only the owner and the group may read (SQLite has no password).
//   clinic_make_database OUTPUT

#include "platform/db/db_connection.h"
#include "platform/db/schema_catalogue.h"

#include <QFile>
#include <cstdio>

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT\n", argv[0]);
        return 2;
    }
    const QString target = QFile::decodeName(argv[1]);
    const QString building = target + QStringLiteral(".building");
    QFile::remove(building);
    {
        QFile empty(building);
        if (!empty.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(building));
            return 1;
        }
    }
    QFile::setPermissions(building, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup);
    {
        DbConnection connection;
        if (!connection.OpenAccess(building) || !CreateSchema(connection)) {
            std::fprintf(stderr, "cannot build the database: %s\n", qPrintable(connection.lastError()));
            QFile::remove(building);
            return 1;
        }
    }
    QFile::remove(target);
    if (!QFile::rename(building, target)) {
        std::fprintf(stderr, "cannot rename %s\n", qPrintable(building));
        return 1;
    }
    return 0;
}
