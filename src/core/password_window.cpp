#include "core/password_window.h"

#include "core/db_routines.h"
#include "core/grid_routines.h"
#include "core/password_hash.h"
#include "core/rights.h"
#include "core/settings.h"
#include "platform/host.h"

using namespace Qt::StringLiterals;

PasswordWindow::PasswordWindow(int page, QWidget *parent) : FormWindow(parent) {
    ui_.setupUi(this);
    setObjectName(u"登陆密码"_s);
    if (page >= 0 && page < ui_.选择夹1->count()) ui_.选择夹1->setCurrentIndex(page);
    connect(ui_.按钮_确定, &QPushButton::clicked, this, &PasswordWindow::onConfirm);
    connect(ui_.按钮_关闭, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui_.按钮_关闭3, &QPushButton::clicked, this, &QDialog::reject);
    ConnectWindowDatabase(conn_, rs_);
    if (rs_.Open(u"select * from _Admin where 编号=?"_s, {appSettings().accountId}) && !rs_.Eof()) {
        name_ = rs_.ReadText(u"名称"_s);
        stored_ = rs_.ReadText(u"密码"_s);
    }
    rs_.Close();
    firstPassword_ = stored_.isEmpty();
    ui_.编辑框_名称->setText(name_);
    ui_.编辑框_旧密码->setEnabled(!firstPassword_);
}

PasswordWindow::~PasswordWindow() {
    CloseWindowDatabase(conn_, rs_);
}

void PasswordWindow::onConfirm() {
    const std::pair<QLineEdit *, QString> required[] = {
        {ui_.编辑框_名称, u"名称"_s},
        {ui_.编辑框_旧密码, u"旧密码"_s},
        {ui_.编辑框_新密码, u"新密码"_s},
        {ui_.编辑框_重复密码, u"重复密码"_s},
    };
    for (const auto &[box, field] : required) {
        if (box == ui_.编辑框_旧密码 && firstPassword_) continue;
        if (!box->text().isEmpty()) continue;
        box->setFocus();
        MessageBox(field + u"不能为空！"_s, u"错误"_s, MessageIcon::Error);
        return;
    }
    if (!firstPassword_ && !PasswordMatches(ui_.编辑框_旧密码->text(), stored_)) {
        MessageBox(u"旧密码不正确！"_s, u"错误"_s, MessageIcon::Error);
        return;
    }
    if (ui_.编辑框_新密码->text() != ui_.编辑框_重复密码->text()) {
        MessageBox(u"输入的两次新密码不一致！"_s, u"错误"_s, MessageIcon::Error);
        return;
    }
    // The log names its operator by login name: two accounts must never share one.
    const QString name = ui_.编辑框_名称->text();
    if (!rs_.Open(u"select 编号 from _Admin where 名称=? and 编号<>?"_s, {name, appSettings().accountId})) {
        rs_.Close();
        MessageBox(u"密码修改失败！"_s, u"错误"_s, MessageIcon::Error);
        return;
    }
    const bool taken = !rs_.Eof();
    rs_.Close();
    if (taken) {
        FocusAndSelectAllText(*ui_.编辑框_名称);
        MessageBox(u"登录名“"_s + name + u"”已被其他账号使用，请换一个名称！"_s, u"错误"_s, MessageIcon::Error);
        return;
    }
    const QString hash = HashPassword(ui_.编辑框_新密码->text());
    bool written = false;
    if (!hash.isEmpty() && rs_.Open(u"select * from _Admin where 编号=?"_s, {appSettings().accountId}) &&
        !rs_.Eof()) {
        rs_.WriteText(u"名称"_s, name);
        rs_.WriteText(u"密码"_s, hash);
        written = rs_.Update();
    }
    rs_.Close();
    if (!written) {
        MessageBox(u"密码修改失败！"_s, u"错误"_s, MessageIcon::Error);
        return;
    }
    WriteOperationLog(u"登陆密码-更新数据"_s, conn_);
    MessageBox(u"密码修改成功！"_s, u"提示"_s, MessageIcon::Information);
    accept();
}

bool OpenPasswordWindow(int page) {
    PasswordWindow window(page);
    return window.openModal() == QDialog::Accepted;
}
