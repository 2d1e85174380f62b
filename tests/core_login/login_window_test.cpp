/*
 * Drives the login window on each database of the suite and checks what the user is told, what is
 * stored for the account, which log rows appear and which operator fields get filled. The cases
 * fill the fields and mostly call the window's slots themselves, so few of them need a running
 * dialog. On PostgreSQL the server group comes first, so a case passes through reachDatabase
 * before it can pick an account; elsewhere the accounts are listed at once. A successful login
 * leaves a main window behind that outlives the login window, and the teardown removes it before
 * the shared fixture puts its own state back.
 */
#include "login_fixture.h"

#include "core/cipher.h"
#include "core/config.h"
#include "core/login_window.h"
#include "core/main_window.h"
#include "core/password_hash.h"
#include "core/password_window.h"
#include "platform/ini.h"

#include <QDir>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Also the title expected on the messages about a wrong password, a failed connection or an
// unsaved server login. The complaints about empty server fields carry 错误 instead.
const QString kTitle = u"岚溪中西医诊所处方系统"_s;

LoginRequest Request() {
    return {kTitle, {}, u"岚溪门诊处方系统"_s};
}

} // namespace

class LoginWindowTest : public LoginFixture {
  protected:
    void SetUp() override {
        LoginFixture::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function, so without
        // this check the inserts below would run with no usable database.
        if (IsSkipped() || HasFatalFailure()) return;
        // The two accounts cover both stored forms: doc holds a hash of 123, nurse the clear text
        // abc, which a login replaces by a hash.
        docId = addAccount(u"doc"_s, Hash123(), u"药品零售"_s, {}, u"李医生"_s, u"内科"_s);
        nurseId = addAccount(u"nurse"_s, u"abc"_s, {}, {}, u"王护士"_s, u"药房"_s);
    }
    void TearDown() override {
        // CurrentMainWindow() is null when no login succeeded, and deleting null does nothing. A
        // window left standing would break the cases that expect no main window.
        delete CurrentMainWindow();
        LoginFixture::TearDown();
    }

    // On a server installation the window asks for the server first: take the fixture's login.
    void reachDatabase(LoginWindow &window) {
        // Without a server there is no server group to pass, and the accounts are already listed.
        if (!isPostgres()) return;
        window.onServerLogin();
        // isHidden asks for the group's own state; isVisible would be false in any case that does
        // not show the window. A failed ASSERT leaves only this helper, so the calling case goes
        // on and also fails at its later checks.
        ASSERT_FALSE(window.ui().分组框_用户登录->isHidden()) << ui.lastMessage().toStdString();
    }
    void logIn(LoginWindow &window, const QString &account, const QString &password) {
        // The account box is empty until the database is reached, so calling this too early stops
        // at the ASSERT below with index -1, before the password is typed or the login tried.
        QComboBox *accounts = window.ui().组合框_用户名;
        const int index = accounts->findText(account);
        ASSERT_GE(index, 0) << account.toStdString();
        accounts->setCurrentIndex(index);
        window.ui().编辑框_密码->setText(password);
        window.onLogin();
    }

    int docId = 0;
    int nurseId = 0;
};

