// clinic_demo [program folder]: adds the demonstration data set to the database that the
// folder's Config.ini names (the embedded file or the server). Without an argument the folder is
// the program folder (CLINIC_HOME, else this tool's folder).
#include "demo/demo_data.h"

#include "core/config.h"
#include "core/db_routines.h"
#include "core/settings.h"
#include "core/startup.h"
#include "platform/scripted_host.h"

#include <QCoreApplication>
#include <QDir>
#include <cstdio>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() > 2 || (args.size() == 2 && args[1].startsWith(u'-'))) {
        std::fprintf(stderr, "usage: clinic_demo [program folder]\n");
        return 2;
    }
    if (args.size() == 2) qputenv("CLINIC_HOME", QFile::encodeName(QDir(args[1]).absolutePath()));
    // No window here: what the routines would show is printed instead.
    ScriptedHost host;
    DbConnection connection;
    RecordSet records;
    try {
        LoadConfiguration(1, QString::fromUtf16(kProductTitle));
        ConnectWindowDatabase(connection, records);
    } catch (const ProgramEnded &) {
        std::fprintf(stderr, "clinic_demo: %s\n", qPrintable(host.lastMessage()));
        return 1;
    }
    QString reason;
    if (!LoadDemoData(connection, reason)) {
        std::fprintf(stderr, "clinic_demo: %s\n", qPrintable(reason));
        return 1;
    }
    std::printf("clinic_demo: the demonstration data set was added\n");
    return 0;
}
