#include "clinical/attachment_window.h"

#include "clinical/media_viewer_window.h"
#include "clinical/video_capture_window.h"
#include "core/db_routines.h"
#include "platform/host.h"
#include "platform/run_directory.h"

#include <QPainter>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

enum Column { IdColumn = 0, NameColumn, TypeColumn, RemarkColumn, LinkColumn, DeleteColumn };

// The delete mark of each row: a small red cross.
QPixmap DeleteMark() {
    QPixmap mark(14, 14);
    mark.fill(Qt::transparent);
    QPainter p(&mark);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xc0, 0x20, 0x20), 2.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(3, 3, 11, 11);
    p.drawLine(11, 3, 3, 11);
    return mark;
}

} // namespace

AttachmentRequest &attachmentRequest() {
    static AttachmentRequest request;
    return request;
}

AttachmentWindow::AttachmentWindow(const AttachmentRequest &request, QWidget *parent)
    : FormWindow(parent), kind_(request.kind) {
    ui_.setupUi(this);
    setObjectName(u"附件管理"_s);
    bool number = false;
    ownerId_ = request.ownerId.trimmed().toLongLong(&number);
    if (!number) ownerId_ = 0;
    ConnectWindowDatabase(conn_, rs_);
    SetupAttachmentGrid();
    LoadAttachmentRows();

    connect(ui_.超级按钮_增加一行, &QPushButton::clicked, this, &AttachmentWindow::onImportFile);
    connect(ui_.超级按钮_拍照, &QPushButton::clicked, this, &AttachmentWindow::onSnapshot);
    connect(ui_.超级按钮_保存, &QPushButton::clicked, this, &AttachmentWindow::onSave);
    connect(ui_.超级按钮_退出, &QPushButton::clicked, this, &AttachmentWindow::onExit);
    connect(ui_.编辑框1, &QLineEdit::textChanged, this, &AttachmentWindow::onSnapshotPath);
    // A click, not the keyboard's way through the cells, opens or deletes.
    connect(ui_.高级表格_内容, &GridControl::cellClicked, this, &AttachmentWindow::onCellClicked);
    connect(ui_.高级表格_内容, &GridControl::cellEdited, this, [this](int, int column) {
        if (column == RemarkColumn) unsaved_ = true;
    });
}

AttachmentWindow::~AttachmentWindow() {
    CloseWindowDatabase(conn_, rs_);
}

void AttachmentWindow::SetupAttachmentGrid() {
    GridControl &grid = *ui_.高级表格_内容;
    grid.ResetView();
    grid.SetSize(1, 6);
    const QStringList headers{u"编号"_s, u"附件名称"_s, u"文件类型"_s, u"备注"_s, u"查看"_s, u"删除"_s};
    const int widths[] = {40, 130, 60, 160, 70, 70};
    for (int c = 0; c < 6; ++c) {
        grid.SetCell(0, c, headers[c]);
        grid.SetColumnWidth(c, widths[c]);
    }
    grid.SetColumnEditable(RemarkColumn, true);
    grid.SetColumnKind(LinkColumn, GridKind::Link);
    grid.SetColumnKind(DeleteColumn, GridKind::Picture);
    grid.SetColumnPicture(DeleteColumn, DeleteMark());
    grid.SetRangeAlignment(0, LinkColumn, 0, DeleteColumn, Qt::AlignCenter);
}

void AttachmentWindow::LoadAttachmentRows() {
    for (const AttachmentRow &row : LoadAttachments(rs_, kind_, ownerId_))
        appendRow(row);
}

void AttachmentWindow::appendRow(const AttachmentRow &row) {
    GridControl &grid = *ui_.高级表格_内容;
    const int r = grid.AppendRows(1);
    grid.SetCell(r, IdColumn, row.id > 0 ? QString::number(row.id) : QString());
    grid.SetCell(r, NameColumn, row.name);
    grid.SetCell(r, TypeColumn, row.type);
    grid.SetCell(r, RemarkColumn, row.remark);
    grid.SetCell(r, LinkColumn, u"查看附件"_s);
}

