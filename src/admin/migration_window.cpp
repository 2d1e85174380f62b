/*
 * Walks an administrator through the move to a PostgreSQL server as a chain of buttons. Logging in
 * opens conn1_ and keeps the login, creating the tables prepares the target, and writing the data
 * copies the rows, switches Config.ini and ends the program. Each handler enables the next button
 * only after its own step succeeded, so the later handlers rely on that order and do not check it
 * again. A failed copy leads back to the table step with the same connection and login.
 */
#include "admin/migration_window.h"

#include "core/cipher.h"
#include "core/config.h"
#include "core/rights.h"
#include "core/settings.h"
#include "platform/host.h"
#include "platform/ini.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace {

const QString kSystem = u"System"_s;

// The stored host, database and user go through the decipher step as well as the password.
QString ConfigValue(const QString &key) {
    return DecipherConfigValue(ReadIniValue(ConfigPath(), kSystem, key), ConfigKey());
}

// The addresses behind the two links: settings, as no address is built in.
QString LinkAddress(int which) {
    // Any number but 1 means the installation guide. The constructor takes an empty result as the
    // sign to disable the label.
    return ReadIniValue(ConfigPath(), u"系统设置"_s,
                        which == 1 ? u"PostgreSQL下载地址"_s : u"PostgreSQL安装说明地址"_s);
}

// Tests the value handed in, not the box's text. A host of blanks is trimmed by the caller and so
// counts as empty, while a password of blanks passes.
bool Required(QLineEdit *box, const QString &value, const QString &name) {
    if (!value.isEmpty()) return true;
    MessageBox(name + u"不能为空！"_s, u"错误"_s, MessageIcon::Error);
    box->setFocus();
    return false;
}

} // namespace

MigrationWindow::MigrationWindow(QWidget *parent) : FormWindow(parent) {
    ui_.setupUi(this);
    setObjectName(u"数据迁升工具"_s);
    const QString install = ReadIniValue(ConfigPath(), kSystem, u"install"_s);
    // The data of the SQLite file that Config.ini names, whatever the configured kind.
    sourceFile_ = dbSettings().accessPath;
    ui_.编辑框_服务器地址->setText(ConfigValue(u"Db_host"_s));
    ui_.编辑框_数据库名->setText(ConfigValue(u"Db_name"_s));
    ui_.编辑框_用户名->setText(ConfigValue(u"Db_user"_s));
    ui_.编辑框_服务器密码->setText(ConfigValue(u"Db_pass"_s));
    ui_.按钮_创建表->setEnabled(false);
    ui_.按钮_写数据->setEnabled(false);
    ui_.进度条1->hide();
    for (int which : {1, 2}) {
        QLabel *link = which == 1 ? ui_.标签_链接1 : ui_.标签_链接2;
        if (LinkAddress(which).isEmpty()) {
            link->setEnabled(false);
            continue;
        }
        // The label's own text is escaped, so an & or < in it stays literal. The "#" only makes
        // linkActivated fire; onLink looks the address up at the click.
        link->setText(u"<a href=\"#\">"_s + link->text().toHtmlEscaped() + u"</a>"_s);
        link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        connect(link, &QLabel::linkActivated, this, [this, which] { onLink(which); });
    }
    connect(ui_.按钮_登录服务器, &QPushButton::clicked, this, &MigrationWindow::onLogin);
    connect(ui_.按钮_创建表, &QPushButton::clicked, this, &MigrationWindow::onCreateTables);
    // A finished migration ends the program.
    connect(ui_.按钮_写数据, &QPushButton::clicked, this, [this] { RunHandler([this] { onWriteData(); }); });
    if (install == u"Yes"_s) {
        configured_ = true;
        MessageBox(u"系统已配置！"_s, u"提示"_s, MessageIcon::Error);
    }
}

MigrationWindow::~MigrationWindow() {
    conn1_.Close();
}

// A close request can arrive while the progress callback lets events through. busy_ turns it away,
// because conn1_ and this window must outlive FinishMigration.
void MigrationWindow::reject() {
    if (!busy_) FormWindow::reject(); // not in the middle of the copy
}

void MigrationWindow::onLink(int which) {
    host().openUrl(LinkAddress(which));
}

