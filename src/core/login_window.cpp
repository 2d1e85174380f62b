/*
 * Runs a modal login in one or two stages and puts the account that got in into the shared
 * application settings. With a server database the connection fields come first and the accounts
 * follow once the connection works; with a file database the constructor connects and shows the
 * accounts at once. Both stages use one connection and one record set, so an account read is
 * closed before the next step. A login opens the main window and accepts the dialog; a dialog that
 * ends without one ends the program.
 */
#include "core/login_window.h"

#include "core/cipher.h"
#include "core/config.h"
#include "core/db_routines.h"
#include "core/grid_routines.h"
#include "core/main_window.h"
#include "core/password_hash.h"
#include "core/password_window.h"
#include "core/rights.h"
#include "core/settings.h"
#include "platform/host.h"
#include "platform/ini.h"

#include <QPixmap>

using namespace Qt::StringLiterals;

LoginWindow::LoginWindow(const LoginRequest &request, QWidget *parent)
    : FormWindow(parent), title_(request.productTitle) {
    ui_.setupUi(this);
    setObjectName(u"登录窗口"_s);
    setWindowTitle(QString());
    ui_.透明标签_开发关键字->setText(request.productTitle);
    QPixmap logo;
    if (logo.loadFromData(request.logo)) ui_.图片框_Logo->setPixmap(logo);
    ui_.标签3->setText(LoginNoteText());

    // Logging in opens the main window, whose connection may fail and end the program.
    const auto login = [this] { RunHandler([this] { onLogin(); }); };
    const auto close = [this] { RunHandler([this] { onClose(); }); };
    connect(ui_.按钮_登录, &QPushButton::clicked, this, login);
    connect(ui_.编辑框_密码, &QLineEdit::returnPressed, this, login);
    connect(ui_.按钮_关闭, &QPushButton::clicked, this, close);
    connect(ui_.按钮_关闭1, &QPushButton::clicked, this, close);
    connect(ui_.按钮_登录服务器, &QPushButton::clicked, this, &LoginWindow::onServerLogin);
    // activated fires for a choice by the user, not for changes made in code, so filling the list
    // does not move the focus.
    connect(ui_.组合框_用户名, &QComboBox::activated, this, [this] { ui_.编辑框_密码->setFocus(); });

    const DbSettings &db = dbSettings();
    if (!db.isFile()) {
        // The server login comes first, even when the stored one is valid.
        ui_.编辑框_服务器地址->setText(db.host);
        ui_.编辑框_数据库名->setText(db.name);
        ui_.编辑框_用户名->setText(db.user);
        ui_.编辑框_服务器密码->setText(db.password);
        ui_.分组框_服务器登录->setGeometry(30, 74, 376, 176);
        ui_.分组框_用户登录->hide();
        ui_.分组框_服务器登录->show();
        ui_.编辑框_服务器地址->setFocus();
        // No connection is open yet: onServerLogin() opens it and then shows the accounts.
        return;
    }
    ConnectWindowDatabase(conn_, rs_);
    showUserGroup();
}

LoginWindow::~LoginWindow() {
    CloseWindowDatabase(conn_, rs_);
}

void LoginWindow::fillAccounts() {
    // The 编号 becomes the item's value, which onLogin() reads back as the account id. No "全部" item
    // is added, as its value 0 is no account.
    FillComboWithAll(rs_, *ui_.组合框_用户名, u"select 编号,名称 from _Admin  order by 编号"_s, false);
}

void LoginWindow::showUserGroup() {
    fillAccounts();
    ui_.分组框_用户登录->setGeometry(30, 74, 376, 174);
    ui_.分组框_服务器登录->hide();
    ui_.分组框_用户登录->show();
    ui_.编辑框_密码->setFocus();
}

