#pragma once
// 中医名方: one classic formula shown as a prescription sheet, three herbs to a row, and its
// import as a new experience formula of the clinic.

#include "clinical/experience_formula.h"
#include "platform/db/db_connection.h"
#include "platform/db/record_set.h"
#include "platform/form_window.h"
#include "ui_classic_formula_window.h"

class ClassicFormulaWindow : public FormWindow {
    Q_OBJECT
  public:
    explicit ClassicFormulaWindow(qint64 classicId, QWidget *parent = nullptr);
    ~ClassicFormulaWindow() override;
    Ui::ClassicFormulaWindow &ui() { return ui_; }
    // The experience formula the last import wrote, 0 before one.
    qint64 importedFormula() const { return imported_; }

    void onImport(); // 按钮_保存 "导入"

  private:
    void drawSheet(const ClassicFormula &formula);

    Ui::ClassicFormulaWindow ui_;
    DbConnection conn_; // "Conn"
    RecordSet rs_;      // "Rs"
    qint64 classicId_ = 0;
    qint64 imported_ = 0;
};

// Opens 中医名方 modally for the classic formula; returns the window's result code.
int OpenClassicFormulaWindow(qint64 classicId);
