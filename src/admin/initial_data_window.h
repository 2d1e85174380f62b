#pragma once
// 初始数据: the window that empties chosen groups of tables (see initial_data.h).

#include "platform/db/db_connection.h"
#include "platform/db/record_set.h"
#include "platform/form_window.h"
#include "ui_initial_data_window.h"

class InitialDataWindow : public FormWindow {
    Q_OBJECT
  public:
    explicit InitialDataWindow(QWidget *parent = nullptr);
    ~InitialDataWindow() override;
    Ui::InitialDataWindow &ui() { return ui_; }

    void onConfirm(); // 按钮_确定
    void onRelink();  // 按钮1

  private:
    Ui::InitialDataWindow ui_;
    DbConnection conn_; // Conn
    RecordSet rs_;      // Rs
};

// The menu's 初始数据: only an account with 全部权限 may empty the clinic's tables.
void OpenInitialDataWindow();
