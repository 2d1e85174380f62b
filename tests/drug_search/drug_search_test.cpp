// The drug search of the counters and the prescribing window finds the rows it always found:
// for every kind of text, on both databases, whether the index narrows the batches, the list
// is read a part at a time, or there is no index at all.

#include "core/db_routines.h"
#include "core/drug_search.h"
#include "core/grid_routines.h"
#include "platform/grid/grid_control.h"
#include "support/database_test.h"

using namespace Qt::StringLiterals;

namespace {

const QString kSelect =
    u"select b.编号,b.药品名称,a.规格,a.单位,a.产地,b.零售售价,b.库存数量,b.处方售价,b.优惠售价,b.仓库,b.批号,"
    "b.到期日期,b.对应药品ID,b.进价 from YD_Yp a,YD_Spkc b"_s;
const QString kWidths = u"40,120,80,60,150,80,80,80,80,80,80,80,0,0"_s;
const QString kKinds = u"1,1,1,1,1,7,2,7,7,1,1,3,1,2"_s;
const QString kSums = u"7"_s;

struct Batch {
    QVariant name;      // 药品名称 (NULL allowed)
    QVariant initials;  // 简拼
    QString barcode;
    double stock;
};

// Names as clinics write them: hanzi, ASCII in either case, SQL's own characters, a letter
// with case outside ASCII, empty columns; some batches sold out.
const Batch kBatches[] = {
    {u"阿莫西林胶囊"_s, u"amxljn"_s, u"6901"_s, 100},
    {u"阿莫西林胶囊"_s, u"amxljn"_s, u"6901"_s, 0},
    {u"阿莫西林分散片"_s, u"amxlfsp"_s, u"6902"_s, 5.5},
    {u"头孢克肟"_s, u"tbkw"_s, u"6903"_s, 3},
    {u"维生素B1片"_s, u"wssb1p"_s, u"6904"_s, 10},
    {u"VC银翘片"_s, u"VCyqp"_s, u"6905"_s, 7},
    {u"100%纯\"药\"用"_s, u"100%c"_s, u"6906"_s, 1},
    {u"板蓝根_颗粒"_s, u"blg_kl"_s, u"6907"_s, 2},
    {u"反斜杠\\测试"_s, u"fxg\\cs"_s, u"6908"_s, 2},
    {u"O'Neil滴剂"_s, u"o'neildj"_s, u"6909"_s, 4},
    {u"Ärzte片"_s, u"arztep"_s, u"6910"_s, 6},
    {u"当归"_s, u"dg"_s, u"6911"_s, 0.25},
    {QVariant(), u"wmc"_s, u"6912"_s, 1},
    {u"黄芪"_s, QVariant(), u"6913"_s, 9},
    {u"阿胶"_s, u"ej"_s, u"6901"_s, 8},
};

const QString kTexts[] = {
    u"阿"_s, u"阿莫"_s, u"阿莫西"_s, u"莫西林胶囊"_s, u"西林胶囊片"_s, u"amx"_s, u"AMX"_s, u"a"_s, u"A"_s,
    u"x"_s, u"b1"_s, u"B1"_s, u"vc"_s, u"VC"_s, u"Vc银"_s, u"%"_s, u"_"_s, u"\\"_s, u"'"_s, u"\""_s,
    u"100%"_s, u"%纯"_s, u"ä"_s, u"Ä"_s, u"ärz"_s, u"ÄRZ"_s, u"片"_s, u"不存在"_s, u"zzz"_s, u"1"_s,
    u" "_s, u"ljn"_s, u"o'n"_s, u"\"药\""_s, u"_颗"_s, u"\\测"_s, u"归"_s, u"wmc"_s, u"黄芪"_s, u"dg"_s,
};

// Every cell of the grid, rows from 1.
QStringList Cells(const GridControl &grid) {
    QStringList cells;
    for (int r = 1; r < grid.RowCount(); ++r)
        for (int c = 0; c < grid.ColumnCount(); ++c) cells << grid.CellText(r, c);
    return cells;
}

}  // namespace

class DrugSearchTest : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        for (const Batch &b : kBatches) {
            ASSERT_TRUE(conn.Execute(u"insert into YD_Yp(药品名称,简拼,条码,规格,单位,产地) values(?,?,?,'10g','盒','华北')"_s,
                                     {b.name, b.initials, b.barcode}));
            const qint64 drug = conn.lastInsertId(u"YD_Yp"_s);
            ASSERT_TRUE(conn.Execute(u"insert into YD_Spkc(对应药品ID,药品名称,简拼,条码,库存数量,零售售价,进价,批号,"
                                     "到期日期) values(?,?,?,?,?,12.5,8,'B7','2027-01-31 00:00:00')"_s,
                                     {drug, b.name, b.initials, b.barcode, b.stock}));
        }
        DrugSearch::setLimits(1000, 50);
    }
    void TearDown() override {
        DrugSearch::setLimits(1000, 50);
        DatabaseTest::TearDown();
    }

    // The grid as the windows always filled it: one query with the condition, every row.
    QStringList expected(const QString &text) {
        const SqlDialect &dialect = conn.dialect();
        const QString condition = BuildQueryCondition({}, u"b.药品名称"_s, u"包含"_s, text, TextValue, dialect)
                                  + BuildQueryCondition(u"or"_s, u"b.简拼"_s, u"包含"_s, text, TextValue, dialect);
        GridControl grid;
        FillGridFromSql(rs, kSelect + u" where ("_s + condition + u") and b.库存数量>0 and a.编号=b.对应药品ID order by b.编号"_s,
                        grid, kWidths, kKinds, kSums, {});
        return Cells(grid);
    }
    // The search's grid once every part is read.
    QStringList searched(const QString &text, int *parts = nullptr) {
        GridControl grid;
        DrugSearch search(conn, grid, {kSelect, kWidths, kKinds, kSums});
        search.searchName(text);
        int read = 1;
        for (; !search.complete() && read < 100; ++read) search.fetchMore();
        EXPECT_TRUE(search.complete());
        if (parts) *parts = read;
        return Cells(grid);
    }
    void expectTheRowsOfToday(const char *how) {
        for (const QString &text : kTexts) {
            SCOPED_TRACE(std::string(how) + ", text " + text.toStdString());
            EXPECT_EQ(searched(text), expected(text));
        }
    }
};

