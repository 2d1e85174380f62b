/*
 * Runs the window in which a prescription is written, from choosing the patient to saving the
 * visit. The window works on state_, its own copy of the visit; while visitId() is 0 the lines
 * already lie in the database as the operator's pending ones. A drug picked from the floating
 * list, the stock view or the line grid becomes entry_, which onConfirmDrugLine checks and writes
 * as a line. After each write the grids are refilled from the database, and the totals are read
 * from the refilled grids, so reloading comes before UpdatePrescriptionTotals.
 */
#include "clinical/prescribing_window.h"

#include "admin/module_window.h"
#include "admin/tool_windows.h"
#include "clinical/prescription_preview.h"
#include "clinical/prescription_print.h"
#include "core/db_routines.h"
#include "core/grid_routines.h"
#include "core/rights.h"
#include "core/settings.h"
#include "platform/host.h"
#include "platform/text.h"
#include "trade/counter_keys.h"
#include "trade/stock_view_request.h"
#include "trade/stock_view_window.h"
#include "trade/trade_input.h"

#include <QKeyEvent>
#include <QShortcut>
#include <QSignalBlocker>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const QString kErrorTitle = u"错误"_s;
const QString kHintTitle = u"提示"_s;
const QString kPatientMode = u"患者"_s;
const QString kDrugMode = u"药品"_s;
const QString kYes = u"是"_s;
const QString kNo = u"否"_s;

// The width and kind lists go by position and need one entry for each column: 15 for
// PatientSelect, 16 for the drug list. The drug list's last five columns have width 0 and carry
// values that pickFromSearchList reads.
const QString kPatientWidths = u"40,60,60,80,40,80,80,80,150,60,60,40,40,40,80"_s;
const QString kPatientKinds = u"1,1,1,1,1,1,1,1,1,1,1,1,1,1,1"_s;
const QString kDrugWidths = u"40,120,80,60,150,80,80,60,80,80,80,0,0,0,0,0"_s;
const QString kDrugKinds = u"1,1,1,1,1,7,2,1,1,3,1,1,7,1,1,1"_s;
constexpr int kPatientListY = 112;
constexpr int kDrugListY = 368;
// Tolerance for amounts held as doubles: 0.1 × 3 comes out slightly above 0.3, and without it a
// line that takes exactly the available 0.3 would be refused.
constexpr double kEpsilon = 1e-7;

// Columns of 高级表格_方药明细.
enum DrugColumn {
    // These positions follow the select list in ReloadDrugLines, counted from 0; a column inserted
    // there shifts every later number here.
    kLineId = 0,
    kName = 1,
    kSplit = 3,
    kQuantity = 5,
    kTimes = 6,
    kPrice = 7,
    kSubtotal = 8,
    kUsage = 9,
    kShow = 10,
    kDrugId = 12,
    kBatchId = 13,
    kBaseUnit = 14,
    kSplitUnit = 15
};

// Counts the living windows: the constructor adds one, the destructor takes one away, and
// IsPrescribingWindowOpen asks whether any is left.
int &OpenWindows() {
    static int count = 0;
    return count;
}

// Has no where clause, since both callers append their own. The name must stay at column 2, where
// pickFromSearchList reads it.
QString PatientSelect() {
    return u"select "
           u"编号,卡号,姓名,姓名简拼,性别,出生日期,医疗证号,身份证号,住址,联系方式,婚姻状况,民族,文化,职业,"
           u"既往史 "
           "from YD_Hz"_s;
}

} // namespace

