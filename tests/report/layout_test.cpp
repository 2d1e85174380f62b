// The report library's template reader, layout and output, without the bridge: pages and their
// breaks, rolls, growing texts, detail bands, columns, formats, and what a broken template says.

#include "memory_records.h"
#include "platform/excel/excel_reader.h"
#include "reportlib/report_data.h"
#include "reportlib/report_format.h"
#include "reportlib/report_layout.h"
#include "reportlib/report_output.h"
#include "reportlib/report_template.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Uses EXPECT because the ASSERT macros return without a value and so do not compile here. After a
// failure the test carries on with whatever was parsed, and the parser's message is already in the
// output.
ReportTemplate Parse(const QString &xml) {
    ReportTemplate report;
    QString error;
    EXPECT_TRUE(ParseTemplate(xml.toUtf8(), QString(), &report, &error)) << error.toStdString();
    return report;
}

// Parses and lays out in one step. As in Parse, a failure is reported but does not stop the test,
// so callers that index pages should check their number or use at().
PreparedReport Lay(const QString &xml, const ReportData &data) {
    PreparedReport prepared;
    QString error;
    EXPECT_TRUE(LayoutReport(Parse(xml), data, &prepared, &error)) << error.toStdString();
    return prepared;
}

// The pointers lead into page.items, so the page must outlive the result and must not be changed
// meanwhile. Callers keep the report in a named variable for that reason.
std::vector<const DrawItem *> Texts(const PreparedPage &page) {
    std::vector<const DrawItem *> texts;
    for (const DrawItem &item : page.items)
        if (item.kind == ReportObject::Text) texts.push_back(&item);
    return texts;
}

// Compares the whole text and returns the first match in drawing order, or null when there is
// none. Tests that read from the result need the text to be unique on its page.
const DrawItem *Find(const PreparedPage &page, const QString &text) {
    for (const DrawItem *item : Texts(page))
        if (item->text == text) return item;
    return nullptr;
}

void AddSet(ReportData &data, int number, const QString &alias, QStringList fields,
            std::vector<QVariantList> rows, int master = 0, const QString &key = {},
            const QString &masterKey = {}) {
    // The records are reference counted and start with the creator's reference. It is released
    // only after the data set was handed over, so from then on they live by the reference held
    // there.
    auto *records = new MemoryRecords(std::move(fields), std::move(rows));
    data.SetDataSet(DataSet(number, alias, records, master, key, masterKey));
    records->Release();
}

// Row i is named 药品i and costs 1.5 * i, so a price identifies its row: row 2 costs 3 and row 40
// costs 60, values that tests below look for.
std::vector<QVariantList> NumberedRows(int count) {
    std::vector<QVariantList> rows;
    for (int i = 1; i <= count; ++i)
        rows.push_back({u"药品%1"_s.arg(i), 1.5 * i});
    return rows;
}

// Shared by the paging, Excel, PDF and picture tests. Its band heights decide how many rows fit on
// a page, so changing one shifts the page counts those tests expect.
const QString pagedTemplate = uR"(<report title="清单">
  <page size="A5" margin="10,10,10,10"/>
  <band kind="title" height="10"><text x="0" y="0" width="128" height="8">[单位名称]</text></band>
  <band kind="header" height="6"><text x="0" y="0" width="60" height="5">名称</text></band>
  <band kind="data" dataset="药品" height="8">
    <text x="0" y="0" width="60" height="6">[药品."名称"]</text>
    <text x="60" y="0" width="30" height="6" format="money">[药品."单价"]</text>
  </band>
  <band kind="summary" height="8"><text x="0" y="0" width="60" height="6">合计[MyTitle]</text></band>
  <band kind="footer" height="6"><text x="0" y="0" width="60" height="5">第[页码]页共[总页数]页</text></band>
</report>)"_s;

} // namespace

