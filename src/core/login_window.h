#pragma once
#include "core/startup.h"
#include "platform/db/db_connection.h"
#include "platform/db/record_set.h"
#include "platform/form_window.h"
#include "ui_login_window.h"

// The login window: on a server installation the server login first, then the account and its
// password. A successful login fills the operator fields of appSettings(), writes the log,
// opens the main window (not modal) and closes itself.
class LoginWindow : public FormWindow {
    Q_OBJECT
  public:
    explicit LoginWindow(const LoginRequest &request, QWidget *parent = nullptr);
    ~LoginWindow() override;
    Ui::LoginWindow &ui() { return ui_; }

    void onServerLogin(); // 按钮_登录服务器
    void onLogin();       // 按钮_登录, Enter in 编辑框_密码
    void onClose();       // 按钮_关闭, 按钮_关闭1
    bool loggedIn() const { return loggedIn_; }

  private:
    void fillAccounts();
    void showUserGroup();
    // Copies the account row that was checked into appSettings().
    void takeAccount(int accountId);
    void clearAccount();

    Ui::LoginWindow ui_;
    DbConnection conn_;
    RecordSet rs_;
    QString title_;
    bool loggedIn_ = false;
};

// Opens the login window modally; ends the program when it closes without a login.
// main() registers it with SetLoginWindowOpener.
void RunLoginWindow(const LoginRequest &request);

// The text of the note under the login (标签3): Config.ini [系统设置] 登录提示, else
// CLINIC_LOGIN_NOTE; empty by default.
QString LoginNoteText();
