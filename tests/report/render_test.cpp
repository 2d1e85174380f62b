// The six shipped templates printed for real: driver, bridge and report library, on SQLite and
// PostgreSQL data, exported to PDF from the preview and read back with pdftotext.

#include "core/print_driver.h"
#include "platform/chinese_numerals.h"
#include "platform/com/com_object.h"
#include "report/report_test_support.h"

#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

// The calls of the prescription print (the save of the prescribing window): two variables and
// the visit and its 处方 lines as Ado1 and Ado2.
void PrintPrescriptionForTest(qint64 visit, const QString &total, const QString &templatePath) {
    // A failed ASSERT leaves this helper, not the test that called it; the test then goes on to
    // its own checks.
    ASSERT_EQ(OpenReportBridge(), 1);
    // The arguments are variants that refer to n and v, so both must live until Call returns and
    // are cleared only afterwards.
    auto variable = [](const QString &name, const QString &value) {
        com::VARIANT n = com::MakeText(name), v = com::MakeText(value);
        std::vector<com::VARIANT> args = {com::RefVariant(&n), com::RefVariant(&v)};
        EXPECT_TRUE(ReportBridge().Call(u"添加变量"_s, args)) << ReportBridge().lastError().toStdString();
        com::VariantClear(&n);
        com::VariantClear(&v);
    };
    // Here the texts are passed by value. They are cleared once each, through the four named
    // variants and not through args; the two numbers own nothing that needs clearing.
    auto dataSet = [](int number, const QString &sql, const QString &alias) {
        com::VARIANT s = com::MakeText(sql), a = com::MakeText(alias), k = com::MakeText({}),
                     m = com::MakeText({});
        std::vector<com::VARIANT> args = {com::MakeI2(int16_t(number)), s, a, com::MakeI2(0), k, m};
        EXPECT_TRUE(ReportBridge().Call(u"添加动态数据"_s, args)) << ReportBridge().lastError().toStdString();
        for (com::VARIANT *v : {&s, &a, &k, &m})
            com::VariantClear(v);
    };
    // Made from an integer, so what is joined into the SQL below consists of digits.
    const QString id = QString::number(visit);
    variable(u"单位名称"_s, appSettings().clinicName);
    // 41.25 becomes 肆拾壹元贰角伍分, and 87.5 becomes 捌拾柒元伍角.
    variable(u"大写"_s, ChineseNumerals(total.toDouble()));
    // The adjacent literals become one before the id is added, so a name split over two lines,
    // such as b. and 身份证号, is whole in the query. The join to the patient gives one row for the
    // visit.
    dataSet(1,
            u"select "
            u"a.编号,b.姓名,a.就诊时间,a.诊断名称,a.处方类别,a.药品金额,a.服务金额,a.收费合计,a.补偿金额,a."
            u"医师,a.收费,a.司药,"
            "a.科室,a.医嘱,a.收费标记,a.取药标记,a.症状,b.性别,b.年龄,b.出生日期,b.联系方式,b.医疗证号,b."
            "身份证号,b.住址,b.婚姻状况,"
            "b.民族,b.职业,b.文化,b.卡号,b.既往史 from YD_Zd a,YD_Hz b where a.编号="_s +
                id + u" and b.编号=a.患者ID "_s,
            u"Ado1"_s);
    // The subtotal is computed in the query as 剂量*次数*单价. Lines of another 类别 than 处方 are left out,
    // and the order by 编号 fixes the sequence in which the template gets the drugs.
    dataSet(2,
            u"select a.编号,b.药品名称,a.拆包,a.数量,a.单价,(a.剂量*a.次数*a.单价) as "
            u"小计,a.用法用量,b.产地,a.药品ID,b.售价,"
            "a.单位,a.剂量,a.次数,b.拆包单位,b.拆包单价,b.规格 from YD_Zdypmx a,YD_Yp b where a.对应ID="_s +
                id + u" and a.类别='处方' and b.编号=a.药品ID  order by a.编号"_s,
            u"Ado2"_s);
    com::VARIANT path = com::MakeText(templatePath), printer = com::MakeText({});
    std::vector<com::VARIANT> args = {path, com::MakeI2(0), printer};
    EXPECT_TRUE(ReportBridge().Call(u"打印尾"_s, args));
    com::VariantClear(&path);
    com::VariantClear(&printer);
    // Must come after 打印尾: releasing the bridge closes the report that OpenReportBridge opened.
    ReportBridge().Release();
}

} // namespace

// Runs the prints of the driver tests against the real report library and checks the text of the
// exported pages instead of a call log.
class RenderTest : public ReportTest {
  protected:
    void SetUp() override {
        ReportTest::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function alone, so it has to
        // be checked here before going on.
        if (IsSkipped() || HasFatalFailure()) return;
        UseLibrary(Library::Real);
    }

