// The record set on both databases: typed reads, NULLs, dates, names, navigation, and writes
// through AddNew/Update/Delete.

#include "support/database_test.h"

#include "platform/db/db_connection.h"
#include "platform/db/record_set.h"

#include "platform/text.h"

#include <QDateTime>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iomanip>

using namespace Qt::StringLiterals;

namespace {

// Exercises a record set from opening to writing back, on each database in turn, and then the text
// form of real numbers on its own. Rows go in through conn or through AddNew, Write calls and
// Update, and are mostly checked by a fresh query, so that a value held only in memory doesn't
// pass as stored. The expected values are the same for both databases, so a difference between
// them shows as a failure.
const QDateTime kVisitTime(QDate(2023, 7, 1), QTime(8, 5, 9));

}  // namespace

// addLines puts the full line in before the all-NULL one, so a set ordered by 编号 opens on the full
// line and MoveLast reaches the NULL one.
class RecordSetTest : public DatabaseTest {
protected:
    // One drug line with every kind of value, and one whose columns are all NULL.
    void addLines() {
        // 0.1 + 0.2 is 0.30000000000000004 as a double, so the numeric read must keep digits that
        // the text form rounds away.
        ASSERT_TRUE(conn.Execute(
            u"insert into YD_Zdypmx(对应ID,药品ID,单价,数量,次数,用法用量,日期,医师) values(?,?,?,?,?,?,?,?)"_s,
            {7, 12, 0.1 + 0.2, 12.0, 3, u"每日三次, '饭后'"_s, u"2023-07-01 08:05:09"_s, u"张医生"_s}));
        // 增减 is named as well, since an omitted column would take any default the table gives it
        // instead of NULL.
        ASSERT_TRUE(conn.Execute(
            u"insert into YD_Zdypmx(对应ID,药品ID,单价,数量,次数,用法用量,日期,医师,增减) values(NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL)"_s));
    }
};

TEST_P(RecordSetTest, ReadsEachKindOfValueByNameInAnyLetterCase) {
    addLines();
    ASSERT_TRUE(rs.Open(u"select * from YD_Zdypmx order by 编号"_s));
    ASSERT_EQ(rs.RecordCount(), 2);
    EXPECT_EQ(rs.ReadInt(u"对应ID"_s), 7);
    EXPECT_EQ(rs.ReadInt(u"对应id"_s), 7);
    EXPECT_EQ(rs.ReadText(u"药品ID"_s), u"12"_s);
    EXPECT_DOUBLE_EQ(rs.ReadNumber(u"单价"_s), 0.1 + 0.2);
    // Reals become text with 13 significant digits and no trailing zeros.
    EXPECT_EQ(rs.ReadText(u"单价"_s), u"0.3"_s);
    EXPECT_EQ(rs.ReadText(u"数量"_s), u"12"_s);
    EXPECT_EQ(rs.ReadInt(u"次数"_s), 3);
    EXPECT_EQ(rs.ReadText(u"用法用量"_s), u"每日三次, '饭后'"_s);
    EXPECT_EQ(rs.ReadText(u"医师"_s), u"张医生"_s);
    EXPECT_FALSE(rs.IsNull(u"对应ID"_s));
    const int index = rs.FieldIndex(u"用法用量"_s);
    ASSERT_GE(index, 0);
    EXPECT_EQ(rs.ReadText(index), rs.ReadText(u"用法用量"_s));
    EXPECT_EQ(rs.TextAt(0, index), u"每日三次, '饭后'"_s);
}

TEST_P(RecordSetTest, NullAndMissingFieldsReadAsZeroOrEmpty) {
    addLines();
    ASSERT_TRUE(rs.Open(u"select * from YD_Zdypmx order by 编号"_s));
    rs.MoveLast();
    // The last name is no column at all. It reads like NULL, so a misspelt field gives zero or
    // empty text and no error.
    for (const QString &field : {u"对应ID"_s, u"单价"_s, u"用法用量"_s, u"日期"_s, u"没有这列"_s}) {
        SCOPED_TRACE(field.toStdString());
        EXPECT_TRUE(rs.IsNull(field));
        EXPECT_EQ(rs.ReadText(field), QString());
        EXPECT_EQ(rs.ReadNumber(field), 0);
        EXPECT_EQ(rs.ReadInt(field), 0);
        EXPECT_FALSE(rs.ReadBool(field));
        EXPECT_FALSE(rs.ReadDate(field).isValid());
    }
    EXPECT_EQ(rs.ReadText(99), QString());
    EXPECT_EQ(rs.ReadText(-1), QString());
}

