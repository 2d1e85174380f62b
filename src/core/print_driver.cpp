/*
 * Prints a voucher by driving one shared report object through a fixed sequence: open it with the
 * database settings, add variables and data sets, then send the closing call that names the
 * template. The helpers all work on the object held by ReportBridge(), so OpenReportBridge must
 * succeed before any of them is used. A helper that fails ends the print itself and returns false;
 * the callers chain the steps with || and simply return at the first failure. Record ids are
 * checked as numbers before the object is created, because they are later joined into SQL text.
 */
#include "core/print_driver.h"

#include "core/settings.h"
#include "platform/chinese_numerals.h"
#include "platform/com/com_object.h"
#include "platform/db/record_set.h"
#include "platform/host.h"
#include "platform/run_directory.h"
#include "platform/text.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <dlfcn.h>
#include <vector>

using namespace com;

namespace {

const QString errorTitle = QStringLiteral("错误");

// A variant the driver owns for the length of one call.
struct OwnedVariant {
    VARIANT value;
    explicit OwnedVariant(VARIANT v) : value(v) {}
    ~OwnedVariant() { VariantClear(&value); }
    // A copy would hold the same string pointer, and both destructors would clear it.
    OwnedVariant(const OwnedVariant &) = delete;
    OwnedVariant &operator=(const OwnedVariant &) = delete;
};

// Ends the print: the reason (when the bridge gave one) is shown and the object let go.
void AbandonPrint() {
    // The reason is fetched while the object is still held; after Release there is nothing left to
    // ask.
    const QString reason = ReportBridge().lastError();
    if (!reason.isEmpty()) MessageBox(reason, errorTitle, MessageIcon::Error);
    ReportBridge().Release();
}

// Takes over the variant, so the caller must not clear it, whether the call works or not. On false
// the bridge is already released and the caller only has to return.
bool PutProperty(const QString &name, VARIANT value) {
    OwnedVariant owned(value);
    if (ReportBridge().Put(name, owned.value)) return true;
    AbandonPrint();
    return false;
}

bool AddVariable(const QString &name, const QString &value) {
    OwnedVariant nameValue(MakeText(name)), dataValue(MakeText(value));
    // The arguments only refer to the two variants above, which own the texts and therefore have
    // to live until the call returns.
    std::vector<VARIANT> arguments = {RefVariant(&nameValue.value), RefVariant(&dataValue.value)};
    if (ReportBridge().Call(QStringLiteral("添加变量"), arguments)) return true;
    AbandonPrint();
    return false;
}

// The number tells the data sets of one report apart: the callers here use 1, and 2 for a second
// set. The SQL goes over as finished text without parameters, so any id in it must already be a
// checked number.
bool AddDataSet(int16_t number, const QString &sql, const QString &alias) {
    OwnedVariant sqlValue(MakeText(sql)), aliasValue(MakeText(alias)), key(MakeText({})),
        masterKey(MakeText({}));
    // These entries share their strings with the owners above; the vector frees nothing, so each
    // text is cleared once.
    std::vector<VARIANT> arguments = {MakeI2(number), sqlValue.value, aliasValue.value,
                                      MakeI2(0),      key.value,      masterKey.value};
    if (ReportBridge().Call(QStringLiteral("添加动态数据"), arguments)) return true;
    AbandonPrint();
    return false;
}

// Last step of a print. The bridge is empty afterwards on both paths: AbandonPrint releases it on
// failure, the line at the end on success.
void PrintTail(const QString &templatePath, int printMode) {
    OwnedVariant path(MakeText(templatePath)), printer(MakeText({}));
    std::vector<VARIANT> arguments = {path.value, MakeI2(int16_t(printMode)), printer.value};
    if (!ReportBridge().Call(QStringLiteral("打印尾"), arguments)) {
        AbandonPrint();
        return;
    }
    ReportBridge().Release();
}

// A record id from a caller's cell, as a number before it enters SQL text.
bool ReadRecordId(const QString &text, qint64 *id) {
    // " 42 " gives 42, while "", "42a", "0" and "-3" are refused with the message. The output is
    // written even on refusal, so it counts only when the result is true.
    bool ok = false;
    *id = text.trimmed().toLongLong(&ok);
    if (ok && *id > 0) return true;
    MessageBox(QStringLiteral("单据编号“%1”无效，不能打印！").arg(text), errorTitle, MessageIcon::Error);
    return false;
}

// Rows of the caller's query, on the caller's record set, which is closed again.
QString CountRows(RecordSet &records, const QString &sql, qint64 id) {
    // Stays 0 when the query cannot be opened, so the caller then gets the text of zero rather
    // than an error. The record set is closed in either case, and whatever it held before is gone.
    qint64 count = 0;
    if (records.Open(sql, {id})) count = records.ReadInt(0);
    records.Close();
    return ToText(count);
}

} // namespace

