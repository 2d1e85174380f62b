/*
 * Prepares a program folder and a small clinic with fixed figures for the report tests. SetUp
 * builds on the database fixture: it saves and replaces the clinic settings, installs the bridge
 * and templates, links the fake library and then inserts the rows. The keys of the new rows are
 * kept in ids, through which tests name the voucher to print. A test may switch libraries later,
 * and with the fake it can read back the logged calls. TearDown restores the settings before the
 * database goes.
 */
#include "report/report_test_support.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace {

// The price is for one unit and splitPrice for one splitUnit, with splitCount pieces to the unit.
// The first drug costs 18.5 a box of 24 and 0.8 a piece, which is not simply 18.5 / 24. The herbs
// are sold by the gram, so both prices agree and the count is 1.
struct Drug {
    QString name, spec, unit, origin;
    double price;
    int splitCount;
    QString splitUnit;
    double splitPrice;
    QString kind;
};

// SeedClinic picks drugs by their position here: 0 to 2 are Western, 3 to 6 are herbs. Inserting a
// drug in the middle would shift the seeded lines to other drugs.
const Drug drugs[] = {
    {u"阿莫西林胶囊"_s, u"0.25g×24粒"_s, u"盒"_s, u"华北制药"_s, 18.5, 24, u"粒"_s, 0.8, u"西药"_s},
    {u"小儿氨酚黄那敏颗粒（儿童感冒冲剂）"_s, u"6g×10袋"_s, u"盒"_s, u"哈药集团三精制药有限公司"_s, 12.8, 10,
     u"袋"_s, 1.3, u"西药"_s},
    {u"布洛芬缓释胶囊"_s, u"0.3g×20粒"_s, u"盒"_s, u"中美天津史克"_s, 22, 20, u"粒"_s, 1.1, u"西药"_s},
    {u"当归"_s, u"片"_s, u"g"_s, u"甘肃岷县"_s, 0.35, 1, u"g"_s, 0.35, u"中药"_s},
    {u"黄芪"_s, u"片"_s, u"g"_s, u"内蒙古"_s, 0.28, 1, u"g"_s, 0.28, u"中药"_s},
    {u"炙甘草"_s, u"片"_s, u"g"_s, u"宁夏"_s, 0.2, 1, u"g"_s, 0.2, u"中药"_s},
    {u"白术"_s, u"片"_s, u"g"_s, u"浙江磐安"_s, 0.3, 1, u"g"_s, 0.3, u"中药"_s},
};

} // namespace

void ReportTest::SetUp() {
    DatabaseTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    savedApp_ = appSettings();
    AppSettings &app = appSettings();
    app.clinicName = u"岚溪中西医诊所"_s;
    app.clinicAddress = u"岚溪镇中心街18号"_s;
    app.clinicPhone = u"0571-88886666"_s;
    app.accountId = 3;

    printing::InstallBridgeAndTemplates(folder);
    // An assertion that fails inside the installer returns only from the installer, so the failure
    // is checked here.
    if (HasFatalFailure()) return;
    UseLibrary(Library::Fake);
    SeedClinic();
}

void ReportTest::TearDown() {
    // When the base SetUp skips, savedApp_ was never filled, and copying it back would replace the
    // settings with defaults.
    if (!IsSkipped()) appSettings() = savedApp_;
    DatabaseTest::TearDown();
}

void ReportTest::UseLibrary(Library library) {
    // QFile::link does not replace an existing file, so the old link has to go first.
    RemoveLibrary();
    const QString target =
        library == Library::Fake ? QStringLiteral(FAKE_ORMAREPORT_FILE) : QStringLiteral(ORMAREPORT_FILE);
    ASSERT_TRUE(QFile::link(target, folder.file(u"libOrmareport.so"_s)));
}

void ReportTest::RemoveLibrary() {
    // This deletes the link, not the library it points to. A link that is not there is no error.
    QFile::remove(folder.file(u"libOrmareport.so"_s));
}

QStringList ReportTest::Calls() const {
    // Skipping empty parts drops the piece after the last line break and makes an empty log an
    // empty list.
    return QString::fromUtf8(folder.read(u"report_calls.log"_s)).split(u'\n', Qt::SkipEmptyParts);
}

QStringList ReportTest::CallsWithout(const QString &prefix) const {
    QStringList calls;
    for (const QString &line : Calls())
        if (!line.startsWith(prefix)) calls << line;
    return calls;
}