void MigrationWindow::onLogin() {
    MigrationLogin login;
    login.host = ui_.编辑框_服务器地址->text().trimmed();
    login.user = ui_.编辑框_用户名->text().trimmed();
    login.password = ui_.编辑框_服务器密码->text();
    const bool create = ui_.选择框1->isChecked();
    // A new database is created from the server's maintenance database.
    const QString connectTo = create ? u"postgres"_s : ui_.编辑框_数据库名->text().trimmed();
    // The checks stop at the first empty value, so one message appears and the focus lands in that
    // box.
    if (!Required(ui_.编辑框_服务器地址, login.host, u"服务器地址"_s) ||
        !Required(ui_.编辑框_用户名, login.user, u"用户名"_s) ||
        !Required(ui_.编辑框_服务器密码, login.password, u"密码"_s) ||
        !Required(ui_.编辑框_数据库名, connectTo, u"数据库名"_s))
        return;
    DbConnection probe;
    if (!probe.OpenPostgres({login.host, connectTo, login.user, login.password})) {
        MessageBox(u"PostgreSQL 登陆参数有误！"_s, u"错误"_s, MessageIcon::Error);
        return;
    }
    MessageBox(u"PostgreSQL 连接成功！"_s, u"提示"_s, MessageIcon::Information);
    // The probe may have connected to "postgres"; the login kept from here on names the typed
    // database.
    login.database = ui_.编辑框_数据库名->text().trimmed();
    probe.Close();
    if (create) {
        QString reason;
        if (!CreateServerDatabase(conn1_, login, &reason)) {
            MessageBox(u"创建数据库失败！\r\n"_s + reason, u"错误"_s, MessageIcon::Error);
            return;
        }
    } else if (!conn1_.OpenPostgres({login.host, login.database, login.user, login.password})) {
        MessageBox(u"PostgreSQL 登陆参数有误！"_s, u"错误"_s, MessageIcon::Error);
        return;
    }
    // Kept only once conn1_ is connected, so what later goes into Config.ini is a login that
    // worked.
    login_ = login;
    ui_.按钮_登录服务器->setEnabled(false);
    ui_.按钮_创建表->setEnabled(true);
}

void MigrationWindow::onCreateTables() {
    QCoreApplication::processEvents();
    // The source is checked before anything is created on the server. A reason found here skips
    // CreateServerTables and is what the message below shows.
    QString reason = MigrationSourceProblem(sourceFile_);
    if (reason.isEmpty() && CreateServerTables(conn1_, &reason)) {
        MessageBox(u"创建成功，请去迁移数据。"_s, u"提示"_s, MessageIcon::Information);
        ui_.按钮_创建表->setEnabled(false);
        ui_.按钮_写数据->setEnabled(true);
        return;
    }
    MessageBox(u"创建数据表失败！\r\n"_s + reason, u"错误"_s, MessageIcon::Error);
}

void MigrationWindow::onWriteData() {
    busy_ = true;
    ui_.按钮_写数据->setEnabled(false);
    ui_.进度条1->show();
    QString reason;
    const bool done = FinishMigration(sourceFile_, conn1_, login_, ConfigPath(), &reason,
                                      [this](int, int, qint64 rows, qint64 total) {
                                          // Per cent of the table: a table of millions stays inside the bar's
                                          // int.
                                          ui_.进度条1->setMaximum(100);
                                          // The product is formed in qint64: 3,000,000 of
                                          // 4,000,000 rows give 300,000,000 / 4,000,000 = 75. A
                                          // table without rows shows 100 and is never divided by.
                                          ui_.进度条1->setValue(total > 0 ? int(rows * 100 / total) : 100);
                                          // Repaints the bar during the copy but holds back clicks
                                          // and keys, so no other handler of this window starts on
                                          // conn1_ meanwhile.
                                          QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                                      });
    busy_ = false;
    if (!done) {
        // The copied tables are gone again: the migration starts over from step 3.
        ui_.进度条1->hide();
        ui_.按钮_创建表->setEnabled(true);
        MessageBox(u"迁移数据失败，本地数据和配置文件都没有改动！\r\n"_s + reason, u"错误"_s,
                   MessageIcon::Error);
        return;
    }
    MessageBox(u"迁移数据完成！"_s, u"提示"_s, MessageIcon::Information);
    EndProgram(); // the next start uses the server
}

// The right is checked before the window exists, as its constructor already puts the deciphered
// login into the boxes.
void OpenMigrationWindow() {
    if (!CheckAllRights()) return;
    MigrationWindow window;
    if (window.alreadyConfigured()) return;
    window.openModal();
}
