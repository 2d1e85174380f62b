#pragma once
#include "platform/db/db_connection.h"
#include "platform/db/record_set.h"
#include "platform/form_window.h"
#include "ui_rights_window.h"

#include <QStringList>

// 权限管理: the rights of one account, ticked in a list of every right name: the fixed names
// of the menus and work windows first, then each module and its operations.
class RightsWindow : public FormWindow {
    Q_OBJECT
  public:
    explicit RightsWindow(int accountId, QWidget *parent = nullptr);
    ~RightsWindow() override;
    Ui::RightsWindow &ui() { return ui_; }

    void onSave(); // 按钮_保存
    // The right name of each list row, in list order (column 3).
    QStringList rowRights() const;
    void setTicked(const QString &right, bool ticked);

  private:
    void addRow(const QString &title, const QString &operation, const QString &right);

    Ui::RightsWindow ui_;
    DbConnection conn_;
    RecordSet rs_;
    DbConnection moduleConn_; // module definitions always live in the local file
    RecordSet moduleRs_;
    int accountId_ = 0;
    QString rights_;
    QString allRights_;
};

// Opens 权限管理 modally for the account 编号; returns when it has closed.
void OpenRightsWindow(int accountId);
