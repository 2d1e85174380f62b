#pragma once
// 数据导出: writes the rows of a grid, with the columns the user ticks, into a new .xlsx
// workbook and opens it. Record and statistics windows reach it through ExportGridToExcelFile.

#include "platform/form_window.h"
#include "ui_export_window.h"

class GridControl;

class ExportWindow : public FormWindow {
    Q_OBJECT
  public:
    // The grid stays the caller's; proposedPath is shown in 编辑框_路径.
    ExportWindow(const GridControl &grid, const QString &proposedPath, QWidget *parent = nullptr);
    Ui::ExportWindow &ui() { return ui_; }

    void onExport(); // 按钮

  private:
    Ui::ExportWindow ui_;
    const GridControl &grid_;
};

// The proposed target of an export: data/报表/<compact time stamp>.xlsx in the program folder.
QString ProposedExportPath();
// Opens 数据导出 modally for the grid; returns the window's result code.
int ExportGridToExcelFile(GridControl *grid, const QString &proposedPath);
