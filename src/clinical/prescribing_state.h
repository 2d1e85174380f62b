#pragma once
// What the prescribing window 诊断开方 works on: the visit, its patient and kind, and where it
// was opened from. An opener fills prescribingState() before it opens the window; the window
// takes its own copy when it is created.

#include <QString>
#include <functional>

struct PrescribingState {
    QString visitId = QStringLiteral("0");     // YD_Zd 编号 being changed, "0" for a new visit
    QString patientId = QStringLiteral("0");   // YD_Hz 编号, "0" none
    QString kind = QStringLiteral("西药处方"); // "西药处方" or "中药处方"
    bool fromRecordsWindow = false;            // opened by the diagnosis records window
    // Run after each save when fromRecordsWindow is set: the records window shows today's visits.
    std::function<void()> refreshRecords;
    // Config.ini [系统设置] 司药, 收费, 审核, read when the window opens.
    QString dispenser;
    QString cashier;
    QString checker;
    QString searchMode; // what the floating list shows: "患者" or "药品"
};

PrescribingState &prescribingState();

// The diagnosis records window with a patient name as its keyword (按钮_就诊记录). Set by the
// window that implements it; unset, the button does nothing.
using DiagnosisRecordsOpener = std::function<void(const QString &nameKeyword)>;
DiagnosisRecordsOpener &diagnosisRecordsOpener();
