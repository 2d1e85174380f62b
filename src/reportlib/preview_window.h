#pragma once
// The report preview. The nine switches of the bridge's 打印头 show (1) or hide (0) its tools:
//   0 缩放      放大, 缩小, 适合宽度, 整页
//   1 导出      导出PDF
//   2 保存      保存 (the pages as PNG pictures)
//   3 打印      打印 (printer dialog)
//   4 页面设置  页面设置 (paper for the printer; the report is laid out again on it)
//   5 退出      退出
//   6 Execl     导出Excel
//   7 导出按钮  导出: one button with a menu of the exports the other switches allow
//   8 导航      首页, 上一页, 页码, 下一页, 末页

#include "reportlib/report_data.h"
#include "reportlib/report_layout.h"
#include "reportlib/report_template.h"

#include <QDialog>
#include <QPrinter>
#include <array>
#include <optional>

class QAction;
class QLabel;
class QPrintPreviewWidget;
class QToolButton;

class ReportPreviewWindow : public QDialog {
    Q_OBJECT
  public:
    ReportPreviewWindow(const ReportTemplate &report, const ReportData &data, PreparedReport prepared,
                        const std::array<int, 9> &switches, QWidget *parent = nullptr);
    ~ReportPreviewWindow() override;

    const PreparedReport &prepared() const { return prepared_; }
    QPrintPreviewWidget *view() const { return view_; }

    // The tools, also reachable by object name (动作_导出PDF ...).
    void ExportPdf();
    void SavePictures();
    void ExportExcel();
    void PrintWithDialog();
    void PageSetup();

  private:
    QAction *AddAction(const QString &name, const QString &text, void (ReportPreviewWindow::*slot)());
    QString AskTarget(const QString &title, const QString &filter, const QString &suffix);
    void Paint(QPrinter *printer);
    void ShowPageNumber();
    void GoTo(int page);

    const ReportTemplate &report_;
    const ReportData &data_;
    PreparedReport prepared_;
    QPrinter printer_;
    QPrintPreviewWidget *view_ = nullptr;
    QLabel *pageLabel_ = nullptr;
};
