#pragma once
// The data administration cases: the case's database (both kinds), a Config.ini in the program
// folder, an account with every right, and no step hook left behind.

#include "admin/data_admin_hook.h"
#include "core/settings.h"
#include "support/database_test.h"

#include <QStringList>
#include <functional>
#include <map>
#include <ostream>

inline void PrintTo(const QString &text, std::ostream *out) {
    *out << '"' << text.toStdString() << '"';
}

class DataAdminTest : public DatabaseTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Rows of every table of the schema, by table name.
    std::map<QString, int> tableCounts();
    // Adds a row of default values to the table; returns its 编号.
    qint64 addRow(const QString &table);
    // Adds a drug (YD_Yp) by name; returns its 编号.
    qint64 addDrug(const QString &name);
    // What Config.ini holds under [System].
    QString systemValue(const QString &key) const;

    // Runs body in a child process that is killed (SIGKILL, as kill -9) when it reaches the step
    // with that detail, delayMs after it; conn is closed for the fork and opened again after.
    // Returns kKilled when the child was killed there, else the child's exit code (0 when body
    // returned true).
    static constexpr int kKilled = -9;
    int runKilledAt(DataStep step, int detail, const std::function<bool()> &body, int delayMs = 0);
    // The same, killed from outside delayMs after the child started, wherever it is then.
    int runKilledAfter(int delayMs, const std::function<bool()> &body);

    AppSettings savedApp_;
};