TEST(ReportLayoutTest, LongListsBreakIntoPagesWithHeaderAndFooterOnEach) {
    ReportData data;
    data.SetVariable(u"单位名称"_s, u"岚溪中西医诊所"_s);
    // The template writes [MyTitle]: variables are found without regard to case.
    data.SetVariable(u"mytitle"_s, u"40"_s);
    AddSet(data, 1, u"药品"_s, {u"名称"_s, u"单价"_s}, NumberedRows(40));
    // In numbers: 190 - 10 - 6 - 6 = 168 mm hold 21 rows of 8 mm. The other 19 rows take 152 mm of
    // the second page's 178, which leaves room for the summary, so two pages are enough.
    const PreparedReport report = Lay(pagedTemplate, data);
    // A5 holds 210 - 20 mm: the title, the header and the footer leave room for 21 rows on the
    // first page and 22 on the next.
    ASSERT_EQ(report.pages.size(), 2u);
    // Runs on across the pages, so the loop proves that no row is lost, repeated or out of order
    // at the break.
    int row = 0;
    for (size_t p = 0; p < report.pages.size(); ++p) {
        const PreparedPage &page = report.pages[p];
        EXPECT_EQ(page.size, QSizeF(148, 210));
        // The title belongs to the first page only, while the column header must come back on
        // each.
        EXPECT_EQ(Find(page, u"岚溪中西医诊所"_s) != nullptr, p == 0) << p;
        ASSERT_NE(Find(page, u"名称"_s), nullptr) << p;
        // The total in the text can be filled in only once the number of pages is known, that is,
        // after the rows have been distributed.
        const DrawItem *footer = Find(page, u"第%1页共2页"_s.arg(p + 1));
        ASSERT_NE(footer, nullptr) << p;
        // On paper of fixed size the footer sits on the bottom margin, at 194 mm, however few rows
        // are above it.
        EXPECT_DOUBLE_EQ(footer->rect.top(), 210 - 10 - 6);
        double last = 0;
        for (const DrawItem *item : Texts(page)) {
            // Skips the title, header, prices, summary and footer; only the name cells begin with
            // 药品.
            if (!item->text.startsWith(u"药品"_s)) continue;
            EXPECT_EQ(item->text, u"药品%1"_s.arg(++row));
            EXPECT_GT(item->rect.top(), last);
            EXPECT_LE(item->rect.bottom(), footer->rect.top());
            last = item->rect.top();
        }
    }
    EXPECT_EQ(row, 40);
    EXPECT_NE(Find(report.pages.back(), u"合计40"_s), nullptr);
    // The price of row 40, 1.5 * 40, in the money format.
    EXPECT_NE(Find(report.pages.back(), u"60.00"_s), nullptr);
}

TEST(ReportLayoutTest, RollIsAsLongAsWhatIsPrintedOnIt) {
    const QString roll = uR"(<report><page size="roll58" margin="4,3,4,8"/>
      <band kind="data" dataset="药品" height="5"><text x="0" y="0" width="50" height="5">[药品."名称"]</text></band>
      <band kind="footer" height="4"><text x="0" y="0" width="50" height="4">谢谢</text></band>
    </report>)"_s;
    // One row gives 3 + 5 + 4 + 8 = 20 mm of paper, ten give 65 and thirty give 165. A roll has no
    // page end, so the number of pages stays at one.
    for (int rows : {1, 10, 30}) {
        ReportData data;
        AddSet(data, 1, u"药品"_s, {u"名称"_s, u"单价"_s}, NumberedRows(rows));
        const PreparedReport report = Lay(roll, data);
        ASSERT_EQ(report.pages.size(), 1u);
        EXPECT_DOUBLE_EQ(report.pages[0].size.width(), 58);
        EXPECT_DOUBLE_EQ(report.pages[0].size.height(), 3 + 5.0 * rows + 4 + 8);
        const DrawItem *footer = Find(report.pages[0], u"谢谢"_s);
        ASSERT_NE(footer, nullptr);
        // On a roll the footer follows the last row directly instead of sitting at a fixed height.
        EXPECT_DOUBLE_EQ(footer->rect.top(), 3 + 5.0 * rows);
    }
}

TEST(ReportLayoutTest, GrowingTextsPushWhatIsBelowThemDownAndTheirGrowthAddsUp) {
    const QString xml = uR"(<report><page size="roll58" margin="4,3,4,3"/>
      <band kind="title" height="12">
        <text x="0" y="0" width="20" height="4" grow="true">[长名]</text>
        <text x="20" y="0" width="30" height="4">同一行</text>
        <text x="0" y="4" width="20" height="4" grow="true">[长名]</text>
        <text x="0" y="8" width="50" height="4">最下面</text>
        <line x1="0" y1="12" x2="50" y2="12"/>
      </band>
      <band kind="summary" height="4"><text x="0" y="0" width="50" height="4">其后</text></band>
    </report>)"_s;
    ReportData data;
    data.SetVariable(u"长名"_s, u"小儿氨酚黄那敏颗粒（儿童感冒冲剂）"_s);
    const PreparedReport report = Lay(xml, data);
    const PreparedPage &page = report.pages.at(0);
    // Both growing texts hold the same variable, so they are collected by their beginning; Find
    // would return only the first.
    std::vector<const DrawItem *> grown;
    for (const DrawItem *item : Texts(page))
        if (item->text.startsWith(u"小儿"_s)) grown.push_back(item);
    ASSERT_EQ(grown.size(), 2u);
    // The growth is measured, not written down, because it depends on the font. Both texts have
    // the same width and content and so grow by the same amount. With a growth of 8 mm, the second
    // starts at 3 + 4 + 8 = 15, the bottom text at 3 + 8 + 16 = 27 and the next band at 3 + 12 +
    // 16 = 31.
    const double growth = grown[0]->rect.height() - 4;
    EXPECT_GT(growth, 4) << "the name needs three lines or more in 20 mm";
    EXPECT_DOUBLE_EQ(Find(page, u"同一行"_s)->rect.top(), 3) << "beside a growing text nothing moves";
    EXPECT_DOUBLE_EQ(grown[1]->rect.top(), 3 + 4 + growth);
    const DrawItem *bottom = Find(page, u"最下面"_s);
    EXPECT_DOUBLE_EQ(bottom->rect.top(), 3 + 8 + 2 * growth);
    // The two edges should coincide, so the 0.01 mm only absorbs floating-point error.
    EXPECT_GE(bottom->rect.top(), grown[1]->rect.bottom() - 0.01) << "no overlap";
    EXPECT_DOUBLE_EQ(Find(page, u"其后"_s)->rect.top(), 3 + 12 + 2 * growth);
}