TEST_P(LoginWindowTest, AccountsAreListedOnceTheDatabaseIsReached) {
    // Written before the window is built, because the note is checked right after construction
    // with nothing refreshing it in between.
    folder.write(u"Config.ini"_s, "[系统设置]\n登录提示=请向管理员索取密码\n");
    LoginWindow window(Request());
    auto &f = window.ui();
    EXPECT_EQ(f.透明标签_开发关键字->text(), kTitle);
    EXPECT_EQ(f.标签3->text(), u"请向管理员索取密码"_s);
    EXPECT_EQ(f.编辑框_密码->echoMode(), QLineEdit::Password);
    EXPECT_EQ(f.编辑框_服务器密码->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(f.组合框_用户名->isEditable());
    if (isPostgres()) {
        // The server group comes first, filled from the settings, even though they are valid.
        EXPECT_FALSE(f.分组框_服务器登录->isHidden());
        EXPECT_TRUE(f.分组框_用户登录->isHidden());
        EXPECT_EQ(f.分组框_服务器登录->geometry(), QRect(30, 74, 376, 176));
        EXPECT_EQ(f.编辑框_服务器地址->text(), dbSettings().host);
        EXPECT_EQ(f.编辑框_数据库名->text(), dbSettings().name);
        EXPECT_EQ(f.编辑框_用户名->text(), dbSettings().user);
        EXPECT_EQ(f.组合框_用户名->count(), 0);
        // focusWidget() names the child that was last given the focus inside the window, so the
        // check holds even though the window is not shown or active.
        EXPECT_EQ(window.focusWidget(), f.编辑框_服务器地址);
        reachDatabase(window);
        EXPECT_TRUE(f.分组框_服务器登录->isHidden());
    }
    EXPECT_FALSE(f.分组框_用户登录->isHidden());
    EXPECT_EQ(f.分组框_用户登录->geometry(), QRect(30, 74, 376, 174));
    // Three accounts: the admin row that the database already has plus the two added in SetUp. The
    // number was 0 before the server login.
    ASSERT_EQ(f.组合框_用户名->count(), 3);
    EXPECT_EQ(f.组合框_用户名->itemText(0), u"admin"_s);
    EXPECT_EQ(f.组合框_用户名->itemText(1), u"doc"_s);
    // The item data is the account's 编号, so the window can find the row without relying on the
    // displayed name.
    EXPECT_EQ(f.组合框_用户名->itemData(1).toInt(), docId);
    EXPECT_EQ(f.组合框_用户名->itemText(2), u"nurse"_s);
    EXPECT_EQ(f.组合框_用户名->currentIndex(), 0);
    EXPECT_EQ(window.focusWidget(), f.编辑框_密码);
}

// Nothing in this case writes 登录提示, so the label has to stay empty rather than show some default
// text.
TEST_P(LoginWindowTest, TheNoteIsEmptyWithoutADeploymentText) {
    LoginWindow window(Request());
    EXPECT_TRUE(window.ui().标签3->text().isEmpty());
}

TEST_P(LoginWindowTest, AWrongPasswordIsRefusedAndNothingIsLogged) {
    LoginWindow window(Request());
    reachDatabase(window);
    // One digit away from the right password 123. The checks below cover every trace a login could
    // leave: the flag, the log, the main window and the operator fields.
    logIn(window, u"doc"_s, u"124"_s);
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, u"登录密码错误！"_s);
    EXPECT_EQ(ui.messages()[0].title, kTitle);
    EXPECT_EQ(ui.messages()[0].icon, MessageIcon::Error);
    EXPECT_FALSE(window.loggedIn());
    EXPECT_TRUE(logRows().empty());
    EXPECT_EQ(CurrentMainWindow(), nullptr);
    EXPECT_TRUE(appSettings().account.isEmpty());
}

TEST_P(LoginWindowTest, EnterWithTheRightPasswordLogsOnceOpensTheMainWindowAndCloses) {
    // Neither Accepted nor Rejected, so a handler that was never called shows up in the comparison
    // below.
    int result = -1;
    // Has to be registered before RunLoginWindow, which opens the dialog by itself; the handler
    // then plays the user and its return value stands for the dialog's result.
    ui.onModal(u"登录窗口"_s, [&](QDialog &dialog) {
        auto &window = static_cast<LoginWindow &>(dialog);
        reachDatabase(window);
        QComboBox *accounts = window.ui().组合框_用户名;
        accounts->setCurrentIndex(accounts->findText(u"doc"_s));
        window.ui().编辑框_密码->setText(u"123"_s);
        // Goes through the window's own signal connection, unlike logIn, which calls the slot. If
        // Enter triggered the login twice, the log would hold two rows instead of one.
        emit window.ui().编辑框_密码->returnPressed();
        result = window.result();
        return result;
    });
    EXPECT_NO_THROW(RunLoginWindow(Request()));
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_TRUE(ui.messages().empty()) << ui.lastMessage().toStdString();

    const auto rows = logRows();
    ASSERT_EQ(rows.size(), 1u);
    // The fixed clock gives 8:05:09 on 1 July 2023; the log pads each part to two digits.
    EXPECT_EQ(rows[0].time, u"2023-07-01 08:05:09"_s);
    EXPECT_EQ(rows[0].operatorName, u"doc"_s);
    EXPECT_EQ(rows[0].item, u"系统登陆-登陆成功"_s);

    const AppSettings &app = appSettings();
    EXPECT_EQ(app.account, u"doc"_s);
    EXPECT_EQ(app.accountId, docId);
    EXPECT_EQ(app.personName, u"李医生"_s);
    EXPECT_EQ(app.department, u"内科"_s);
    EXPECT_EQ(app.rights, u"药品零售"_s);
    EXPECT_TRUE(app.allRights.isEmpty());

    MainWindow *main = CurrentMainWindow();
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->isVisible());
    EXPECT_FALSE(main->isModal());
}

