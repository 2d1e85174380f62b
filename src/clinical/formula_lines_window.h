#pragma once
// 药方明细: the herb and drug lines of one experience formula, with a drug search over the
// dictionary and the 处方笺 preview of the formula as it prints.

#include "platform/db/db_connection.h"
#include "platform/db/record_set.h"
#include "platform/form_window.h"
#include "ui_formula_lines_window.h"

// The drug a line is written for: the row picked from the search list, or the line chosen
// for 修改.
struct FormulaLineEntry {
    qint64 drugId = 0; // 0: no drug picked since the name was typed
    QString name;
    QString spec;
    QString unit;
    double price = 0; // 售价
    QString origin;
    double packageSize = 0; // 拆包量
    QString compensated;    // 补偿
    QString usage;
    QString splitUnit;
    double splitPrice = 0; // 拆包单价
};

class FormulaLinesWindow : public FormWindow {
    Q_OBJECT
  public:
    explicit FormulaLinesWindow(qint64 formulaId, QWidget *parent = nullptr);
    ~FormulaLinesWindow() override;
    Ui::FormulaLinesWindow &ui() { return ui_; }
    const FormulaLineEntry &entry() const { return entry_; }
    const QString &kind() const { return kind_; }

    void onDrugNameEdited(const QString &text); // 编辑框_药品名称, character typed
    void pickDrug();                            // 高级表格_药品检索: double click or Enter
    void onLineSelected();                      // 高级表格_明细 row, or 单选框_修改
    void onAddChosen();                         // 单选框_添加
    void onConfirm();                           // 按钮_确定

    // The line grid again from the database, then the preview and the price.
    void ReloadFormulaLines();

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void clearInputs();
    void resetRadios();

    Ui::FormulaLinesWindow ui_;
    DbConnection conn_; // "Conn"
    RecordSet rs_;      // "Rs"
    qint64 formulaId_ = 0;
    QString kind_; // 类别 of the formula: the preview's layout
    FormulaLineEntry entry_;
};

// Opens 药方明细 modally for the formula; returns the window's result code.
int OpenFormulaLinesWindow(qint64 formulaId);
