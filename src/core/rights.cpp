/*
 * Decides whether the logged-in account may do an operation, writes the operation log, and builds
 * the list of fixed right names. RightAllowed is the pure test on the rights texts it is given;
 * CheckRight feeds it the account held in appSettings() and adds the refusal message. The
 * account's rights must therefore be in appSettings() before a check can succeed. The name list is
 * composed once and then shared by reference.
 */
#include "core/rights.h"

#include "core/settings.h"
#include "core/text_routines.h"
#include "platform/db/db_connection.h"
#include "platform/host.h"

using namespace Qt::StringLiterals;

// 全部权限 is tested first, so it also allows an empty operation name, which is refused otherwise.
// Items are compared exactly and not trimmed: "药品零售, 药品购进" with a space after the comma does not
// allow "药品购进".
bool RightAllowed(const QString &operation, const QString &rights, const QString &allRights) {
    if (allRights == u"是"_s) return true;
    if (operation.isEmpty()) return false;
    const QStringList items = rights.split(u',', Qt::SkipEmptyParts);
    return items.contains(operation);
}

bool CheckRight(const QString &operation) {
    const AppSettings &app = appSettings();
    if (RightAllowed(operation, app.rights, app.allRights)) return true;
    MessageBox(u"您没有该项的操作权限！"_s, u"操作受限"_s, MessageIcon::Error);
    return false;
}

bool CheckAllRights() {
    if (appSettings().allRights == u"是"_s) return true;
    MessageBox(u"您没有该项的操作权限！"_s, u"操作受限"_s, MessageIcon::Error);
    return false;
}

bool WriteOperationLog(const QString &text, DbConnection &connection) {
    // The three values are bound to the placeholders in column order, so quotes in the text need
    // no escaping. The time is stored as the text FormatDateTime gives.
    return connection.Execute(u"insert into _Recording(时间,操作员,操作项目) values(?,?,?)"_s,
                              {FormatDateTime(), appSettings().account, text});
}

namespace {

// Joins each head with each suffix, the heads in the outer loop so that one window's names stay
// together: heads A, B with suffixes _x, _y give A_x, A_y, B_x, B_y.
QStringList Composed(const QStringList &heads, const QStringList &suffixes) {
    QStringList names;
    for (const QString &head : heads)
        for (const QString &suffix : suffixes)
            names << head + suffix;
    return names;
}

QStringList BuildFixedRightNames() {
    QStringList names = {
        // The menus.
        u"系统选项"_s,
        u"账号管理"_s,
        u"药品字典"_s,
        u"患者管理"_s,
        u"服务项目"_s,
        u"下拉参数"_s,
        u"自动化编辑"_s,
        u"诊断记录_新增处方"_s,
        u"诊断记录"_s,
        u"药品零售"_s,
        u"药品零售记录"_s,
        u"销售退货"_s,
        u"销售退货记录"_s,
        u"服务收费"_s,
        u"服务收费记录"_s,
        u"药品购进"_s,
        u"药品购进记录"_s,
        u"购进退货"_s,
        u"购进退货记录"_s,
        u"药品库存"_s,
        u"药品销售统计"_s,
        u"服务项目统计"_s,
        u"药品利润统计"_s,
        u"资金变动"_s,
        u"维护_初始数据"_s,
        u"维护_数据库备份"_s,
        u"维护_数据库恢复"_s,
        u"维护_数据压缩"_s,
        u"数据迁升"_s,
        u"维护_操作记录"_s,
        // Diagnosis records.
        u"诊断记录_打印"_s,
        u"诊断记录_打印处方"_s,
        u"诊断记录_附件"_s,
        u"诊断记录_处方详情"_s,
        u"诊断记录_导出"_s,
        u"诊断记录_修改处方"_s,
        u"诊断记录_删除"_s,
        u"诊断记录_收费"_s,
        u"诊断记录_取药"_s,
        u"打印发票"_s,
        // Statistics, stock and funds.
        u"药品销售统计_查询"_s,
        u"药品销售统计_导出"_s,
        u"药品销售统计_打印"_s,
        u"药品利润统计_查询"_s,
        u"药品利润统计_导出"_s,
        u"药品利润统计_打印"_s,
        u"服务收费统计_查询"_s,
        u"服务收费统计_导出"_s,
        u"服务收费统计_打印"_s,
        u"药品库存_打印"_s,
        u"药品库存_导出"_s,
        u"资金变动_打印"_s,
        u"资金变动_导出"_s,
        // Dropdown values.
        u"常用数值_添加"_s,
        u"常用数值_删除"_s,
        u"常用数值_修改"_s,
    };
    // The work windows' actions, by the mode or caption they run under.
    names << Composed({u"药品零售"_s, u"购进退货"_s, u"服务收费"_s}, {u"_收款"_s, u"_打印小票"_s});
    // The append order is the order of the rows in the rights window, so moving a line here moves
    // its rows there.
    names << Composed({u"药品购进"_s, u"销售退货"_s}, {u"_保存"_s, u"_添加"_s});
    names << Composed({u"药品零售记录"_s, u"购进退货记录"_s, u"服务收费记录"_s},
                      {u"_明细"_s, u"_删除"_s, u"_导出"_s, u"_打印"_s, u"_打印小票"_s});
    names << Composed({u"药品购进记录"_s, u"销售退货记录"_s}, {u"_删除"_s, u"记录_导出"_s, u"记录_打印"_s});
    return names;
}

} // namespace

const QStringList &FixedRightNames() {
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const QStringList names = BuildFixedRightNames();
    return names;
}
