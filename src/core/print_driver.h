#pragma once
// The print driver: receipts, the invoice and the purchase voucher go through the report bridge
// (data/Fr/Ormalink.fr3), created straight from its file for one print and released after it.
// The bridge reads the data sets on its own connection: print only after the caller's
// transaction has committed, or the report shows the rows as they were before it.

#include "platform/com/com.h"

#include <QString>
#include <string>

class ComObject;
class QWidget;
class RecordSet;

// Text of the bridge's class id.
inline const QString kReportBridgeClsid = QStringLiteral("{4E81F5F2-BB8A-4C38-870C-755F18AD1F6A}");

// The text as UTF-16 with its terminator, the form CLSIDFromString takes.
std::u16string ToWideText(const QString &text);

// Loads the library by its absolute path and creates the class through its class factory. The
// object (the interface iid, IUnknown when none is given) goes to *object. Returns the module
// handle, which stays loaded; nullptr when the file, its DllGetClassObject, the class id or the
// creation fails (the library is then let go again).
void *CreateObjectFromDll(const QString &libraryPath, const QString &clsidText, const com::IID *iid,
                          com::IUnknown **object);

// The bridge object of the print under way (empty between prints).
ComObject &ReportBridge();
// RunDirectory() + "/data/Fr/Ormalink.fr3".
QString ReportBridgePath();

// Creates the bridge, hands it the database settings and opens the report with every preview
// tool on. 1 when ready; 0 after telling the user why not.
int OpenReportBridge();

// A receipt or the invoice of a visit. The variables 单位名称, 大写, 门诊ID, 收费金额, 患者姓名,
// 收银工号, 地址, 联系电话, then by template: POS小票 MyTitle and 药品; POS服务收费小票 MyTitle
// and 服务; 发票 MyTitle, 门诊信息 and 药品. MyTitle is counted on the caller's record set,
// which is closed again. window is the caller's window, kept in the call for its callers.
void PrintVoucher(const QString &visitId, const QString &patientName, const QString &amount,
                  const QString &templatePath, QWidget *window, RecordSet &records, int printMode);

// A purchase voucher: 单位名称, 大写, the data sets 购进记录 and 购进明细.
void PrintPurchaseVoucher(const QString &purchaseId, const QString &amount, const QString &templatePath,
                          int printMode);
