#include "clinical/formula_lines_window.h"

#include "clinical/experience_formula.h"
#include "clinical/prescription_preview.h"
#include "core/db_routines.h"
#include "core/grid_routines.h"
#include "platform/grid/grid_control.h"
#include "platform/host.h"
#include "platform/text.h"
#include "trade/trade_input.h"

#include <QKeyEvent>
#include <QSignalBlocker>

using namespace Qt::StringLiterals;

namespace {

const QString kErrorTitle = u"错误"_s;
const QString kHintTitle = u"提示"_s;

// Columns of 高级表格_明细.
enum LineColumn {
    kLineId = 0,
    kName = 1,
    kSplit = 2,
    kQuantity = 3,
    kTimes = 4,
    kUsage = 5,
    kDrugId = 7,
    kShow = 13
};

bool IsMoveKey(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Down;
}

} // namespace

FormulaLinesWindow::FormulaLinesWindow(qint64 formulaId, QWidget *parent)
    : FormWindow(parent), formulaId_(std::max<qint64>(0, formulaId)) {
    ui_.setupUi(this);
    setObjectName(u"药方明细"_s);
    ui_.高级表格_药品检索->setGeometry(65, 100, 864, 264);
    ui_.高级表格_药品检索->hide();
    ui_.图片框_可复制->setToolTip(u"支持模糊查找，输入药品名称或者药品简拼。"_s);

    ConnectWindowDatabase(conn_, rs_);
    kind_ = ExperienceFormulaKind(conn_, formulaId_);

    connect(ui_.编辑框_药品名称, &QLineEdit::textEdited, this, &FormulaLinesWindow::onDrugNameEdited);
    connect(ui_.高级表格_药品检索, &GridControl::cellDoubleClicked, this, [this] { pickDrug(); });
    connect(ui_.高级表格_药品检索, &GridControl::keyPressed, this, [this](int key, Qt::KeyboardModifiers) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            pickDrug();
        else if (key == Qt::Key_Escape)
            ui_.高级表格_药品检索->hide();
    });
    connect(ui_.高级表格_明细, &GridControl::currentCellChanged, this, [this] { onLineSelected(); });
    connect(ui_.单选框_修改, &QRadioButton::clicked, this, &FormulaLinesWindow::onLineSelected);
    connect(ui_.单选框_添加, &QRadioButton::clicked, this, &FormulaLinesWindow::onAddChosen);
    connect(ui_.按钮_确定, &QPushButton::clicked, this, &FormulaLinesWindow::onConfirm);
    ui_.编辑框_药品名称->installEventFilter(this);
    ui_.组合框_拆包->installEventFilter(this);
    ui_.编辑框_数量->installEventFilter(this);

    ReloadFormulaLines();
    ui_.编辑框_药品名称->setFocus();
}

FormulaLinesWindow::~FormulaLinesWindow() {
    CloseWindowDatabase(conn_, rs_);
}

void FormulaLinesWindow::ReloadFormulaLines() {
    GridControl &grid = *ui_.高级表格_明细;
    {
        // A refill must not look like the user choosing a line.
        const QSignalBlocker blocker(grid);
        FillGridFromSql(rs_,
                        u"select a.编号,b.药品名称,a.拆包,a.数量,a.次数,a.用法用量,b.产地,a.药品ID,b.售价,b.单位,"
                        "b.拆包单位,b.拆包单价,b.规格,a.处方显示 from YD_JyfMx a,YD_Yp b where a.对应ID="_s +
                            QString::number(formulaId_) + u" and b.编号=a.药品ID order by a.编号"_s,
                        grid, u"40,130,40,40,40,150,160,0,0,0,0,0,0,65"_s, u"1,1,1,1,1,1,1,1,2,1,1,2,1,1"_s, {},
                        {});
        grid.SetFocusCell(0, 0);
    }
    BuildPrescriptionPreview(kind_, grid, *ui_.高级表格_处方, PreviewSource::FormulaLines);
    // The paper's price: what the formula costs at the dictionary's prices.
    ui_.标签_合计->setText(ToText(ExperienceFormulaPrice(conn_, formulaId_)));
}

