#include "admin/export_window.h"

#include "core/text_routines.h"
#include "modules/excel_file.h"
#include "platform/grid/grid_control.h"
#include "platform/host.h"
#include "platform/run_directory.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// UniqueStampedName reserves its name with an empty file. The name is only proposed, so the
// file goes again: the save dialog would otherwise ask to replace it, and a cancelled export
// would leave it behind.
void DropReservation(const QString &path) {
    if (!path.isEmpty() && QFileInfo(path).isFile() && QFileInfo(path).size() == 0) QFile::remove(path);
}

} // namespace

ExportWindow::ExportWindow(const GridControl &grid, const QString &proposedPath, QWidget *parent)
    : FormWindow(parent), grid_(grid) {
    ui_.setupUi(this);
    setObjectName(u"数据导出"_s);
    // Hidden columns (width 0), such as id columns, are not offered.
    for (int column = 0; column < grid_.ColumnCount(); ++column) {
        if (grid_.ColumnWidth(column) <= 0) continue;
        auto *item = new QListWidgetItem(grid_.CellText(0, column), ui_.选择列表框1);
        item->setData(Qt::UserRole, column);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    ui_.编辑框_路径->setText(proposedPath);
    connect(ui_.按钮, &QPushButton::clicked, this, &ExportWindow::onExport);
    connect(ui_.按钮2, &QPushButton::clicked, this, &QDialog::reject);
}

void ExportWindow::onExport() {
    std::vector<int> columns;
    QStringList headers;
    for (int i = 0; i < ui_.选择列表框1->count(); ++i) {
        const QListWidgetItem *item = ui_.选择列表框1->item(i);
        if (item->checkState() != Qt::Checked) continue;
        columns.push_back(item->data(Qt::UserRole).toInt());
        headers.append(item->text());
    }
    if (columns.empty()) {
        MessageBox(u"请选择要导出的数据列！"_s, u"提示"_s, MessageIcon::Information);
        return;
    }

    const QString folder = ProgramPath(u"data/报表"_s);
    QDir().mkpath(folder);
    const QString name = UniqueStampedName(folder, u"xlsx"_s);
    const QString proposed = name.isEmpty() ? QString() : folder + u'/' + name;
    DropReservation(proposed);
    FileDialogRequest request;
    request.save = true;
    request.directory = proposed.isEmpty() ? folder : proposed;
    request.filter = u"XLSX文件（*.xlsx） (*.xlsx)"_s;
    const QString file = host().fileDialog(request);
    if (file.isEmpty()) return;

    ExcelFile excel;
    if (!excel.Open(file, ExcelFile::WriteMode, false)) return;
    // The names go in as they are: a header may hold blanks, "," or "|".
    if (!excel.CreateSheet(u"Sheet1$"_s, headers) || !excel.ReadSheet(u"Sheet1$"_s, 0)) {
        excel.Close();
        return;
    }
    const int rows = grid_.RowCount();
    ui_.进度条1->setRange(0, std::max(1, rows - 1));
    ui_.进度条1->setValue(0);
    ui_.进度条1->show();
    for (int row = 1; row < rows; ++row) {
        excel.AddRow();
        // The cells as the grid shows them ("12.50" in a two-decimal column).
        for (size_t k = 0; k < columns.size(); ++k)
            excel.WriteCell(int(k), grid_.DisplayText(row, columns[k]));
        excel.Update();
        if (row % 1000 == 0 || row + 1 == rows) {
            ui_.进度条1->setValue(row);
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
    }
    const bool written = excel.Close();
    ui_.进度条1->hide();
    if (!written) return;
    MessageBox(u"导出成功！"_s, u"提示"_s, MessageIcon::Information);
    host().openUrl(QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()).toString());
    accept();
}

QString ProposedExportPath() {
    return ProgramPath(u"data/报表/"_s + TimeStampText(true) + u".xlsx"_s);
}

int ExportGridToExcelFile(GridControl *grid, const QString &proposedPath) {
    if (!grid) return QDialog::Rejected;
    ExportWindow window(*grid, proposedPath);
    return window.openModal();
}
