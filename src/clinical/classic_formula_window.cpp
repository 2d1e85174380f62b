#include "clinical/classic_formula_window.h"

#include "clinical/prescription_preview.h"
#include "core/db_routines.h"
#include "core/grid_routines.h"
#include "platform/grid/grid_control.h"
#include "platform/host.h"
#include "platform/text.h"

using namespace Qt::StringLiterals;

namespace {

const QString kErrorTitle = u"错误"_s;

} // namespace

ClassicFormulaWindow::ClassicFormulaWindow(qint64 classicId, QWidget *parent)
    : FormWindow(parent), classicId_(std::max<qint64>(0, classicId)) {
    ui_.setupUi(this);
    setObjectName(u"中医名方"_s);
    ConnectWindowDatabase(conn_, rs_);

    const ClassicFormula formula = ReadClassicFormula(conn_, classicId_);
    drawSheet(formula);
    FillComboFromParameter(u"诊断"_s, rs_, *ui_.组合框_诊断);
    FillComboFromParameter(u"症状"_s, rs_, *ui_.组合框_症状);
    ui_.组合框_诊断->setEditText(formula.name);
    ui_.组合框_症状->setEditText(formula.effect);

    connect(ui_.按钮_保存, &QPushButton::clicked, this, &ClassicFormulaWindow::onImport);
    connect(ui_.按钮_关闭, &QPushButton::clicked, this, &QDialog::reject);
}

ClassicFormulaWindow::~ClassicFormulaWindow() {
    CloseWindowDatabase(conn_, rs_);
}

void ClassicFormulaWindow::drawSheet(const ClassicFormula &formula) {
    QStringList herbs;
    for (const ClassicHerb &herb : formula.herbs)
        herbs << herb.name + u" "_s + ToText(herb.quantity) + herb.unit;
    DrawHerbSheet(*ui_.高级表格_处方笺, herbs, 12, 10);
}

void ClassicFormulaWindow::onImport() {
    const QString diagnosis = ui_.组合框_诊断->currentText();
    if (diagnosis.isEmpty()) {
        ui_.组合框_诊断->setFocus();
        MessageBox(u"诊断不能为空！"_s, kErrorTitle, MessageIcon::Error);
        return;
    }
    const ClassicFormulaImport result =
        ImportClassicFormula(conn_, classicId_, diagnosis, ui_.组合框_症状->currentText());
    switch (result.status) {
    case ClassicFormulaImport::MissingDrugs: {
        QString text = u"没有在药品管理中发现以下药品：\r\n"_s;
        for (const QString &name : result.missing)
            text += u"【"_s + name + u"】\r\n"_s;
        MessageBox(text + u"请增加后再导入！"_s, kErrorTitle, MessageIcon::Error);
        return;
    }
    case ClassicFormulaImport::Failed:
        MessageBox(result.error.isEmpty() ? u"导入失败，数据未保存！"_s : result.error, kErrorTitle,
                   MessageIcon::Error);
        return;
    case ClassicFormulaImport::Imported: break;
    }
    imported_ = result.formulaId;
    MessageBox(u"导入成功！"_s, u"提示"_s, MessageIcon::Information);
    accept();
}

int OpenClassicFormulaWindow(qint64 classicId) {
    ClassicFormulaWindow window(classicId);
    return window.openModal();
}