TEST(ReportLayoutTest, DetailRowsFollowTheirMasterByTheKeyFields) {
    const QString xml = uR"(<report><page size="A4"/>
      <band kind="data" dataset="单据" height="6"><text x="0" y="0" width="80" height="6">单据[单据."编号"]</text></band>
      <band kind="detail" dataset="明细" height="5" key="对应ID" master-key="编号">
        <text x="5" y="0" width="80" height="5">[行号]:[明细."名称"]</text>
      </band>
    </report>)"_s;
    // The first value is the master's key. Master 1 gets 乙; master 2 gets 甲 and 丙 in their
    // original order; 丁 points to a master 3 that does not exist and is not printed. The row
    // number starts again at 1 under each master.
    const std::vector<QVariantList> details = {{2, u"甲"_s}, {1, u"乙"_s}, {2, u"丙"_s}, {3, u"丁"_s}};
    auto texts = [&](ReportData &data) {
        QStringList shown;
        // Kept in a variable while the items are read, since they point into it; the returned list
        // holds copies of the texts.
        const PreparedReport report = Lay(xml, data);
        for (const DrawItem *item : Texts(report.pages.at(0)))
            shown << item->text;
        return shown;
    };
    // Keys named by the data set (as MSetData passes them) and, failing that, by the template.
    ReportData byCall;
    AddSet(byCall, 1, u"单据"_s, {u"编号"_s}, {{1}, {2}});
    AddSet(byCall, 2, u"明细"_s, {u"对应ID"_s, u"名称"_s}, details, 1, u"对应ID"_s, u"编号"_s);
    ReportData byTemplate;
    AddSet(byTemplate, 1, u"单据"_s, {u"编号"_s}, {{1}, {2}});
    // No master number and no keys are passed here, so the key and master-key attributes of the
    // detail band have to make the link.
    AddSet(byTemplate, 2, u"明细"_s, {u"对应ID"_s, u"名称"_s}, details);
    const QStringList expected = {u"单据1"_s, u"1:乙"_s, u"单据2"_s, u"1:甲"_s, u"2:丙"_s};
    EXPECT_EQ(texts(byCall), expected);
    EXPECT_EQ(texts(byTemplate), expected);
}

TEST(ReportLayoutTest, ColumnsPutRowsSideBySide) {
    const QString xml = uR"(<report><page size="A5" margin="8,8,8,8"/>
      <band kind="data" dataset="药" height="10" columns="3" column-width="44">
        <text x="1" y="0" width="42" height="5">[药."名称"]</text>
      </band>
    </report>)"_s;
    ReportData data;
    AddSet(data, 1, u"药"_s, {u"名称"_s, u"单价"_s}, NumberedRows(7));
    // Copies the page, because the report that Lay returns is gone at the end of this statement
    // and the pointers from Find need a page that stays.
    const PreparedPage page = Lay(xml, data).pages.at(0);
    for (int i = 0; i < 7; ++i) {
        const DrawItem *item = Find(page, u"药品%1"_s.arg(i + 1));
        ASSERT_NE(item, nullptr) << i;
        EXPECT_DOUBLE_EQ(item->rect.left(), 8 + 1 + 44 * (i % 3)) << i;
        EXPECT_DOUBLE_EQ(item->rect.top(), 8 + 10 * (i / 3)) << i;
    }
}

