/*
 * Lists and deletes either retail sales or returns to the supplier, depending on
 * RetailRecordsMode() at construction. CounterRecordsWindow receives the controls and texts
 * through attach, while this class supplies the query and the delete call. Both use recordKind(),
 * so they work on the same kind of record.
 */
#include "trade/retail_records_window.h"

#include "core/grid_routines.h"
#include "core/window_modes.h"
#include "platform/text.h"

using namespace Qt::StringLiterals;

namespace {
const QString kSaleRecords = u"药品零售记录"_s;
const QString kReturnRecords = u"购进退货记录"_s;
}  // namespace

RetailRecordsWindow::RetailRecordsWindow(QWidget *parent) : CounterRecordsWindow(parent) {
    ui_.setupUi(this);
    setObjectName(u"零售记录"_s);
    // A mode other than the returns' text falls back to sales.
    mode_ = RetailRecordsMode() == kReturnRecords ? kReturnRecords : kSaleRecords;
    attach(ControlsOf(ui_), {mode_, mode_ + u"记录"_s, u"_查看处方详情"_s, u"药品"_s, u"data/Fr/POS小票.fr3"_s,
                             u"删除记录将视为购进入库，药品库存增加，资金余额减少。\r\n确定要删除该条数据吗？"_s});
    ShowTodaysRecords();
}

QString RetailRecordsWindow::recordKind() const {
    return mode_ == kReturnRecords ? u"购进退货"_s : u"药品零售"_s;
}

// The condition is appended to the where clause as it is, so it must start with " and" and use the
// aliases a and b. A record whose 患者ID matches no YD_Hz row is not listed.
void RetailRecordsWindow::ListRetailRecords(const QString &condition) {
    const QString timeColumn = mode_ == kReturnRecords ? u"(a.就诊时间) as 时间"_s : u"a.就诊时间"_s;
    FillGridFromSql(rs_,
                    u"select a.编号,b.姓名,"_s + timeColumn
                        + u",a.药品金额,a.补偿金额,a.收费,a.收费标记,a.取药标记 from YD_Zd a,YD_Hz b where b.编号=a.患者ID "
                          "and a.处方类别="_s
                        + SqlDialect::quote(recordKind()) + condition + u" order by a.编号 desc"_s,
                    *ui_.高级表格_记录, u"40,80,150,100,100,80,80,80"_s, u"1,1,1,2,2,1,1,1"_s, u"4,5"_s, {});
}

RecordDelete RetailRecordsWindow::deleteRecord(qint64 id, const QString &logText) {
    return DeleteRetailRecord(conn_, id, recordKind(), logText);
}

// The mode must be set before this call, because the constructor reads it.
void OpenRetailRecordsWindow() {
    RetailRecordsWindow window;
    window.openModal();
}