TEST_P(RecordSetTest, ResultNamesKeepTheSchemasSpelling) {
    addLines();
    // PostgreSQL folds unquoted names to lower case and would report 对应id, so the set has to
    // restore the schema's spelling. The alias n stays as written. The left join keeps the lines
    // even without a match in YD_Hz.
    ASSERT_TRUE(rs.Open(u"select a.对应ID, a.药品ID, b.姓名简拼, count(*) as n from YD_Zdypmx a "
                        "left join YD_Hz b on b.编号=a.药品ID group by a.对应ID, a.药品ID, b.姓名简拼"_s));
    ASSERT_EQ(rs.FieldCount(), 4);
    EXPECT_EQ(rs.FieldName(0), u"对应ID"_s);
    EXPECT_EQ(rs.FieldName(1), u"药品ID"_s);
    EXPECT_EQ(rs.FieldName(2), u"姓名简拼"_s);
    EXPECT_EQ(rs.FieldName(3), u"n"_s);
    EXPECT_EQ(rs.FieldIndex(u"药品id"_s), 1);
    EXPECT_EQ(rs.FieldIndex(u"N"_s), 3);
}

TEST_P(RecordSetTest, DatesRoundTripAsIsoTextOnBothDatabases) {
    ASSERT_TRUE(rs.Open(u"YD_Zd"_s));
    rs.AddNew();
    // Month, day, hour, minute and second all have one digit, which shows whether the text is
    // zero-padded.
    rs.WriteDate(u"就诊时间"_s, kVisitTime);
    rs.WriteText(u"诊断名称"_s, u"感冒"_s);
    ASSERT_TRUE(rs.Update());
    rs.Close();
    ASSERT_TRUE(conn.Execute(u"insert into YD_Zd(就诊时间,诊断名称) values(?,?)"_s,
                             {u"2023-07-02 00:00:00"_s, u"发热"_s}));

    // 最近 is computed, and SQLite has no declared type for such a column, yet it must read as the
    // same ISO text as a stored date.
    ASSERT_TRUE(rs.Open(u"select 就诊时间, max(就诊时间) over () as 最近 from YD_Zd order by 编号"_s));
    ASSERT_EQ(rs.RecordCount(), 2);
    EXPECT_EQ(rs.ReadText(u"就诊时间"_s), u"2023-07-01 08:05:09"_s);
    EXPECT_EQ(rs.ReadDate(u"就诊时间"_s), kVisitTime);
    EXPECT_EQ(rs.ReadText(u"最近"_s), u"2023-07-02 00:00:00"_s);
    rs.Close();

    // Date literals of the dialect compare as dates on both.
    const QString from = conn.dialect().dateLiteral(QDateTime(QDate(2023, 7, 1), QTime(8, 5, 9)));
    const QString to = conn.dialect().dateLiteral(QDateTime(QDate(2023, 7, 2), QTime(0, 0)));
    EXPECT_EQ(from, u"'2023-07-01 08:05:09'"_s);
    // The range includes its start and excludes its end: the visit at 08:05:09 counts, the one at
    // midnight on 2 July does not.
    EXPECT_EQ(countRows(u"select 编号 from YD_Zd where 就诊时间>="_s + from + u" and 就诊时间<"_s + to), 1);
}

TEST_P(RecordSetTest, BooleansReadAndCompareAlikeOnBothDatabases) {
    ASSERT_TRUE(rs.Open(u"_Component"_s));
    rs.AddNew();
    rs.WriteInt(u"对应模块ID"_s, 900);
    rs.WriteBool(u"必填"_s, true);
    rs.WriteBool(u"组件显示"_s, false);
    ASSERT_TRUE(rs.Update());
    rs.Close();

    ASSERT_TRUE(rs.Open(u"select 必填, 组件显示, 报表显示 from _Component where 对应模块ID=900 and 必填=true"_s));
    ASSERT_EQ(rs.RecordCount(), 1);
    EXPECT_TRUE(rs.ReadBool(u"必填"_s));
    // Text is 1 or 0 on both databases, where PostgreSQL itself would write t or f.
    EXPECT_EQ(rs.ReadText(u"必填"_s), u"1"_s);
    EXPECT_FALSE(rs.ReadBool(u"组件显示"_s));
    EXPECT_EQ(rs.ReadText(u"组件显示"_s), u"0"_s);
    // This column was not written, and must come back as NULL, not as false.
    EXPECT_TRUE(rs.IsNull(u"报表显示"_s));
}

