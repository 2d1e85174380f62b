// The 处方笺 preview, an experience formula taken into a prescription, and a prescription kept
// as a formula.

#include "clinical/clinical_fixture.h"
#include "clinical/prescribing_window.h"
#include "clinical/prescription_preview.h"
#include "clinical/prescription_save.h"
#include "core/text_routines.h"
#include "platform/form_window.h"
#include "platform/grid/grid_control.h"
#include "platform/ini.h"
#include "platform/text.h"

using namespace Qt::StringLiterals;

namespace {

// Checks how grid lines become the printed preview, and how prescriptions and experience formulas
// turn into each other. The preview tests fill a source grid by hand and call
// BuildPrescriptionPreview on it, with no database. The formula tests write formulas, batches and
// lines to the tables, run the import or the save, and read the resulting rows back in the order
// of their 编号. Visit id 0 stands for a prescription not yet saved, whose lines are told apart by
// doctor. The last test drives both directions through the prescribing window.
struct SourceLine {
    QString name, spec, split;
    double quantity = 0;
    double subtotal = 0;
    QString usage, show = u"是"_s, baseUnit, splitUnit;
};

// 高级表格_方药明细 as the window fills it: a line per row, then the totals row.
void FillPrescriptionGrid(GridControl &grid, const std::vector<SourceLine> &lines) {
    // Some tests fill the same grid twice, so what the earlier fill left has to go first.
    grid.ResetView();
    // Two rows more than there are lines: the header at row 0 and the totals row at the end. Four
    // lines give six rows, with the totals in row 5.
    grid.SetSize(int(lines.size()) + 2, 16);
    double total = 0;
    int row = 1;
    for (const SourceLine &l : lines) {
        grid.SetCell(row, 0, QString::number(row));
        grid.SetCell(row, 1, l.name);
        grid.SetCell(row, 2, l.spec);
        grid.SetCell(row, 3, l.split);
        grid.SetCell(row, 5, ToText(l.quantity));
        grid.SetCell(row, 8, ToText(l.subtotal));
        grid.SetCell(row, 9, l.usage);
        grid.SetCell(row, 10, l.show);
        grid.SetCell(row, 14, l.baseUnit);
        grid.SetCell(row, 15, l.splitUnit);
        total += l.subtotal;
        ++row;
    }
    // After the loop row is one past the last line, which is the totals row. Only its subtotal
    // column is filled, so its number and name stay empty.
    grid.SetCell(row, 8, ToText(total));
}

// A split line at 0.3 a gram, so 10 g has a subtotal of 3. The package unit 包 and the split unit
// differ, which lets a test see which one was printed.
SourceLine Herb(const QString &name, double grams, const QString &unit = u"g"_s) {
    return {name, u"片"_s, u"是"_s, grams, grams * 0.3, u"水煎服"_s, u"是"_s, u"包"_s, unit};
}

} // namespace

// Needs grids only, so it is not repeated for each database.
class PrescriptionPreviewTest : public ::testing::Test {};

TEST_F(PrescriptionPreviewTest, HerbsStandThreeToARowUnderRp) {
    GridControl source, target;
    FillPrescriptionGrid(
        source, {Herb(u"当归"_s, 10), Herb(u"黄芪"_s, 15), Herb(u"炙甘草"_s, 6), Herb(u"白术"_s, 12)});
    const double total = BuildPrescriptionPreview(u"中药处方"_s, source, target, PreviewSource::Prescription);
    // 10 + 15 + 6 + 12 = 43 g at 0.3 each.
    EXPECT_DOUBLE_EQ(total, 12.9);
    // One column for the Rp. mark and three for herbs. Counting from 0, herb i goes to row 1 + i /
    // 3, column 1 + i % 3, so 白术 (i = 3) starts row 2.
    EXPECT_EQ(target.ColumnCount(), 4);
    EXPECT_EQ(target.RowCount(), 16);
    EXPECT_EQ(target.CellText(0, 0), u"Rp."_s);
    EXPECT_EQ(target.CellText(1, 1), u"当归 10g"_s);
    EXPECT_EQ(target.CellText(1, 2), u"黄芪 15g"_s);
    EXPECT_EQ(target.CellText(1, 3), u"炙甘草 6g"_s);
    EXPECT_EQ(target.CellText(2, 1), u"白术 12g"_s);
    EXPECT_TRUE(target.CellText(2, 2).isEmpty());
    // The totals row of the source must not turn up as a fifth herb or an empty row's text.
    EXPECT_TRUE(target.CellText(3, 1).isEmpty());
    EXPECT_EQ(target.RowHeight(1), 30);
    EXPECT_EQ(target.ColumnWidth(1), 110);
}