// The largest values the callers hand in, by field or variable name.
QVariant WorstValue(const QString &name) {
    // Numbers are stored as numbers, so the template's own format decides how wide they get:
    // 9999.99 is to be measured as it will be printed.
    static const QHash<QString, QVariant> values = {
        {u"编号"_s, qlonglong(1234567)},
        {u"药品ID"_s, qlonglong(1234567)},
        {u"对应ID"_s, qlonglong(1234567)},
        {u"对应药品ID"_s, qlonglong(1234567)},
        {u"药品名称"_s, u"小儿氨酚黄那敏颗粒（儿童感冒冲剂）加长版"_s},
        {u"规格"_s, u"6g×10袋×2板"_s},
        {u"产地"_s, u"哈药集团三精制药有限公司第二分厂"_s},
        {u"数量"_s, 120.0},
        {u"单价"_s, 9999.99},
        {u"售价"_s, 9999.99},
        {u"拆包单价"_s, 999.99},
        {u"进价"_s, 9999.99},
        {u"零售售价"_s, 9999.99},
        {u"处方售价"_s, 9999.99},
        {u"优惠售价"_s, 9999.99},
        {u"小计"_s, 99999.99},
        {u"剂量"_s, 12.5},
        {u"次数"_s, qlonglong(30)},
        {u"拆包量"_s, qlonglong(100)},
        {u"单位"_s, u"盒"_s},
        {u"拆包单位"_s, u"袋"_s},
        {u"数量单位"_s, u"袋"_s},
        {u"拆包"_s, u"否"_s},
        {u"用法用量"_s, u"口服，一次2粒，一日3次，饭后温开水送服"_s},
        {u"姓名"_s, u"欧阳娜娜"_s},
        {u"性别"_s, u"女"_s},
        {u"年龄"_s, u"105"_s},
        {u"出生日期"_s, u"1919-12-31"_s},
        {u"联系方式"_s, u"0571-88886666"_s},
        {u"医疗证号"_s, u"YL20240001234"_s},
        {u"身份证号"_s, u"33010119891231001X"_s},
        {u"住址"_s, u"浙江省杭州市西湖区岚溪镇中心街188号综合楼一层东侧"_s},
        {u"婚姻状况"_s, u"已婚"_s},
        {u"民族"_s, u"维吾尔族"_s},
        {u"职业"_s, u"中学高级教师"_s},
        {u"文化"_s, u"研究生"_s},
        {u"卡号"_s, u"K000123456"_s},
        {u"既往史"_s, u"高血压十年，2型糖尿病五年，青霉素过敏"_s},
        {u"就诊时间"_s, u"2024-12-31 23:59:00"_s},
        {u"诊断名称"_s, u"急性上呼吸道感染伴扁桃体炎"_s},
        {u"处方类别"_s, u"西药处方"_s},
        {u"药品金额"_s, 99999.99},
        {u"服务金额"_s, 99999.99},
        {u"收费合计"_s, 99999.99},
        {u"补偿金额"_s, 99999.99},
        {u"医师"_s, u"欧阳李医生"_s},
        {u"收费"_s, u"王收费员"_s},
        {u"司药"_s, u"赵司药员"_s},
        {u"科室"_s, u"中医内科"_s},
        {u"医嘱"_s, u"多饮水，注意休息，忌辛辣油腻，三日后复诊"_s},
        {u"收费标记"_s, u"√"_s},
        {u"取药标记"_s, u"√"_s},
        {u"症状"_s, u"发热三日，咽痛，咳嗽少痰"_s},
        {u"供应商"_s, u"华东医药股份有限公司杭州分公司"_s},
        {u"购进日期"_s, u"2024-12-31 00:00:00"_s},
        {u"票据编号"_s, u"FP2024123100012"_s},
        {u"经手人"_s, u"欧阳采购"_s},
        {u"应付金额"_s, 999999.99},
        {u"实付金额"_s, 999999.99},
        {u"付款方式"_s, u"银行转账"_s},
        {u"备注"_s, u"年末补货，含赠品两箱"_s},
        {u"类别"_s, u"销售退货"_s},
        {u"仓库"_s, u"西药库"_s},
        {u"简拼"_s, u"XEAFHNMKL"_s},
        {u"条码"_s, u"6901234567890"_s},
        {u"购进数量"_s, 12000.0},
        {u"库存数量"_s, 12000.0},
        {u"生产日期"_s, u"2024-12-01 00:00:00"_s},
        {u"到期日期"_s, u"2027-11-30 00:00:00"_s},
        {u"质量状况"_s, u"合格"_s},
        {u"批号"_s, u"H2312010001"_s},
        {u"客户名称"_s, u"华东医药股份有限公司杭州分公司"_s},
        {u"操作员"_s, u"欧阳采购"_s},
        {u"名称"_s, u"静脉输液（含一次性输液器及留置针）"_s},
        {u"补偿比例"_s, 100.0},
        {u"日期"_s, u"2024-12-31 23:59:00"_s},
        {u"增减"_s, qlonglong(-1)},
        {u"单位名称"_s, u"岚溪镇中西医结合社区卫生服务中心门诊部"_s},
        {u"大写"_s, u"玖拾玖万玖仟玖佰玖拾玖元玖角玖分"_s},
        {u"门诊ID"_s, u"1234567"_s},
        {u"收费金额"_s, u"99999.99"_s},
        {u"患者姓名"_s, u"欧阳娜娜"_s},
        {u"收银工号"_s, u"12"_s},
        {u"地址"_s, u"浙江省杭州市西湖区岚溪镇中心街188号综合楼一层"_s},
        {u"联系电话"_s, u"0571-88886666"_s},
        {u"MyTitle"_s, u"12"_s}};
    // A name missing from the table gets a visible text instead of nothing, so a field newly used
    // in a template still takes up space in its box.
    return values.value(name, u"未列出的字段"_s);
}

