#pragma once
#include "platform/db/db_connection.h"
#include "platform/db/record_set.h"
#include "platform/form_window.h"
#include "ui_settings_window.h"

// 系统设置: the clinic's own data and the print mode, kept in Config.ini [系统设置].
class SettingsWindow : public FormWindow {
    Q_OBJECT
  public:
    explicit SettingsWindow(QWidget *parent = nullptr);
    ~SettingsWindow() override;
    Ui::SettingsWindow &ui() { return ui_; }

    // 1 reads the keys into the boxes, 0 writes the boxes back; both set the program's print
    // mode. False when a key could not be written.
    bool LoadOrSaveSystemSettings(int flag);
    void onConfirm(); // 按钮1

  private:
    Ui::SettingsWindow ui_;
    DbConnection conn_;
    RecordSet rs_;
};

// Opens 系统设置 modally; returns when it has closed.
void OpenSettingsWindow();
