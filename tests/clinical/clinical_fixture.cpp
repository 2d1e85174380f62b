/*
 * Fills a test database with a small clinic and fixes the settings, the clock and Config.ini
 * around it. SetUp inserts the rows through the shared connection and keeps their generated
 * numbers in clinic, which tests and helpers then use to address patients, drugs and batches. The
 * application settings are global, so SetUp copies them before changing them and TearDown writes
 * the copy back. The helpers below add further rows, or read tables and grids back as plain texts
 * that a test can compare in one step.
 */
#include "clinical/clinical_fixture.h"

#include "platform/db/schema_catalogue.h"
#include "platform/grid/grid_control.h"
#include "platform/ini.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QInputMethodEvent>
#include <QTest>

using namespace Qt::StringLiterals;

void ClinicalTest::SetUp() {
    DatabaseTest::SetUp();
    // GoogleTest's skip and fatal failures only leave the function they occur in, so the derived
    // SetUp has to check for them before it uses the connection.
    if (IsSkipped() || HasFatalFailure()) return;
    // The copy must come first: app below is a reference to the same global object.
    savedApp_ = appSettings();
    AppSettings &app = appSettings();
    app.account = u"li"_s;
    app.personName = u"李医生"_s;
    app.department = u"内科"_s;
    app.allRights = u"是"_s;
    app.rights.clear();
    app.clinicName = u"岚溪诊所"_s;
    app.compensationPercent = 60;
    app.printMode = 0;
    ui.setNow(Today());
    ASSERT_NO_FATAL_FAILURE(openLocalDefinitionsFile(localFile_));

    const QString ini = folder.file(u"Config.ini"_s);
    ASSERT_TRUE(WriteIniValue(ini, u"系统设置"_s, u"收费"_s, u"王收费"_s));
    ASSERT_TRUE(WriteIniValue(ini, u"系统设置"_s, u"司药"_s, u"赵司药"_s));
    ASSERT_TRUE(WriteIniValue(ini, u"系统设置"_s, u"审核"_s, u"钱审核"_s));

    // EXPECT reports a failed insert with the database's error and the statement, then lets the
    // rest of the filling go on.
    auto run = [&](const QString &sql, const QVariantList &params) {
        EXPECT_TRUE(conn.Execute(sql, params)) << conn.lastError().toStdString() << "\n" << sql.toStdString();
    };
    // Both patients get the same card number, identity number, address and phone. Only name,
    // initials and gender tell them apart, so a test must search by one of these or by the number
    // returned.
    auto patient = [&](const QString &name, const QString &pinyin, const QString &gender) {
        run(u"insert into YD_Hz(卡号,姓名,姓名简拼,性别,年龄,出生日期,身份证号,住址,联系方式) values(?,?,?,?,?,?,?,?,?)"_s,
            {u"K0001"_s, name, pinyin, gender, u"35"_s, u"1989-03-12"_s, u"330101198903120011"_s,
             u"岚溪镇中心街18号"_s, u"13800001111"_s});
        return conn.lastInsertId(u"YD_Hz"_s);
    };
    clinic.patient = patient(u"张三"_s, u"zs"_s, u"男"_s);
    clinic.patient2 = patient(u"李四"_s, u"ls"_s, u"女"_s);

    // Writes the drug and then one stock batch that refers to it by number, so the drug's number
    // has to be read in between. All three selling prices of the batch get the same price, and the
    // bought quantity equals the stock, as if nothing had been sold yet.
    auto drug = [&](const QString &name, const QString &pinyin, const QString &spec, const QString &unit,
                    const QString &splitUnit, const QVariant &packageSize, const QString &category,
                    const QString &compensated, const QString &usage, double price, double cost,
                    double stockCount) {
        ClinicDrug d;
        run(u"insert into "
            u"YD_Yp(药品名称,简拼,规格,单位,产地,售价,进价,拆包量,拆包单位,拆包单价,补偿,类别,用法用量) "
            "values(?,?,?,?,'华北制药',?,?,?,?,0,?,?,?)"_s,
            {name, pinyin, spec, unit, price, cost, packageSize, splitUnit, compensated, category, usage});
        d.id = conn.lastInsertId(u"YD_Yp"_s);
        run(u"insert into "
            u"YD_Spkc(对应ID,对应药品ID,药品名称,简拼,进价,零售售价,处方售价,优惠售价,购进数量,库存数量,"
            u"购进日期,"
            "到期日期,批号,仓库,类别,操作员) values(1,?,?,?,?,?,?,?,?,?,'2024-01-10 00:00:00','2026-01-31 "
            "00:00:00',"
            "'L001','主仓库','药品购进','王五')"_s,
            {d.id, name, pinyin, cost, price, price, price, stockCount, stockCount});
        d.batch = conn.lastInsertId(u"YD_Spkc"_s);
        return d;
    };
    clinic.amoxicillin = drug(u"阿莫西林胶囊"_s, u"amxljn"_s, u"0.25g×24粒"_s, u"盒"_s, u"粒"_s, 24,
                              u"西药"_s, u"是"_s, u"口服，一次2粒，一日3次"_s, 20, 12, 5);
    // No package size is given here, unlike the 24 of amoxicillin, which leaves a drug that is not
    // set up for splitting.
    clinic.ibuprofen = drug(u"布洛芬缓释胶囊"_s, u"blfhsjn"_s, u"0.3g×20粒"_s, u"盒"_s, u"粒"_s, QVariant(),
                            u"西药"_s, u"否"_s, QString(), 22, 14, 10);
    // The herbs are stocked by the gram: unit and split unit are both g and the package size is 1.
    clinic.danggui =
        drug(u"当归"_s, u"dg"_s, u"片"_s, u"g"_s, u"g"_s, 1, u"中药"_s, u"是"_s, u"水煎服"_s, 0.35, 0.2, 500);
    clinic.huangqi = drug(u"黄芪"_s, u"hq"_s, u"片"_s, u"g"_s, u"g"_s, 1, u"中药"_s, u"是"_s, u"水煎服"_s,
                          0.28, 0.15, 500);
    clinic.gancao = drug(u"炙甘草"_s, u"zgc"_s, u"片"_s, u"g"_s, u"g"_s, 1, u"中药饮片"_s, u"否"_s,
                         u"水煎服"_s, 0.2, 0.1, 300);

    run(u"insert into YD_Fwsf(名称,单价,补偿比例) values(?,?,?)"_s, {u"注射费"_s, 5.0, 50.0});
    clinic.injection = conn.lastInsertId(u"YD_Fwsf"_s);
    run(u"insert into YD_Fwsf(名称,单价,补偿比例) values(?,?,?)"_s, {u"诊查费"_s, 10.0, 0.0});
    clinic.consultation = conn.lastInsertId(u"YD_Fwsf"_s);

    addParameter(u"诊断"_s, u"急性上呼吸道感染"_s);
    addParameter(u"症状"_s, u"发热、咽痛"_s);
    addParameter(u"医嘱"_s, u"多饮水，注意休息"_s);
    addParameter(u"用法用量"_s, u"口服，一日三次"_s);
}

