#include "module_fixture.h"

#include "core/text_routines.h"
#include "demo/demo_data.h"

using namespace Qt::StringLiterals;

namespace {

class DemoDataTest : public ModuleTest {};

TEST_P(DemoDataTest, LoadsOnceIntoAnEmptyDictionaryWithEveryFormulaHerbInIt) {
    QString reason;
    ASSERT_TRUE(LoadDemoData(conn, reason)) << reason.toStdString();
    EXPECT_GE(countRows(u"select 编号 from YD_Yp where 类别='中药'"_s), 20);
    EXPECT_GE(countRows(u"select 编号 from YD_Yp where 类别='西药'"_s), 10);
    EXPECT_GE(countRows(u"select 编号 from YD_Fwsf"_s), 3);
    // A classic formula can be taken over only when each of its herbs is in the dictionary.
    EXPECT_GT(countRows(u"select 编号 from YD_Cfmx"_s), 0);
    EXPECT_EQ(countRows(u"select m.编号 from YD_Cfmx m left join YD_Yp y on y.编号=m.药品ID "
                        "where y.编号 is null or y.药品名称<>m.药名"_s),
              0);
    const int drugs = countRows(u"select 编号 from YD_Yp"_s);
    EXPECT_FALSE(LoadDemoData(conn, reason));
    EXPECT_EQ(countRows(u"select 编号 from YD_Yp"_s), drugs);
}

// The initials are the program's own, from the name, in every table that keeps them.
TEST_P(DemoDataTest, EveryPinyinIsWhatTheProgramWrites) {
    QString reason;
    ASSERT_TRUE(LoadDemoData(conn, reason)) << reason.toStdString();
    const std::pair<const char *, const char *> tables[] = {
        {"select 药品名称, 简拼 from YD_Yp", "YD_Yp"},
        {"select 姓名, 姓名简拼 from YD_Hz", "YD_Hz"},
        {"select 方名, 方名简拼 from YD_Cf", "YD_Cf"},
        {"select 药品名称, 简拼 from YD_Spkc", "YD_Spkc"},
    };
    for (const auto &[sql, table] : tables) {
        ASSERT_TRUE(rs.Open(QString::fromUtf8(sql))) << table;
        EXPECT_GT(rs.RecordCount(), 0) << table;
        for (; !rs.Eof(); rs.MoveNext())
            EXPECT_EQ(rs.ReadText(1), PinyinInitials(rs.ReadText(0))) << table << " " << rs.ReadText(0).toStdString();
        rs.Close();
    }
    EXPECT_EQ(text(u"select 简拼 from YD_Yp where 药品名称='人参'"_s), u"rs"_s);
    EXPECT_EQ(text(u"select 简拼 from YD_Yp where 药品名称='白术'"_s), u"bz"_s);
    EXPECT_EQ(text(u"select 姓名简拼 from YD_Hz where 姓名='散客'"_s), u"sk"_s);  // the shipped row as it was
}

// The opening stock is bought as the purchase window buys: batches bound to one voucher, whose
// expense row carries the cost; the herbs split by the gram.
TEST_P(DemoDataTest, TheOpeningStockComesFromOnePurchaseVoucher) {
    QString reason;
    ASSERT_TRUE(LoadDemoData(conn, reason)) << reason.toStdString();
    ASSERT_EQ(countRows(u"select 编号 from YD_Jhrk where 类别='药品购进'"_s), 1);
    const qint64 voucher = qint64(number(u"select 编号 from YD_Jhrk"_s));
    EXPECT_EQ(countRows(u"select 编号 from YD_Yp"_s), countRows(u"select 编号 from YD_Spkc where 对应ID=?"_s, {voucher}));
    EXPECT_EQ(countRows(u"select 编号 from YD_Spkc where 对应ID=0 or 库存数量<=0 or 库存数量<>购进数量"_s), 0);
    EXPECT_EQ(countRows(u"select b.编号 from YD_Spkc b, YD_Yp a where a.编号=b.对应药品ID and b.处方售价<>a.售价"_s), 0);
    const double cost = number(u"select sum(进价*购进数量) from YD_Spkc"_s);
    ASSERT_EQ(countRows(u"select 编号 from _Funding"_s), 1);
    ASSERT_TRUE(rs.Open(u"select 对应ID, 对应表名, 增减, 收支, 科目, 应收, 实收, 收支余额 from _Funding"_s));
    EXPECT_EQ(rs.ReadInt(u"对应ID"_s), voucher);
    EXPECT_EQ(rs.ReadText(u"对应表名"_s), u"YD_Jhrk"_s);
    EXPECT_EQ(rs.ReadInt(u"增减"_s), -1);
    EXPECT_EQ(rs.ReadText(u"收支"_s), u"支出"_s);
    EXPECT_EQ(rs.ReadText(u"科目"_s), u"药品购进"_s);
    EXPECT_NEAR(rs.ReadNumber(u"应收"_s), cost, 1e-6);
    EXPECT_NEAR(rs.ReadNumber(u"实收"_s), cost, 1e-6);
    EXPECT_NEAR(rs.ReadNumber(u"收支余额"_s), -cost, 1e-6);
    rs.Close();
    EXPECT_EQ(countRows(u"select 编号 from YD_Yp where 类别='中药' and (拆包量<=0 or 拆包单位 is null or 拆包单位='')"_s),
              0);
    EXPECT_GT(countRows(u"select 编号 from _Parameter where 名称='岚溪医药有限公司'"_s), 0);  // the supplier list
}

INSTANTIATE_TEST_SUITE_P(Databases, DemoDataTest, AllDatabases(), DatabaseName);

} // namespace
