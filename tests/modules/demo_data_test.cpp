#include "module_fixture.h"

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
    // Every 简拼 is what the program itself would write.
    EXPECT_EQ(countRows(u"select 编号 from YD_Yp where 简拼 is null or 简拼=''"_s), 0);
    const int drugs = countRows(u"select 编号 from YD_Yp"_s);
    EXPECT_FALSE(LoadDemoData(conn, reason));
    EXPECT_EQ(countRows(u"select 编号 from YD_Yp"_s), drugs);
}

INSTANTIATE_TEST_SUITE_P(Databases, DemoDataTest, AllDatabases(), DatabaseName);

} // namespace