TEST_F(PrescriptionPreviewTest, AHerbCountedInWholePackagesShowsThePackageUnit) {
    GridControl source, target;
    SourceLine whole = Herb(u"颗粒"_s, 2);
    // 否 means the quantity counts packages, so the unit comes from column 14 and not from the
    // split unit in column 15.
    whole.split = u"否"_s;
    FillPrescriptionGrid(source, {whole});
    BuildPrescriptionPreview(u"中药处方"_s, source, target, PreviewSource::Prescription);
    EXPECT_EQ(target.CellText(1, 1), u"颗粒 2包"_s);
}

TEST_F(PrescriptionPreviewTest, MoreLinesThanThePaperHoldsGetMoreRows) {
    GridControl source, target;
    std::vector<SourceLine> herbs;
    for (int i = 1; i <= 50; ++i)
        herbs.push_back(Herb(u"药%1"_s.arg(i), i));
    FillPrescriptionGrid(source, herbs);
    BuildPrescriptionPreview(u"中药处方"_s, source, target, PreviewSource::Prescription);
    // 50 herbs at three to a row take 17 rows, and the Rp. row makes 18. The last herb has i = 49,
    // hence row 17, column 2. The four herbs of the earlier test stay at 16 rows, the least this
    // layout has.
    EXPECT_EQ(target.RowCount(), 18);
    EXPECT_EQ(target.CellText(17, 2), u"药50 50g"_s);

    std::vector<SourceLine> drugs;
    for (int i = 1; i <= 15; ++i)
        drugs.push_back({u"西药%1"_s.arg(i), u"10mg"_s, u"否"_s, 1, 1, u"口服"_s, u"是"_s, u"盒"_s, u"片"_s});
    FillPrescriptionGrid(source, drugs);
    BuildPrescriptionPreview(u"西药处方"_s, source, target, PreviewSource::Prescription);
    // Each western line takes a name row and a usage row, so 15 lines and the Rp. row make 31.
    // Line n has its name in row 2n - 1, which puts the fifteenth at 29 and its usage at 30.
    EXPECT_EQ(target.RowCount(), 31);
    EXPECT_EQ(target.CellText(29, 1), u"西药15"_s);
    EXPECT_EQ(target.CellText(30, 1), u"  用法：口服"_s);
}

TEST_F(PrescriptionPreviewTest, WesternLinesShowNameSpecAndWholeQuantityWithTheirUsageBelow) {
    GridControl source, target;
    FillPrescriptionGrid(source,
                         {
                             {u"阿莫西林胶囊"_s, u"0.25g×24"_s, u"否"_s, 2.5, 50, u"口服 一日三次"_s, u"是"_s,
                              u"盒"_s, u"粒"_s},
                             {u"维生素C"_s, u"0.1g"_s, u"否"_s, 1, 3, u"口服"_s, u"否"_s, u"瓶"_s, u"片"_s},
                             {u"布洛芬"_s, u"0.3g×20"_s, u"是"_s, 6, 6.6, {}, u"是"_s, u"盒"_s, u"粒"_s},
                         });
    const double total = BuildPrescriptionPreview(u"西药处方"_s, source, target, PreviewSource::Prescription);
    // 50 + 3 + 6.6 = 59.6, where the 3 belongs to the hidden 维生素C.
    EXPECT_DOUBLE_EQ(total, 59.6) << "every line counts in the total, shown or not";
    EXPECT_EQ(target.ColumnCount(), 3);
    EXPECT_EQ(target.RowCount(), 20);
    EXPECT_EQ(target.CellText(0, 0), u"Rp."_s);
    EXPECT_EQ(target.CellText(1, 1), u"阿莫西林胶囊"_s);
    // The quantity of 2.5 is printed as the whole number 2; the subtotal of 50 is still added to
    // the total as it stands.
    EXPECT_EQ(target.CellText(1, 2), u"0.25g×24×2/盒"_s);
    EXPECT_EQ(target.CellText(2, 1), u"  用法：口服 一日三次"_s);
    // Stops the test here if there are no merges, since indexing an empty list is undefined. The
    // merge lets the usage text run across both text columns of row 2.
    ASSERT_FALSE(target.Merges().empty());
    EXPECT_EQ(target.Merges()[0].top, 2);
    EXPECT_EQ(target.Merges()[0].left, 1);
    EXPECT_EQ(target.Merges()[0].right, 2);
    // A hidden line takes no rows at all, so the next shown line follows directly on the usage of
    // the first.
    EXPECT_EQ(target.CellText(3, 1), u"布洛芬"_s) << "维生素C is not shown";
    EXPECT_EQ(target.CellText(3, 2), u"0.3g×20×6/粒"_s);
    EXPECT_TRUE(target.CellText(4, 1).isEmpty()) << "no usage, no usage row";
    EXPECT_EQ(target.RowHeight(1), 22);
}