TEST_P(RecordSetTest, AddNewMakesTheNewRowCurrentWithItsIdAndDefaults) {
    ASSERT_TRUE(rs.Open(u"select * from _Funding"_s));
    rs.AddNew();
    rs.WriteText(u"收支"_s, u"收入"_s);
    rs.WriteNumber(u"实收"_s, 12.5);
    rs.WriteText(u"对应表名"_s, u"YD_Zd"_s);
    ASSERT_TRUE(rs.Update());
    // Read without reopening: Update itself has to fetch the generated id and make the new row
    // current.
    const qint64 id = rs.ReadInt(u"编号"_s);
    EXPECT_GT(id, 0);
    EXPECT_EQ(id, conn.lastInsertId(u"_Funding"_s));
    EXPECT_EQ(rs.ReadText(u"收支"_s), u"收入"_s);
    EXPECT_FALSE(rs.IsNull(u"增减"_s));  // the table's default, read back
    EXPECT_EQ(rs.ReadInt(u"增减"_s), 0);
    rs.Close();

    ASSERT_TRUE(rs.Open(u"select * from _Funding where 编号=?"_s, {id}));
    ASSERT_EQ(rs.RecordCount(), 1);
    EXPECT_DOUBLE_EQ(rs.ReadNumber(u"实收"_s), 12.5);
    EXPECT_EQ(rs.ReadText(u"对应表名"_s), u"YD_Zd"_s);
}

TEST_P(RecordSetTest, ATableOpenedByNameListsItsRowsWhenRead) {
    for (int i = 1; i <= 3; ++i)
        ASSERT_TRUE(conn.Execute(u"insert into YD_Fwsf(名称,单价) values(?,?)"_s, {u"项目%1"_s.arg(i), i * 10}));
    // A bare table name carries no order by, so the check on the last row relies on rows arriving
    // in insertion order.
    ASSERT_TRUE(rs.Open(u"YD_Fwsf"_s));
    ASSERT_EQ(rs.RecordCount(), 3);
    rs.MoveLast();
    EXPECT_EQ(rs.ReadText(u"名称"_s), u"项目3"_s);
    EXPECT_EQ(rs.ReadNumber(u"单价"_s), 30);
}

TEST_P(RecordSetTest, UpdateWritesTheCurrentRowOnly) {
    for (const QString &name : {u"甲"_s, u"乙"_s})
        ASSERT_TRUE(conn.Execute(u"insert into YD_Fwsf(名称,单价) values(?,1)"_s, {name}));
    ASSERT_TRUE(rs.Open(u"select * from YD_Fwsf order by 编号"_s));
    // The second row is the target, so a write that hit the first row, or both, would show in the
    // values of 甲 below.
    rs.MoveNext();
    rs.WriteText(u"名称"_s, u"乙'改"_s);
    rs.WriteNumber(u"单价"_s, 2.5);
    ASSERT_TRUE(rs.Update());
    EXPECT_EQ(rs.ReadText(u"名称"_s), u"乙'改"_s);  // the set shows what it wrote
    rs.Close();

    ASSERT_TRUE(rs.Open(u"select 名称, 单价 from YD_Fwsf order by 编号"_s));
    EXPECT_EQ(rs.ReadText(u"名称"_s), u"甲"_s);
    EXPECT_EQ(rs.ReadNumber(u"单价"_s), 1);
    rs.MoveNext();
    EXPECT_EQ(rs.ReadText(u"名称"_s), u"乙'改"_s);
    EXPECT_EQ(rs.ReadNumber(u"单价"_s), 2.5);
}