    // Call this before printing: it prepares the export for the preview that the print will open,
    // and returns the path of the PDF to be read afterwards.
    QString ExportNextPreview(const QString &name) { return printing::ExportNextPreview(folder, ui, name); }

    QString Rendered(const QString &pdf) {
        // A fatal assertion is not possible in a function that returns a value, so a missing file
        // is recorded and the reading goes on.
        EXPECT_TRUE(QFileInfo(pdf).isFile()) << pdf.toStdString();
        const QByteArray keep = qgetenv("CLINIC_REPORT_OUTPUT"); // to look at the pages by hand
        if (!keep.isEmpty()) {
            // Both databases export under the same file names; the prefix keeps their copies
            // apart.
            const QString copy = QString::fromLocal8Bit(keep) + u'/' +
                                 (isPostgres() ? u"pg-"_s : u"sqlite-"_s) + QFileInfo(pdf).fileName();
            // QFile::copy does not overwrite, so a copy from an earlier run has to go first.
            QFile::remove(copy);
            QFile::copy(pdf, copy);
        }
        return PdfText(pdf);
    }

    static void ExpectAll(const QString &text, const QStringList &wanted) {
        // pdftotext keeps a line's words apart by spaces of its own choosing.
        QString flat = text;
        // Spaces are removed from both sides, so "2024-03-05 09:30" and "2024-03-0509:30" are
        // equal. Line breaks stay: each wanted text must stand on one line of the output. The
        // order of the texts on the page is not checked.
        flat.remove(u' ');
        for (const QString &w : wanted) {
            QString compact = w;
            compact.remove(u' ');
            EXPECT_TRUE(flat.contains(compact)) << "missing: " << w.toStdString() << "\n"
                                                << text.toStdString();
        }
    }
};

TEST_P(RenderTest, RetailReceiptShowsTheClinicTheLinesAndTheAmountInWords) {
    const QString pdf = ExportNextPreview(u"POS小票"_s);
    PrintVoucher(QString::number(ids.retail), u"张三"_s, u"49.80"_s, TemplatePath(u"POS小票.fr3"_s), nullptr,
                 rs, 0);
    EXPECT_TRUE(ui.messages().empty()) << ui.lastMessage().toStdString();
    // The template formats the numbers: the subtotal the library receives as 37 appears as 37.00,
    // and 37.00 + 12.80 gives the total of 49.80.
    ExpectAll(Rendered(pdf), {u"岚溪中西医诊所"_s, u"零售小票"_s, u"地址：岚溪镇中心街18号"_s,
                              u"电话：0571-88886666"_s, u"单号：%1"_s.arg(ids.retail), u"收银员：3"_s,
                              u"顾客：张三"_s, u"阿莫西林胶囊"_s, u"0.25g×24粒"_s, u"华北制药"_s, u"2盒"_s,
                              u"18.50"_s, u"37.00"_s, u"用法：一次2粒，一日3次"_s, u"小儿氨酚黄那敏颗粒"_s,
                              u"12.80"_s, u"品种数：2"_s, u"合计：¥49.80"_s, u"大写：肆拾玖元捌角"_s});
}

TEST_P(RenderTest, ServiceReceiptShowsEveryServiceLine) {
    const QString pdf = ExportNextPreview(u"POS服务收费小票"_s);
    PrintVoucher(QString::number(ids.service), u"张三"_s, u"25"_s, TemplatePath(u"POS服务收费小票.fr3"_s),
                 nullptr, rs, 0);
    EXPECT_TRUE(ui.messages().empty()) << ui.lastMessage().toStdString();
    // Two injections at 5.00 and one dressing change at 15.00 make the 25.00 that is passed in as
    // "25".
    ExpectAll(Rendered(pdf), {u"岚溪中西医诊所"_s, u"单号：%1"_s.arg(ids.service), u"收银员：3"_s,
                              u"顾客：张三"_s, u"电话：0571-88886666"_s, u"服务收费小票"_s, u"1.静脉注射费"_s,
                              u"×2"_s, u"5.00"_s, u"2.换药费"_s, u"15.00"_s, u"2024-03-0509:40"_s,
                              u"项目数：2"_s, u"合计：¥25.00"_s, u"大写：贰拾伍元整"_s});
}