TEST_F(PrescriptionPreviewTest, TheFormulaLineLayoutReadsItsOwnColumnsAndGivesNoTotal) {
    GridControl source, target;
    // A header and one line, with no totals row: the line is in the last row and must still be
    // shown.
    source.SetSize(2, 14);
    source.SetCell(1, 0, u"1"_s);
    source.SetCell(1, 1, u"阿莫西林胶囊"_s);
    source.SetCell(1, 2, u"否"_s);
    source.SetCell(1, 3, u"2"_s);
    source.SetCell(1, 5, u"口服"_s);
    // Column 8 holds the subtotal in the prescription layout. The 99 would come back as the total
    // if the wrong layout were read, while 0 is expected.
    source.SetCell(1, 8, u"99"_s);
    source.SetCell(1, 9, u"盒"_s);
    source.SetCell(1, 10, u"粒"_s);
    source.SetCell(1, 12, u"0.25g×24"_s);
    source.SetCell(1, 13, u"是"_s);
    EXPECT_EQ(BuildPrescriptionPreview(u"西药处方"_s, source, target, PreviewSource::FormulaLines), 0);
    EXPECT_EQ(target.CellText(1, 1), u"阿莫西林胶囊"_s);
    EXPECT_EQ(target.CellText(1, 2), u"0.25g×24×2/盒"_s);
    EXPECT_EQ(target.CellText(2, 1), u"  用法：口服"_s);
}

class FormulaTest : public ClinicalTest {
  protected:
    // The symptom is 发热 in each formula added here; tests that look for a newly kept formula use
    // another symptom to tell the two apart.
    qint64 addFormula(const QString &diagnosis, const QString &kind) {
        EXPECT_TRUE(conn.Execute(u"insert into YD_Jyf(诊断名称,症状,类别,创建人) values(?,?,?,'李医生')"_s,
                                 {diagnosis, u"发热"_s, kind}));
        return conn.lastInsertId(u"YD_Jyf"_s);
    }
    // times is a QVariant so that a null can be stored, as in a formula line without 次数.
    void addFormulaLine(qint64 formula, qint64 drug, double quantity, const QVariant &times,
                        const QString &split, const QString &usage = u"口服"_s) {
        EXPECT_TRUE(conn.Execute(
            u"insert into YD_JyfMx(对应ID,药品ID,数量,用法用量,拆包,次数,处方显示) values(?,?,?,?,?,?,'是')"_s,
            {formula, drug, quantity, usage, split, times}));
    }
    // The columns come back joined by | in the order selected here, which the expected strings
    // have to follow.
    QStringList importedLines() {
        return rows(u"select 药品ID,库存ID,数量,剂量,次数,单价,进价,拆包,单位,用法用量,处方显示,对应ID,医师 "
                    u"from YD_Zdypmx "
                    "order by 编号"_s);
    }
};