void ClinicalTest::TearDown() {
    localFile_.Close();
    // A skipped test left SetUp before the copy was taken, so there is nothing to put back.
    if (!IsSkipped()) appSettings() = savedApp_;
    DatabaseTest::TearDown();
}

// The name is copied from the drug's own row, so the drug must exist already. Like the first
// batch, the new one starts with its stock equal to the bought quantity.
qint64 ClinicalTest::addBatch(qint64 drug, double stockCount, const QString &bought, double price,
                              double cost) {
    const QString name = text(u"select 药品名称 from YD_Yp where 编号=?"_s, {drug});
    EXPECT_TRUE(conn.Execute(
        u"insert into YD_Spkc(对应ID,对应药品ID,药品名称,进价,处方售价,零售售价,购进数量,库存数量,购进日期,"
        "类别,操作员) values(1,?,?,?,?,?,?,?,?,'药品购进','王五')"_s,
        {drug, name, cost, price, price, stockCount, stockCount, bought}));
    return conn.lastInsertId(u"YD_Spkc"_s);
}

// Hangs the value under the top-level row of that name (父节点=0). The list itself is not created
// here and must already be in the table.
qint64 ClinicalTest::addParameter(const QString &list, const QString &value) {
    const qint64 parent = qint64(number(u"select 编号 from _Parameter where 名称=? and 父节点=0"_s, {list}));
    EXPECT_GT(parent, 0) << list.toStdString();
    EXPECT_TRUE(conn.Execute(u"insert into _Parameter(名称,父节点,排序) values(?,?,1)"_s, {value, parent}));
    return conn.lastInsertId(u"_Parameter"_s);
}

// Empty columns still keep their bars: four blank cells read "|||".
QStringList ClinicalTest::rows(const QString &sql, const QVariantList &params) {
    RecordSet read;
    read.Bind(conn);
    EXPECT_TRUE(read.Open(sql, params)) << sql.toStdString() << " " << conn.lastError().toStdString();
    QStringList out;
    for (read.MoveFirst(); !read.Eof(); read.MoveNext()) {
        QStringList cells;
        for (int c = 0; c < read.FieldCount(); ++c)
            cells << read.ReadText(c);
        out << cells.join(u'|');
    }
    return out;
}

// Row 0 holds the headings, so reading starts at 1. A row counts as data only if its first cell is
// filled.
QStringList ClinicalTest::column(const GridControl &grid, int col) {
    QStringList texts;
    for (int r = 1; r < grid.RowCount(); ++r) {
        if (grid.CellText(r, 0).isEmpty()) continue; // the totals row
        texts << grid.CellText(r, col);
    }
    return texts;
}

void ClinicalTest::typeText(QWidget *box, const QString &text) {
    for (const QChar ch : text) {
        // Characters below 0x80 go in as key presses. A Chinese character has no key of its own,
        // so it arrives as an input method commit, one event per character.
        if (ch.unicode() < 0x80) {
            QTest::keyClicks(box, QString(ch));
            continue;
        }
        QInputMethodEvent event;
        event.setCommitString(QString(ch));
        QApplication::sendEvent(box, &event);
    }
}
