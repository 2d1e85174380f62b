#pragma once
// 诊断记录: the saved visits with their patients, where a visit is charged (through the
// bookkeeping window), dispensed, deleted, printed as prescription or invoice, exported, shown in
// the details window, given attachments, or opened again in 诊断开方.

#include "platform/db/db_connection.h"
#include "platform/db/record_set.h"
#include "platform/form_window.h"
#include "ui_diagnosis_records_window.h"

// The patient name the prescribing window hands over (按钮_就诊记录); read when the window is
// created, cleared when it is destroyed.
QString &diagnosisRecordsKeyword();

class DiagnosisRecordsWindow : public FormWindow {
    Q_OBJECT
  public:
    explicit DiagnosisRecordsWindow(QWidget *parent = nullptr);
    ~DiagnosisRecordsWindow() override;
    Ui::DiagnosisRecordsWindow &ui() { return ui_; }

    void onQuery();                              // 按钮_查询
    void onRefresh();                            // 按钮_刷新
    void onListClosed();                         // 组合框_查询项目 or 组合框_查询条件
    void onNewPrescription();                    // 按钮_新增处方
    void onChangePrescription();                 // 按钮_修改处方
    void onDelete();                             // 按钮_删除
    void onCharge();                             // 按钮_收费
    void onBalanceDelivered(const QString &text); // 编辑框1: the bookkeeping window saved
    void onDispense();                           // 按钮_取药
    void onPrintInvoice();                       // 按钮_打印发票
    void onPrintPrescription();                  // 按钮_打印处方
    void onDetails();                            // 按钮_处方详情
    void onAttachments();                        // 按钮_附件
    void onExport();                             // 按钮_导出
    void onPrint();                              // 按钮_打印

    // Today's visits: query item 就诊时间, 等于, today's date.
    void ShowTodaysDiagnosisRecords();
    void FillDiagnosisRecordGrid(const QString &condition);

  protected:
    void resizeEvent(QResizeEvent *event) override;

  private:
    // The selected visit's row and 编号 after the right was granted; false stops the action.
    bool selectedVisit(const QString &right, int &row, int &id);
    void openPrescribing(const QString &visitId, const QString &kind);

    Ui::DiagnosisRecordsWindow ui_;
    DbConnection conn_; // "Conn"
    RecordSet rs_;      // "Rs"
    // Config.ini [系统设置] 司药 and 收费, read when the window opens.
    QString dispenser_;
    QString cashier_;
};

// Opens 诊断记录 modally, listing the visits of the patient name when one is given, else today's.
int OpenDiagnosisRecords(const QString &nameKeyword = {});