PrescribingWindow::PrescribingWindow(const PrescribingState &state, QWidget *parent)
    : FormWindow(parent), state_(state) {
    ++OpenWindows();
    ui_.setupUi(this);
    setObjectName(u"诊断开方"_s);
    operator_ = appSettings().personName;

    ConnectWindowDatabase(conn_, rs_);
    rs1_.Bind(conn_);
    // Runs before the grids are first loaded, so a new visit does not begin with lines left
    // pending by an earlier window of the same operator.
    DiscardPendingPrescriptionLines(conn_, operator_);
    drugSearch_ = std::make_unique<DrugSearch>(conn_, *ui_.高级表格_动态查询,
                                               DrugSearchList{StockBatchSelect(), kDrugWidths, kDrugKinds, {}});
    // onDrugNameEdited starts this timer at each keystroke, and starting a running timer begins
    // its wait again. The search therefore runs once, after typing has paused for
    // kDrugSearchPauseMs.
    drugSearchTimer_.setSingleShot(true);
    drugSearchTimer_.setInterval(kDrugSearchPauseMs);
    connect(&drugSearchTimer_, &QTimer::timeout, this, &PrescribingWindow::searchDrugs);

    FillComboFromParameter(u"诊断"_s, rs_, *ui_.组合框_诊断);
    FillComboFromParameter(u"症状"_s, rs_, *ui_.组合框_症状);
    FillComboFromParameter(u"医嘱"_s, rs_, *ui_.组合框_医嘱);
    FillComboFromParameter(u"科室"_s, rs_, *ui_.组合框_科室);
    FillComboFromParameter(u"用法用量"_s, rs_, *ui_.组合框_用法用量);

    connect(ui_.编辑框_姓名_搜索, &QLineEdit::textEdited, this, &PrescribingWindow::onPatientNameEdited);
    connect(ui_.编辑框_药品名称, &QLineEdit::textEdited, this, &PrescribingWindow::onDrugNameEdited);
    connect(ui_.高级表格_动态查询, &GridControl::cellDoubleClicked, this, [this] { pickFromSearchList(); });
    connect(ui_.高级表格_动态查询, &GridControl::nearEnd, this, [this] {
        // Only the drug list is loaded in portions; the patient list is filled whole and has
        // nothing more to fetch.
        if (state_.searchMode != kDrugMode) return;
        const QSignalBlocker blocker(ui_.高级表格_动态查询);
        drugSearch_->fetchMore();
    });
    connect(ui_.高级表格_动态查询, &GridControl::keyPressed, this, [this](int key, Qt::KeyboardModifiers) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            pickFromSearchList();
        else if (key == Qt::Key_Escape)
            ui_.分组框_检索->hide();
    });
    connect(ui_.按钮_分组框, &QPushButton::clicked, ui_.分组框_检索, &QWidget::hide);
    connect(ui_.按钮_引用患者管理, &QPushButton::clicked, this, &PrescribingWindow::onPatientModule);
    // The boxes 编号, 经验方ID and 库存ID are return channels: another window is given the box as its
    // returnTarget, and the id that arrives there starts the matching handler through textChanged.
    connect(ui_.编辑框_编号, &QLineEdit::textChanged, this, &PrescribingWindow::onPatientIdChanged);
    connect(ui_.按钮_就诊记录, &QPushButton::clicked, this, &PrescribingWindow::onVisitRecords);
    connect(ui_.按钮_引用经验方, &QPushButton::clicked, this, &PrescribingWindow::onFormulaModule);
    connect(ui_.编辑框_经验方ID, &QLineEdit::textChanged, this, &PrescribingWindow::onFormulaIdChanged);
    connect(ui_.按钮_药品引用, &QPushButton::clicked, this, &PrescribingWindow::onStockView);
    connect(ui_.编辑框_库存ID, &QLineEdit::textChanged, this, &PrescribingWindow::onBatchIdChanged);
    // activated fires for the user's choice but not for setCurrentIndex, so methods that set 拆包
    // themselves call updateUnitLabel afterwards.
    connect(ui_.组合框_拆包, &QComboBox::activated, this, [this] { updateUnitLabel(); });
    connect(ui_.编辑框_单价, &QLineEdit::textChanged, this, [this] { updateUnitLabel(); });
    connect(ui_.高级表格_方药明细, &GridControl::currentCellChanged, this, [this] { onDrugRowSelected(); });
    connect(ui_.按钮_确定_方药, &QPushButton::clicked, this, &PrescribingWindow::onConfirmDrugLine);
    connect(ui_.按钮_经验方, &QPushButton::clicked, this, &PrescribingWindow::onSaveAsFormula);
    connect(ui_.组合框_服务名称, &QComboBox::activated, this, &PrescribingWindow::onServiceItemSelected);
    connect(ui_.高级表格_收费明细, &GridControl::currentCellChanged, this,
            [this] { onServiceRowSelected(); });
    connect(ui_.按钮_确定_服务, &QPushButton::clicked, this, &PrescribingWindow::onConfirmServiceLine);
    // clicked is not emitted by setChecked, so code that switches the radios does not pass through
    // onKindClicked and has to see to state_.kind itself.
    connect(ui_.单选框_西药处方, &QRadioButton::clicked, this,
            [this] { onKindClicked(kWesternPrescription); });
    connect(ui_.单选框_中药处方, &QRadioButton::clicked, this,
            [this] { onKindClicked(kHerbalPrescription); });
    connect(ui_.按钮_保存, &QPushButton::clicked, this, &PrescribingWindow::onSave);
    connect(ui_.按钮_关闭, &QPushButton::clicked, this, &QDialog::reject);

    ReloadDrugLines();
    ReloadServiceLines();
    // Sets the radios from the saved options; for an existing visit loadVisit, further down, sets
    // them again from the visit.
    LoadSavePrescribingOptions(1);
    // A new visit works with the kind the radios show, so preview, 拆包 and the saved kind agree.
    if (visitId() == 0)
        state_.kind = ui_.单选框_西药处方->isChecked() ? kWesternPrescription : kHerbalPrescription;
    LoadServiceItems();

    // The department is only a default here: loadVisit replaces it with the one stored in the
    // visit, so it has to be set first.
    ui_.组合框_科室->setEditText(appSettings().department);
    ui_.编辑框_医师->setText(operator_);

    ui_.编辑框_姓名_搜索->setToolTip(u"支持模糊查找，输入患者姓名或者姓名简拼字母。"_s);
    ui_.编辑框_药品名称->setToolTip(u"支持模糊查找，输入药品名称或者药品简拼字母。"_s);
    ui_.按钮_药品引用->setToolTip(u"打开药品库存，找到药品后，双击引用！热键：F2"_s);
    ui_.按钮_引用经验方->setToolTip(u"打开经验方管理，找到经验方后，双击引用！热键：F3"_s);
    ui_.按钮_引用患者管理->setToolTip(u"打开患者管理，找到患者后，双击引用！热键：F1"_s);

    if (visitId() > 0) loadVisit();
    // Comes after loadVisit because the default of 拆包 depends on state_.kind.
    ClearDrugLineInputs();
    UpdatePrescriptionTotals();

    const std::pair<int, void (PrescribingWindow::*)()> hotKeys[] = {
        {Qt::Key_F1, &PrescribingWindow::onPatientModule},
        {Qt::Key_F2, &PrescribingWindow::onStockView},
        {Qt::Key_F3, &PrescribingWindow::onFormulaModule},
    };
    for (const auto &[key, handler] : hotKeys) {
        auto *shortcut = new QShortcut(QKeySequence(key), this);
        connect(shortcut, &QShortcut::activated, this, handler);
        hotKeys_.push_back(shortcut);
    }
    installKeys();
    ui_.编辑框_姓名_搜索->setFocus();
}

PrescribingWindow::~PrescribingWindow() {
    CloseWindowDatabase(conn_, rs_);
    --OpenWindows();
}

qint64 PrescribingWindow::visitId() const {
    // Text that is no number, as well as a negative one, counts as a new visit: "abc" and "-5"
    // both give 0, " 12 " gives 12.
    return std::max<qint64>(0, state_.visitId.trimmed().toLongLong());
}

// A new visit's lines are the operator's pending ones; a saved visit shows all its lines,
// whoever wrote them.
QString PrescribingWindow::ownerCondition(const QString &alias) const {
    // The result begins with " and ", so it can only follow an existing condition. The alias
    // brings its own dot: "a." gives " and a.医师=" and the quoted operator name.
    if (visitId() > 0) return {};
    return u" and "_s + alias + u"医师="_s + SqlDialect::quote(operator_);
}

// Brings a saved visit into the boxes. The visit is joined to its patient, so a visit without a
// patient row is treated like one that is not found, and the window stays as it was.
void PrescribingWindow::loadVisit() {
    if (!rs_.Open(
            u"select a.编号,b.姓名,a.诊断名称,a.处方类别,a.科室,a.医嘱,a.症状,a.患者ID from YD_Zd a,YD_Hz b "
            "where a.编号=? and b.编号=a.患者ID"_s,
            {visitId()}) ||
        rs_.RecordCount() == 0) {
        rs_.Close();
        return;
    }
    state_.patientId = rs_.ReadText(u"患者ID"_s);
    state_.kind =
        rs_.ReadText(u"处方类别"_s) == kWesternPrescription ? kWesternPrescription : kHerbalPrescription;
    {
        // Without the blocker, onPatientIdChanged would open and close rs_ for its own query while
        // the visit's row is still being read from it.
        const QSignalBlocker blocker(ui_.编辑框_编号);
        ui_.编辑框_编号->setText(state_.patientId);
    }
    // setText does not emit textEdited, so filling the name starts no patient search and does not
    // reset state_.patientId.
    ui_.编辑框_姓名_搜索->setText(rs_.ReadText(u"姓名"_s));
    ui_.组合框_诊断->setEditText(rs_.ReadText(u"诊断名称"_s));
    ui_.组合框_症状->setEditText(rs_.ReadText(u"症状"_s));
    ui_.组合框_科室->setEditText(rs_.ReadText(u"科室"_s));
    ui_.组合框_医嘱->setEditText(rs_.ReadText(u"医嘱"_s));
    rs_.Close();
    // The radios show the visit's own kind, not the last one saved in Config.ini.
    ui_.单选框_西药处方->setChecked(state_.kind == kWesternPrescription);
    ui_.单选框_中药处方->setChecked(state_.kind != kWesternPrescription);
    // The lines were loaded in the constructor, but their preview is laid out by state_.kind,
    // which may have changed just now.
    ReloadDrugLines();
}