TEST(ReportLayoutTest, ShippedTemplatesKeepTheLargestValuesInsideTheirBoxesAndMargins) {
    for (const char16_t *name : {u"POS小票.fr3", u"POS服务收费小票.fr3", u"发票.fr3", u"购进凭证.fr3",
                                 u"chufang.fr3", u"chufang_zy.fr3"}) {
        // Adds the template's name to the failures below, which otherwise show only the text of
        // the item.
        SCOPED_TRACE(QString::fromUtf16(name).toStdString());
        ReportTemplate report;
        QString error;
        ASSERT_TRUE(
            LoadTemplate(QStringLiteral(TEMPLATE_DIR "/") + QString::fromUtf16(name), &report, &error))
            << error.toStdString();
        // Every variable and field the template names, filled with the largest value it gets.
        ReportData data;
        // Maps each data set to the fields the template uses of it, so the data can be built from
        // the template alone and need not follow its changes by hand.
        QMap<QString, QStringList> fields;
        for (const ReportBand &band : report.bands) {
            // The lookup creates the entry even if no text uses a field of the set. Without it the
            // set would not be supplied and the layout would fail for a band that names it.
            if (!band.dataset.isEmpty()) fields[band.dataset];
            for (const ReportObject &o : band.objects)
                for (const TextPart &part : o.parts) {
                    if (part.kind == TextPart::Variable) data.SetVariable(part.text, WorstValue(part.text));
                    // A field may be shown in several places but must become one column only.
                    if (part.kind == TextPart::Field && !fields[part.alias].contains(part.field))
                        fields[part.alias] << part.field;
                }
        }
        int number = 0;
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            QVariantList row;
            for (const QString &field : it.value())
                row << WorstValue(field);
            // Three equal rows, so that bands which repeat are checked below their first row too.
            AddSet(data, ++number, it.key(), it.value(), {row, row, row});
        }
        PreparedReport prepared;
        ASSERT_TRUE(LayoutReport(report, data, &prepared, &error)) << error.toStdString();
        const QMarginsF margins = report.page.margins;
        for (const PreparedPage &page : prepared.pages)
            for (const DrawItem &item : page.items) {
                // The 0.01 mm absorbs rounding. This and the two checks after it apply to lines
                // and pictures as well as texts.
                EXPECT_GE(item.rect.left(), margins.left() - 0.01) << item.text.toStdString();
                EXPECT_LE(item.rect.right(), page.size.width() - margins.right() + 0.01)
                    << item.text.toStdString();
                EXPECT_LE(item.rect.bottom(), page.size.height() - margins.bottom() + 0.01)
                    << item.text.toStdString();
                // From here on the text is measured against its own box, which means nothing for
                // other objects or for an empty text.
                if (item.kind != ReportObject::Text || item.text.isEmpty()) continue;
                const QFont font = ReportFont(item.fontFamily, item.fontSize, item.bold, item.italic);
                // Text is drawn with an inset on both sides, so it has less room than the box is
                // wide.
                const double room = item.rect.width() - 2 * kTextInsetMm;
                // Measured with the item's own wrap setting: a text that may not wrap shows up as
                // too wide, one that wraps as too tall.
                const QSizeF needed = TextSizeMm(item.text, font, room, item.wrap);
                EXPECT_LE(needed.width(), room + 0.01) << "too wide for its box: " << item.text.toStdString();
                EXPECT_LE(needed.height(), item.rect.height() + 0.3)
                    << "too tall for its box: " << item.text.toStdString();
            }
    }
}

// A token that no word boundary fits into the box (a 50-digit code on the 58 mm receipt)
// breaks inside itself: measured so, and drawn so, with every digit on the paper.
TEST(ReportLayoutTest, ATokenWiderThanTheBoxBreaksAnywhereInItAndStaysOnThePaper) {
    const QString code = u"12345678901234567890123456789012345678901234567890"_s;
    ReportData data;
    data.SetVariable(u"用法"_s, code);
    // The code is longer than a 50 mm line at this size and has no blank, so wrapping between
    // words alone would let it run over the edge.
    const PreparedReport report = Lay(uR"(<report title="小票">
  <page size="roll58" margin="4,3,4,8" font-size="8"/>
  <band kind="title" height="4">
    <text x="0" y="0" width="50" height="3.2" font-size="6.5" grow="true">用法：[用法]</text>
  </band>
</report>)"_s, data);
    ASSERT_EQ(report.pages.size(), 1u);
    const DrawItem *item = Find(report.pages[0], u"用法："_s + code);
    ASSERT_NE(item, nullptr);
    const QFont font = ReportFont(item->fontFamily, item->fontSize, item->bold, item->italic);
    const double room = item->rect.width() - 2 * kTextInsetMm;
    const QSizeF needed = TextSizeMm(item->text, font, room, true);
    EXPECT_LE(needed.width(), room + 0.01);
    // More than 4.8 mm, so the box has clearly outgrown its 3.2 mm in the template.
    EXPECT_GT(item->rect.height(), 3.2 * 1.5) << "grown to the lines it needs";
    // Words still break at their boundaries where they fit: "用法：" stays whole on line one.
    EXPECT_LT(TextSizeMm(u"take two tablets"_s, font, room, true).height(), needed.height() / 2);

    QTemporaryDir folder;
    const QString pdf = folder.filePath(u"小票.pdf"_s);
    QString error;
    ASSERT_TRUE(WritePdf(report, pdf, &error)) << error.toStdString();
    QProcess text;
    text.start(u"pdftotext"_s, {pdf, u"-"_s});
    // Also fails when pdftotext is not installed, so the test needs that program on the machine.
    ASSERT_TRUE(text.waitForFinished());
    QString read = QString::fromUtf8(text.readAllStandardOutput());
    // The extracted text has a line end wherever the code was broken. With all white space
    // removed, the fifty digits must follow one another again without a gap.
    read.remove(QRegularExpression(u"\\s"_s));
    EXPECT_TRUE(read.contains(code)) << read.toStdString();
}