TEST_P(DrugSearchTest, TheIndexNarrowsTheBatchesAndTheRowsAreThoseOfTheFullSearch) {
    // Every text the index can narrow gives ids that hold all of the full search's rows.
    for (const QString &text : kTexts) {
        SCOPED_TRACE(text.toStdString());
        GridControl grid;
        DrugSearch search(conn, grid, {kSelect, kWidths, kKinds, kSums});
        const auto ids = search.candidates(text);
        if (!ids) continue;
        const QStringList cells = expected(text);
        constexpr int kColumns = 14;
        for (qsizetype i = 0; i < cells.size(); i += kColumns)  // column 0 of each row; the totals row has none
            if (const qint64 id = cells[i].toLongLong(); id > 0) {
                EXPECT_TRUE(ids->contains(id)) << id;
            }
    }
    expectTheRowsOfToday("narrowed by the index");
}

TEST_P(DrugSearchTest, AListInManyBatchesIsReadAPartAtATimeWithTheSameRowsAndTotal) {
    DrugSearch::setLimits(1, 2);
    int parts = 0;
    EXPECT_EQ(searched(u"阿莫"_s, &parts), expected(u"阿莫"_s));
    EXPECT_GE(parts, 2);
    expectTheRowsOfToday("a part at a time");
}

TEST_P(DrugSearchTest, TheFirstPartComesAloneAndTheTotalsRowFollowsTheLast) {
    DrugSearch::setLimits(1, 2);
    GridControl grid;
    DrugSearch search(conn, grid, {kSelect, kWidths, kKinds, kSums});
    search.searchName(u"a"_s);
    EXPECT_FALSE(search.complete());
    ASSERT_EQ(grid.RowCount(), 3);  // the header and two batches, no totals row yet
    EXPECT_EQ(grid.CellText(1, 1), u"阿莫西林胶囊"_s);
    while (search.fetchMore()) {
    }
    const QStringList all = expected(u"a"_s);
    EXPECT_EQ(Cells(grid), all);
    EXPECT_FALSE(search.fetchMore());
    EXPECT_EQ(Cells(grid), all) << "nothing is added after the totals row";

    // A new search starts over; an empty text lists nothing.
    search.searchName(u"dg"_s);
    EXPECT_EQ(Cells(grid), expected(u"dg"_s));
}

TEST_P(DrugSearchTest, WithoutTheIndexEveryBatchIsRead) {
    const QStringList drop = isPostgres() ? QStringList{u"drop index ix_spkc_search"_s}
                                          : QStringList{u"drop trigger tr_drug_search_update"_s};
    for (const QString &sql : drop) ASSERT_TRUE(conn.Execute(sql));
    GridControl grid;
    DrugSearch search(conn, grid, {kSelect, kWidths, kKinds, kSums});
    EXPECT_FALSE(search.candidates(u"阿莫西"_s)) << "an index without its triggers would miss batches";
    expectTheRowsOfToday("without the index");
}

// The index follows every change of the batches: new ones, renamed ones, deleted ones.
TEST_P(DrugSearchTest, TheIndexFollowsNewRenamedAndDeletedBatches) {
    ASSERT_TRUE(conn.Execute(u"insert into YD_Spkc(对应药品ID,药品名称,简拼,库存数量) select 编号,'复方甘草片','ffgcp',3 "
                             "from YD_Yp where 药品名称='当归'"_s));
    ASSERT_TRUE(conn.Execute(u"update YD_Spkc set 药品名称='头孢克肟颗粒', 简拼='tbkwkl' where 药品名称='头孢克肟'"_s));
    ASSERT_TRUE(conn.Execute(u"delete from YD_Spkc where 药品名称='当归'"_s));
    ASSERT_TRUE(conn.Execute(u"update YD_Spkc set 库存数量=0 where 药品名称='黄芪'"_s));
    for (const QString &text : {u"甘草"_s, u"fgc"_s, u"克肟颗"_s, u"kl"_s, u"头孢克肟"_s, u"当归"_s, u"归"_s, u"黄芪"_s}) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(searched(text), expected(text));
    }
    EXPECT_NE(expected(u"甘草"_s), QStringList());
    EXPECT_EQ(expected(u"当归"_s), QStringList());
}

TEST_P(DrugSearchTest, ABarcodeListsItsBatchesInStock) {
    GridControl grid;
    DrugSearch search(conn, grid, {kSelect, kWidths, kKinds, kSums});
    search.searchBarcode(u"6901"_s);
    GridControl today;
    FillGridFromSql(rs, kSelect + u" where b.条码 ='6901' and b.库存数量>0 and a.编号=b.对应药品ID order by b.编号"_s, today,
                    kWidths, kKinds, kSums, {});
    EXPECT_EQ(Cells(grid), Cells(today));
    EXPECT_EQ(grid.RowCount(), 4);  // two batches in stock and the totals row
}

INSTANTIATE_TEST_SUITE_P(Databases, DrugSearchTest, AllDatabases(), DatabaseName);