TEST_P(LoginWindowTest, AClearTextRowLogsInAndIsStoredHashedFromThen) {
    {
        // The block ends this window before a second one is built, so the second login starts from
        // a fresh form and sees only what was stored.
        LoginWindow window(Request());
        reachDatabase(window);
        // Differs from the stored abc only in case. It has to be refused, and a refused attempt
        // must leave the clear text as it was.
        logIn(window, u"nurse"_s, u"ABC"_s);
        EXPECT_FALSE(window.loggedIn());
        EXPECT_EQ(storedPassword(nurseId), u"abc"_s);
        logIn(window, u"nurse"_s, u"abc"_s);
        EXPECT_TRUE(window.loggedIn());
    }
    const QString stored = storedPassword(nurseId);
    EXPECT_TRUE(IsPasswordHash(stored)) << stored.toStdString();
    EXPECT_EQ(CheckPassword(u"abc"_s, stored), PasswordMatch::Hashed);
    // The first login's main window is removed so that the second login starts without one.
    delete CurrentMainWindow();

    LoginWindow again(Request());
    reachDatabase(again);
    logIn(again, u"nurse"_s, u"abc"_s);
    EXPECT_TRUE(again.loggedIn());
    // One row for each of the two successful logins; the refused ABC adds none.
    EXPECT_EQ(logRows().size(), 2u);
}

TEST_P(LoginWindowTest, AnAccountWhoseRowIsGoneIsRefused) {
    LoginWindow window(Request());
    reachDatabase(window);
    // Deleted after the list was filled: doc can still be chosen, so the login has to look the row
    // up again instead of trusting the list.
    ASSERT_TRUE(conn.Execute(u"delete from _Admin where 编号=?"_s, {docId}));
    // The empty text matters because it is what leads an account without a password to the
    // password window; a missing row must not take that path.
    for (const QString &typed : {u""_s, u"123"_s}) {
        ui.clearMessages();
        logIn(window, u"doc"_s, typed);
        EXPECT_EQ(ui.lastMessage(), u"该账号不存在！"_s) << typed.toStdString();
        EXPECT_FALSE(window.loggedIn());
    }
    EXPECT_TRUE(logRows().empty());
    EXPECT_TRUE(appSettings().account.isEmpty());
    EXPECT_EQ(CurrentMainWindow(), nullptr);
}

