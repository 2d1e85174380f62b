#pragma once
// 数据管理: the window of 数据备份 and 数据恢复 (the routines are in data_management.h).

#include "platform/form_window.h"
#include "ui_data_management_window.h"

// The mode the opener sets before the window opens: "备份" or "恢复".
QString &DataManagementMode();

class DataManagementWindow : public FormWindow {
    Q_OBJECT
  public:
    explicit DataManagementWindow(QWidget *parent = nullptr);
    Ui::DataManagementWindow &ui() { return ui_; }
    QString mode() const { return mode_; }

    void onPick();    // 按钮
    void onConfirm(); // 按钮_确定

  private:
    bool historyInput() const; // a server restore: the path comes from 组合框1
    QString pathInput() const;

    Ui::DataManagementWindow ui_;
    QString mode_;
};

// OpenDataManagementWindow: nothing for the mode "压缩", else stores the mode and opens the
// window modally.
int OpenDataManagementWindow(const QString &mode);
// 压缩数据 of the menu, without a window: compacts the configured database and says how it went.
void CompactConfiguredDatabase();
