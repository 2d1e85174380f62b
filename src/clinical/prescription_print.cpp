/*
 * Hands a visit to the report bridge: two variables, two data sets given as SQL text, then the
 * print call with template and mode. The bridge must be opened first and is released at the end,
 * or at once by the helper that checks a failed call. Since the SQL is passed as text, the visit
 * id is parsed to a positive number before it is joined in.
 */
#include "clinical/prescription_print.h"

#include "core/print_driver.h"
#include "core/settings.h"
#include "platform/chinese_numerals.h"
#include "platform/com/com_object.h"
#include "platform/host.h"
#include "platform/run_directory.h"
#include "platform/text.h"

#include <vector>

using namespace Qt::StringLiterals;
using namespace com;

namespace {

// A variant owned for the length of one call.
struct OwnedVariant {
    VARIANT value;
    explicit OwnedVariant(VARIANT v) : value(v) {}
    ~OwnedVariant() { VariantClear(&value); }
    // Copying is barred because two owners would clear the same variant twice.
    OwnedVariant(const OwnedVariant &) = delete;
    OwnedVariant &operator=(const OwnedVariant &) = delete;
};

// A failed call ends the print: the bridge's reason is shown and the object let go.
bool Called(bool ok) {
    if (ok) return true;
    // Taken before Release, while the bridge that holds the reason is still there.
    const QString reason = ReportBridge().lastError();
    if (!reason.isEmpty()) MessageBox(reason, u"错误"_s, MessageIcon::Error);
    ReportBridge().Release();
    return false;
}

bool AddVariable(const QString &name, const QString &value) {
    OwnedVariant n(MakeText(name)), v(MakeText(value));
    // These entries only refer to n and v, which therefore have to live until the call has
    // returned.
    std::vector<VARIANT> arguments = {RefVariant(&n.value), RefVariant(&v.value)};
    return Called(ReportBridge().Call(u"添加变量"_s, arguments));
}

bool AddDataSet(int16_t number, const QString &sql, const QString &alias) {
    OwnedVariant s(MakeText(sql)), a(MakeText(alias)), key(MakeText({})), master(MakeText({}));
    // The vector holds plain copies of the variants and clears none of them; the OwnedVariant
    // objects stay the owners.
    std::vector<VARIANT> arguments = {MakeI2(number), s.value, a.value, MakeI2(0), key.value, master.value};
    return Called(ReportBridge().Call(u"添加动态数据"_s, arguments));
}

} // namespace

QString PrescriptionTemplateName(const QString &kind) {
    return kind == u"西药处方"_s ? u"chufang.fr3"_s : u"chufang_zy.fr3"_s;
}

QString PrescriptionTemplatePath(const QString &kind) {
    return ProgramPath(u"data/Fr/"_s + PrescriptionTemplateName(kind));
}

void PrintPrescription(const QString &visitId, const QString &total, const QString &templatePath,
                       int printMode) {
    // The id enters the bridge's SQL text: a number, never the caller's text as it is.
    bool ok = false;
    // " 12 " is accepted as 12, while "12a", "0" and an empty text end in the message below.
    const qint64 id = visitId.trimmed().toLongLong(&ok);
    if (!ok || id <= 0) {
        MessageBox(u"单据编号“%1”无效，不能打印！"_s.arg(visitId), u"错误"_s, MessageIcon::Error);
        return;
    }
    if (OpenReportBridge() != 1) return;
    const QString idText = ToText(id);
    // The chain stops at the first failure. Called has by then shown the reason and released the
    // bridge, so a bare return is enough.
    if (!AddVariable(u"单位名称"_s, appSettings().clinicName) ||
        !AddVariable(u"大写"_s, ChineseNumerals(ToNumber(total))) ||
        !AddDataSet(
            1,
            u"select "
            u"a.编号,b.姓名,a.就诊时间,a.诊断名称,a.处方类别,a.药品金额,a.服务金额,a.收费合计,a.补偿金额,"
            "a.医师,a.收费,a.司药,a.科室,a.医嘱,a.收费标记,a.取药标记,a.症状,b.性别,b.年龄,b.出生日期,b."
            "联系方式,"
            "b.医疗证号,b.身份证号,b.住址,b.婚姻状况,b.民族,b.职业,b.文化,b.卡号,b.既往史 from YD_Zd a,YD_Hz "
            "b "
            "where a.编号="_s +
                idText + u" and b.编号=a.患者ID "_s,
            u"Ado1"_s)
        // 小计 is what the line was charged, as the window totals it.
        ||
        !AddDataSet(
            2,
            u"select a.编号,b.药品名称,a.拆包,a.数量,a.单价,(a.剂量*a.次数*a.单价) as 小计,a.用法用量,b.产地,"
            "a.药品ID,b.售价,a.单位,a.剂量,a.次数,b.拆包单位,b.拆包单价,b.规格 from YD_Zdypmx a,YD_Yp b "
            "where a.对应ID="_s +
                idText + u" and a.类别='处方' and b.编号=a.药品ID  order by a.编号"_s,
            u"Ado2"_s))
        return;
    OwnedVariant path(MakeText(templatePath)), printer(MakeText({}));
    std::vector<VARIANT> arguments = {path.value, MakeI2(int16_t(printMode)), printer.value};
    if (!Called(ReportBridge().Call(u"打印尾"_s, arguments))) return;
    // The release for the successful print; failed calls were released in Called.
    ReportBridge().Release();
}