void PrescribingWindow::installKeys() {
    // focusNextPrevChild is a protected member of QWidget, so the key helper reaches it through
    // this lambda.
    keys_ = new CounterKeys(this, [this](bool next) { focusNextPrevChild(next); });
    auto plain = [this](QWidget *box) {
        keys_->addTab(box, Qt::Key_Right, Qt::Key_Left);
        // In an editable combo box the inner line edit has the focus and gets the keys, so both
        // widgets are registered.
        if (auto *combo = qobject_cast<QComboBox *>(box); combo && combo->lineEdit())
            keys_->addTab(combo->lineEdit(), Qt::Key_Right, Qt::Key_Left);
    };
    for (QWidget *box : std::initializer_list<QWidget *>{
             ui_.编辑框_数量, ui_.编辑框_单价, ui_.组合框_用法用量, ui_.组合框_处方显示, ui_.编辑框_服务单价,
             ui_.组合框_服务名称, ui_.编辑框_药品金额, ui_.编辑框_服务金额, ui_.编辑框_总计, ui_.组合框_医嘱,
             ui_.组合框_科室, ui_.编辑框_医师, ui_.选择框_打印处方, ui_.选择框_已收费})
        plain(box);
    auto action = [this](QWidget *box, std::function<void()> enter) {
        keys_->addAction(box, enter, Qt::Key_Right, Qt::Key_Left);
        if (auto *combo = qobject_cast<QComboBox *>(box); combo && combo->lineEdit())
            keys_->addAction(combo->lineEdit(), enter, Qt::Key_Right, Qt::Key_Left);
    };
    // Enter in the last box of a line presses the line's button.
    action(ui_.组合框_次数, [this] { ui_.按钮_确定_方药->click(); });
    action(ui_.编辑框_服务次数, [this] { ui_.按钮_确定_服务->click(); });
    action(ui_.选择框_已取药, [this] { ui_.按钮_保存->click(); });
    ui_.编辑框_姓名_搜索->installEventFilter(this);
    ui_.编辑框_药品名称->installEventFilter(this);
}

// Lets the Down key move from either search box into the floating list. The key is taken only
// while the visible list belongs to that box; otherwise it goes on to the box as usual.
bool PrescribingWindow::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Down) {
        const QString mode = watched == ui_.编辑框_姓名_搜索  ? kPatientMode
                             : watched == ui_.编辑框_药品名称 ? kDrugMode
                                                              : QString();
        // A search may still be waiting for the typing pause. Running it now means that the focus
        // enters a list for the text as it stands, not for an earlier one.
        if (mode == kDrugMode && drugSearchTimer_.isActive()) searchDrugs();
        if (!mode.isEmpty() && state_.searchMode == mode && ui_.分组框_检索->isVisible()) {
            focusSearchList();
            return true;
        }
    }
    return FormWindow::eventFilter(watched, event);
}

void PrescribingWindow::keyPressEvent(QKeyEvent *event) {
    // Escape closes the floating list, never the window with the lines being written.
    if (event->key() == Qt::Key_Escape) {
        ui_.分组框_检索->hide();
        event->accept();
        return;
    }
    FormWindow::keyPressEvent(event);
}

// Fills the floating list from one complete query, while searchDrugs loads it through drugSearch_.
// Both end in placeSearchList.
void PrescribingWindow::showSearchList(const QString &sql, const QString &widths, const QString &kinds, int y,
                                       const QString &mode) {
    GridControl &grid = *ui_.高级表格_动态查询;
    drugSearch_->forget();  // the list is no longer the drugs'
    {
        const QSignalBlocker blocker(grid);
        FillGridFromSql(rs_, sql, grid, widths, kinds, {}, {});
    }
    placeSearchList(y, mode);
}

void PrescribingWindow::placeSearchList(int y, const QString &mode) {
    ui_.分组框_检索->move(72, y);
    ui_.分组框_检索->show();
    ui_.分组框_检索->raise();
    // pickFromSearchList reads the row as a patient or a drug by this mode, so it has to change
    // together with the list's contents.
    state_.searchMode = mode;
}

void PrescribingWindow::focusSearchList() {
    ui_.高级表格_动态查询->setFocus();
    ui_.高级表格_动态查询->SetFocusCell(1, 1);
}

void PrescribingWindow::onPatientNameEdited(const QString &text) {
    drugSearchTimer_.stop();  // a drug search still waiting would replace the patients
    // A name typed after a pick names someone else: the visit must not go to the earlier patient.
    state_.patientId = u"0"_s;
    {
        const QSignalBlocker blocker(ui_.编辑框_编号);
        ui_.编辑框_编号->clear();
    }
    if (text.isEmpty()) {
        ui_.分组框_检索->hide();
        return;
    }
    const SqlDialect &dialect = conn_.dialect();
    // Matches text contained in either the name or its 姓名简拼, so typing the initials finds the
    // patient as well.
    const QString condition =
        BuildQueryCondition({}, u"姓名"_s, u"包含like"_s, text, TextValue, dialect) +
        BuildQueryCondition(u"or"_s, u"姓名简拼"_s, u"包含like"_s, text, TextValue, dialect);
    showSearchList(PatientSelect() + u" where "_s + condition + u" order by 编号"_s, kPatientWidths,
                   kPatientKinds, kPatientListY, kPatientMode);
}

void PrescribingWindow::onDrugNameEdited(const QString &text) {
    // What the box names now is no longer the batch picked before.
    entry_.reset();
    if (text.isEmpty()) {
        drugSearchTimer_.stop();
        ui_.分组框_检索->hide();
        return;
    }
    drugSearchTimer_.start();
}

void PrescribingWindow::searchDrugs() {
    // The Down key can call this while the timer is still running; without the stop the same
    // search would run again and refill the list under the user's selection.
    drugSearchTimer_.stop();
    const QString text = ui_.编辑框_药品名称->text();
    if (text.isEmpty()) {
        ui_.分组框_检索->hide();
        return;
    }
    {
        const QSignalBlocker blocker(ui_.高级表格_动态查询);
        drugSearch_->searchName(text);
    }
    placeSearchList(kDrugListY, kDrugMode);
}

// Takes the chosen row of the floating list. A patient row sets state_.patientId and moves on to
// the diagnosis; a drug row is gathered into a StockBatch, stored by useBatch and then compared
// with the prescription kind. Without a selected row nothing changes.
void PrescribingWindow::pickFromSearchList() {
    GridControl &grid = *ui_.高级表格_动态查询;
    int row = 0, id = 0;
    if (!GetSelectedRowId(grid, row, id)) return;
    ui_.分组框_检索->hide();
    if (state_.searchMode == kPatientMode) {
        ui_.编辑框_姓名_搜索->setText(grid.CellText(row, 2));
        state_.patientId = QString::number(id);
        {
            // The name and id are already known from the row, so the blocker spares the query that
            // onPatientIdChanged would make.
            const QSignalBlocker blocker(ui_.编辑框_编号);
            ui_.编辑框_编号->setText(state_.patientId);
        }
        ui_.组合框_诊断->setFocus();
        return;
    }
    // The column numbers below follow the select list of StockBatchSelect(); a change of its order
    // must be repeated here.
    StockBatch batch;
    batch.id = id;
    batch.name = grid.CellText(row, 1);
    batch.spec = grid.CellText(row, 2);
    batch.unit = grid.CellText(row, 3);
    batch.origin = grid.CellText(row, 4);
    batch.price = ToNumber(grid.CellText(row, 5));
    batch.stock = ToNumber(grid.CellText(row, 6));
    batch.usage = grid.CellText(row, 10);
    batch.drugId = grid.CellText(row, 11).toLongLong();
    batch.cost = ToNumber(grid.CellText(row, 12));
    batch.splitUnit = grid.CellText(row, 13);
    batch.category = grid.CellText(row, 14);
    batch.packageSize = ToNumber(grid.CellText(row, 15));
    useBatch(batch);
    checkKindOfPick();
}