void AttachmentWindow::importFile(const QString &path, bool moveSource) {
    const AttachmentRow row = ImportAttachmentFile(path);
    if (row.name.isEmpty()) {
        MessageBox(u"操作失败！"_s, u"提示"_s, MessageIcon::Error);
        return;
    }
    if (moveSource) DeleteFile(path);
    appendRow(row);
    unsaved_ = true;
}

void AttachmentWindow::onImportFile() {
    const QString path = host().fileDialog(FileDialogRequest{});
    if (!path.isEmpty()) importFile(path, false);
}

void AttachmentWindow::onSnapshot() {
    OpenVideoCapture(ui_.编辑框1);
}

// The snapshot file moves into the attachments.
void AttachmentWindow::onSnapshotPath(const QString &path) {
    if (!path.isEmpty()) importFile(path, true);
}

void AttachmentWindow::onCellClicked(int row, int column) {
    if (row < 1) return;
    if (column == LinkColumn) openAttachment(row);
    if (column == DeleteColumn) deleteAttachment(row);
}

void AttachmentWindow::openAttachment(int row) {
    const GridControl &grid = *ui_.高级表格_内容;
    const QString type = grid.CellText(row, TypeColumn);
    if (type.isEmpty()) return;
    const QString path = AttachmentPath(grid.CellText(row, NameColumn));
    if (path.isEmpty() || !FileExists(path)) {
        MessageBox(u"附件文件不存在！"_s, u"错误"_s, MessageIcon::Error);
        return;
    }
    if (IsViewerType(type))
        OpenMediaViewer(path);
    else
        host().openUrl(QUrl::fromLocalFile(path).toString());
}

void AttachmentWindow::deleteAttachment(int row) {
    GridControl &grid = *ui_.高级表格_内容;
    const QString idText = grid.CellText(row, IdColumn);
    const qint64 id = idText.toLongLong();
    if (id <= 0) return;
    if (MessageBox(u"您确认要删除编号为【"_s + idText + u"】的数据吗！"_s, u"提示"_s, MessageIcon::Question,
                   MessageButtons::YesNo) == MessageAnswer::Yes) {
        if (DeleteAttachment(conn_, id, grid.CellText(row, NameColumn)))
            grid.DeleteRow(row);
        else
            MessageBox(u"删除失败！"_s, u"错误"_s, MessageIcon::Error);
    }
    grid.SetFocusCell(0, 0);
}

void AttachmentWindow::onSave() {
    const GridControl &grid = *ui_.高级表格_内容;
    std::vector<AttachmentRow> rows;
    for (int r = 1; r < grid.RowCount(); ++r)
        rows.push_back(
            {0, grid.CellText(r, NameColumn), grid.CellText(r, TypeColumn), grid.CellText(r, RemarkColumn)});
    if (!SaveAttachments(conn_, kind_, ownerId_, rows)) {
        MessageBox(u"保存失败！"_s, u"错误"_s, MessageIcon::Error);
        return;
    }
    MessageBox(u"保存成功！"_s, u"提示"_s, MessageIcon::Information);
    unsaved_ = false;
    accept();
}

void AttachmentWindow::onExit() {
    if (unsaved_ && MessageBox(u"有未保存数据，是否仍然要关闭?"_s, u"提示"_s, MessageIcon::Question,
                               MessageButtons::YesNo) != MessageAnswer::Yes)
        return;
    closing_ = true;
    reject();
}

void AttachmentWindow::reject() {
    if (unsaved_ && !closing_) return;
    FormWindow::reject();
}

int OpenAttachmentWindow(const QString &kind, const QString &ownerId) {
    attachmentRequest() = {kind, ownerId};
    AttachmentWindow window;
    return window.openModal();
}