TEST_P(RecordSetTest, DeletingWhileWalkingVisitsEveryRowOnce) {
    for (int i = 1; i <= 5; ++i)
        ASSERT_TRUE(conn.Execute(u"insert into _Temp(val1,txt1) values(?,?)"_s, {i, u"op"_s}));
    ASSERT_TRUE(rs.Open(u"select * from _Temp order by 编号"_s));
    QList<qint64> seen;
    while (!rs.Eof()) {
        const qint64 value = rs.ReadInt(u"val1"_s);
        seen << value;
        if (value % 2 == 0) {
            EXPECT_TRUE(rs.Delete());
        }
        // Delete must leave the position so that this step reaches the row after the deleted one.
        // When 2 goes, 3 moves into its place at index 1, and a plain step to index 2 would skip
        // to 4.
        rs.MoveNext();
    }
    EXPECT_EQ(seen, (QList<qint64>{1, 2, 3, 4, 5}));
    EXPECT_EQ(rs.RecordCount(), 3);
    rs.Close();
    ASSERT_TRUE(rs.Open(u"select val1 from _Temp order by 编号"_s));
    QList<qint64> left;
    for (; !rs.Eof(); rs.MoveNext()) left << rs.ReadInt(u"VAL1"_s);
    EXPECT_EQ(left, (QList<qint64>{1, 3, 5}));
}

TEST_P(RecordSetTest, NavigationStopsAtBothEnds) {
    ASSERT_TRUE(rs.Open(u"select * from YD_Yp"_s));
    EXPECT_EQ(rs.RecordCount(), 0);
    EXPECT_TRUE(rs.Eof());
    EXPECT_TRUE(rs.Bof());
    rs.MoveNext();
    rs.MoveLast();
    EXPECT_TRUE(rs.Eof());
    rs.Close();

    for (const QString &name : {u"a"_s, u"b"_s, u"c"_s})
        ASSERT_TRUE(conn.Execute(u"insert into YD_Yp(药品名称) values(?)"_s, {name}));
    ASSERT_TRUE(rs.Open(u"select 药品名称 from YD_Yp order by 编号"_s));
    EXPECT_FALSE(rs.Eof());
    rs.MoveLast();
    EXPECT_EQ(rs.ReadText(u"药品名称"_s), u"c"_s);
    rs.MoveNext();
    EXPECT_TRUE(rs.Eof());
    EXPECT_EQ(rs.ReadText(u"药品名称"_s), QString());
    rs.MoveNext();
    // Past the end the position stays at the row count, here 3, even after a second MoveNext; that
    // lets one MovePrevious return to the last row.
    EXPECT_EQ(rs.position(), 3);
    rs.MovePrevious();
    EXPECT_EQ(rs.ReadText(u"药品名称"_s), u"c"_s);
    rs.MoveFirst();
    rs.MovePrevious();
    EXPECT_TRUE(rs.Bof());
    // Move takes an absolute index from 0: 1 is b, whereas one step on from before the first row
    // would be a.
    rs.Move(1);
    EXPECT_EQ(rs.ReadText(u"药品名称"_s), u"b"_s);
}

TEST_P(RecordSetTest, AFailedOpenLeavesTheSetClosed) {
    ASSERT_TRUE(rs.Open(u"select * from _Admin"_s));
    // The earlier result must not survive a failed open, or a caller that ignores the return value
    // would read rows of the old query.
    EXPECT_FALSE(rs.Open(u"select * from 没有这张表"_s));
    EXPECT_FALSE(rs.isOpen());
    EXPECT_EQ(rs.RecordCount(), 0);
    EXPECT_TRUE(rs.Eof());
    EXPECT_EQ(rs.ReadText(u"名称"_s), QString());
    RecordSet unbound;
    EXPECT_FALSE(unbound.Open(u"select * from _Admin"_s));
}

TEST_P(RecordSetTest, ASetOverSeveralTablesRefusesWrites) {
    addLines();
    ASSERT_TRUE(conn.Execute(u"insert into YD_Yp(药品名称) values('甘草')"_s));
    // "or 1=1" keeps each pairing, so there are rows to write to: two lines with one drug give
    // two.
    ASSERT_TRUE(rs.Open(u"select a.编号, a.医师 from YD_Zdypmx a, YD_Yp b where a.药品ID=b.编号 or 1=1"_s));
    ASSERT_GT(rs.RecordCount(), 0);
    rs.WriteText(u"医师"_s, u"改"_s);
    EXPECT_FALSE(rs.Update());
    EXPECT_FALSE(rs.Delete());
    EXPECT_EQ(countRows(u"select 编号 from YD_Zdypmx where 医师='改'"_s), 0);
    EXPECT_EQ(countRows(u"select 编号 from YD_Zdypmx"_s), 2);
}