void ReportTest::ClearCalls() {
    QFile::remove(folder.file(u"report_calls.log"_s));
}

QString ReportTest::TemplatePath(const QString &name) const {
    // The path is only put together, not checked, so it also serves for templates that do not
    // exist.
    return folder.file(u"data/Fr/"_s + name);
}

// The order follows the keys: patient and drugs come first because the visits and their lines
// refer to them, and the purchase comes before its batches. The totals are typed in, not summed,
// so a changed line needs its header changed too.
void ReportTest::SeedClinic() {
    auto run = [&](const QString &sql, const QVariantList &params) {
        // A failed assertion leaves only this lambda; the seeding goes on with the next statement.
        ASSERT_TRUE(conn.Execute(sql, params)) << conn.lastError().toStdString() << "\n" << sql.toStdString();
    };
    run(u"insert into "
        u"YD_Hz(卡号,姓名,性别,年龄,出生日期,医疗证号,身份证号,住址,联系方式,婚姻状况,民族,文化,职业,既往史) "
        "values(?,?,?,?,?,?,?,?,?,?,?,?,?,?)"_s,
        {u"K0001"_s, u"张三"_s, u"男"_s, u"35"_s, u"1989-03-12"_s, u"YL2024001"_s, u"330101198903120011"_s,
         u"杭州市西湖区文三路100号"_s, u"13800001111"_s, u"已婚"_s, u"汉族"_s, u"本科"_s, u"教师"_s,
         u"高血压"_s});
    // The key is read directly after its own insert, before another row can be added.
    ids.patient = conn.lastInsertId(u"YD_Hz"_s);
    std::vector<qint64> drug;
    for (const Drug &d : drugs) {
        run(u"insert into YD_Yp(药品名称,规格,单位,产地,售价,进价,拆包量,拆包单位,拆包单价,补偿,类别) values(?,?,?,?,?,?,?,?,?,?,?)"_s,
            {d.name, d.spec, d.unit, d.origin, d.price, d.price * 0.7, d.splitCount, d.splitUnit,
             d.splitPrice, u"是"_s, d.kind});
        drug.push_back(conn.lastInsertId(u"YD_Yp"_s));
    }
    // Adds a visit and returns its key. The total is the sum of both amounts, for example 31.25 +
    // 10 = 41.25 for the Western prescription.
    auto header = [&](const QString &kind, double drugs, double services, const QString &time) {
        run(u"insert into "
            u"YD_Zd(患者ID,就诊时间,诊断名称,症状,处方类别,药品金额,服务金额,收费合计,补偿金额,医师,科室,"
            u"医嘱,收费,收费标记,取药标记,司药) "
            "values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"_s,
            {ids.patient, time, u"急性上呼吸道感染"_s, u"发热、咽痛"_s, kind, drugs, services,
             drugs + services, 12.5, u"李医生"_s, u"内科"_s, u"多饮水，注意休息"_s, u"王收费"_s, u"√"_s,
             u"√"_s, u"赵司药"_s});
        return conn.lastInsertId(u"YD_Zd"_s);
    };
    // Adds a drug line to a visit. The line's kind is given separately from the visit's, which
    // lets one sale mix kinds.
    auto line = [&](qint64 visit, int drugIndex, const QString &kind, const QString &split, double quantity,
                    double dose, int times, double price, const QString &unit, const QString &usage) {
        run(u"insert into "
            u"YD_Zdypmx(对应ID,药品ID,库存ID,单价,进价,数量,剂量,次数,用法用量,拆包,单位,日期,类别,医师,"
            u"处方显示) "
            "values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"_s,
            {visit, drug[size_t(drugIndex)], 1, price, price * 0.7, quantity, dose, times, usage, split, unit,
             u"2024-03-05 09:30:00"_s, kind, u"李医生"_s, u"是"_s});
    };
    // The count comes before the price in the arguments but after it in the table: 2, 5 means
    // twice at 5.
    auto service = [&](qint64 visit, const QString &name, double times, double price) {
        run(u"insert into YD_Zdfwmx(对应ID,名称,单价,次数,补偿比例,日期,医师) values(?,?,?,?,?,?,?)"_s,
            {visit, name, price, times, 50.0, u"2024-03-05 09:40:00"_s, u"李医生"_s});
    };

    // The drug amount covers the two 药品零售 lines, 2 × 18.5 + 12.8 = 49.8. The third line, of
    // another kind, is not part of it.
    ids.retail = header(u"药品零售"_s, 49.8, 0, u"2024-03-05 10:15:00"_s);
    line(ids.retail, 0, u"药品零售"_s, u"否"_s, 2, 2, 1, 18.5, u"盒"_s, u"一次2粒，一日3次"_s);
    line(ids.retail, 1, u"药品零售"_s, u"否"_s, 1, 1, 1, 12.8, u"盒"_s, QString());
    line(ids.retail, 2, u"购进退货"_s, u"否"_s, 1, 1, 1, 15.4, u"盒"_s, QString());

    ids.returnSale = header(u"购进退货"_s, 30.8, 0, u"2024-03-05 11:00:00"_s);
    line(ids.returnSale, 2, u"购进退货"_s, u"否"_s, 2, 2, 1, 15.4, u"盒"_s, QString());

    ids.service = header(u"服务收费"_s, 0, 25, u"2024-03-05 10:40:00"_s);
    service(ids.service, u"静脉注射费"_s, 2, 5);
    service(ids.service, u"换药费"_s, 1, 15);

    ids.western = header(u"西药处方"_s, 31.25, 10, u"2024-03-05 09:30:00"_s);
    // A split package: 12 of 24 pieces is half a box at the box price.
    line(ids.western, 0, u"处方"_s, u"是"_s, 12, 0.5, 1, 18.5, u"粒"_s, u"口服，一次2粒，一日3次"_s);
    line(ids.western, 2, u"处方"_s, u"否"_s, 1, 1, 1, 22, u"盒"_s, u"口服，一次1粒，一日2次"_s);
    service(ids.western, u"诊查费"_s, 1, 10);

    // One dose costs 3.5 + 4.2 + 1.2 + 3.6 = 12.5, and seven doses make 87.5.
    ids.herbal = header(u"中药处方"_s, 87.5, 0, u"2024-03-06 08:20:00"_s);
    line(ids.herbal, 3, u"处方"_s, u"是"_s, 10, 10, 7, 0.35, u"g"_s, u"水煎服"_s);
    line(ids.herbal, 4, u"处方"_s, u"是"_s, 15, 15, 7, 0.28, u"g"_s, u"水煎服"_s);
    line(ids.herbal, 5, u"处方"_s, u"是"_s, 6, 6, 7, 0.2, u"g"_s, u"水煎服"_s);
    line(ids.herbal, 6, u"处方"_s, u"是"_s, 12, 12, 7, 0.3, u"g"_s, u"水煎服"_s);

    // The amount due matches the batches below, 30 × 12 + 20 × 14 = 640. Only 600 is paid, so the
    // two amounts can be told apart in a report.
    run(u"insert into YD_Jhrk(供应商,购进日期,票据编号,经手人,应付金额,实付金额,付款方式,备注,类别,仓库) values(?,?,?,?,?,?,?,?,?,?)"_s,
        {u"华东医药股份有限公司"_s, u"2024-03-01 00:00:00"_s, u"FP20240301"_s, u"钱采购"_s, 640.0, 600.0,
         u"转账"_s, u"三月首批"_s, u"药品购进"_s, u"西药库"_s});
    ids.purchase = conn.lastInsertId(u"YD_Jhrk"_s);
    // Adds a batch to the purchase with nothing sold yet: the stock equals the quantity bought.
    // Its sale prices come from the drug table, its cost from the caller.
    auto batch = [&](int drugIndex, double cost, double count, const QString &lot) {
        const Drug &d = drugs[drugIndex];
        run(u"insert into "
            u"YD_Spkc(对应ID,对应药品ID,药品名称,简拼,条码,进价,零售售价,处方售价,优惠售价,购进数量,库存数量,"
            u"生产日期,购进日期,到期日期,质量状况,批号,仓库,客户名称,类别,操作员) "
            "values(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"_s,
            {ids.purchase,
             drug[size_t(drugIndex)],
             d.name,
             u"AMXL"_s,
             u"6901234567890"_s,
             cost,
             d.price,
             d.price,
             d.price - 1,
             count,
             count,
             u"2023-12-01 00:00:00"_s,
             u"2024-03-01 00:00:00"_s,
             u"2025-11-30 00:00:00"_s,
             u"合格"_s,
             lot,
             u"西药库"_s,
             u"华东医药股份有限公司"_s,
             u"药品购进"_s,
             u"钱采购"_s});
    };
    batch(0, 12, 30, u"H231201"_s);
    batch(2, 14, 20, u"B231115"_s);
}