// Makes a batch the current entry and fills the input boxes from it. Replacing entry_ as a whole
// leaves nothing of an earlier pick behind.
void PrescribingWindow::useBatch(const StockBatch &batch) {
    PrescriptionLineEntry entry;
    entry.batchId = batch.id;
    entry.name = batch.name;
    entry.spec = batch.spec;
    entry.unit = batch.unit;
    entry.origin = batch.origin;
    entry.price = batch.price;
    entry.stock = batch.stock;
    entry.usage = batch.usage;
    entry.drugId = batch.drugId;
    entry.cost = batch.cost;
    entry.splitUnit = batch.splitUnit;
    entry.category = batch.category;
    entry.packageSize = batch.packageSize;
    // entry_ is set before the price box, whose textChanged runs updateUnitLabel; in the other
    // order that call would work with the previous pick.
    entry_ = entry;
    ui_.编辑框_单价->setText(ToText(entry.price));
    ui_.组合框_用法用量->setEditText(entry.usage);
    // setText emits no textEdited, so onDrugNameEdited does not run and reset the entry just
    // stored.
    ui_.编辑框_药品名称->setText(entry.name);
    ui_.编辑框_数量->setText(u"1"_s);
    // Starts with the base unit; the callers choose 拆包 next and then call updateUnitLabel, which
    // may change it to the split unit.
    ui_.标签_单位->setText(entry.unit + u"/次"_s);
}

// Compares the picked drug with the kind radios and offers to switch when they disagree. Needs
// entry_ to be set. Whatever the answer, 拆包 follows the kind that remains: after Yes for a
// non-herb in a herbal prescription the radio is Western and the index 0, after No the radio stays
// herbal and the index is 1. state_.kind is not touched here; onConfirmDrugLine takes it over from
// the radios.
void PrescribingWindow::checkKindOfPick() {
    const bool herb = entry_->category.contains(u"中药"_s);
    if (ui_.单选框_中药处方->isChecked() && !herb) {
        if (MessageBox(
                u"您选中的不是中药\r\n是否将处方改成西药处方？\r\n如果提示有误，请将药品管理中【药品类别改为中药】"_s,
                kHintTitle, MessageIcon::Question, MessageButtons::YesNo) == MessageAnswer::Yes) {
            ui_.单选框_西药处方->setChecked(true);
            ui_.组合框_拆包->setCurrentIndex(0);
            dropSplitList();
        } else {
            ui_.组合框_拆包->setCurrentIndex(1);
            ui_.编辑框_单价->setFocus();
        }
    } else if (ui_.单选框_西药处方->isChecked() && herb) {
        if (MessageBox(u"您选中的不是西药\r\n是否将处方改成中药处方？"_s, kHintTitle, MessageIcon::Question,
                       MessageButtons::YesNo) == MessageAnswer::Yes) {
            ui_.单选框_中药处方->setChecked(true);
            ui_.组合框_拆包->setCurrentIndex(1);
            ui_.编辑框_单价->setFocus();
        } else {
            ui_.组合框_拆包->setCurrentIndex(0);
            dropSplitList();
        }
    } else if (ui_.单选框_中药处方->isChecked()) {
        ui_.编辑框_单价->setFocus();
    } else {
        ui_.组合框_拆包->setFocus();
    }
    updateUnitLabel();
}

void PrescribingWindow::dropSplitList() {
    ui_.组合框_拆包->setFocus();
    // The list drops down only in a visible window; before that, only the focus is set.
    if (isVisible()) ui_.组合框_拆包->showPopup();
}

void PrescribingWindow::onPatientModule() {
    ModuleWindowGroups groups;
    groups.scan = true;
    // A patient added here gets its 姓名简拼, as one added from the menu does.
    groups.nameField = u"姓名"_s;
    groups.pinyinField = u"姓名简拼"_s;
    groups.returnTarget = ui_.编辑框_编号;
    groups.returnColumn = 0;
    OpenModuleWindow(u"患者管理"_s, 1, groups);
}

// Loads the patient whose id was written into the box. Empty text, text that is no number and ids
// below 1 are ignored, and an id without a row leaves the present patient in place.
void PrescribingWindow::onPatientIdChanged(const QString &text) {
    bool ok = false;
    const qint64 id = text.trimmed().toLongLong(&ok);
    if (!ok || id <= 0) return;
    if (rs_.Open(PatientSelect() + u" where 编号=?"_s, {id}) && rs_.RecordCount() > 0) {
        state_.patientId = QString::number(id);
        ui_.编辑框_姓名_搜索->setText(rs_.ReadText(u"姓名"_s));
        ui_.组合框_诊断->setFocus();
    }
    rs_.Close();
}

void PrescribingWindow::onVisitRecords() {
    const QString name = ui_.编辑框_姓名_搜索->text();
    if (name.isEmpty()) return;
    if (const DiagnosisRecordsOpener &open = diagnosisRecordsOpener()) open(name);
}

void PrescribingWindow::onFormulaModule() {
    ModuleWindowGroups groups;
    groups.gridKinds = u"1,1,1,1,2,1"_s;
    groups.gridWidths = u"240,80,320,100,0,0"_s;
    groups.returnTarget = ui_.编辑框_经验方ID;
    groups.returnColumn = 0;
    groups.customCaption = u"方药"_s;
    // The extra button opens the lines of the selected formula, and does nothing while no
    // formulaLines opener is set.
    groups.customWindow = [](QWidget *, qint64 rowId) {
        if (const auto &open = toolWindowOpeners().formulaLines) open(rowId);
    };
    OpenModuleWindow(u"经验方"_s, 7, groups);
}

void PrescribingWindow::onFormulaIdChanged(const QString &text) {
    if (text.isEmpty()) return;
    const qint64 formulaId = text.trimmed().toLongLong();
    {
        // The box is emptied at once so that choosing the same formula again changes its text and
        // emits textChanged again. The blocker keeps this clearing from calling the handler a
        // second time.
        const QSignalBlocker blocker(ui_.编辑框_经验方ID);
        ui_.编辑框_经验方ID->clear();
    }
    // The import receives the visit and the operator and works on the database, so its lines
    // appear only with ReloadDrugLines below. The callback turns its questions into Yes/No boxes.
    const FormulaImport imported =
        ImportExperienceFormula(conn_, formulaId, visitId(), operator_, appSettings().compensationPercent,
                                Now(), [](const QString &question, const QString &title) {
                                    return MessageBox(question, title, MessageIcon::Question,
                                                      MessageButtons::YesNo) == MessageAnswer::Yes;
                                });
    if (imported.found) {
        ui_.组合框_诊断->setEditText(imported.diagnosis);
        ui_.组合框_症状->setEditText(imported.symptom);
        // Set before the reload, because the preview and the 拆包 default both depend on the kind.
        state_.kind = imported.kind == kWesternPrescription ? kWesternPrescription : kHerbalPrescription;
        ui_.单选框_西药处方->setChecked(state_.kind == kWesternPrescription);
        ui_.单选框_中药处方->setChecked(state_.kind != kWesternPrescription);
    }
    ReloadDrugLines();
    ClearDrugLineInputs();
    UpdatePrescriptionTotals();
}

