/*
 * Prepares and restores the state of the data administration tests, and runs work in a child
 * process that is killed so that a test can look at what a crash leaves behind. Both kill helpers
 * close the connection, fork, wait for the child and open the connection again.
 */
#include "data_admin/data_admin_fixture.h"

#include "core/config.h"
#include "platform/db/schema_catalogue.h"
#include "platform/ini.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

void DataAdminTest::SetUp() {
    DatabaseTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    savedApp_ = appSettings();
    appSettings().account = u"测试员"_s;
    appSettings().allRights = u"是"_s;
    ASSERT_TRUE(WriteFirstConfiguration(folder.path()));
}

void DataAdminTest::TearDown() {
    // The hook is global, so one left behind would run in the next test.
    SetDataAdminHook({});
    appSettings() = savedApp_;
    DatabaseTest::TearDown();
}

std::map<QString, int> DataAdminTest::tableCounts() {
    std::map<QString, int> counts;
    // A table name cannot be a bound parameter, so it is joined into the statement; the names come
    // from the schema.
    for (const SchemaTable &table : SchemaTables())
        counts[table.name] = int(number(u"select count(*) from "_s + table.name));
    return counts;
}

qint64 DataAdminTest::addRow(const QString &table) {
    // The ASSERT macros need a function returning void, so a failure is recorded here and the call
    // goes on.
    EXPECT_TRUE(conn.Execute(u"insert into "_s + table + u" default values"_s))
        << conn.lastError().toStdString();
    return conn.lastInsertId(table);
}

qint64 DataAdminTest::addDrug(const QString &name) {
    EXPECT_TRUE(conn.Execute(u"insert into YD_Yp(药品名称,售价) values(?,?)"_s, {name, 1.5}));
    return conn.lastInsertId(u"YD_Yp"_s);
}

QString DataAdminTest::systemValue(const QString &key) const {
    return ReadIniValue(ConfigPath(), u"System"_s, key);
}

int DataAdminTest::runKilledAt(DataStep step, int detail, const std::function<bool()> &body, int delayMs) {
    // No connection of this process crosses the fork: the child opens its own.
    rs.Close();
    conn.Close();
    const pid_t child = fork();
    if (child == 0) {
        // Set after the fork, so the parent's hook stays as it was. A detail that never occurs,
        // such as -1, lets body run to its end.
        SetDataAdminHook([step, detail, delayMs](DataStep at, int value) {
            if (at == step && value == detail) {
                // The sleep holds the child at this step, while processes it has started keep
                // running.
                if (delayMs > 0) usleep(useconds_t(delayMs) * 1000);
                ::kill(::getpid(), SIGKILL);
            }
            return true;
        });
        // _exit skips exit handlers and static destructors, and does not flush output buffers
        // copied from the parent. Code 4 means body returned false.
        _exit(body() ? 0 : 4);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(openAnother(conn));
    rs.Bind(conn);
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return kKilled;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int DataAdminTest::runKilledAfter(int delayMs, const std::function<bool()> &body) {
    rs.Close();
    conn.Close();
    const pid_t child = fork();
    if (child == 0) _exit(body() ? 0 : 4);
    // A child that finished earlier stays a zombie until waitpid, so its pid cannot have been
    // reused; its exit code is then returned instead of kKilled.
    usleep(useconds_t(delayMs) * 1000);
    ::kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(openAnother(conn));
    rs.Bind(conn);
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return kKilled;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