// The newest batch that holds what the line's doses take; a line that cannot be served is asked
// about: Yes skips it, No stops the import and keeps what was written.
TEST_P(FormulaTest, EachLineTakesTheNewestBatchThatCanServeIt) {
    // The first line needs 3 × 2 = 6. The batch of 5 is the newest but too small, and this one
    // holds 6 but is older, so the batch of 8 is taken with its own prices, 21 and 13.
    addBatch(clinic.amoxicillin.id, 6, u"2023-05-01 00:00:00"_s, 19, 11);
    const qint64 newest = addBatch(clinic.amoxicillin.id, 8, u"2024-03-01 00:00:00"_s, 21, 13);
    addBatch(clinic.amoxicillin.id, 5, u"2024-03-02 00:00:00"_s); // newer, but 5 < 3 × 2
    const qint64 formula = addFormula(u"急性上呼吸道感染"_s, u"西药处方"_s);
    addFormulaLine(formula, clinic.amoxicillin.id, 3, 2, u"否"_s);
    addFormulaLine(formula, clinic.gancao.id, 400, 1, u"是"_s);           // 300 g in stock
    addFormulaLine(formula, clinic.ibuprofen.id, 1, QVariant(), u"否"_s); // an old formula: no 次数

    struct Case {
        const char *what;
        MessageAnswer answer;
        QStringList drugs;
        bool stopped;
    };
    // Yes has to come last: the checks after the loop read the rows that the final case leaves,
    // and only Yes reaches 布洛芬.
    const Case cases[] = {
        {"No stops at the herb", MessageAnswer::No, {QString::number(clinic.amoxicillin.id)}, true},
        {"Yes skips the herb",
         MessageAnswer::Yes,
         {QString::number(clinic.amoxicillin.id), QString::number(clinic.ibuprofen.id)},
         false},
    };
    for (const Case &c : cases) {
        // Without this the lines of the case before would be counted with those of the next.
        ASSERT_TRUE(conn.Execute(u"delete from YD_Zdypmx"_s));
        std::vector<std::pair<QString, QString>> asked;
        const FormulaImport result = ImportExperienceFormula(
            conn, formula, 0, u"李医生"_s, 60, Today(), [&](const QString &question, const QString &title) {
                asked.emplace_back(question, title);
                return c.answer == MessageAnswer::Yes;
            });
        EXPECT_TRUE(result.found) << c.what;
        EXPECT_EQ(result.stopped, c.stopped) << c.what;
        // After No the count is 1 and not 0, because the line written before the question stays.
        EXPECT_EQ(result.imported, int(c.drugs.size())) << c.what;
        ASSERT_EQ(asked.size(), 1u) << c.what;
        EXPECT_EQ(asked[0].first, u"炙甘草库存不足或缺货，是否跳过该药品？\r\n点击【是】跳过，【否】退出。"_s)
            << c.what;
        EXPECT_EQ(asked[0].second, u"库存不足"_s) << c.what;
        EXPECT_EQ(rows(u"select 药品ID from YD_Zdypmx order by 编号"_s), c.drugs) << c.what;
    }
    EXPECT_EQ(importedLines().first(),
              u"%1|%2|3|3|2|21|13|否|盒|口服|是|0|李医生"_s.arg(clinic.amoxicillin.id).arg(newest));
    // The missing 次数 is taken as 1, and the price and cost come from the batch.
    EXPECT_EQ(
        importedLines().last(),
        u"%1|%2|1|1|1|22|14|否|盒|口服|是|0|李医生"_s.arg(clinic.ibuprofen.id).arg(clinic.ibuprofen.batch));
}