TEST(ReportFormatTest, ValuesShowInTheObjectsFormat) {
    struct Case {
        QVariant value;
        const char16_t *format;
        const char16_t *text;
    };
    // Money rounds halves up even where the binary value lies just below (1.005 gives 1.01), and a
    // tiny negative amount loses its sign. A text that holds a number or a date is converted
    // first; one that does not is shown as it is, and a null value shows nothing.
    const Case cases[] = {
        {18.5, u"money", u"18.50"},
        {u"49.8"_s, u"money", u"49.80"},
        {0.125, u"money", u"0.13"},
        {1.005, u"money", u"1.01"},
        {-0.001, u"money", u"0.00"},
        {u"无"_s, u"money", u"无"},
        {2.0, u"", u"2"},
        {0.1 + 0.2, u"", u"0.3"},
        {qlonglong(24), u"", u"24"},
        {123456789.125, u"number", u"123456789.125"},
        {u"2024-03-05 09:30:00"_s, u"date", u"2024-03-05"},
        {u"2024-03-05 09:30:00"_s, u"datetime", u"2024-03-05 09:30"},
        {u"2024-03-05 09:30:00"_s, u"time", u"09:30"},
        {u"2024-03-05"_s, u"date:yyyy年M月d日", u"2024年3月5日"},
        {QDateTime(QDate(2024, 3, 5), QTime(9, 30)), u"date", u"2024-03-05"},
        {u"不是日期"_s, u"date", u"不是日期"},
        {QVariant(), u"money", u""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FormatValue(c.value, QString::fromUtf16(c.format)).toStdU16String(), std::u16string(c.text))
            << c.value.toString().toStdString() << " " << QString::fromUtf16(c.format).toStdString();
}

// Each error text is a fragment searched for in the message, so the wording around it may change.
// For XML that is cut short or empty, only the line number is expected.
TEST(ReportTemplateTest, BrokenTemplatesSayWhereAndWhat) {
    struct Case {
        const char16_t *xml;
        const char16_t *error;
    };
    // Some templates have two faults, and the order of the checks shows: the text without a height
    // also has an open [, but the missing attribute is reported first.
    const Case cases[] = {
        {u"", u"第1行："},
        {u"<report><page size=\"A4\"/>", u"第1行："},
        {u"<报表/>", u"根元素应为 <report>"},
        {u"<report/>", u"缺少 <page>"},
        {u"<report><page size=\"B5\"/></report>", u"未知的纸张 B5"},
        {u"<report><page size=\"A4\" margins=\"1\"/></report>", u"<page> 没有属性 margins"},
        {u"<report><page margin=\"1,2\"/></report>", u"margin 应为"},
        {u"<report><page/>\n<band kind=\"body\" height=\"5\"/></report>",
         u"第2行：未知的带类型 kind=\"body\""},
        {u"<report><page/><band kind=\"data\" height=\"5\"/></report>", u"数据带必须指定 dataset"},
        {u"<report><page/><band kind=\"title\" height=\"5\" dataset=\"x\"/></report>",
         u"只有 data 和 detail 带可以指定 dataset"},
        {u"<report><page/><band kind=\"detail\" dataset=\"x\" height=\"5\"/></report>",
         u"明细带(detail)必须跟在数据带(data)之后"},
        {u"<report><page/><band kind=\"title\" height=\"abc\"/></report>", u"属性 height=\"abc\" 不是"},
        {u"<report><page/><band kind=\"title\" height=\"5\"><text x=\"0\" y=\"0\" "
         u"width=\"5\">[a</text></band></report>",
         u"缺少 width 或 height"},
        {u"<report><page/><band kind=\"title\" height=\"5\"><text x=\"0\" y=\"0\" width=\"5\" "
         u"height=\"5\">[a</text></band></report>",
         u"没有配对的 ]"},
        {u"<report><page/><band kind=\"title\" height=\"5\"><text x=\"0\" y=\"0\" width=\"5\" height=\"5\" "
         u"format=\"cash\">a</text></band></report>",
         u"未知的格式 format=\"cash\""},
        {u"<report><page/><band kind=\"title\" height=\"5\"><circle/></band></report>",
         u"未知的对象 <circle>"},
        {u"<report><page/><band kind=\"title\" height=\"5\"><picture x=\"0\" y=\"0\" width=\"5\" "
         u"height=\"5\" src=\"/etc/passwd\"/></band></report>",
         u"必须放在模板所在的文件夹"},
        {u"<report><page/><band kind=\"title\" height=\"5\"><picture x=\"0\" y=\"0\" width=\"5\" "
         u"height=\"5\" src=\"logo.png\"/></band></report>",
         u"图片 logo.png 无法读取"},
    };
    // Stands in for the template's folder and stays empty. A picture path outside it is refused
    // for its place, while logo.png is allowed there but cannot be read.
    QTemporaryDir folder;
    for (const Case &c : cases) {
        ReportTemplate report;
        QString error;
        EXPECT_FALSE(ParseTemplate(QString::fromUtf16(c.xml).toUtf8(), folder.path(), &report, &error))
            << QString::fromUtf16(c.xml).toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf16(c.error)))
            << QString::fromUtf16(c.xml).toStdString() << " => " << error.toStdString();
    }
}