void FormulaLinesWindow::onDrugNameEdited(const QString &text) {
    // A name typed after a pick names another drug: nothing is written for the earlier one.
    entry_.drugId = 0;
    GridControl &list = *ui_.高级表格_药品检索;
    if (text.isEmpty()) {
        list.hide();
        return;
    }
    const SqlDialect &dialect = conn_.dialect();
    FillGridFromSql(rs_,
                    u"select 编号,药品名称,规格,单位,售价,产地,拆包量,补偿,用法用量,拆包单位,拆包单价 from YD_Yp "
                    "where"_s +
                        BuildQueryCondition({}, u"药品名称"_s, u"包含"_s, text, TextValue, dialect) +
                        BuildQueryCondition(u"or"_s, u"简拼"_s, u"包含"_s, text, TextValue, dialect) +
                        u" order by 编号"_s,
                    list, u"40,100,80,40,40,150,60,40,150,80,80"_s, u"1,1,1,1,2,1,2,1,1,1,2"_s, {}, {});
    list.show();
    list.raise();
}

void FormulaLinesWindow::pickDrug() {
    const GridControl &list = *ui_.高级表格_药品检索;
    int row = 0, id = 0;
    if (!GetSelectedRowId(list, row, id)) return;
    FormulaLineEntry entry;
    entry.drugId = id;
    entry.name = list.CellText(row, 1);
    entry.spec = list.CellText(row, 2);
    entry.unit = list.CellText(row, 3);
    entry.price = ToNumber(list.CellText(row, 4));
    entry.origin = list.CellText(row, 5);
    entry.packageSize = ToNumber(list.CellText(row, 6));
    entry.compensated = list.CellText(row, 7);
    entry.usage = list.CellText(row, 8);
    entry.splitUnit = list.CellText(row, 9);
    entry.splitPrice = ToNumber(list.CellText(row, 10));
    entry_ = entry;
    ui_.编辑框_药品名称->setText(entry.name);
    ui_.编辑框_用法用量->setText(entry.usage);
    ui_.高级表格_药品检索->hide();
    ui_.组合框_拆包->setFocus();
    if (isVisible()) ui_.组合框_拆包->showPopup();
}

void FormulaLinesWindow::onLineSelected() {
    const GridControl &grid = *ui_.高级表格_明细;
    int row = 0, id = 0;
    if (!GetSelectedRowId(grid, row, id)) return;
    ui_.单选框_修改->setChecked(true);
    entry_ = FormulaLineEntry();
    entry_.drugId = grid.CellText(row, kDrugId).toLongLong();
    entry_.name = grid.CellText(row, kName);
    entry_.usage = grid.CellText(row, kUsage);
    ui_.编辑框_药品名称->setText(entry_.name);
    SelectComboItemByText(grid.CellText(row, kSplit), *ui_.组合框_拆包);
    SelectComboItemByText(grid.CellText(row, kShow), *ui_.组合框_处方显示);
    ui_.编辑框_用法用量->setText(entry_.usage);
    ui_.编辑框_数量->setText(grid.CellText(row, kQuantity));
    // The line's own doses: saving a change of its usage must not change how many it has.
    const QString times = grid.CellText(row, kTimes);
    ui_.组合框_次数->setEditText(times.isEmpty() ? u"1"_s : times);
}

void FormulaLinesWindow::onAddChosen() {
    clearInputs();
}

