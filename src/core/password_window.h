#pragma once
#include "platform/db/db_connection.h"
#include "platform/db/record_set.h"
#include "platform/form_window.h"
#include "ui_password_window.h"

// 登陆密码: the logged-in operator changes the login name and password of their own account.
// An account without a password yet (the shipped admin) sets its first one here: no old
// password is asked for then.
class PasswordWindow : public FormWindow {
    Q_OBJECT
  public:
    explicit PasswordWindow(int page, QWidget *parent = nullptr);
    ~PasswordWindow() override;
    Ui::PasswordWindow &ui() { return ui_; }

    void onConfirm(); // 按钮_确定
    bool firstPassword() const { return firstPassword_; }

  private:
    Ui::PasswordWindow ui_;
    DbConnection conn_;
    RecordSet rs_;
    QString name_;   // 名称 as read at opening
    QString stored_; // 密码 as read at opening
    bool firstPassword_ = false;
};

// Opens 登陆密码 modally on the page; true when the password was changed.
bool OpenPasswordWindow(int page);
