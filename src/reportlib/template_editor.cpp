/*
 * Edits a report template's text beside a rendered preview of it. Each text change restarts a
 * single-shot timer whose timeout runs Refresh, which parses the text, lays it out with the
 * report's data and paints the pages into one label. Save parses the text again before it replaces
 * the file, and done asks about unsaved edits before the dialog may close. The text document's
 * modified flag links these two: Save clears it once the file is written, and done reads it.
 */
#include "reportlib/template_editor.h"

#include "reportlib/report_host.h"
#include "reportlib/report_layout.h"
#include "reportlib/report_output.h"
#include "reportlib/report_template.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

// The data is kept as a reference, not copied, so the caller's ReportData must outlive this
// dialog.
TemplateEditorWindow::TemplateEditorWindow(const QString &path, const QByteArray &text,
                                           const ReportData &data, QWidget *parent)
    : QDialog(parent), path_(path), data_(data) {
    setObjectName(QStringLiteral("报表编辑"));
    setWindowTitle(QStringLiteral("报表编辑 - ") + QFileInfo(path).fileName());
    resize(1200, 800);

    source_ = new QPlainTextEdit(this);
    source_->setObjectName(QStringLiteral("编辑框_模板"));
    source_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    source_->setLineWrapMode(QPlainTextEdit::NoWrap);
    source_->setPlainText(QString::fromUtf8(text));
    // The text as loaded counts as unmodified, so closing without an edit asks nothing.
    source_->document()->setModified(false);

    page_ = new QLabel(this);
    page_->setObjectName(QStringLiteral("标签_预览"));
    page_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    auto *scroll = new QScrollArea(this);
    scroll->setWidget(page_);
    scroll->setWidgetResizable(true);
    scroll->setBackgroundRole(QPalette::Dark);

    auto *splitter = new QSplitter(this);
    splitter->addWidget(source_);
    splitter->addWidget(scroll);
    splitter->setSizes({600, 600});

    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("标签_状态"));
    status_->setWordWrap(true);
    save_ = new QPushButton(QStringLiteral("保存"), this);
    save_->setObjectName(QStringLiteral("按钮_保存"));
    // Push buttons in a QDialog are auto-default, so Enter could otherwise press one of them.
    save_->setAutoDefault(false);
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("按钮_关闭"));
    close->setAutoDefault(false);
    connect(save_, &QPushButton::clicked, this, [this] { Save(); });
    // reject() ends in done(), so this button gets the same save question as Escape or the title
    // bar.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(status_, 1);
    buttons->addWidget(save_);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addLayout(buttons);

    // Redraw a moment after typing stops, not on every key.
    timer_ = new QTimer(this);
    timer_->setSingleShot(true);
    timer_->setInterval(400);
    connect(timer_, &QTimer::timeout, this, [this] { Refresh(); });
    // Each change starts the 400 ms again: keys at 0, 100 and 300 ms give one redraw at about 700
    // ms.
    connect(source_, &QPlainTextEdit::textChanged, timer_, qOverload<>(&QTimer::start));
    // Must come last, because Refresh uses timer_, status_ and page_.
    Refresh();
}

bool TemplateEditorWindow::modified() const {
    return source_->document()->isModified();
}

QString TemplateEditorWindow::status() const {
    return status_->text();
}

bool TemplateEditorWindow::Refresh() {
    // A direct call, as from Save, makes a waiting redraw needless.
    timer_->stop();
    ReportTemplate report;
    PreparedReport prepared;
    QString error;
    bool ok =
        ParseTemplate(source_->toPlainText().toUtf8(), QFileInfo(path_).absolutePath(), &report, &error);
    if (ok) {
        report.path = path_;
        ok = LayoutReport(report, data_, &prepared, &error);
    }
    // page_ is left alone on an error, so the last good preview stays visible beside the red
    // message.
    if (!ok) {
        status_->setStyleSheet(QStringLiteral("color: #b00020"));
        status_->setText(error);
        return false;
    }
    // The pages one under another at screen size.
    constexpr double dpi = 96;
    std::vector<QImage> images;
    int width = 0, height = 0;
    for (const PreparedPage &page : prepared.pages) {
        images.push_back(RenderPageImage(page, dpi));
        width = std::max(width, images.back().width());
        // Each page takes its height plus a 12 pixel gap: two pages 1000 high need a sheet of
        // 2024, with the second drawn at 1012.
        height += images.back().height() + 12;
    }
    // A QImage with a zero side is null and cannot be painted on, so a report without pages still
    // gets one pixel.
    QImage sheet(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
    sheet.fill(QColor(0x80, 0x80, 0x80));
    QPainter painter(&sheet);
    int y = 0;
    for (const QImage &image : images) {
        // Centres narrower pages: one 800 wide on a sheet 1000 wide starts at 100.
        painter.drawImage((width - image.width()) / 2, y, image);
        y += image.height() + 12;
    }
    painter.end();
    page_->setPixmap(QPixmap::fromImage(sheet));
    status_->setStyleSheet(QString());
    status_->setText(QStringLiteral("共 %1 页").arg(prepared.pages.size()));
    return true;
}

bool TemplateEditorWindow::Save() {
    const QByteArray text = source_->toPlainText().toUtf8();
    ReportTemplate check;
    QString error;
    // The same bytes are checked here and written below.
    if (!ParseTemplate(text, QFileInfo(path_).absolutePath(), &check, &error)) {
        Refresh();
        ReportMessage(QStringLiteral("模板有错误，没有保存：%1").arg(error), QStringLiteral("错误"),
                      MessageIcon::Error);
        return false;
    }
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // write leaves the old template in place.
    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        ReportMessage(QStringLiteral("模板文件“%1”无法写入！").arg(path_), QStringLiteral("错误"),
                      MessageIcon::Error);
        return false;
    }
    source_->document()->setModified(false);
    // The result is not used: a template that parses but cannot be laid out is still saved, and
    // the status line shows the reason.
    Refresh();
    return true;
}

void TemplateEditorWindow::done(int result) {
    if (modified()) {
        switch (ReportQuestion(QStringLiteral("模板已修改，是否保存？"), QStringLiteral("提示"),
                               MessageButtons::YesNoCancel)) {
        case MessageAnswer::Yes:
            // A failed save keeps the dialog open with the text still marked as modified.
            if (!Save()) return;
            break;
        case MessageAnswer::No: break;
        default: return;
        }
    }
    QDialog::done(result);
}