void PrescribingWindow::onStockView() {
    // The request is a shared object, so it is filled before OpenStockView. The chosen batch id
    // comes back through the 库存ID box to onBatchIdChanged.
    StockViewRequest &request = stockViewRequest();
    request.picker = true;
    request.returnTarget = ui_.编辑框_库存ID;
    OpenStockView(this);
}

void PrescribingWindow::onBatchIdChanged(const QString &text) {
    if (text.trimmed().isEmpty()) return;
    const std::optional<StockBatch> batch = ReadStockBatch(rs_, text.trimmed().toLongLong(), true);
    if (!batch) {
        // A batch without stock gives no line; the entry must not keep an earlier batch either.
        entry_.reset();
        MessageBox(u"仓库缺货！"_s, u"缺货"_s, MessageIcon::Error);
        return;
    }
    useBatch(*batch);
    if (ui_.单选框_中药处方->isChecked()) {
        ui_.组合框_拆包->setCurrentIndex(1);
        ui_.编辑框_单价->setFocus();
    } else {
        dropSplitList();
    }
    updateUnitLabel();
}

// Shows the unit that one dose is counted in. For a drug with unit 盒 and split unit 片, 拆包 "否"
// shows "盒/次" and any other choice "片/次". Without an entry the label is left alone.
void PrescribingWindow::updateUnitLabel() {
    if (!entry_) return;
    ui_.标签_单位->setText((ui_.组合框_拆包->currentText() == kNo ? entry_->unit : entry_->splitUnit) +
                           u"/次"_s);
}

// Refreshes the batch side of entry_ from the database, creating an entry if there is none. A
// batch that is not found gives stock 0 and package size 0 and leaves cost, category, spec and
// origin as they were.
double PrescribingWindow::ReadBatchStock(qint64 batchId) {
    const std::optional<StockBatch> batch = ReadStockBatch(rs_, batchId, false);
    if (!entry_) entry_ = PrescriptionLineEntry();
    entry_->packageSize = batch ? batch->packageSize : 0;
    entry_->stock = batch ? batch->stock : 0;
    if (batch) {
        entry_->cost = batch->cost;
        entry_->category = batch->category;
        entry_->spec = batch->spec;
        entry_->origin = batch->origin;
    }
    return entry_->stock;
}

// Loads a written line back into the inputs and switches to 修改, so the next confirm updates
// selectedLineId_. Name, price and usage come from the line as it was written, while stock,
// package size and cost are read from the batch as it is now.
void PrescribingWindow::onDrugRowSelected() {
    GridControl &grid = *ui_.高级表格_方药明细;
    int row = 0, id = 0;
    if (!GetSelectedRowId(grid, row, id)) return;
    ui_.单选框_修改->setChecked(true);
    selectedLineId_ = id;
    PrescriptionLineEntry entry;
    entry.drugId = grid.CellText(row, kDrugId).toLongLong();
    entry.name = grid.CellText(row, kName);
    entry.price = ToNumber(grid.CellText(row, kPrice));
    entry.usage = grid.CellText(row, kUsage);
    entry.unit = grid.CellText(row, kBaseUnit);
    entry.splitUnit = grid.CellText(row, kSplitUnit);
    entry.batchId = grid.CellText(row, kBatchId).toLongLong();
    // Must precede ReadBatchStock, which adds to entry_, and the price box, whose change signal
    // reads it.
    entry_ = entry;
    ReadBatchStock(entry.batchId);

    ui_.编辑框_药品名称->setText(entry_->name);
    SelectComboItemByText(grid.CellText(row, kSplit), *ui_.组合框_拆包);
    ui_.编辑框_数量->setText(grid.CellText(row, kQuantity));
    ui_.编辑框_单价->setText(grid.CellText(row, kPrice));
    ui_.组合框_用法用量->setEditText(entry_->usage);
    ui_.组合框_次数->setEditText(grid.CellText(row, kTimes));
    SelectComboItemByText(grid.CellText(row, kShow), *ui_.组合框_处方显示);
    updateUnitLabel();
}

// Callers chain these calls with ||, so the first empty box gets the focus and the only message.
bool PrescribingWindow::requireText(QWidget *box, const QString &text, const QString &label) {
    if (!text.isEmpty()) return true;
    box->setFocus();
    MessageBox(label + u"不能为空！"_s, kErrorTitle, MessageIcon::Error);
    return false;
}

// The 删除 mode of a line list: the selected row, asked for once. False when nothing goes.
bool PrescribingWindow::confirmDelete(GridControl &grid, qint64 &id) {
    int row = 0, selected = 0;
    if (!GetSelectedRowId(grid, row, selected)) {
        MessageBox(u"请在表格选取要删除的数据！"_s, kHintTitle, MessageIcon::Error);
        return false;
    }
    id = selected;
    return MessageBox(u"确定要删除该条数据吗？"_s, kHintTitle, MessageIcon::Question,
                      MessageButtons::YesNo) == MessageAnswer::Yes;
}

