/*
 * Gives a test case its own database by copying a template that already holds the schema. For
 * SQLite the template is a file built once per program; for PostgreSQL it is a database on the
 * server, shared between programs and found by a digest of the schema. SetUp makes the copy,
 * points dbSettings() at it, opens conn and binds rs to it. TearDown closes them, drops the
 * PostgreSQL copy and puts the settings back. Without CLINIC_TEST_PG the PostgreSQL cases are
 * skipped before anything is created.
 */
#include "support/database_test.h"

#include "platform/db/schema_catalogue.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <libpq-fe.h>
#include <memory>
#include <optional>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// A database of the shipped schema, made once per test program and copied for every case.
QString SqliteTemplate() {
    // The folder lasts until the program ends. The path is remembered only after a complete build,
    // so a failed one is tried again by the next case.
    static QTemporaryDir dir;
    static QString path;
    if (!path.isEmpty()) return path;
    const QString file = dir.path() + u"/template.db"_s;
    {
        // An empty file is a valid new SQLite database. The inner block closes it before the
        // connection opens it.
        QFile empty(file);
        if (!empty.open(QIODevice::WriteOnly)) return {};
    }
    DbConnection connection;
    if (!connection.OpenAccess(file) || !CreateSchema(connection)) return {};
    path = file;
    return path;
}

struct PostgresServer {
    QString conninfo;
    QString host;  // "host:port" as Db_host carries it
    QString user;
    QString password;
};

// No value means the variable is unset and the case is skipped. A string that does not parse still
// returns a server, with the other fields empty, so the case fails visibly when connecting.
std::optional<PostgresServer> TestServer() {
    const QByteArray conninfo = qgetenv("CLINIC_TEST_PG");
    if (conninfo.isEmpty()) return std::nullopt;
    PostgresServer server;
    server.conninfo = QString::fromUtf8(conninfo);
    char *error = nullptr;
    PQconninfoOption *options = PQconninfoParse(conninfo.constData(), &error);
    if (!options) {
        PQfreemem(error);
        return server;
    }
    QString host, port;
    for (PQconninfoOption *o = options; o->keyword; ++o) {
        // libpq lists the options it knows, with a null value for those that are not set.
        if (!o->val) continue;
        const QString value = QString::fromUtf8(o->val);
        const QByteArray key(o->keyword);
        if (key == "host") host = value;
        else if (key == "port") port = value;
        else if (key == "user") server.user = value;
        else if (key == "password") server.password = value;
    }
    PQconninfoFree(options);
    // Host db and port 5433 become db:5433; without a port the host stands alone.
    server.host = port.isEmpty() ? host : host + u':' + port;
    return server;
}

// One session per test program that creates and drops the cases' databases.
DbConnection *AdminConnection(const PostgresServer &server) {
    static std::unique_ptr<DbConnection> admin;
    if (!admin) {
        admin = std::make_unique<DbConnection>();
        // A failed connection is dropped, so the next call tries again and this one returns null.
        // The pointer stays owned here.
        if (!admin->OpenConnectionString(server.conninfo)) admin.reset();
    }
    return admin.get();
}

// The template database of the current schema, created by the first test program that needs
// it; its name carries a digest of the DDL, so a changed schema gets a new template.
QString PostgresTemplate(DbConnection &admin, const PostgresServer &server) {
    static QString name;
    if (!name.isEmpty()) return name;
    // The seed rows are part of the digest as well. Sixteen hex digits keep the name at 32
    // characters, well within PostgreSQL's limit for names.
    const QByteArray digest = QCryptographicHash::hash(
        (SchemaDdl(DbKind::Postgres) + SchemaSeedSql()).toUtf8(), QCryptographicHash::Sha256);
    const QString candidate = u"clinic_template_"_s + QString::fromLatin1(digest.toHex().left(16));
    // Test programs run in parallel: one builds the template while the others wait.
    if (!admin.Execute(u"select pg_advisory_lock(1105000001)"_s)) return {};
    RecordSet rs;
    rs.Bind(admin);
    bool exists = rs.Open(u"select 1 from pg_database where datname=?"_s, {candidate}) && rs.RecordCount() > 0;
    rs.Close();
    if (!exists) {
        // The process id keeps this name apart from the finished template; the drop that follows
        // clears a leftover with the same id.
        const QString building = candidate + u"_"_s + QString::number(getpid());
        admin.Execute(u"drop database if exists "_s + building);
        bool built = admin.Execute(u"create database "_s + building);
        if (built) {
            // The connection ends with this block, before the rename: PostgreSQL does not rename a
            // database that has sessions in it.
            DbConnection connection;
            built = connection.OpenPostgres({server.host, building, server.user, server.password})
                    && CreateSchema(connection);
        }
        // Renamed only when complete, so nobody copies a half-built template.
        exists = built && admin.Execute(u"alter database "_s + building + u" rename to "_s + candidate);
        if (!exists) admin.Execute(u"drop database if exists "_s + building);
    }
    admin.Execute(u"select pg_advisory_unlock(1105000001)"_s);
    if (exists) name = candidate;
    return name;
}

}  // namespace

