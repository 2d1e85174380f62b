/*
 * Lists the stored charges whose 处方类别 is 服务收费, joined to the patient, newest 编号 first, and gives
 * the base window the listing and deleting steps it needs.
 */
#include "trade/service_charge_records_window.h"

#include "core/grid_routines.h"

using namespace Qt::StringLiterals;

namespace {
const QString kCaption = u"服务收费记录"_s;
}  // namespace

ServiceChargeRecordsWindow::ServiceChargeRecordsWindow(QWidget *parent) : CounterRecordsWindow(parent) {
    ui_.setupUi(this);
    setObjectName(u"服务收费记录"_s);
    attach(ControlsOf(ui_),
           {kCaption, kCaption, u"_明细"_s, u"服务收费"_s, u"data/Fr/POS服务收费小票.fr3"_s, u"确定要删除该条数据吗？"_s});
    // Runs here, after attach, because in the base constructor ui_ does not exist yet and a
    // virtual call would not reach this class's overrides.
    ShowTodaysRecords();
}

// The condition is pasted straight behind the where clause, so it must be empty or begin with its
// own "and".
void ServiceChargeRecordsWindow::ListServiceChargeRecords(const QString &condition) {
    FillGridFromSql(rs_,
                    u"select a.编号,b.姓名,a.就诊时间,a.服务金额,a.补偿金额,a.收费,a.收费标记 from YD_Zd a,YD_Hz b "
                    "where b.编号=a.患者ID and a.处方类别='服务收费'"_s
                        + condition + u" order by a.编号 desc"_s,
                    *ui_.高级表格_记录, u"40,80,150,100,0,80,80,80"_s, u"1,1,1,7,2,1,1"_s, u"4"_s, {});
}

RecordDelete ServiceChargeRecordsWindow::deleteRecord(qint64 id, const QString &logText) {
    return DeleteServiceRecord(conn_, id, logText);
}

void OpenServiceChargeRecordsWindow() {
    ServiceChargeRecordsWindow window;
    window.openModal();
}
