#pragma once
// 文件导入: replaces one file of the program (a report template, say) with a file the user picks.

#include "platform/db/db_connection.h"
#include "platform/db/record_set.h"
#include "platform/form_window.h"
#include "ui_file_import_window.h"

// Puts a copy of the chosen file in place of the target. The copy is written beside the target
// and renamed over it, so a failed copy leaves the old target as it was.
bool ImportProgramFile(const QString &chosen, const QString &target);

class FileImportWindow : public FormWindow {
    Q_OBJECT
  public:
    FileImportWindow(const QString &target, const QString &filter = {}, QWidget *parent = nullptr);
    ~FileImportWindow() override;
    Ui::FileImportWindow &ui() { return ui_; }

    void onOpen();    // 按钮_打开
    void onConfirm(); // 按钮1

  private:
    Ui::FileImportWindow ui_;
    DbConnection conn_; // Conn
    RecordSet rs_;
    QString target_;
    QString filter_;
    QString chosen_; // set by the file dialog only
};

// ComponentForm.OpenFileImport's window (toolWindowOpeners().fileImport).
int OpenFileImportWindow(const QString &target, const QString &filter);