// Such templates parse without error, because the parser does not see the data; the names are
// resolved by LayoutReport. Here the whole message is compared, not a fragment.
TEST(ReportTemplateTest, NamesTheTemplateNeedsButDoesNotGetAreErrors) {
    struct Case {
        const char16_t *text;
        const char16_t *error;
    };
    const Case cases[] = {
        {u"[没有的变量]", u"报表模板引用的变量“没有的变量”没有提供（第3行）"},
        {u"[没有的数据集.\"名称\"]", u"报表模板引用的数据集“没有的数据集”没有提供（第3行）"},
        {u"[药品.\"没有的字段\"]", u"数据集“药品”没有字段“没有的字段”（第3行）"},
    };
    ReportData data;
    AddSet(data, 1, u"药品"_s, {u"名称"_s, u"单价"_s}, NumberedRows(1));
    for (const Case &c : cases) {
        const QString xml =
            u"<report><page/><band kind=\"title\" height=\"5\">\n\n<text x=\"0\" y=\"0\" width=\"50\" "
            "height=\"5\">%1</text></band></report>"_s.arg(QString::fromUtf16(c.text));
        PreparedReport prepared;
        QString error;
        EXPECT_FALSE(LayoutReport(Parse(xml), data, &prepared, &error));
        EXPECT_EQ(error.toStdU16String(), std::u16string(c.error));
    }
    // The band has no objects, so the data set is missed by the band itself, and that message
    // carries no line number.
    const QString unboundBand =
        u"<report><page/><band kind=\"data\" dataset=\"服务\" height=\"5\"/></report>"_s;
    PreparedReport prepared;
    QString error;
    EXPECT_FALSE(LayoutReport(Parse(unboundBand), data, &prepared, &error));
    EXPECT_EQ(error, u"报表模板引用的数据集“服务”没有提供"_s);
}

TEST(ReportOutputTest, ExcelSheetHoldsTheTextsRowByRowWithNumbersAsNumbers) {
    ReportData data;
    data.SetVariable(u"单位名称"_s, u"岚溪中西医诊所"_s);
    data.SetVariable(u"MyTitle"_s, u"3"_s);
    AddSet(data, 1, u"药品"_s, {u"名称"_s, u"单价"_s}, NumberedRows(3));
    const PreparedReport report = Lay(pagedTemplate, data);
    QTemporaryDir folder;
    const QString path = folder.filePath(u"清单.xlsx"_s);
    QString error;
    ASSERT_TRUE(WriteExcel(report, path, &error)) << error.toStdString();
    // Prints one file of the xlsx archive through unzip. The raw XML is checked because a reader
    // could hide whether a cell was stored as a number or as text.
    auto part = [&](const QString &name) {
        QProcess unzip;
        unzip.start(u"unzip"_s, {u"-p"_s, path, name});
        unzip.waitForFinished();
        return QString::fromUtf8(unzip.readAllStandardOutput());
    };
    // Texts are stored once in a shared table and the sheet refers to them by index, so they have
    // to be looked for here.
    const QString strings = part(u"xl/sharedStrings.xml"_s);
    for (const QString &text :
         {u"岚溪中西医诊所"_s, u"名称"_s, u"药品1"_s, u"药品3"_s, u"合计3"_s, u"第1页共1页"_s})
        EXPECT_TRUE(strings.contains(text)) << text.toStdString();
    // The price of row 2 is 1.5 * 2. It prints as 3.00, but the cell holds the plain value 3 and
    // leaves the decimals to its style.
    const QString sheet = part(u"xl/worksheets/sheet1.xml"_s);
    // 药品2 sits on row 4 (title, header, 药品1 before it) with its price 3 beside it as a number.
    EXPECT_TRUE(sheet.contains(uR"(<c r="B4" s="1"><v>3</v></c>)"_s)) << sheet.toStdString();
    EXPECT_TRUE(QFile::exists(path));
    // Hidden files are counted too, since a temporary file left over from writing may have a name
    // starting with a dot.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 1)
        << "no temporary file left";
}