std::u16string ToWideText(const QString &text) {
    return text.toStdU16String();
}

// The handle doubles as the success flag, and *object is null whenever nullptr is returned. On
// success the caller owns one reference to the object and has to release it.
void *CreateObjectFromDll(const QString &libraryPath, const QString &clsidText, const IID *iid,
                          IUnknown **object) {
    *object = nullptr;
    // Objects of the library may hold Qt types; it is never unloaded once it served one.
    void *module =
        ::dlopen(QFile::encodeName(libraryPath).constData(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!module) {
        qWarning().noquote() << "Cannot load" << libraryPath << ::dlerror();
        return nullptr;
    }
    const auto getClassObject =
        reinterpret_cast<DllGetClassObjectFunction>(::dlsym(module, "DllGetClassObject"));
    CLSID clsid;
    IClassFactory *factory = nullptr;
    // The tests run left to right: the class id is parsed only when the entry point exists, and
    // the factory is asked for only with a valid id. Closing the handle on failure gives back this
    // load's count, while RTLD_NODELETE keeps the code mapped.
    if (!getClassObject || CLSIDFromString(ToWideText(clsidText).c_str(), &clsid) != S_OK ||
        getClassObject(clsid, IID_IClassFactory, reinterpret_cast<void **>(&factory)) != S_OK || !factory) {
        ::dlclose(module);
        return nullptr;
    }
    void *created = nullptr;
    const HRESULT hr = factory->CreateInstance(nullptr, iid ? *iid : IID_IUnknown, &created);
    // The factory is finished with whether or not creation worked; a created object has a
    // reference of its own.
    factory->Release();
    if (hr != S_OK || !created) {
        ::dlclose(module);
        return nullptr;
    }
    *object = static_cast<IUnknown *>(created);
    return module;
}

ComObject &ReportBridge() {
    // One object for the whole program, constructed on first use, so two prints cannot be under
    // way side by side.
    static ComObject bridge;
    return bridge;
}

QString ReportBridgePath() {
    return ProgramPath(QStringLiteral("data/Fr/Ormalink.fr3"));
}

int OpenReportBridge() {
    // Drops whatever an earlier print left behind before a new object is created.
    ReportBridge().Release();
    IUnknown *unknown = nullptr;
    IDispatch *dispatch = nullptr;
    // The object arrives as IUnknown and is asked for IDispatch, then the first reference is given
    // back. A failed load and a missing IDispatch both leave dispatch null and end in the same
    // message below.
    if (CreateObjectFromDll(ReportBridgePath(), kReportBridgeClsid, nullptr, &unknown)) {
        unknown->QueryInterface(IID_IDispatch, reinterpret_cast<void **>(&dispatch));
        unknown->Release();
    }
    if (!dispatch) {
        MessageBox(QStringLiteral("组件注册失败，您将不能使用打印功能！"), errorTitle, MessageIcon::Error);
        return 0;
    }
    // Has to come before the first PutProperty, which reaches the object through ReportBridge().
    ReportBridge() = ComObject(dispatch);

    // The program's own rule for the kind ("0" the file, anything else the server), so the
    // bridge reads the database the program works on.
    const DbSettings &db = dbSettings();
    const bool file = db.isFile();
    // Each variant is made only when its turn comes, so a failure leaves no later one unowned.
    // Both the file path and the server fields are handed over for either kind; only the type and
    // the password depend on it, the password being accessPassword for a file.
    if (!PutProperty(QStringLiteral("数据库_类型"), MakeI2(file ? 0 : 1)) ||
        !PutProperty(QStringLiteral("Access_地址"), MakeText(db.accessPath)) ||
        !PutProperty(QStringLiteral("数据库_IP"), MakeText(db.host)) ||
        !PutProperty(QStringLiteral("数据库_名称"), MakeText(db.name)) ||
        !PutProperty(QStringLiteral("数据库_用户名"), MakeText(db.user)) ||
        !PutProperty(QStringLiteral("数据库_密码"), MakeText(file ? db.accessPassword : db.password)))
        return 0;

    // Passed by reference, each argument pointing at its own element, so the array must outlive
    // the call.
    int32_t switches[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    std::vector<VARIANT> arguments;
    for (int32_t &s : switches)
        arguments.push_back(RefI4(&s));
    if (!ReportBridge().Call(QStringLiteral("打印头"), arguments)) {
        AbandonPrint();
        return 0;
    }
    return 1;
}

void PrintVoucher(const QString &visitId, const QString &patientName, const QString &amount,
                  const QString &templatePath, QWidget *window, RecordSet &records, int printMode) {
    (void)window;
    qint64 id = 0;
    if (!ReadRecordId(visitId, &id)) return;
    if (!OpenReportBridge()) return;
    const AppSettings &app = appSettings();
    // Text made from the parsed number, not the caller's string: " 0042" becomes "42" both in 门诊ID
    // and in the SQL below.
    const QString idText = ToText(id);
    if (!AddVariable(QStringLiteral("单位名称"), app.clinicName) ||
        !AddVariable(QStringLiteral("大写"), ChineseNumerals(ToNumber(amount))) ||
        !AddVariable(QStringLiteral("门诊ID"), idText) || !AddVariable(QStringLiteral("收费金额"), amount) ||
        !AddVariable(QStringLiteral("患者姓名"), patientName) ||
        !AddVariable(QStringLiteral("收银工号"), ToText(app.accountId)) ||
        !AddVariable(QStringLiteral("地址"), app.clinicAddress) ||
        !AddVariable(QStringLiteral("联系电话"), app.clinicPhone))
        return;

    // The file name picks the data: the folder part may be spelt in more than one way.
    const QString name = QFileInfo(QString(templatePath).replace(u'\\', u'/')).fileName();
    // A path such as data\Fr\发票.fr3 is reduced to 发票.fr3 before the comparison, which is exact,
    // case included. A template with none of the three names is printed with the common variables
    // alone.
    if (name == u"POS小票.fr3") {
        // Counted with the same 类别 condition as the data set below; change the two together.
        const QString lines = CountRows(
            records, QStringLiteral("select count(*) from YD_Zdypmx where 对应ID=? and 类别='药品零售'"), id);
        if (!AddVariable(QStringLiteral("MyTitle"), lines) ||
            !AddDataSet(
                1,
                QStringLiteral(
                    "select a.编号,b.药品名称,a.拆包,a.数量,a.单价,(a.数量*a.单价) as 小计,a.用法用量,"
                    "b.产地,a.药品ID,b.售价,b.单位,b.拆包单位,b.拆包单价,b.规格 from YD_Zdypmx a,YD_Yp b "
                    "where a.对应ID=") +
                    idText + QStringLiteral(" and a.类别='药品零售'  and b.编号=a.药品ID  order by a.编号"),
                QStringLiteral("药品")))
            return;
    } else if (name == u"POS服务收费小票.fr3") {
        const QString lines =
            CountRows(records, QStringLiteral("select count(*) from YD_Zdfwmx where 对应ID=?"), id);
        if (!AddVariable(QStringLiteral("MyTitle"), lines) ||
            !AddDataSet(1,
                        QStringLiteral("select * from YD_Zdfwmx where 对应ID=") + idText +
                            QStringLiteral("   order by 编号"),
                        QStringLiteral("服务")))
            return;
    } else if (name == u"发票.fr3") {
        // Takes every drug line of the visit, whatever its 类别, unlike the retail receipt. With 剂量
        // 2, 次数 3 and 单价 1.50 the 小计 below is 9.00.
        const QString lines =
            CountRows(records, QStringLiteral("select count(*) from YD_Zdypmx where 对应ID=?"), id);
        // 小计 is what the line was charged: dose × times × price, as the prescribing window
        // totals it (数量 × 单价 overstates split-package lines and multi-dose prescriptions);
        // 数量单位 is the unit 数量 counts in (the split unit of a split package).
        if (!AddVariable(QStringLiteral("MyTitle"), lines) ||
            !AddDataSet(
                1,
                QStringLiteral(
                    "select a.编号,b.姓名,a.就诊时间,a.诊断名称,a.处方类别,a.药品金额,a.服务金额,a.收费合计,"
                    "a.补偿金额,a.医师,a.收费,a.司药,a.科室,a.医嘱,a.收费标记,a.取药标记,a.症状,b.性别,b."
                    "年龄,"
                    "b.出生日期,b.联系方式,b.医疗证号,b.身份证号,b.住址,b.婚姻状况,b.民族,b.职业,b.文化,b."
                    "卡号,"
                    "b.既往史 from YD_Zd a,YD_Hz b where a.编号=") +
                    idText + QStringLiteral(" and b.编号=a.患者ID "),
                QStringLiteral("门诊信息")) ||
            !AddDataSet(
                2,
                QStringLiteral(
                    "select a.编号,b.药品名称,a.拆包,a.数量,a.单价,(a.剂量*a.次数*a.单价) as 小计,a.用法用量,"
                    "b.产地,a.药品ID,b.售价,b.单位,b.拆包单位,b.拆包单价,b.规格,b.拆包量,a.单位 as 数量单位 "
                    "from "
                    "YD_Zdypmx a,"
                    "YD_Yp b where a.对应ID=") +
                    idText + QStringLiteral(" and  b.编号=a.药品ID  order by a.编号"),
                QStringLiteral("药品")))
            return;
    }
    // All templates end here, with the path exactly as the caller gave it; the slash conversion
    // served only to find the name.
    PrintTail(templatePath, printMode);
}

// Follows the same sequence as PrintVoucher but counts no rows, so it needs no record set from the
// caller.
void PrintPurchaseVoucher(const QString &purchaseId, const QString &amount, const QString &templatePath,
                          int printMode) {
    qint64 id = 0;
    if (!ReadRecordId(purchaseId, &id)) return;
    if (!OpenReportBridge()) return;
    const QString idText = ToText(id);
    // Data set 1 is the purchase record itself, set 2 its stock lines, tied to it by 对应ID. Any
    // failed step has already released the bridge.
    if (!AddVariable(QStringLiteral("单位名称"), appSettings().clinicName) ||
        !AddVariable(QStringLiteral("大写"), ChineseNumerals(ToNumber(amount))) ||
        !AddDataSet(1, QStringLiteral("select * from YD_Jhrk where  编号=") + idText,
                    QStringLiteral("购进记录")) ||
        !AddDataSet(2,
                    QStringLiteral("select * from YD_Spkc where  对应ID=") + idText +
                        QStringLiteral(" order by 编号"),
                    QStringLiteral("购进明细")))
        return;
    PrintTail(templatePath, printMode);
}
