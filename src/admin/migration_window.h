#pragma once
// 数据迁升工具: moves the clinic's data from the SQLite file to a PostgreSQL server in four steps
// (the routines are in migration.h).

#include "admin/migration.h"
#include "platform/db/db_connection.h"
#include "platform/db/record_set.h"
#include "platform/form_window.h"
#include "ui_migration_window.h"

class MigrationWindow : public FormWindow {
    Q_OBJECT
  public:
    explicit MigrationWindow(QWidget *parent = nullptr);
    ~MigrationWindow() override;
    Ui::MigrationWindow &ui() { return ui_; }
    // Config.ini says install "Yes": the window told so and is not to be shown.
    bool alreadyConfigured() const { return configured_; }

    void onLogin();        // 按钮_登录服务器
    void onCreateTables(); // 按钮_创建表
    void onWriteData();    // 按钮_写数据
    void reject() override;

  private:
    void onLink(int which);

    Ui::MigrationWindow ui_;
    QString sourceFile_;   // the SQLite file (Conn's side)
    DbConnection conn1_;   // Conn1: the server
    MigrationLogin login_; // what the login step connected with; written to Config.ini at the end
    bool configured_ = false;
    bool busy_ = false;
};

// The menu's 数据迁升 on the SQLite file: only an account with 全部权限 may move the clinic's data.
void OpenMigrationWindow();