TEST_P(RenderTest, InvoiceShowsThePatientTheVisitAndEveryDrugLine) {
    const QString pdf = ExportNextPreview(u"发票"_s);
    PrintVoucher(QString::number(ids.western), u"张三"_s, u"41.25"_s, TemplatePath(u"发票.fr3"_s), nullptr,
                 rs, 0);
    EXPECT_TRUE(ui.messages().empty()) << ui.lastMessage().toStdString();
    // "12粒18.509.25" is three neighbouring columns without their spaces: 12粒, the box price 18.50
    // and the subtotal 9.25, which is 12/24 of 18.50. Checking them as one text proves that they
    // stand side by side in the same row.
    ExpectAll(Rendered(pdf), {u"岚溪中西医诊所"_s,
                              u"地址：岚溪镇中心街18号"_s,
                              u"付款人：张三"_s,
                              u"门诊收费票据"_s,
                              u"门诊号：%1"_s.arg(ids.western),
                              u"就诊时间：2024-03-0509:30"_s,
                              u"姓名：张三"_s,
                              u"性别：男"_s,
                              u"身份证号：330101198903120011"_s,
                              u"既往史：高血压"_s,
                              u"诊断：急性上呼吸道感染"_s,
                              u"医嘱：多饮水，注意休息"_s,
                              u"阿莫西林胶囊"_s,
                              u"12粒18.509.25"_s,
                              u"布洛芬缓释胶囊"_s,
                              u"22.00"_s,
                              u"品种数：2"_s,
                              u"实收金额：¥41.25"_s,
                              u"金额大写：肆拾壹元贰角伍分"_s,
                              u"收银工号：3"_s,
                              u"第1页共1页"_s});
}

TEST_P(RenderTest, PurchaseVoucherShowsTheSupplierAndEveryBatch) {
    const QString pdf = ExportNextPreview(u"购进凭证"_s);
    PrintPurchaseVoucher(QString::number(ids.purchase), u"600"_s, TemplatePath(u"购进凭证.fr3"_s), 0);
    EXPECT_TRUE(ui.messages().empty()) << ui.lastMessage().toStdString();
    // The amount payable, 640.00, comes from the data, while the amount paid is the 600 given to
    // the print. The words follow the amount paid.
    ExpectAll(Rendered(pdf), {u"岚溪中西医诊所"_s, u"药品购进凭证"_s, u"供应商：华东医药股份有限公司"_s,
                              u"购进日期：2024-03-01"_s, u"票据编号：FP20240301"_s, u"H231201"_s,
                              u"B231115"_s, u"2025-11-30"_s, u"布洛芬缓释胶囊"_s, u"应付金额：640.00"_s,
                              u"实付金额：¥600.00"_s, u"大写：陆佰元整"_s});
}

TEST_P(RenderTest, WesternPrescriptionShowsThePatientAndEveryDrug) {
    const QString pdf = ExportNextPreview(u"chufang"_s);
    // This print does not go through PrintVoucher: the helper makes the bridge calls itself and
    // names the data sets Ado1 and Ado2.
    PrintPrescriptionForTest(ids.western, u"41.25"_s, TemplatePath(u"chufang.fr3"_s));
    EXPECT_TRUE(ui.messages().empty()) << ui.lastMessage().toStdString();
    ExpectAll(Rendered(pdf), {u"岚溪中西医诊所"_s, u"处方笺"_s, u"西药处方"_s, u"姓名：张三"_s,
                              u"临床诊断：急性上呼吸道感染"_s, u"Rp."_s, u"1.阿莫西林胶囊"_s, u"×12粒"_s,
                              u"用法：口服，一次2粒，一日3次"_s, u"2.布洛芬缓释胶囊"_s, u"合计：41.25"_s,
                              u"金额大写：肆拾壹元贰角伍分"_s, u"医师：李医生"_s, u"司药：赵司药"_s});
}

TEST_P(RenderTest, HerbalPrescriptionShowsEveryHerbAndTheDoseCount) {
    const QString pdf = ExportNextPreview(u"chufang_zy"_s);
    PrintPrescriptionForTest(ids.herbal, u"87.5"_s, TemplatePath(u"chufang_zy.fr3"_s));
    EXPECT_TRUE(ui.messages().empty()) << ui.lastMessage().toStdString();
    // The total is passed as "87.5" and printed with two decimals. Each herb is expected together
    // with its weight, so a weight next to the wrong herb fails.
    ExpectAll(Rendered(pdf),
              {u"岚溪中西医诊所"_s, u"中药处方笺"_s, u"中药处方"_s, u"当归10g"_s, u"黄芪15g"_s, u"炙甘草6g"_s,
               u"白术12g"_s, u"共7剂"_s, u"合计：87.50"_s, u"金额大写：捌拾柒元伍角"_s});
}

// The expected texts are the same for each database, so a difference in how one of them returns
// dates or numbers shows up as a failure.
INSTANTIATE_TEST_SUITE_P(Databases, RenderTest, AllDatabases(), DatabaseName);
