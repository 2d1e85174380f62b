/*
 * Shows the lines of one record in a grid, under the patient's name and the visit time. The opener
 * fills the shared request and then calls OpenLineDetails. The constructor does all the reading,
 * so the window shows the state at opening and isn't refreshed. Drug and service lines use the
 * same grid with different queries.
 */
#include "trade/line_details_window.h"

#include "core/db_routines.h"
#include "core/grid_routines.h"
#include "core/text_routines.h"
#include "platform/text.h"

using namespace Qt::StringLiterals;

// One object serves the whole program and keeps its values after a window closes, so a value not
// set again comes from the previous opening.
LineDetailsRequest &lineDetailsRequest() {
    static LineDetailsRequest request;
    return request;
}

LineDetailsWindow::LineDetailsWindow(QWidget *parent) : FormWindow(parent) {
    ui_.setupUi(this);
    setObjectName(u"药品明细"_s);
    connect(ui_.按钮_关闭, &QPushButton::clicked, this, &QDialog::reject);
    ConnectWindowDatabase(conn_, rs_);

    const LineDetailsRequest request = lineDetailsRequest();
    serviceLines_ = request.lineKind == u"服务收费"_s;
    // The id goes into SQL text only as a number.
    bool ok = false;
    const qint64 id = request.recordId.trimmed().toLongLong(&ok);
    const QString idText = ToText(ok && id > 0 ? id : 0);

    // Both tables must match: if the patient's record is missing, the labels keep the text they
    // have in the form.
    if (rs_.Open(u"select a.编号,b.姓名,a.就诊时间,a.诊断名称,a.处方类别,a.药品金额,a.服务金额,a.收费合计,a.补偿金额,a.医师,"
                 "a.收费,a.司药,a.科室,a.医嘱,a.收费标记,a.取药标记,a.症状,b.性别,b.出生日期,b.联系方式,b.医疗证号,b.身份证号,"
                 "b.住址,b.婚姻状况,b.民族,b.职业,b.文化,b.卡号,b.既往史,a.患者ID from YD_Zd a,YD_Hz b where a.编号="_s
                 + idText + u" and b.编号=a.患者ID"_s)
        && rs_.RecordCount() > 0) {
        ui_.标签_姓名->setText(rs_.ReadText(u"姓名"_s));
        const QDateTime time = rs_.ReadDate(u"就诊时间"_s);
        ui_.标签_就诊时间->setText(time.isValid() ? FormatDateTime(time) : QString());
    }
    // rs_ is used again for the grid query below.
    rs_.Close();

    if (serviceLines_) {
        setWindowTitle(u"服务收费"_s);
        ui_.标签_顶部标题->setText(u"服务收费"_s);
        // The patient's name is reached through YD_Zd, and the charge is worked out in the query:
        // 3 times at 20 gives 60.
        FillGridFromSql(rs_,
                        u"select a.编号,a.名称,a.日期,a.次数,a.单价,(a.次数*a.单价) as 收费,b.姓名 from YD_Zdfwmx a,YD_Hz b,"
                        "YD_Zd c where a.对应ID>0 and a.对应ID="_s
                            + idText + u" and c.编号=a.对应ID and b.编号=c.患者ID order by a.编号"_s,
                        *ui_.高级表格_方药明细, u"40,150,150,80,80,80,100"_s, u"1,1,1,2,2,2,1"_s, u"6"_s, {});
    } else {
        // 次数 3, 剂量 2 and 单价 1.5 give a 数量 of 6 and a 小计 of 9. A line whose drug is no longer in
        // YD_Yp is not listed.
        FillGridFromSql(rs_,
                        u"select a.编号,b.药品名称,b.规格,(a.次数*a.剂量) as 数量,a.单价,(a.次数*a.剂量*a.单价) as 小计,"
                        "a.用法用量,b.产地,a.药品ID,b.售价,b.单位,b.拆包单位,b.拆包单价,a.拆包 from YD_Zdypmx a,YD_Yp b "
                        "where a.对应ID="_s
                            + idText + u" and b.编号=a.药品ID order by a.编号"_s,
                        *ui_.高级表格_方药明细, u"40,150,120,40,40,60,0,260,0,0,0,0,0,0"_s,
                        u"1,1,1,2,2,2,1,1,1,1,1,1,2,1"_s, u"6"_s, {});
    }
}

LineDetailsWindow::~LineDetailsWindow() { CloseWindowDatabase(conn_, rs_); }

void OpenLineDetails(QWidget *parent) {
    LineDetailsWindow window(parent);
    window.openModal();
}