void FormulaLinesWindow::onConfirm() {
    if (ui_.编辑框_药品名称->text().isEmpty()) {
        ui_.编辑框_药品名称->setFocus();
        MessageBox(u"药品名称不能为空！"_s, kErrorTitle, MessageIcon::Error);
        return;
    }
    if (ui_.编辑框_数量->text().isEmpty()) {
        ui_.编辑框_数量->setFocus();
        MessageBox(u"数量不能为空！"_s, kErrorTitle, MessageIcon::Error);
        return;
    }
    const GridControl &grid = *ui_.高级表格_明细;
    if (ui_.单选框_删除->isChecked()) {
        int row = 0, id = 0;
        if (!GetSelectedRowId(grid, row, id)) {
            MessageBox(u"请在表格选取要删除的数据！"_s, kHintTitle, MessageIcon::Error);
            return;
        }
        if (MessageBox(u"确定要删除该条数据吗？"_s, kHintTitle, MessageIcon::Question, MessageButtons::YesNo) !=
            MessageAnswer::Yes)
            return;
        if (!DeleteFormulaLine(conn_, formulaId_, id)) {
            ReloadFormulaLines();
            MessageBox(u"删除失败，数据未改变！"_s, kErrorTitle, MessageIcon::Error);
            return;
        }
        ReloadFormulaLines();
        resetRadios();
        clearInputs();
        return;
    }

    qint64 lineId = 0;
    if (ui_.单选框_修改->isChecked()) {
        int row = 0, id = 0;
        if (!GetSelectedRowId(grid, row, id)) return;
        lineId = id;
    }
    if (entry_.drugId <= 0) {
        ui_.编辑框_药品名称->setFocus();
        MessageBox(u"请从检索结果中选取药品！"_s, kHintTitle, MessageIcon::Error);
        return;
    }
    const std::optional<double> quantity = ParseAmount(ui_.编辑框_数量->text());
    if (!quantity || *quantity <= 0) {
        FocusAndSelectAllText(*ui_.编辑框_数量);
        MessageBox(u"数量必须大于零！"_s, kErrorTitle, MessageIcon::Error);
        return;
    }
    const std::optional<int> times = ParseWholeNumber(ui_.组合框_次数->currentText());
    if (!times || *times <= 0) {
        ui_.组合框_次数->setFocus();
        MessageBox(u"次数必须是大于零的整数！"_s, kErrorTitle, MessageIcon::Error);
        return;
    }
    FormulaLine line;
    line.drugId = entry_.drugId;
    line.usage = ui_.编辑框_用法用量->text();
    line.split = ui_.组合框_拆包->currentText();
    line.quantity = *quantity;
    line.times = *times;
    line.show = ui_.组合框_处方显示->currentText();
    if (SaveFormulaLine(conn_, formulaId_, lineId, line, ui_.选择框_同步->isChecked()) <= 0) {
        ReloadFormulaLines();
        MessageBox(u"数据保存失败！"_s, kErrorTitle, MessageIcon::Error);
        return;
    }
    resetRadios();
    ReloadFormulaLines();
    clearInputs();
}

void FormulaLinesWindow::clearInputs() {
    entry_ = FormulaLineEntry();
    ui_.编辑框_药品名称->clear();
    ui_.编辑框_数量->clear();
    ui_.编辑框_用法用量->clear();
    ui_.编辑框_药品名称->setFocus();
}

void FormulaLinesWindow::resetRadios() {
    ui_.单选框_添加->setChecked(true);
}

bool FormulaLinesWindow::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() != QEvent::KeyPress) return FormWindow::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (watched == ui_.编辑框_药品名称 && key == Qt::Key_Down && !ui_.高级表格_药品检索->isHidden()) {
        ui_.高级表格_药品检索->setFocus();
        ui_.高级表格_药品检索->SetFocusCell(1, 1);
        return true;
    }
    if (watched == ui_.组合框_拆包 && IsMoveKey(key)) {
        ui_.编辑框_数量->setFocus();
        return true;
    }
    if (watched == ui_.编辑框_数量 && IsMoveKey(key)) {
        ui_.编辑框_用法用量->setFocus();
        return true;
    }
    return FormWindow::eventFilter(watched, event);
}

int OpenFormulaLinesWindow(qint64 formulaId) {
    FormulaLinesWindow window(formulaId);
    return window.openModal();
}