// A split line asks its batch for packages: 10 pieces of a 10-piece package twice is two packages.
TEST_P(FormulaTest, ASplitLineIsCheckedAgainstPackagesNotPieces) {
    ASSERT_TRUE(conn.Execute(
        u"insert into YD_Yp(药品名称,单位,拆包单位,拆包量,类别) values('小柴胡颗粒','盒','袋',10,'中成药')"_s));
    // Each new id has to be read before the next insert into the same table replaces it as the
    // last one.
    const qint64 drug = conn.lastInsertId(u"YD_Yp"_s);
    // 10 bags taken twice are 20 bags, or 2 packages of 10, which fits a stock of 3. Comparing 20
    // with 3 would wrongly refuse the line.
    const qint64 batch = addBatch(drug, 3, u"2024-02-01 00:00:00"_s, 30, 18);
    ASSERT_TRUE(conn.Execute(
        u"insert into YD_Yp(药品名称,单位,拆包单位,拆包量,类别) values('无拆包量','盒','袋',0,'中成药')"_s));
    const qint64 broken = conn.lastInsertId(u"YD_Yp"_s);
    // There is plenty of stock here, so the question can only come from the 拆包量 of 0, by which no
    // package count can be worked out.
    addBatch(broken, 100, u"2024-02-01 00:00:00"_s);
    const qint64 formula = addFormula(u"感冒"_s, u"中药处方"_s);
    addFormulaLine(formula, drug, 10, 2, u"是"_s, u"冲服"_s);
    addFormulaLine(formula, broken, 1, 1, u"是"_s);

    QStringList asked;
    const FormulaImport result = ImportExperienceFormula(conn, formula, 7, u"李医生"_s, 60, Today(),
                                                         [&](const QString &question, const QString &) {
                                                             asked << question;
                                                             return true;
                                                         });
    EXPECT_EQ(result.kind, u"中药处方"_s);
    EXPECT_EQ(result.diagnosis, u"感冒"_s);
    EXPECT_EQ(result.symptom, u"发热"_s);
    // The quantity stays at 10 bags, while the dose is stored in packages: 10 / 10 = 1.
    EXPECT_EQ(importedLines(),
              QStringList{u"%1|%2|10|1|2|30|18|是|袋|冲服|是|7|李医生"_s.arg(drug).arg(batch)});
    EXPECT_EQ(asked,
              QStringList{u"无拆包量的数量或拆包量无效，是否跳过该药品？\r\n点击【是】跳过，【否】退出。"_s});
    // A formula that does not exist is reported through found, and no question function is needed
    // for it.
    EXPECT_FALSE(ImportExperienceFormula(conn, 999, 0, u"李医生"_s, 60, Today(), {}).found);
}

TEST_P(FormulaTest, APrescriptionIsKeptAsAFormulaWithEveryLineOfItsVisit) {
    // The lambda returns nothing because ASSERT_GT needs a void function. A failure leaves only
    // the lambda, and the test goes on.
    auto line = [&](qint64 visit, const QString &doctor, const ClinicDrug &d, double quantity, int times,
                    const QString &split) {
        PrescriptionLine l;
        l.drugId = d.id;
        l.batchId = d.batch;
        l.usage = u"口服"_s;
        l.split = split;
        l.unit = u"盒"_s;
        l.quantity = quantity;
        l.dose = quantity;
        l.times = times;
        l.price = 1;
        // 否 is not the usual 是, so finding it in the formula lines shows that the value was
        // carried over.
        l.show = u"否"_s;
        ASSERT_GT(AddPrescriptionLine(conn, visit, doctor, l, 60, Today()), 0);
    };
    line(0, u"李医生"_s, clinic.danggui, 10, 7, u"是"_s);
    line(0, u"李医生"_s, clinic.huangqi, 15, 7, u"是"_s);
    line(0, u"王医生"_s, clinic.gancao, 6, 7, u"是"_s);
    line(5, u"王医生"_s, clinic.amoxicillin, 2, 1, u"否"_s);

    // Visit 0 takes the unsaved lines of the named doctor only: 当归 and 黄芪 are kept, and the 甘草
    // line of 王医生 is left out.
    const qint64 pending = SaveAsExperienceFormula(conn, u"感冒"_s, u"发热"_s, u"中药处方"_s, u"李医生"_s, 0);
    ASSERT_GT(pending, 0);
    // 简拼 is filled in from the diagnosis: 感冒, read gan mao, gives gm.
    EXPECT_EQ(rows(u"select 诊断名称,症状,类别,创建人,简拼 from YD_Jyf where 编号=?"_s, {pending}),
              QStringList{u"感冒|发热|中药处方|李医生|gm"_s});
    EXPECT_EQ(
        rows(u"select 药品ID,数量,用法用量,拆包,次数,处方显示 from YD_JyfMx where 对应ID=? order by 编号"_s,
             {pending}),
        QStringList({u"%1|10|口服|是|7|否"_s.arg(clinic.danggui.id),
                     u"%1|15|口服|是|7|否"_s.arg(clinic.huangqi.id)}));

    // A saved visit's lines belong to the visit, whoever wrote them.
    const qint64 saved = SaveAsExperienceFormula(conn, u"咳嗽"_s, u"痰多"_s, u"西药处方"_s, u"李医生"_s, 5);
    EXPECT_EQ(rows(u"select 药品ID from YD_JyfMx where 对应ID=?"_s, {saved}),
              QStringList{QString::number(clinic.amoxicillin.id)});
}

