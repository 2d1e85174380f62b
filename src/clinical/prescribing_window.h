#pragma once
// 诊断开方: one visit written by a doctor: the patient, the diagnosis, the drug lines of a
// Western or TCM prescription against stock batches, the service lines and the totals, then
// saved, charged, dispensed and printed. Lines are stored as they are entered (pending lines of
// the operator for a new visit, lines of the visit for an existing one).

#include "clinical/prescribing_state.h"
#include "clinical/prescription_save.h"
#include "core/drug_search.h"
#include "platform/db/db_connection.h"
#include "platform/db/record_set.h"
#include "platform/form_window.h"
#include "ui_prescribing_window.h"

#include <QTimer>
#include <memory>
#include <optional>
#include <vector>

class CounterKeys;
class QShortcut;

// The line being entered: the batch it draws on and what the drug is.
struct PrescriptionLineEntry {
    qint64 batchId = 0;     // YD_Spkc 编号
    QString name;           // 药品名称
    QString spec;           // 规格
    QString unit;           // 单位
    double price = 0;       // 单价
    double cost = 0;        // 进价
    QString origin;         // 产地
    double packageSize = 0; // 拆包量
    QString category;       // YD_Yp 类别
    QString usage;          // 用法用量
    double stock = 0;       // 库存数量
    QString splitUnit;      // 拆包单位
    qint64 drugId = 0;      // 药品ID
};

// One YD_Fwsf row, in 编号 order: item i of 组合框_服务名称.
struct ServiceItem {
    QString name;
    double price = 0;
    double ratio = 0;
    qint64 id = 0;
};

class PrescribingWindow : public FormWindow {
    Q_OBJECT
  public:
    // Takes its own copy of the state the opener set (by default the program-wide record).
    explicit PrescribingWindow(const PrescribingState &state = prescribingState(), QWidget *parent = nullptr);
    ~PrescribingWindow() override;
    Ui::PrescribingWindow &ui() { return ui_; }
    const PrescribingState &state() const { return state_; }
    const std::optional<PrescriptionLineEntry> &entry() const { return entry_; }
    const std::vector<ServiceItem> &serviceItems() const { return services_; }
    qint64 lastSavedVisit() const { return lastSavedVisit_; }

    void onPatientNameEdited(const QString &text); // 编辑框_姓名_搜索, character typed
    void onDrugNameEdited(const QString &text);    // 编辑框_药品名称, character typed
    void searchDrugs();                            // the search the typing asks for, at once
    void pickFromSearchList();                     // 高级表格_动态查询: double click or Enter
    void onPatientModule();                        // 按钮_引用患者管理, F1
    void onPatientIdChanged(const QString &text);  // 编辑框_编号
    void onVisitRecords();                         // 按钮_就诊记录
    void onFormulaModule();                        // 按钮_引用经验方, F3
    void onFormulaIdChanged(const QString &text);  // 编辑框_经验方ID: the formula import
    void onStockView();                            // 按钮_药品引用, F2
    void onBatchIdChanged(const QString &text);    // 编辑框_库存ID
    void onDrugRowSelected();                      // 高级表格_方药明细 row
    void onConfirmDrugLine();                      // 按钮_确定_方药
    void onServiceItemSelected(int index);         // 组合框_服务名称
    void onServiceRowSelected();                   // 高级表格_收费明细 row
    void onConfirmServiceLine();                   // 按钮_确定_服务
    void onKindClicked(const QString &kind);       // 单选框_西药处方, 单选框_中药处方
    void onSave();                                 // 按钮_保存
    void onSaveAsFormula();                        // 按钮_经验方

    void ReloadDrugLines();
    void ReloadServiceLines();
    void UpdatePrescriptionTotals();
    void ClearDrugLineInputs();
    void ClearServiceLineInputs();
    void LoadServiceItems();
    // The batch's 库存数量; its 拆包量 (and, so a changed line keeps its own batch's cost and
    // category, 进价 and 类别) go into the entry. 0 when the batch is gone.
    double ReadBatchStock(qint64 batchId);
    // 1 loads the options and the names of Config.ini, 0 saves the options.
    void LoadSavePrescribingOptions(int flag);

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

  private:
    qint64 visitId() const;
    QString ownerCondition(const QString &alias) const;
    void loadVisit();
    void showSearchList(const QString &sql, const QString &widths, const QString &kinds, int y,
                        const QString &mode);
    void placeSearchList(int y, const QString &mode);
    void focusSearchList();
    void useBatch(const StockBatch &batch);
    void checkKindOfPick();
    void updateUnitLabel();
    void dropSplitList();
    bool requireText(QWidget *box, const QString &text, const QString &label);
    bool confirmDelete(GridControl &grid, qint64 &id);
    void installKeys();

    Ui::PrescribingWindow ui_;
    DbConnection conn_; // "Conn"
    RecordSet rs_;      // "Rs"
    RecordSet rs1_;     // "Rs1"
    PrescribingState state_;
    QString operator_; // the operator's 姓名: owner of the pending lines
    std::optional<PrescriptionLineEntry> entry_;
    qint64 selectedLineId_ = 0;    // the drug line chosen for 修改
    qint64 selectedServiceId_ = 0; // the service line chosen for 服务修改
    std::vector<ServiceItem> services_;
    qint64 lastSavedVisit_ = 0;
    CounterKeys *keys_ = nullptr;
    std::vector<QShortcut *> hotKeys_;
    QTimer drugSearchTimer_;                  // the pause after the last keystroke
    std::unique_ptr<DrugSearch> drugSearch_;  // the batches of 高级表格_动态查询 in 药品 mode
};

// True while a prescribing window is open: a second one would discard its pending lines.
bool IsPrescribingWindowOpen();
// Opens 诊断开方 modally with prescribingState() (the diagnosis records window fills it first);
// refused with a message while one is open already.
int OpenPrescribingWindow();
// The main menu's 诊断开方: a new Western visit.
void OpenNewPrescription();