TEST_P(LoginWindowTest, TheShippedAdminSetsAPasswordBeforeTheMainWindowOpens) {
    const int adminId = accountId(u"admin"_s);
    ASSERT_GT(adminId, 0);
    // The whole case rests on the shipped admin row having no password; if that changed, the steps
    // below would test something else.
    ASSERT_TRUE(storedPassword(adminId).isEmpty());
    LoginWindow window(Request());
    reachDatabase(window);

    // A typed text does not open an account that has no password.
    logIn(window, u"admin"_s, u"123"_s);
    EXPECT_EQ(ui.lastMessage(), u"登录密码错误！"_s);
    EXPECT_TRUE(ui.modalWindows().empty());

    // Leaving the password window without a password keeps the login closed.
    logIn(window, u"admin"_s, u""_s);
    // No handler is registered for the password window yet, so it is merely recorded as opened and
    // comes back with no password set.
    EXPECT_EQ(ui.modalWindows(), std::vector<QString>{u"登陆密码"_s});
    EXPECT_FALSE(window.loggedIn());
    EXPECT_TRUE(appSettings().account.isEmpty());
    EXPECT_TRUE(logRows().empty());

    // Starts as true so that a handler that never ran fails the check below.
    bool oldPasswordAsked = true;
    ui.onModal(u"登陆密码"_s, [&](QDialog &dialog) {
        auto &passwords = static_cast<PasswordWindow &>(dialog);
        // There is no old password to ask for, so its box has to be disabled.
        oldPasswordAsked = passwords.ui().编辑框_旧密码->isEnabled();
        passwords.ui().编辑框_新密码->setText(u"s3cret"_s);
        passwords.ui().编辑框_重复密码->setText(u"s3cret"_s);
        passwords.onConfirm();
        return passwords.result();
    });
    logIn(window, u"admin"_s, u""_s);
    EXPECT_FALSE(oldPasswordAsked);
    EXPECT_TRUE(window.loggedIn());
    EXPECT_EQ(CheckPassword(u"s3cret"_s, storedPassword(adminId)), PasswordMatch::Hashed);
    EXPECT_EQ(appSettings().allRights, u"是"_s);
    const auto rows = logRows();
    // Setting the password is logged before the login itself, which shows that the main window
    // opens only after the new password is stored.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].item, u"登陆密码-更新数据"_s);
    EXPECT_EQ(rows[1].item, u"系统登陆-登陆成功"_s);
    EXPECT_EQ(rows[1].operatorName, u"admin"_s);
    EXPECT_NE(CurrentMainWindow(), nullptr);
}

// A new installation: the note tells how the first login goes, and following it gets in.
TEST_P(LoginWindowTest, AFreshInstallationsNoteLeadsThroughTheFirstLogin) {
    // Has to come before the window, which takes its note from the configuration written here.
    ASSERT_TRUE(WriteFirstConfiguration(folder.path()));
    LoginWindow window(Request());
    const QString note = window.ui().标签3->text();
    EXPECT_TRUE(note.contains(u"admin"_s) && note.contains(u"密码为空"_s)) << note.toStdString();
    reachDatabase(window);
    EXPECT_EQ(window.ui().组合框_用户名->currentText(), u"admin"_s);  // the account it names is chosen

    ui.onModal(u"登陆密码"_s, [&](QDialog &dialog) {
        auto &passwords = static_cast<PasswordWindow &>(dialog);
        passwords.ui().编辑框_新密码->setText(u"first"_s);
        passwords.ui().编辑框_重复密码->setText(u"first"_s);
        passwords.onConfirm();
        return passwords.result();
    });
    // The empty password is what the note tells the user to enter; it opens the password window,
    // where the handler above sets the first one.
    window.ui().编辑框_密码->clear();
    window.onLogin();
    EXPECT_TRUE(window.loggedIn()) << ui.lastMessage().toStdString();
    EXPECT_EQ(appSettings().account, u"admin"_s);
    EXPECT_NE(CurrentMainWindow(), nullptr);
}

// The server answered but Config.ini cannot take its login: the user is told, and may log in.
TEST_P(LoginWindowTest, AServerLoginThatCannotBeSavedIsReported) {
    if (!isPostgres()) GTEST_SKIP() << "the server login belongs to PostgreSQL installations";
    QDir().mkpath(folder.file(u"Config.ini"_s));  // a folder where the file should be
    LoginWindow window(Request());
    // The connection itself succeeds, so the one message is a warning and the window still moves
    // on to the accounts.
    window.onServerLogin();
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, u"服务器登录信息未能保存到Config.ini，下次启动时需要重新输入！"_s);
    EXPECT_EQ(ui.messages()[0].title, kTitle);
    EXPECT_EQ(ui.messages()[0].icon, MessageIcon::Warning);
    EXPECT_FALSE(window.ui().分组框_用户登录->isHidden());
    logIn(window, u"doc"_s, u"123"_s);
    EXPECT_TRUE(window.loggedIn());
}

