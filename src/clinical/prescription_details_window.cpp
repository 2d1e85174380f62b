/*
 * Shows one saved visit in labels and two grids. The opener stores the visit id in a shared
 * string, which the window's default argument reads during construction. The constructor then runs
 * three queries in turn through the single record set, and the destructor closes the database.
 */
#include "clinical/prescription_details_window.h"

#include "core/db_routines.h"
#include "core/grid_routines.h"
#include "core/text_routines.h"

using namespace Qt::StringLiterals;

QString &prescriptionDetailsVisitId() {
    static QString id;
    return id;
}

PrescriptionDetailsWindow::PrescriptionDetailsWindow(const QString &visitId, QWidget *parent)
    : FormWindow(parent) {
    ui_.setupUi(this);
    setObjectName(u"处方详情"_s);
    ConnectWindowDatabase(conn_, rs_);
    // The id enters the grids' SQL text as a number; a text that is none shows an empty visit.
    const qint64 id = std::max<qint64>(0, visitId.trimmed().toLongLong());
    // Text such as "abc" converts to 0 and "-5" is clamped to 0, so only digits reach the
    // concatenated SQL.
    const QString idText = QString::number(id);

    if (rs_.Open(
            u"select a.就诊时间,b.姓名,a.诊断名称,a.症状 from YD_Zd a,YD_Hz b where a.编号=? and b.编号=a.患者ID"_s,
            {id}) &&
        rs_.RecordCount() > 0) {
        const QDateTime time = rs_.ReadDate(u"就诊时间"_s);
        ui_.标签_姓名->setText(rs_.ReadText(u"姓名"_s));
        ui_.标签_就诊时间->setText(time.isValid() ? FormatDateTime(time) : QString());
        ui_.标签_诊断名称->setText(rs_.ReadText(u"诊断名称"_s));
        ui_.标签_症状->setText(rs_.ReadText(u"症状"_s));
    }
    // The grid fills below reuse this record set, so the header query is closed first.
    rs_.Close();

    // Dose 10, 3 times, at 0.5 gives a subtotal of 15. The inner join omits lines whose drug is no
    // longer in YD_Yp.
    FillGridFromSql(
        rs_,
        u"select a.编号,b.药品名称,a.拆包,a.数量,a.次数,a.单价,(a.剂量*a.次数*a.单价) as "
        u"小计,a.用法用量,b.产地,"
        "a.药品ID,b.售价,b.单位,b.拆包单位,b.拆包单价,b.规格 from YD_Zdypmx a,YD_Yp b where a.对应ID="_s +
            idText + u" and b.编号=a.药品ID  order by a.编号"_s,
        *ui_.高级表格_方药明细, u"40,150,40,40,40,40,60,150,160,0,0,0,0,0,0"_s,
        u"1,1,1,2,2,2,2,1,1,1,1,1,1,2,1"_s, u"7"_s, {});
    FillGridFromSql(
        rs_,
        u"select 编号,名称,次数,单价,(次数*单价) as 小计,补偿比例 from YD_Zdfwmx where 对应ID="_s + idText +
            u"  order by 编号"_s,
        *ui_.高级表格_服务明细, u"40,150,80,80,80,0"_s, u"1,1,2,2,2,2"_s, u"5"_s, {});
    // Nothing offers the reuse: the window only shows the visit.
    ui_.按钮2->setVisible(false);
    connect(ui_.按钮1, &QPushButton::clicked, this, &QDialog::accept);
}

PrescriptionDetailsWindow::~PrescriptionDetailsWindow() {
    CloseWindowDatabase(conn_, rs_);
}

int OpenPrescriptionDetails(const QString &visitId) {
    // Must precede the construction below, which takes the id from this string.
    prescriptionDetailsVisitId() = visitId;
    PrescriptionDetailsWindow window;
    return window.openModal();
}