void LoginWindow::onServerLogin() {
    const std::pair<QLineEdit *, QString> required[] = {
        {ui_.编辑框_服务器地址, u"服务器地址"_s},
        {ui_.编辑框_用户名, u"用户名"_s},
        {ui_.编辑框_数据库名, u"数据库名"_s},
    };
    // The first empty box gets the focus and ends the attempt. The server password is not in the
    // list, so it may be empty.
    for (const auto &[box, field] : required) {
        if (!box->text().isEmpty()) continue;
        box->setFocus();
        MessageBox(field + u"不能为空！"_s, u"错误"_s, MessageIcon::Error);
        return;
    }
    // The connect call is given no address or login, so the typed values go into the shared
    // settings first. They stay there when the attempt fails.
    DbSettings &db = dbSettings();
    db.name = ui_.编辑框_数据库名->text();
    db.host = ui_.编辑框_服务器地址->text();
    db.user = ui_.编辑框_用户名->text();
    db.password = ui_.编辑框_服务器密码->text();
    if (!TryConnectWindowDatabase(conn_, rs_)) {
        MessageBox(u"数据库连接失败！"_s, title_, MessageIcon::Error);
        return;
    }
    const QString path = ConfigPath();
    const QString key = ConfigKey();
    const std::pair<QString, QString> keys[] = {{u"Db_host"_s, db.host},
                                                {u"Db_user"_s, db.user},
                                                {u"Db_name"_s, db.name},
                                                {u"Db_pass"_s, db.password}};
    bool saved = true;
    // A failed entry does not end the loop; the remaining ones are still written.
    for (const auto &[name, value] : keys) {
        if (WriteIniValue(path, u"System"_s, name, EncipherConfigValue(value, key))) continue;
        qWarning("login: Config.ini [System] %s could not be written", qPrintable(name));
        saved = false;
    }
    // The connection works, so the login goes on; the user must know it is not remembered.
    if (!saved)
        MessageBox(u"服务器登录信息未能保存到Config.ini，下次启动时需要重新输入！"_s, title_, MessageIcon::Warning);
    showUserGroup();
}

// Needs rs_ open on the account's row, so callers close it only afterwards.
void LoginWindow::takeAccount(int accountId) {
    AppSettings &app = appSettings();
    app.account = rs_.ReadText(u"名称"_s);
    app.accountId = accountId;
    app.personName = rs_.ReadText(u"姓名"_s);
    app.department = rs_.ReadText(u"科室"_s);
    app.rights = rs_.ReadText(u"权限"_s);
    app.allRights = rs_.ReadText(u"全部权限"_s);
}

// Undoes takeAccount() when the login is refused after the account was already taken.
void LoginWindow::clearAccount() {
    AppSettings &app = appSettings();
    app.account.clear();
    app.accountId = 0;
    app.personName.clear();
    app.department.clear();
    app.rights.clear();
    app.allRights.clear();
}

void LoginWindow::onLogin() {
    // With no item selected the value converts to 0, which is refused below without a query.
    const int accountId = ui_.组合框_用户名->currentData().toInt();
    // An account that is no longer there (or a failed read) never counts as a login.
    if (accountId <= 0 || !rs_.Open(u"select * from _Admin where 编号=?"_s, {accountId}) || rs_.Eof()) {
        rs_.Close();
        MessageBox(u"该账号不存在！"_s, title_, MessageIcon::Error);
        return;
    }
    const QString entered = ui_.编辑框_密码->text();
    const QString stored = rs_.ReadText(u"密码"_s);
    const PasswordMatch match = CheckPassword(entered, stored);
    if (match == PasswordMatch::Wrong) {
        rs_.Close();
        MessageBox(u"登录密码错误！"_s, title_, MessageIcon::Error);
        ui_.编辑框_密码->setFocus();
        return;
    }
    takeAccount(accountId);
    rs_.Close();

    if (stored.isEmpty()) {
        // An account without a password (the shipped admin) sets one before it gets in.
        if (!OpenPasswordWindow(0)) {
            clearAccount();
            return;
        }
        // The account is read again because its row may have changed or gone while the password
        // window was open.
        if (!rs_.Open(u"select * from _Admin where 编号=?"_s, {accountId}) || rs_.Eof()) {
            rs_.Close();
            clearAccount();
            MessageBox(u"该账号不存在！"_s, title_, MessageIcon::Error);
            return;
        }
        takeAccount(accountId);
        rs_.Close();
    } else if (match == PasswordMatch::ClearText) {
        const QString hash = HashPassword(entered);
        // The entered text matched a password stored in clear, so its hash replaces it now. An
        // empty hash leaves the stored value alone, and the login goes on either way.
        if (!hash.isEmpty()) conn_.Execute(u"update _Admin set 密码=? where 编号=?"_s, {hash, accountId});
    }

    WriteOperationLog(u"系统登陆-登陆成功"_s, conn_);
    loggedIn_ = true;
    OpenMainWindow();
    accept();
}

void LoginWindow::onClose() {
    EndProgram(0);
}

void RunLoginWindow(const LoginRequest &request) {
    bool loggedIn = false;
    {
        // The inner block destroys the window, and its destructor closes the connection, before
        // the program may be ended below.
        LoginWindow window(request);
        window.openModal();
        loggedIn = window.loggedIn();
    }
    if (!loggedIn) EndProgram(0);
}

QString LoginNoteText() {
    // The Config.ini entry wins over the environment variable; with neither set the note is empty.
    const QString fromConfig = ReadIniValue(ConfigPath(), u"系统设置"_s, u"登录提示"_s);
    if (!fromConfig.isEmpty()) return fromConfig;
    return qEnvironmentVariable("CLINIC_LOGIN_NOTE");
}