TEST_P(RecordSetTest, AWriteToAnUnknownColumnFailsAndAddsNothing) {
    ASSERT_TRUE(rs.Open(u"YD_Fwsf"_s));
    rs.AddNew();
    rs.WriteText(u"名称"_s, u"x"_s);
    rs.WriteText(u"没有这列"_s, u"y"_s);
    EXPECT_FALSE(rs.Update());
    rs.AddNew();
    rs.WriteText(u"名称=1,单价"_s, u"y"_s);  // a name is never SQL
    EXPECT_FALSE(rs.Update());
    // The valid 名称 must not go in on its own: one bad column stops the whole row.
    EXPECT_EQ(countRows(u"select 编号 from YD_Fwsf"_s), 0);
}

// Enough rows that the cells fill several blocks, and texts from empty to 300 KB, long enough for
// allocations of their own: they read back whole, also after deletes across the blocks.
TEST_P(RecordSetTest, ALargeResultReadsBackWholeThroughDeletesAndAdditions) {
    constexpr int kRows = 40000;
    // Row i holds i and a text of length(i) × "药", built by the database.
    auto length = [](int i) { return i % 10000 == 5000 ? 100000 : i % 10000 == 7000 ? 70000 : i % 50; };
    // SQLite gets the repeat from other functions: zeroblob(n) gives n zero bytes, hex turns each
    // into 00, and replace swaps each pair for the character. For n=3, 000000 becomes 药药药.
    const QString repeat = isPostgres() ? u"repeat('药', n)"_s : u"replace(hex(zeroblob(n)), '00', '药')"_s;
    ASSERT_TRUE(conn.Execute(
        u"insert into YD_Spkc(对应ID,药品名称) "
        u"with recursive r(i) as (select 1 union all select i+1 from r where i<?), "
        u"l(i, n) as (select i, case when i%10000=5000 then 100000 when i%10000=7000 then 70000 "
        u"else i%50 end from r) select i, "_s + repeat + u" from l"_s,
        {kRows}));
    ASSERT_TRUE(rs.Open(u"select 编号,对应ID,药品名称 from YD_Spkc order by 编号"_s));
    ASSERT_EQ(rs.RecordCount(), kRows);
    // Works out the expected text from 对应ID in the row, not from its position, so the same check
    // holds after rows have moved. It stops after five wrong rows to keep the output short, and it
    // moves the current row.
    auto check = [&](const char *stage) {
        SCOPED_TRACE(stage);
        int wrong = 0;
        for (int r = 0; r < rs.RecordCount() && wrong < 5; ++r) {
            rs.Move(r);
            const int i = int(rs.ReadInt(u"对应ID"_s));
            if (rs.TextAt(r, 2) != QString(length(i), u'药')) {
                ADD_FAILURE() << "row " << r << " (" << i << ") reads " << rs.TextAt(r, 2).size()
                              << " characters";
                ++wrong;
            }
        }
    };
    check("opened");

    // Every 1000th row goes; the rows after each one move down across the blocks.
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
        // The 40 rows deleted include all the long texts, since their numbers are multiples of
        // 1000.
        if (rs.ReadInt(u"对应ID"_s) % 1000 == 0) {
            ASSERT_TRUE(rs.Delete());
        }
    }
    EXPECT_EQ(rs.RecordCount(), kRows - kRows / 1000);
    rs.MoveFirst();
    EXPECT_EQ(rs.ReadInt(u"对应ID"_s), 1);
    // Indexes start at 0, so 998 still holds 999; 1000 is gone, and index 999 now holds 1001.
    rs.Move(998);
    EXPECT_EQ(rs.ReadInt(u"对应ID"_s), 999);
    rs.Move(999);
    EXPECT_EQ(rs.ReadInt(u"对应ID"_s), 1001);
    check("after the deletes");

    rs.AddNew();  // a text of its own allocation, after the deletes
    // 15000 was among the deleted rows and calls for 100000 characters, so the new row fits the
    // same check and puts a long text back.
    rs.WriteInt(u"对应ID"_s, 15000);
    rs.WriteText(u"药品名称"_s, QString(length(15000), u'药'));
    ASSERT_TRUE(rs.Update());
    EXPECT_EQ(rs.RecordCount(), kRows - kRows / 1000 + 1);
    check("after an addition");
}

