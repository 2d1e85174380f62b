#include "admin/initial_data_window.h"

#include "admin/initial_data.h"
#include "core/db_routines.h"
#include "core/rights.h"
#include "platform/host.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

InitialDataWindow::InitialDataWindow(QWidget *parent) : FormWindow(parent) {
    ui_.setupUi(this);
    setObjectName(u"初始数据"_s);
    ConnectWindowDatabase(conn_, rs_);
    ui_.按钮1->hide();
    connect(ui_.按钮_确定, &QPushButton::clicked, this, &InitialDataWindow::onConfirm);
    connect(ui_.按钮_关闭, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui_.按钮1, &QPushButton::clicked, this, &InitialDataWindow::onRelink);
}

InitialDataWindow::~InitialDataWindow() {
    CloseWindowDatabase(conn_, rs_);
}

void InitialDataWindow::onConfirm() {
    InitialDataChoice choice;
    choice.business = ui_.选择框_业务数据->isChecked();
    choice.dropdowns = ui_.选择框_下拉框->isChecked();
    choice.drugs = ui_.选择框_药品->isChecked();
    choice.patients = ui_.选择框_患者->isChecked();
    choice.services = ui_.选择框_服务->isChecked();
    if (!choice.any()) {
        MessageBox(u"请选择要处理的选项！"_s, u"错误"_s, MessageIcon::Error);
        return;
    }
    if (MessageBox(
            u"如果软件已经开始使用，不建议使用该功能。\r\n强烈建议操作前备份数据！\r\n您确认要进行数据初始功能吗？"_s,
            u"提示"_s, MessageIcon::Warning, MessageButtons::YesNo) != MessageAnswer::Yes)
        return;
    QCoreApplication::processEvents();
    QString reason;
    if (!ClearInitialData(conn_, choice, &reason)) {
        MessageBox(u"处理失败，数据没有任何改动！\r\n"_s + reason, u"错误"_s, MessageIcon::Error);
        return;
    }
    MessageBox(u"处理完成！"_s, u"提示"_s, MessageIcon::Information);
    accept();
}

void InitialDataWindow::onRelink() {
    if (!RelinkClassicFormulaLines(conn_)) {
        MessageBox(u"处理失败，数据没有任何改动！\r\n"_s + conn_.lastError(), u"错误"_s, MessageIcon::Error);
        return;
    }
    MessageBox(u"处理完成！"_s, u"提示"_s, MessageIcon::Information);
}

void OpenInitialDataWindow() {
    if (!CheckAllRights()) return;
    InitialDataWindow window;
    window.openModal();
}
