/*
 * Shows laid-out pages in a dialog from which they can be printed, exported or laid out again. The
 * constructor gives printer_ the first page's size, connects view_ to Paint and builds the toolbar
 * from the switches; Paint then draws prepared_ whenever the view asks. Exports and printing work
 * from the same prepared_, and PageSetup replaces it and refreshes the view. The report and its
 * data are held by reference, so the caller's objects must outlive the window.
 */
#include "reportlib/preview_window.h"

#include "reportlib/report_host.h"
#include "reportlib/report_output.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

void SetPrinterPage(QPrinter &printer, const PreparedReport &prepared) {
    // Without pages there is no size to take, and the printer keeps the settings it has.
    if (prepared.pages.empty()) return;
    // Full-page mode comes before the margins because standard mode refuses margins below the
    // printer's minimum.
    printer.setFullPage(true);
    // The first page's size is set for the whole document. ExactMatch keeps an unusual size as it
    // is, where a fuzzy match could snap it to a nearby standard paper.
    printer.setPageSize(
        QPageSize(prepared.pages.front().size, QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

} // namespace

ReportPreviewWindow::ReportPreviewWindow(const ReportTemplate &report, const ReportData &data,
                                         PreparedReport prepared, const std::array<int, 9> &switches,
                                         QWidget *parent)
    : QDialog(parent), report_(report), data_(data), prepared_(std::move(prepared)),
      printer_(QPrinter::HighResolution) {
    setObjectName(QStringLiteral("报表预览"));
    setWindowTitle(report.title.isEmpty() ? QStringLiteral("报表预览")
                                          : QStringLiteral("报表预览 - ") + report.title);
    resize(900, 700);
    SetPrinterPage(printer_, prepared_);
    printer_.setDocName(report.title);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *tools = new QToolBar(this);
    tools->setObjectName(QStringLiteral("工具栏_预览"));
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    layout->addWidget(tools);
    // The view holds no pages of its own: it emits paintRequested and shows what Paint draws. It
    // shares printer_ with the print and page setup dialogs, so a paper change there also affects
    // the preview.
    view_ = new QPrintPreviewWidget(&printer_, this);
    view_->setObjectName(QStringLiteral("预览区"));
    layout->addWidget(view_, 1);
    connect(view_, &QPrintPreviewWidget::paintRequested, this, &ReportPreviewWindow::Paint);
    connect(view_, &QPrintPreviewWidget::previewChanged, this, &ReportPreviewWindow::ShowPageNumber);

    // Any nonzero switch counts as on. The blocks below follow toolbar order, not switch order:
    // the exit tool, switch 5, is added last.
    auto on = [&](int i) { return switches[size_t(i)] != 0; };
    QList<QAction *> exports;
    if (on(0)) {
        QAction *in = AddAction(QStringLiteral("动作_放大"), QStringLiteral("放大"), nullptr);
        connect(in, &QAction::triggered, this, [this] { view_->zoomIn(1.25); });
        tools->addAction(in);
        QAction *out = AddAction(QStringLiteral("动作_缩小"), QStringLiteral("缩小"), nullptr);
        connect(out, &QAction::triggered, this, [this] { view_->zoomOut(1.25); });
        tools->addAction(out);
        QAction *width = AddAction(QStringLiteral("动作_适合宽度"), QStringLiteral("适合宽度"), nullptr);
        connect(width, &QAction::triggered, view_, &QPrintPreviewWidget::fitToWidth);
        tools->addAction(width);
        QAction *whole = AddAction(QStringLiteral("动作_整页"), QStringLiteral("整页"), nullptr);
        connect(whole, &QAction::triggered, view_, &QPrintPreviewWidget::fitInView);
        tools->addAction(whole);
        tools->addSeparator();
    }
    // The three export actions exist whatever the switches say. As children of the window they can
    // still be found by object name when they are on no toolbar; only those switched on also join
    // the list for the export menu.
    QAction *pdf =
        AddAction(QStringLiteral("动作_导出PDF"), QStringLiteral("导出PDF"), &ReportPreviewWindow::ExportPdf);
    QAction *pictures =
        AddAction(QStringLiteral("动作_保存"), QStringLiteral("保存"), &ReportPreviewWindow::SavePictures);
    QAction *excel = AddAction(QStringLiteral("动作_导出Excel"), QStringLiteral("导出Excel"),
                               &ReportPreviewWindow::ExportExcel);
    if (on(1)) {
        tools->addAction(pdf);
        exports << pdf;
    }
    if (on(2)) {
        tools->addAction(pictures);
        exports << pictures;
    }
    if (on(3))
        tools->addAction(AddAction(QStringLiteral("动作_打印"), QStringLiteral("打印"),
                                   &ReportPreviewWindow::PrintWithDialog));
    if (on(4))
        tools->addAction(AddAction(QStringLiteral("动作_页面设置"), QStringLiteral("页面设置"),
                                   &ReportPreviewWindow::PageSetup));
    if (on(6)) {
        tools->addAction(excel);
        exports << excel;
    }
    // The menu button needs its own switch and at least one visible export. With switches 1, 6 and
    // 7 on and 2 off, its menu offers PDF and Excel.
    if (on(7) && !exports.isEmpty()) {
        auto *button = new QToolButton(this);
        button->setObjectName(QStringLiteral("按钮_导出"));
        button->setText(QStringLiteral("导出"));
        button->setPopupMode(QToolButton::InstantPopup);
        auto *menu = new QMenu(button);
        // Each menu entry only triggers the existing action, so menu and toolbar run the same
        // slot.
        for (QAction *a : exports)
            menu->addAction(a->text(), a, &QAction::trigger);
        button->setMenu(menu);
        tools->addWidget(button);
    }
    if (on(8)) {
        tools->addSeparator();
        QAction *first = AddAction(QStringLiteral("动作_首页"), QStringLiteral("首页"), nullptr);
        connect(first, &QAction::triggered, this, [this] { GoTo(1); });
        QAction *previous = AddAction(QStringLiteral("动作_上一页"), QStringLiteral("上一页"), nullptr);
        connect(previous, &QAction::triggered, this, [this] { GoTo(view_->currentPage() - 1); });
        QAction *next = AddAction(QStringLiteral("动作_下一页"), QStringLiteral("下一页"), nullptr);
        connect(next, &QAction::triggered, this, [this] { GoTo(view_->currentPage() + 1); });
        QAction *last = AddAction(QStringLiteral("动作_末页"), QStringLiteral("末页"), nullptr);
        // The page count is read at the click, because a page setup can change it while the window
        // is open.
        connect(last, &QAction::triggered, this, [this] { GoTo(view_->pageCount()); });
        tools->addAction(first);
        tools->addAction(previous);
        // The label exists only when navigation is switched on; otherwise pageLabel_ stays null
        // and ShowPageNumber does nothing.
        pageLabel_ = new QLabel(this);
        pageLabel_->setObjectName(QStringLiteral("标签_页码"));
        pageLabel_->setContentsMargins(8, 0, 8, 0);
        tools->addWidget(pageLabel_);
        tools->addAction(next);
        tools->addAction(last);
    }
    if (on(5)) {
        tools->addSeparator();
        QAction *quit = AddAction(QStringLiteral("动作_退出"), QStringLiteral("退出"), nullptr);
        connect(quit, &QAction::triggered, this, &QDialog::accept);
        tools->addAction(quit);
    }
    view_->fitToWidth();
    // Makes the view request its pages, so prepared_, the printer page and the connections to
    // Paint and ShowPageNumber must all be in place by now.
    view_->updatePreview();
}

ReportPreviewWindow::~ReportPreviewWindow() = default;

QAction *ReportPreviewWindow::AddAction(const QString &name, const QString &text,
                                        void (ReportPreviewWindow::*slot)()) {
    auto *action = new QAction(text, this);
    action->setObjectName(name);
    // A null slot leaves the connection to the caller, for actions that run a lambda or a slot of
    // another object. The window owns the action either way.
    if (slot) connect(action, &QAction::triggered, this, slot);
    return action;
}

void ReportPreviewWindow::Paint(QPrinter *printer) {
    QPainter painter(printer);
    for (size_t i = 0; i < prepared_.pages.size(); ++i) {
        // The painter already starts on the first page, so a break goes before every page but that
        // one: 3 pages take 2 breaks.
        if (i > 0) printer->newPage();
        PaintPage(painter, prepared_.pages[i]);
    }
}

void ReportPreviewWindow::ShowPageNumber() {
    if (pageLabel_)
        pageLabel_->setText(
            QStringLiteral("第 %1 / %2 页").arg(view_->currentPage()).arg(view_->pageCount()));
}

void ReportPreviewWindow::GoTo(int page) {
    // Callers pass unchecked numbers. With 5 pages, going back from page 1 asks for 0 and stays on
    // 1, and going on from page 5 asks for 6 and stays on 5. The inner max keeps the upper bound
    // from falling below 1 while the view has no pages, as std::clamp requires.
    view_->setCurrentPage(std::clamp(page, 1, std::max(1, view_->pageCount())));
    ShowPageNumber();
}

QString ReportPreviewWindow::AskTarget(const QString &title, const QString &filter, const QString &suffix) {
    // The program folder's data/报表 beside data/Fr, where the program keeps its exports.
    QString folder = QFileInfo(report_.path).absolutePath() + QStringLiteral("/../报表");
    // Falls back to the home folder when the export folder does not exist; nothing is created
    // here.
    if (!QFileInfo(folder).isDir()) folder = QDir::homePath();
    // The suggested name is the report title, or the template's file name without its last
    // extension when the title is empty.
    const QString name =
        (report_.title.isEmpty() ? QFileInfo(report_.path).completeBaseName() : report_.title) + suffix;
    QString path = ReportFileDialog({true, title, QDir::cleanPath(folder + u'/' + name), filter});
    // "a" becomes "a.pdf" and "a.txt" becomes "a.txt.pdf", while "a.PDF" stays. An empty path must
    // stay empty, since the callers take it as no target and write nothing.
    if (!path.isEmpty() && !path.endsWith(suffix, Qt::CaseInsensitive)) path += suffix;
    return path;
}

// Writes the prepared pages, not the view, so zoom and current page do not affect the file. The
// picture and Excel exports work the same way.
void ReportPreviewWindow::ExportPdf() {
    const QString path =
        AskTarget(QStringLiteral("导出PDF"), QStringLiteral("PDF 文件 (*.pdf)"), QStringLiteral(".pdf"));
    if (path.isEmpty()) return;
    QString error;
    if (!WritePdf(prepared_, path, &error)) ReportMessage(error, QStringLiteral("错误"), MessageIcon::Error);
}

void ReportPreviewWindow::SavePictures() {
    const QString path =
        AskTarget(QStringLiteral("保存"), QStringLiteral("PNG 图片 (*.png)"), QStringLiteral(".png"));
    if (path.isEmpty()) return;
    QString error;
    if (!WritePictures(prepared_, path, &error))
        ReportMessage(error, QStringLiteral("错误"), MessageIcon::Error);
}

void ReportPreviewWindow::ExportExcel() {
    const QString path = AskTarget(QStringLiteral("导出Excel"), QStringLiteral("Excel 文件 (*.xlsx)"),
                                   QStringLiteral(".xlsx"));
    if (path.isEmpty()) return;
    QString error;
    if (!WriteExcel(prepared_, path, &error))
        ReportMessage(error, QStringLiteral("错误"), MessageIcon::Error);
}

void ReportPreviewWindow::PrintWithDialog() {
    // The dialog edits printer_ itself, so the chosen printer and options are still set the next
    // time it opens.
    QPrintDialog dialog(&printer_, this);
    dialog.setObjectName(QStringLiteral("打印对话框"));
    if (ReportRunModal(dialog) != QDialog::Accepted) return;
    QString error;
    if (!PrintPages(prepared_, printer_, &error))
        ReportMessage(error, QStringLiteral("错误"), MessageIcon::Error);
    // Puts the report's own page size back after the dialog may have chosen other paper, because
    // the preview paints through this printer too.
    SetPrinterPage(printer_, prepared_);
}

void ReportPreviewWindow::PageSetup() {
    QPageSetupDialog dialog(&printer_, this);
    dialog.setObjectName(QStringLiteral("页面设置"));
    if (ReportRunModal(dialog) != QDialog::Accepted) return;
    // The full sheet in millimetres, margins included. For a roll report, a sheet of 80 by 200
    // reaches LayoutReport as 80 by 0.
    QSizeF size = printer_.pageLayout().fullRect(QPageLayout::Millimeter).size();
    // A roll keeps printing as long as its content; only its width comes from the paper.
    if (report_.page.roll) size.setHeight(0);
    // Laid out into a separate object, so a failure leaves prepared_ and the pages on view as they
    // were.
    PreparedReport again;
    QString error;
    if (!LayoutReport(report_, data_, &again, &error, PageOverride{size})) {
        ReportMessage(error, QStringLiteral("错误"), MessageIcon::Error);
        return;
    }
    prepared_ = std::move(again);
    // The printer takes its size from the new first page before the view repaints on it; for a
    // roll that length comes from the layout, not from the dialog.
    SetPrinterPage(printer_, prepared_);
    view_->updatePreview();
}