void DatabaseTest::SetUp() {
    // Saved before anything can skip or fail, because TearDown always copies it back.
    savedSettings_ = dbSettings();
    if (kind() == DbKind::Sqlite) {
        const QString path = folder.file(u"data/data.db"_s);
        QDir().mkpath(folder.file(u"data"_s));
        const QString source = SqliteTemplate();
        ASSERT_FALSE(source.isEmpty()) << "cannot build the SQLite template database";
        ASSERT_TRUE(QFile::copy(source, path));
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        DbSettings &settings = dbSettings();
        // Starts from defaults so that no field of an earlier configuration remains.
        settings = DbSettings{};
        settings.kind = u"0"_s;
        settings.accessPath = path;
        ASSERT_TRUE(conn.OpenAccess(path)) << conn.lastError().toStdString();
    } else {
        const auto server = TestServer();
        // The skip returns only from this function, so a derived SetUp has to ask IsSkipped()
        // before it goes on.
        if (!server) GTEST_SKIP() << "CLINIC_TEST_PG is not set: PostgreSQL cases are skipped";
        DbConnection *admin = AdminConnection(*server);
        ASSERT_NE(admin, nullptr) << "cannot connect to CLINIC_TEST_PG";
        const QString source = PostgresTemplate(*admin, *server);
        ASSERT_FALSE(source.isEmpty()) << admin->lastError().toStdString();
        static int counter = 0;
        // The process id separates programs running in parallel, the counter the cases within one,
        // as in clinic_case_4711_2.
        const QString name = u"clinic_case_%1_%2"_s.arg(getpid()).arg(++counter);
        admin->Execute(u"drop database if exists "_s + name + u" with (force)"_s);  // left by a crash
        ASSERT_TRUE(admin->Execute(u"create database "_s + name + u" template "_s + source))
            << admin->lastError().toStdString();
        // Set only once the database exists; TearDown takes an empty name to mean there is nothing
        // to drop.
        database_ = name;
        DbSettings &settings = dbSettings();
        settings = DbSettings{};
        settings.kind = u"1"_s;
        settings.host = server->host;
        settings.name = name;
        settings.user = server->user;
        settings.password = server->password;
        ASSERT_TRUE(conn.OpenPostgres({settings.host, name, settings.user, settings.password}))
            << conn.lastError().toStdString();
    }
    rs.Bind(conn);
}

void DatabaseTest::TearDown() {
    // The record set and connection are closed before the drop. Sessions a test left open are
    // ended by force, since PostgreSQL otherwise refuses to drop a database in use.
    rs.Close();
    conn.Close();
    if (!database_.isEmpty()) {
        if (const auto server = TestServer())
            if (DbConnection *admin = AdminConnection(*server))
                admin->Execute(u"drop database if exists "_s + database_ + u" with (force)"_s);
        database_.clear();
    }
    dbSettings() = savedSettings_;
}

void DatabaseTest::openLocalDefinitionsFile(DbConnection &file) {
    if (!isPostgres()) return;
    const QString path = folder.file(u"data/data.db"_s);
    QDir().mkpath(folder.file(u"data"_s));
    QFile(path).open(QIODevice::WriteOnly);
    ASSERT_TRUE(file.OpenAccess(path) && CreateSchema(file)) << file.lastError().toStdString();
    // Only the local path changes. The kind and server fields still lead to the PostgreSQL
    // database.
    dbSettings().accessPath = path;
}

bool DatabaseTest::openAnother(DbConnection &other) const {
    const DbSettings &settings = dbSettings();
    if (kind() == DbKind::Sqlite) return other.OpenAccess(settings.accessPath);
    return other.OpenPostgres({settings.host, settings.name, settings.user, settings.password});
}

// Counts the rows returned, so a select count(*) query gives 1, whatever number it holds.
int DatabaseTest::countRows(const QString &sql, const QVariantList &params) {
    RecordSet count;
    count.Bind(conn);
    return count.Open(sql, params) ? count.RecordCount() : -1;
}

double DatabaseTest::number(const QString &sql, const QVariantList &params) {
    // A record set of its own leaves the position of rs untouched.
    RecordSet read;
    read.Bind(conn);
    EXPECT_TRUE(read.Open(sql, params)) << sql.toStdString();
    return read.ReadNumber(0);
}

QString DatabaseTest::text(const QString &sql, const QVariantList &params) {
    RecordSet read;
    read.Bind(conn);
    EXPECT_TRUE(read.Open(sql, params)) << sql.toStdString();
    return read.ReadText(0);
}

::testing::internal::ParamGenerator<DbKind> AllDatabases() {
    return ::testing::Values(DbKind::Sqlite, DbKind::Postgres);
}

std::string DatabaseName(const ::testing::TestParamInfo<DbKind> &info) {
    return info.param == DbKind::Sqlite ? "SQLite" : "PostgreSQL";
}

void PrintTo(DbKind kind, std::ostream *out) { *out << (kind == DbKind::Sqlite ? "SQLite" : "PostgreSQL"); }
