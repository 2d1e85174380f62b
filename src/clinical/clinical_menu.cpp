#include "clinical/clinical_menu.h"

#include "admin/tool_windows.h"
#include "clinical/classic_formula_window.h"
#include "clinical/diagnosis_records_window.h"
#include "clinical/formula_lines_window.h"
#include "clinical/prescribing_window.h"
#include "core/main_menu.h"

using namespace Qt::StringLiterals;

void RegisterClinicalMenuItems() {
    RegisterWindowOpener(u"诊断开方"_s, [] { OpenNewPrescription(); });
    RegisterWindowOpener(u"诊断记录"_s, [] { OpenDiagnosisRecords(); });
    // 就诊记录 of the prescribing window: the visits of the patient it names.
    diagnosisRecordsOpener() = [](const QString &name) { OpenDiagnosisRecords(name); };
    toolWindowOpeners().formulaLines = OpenFormulaLinesWindow;
    toolWindowOpeners().classicFormula = OpenClassicFormulaWindow;
}
