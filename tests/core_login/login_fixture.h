#pragma once
// What the login, menu and window tests share: accounts in _Admin, the log rows, a fixed clock
// and the operator fields of appSettings() put back after each case.

#include "core/settings.h"
#include "support/database_test.h"

#include <QDateTime>
#include <QString>
#include <vector>

struct LogRow {
    QString time;
    QString operatorName;
    QString item;
};

class LoginFixture : public DatabaseTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Adds an account with the stored 密码 as given (a hash or a clear text); returns its 编号.
    int addAccount(const QString &name, const QString &storedPassword, const QString &rights = {},
                   const QString &allRights = {}, const QString &person = {}, const QString &department = {});
    int accountId(const QString &name);
    QString storedPassword(int accountId);
    // Logs in as the account without the login window (the operator fields only).
    void actAs(int accountId);
    std::vector<LogRow> logRows();
    // PostgreSQL cases keep the module definitions in a local SQLite file, as an installation does.
    void makeLocalModuleFile();

    // A stored hash of "123", made once: every hash costs a full PBKDF2 run.
    static const QString &Hash123();
    static QDateTime fixedNow() { return QDateTime(QDate(2023, 7, 1), QTime(8, 5, 9)); }

  private:
    AppSettings savedApp_;
};