TEST_P(LoginWindowTest, LeavingWithoutALoginEndsTheProgram) {
    // Closed by the window's own close box.
    EXPECT_TRUE(ui.endsProgram([] { RunLoginWindow(Request()); }));
    // endsProgram hands control back to the case, so the same window can serve for both close
    // buttons.
    LoginWindow window(Request());
    EXPECT_TRUE(ui.endsProgram([&] { window.ui().按钮_关闭->click(); }));
    EXPECT_TRUE(ui.endsProgram([&] { window.ui().按钮_关闭1->click(); }));
    EXPECT_EQ(CurrentMainWindow(), nullptr);
    EXPECT_TRUE(logRows().empty());
}

TEST_P(LoginWindowTest, TheServerLoginIsCheckedAndStoredEnciphered) {
    if (!isPostgres()) GTEST_SKIP() << "the server login belongs to PostgreSQL installations";
    // The old host has to be replaced, while Dtype has to survive the rewrite with its value
    // unchanged.
    const QByteArray config = "[System]\nDtype=1\nDb_host=old\n";
    folder.write(u"Config.ini"_s, config);
    // A copy taken before the window runs, so the comparisons at the end do not depend on what a
    // server login does to dbSettings().
    const DbSettings server = dbSettings();
    LoginWindow window(Request());
    auto &f = window.ui();

    struct Missing {
        QLineEdit *box;
        QString message;
    };
    const Missing missing[] = {{f.编辑框_服务器地址, u"服务器地址不能为空！"_s},
                               {f.编辑框_用户名, u"用户名不能为空！"_s},
                               {f.编辑框_数据库名, u"数据库名不能为空！"_s}};
    // One box is emptied at a time and refilled afterwards, so each message can only come from
    // that box. The focus has to land on the box that needs filling.
    for (const Missing &m : missing) {
        const QString kept = m.box->text();
        m.box->clear();
        ui.clearMessages();
        window.onServerLogin();
        ASSERT_EQ(ui.messages().size(), 1u);
        EXPECT_EQ(ui.messages()[0].text, m.message);
        EXPECT_EQ(ui.messages()[0].title, u"错误"_s);
        EXPECT_EQ(window.focusWidget(), m.box);
        m.box->setText(kept);
    }

    ui.clearMessages();
    // The boxes are all filled, so this attempt gets as far as the server and fails there. The
    // file is then compared byte for byte: a failed login must not store anything.
    f.编辑框_数据库名->setText(u"no_such_database"_s);
    window.onServerLogin();
    EXPECT_EQ(ui.lastMessage(), u"数据库连接失败！"_s);
    EXPECT_EQ(ui.messages().back().title, kTitle);
    EXPECT_EQ(folder.read(u"Config.ini"_s), config);
    EXPECT_TRUE(f.分组框_用户登录->isHidden());

    // The test server trusts its user, so an empty password connects and is stored as such.
    ui.clearMessages();
    f.编辑框_数据库名->setText(server.name);
    f.编辑框_服务器密码->clear();
    window.onServerLogin();
    EXPECT_TRUE(ui.messages().empty()) << ui.lastMessage().toStdString();
    const QString path = folder.file(u"Config.ini"_s);
    // Reads the file again on each call and deciphers the value, so the checks see what the next
    // start would read.
    auto stored = [&](const char *key) {
        return DecipherConfigValue(ReadIniValue(path, u"System"_s, QString::fromLatin1(key)), ConfigKey());
    };
    EXPECT_EQ(stored("Db_host"), server.host);
    EXPECT_EQ(stored("Db_user"), server.user);
    EXPECT_EQ(stored("Db_name"), server.name);
    // QString() compares equal to any empty text, so this holds for an absent value as well as for
    // an empty one.
    EXPECT_EQ(stored("Db_pass"), QString());
    EXPECT_NE(ReadIniValue(path, u"System"_s, u"Db_host"_s), server.host); // not in the clear
    EXPECT_EQ(ReadIniValue(path, u"System"_s, u"Dtype"_s), u"1"_s);
    EXPECT_EQ(f.组合框_用户名->count(), 3);
    EXPECT_FALSE(f.分组框_用户登录->isHidden());

    logIn(window, u"doc"_s, u"123"_s);
    EXPECT_TRUE(window.loggedIn());
}

// Runs each case once per database; the cases about the server login skip themselves where there
// is no server.
INSTANTIATE_TEST_SUITE_P(Databases, LoginWindowTest, AllDatabases(), DatabaseName);
