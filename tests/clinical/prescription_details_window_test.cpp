// 处方详情: one saved visit, read-only.

#include "clinical/clinical_fixture.h"
#include "clinical/prescription_details_window.h"
#include "platform/grid/grid_control.h"

using namespace Qt::StringLiterals;

// Writes one visit with its drug and service lines straight into the tables, then opens the
// details window on it and reads the labels and grids back. The visit id reaches the window either
// through the shared prescriptionDetailsVisitId(), which has to be set before the window is built,
// or as a constructor argument. The expected amounts follow from the inserted rows, so changing a
// helper's values changes them too.
class PrescriptionDetailsTest : public ClinicalTest {
  protected:
    qint64 addVisit() {
        EXPECT_TRUE(conn.Execute(
            u"insert into YD_Zd(患者ID,就诊时间,诊断名称,症状,处方类别) values(?,?,?,?,'中药处方')"_s,
            {clinic.patient, u"2024-03-05 09:30:00"_s, u"脾胃虚弱"_s, u"乏力"_s}));
        return conn.lastInsertId(u"YD_Zd"_s);
    }
    void addLine(qint64 visit, const ClinicDrug &drug, const QString &kind, double quantity, double dose,
                 int times, double price) {
        EXPECT_TRUE(conn.Execute(
            u"insert into YD_Zdypmx(对应ID,药品ID,库存ID,拆包,数量,剂量,次数,单价,用法用量,类别) "
            "values(?,?,?,'是',?,?,?,?,'水煎服',?)"_s,
            {visit, drug.id, drug.batch, quantity, dose, times, price, kind}));
    }
    // The last row holds the totals only when the list has lines; on an empty list it would be the
    // header.
    static QString lastRow(const GridControl &grid, int column) {
        return grid.CellText(grid.RowCount() - 1, column);
    }
};

TEST_P(PrescriptionDetailsTest, TheVisitShowsItsPatientItsLinesAndTheirTotals) {
    const qint64 visit = addVisit();
    addLine(visit, clinic.danggui, u"处方"_s, 10, 10, 7, 0.35);
    // A line of another kind on the visit is shown too.
    addLine(visit, clinic.amoxicillin, u"药品零售"_s, 12, 0.5, 1, 20);
    ASSERT_TRUE(conn.Execute(
        u"insert into YD_Zdfwmx(对应ID,名称,次数,单价,补偿比例) values(?,'诊查费',2,10,0)"_s, {visit}));
    ASSERT_TRUE(conn.Execute(
        u"insert into YD_Zdfwmx(对应ID,名称,次数,单价,补偿比例) values(?,'注射费',1,5,50)"_s, {visit}));

    prescriptionDetailsVisitId() = QString::number(visit);
    PrescriptionDetailsWindow w;
    EXPECT_EQ(w.objectName(), u"处方详情"_s);
    EXPECT_EQ(w.ui().标签_姓名->text(), u"张三"_s);
    EXPECT_EQ(w.ui().标签_就诊时间->text(), u"2024-03-05 09:30:00"_s);
    EXPECT_EQ(w.ui().标签_诊断名称->text(), u"脾胃虚弱"_s);
    EXPECT_EQ(w.ui().标签_症状->text(), u"乏力"_s);
    const GridControl &drugs = *w.ui().高级表格_方药明细;
    EXPECT_EQ(column(drugs, 1), QStringList({u"当归"_s, u"阿莫西林胶囊"_s}));
    // A subtotal is dose × times × price: 10 × 7 × 0.35 = 24.5 and 0.5 × 1 × 20 = 10. The quantity
    // of 12 on the second line plays no part.
    EXPECT_EQ(column(drugs, 6), QStringList({u"24.5"_s, u"10"_s}));
    EXPECT_EQ(lastRow(drugs, 6), u"34.5"_s);
    EXPECT_EQ(drugs.ColumnWidth(9), 0);
    const GridControl &services = *w.ui().高级表格_服务明细;
    EXPECT_EQ(column(services, 1), QStringList({u"诊查费"_s, u"注射费"_s}));
    // 2 × 10 + 1 × 5 = 25; the 补偿比例 of 50 on the second service takes nothing off.
    EXPECT_EQ(lastRow(services, 4), u"25"_s);
    // The window is never shown here, so isVisible() would be false for any button; isVisibleTo
    // tells whether this one is itself hidden.
    EXPECT_FALSE(w.ui().按钮2->isVisibleTo(&w));
    EXPECT_EQ(w.ui().按钮1->text(), u"关闭"_s);
}

TEST_P(PrescriptionDetailsTest, AVisitWithoutLinesOrAVisitThatIsGoneShowsEmptyLists) {
    struct Case {
        const char *what;
        QString id;
        QString name;
    };
    const qint64 visit = addVisit();
    // The last id would match the saved visit if it were joined into the SQL as text; the empty
    // name shows that it matches nothing.
    const Case cases[] = {
        {"no lines", QString::number(visit), u"张三"_s},
        {"deleted visit", QString::number(visit + 100), {}},
        {"not a number", u"1 or 1=1"_s, {}},
    };
    for (const Case &c : cases) {
        PrescriptionDetailsWindow w(c.id);
        EXPECT_EQ(w.ui().标签_姓名->text(), c.name) << c.what;
        EXPECT_EQ(w.ui().高级表格_方药明细->RowCount(), 1) << c.what << ": the header row only";
        EXPECT_EQ(w.ui().高级表格_方药明细->CellText(0, 1), u"药品名称"_s) << c.what;
        EXPECT_EQ(w.ui().高级表格_服务明细->RowCount(), 1) << c.what;
    }
}

TEST_P(PrescriptionDetailsTest, TheOpenerStoresTheIdAndTheCloseButtonClosesTheWindow) {
    const qint64 visit = addVisit();
    bool closed = false;
    // The handler must be registered before the opener runs, because it acts on the dialog while
    // that call is still in progress.
    ui.onModal(u"处方详情"_s, [&](QDialog &dialog) {
        auto &w = dynamic_cast<PrescriptionDetailsWindow &>(dialog);
        EXPECT_EQ(w.ui().标签_诊断名称->text(), u"脾胃虚弱"_s);
        w.ui().按钮1->click();
        closed = !w.isVisible();
        return w.result();
    });
    EXPECT_EQ(OpenPrescriptionDetails(QString::number(visit)), int(QDialog::Accepted));
    EXPECT_TRUE(closed);
    EXPECT_EQ(prescriptionDetailsVisitId(), QString::number(visit));
}

INSTANTIATE_TEST_SUITE_P(Databases, PrescriptionDetailsTest, AllDatabases(), DatabaseName);