TEST_P(FormulaTest, TheWindowTakesAFormulaAndKeepsAPrescriptionAsOne) {
    const qint64 formula = addFormula(u"脾胃虚弱"_s, u"中药处方"_s);
    addFormulaLine(formula, clinic.danggui.id, 10, 7, u"是"_s, u"水煎服"_s);
    addFormulaLine(formula, clinic.huangqi.id, 15, 7, u"是"_s, u"水煎服"_s);
    // Must be written before the window is built, which takes its starting kind from here.
    // Starting at 西药处方 makes the later switch to 中药处方 visible.
    ASSERT_TRUE(WriteIniValue(folder.file(u"Config.ini"_s), u"诊断开方"_s, u"处方类别"_s, u"西药处方"_s));
    // The state is shared by the whole program, so values from an earlier test would otherwise
    // carry over into this window.
    prescribingState() = PrescribingState();
    PrescribingWindow w;
    ASSERT_TRUE(w.ui().单选框_西药处方->isChecked());
    // There are no lines yet, so there is nothing to keep as a formula; the import below enables
    // the button.
    EXPECT_FALSE(w.ui().按钮_经验方->isEnabled());

    // The edit box serves as a mailbox: text put into it starts the import, and the window empties
    // it again afterwards.
    DeliverText(w.ui().编辑框_经验方ID, QString::number(formula));
    EXPECT_TRUE(w.ui().编辑框_经验方ID->text().isEmpty());
    EXPECT_EQ(w.ui().组合框_诊断->currentText(), u"脾胃虚弱"_s);
    EXPECT_EQ(w.ui().组合框_症状->currentText(), u"发热"_s);
    EXPECT_TRUE(w.ui().单选框_中药处方->isChecked());
    EXPECT_EQ(w.state().kind, u"中药处方"_s);
    EXPECT_EQ(column(*w.ui().高级表格_方药明细, 1), QStringList({u"当归"_s, u"黄芪"_s}));
    EXPECT_EQ(w.ui().编辑框_药品金额->text(), u"53.9"_s);
    // The import also rebuilds the preview, with the second herb in the second herb column.
    EXPECT_EQ(w.ui().高级表格_处方->CellText(1, 2), u"黄芪 15g"_s);
    EXPECT_EQ(w.ui().组合框_拆包->currentText(), u"是"_s);
    EXPECT_TRUE(w.ui().按钮_经验方->isEnabled());

    // An empty symptom must stop the save with a message; the counts below show that the two
    // clicks leave one formula.
    w.ui().组合框_症状->setEditText({});
    w.ui().按钮_经验方->click();
    EXPECT_EQ(ui.lastMessage(), u"症状不能为空！"_s);
    w.ui().组合框_症状->setEditText(u"乏力"_s);
    w.ui().按钮_经验方->click();
    EXPECT_EQ(ui.lastMessage(), u"添加成功！"_s);
    EXPECT_EQ(ui.messages().back().icon, MessageIcon::Information);
    EXPECT_EQ(ui.modalWindows(), std::vector<QString>{u"模块自动化"_s});
    // The imported formula has the same diagnosis and kind but the symptom 发热, so 乏力 finds just
    // the new one.
    EXPECT_EQ(countRows(u"select 编号 from YD_Jyf where 症状='乏力' and 类别='中药处方'"_s), 1);
    EXPECT_EQ(countRows(u"select a.编号 from YD_JyfMx a, YD_Jyf b where b.编号=a.对应ID and b.症状='乏力'"_s),
              2);
}

INSTANTIATE_TEST_SUITE_P(Databases, FormulaTest, AllDatabases(), DatabaseName);