// Carries out the drug line button in the mode the radios show: delete, update or add. The checks
// run before anything is written, and each failed one puts the focus where the user has to correct
// the input.
void PrescribingWindow::onConfirmDrugLine() {
    if (!requireText(ui_.编辑框_药品名称, ui_.编辑框_药品名称->text(), u"药品名称"_s) ||
        !requireText(ui_.编辑框_数量, ui_.编辑框_数量->text(), u"数量"_s) ||
        !requireText(ui_.编辑框_单价, ui_.编辑框_单价->text(), u"单价"_s))
        return;
    // The kind is taken from the radios because checkKindOfPick can switch them without changing
    // state_.kind. It is copied to state_.kind before each reload, which builds the preview from
    // it.
    const QString kind = ui_.单选框_西药处方->isChecked() ? kWesternPrescription : kHerbalPrescription;

    if (ui_.单选框_删除->isChecked()) {
        qint64 id = 0;
        if (!confirmDelete(*ui_.高级表格_方药明细, id)) return;
        DeletePrescriptionLine(conn_, id, visitId(), operator_);
        state_.kind = kind;
        ReloadDrugLines();
        ui_.单选框_添加->setChecked(true);
        selectedLineId_ = 0;
        ClearDrugLineInputs();
        UpdatePrescriptionTotals();
        return;
    }

    // Typing in the name box resets entry_, so this also catches a name that was edited after a
    // pick.
    if (!entry_ || entry_->batchId <= 0) {
        // A name typed without a pick names no batch: no line for an earlier one.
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
    const std::optional<double> price = ParseAmount(ui_.编辑框_单价->text());
    if (!price) {
        FocusAndSelectAllText(*ui_.编辑框_单价);
        MessageBox(u"单价必须是数字！"_s, kErrorTitle, MessageIcon::Error);
        return;
    }
    if (*price < 0) {
        FocusAndSelectAllText(*ui_.编辑框_单价);
        MessageBox(u"单价不能小于零！"_s, kErrorTitle, MessageIcon::Error);
        return;
    }
    const std::optional<int> times = ParseWholeNumber(ui_.组合框_次数->currentText());
    if (!times || *times <= 0) {
        ui_.组合框_次数->setFocus();
        MessageBox(u"次数必须是大于零的整数！"_s, kErrorTitle, MessageIcon::Error);
        return;
    }
    const bool split = ui_.组合框_拆包->currentText() == kYes;
    // No dose comes back when the drug is to be split but has no usable package size, a missing
    // batch included.
    const std::optional<double> dose = DoseOf(*quantity, split, entry_->packageSize);
    if (!dose) {
        ui_.组合框_拆包->setFocus();
        MessageBox(entry_->name + u"没有设置拆包量，不能拆包！"_s, kErrorTitle, MessageIcon::Error);
        return;
    }
    // What the dispense will take (剂量 × 次数), against what the batch holds for this line: the
    // visit's other lines on it come first, and a dispensed line's own goods count as there.
    const qint64 lineId = ui_.单选框_修改->isChecked() ? selectedLineId_ : 0;
    // When adding, lineId is 0, so no existing line is treated as the one being replaced.
    const LineStock batchStock = StockForLine(conn_, entry_->batchId, visitId(), operator_, lineId);
    entry_->stock = batchStock.stock;
    // Example: a dose of 2 taken 3 times needs 6; with 5 available the difference of 1 exceeds
    // kEpsilon and the line is refused. The boxes then propose 1 time and a quantity of 5.
    if (*dose * *times - batchStock.available > kEpsilon) {
        QString message = u"库存量不足！\r\n"_s + entry_->name + u"当前库存量："_s + ToText(batchStock.stock);
        if (std::fabs(batchStock.available - batchStock.stock) > kEpsilon)
            message += u"，可用："_s + ToText(batchStock.available);
        MessageBox(message, u"库存不足"_s, MessageIcon::Error);
        ui_.组合框_次数->setEditText(u"1"_s);
        ui_.编辑框_数量->setText(ToText(batchStock.available));
        FocusAndSelectAllText(*ui_.编辑框_数量);
        return;
    }

    PrescriptionLine line;
    line.drugId = entry_->drugId;
    line.batchId = entry_->batchId;
    line.usage = ui_.组合框_用法用量->currentText();
    line.split = split ? kYes : kNo;
    line.unit = split ? entry_->splitUnit : entry_->unit;
    line.quantity = *quantity;
    line.dose = *dose;
    line.times = *times;
    line.price = *price;
    line.cost = entry_->cost;
    line.show = ui_.组合框_处方显示->currentText();
    const double percent = appSettings().compensationPercent;
    // Filled only by the update call; a batchId above 0 tells a shortage from any other failure. A
    // failed add leaves it untouched and so gives the general message.
    StockShortage shortage;
    const bool written =
        ui_.单选框_修改->isChecked()
            ? UpdatePrescriptionLine(conn_, selectedLineId_, visitId(), operator_, line, percent, Now(), &shortage)
            : AddPrescriptionLine(conn_, visitId(), operator_, line, percent, Now()) > 0;
    state_.kind = kind;
    // After a failure the grid is reloaded to show what the database holds, while the inputs, the
    // mode and selectedLineId_ stay, so the user can correct the line and confirm again.
    if (!written) {
        ReloadDrugLines();
        if (shortage.batchId > 0)
            MessageBox(StockShortageText(shortage), u"库存不足"_s, MessageIcon::Error);
        else
            MessageBox(u"数据保存失败！"_s, kErrorTitle, MessageIcon::Error);
        return;
    }
    // Returns to adding and forgets the line id, so the next confirm cannot overwrite the line
    // just written.
    ui_.单选框_添加->setChecked(true);
    selectedLineId_ = 0;
    ReloadDrugLines();
    ClearDrugLineInputs();
    UpdatePrescriptionTotals();
}

// Fills the service combo and services_ in the same loop. Their positions must stay equal, because
// onServiceItemSelected uses the combo's index to look into services_.
void PrescribingWindow::LoadServiceItems() {
    ui_.组合框_服务名称->clear();
    services_.clear();
    if (rs_.Open(u"select 编号,名称,单价,补偿比例 from YD_Fwsf order by 编号 "_s)) {
        services_.reserve(size_t(rs_.RecordCount()));
        for (rs_.MoveFirst(); !rs_.Eof(); rs_.MoveNext()) {
            ServiceItem item{rs_.ReadText(u"名称"_s), rs_.ReadNumber(u"单价"_s),
                             rs_.ReadNumber(u"补偿比例"_s), rs_.ReadInt(u"编号"_s)};
            ui_.组合框_服务名称->addItem(item.name, item.id);
            services_.push_back(item);
        }
    }
    rs_.Close();
    // Nothing is preselected, so the name stays empty and requireText refuses a line until a
    // service is chosen or typed.
    ui_.组合框_服务名称->setCurrentIndex(-1);
}

void PrescribingWindow::onServiceItemSelected(int index) {
    if (index < 0 || index >= int(services_.size())) return;
    const ServiceItem &item = services_[size_t(index)];
    ui_.编辑框_服务单价->setText(ToText(item.price));
    ui_.编辑框_农合补偿比例->setText(ToText(item.ratio));
    ui_.编辑框_服务次数->setText(u"1"_s);
    ui_.编辑框_服务次数->setFocus();
}

// Loads a service line for changing. The columns follow the select in ReloadServiceLines; column
// 4, the subtotal, is skipped because the query computes it from count and price.
void PrescribingWindow::onServiceRowSelected() {
    GridControl &grid = *ui_.高级表格_收费明细;
    int row = 0, id = 0;
    if (!GetSelectedRowId(grid, row, id)) return;
    ui_.单选框_服务修改->setChecked(true);
    selectedServiceId_ = id;
    ui_.组合框_服务名称->setEditText(grid.CellText(row, 1));
    ui_.编辑框_服务次数->setText(grid.CellText(row, 2));
    ui_.编辑框_服务单价->setText(grid.CellText(row, 3));
    ui_.编辑框_农合补偿比例->setText(grid.CellText(row, 5));
}

// Works like onConfirmDrugLine, with delete, update and add modes, but has no stock to check. The
// line stores the name as text, so a service typed by hand is accepted even if the combo does not
// list it.
void PrescribingWindow::onConfirmServiceLine() {
    if (!requireText(ui_.组合框_服务名称, ui_.组合框_服务名称->currentText(), u"服务名称"_s) ||
        !requireText(ui_.编辑框_服务次数, ui_.编辑框_服务次数->text(), u"服务次数"_s) ||
        !requireText(ui_.编辑框_服务单价, ui_.编辑框_服务单价->text(), u"服务单价"_s))
        return;
    if (ui_.单选框_服务删除->isChecked()) {
        qint64 id = 0;
        if (!confirmDelete(*ui_.高级表格_收费明细, id)) return;
        DeletePrescriptionServiceLine(conn_, id, visitId(), operator_);
        ReloadServiceLines();
        ui_.单选框_服务添加->setChecked(true);
        selectedServiceId_ = 0;
        ClearServiceLineInputs();
        UpdatePrescriptionTotals();
        return;
    }
    const std::optional<double> count = ParseAmount(ui_.编辑框_服务次数->text());
    if (!count || *count <= 0) {
        FocusAndSelectAllText(*ui_.编辑框_服务次数);
        MessageBox(u"服务次数必须大于零！"_s, kErrorTitle, MessageIcon::Error);
        return;
    }
    const std::optional<double> price = ParseAmount(ui_.编辑框_服务单价->text());
    if (!price || *price < 0) {
        FocusAndSelectAllText(*ui_.编辑框_服务单价);
        MessageBox(u"服务单价必须是数字！"_s, kErrorTitle, MessageIcon::Error);
        return;
    }
    // The ratio may be left empty and then counts as 0; other text must parse as a number.
    const QString ratioText = ui_.编辑框_农合补偿比例->text().trimmed();
    const std::optional<double> ratio =
        ratioText.isEmpty() ? std::optional<double>(0) : ParseAmount(ratioText);
    if (!ratio) {
        FocusAndSelectAllText(*ui_.编辑框_农合补偿比例);
        MessageBox(u"补偿比例必须是数字！"_s, kErrorTitle, MessageIcon::Error);
        return;
    }
    const PrescriptionServiceLine line{ui_.组合框_服务名称->currentText(), *count, *price, *ratio};
    const bool written =
        ui_.单选框_服务修改->isChecked()
            ? UpdatePrescriptionServiceLine(conn_, selectedServiceId_, visitId(), operator_, line, Now())
            : AddPrescriptionServiceLine(conn_, visitId(), operator_, line, Now()) > 0;
    if (!written) {
        ReloadServiceLines();
        MessageBox(u"数据保存失败！"_s, kErrorTitle, MessageIcon::Error);
        return;
    }
    ui_.单选框_服务添加->setChecked(true);
    selectedServiceId_ = 0;
    ReloadServiceLines();
    ClearServiceLineInputs();
    UpdatePrescriptionTotals();
}

// Refills the line grid from the database and rebuilds from it the preview, the total label and
// the state of the 经验方 button. Because the lines are joined to YD_Yp, one whose drug has no row
// there does not appear. The subtotal is computed in the query: dose 2, 3 times, at 1.5 gives 9.
void PrescribingWindow::ReloadDrugLines() {
    const QString sql =
        u"select a.编号,b.药品名称,b.规格,a.拆包,a.单位,a.数量,a.次数,a.单价,(a.剂量*a.次数*a.单价) as "
        u"小计,a.用法用量,"
        "a.处方显示,b.产地,a.药品ID,a.库存ID,(b.单位) as 基本单位,b.拆包单位 from YD_Zdypmx a,YD_Yp b where a.对应ID="_s +
        QString::number(visitId()) + u" and a.类别='处方' and b.编号=a.药品ID"_s + ownerCondition(u"a."_s) +
        u" order by a.编号"_s;
    GridControl &grid = *ui_.高级表格_方药明细;
    {
        // A refill must not look like the user choosing a line.
        const QSignalBlocker blocker(grid);
        // The "9" names the ninth column, the subtotal, whose sum UpdatePrescriptionTotals reads
        // from the last row as column 8, counted from 0.
        FillGridFromSql(rs_, sql, grid, u"40,150,80,40,40,40,40,50,60,150,60,0,0,0,0,0"_s,
                        u"1,1,1,1,1,2,2,7,7,1,1,1,2,2,1,1"_s, u"9"_s, {});
        // Moves the focus off the lines while signals are still blocked, so no line counts as
        // chosen after a refill.
        grid.SetFocusCell(0, 0);
    }
    // Reads the grid just filled, so it has to follow the fill.
    const double total =
        BuildPrescriptionPreview(state_.kind, grid, *ui_.高级表格_处方, PreviewSource::Prescription);
    ui_.标签_合计->setText(ToText(total));
    ui_.按钮_经验方->setEnabled(grid.RowCount() >= 2);
}

void PrescribingWindow::ReloadServiceLines() {
    const QString sql =
        u"select 编号,名称,次数,单价,(次数*单价) as 小计,补偿比例 from YD_Zdfwmx where 对应ID="_s +
        QString::number(visitId()) + ownerCondition({}) + u" order by 编号"_s;
    GridControl &grid = *ui_.高级表格_收费明细;
    const QSignalBlocker blocker(grid);
    FillGridFromSql(rs_, sql, grid, u"40,180,80,80,80,0"_s, u"1,1,2,7,7,1"_s, u"5"_s, {});
    grid.SetFocusCell(0, 0);
}

// Adds up the two grids' own sums, which stand in their last rows. A grid with fewer than two rows
// has no lines and counts as 0. Sums of 36.5 for drugs and 20 for services show 56.5.
void PrescribingWindow::UpdatePrescriptionTotals() {
    const GridControl &drugs = *ui_.高级表格_方药明细;
    const GridControl &services = *ui_.高级表格_收费明细;
    const double drugAmount =
        drugs.RowCount() < 2 ? 0 : ToNumber(drugs.CellText(drugs.RowCount() - 1, kSubtotal));
    const double serviceAmount =
        services.RowCount() < 2 ? 0 : ToNumber(services.CellText(services.RowCount() - 1, 4));
    ui_.编辑框_药品金额->setText(ToText(drugAmount));
    ui_.编辑框_服务金额->setText(ToText(serviceAmount));
    ui_.编辑框_总计->setText(ToText(drugAmount + serviceAmount));
}

// Prepares the inputs for the next drug line. 次数 and 处方显示 are not cleared, so they carry over to
// the next line.
void PrescribingWindow::ClearDrugLineInputs() {
    // Reset first: clearing the price box runs updateUnitLabel, which returns at once when there
    // is no entry.
    entry_.reset();
    ui_.编辑框_药品名称->clear();
    ui_.编辑框_数量->clear();
    ui_.编辑框_单价->clear();
    ui_.组合框_用法用量->setEditText({});
    ui_.标签_单位->clear();
    // Reads state_.kind, so callers set the kind before they clear the inputs.
    ui_.组合框_拆包->setCurrentIndex(state_.kind == kHerbalPrescription ? 1 : 0);
    ui_.编辑框_药品名称->setFocus();
}

void PrescribingWindow::ClearServiceLineInputs() {
    ui_.组合框_服务名称->setCurrentIndex(-1);
    ui_.组合框_服务名称->setEditText({});
    ui_.编辑框_服务次数->clear();
    ui_.编辑框_服务单价->clear();
    ui_.编辑框_农合补偿比例->clear();
    ui_.组合框_服务名称->setFocus();
}

void PrescribingWindow::onKindClicked(const QString &kind) {
    state_.kind = kind;
    // The lines themselves do not change with the kind; the reload is for the preview, which does.
    ReloadDrugLines();
}

// With flag 0 the present choices are written to the settings; any other value reads them. Reading
// only ticks the check boxes and never unticks one, while both radios are set either way.
void PrescribingWindow::LoadSavePrescribingOptions(int flag) {
    if (flag == 0) {
        WritePrescribingOptions(
            ui_.选择框_打印处方->isChecked(), ui_.选择框_已收费->isChecked(), ui_.选择框_已取药->isChecked(),
            ui_.单选框_西药处方->isChecked() ? kWesternPrescription : kHerbalPrescription);
        return;
    }
    const PrescribingOptions options = ReadPrescribingOptions();
    if (options.print) ui_.选择框_打印处方->setChecked(true);
    if (options.charged) ui_.选择框_已收费->setChecked(true);
    if (options.dispensed) ui_.选择框_已取药->setChecked(true);
    ui_.单选框_西药处方->setChecked(options.kind == kWesternPrescription);
    ui_.单选框_中药处方->setChecked(options.kind != kWesternPrescription);
    // These names have no box in the window; onSave puts the cashier and the dispenser into the
    // saved visit.
    state_.dispenser = options.dispenser;
    state_.cashier = options.cashier;
    state_.checker = options.checker;
}

// Checks the form and the rights, saves the visit, prints it if asked, and then clears the window
// for the next patient without closing it. Each early return leaves the inputs and lines
// untouched, so the user can correct them and save again.
void PrescribingWindow::onSave() {
    // An empty grid still has one row, so more than one means at least one line. Either grid is
    // enough.
    const bool hasLines = ui_.高级表格_方药明细->RowCount() > 1 || ui_.高级表格_收费明细->RowCount() > 1;
    const QString problem =
        PrescriptionSaveProblem(ui_.编辑框_姓名_搜索->text(), state_.patientId.trimmed().toLongLong(),
                                ui_.编辑框_总计->text(), hasLines, ui_.组合框_诊断->currentText());
    if (!problem.isEmpty()) {
        MessageBox(problem, kErrorTitle, MessageIcon::Error);
        return;
    }
    // Taking money and handing out goods are the rights the records window asks for them too.
    const bool charge = ui_.选择框_已收费->isChecked();
    const bool dispense = ui_.选择框_已取药->isChecked();
    // Each right is asked for only when its box is ticked, and a refusal ends the save before
    // anything is written.
    if ((charge && !CheckRight(u"诊断记录_收费"_s)) || (dispense && !CheckRight(u"诊断记录_取药"_s))) return;

    PrescriptionSave save;
    save.visitId = visitId();
    save.patientId = state_.patientId.trimmed().toLongLong();
    save.payerName = ui_.编辑框_姓名_搜索->text();
    save.diagnosis = ui_.组合框_诊断->currentText();
    save.symptom = ui_.组合框_症状->currentText();
    save.advice = ui_.组合框_医嘱->currentText();
    save.department = ui_.组合框_科室->currentText();
    save.doctor = ui_.编辑框_医师->text();
    save.kind = state_.kind;
    save.operatorName = operator_;
    save.charge = charge;
    save.dispense = dispense;
    save.cashier = state_.cashier;
    save.dispenser = state_.dispenser;
    save.time = Now();
    save.compensationPercent = appSettings().compensationPercent;
    const PrescriptionSaveResult result = SavePrescription(conn_, save);
    // Missing and Short have messages of their own, so they are tested before the general failure
    // check.
    if (result.status == PrescriptionSaveResult::Missing) {
        MessageBox(u"该处方记录已不存在，无法保存！"_s, kErrorTitle, MessageIcon::Error);
        return;
    }
    if (result.status == PrescriptionSaveResult::Short) {
        MessageBox(StockShortageText(result.shortage), u"库存不足"_s, MessageIcon::Error);
        return;
    }
    if (!result) {
        MessageBox(SaveFailureText(u"保存失败，数据未保存！"_s, conn_), kErrorTitle, MessageIcon::Error);
        return;
    }
    lastSavedVisit_ = result.visitId;

    // The save has committed: the bridge reads it on its own connection.
    if (ui_.选择框_打印处方->isChecked())
        PrintPrescription(QString::number(result.visitId), ToText(result.total),
                          PrescriptionTemplatePath(state_.kind), appSettings().printMode);

    // The ids return to 0 before the reloads below, which would otherwise show the lines of the
    // visit just saved. The printing above still needs the saved visit's id and kind, so it comes
    // first.
    state_.visitId = u"0"_s;
    state_.patientId = u"0"_s;
    {
        const QSignalBlocker blocker(ui_.编辑框_编号);
        ui_.编辑框_编号->clear();
    }
    ui_.编辑框_姓名_搜索->clear();
    ui_.编辑框_药品金额->clear();
    ui_.编辑框_服务金额->clear();
    ui_.编辑框_总计->clear();
    ui_.组合框_医嘱->setEditText({});
    ui_.组合框_诊断->setEditText({});
    ui_.组合框_症状->setEditText({});
    ui_.编辑框_姓名_搜索->setFocus();
    // Flag 0 stores the print, charged and dispensed ticks and the kind, which the next window
    // starts with.
    LoadSavePrescribingOptions(0);
    ReloadDrugLines();
    ReloadServiceLines();
    if (state_.fromRecordsWindow && state_.refreshRecords) state_.refreshRecords();
}

// Stores the present prescription as a reusable formula and then opens the formula module. It
// passes the visit id and the operator, not the grid rows, so the formula is made from the lines
// in the database.
void PrescribingWindow::onSaveAsFormula() {
    if (ui_.组合框_诊断->currentText().isEmpty()) {
        ui_.组合框_诊断->setFocus();
        MessageBox(u"诊断名称不能为空！"_s, kErrorTitle, MessageIcon::Error);
        return;
    }
    if (ui_.组合框_症状->currentText().isEmpty()) {
        ui_.组合框_症状->setFocus();
        MessageBox(u"症状不能为空！"_s, kErrorTitle, MessageIcon::Error);
        return;
    }
    // The total is a double shown as text, so it is compared with a tolerance; an empty box counts
    // as 0.
    if (std::fabs(ToNumber(ui_.编辑框_总计->text())) <= kEpsilon) {
        MessageBox(u"方药不能为空！"_s, kErrorTitle, MessageIcon::Error);
        return;
    }
    const QString kind = ui_.单选框_西药处方->isChecked() ? kWesternPrescription : kHerbalPrescription;
    const qint64 id = SaveAsExperienceFormula(conn_, ui_.组合框_诊断->currentText(),
                                              ui_.组合框_症状->currentText(), kind, operator_, visitId());
    if (id <= 0) {
        MessageBox(u"保存失败，数据未保存！"_s, kErrorTitle, MessageIcon::Error);
        return;
    }
    MessageBox(u"添加成功！"_s, kHintTitle, MessageIcon::Information);
    // Unlike onFormulaModule, this sets no returnTarget, so the module opens for viewing and
    // editing and sends no formula back to this window.
    ModuleWindowGroups groups;
    groups.gridKinds = u"1,1,1,1,2,1"_s;
    groups.gridWidths = u"240,80,320,100,0,0"_s;
    groups.customCaption = u"方药"_s;
    groups.customWindow = [](QWidget *, qint64 rowId) {
        if (const auto &open = toolWindowOpeners().formulaLines) open(rowId);
    };
    groups.nameField = u"诊断名称"_s;
    groups.pinyinField = u"简拼"_s;
    OpenModuleWindow(u"经验方"_s, 7, groups);
}

bool IsPrescribingWindowOpen() {
    return OpenWindows() > 0;
}

int OpenPrescribingWindow() {
    // A second window's constructor would call DiscardPendingPrescriptionLines for the operator
    // while the first is still collecting its lines. The caller gets Rejected, as if the window
    // had been cancelled.
    if (IsPrescribingWindowOpen()) {
        MessageBox(u"诊断开方窗口已经打开，请先保存或关闭正在开的处方！"_s, kHintTitle,
                   MessageIcon::Information);
        return QDialog::Rejected;
    }
    PrescribingWindow window;
    return window.openModal();
}

void OpenNewPrescription() {
    PrescribingState &state = prescribingState();
    // Starts from the defaults, so no visit, patient or refresh callback of an earlier opener is
    // carried over. A window that is already open works on its own copy and is not affected.
    state = PrescribingState();
    OpenPrescribingWindow();
}