// The export writes each text on one line (its blanks folded) through the same filter as the
// program's Excel files: characters XML cannot carry no longer spoil the whole sheet.
TEST(ReportOutputTest, AnyTextSurvivesTheExcelSheet) {
    // In turn: two code points XML forbids, half a surrogate pair, control characters, texts that
    // look like Excel's own _xHHHH_ escapes, and a line break. In the fourth, an escape _x0001_
    // for the control character would lend its underscore to _xABCD and form a false escape, and
    // an unprotected _x0041_ would be read back as A.
    const QStringList texts = {
        u"板蓝根\uFFFE颗粒\uFFFF"_s,
        u"孤"_s + QChar(char16_t(0xD800)) + u"立"_s,
        u"\u0001控制\u001F字符"_s,
        u"_xABCD\u0001 and _x0041_"_s,
        u"第一行\r\n第二行"_s,
    };
    // The page is built by hand, so the texts reach the writer without passing through a template
    // or the layout.
    PreparedPage page;
    page.size = QSizeF(58, 100);
    for (int i = 0; i < texts.size(); ++i) {
        DrawItem item;
        item.text = texts[i];
        item.rect = QRectF(4, 4 + 5 * i, 50, 4);
        // Gives each text its own sheet row, so text i is read back from row i.
        item.row = i;
        page.items.push_back(item);
    }
    PreparedReport report;
    report.pages.push_back(page);
    QTemporaryDir folder;
    const QString path = folder.filePath(u"小票.xlsx"_s);
    QString error;
    ASSERT_TRUE(WriteExcel(report, path, &error)) << error.toStdString();
    // Reading the file back with the program's own reader tests the escaping and its reversal
    // together. The expected text is the simplified one: the line break comes back as a single
    // blank.
    ExcelReader reader;
    ASSERT_TRUE(reader.open(path)) << reader.error().toStdString();
    SheetTable table;
    ASSERT_TRUE(reader.readTable(0, &table)) << reader.error().toStdString();
    ASSERT_EQ(table.rowCount(), int(texts.size()));
    for (int i = 0; i < texts.size(); ++i)
        EXPECT_EQ(table.cell(i, 0), texts[i].simplified()) << i;
}

TEST(ReportOutputTest, PdfAndPicturesAreWrittenWholeOrNotAtAll) {
    ReportData data;
    data.SetVariable(u"单位名称"_s, u"岚溪"_s);
    data.SetVariable(u"MyTitle"_s, u"40"_s);
    AddSet(data, 1, u"药品"_s, {u"名称"_s, u"单价"_s}, NumberedRows(40));
    const PreparedReport report = Lay(pagedTemplate, data);
    QTemporaryDir folder;
    QString error;
    // With more than one page the page number goes in front of the extension, so the name asked
    // for gives 清单_1.png and 清单_2.png.
    ASSERT_TRUE(WritePictures(report, folder.filePath(u"清单.png"_s), &error)) << error.toStdString();
    EXPECT_TRUE(QFile::exists(folder.filePath(u"清单_1.png"_s)));
    EXPECT_TRUE(QFile::exists(folder.filePath(u"清单_2.png"_s)));
    const QImage first(folder.filePath(u"清单_1.png"_s));
    // 148 / 25.4 * 200 = 1165.4 and 210 / 25.4 * 200 = 1653.5: both sides are rounded up to whole
    // pixels, so the page is not cut off.
    EXPECT_EQ(first.size(), QSize(1166, 1654)) << "A5 at 200 dpi";
    // The missing folder is not created; the call fails and says so in the error text.
    EXPECT_FALSE(WritePdf(report, folder.filePath(u"no/such/folder/清单.pdf"_s), &error));
    EXPECT_TRUE(error.contains(u"无法写入"_s));
    ASSERT_TRUE(WritePdf(report, folder.filePath(u"清单.pdf"_s), &error));
    QProcess info;
    // Counts the pages with an outside program, pdfinfo, which has to be installed for this test.
    // The two must match the two pictures above.
    info.start(u"pdfinfo"_s, {folder.filePath(u"清单.pdf"_s)});
    info.waitForFinished();
    EXPECT_TRUE(
        QString::fromUtf8(info.readAllStandardOutput()).contains(QRegularExpression(u"Pages:\\s+2"_s)));
}