INSTANTIATE_TEST_SUITE_P(Databases, RecordSetTest, AllDatabases(), DatabaseName);

// The fast text of a real cell must be exactly ToText's.
TEST(RealCellTextTest, IsToTextForEveryMagnitude) {
    // Includes both zeros and the smallest and largest doubles. 1e-4 and the value just below it
    // sit where the usual g format turns to an exponent, and 1e12 is the smallest whole number
    // with 13 digits.
    QList<double> values{0.0, -0.0, 0.1 + 0.2, 12.0, 18.8, -3.25, 1e-4, 9.99999999999e-5, 0.00012345678901234,
                         999999999999.95, 1e12, 123456789012.345, 5e-324, 1.7976931348623157e308, 2.5, -1e15};
    // A deterministic sweep: mantissas with many digits at every power of ten.
    double mantissa = 1.2345678901234567;
    for (int exponent = -12; exponent <= 16; ++exponent) {
        for (int step = 0; step < 40; ++step) {
            // The remainder is below 9, so the mantissa stays from 1 to below 10 and the exponent
            // alone sets the magnitude. The first step gives about 9.1617, whose remainder 0.1617
            // makes 1.1617.
            mantissa = std::fmod(mantissa * 7.31 + 0.137, 9.0) + 1.0;
            values << mantissa * std::pow(10.0, exponent) << -mantissa * std::pow(10.0, exponent)
                   << std::round(mantissa * 100) / 100 * std::pow(10.0, exponent);
        }
    }
    for (double value : values) EXPECT_EQ(RealCellText(value), ToText(value)) << std::setprecision(17) << value;
}

// Where a quicker route to 13 digits could go wrong: a digit after the 13th that is close to 5,
// the edges of each decade (where the digits carry into one more), and whole numbers.
TEST(RealCellTextTest, IsToTextNearHalvesAndDecadeEdges) {
    QList<double> values;
    // A fixed seed makes each run test the same values. It must not be 0, as the shifts and xors
    // would then yield nothing but 0.
    std::uint64_t seed = 0x9E3779B97F4A7C15u;
    auto next = [&seed] {
        seed ^= seed << 13;
        seed ^= seed >> 7;
        seed ^= seed << 17;
        return seed;
    };
    for (int exponent = -16; exponent <= 0; ++exponent) {
        for (int i = 0; i < 400; ++i) {
            // 13 digits and a half: the exact tie, and the doubles on either side of it.
            const double digits = double(1000000000000u + next() % 9000000000000u) + 0.5;
            const double tie = digits * std::pow(10.0, exponent);
            values << tie << std::nextafter(tie, 0.0) << std::nextafter(tie, 1e300);
            values << -tie << double(next() % 1000000000000u) << double(next() % 100000) / 100;
        }
    }
    for (int exponent = -5; exponent <= 13; ++exponent) {
        const double edge = std::pow(10.0, exponent);
        // Thirteen nines and a 5 are the tie between 9.999999999999 and 10. Ending in 49 the value
        // rounds down; ending in 51 it rounds up and carries into the next decade.
        for (const double near :
             {edge, edge * 9.9999999999995, edge * 9.99999999999949, edge * 9.99999999999951}) {
            double below = near, above = near;
            // Neighbouring doubles are tried in both directions, since a single step can flip the
            // rounding.
            for (int step = 0; step < 20; ++step) {
                values << below << above;
                below = std::nextafter(below, 0.0);
                above = std::nextafter(above, 1e300);
            }
        }
    }
    // Random bit patterns reach magnitudes that the loops above leave out. memcpy reads the bits
    // as a double without breaking the aliasing rules; infinities and NaN are dropped.
    for (int i = 0; i < 20000; ++i) {
        const std::uint64_t bits = next();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        if (std::isfinite(value)) values << value;
    }
    for (double value : values) EXPECT_EQ(RealCellText(value), ToText(value)) << std::setprecision(17) << value;
}
