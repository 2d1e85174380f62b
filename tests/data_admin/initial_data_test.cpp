// 初始数据: each group empties its tables and restarts their counters, all or nothing.
#include "data_admin/data_admin_fixture.h"

#include "admin/initial_data.h"
#include "admin/initial_data_window.h"

#include "core/drug_search.h"
#include "core/ledger.h"
#include "platform/grid/grid_control.h"

#include <QCheckBox>

using namespace Qt::StringLiterals;

namespace {

// Checks that clearing the initial data empties just the chosen groups, restarts their counters
// and takes effect as a whole or not at all. A test seeds rows, notes the counts of the tables,
// calls ClearInitialData with a choice or clicks through the window, and compares the counts
// afterwards. A table of cases names what each choice empties, while the tables listed here must
// keep their rows. For the failure tests a hook breaks the work off at a given step. The last
// tests cover relinking formula lines to drugs and the right to open the window.
const QStringList kNeverCleared = {u"YD_Cf"_s, u"YD_Cfmx"_s, u"_Admin"_s, u"_Module"_s, u"_Component"_s};

// emptied names the tables that must end without their old rows. The dropdown case leaves it empty
// because _Parameter keeps its root rows and is checked separately.
struct GroupCase {
    const char *name;
    InitialDataChoice choice;
    QStringList emptied;
};

std::vector<GroupCase> GroupCases() {
    // Five bare flags are easy to mix up: the order is business, dropdowns, drugs, patients,
    // services.
    auto choose = [](bool b, bool d, bool drugs, bool p, bool s) {
        InitialDataChoice c;
        c.business = b;
        c.dropdowns = d;
        c.drugs = drugs;
        c.patients = p;
        c.services = s;
        return c;
    };
    return {
        {"business", choose(true, false, false, false, false), BusinessTables()},
        {"dropdowns", choose(false, true, false, false, false), {}},
        {"drugs", choose(false, false, true, false, false), {u"YD_Yp"_s}},
        {"patients", choose(false, false, false, true, false), {u"YD_Hz"_s}},
        {"services", choose(false, false, false, false, true), {u"YD_Fwsf"_s}},
        {"all", choose(true, true, true, true, true),
         BusinessTables() + QStringList{u"YD_Yp"_s, u"YD_Hz"_s, u"YD_Fwsf"_s}},
    };
}

} // namespace

class InitialDataTest : public DataAdminTest {
  protected:
    // Three rows in every table a group clears, a classic formula with a line, and one value
    // under the first dropdown root.
    void seed() {
        for (const QString &table : BusinessTables() + QStringList{u"YD_Yp"_s, u"YD_Hz"_s, u"YD_Fwsf"_s})
            for (int i = 0; i < 3; ++i)
                addRow(table);
        addRow(u"YD_Cf"_s);
        addRow(u"YD_Cfmx"_s);
        // A row whose 父节点 is 0 is a root; the value added next points to the root with the lowest
        // number.
        rootId = qint64(number(u"select min(编号) from _Parameter where 父节点=0"_s));
        ASSERT_TRUE(conn.Execute(u"insert into _Parameter(名称,父节点) values('现金',?)"_s, {rootId}));
    }
    int roots() { return countRows(u"select 编号 from _Parameter where 父节点=0"_s); }
    int values() { return countRows(u"select 编号 from _Parameter where 父节点<>0"_s); }
    // coalesce turns the null that max gives for an empty table into 0.
    qint64 maxId(const QString &table) {
        return qint64(number(u"select coalesce(max(编号),0) from "_s + table));
    }
    qint64 rootId = 0;
};

TEST_P(InitialDataTest, EachGroupEmptiesItsTablesAndTheirCountersStartAtOne) {
    for (const GroupCase &c : GroupCases()) {
        SCOPED_TRACE(c.name);
        // Seeds again for each case on top of what earlier cases left, so the expected numbers
        // come from the counts taken next and are not fixed.
        seed();
        const auto before = tableCounts();
        const int rootsBefore = roots();
        const int valuesBefore = values();
        // Noted before the clear, when the dropdown value just added still counts towards the
        // highest number.
        const qint64 parameterMax = maxId(u"_Parameter"_s);
        QString reason;
        ASSERT_TRUE(ClearInitialData(conn, c.choice, &reason)) << reason.toStdString();

        const auto after = tableCounts();
        for (const auto &[table, count] : after) {
            SCOPED_TRACE(table.toStdString());
            if (table == u"_Recording"_s) {
                // The log row of the clear: alone in a cleared log, added to a kept one.
                EXPECT_EQ(count, c.emptied.contains(table) ? 1 : before.at(table) + 1);
            } else if (c.emptied.contains(table)) {
                EXPECT_EQ(count, 0);
            } else if (table == u"_Parameter"_s && c.choice.dropdowns) {
                EXPECT_EQ(count, rootsBefore);
            } else {
                EXPECT_EQ(count, before.at(table));
            }
        }
        // The dropdown group deletes only the values below the roots, so it needs checks of its
        // own.
        if (c.choice.dropdowns) {
            EXPECT_EQ(roots(), rootsBefore);
            EXPECT_EQ(values(), 0);
            // The roots stay, so the counter goes on after them.
            ASSERT_TRUE(conn.Execute(u"insert into _Parameter(名称,父节点) values('新值',?)"_s, {rootId}));
            EXPECT_GT(conn.lastInsertId(u"_Parameter"_s), parameterMax);
        } else {
            EXPECT_EQ(values(), valuesBefore);
        }
        for (const QString &table : c.emptied) {
            SCOPED_TRACE(table.toStdString());
            if (table == u"_Recording"_s) {
                // The log row has number 1, so it is written after the log was emptied and its
                // counter restarted.
                EXPECT_EQ(text(u"select 操作项目 from _Recording where 编号=1"_s), u"初始数据"_s);
                EXPECT_EQ(text(u"select 操作员 from _Recording where 编号=1"_s), u"测试员"_s);
            } else {
                // addRow returns the new number, so the first row after the clear must get 1.
                EXPECT_EQ(addRow(table), 1);
            }
        }
        for (const QString &table : kNeverCleared)
            EXPECT_EQ(after.at(table), before.at(table)) << table.toStdString();
    }
}

// After the business data is gone the ledger starts from nothing and the drug search knows only
// the batches bought afterwards.
TEST_P(InitialDataTest, AfterTheBusinessDataTheLedgerAndTheSearchStartAgain) {
    FundEntry sale;
    sale.sign = 1;
    // Without the clear the next balance would be 100.5 + 12.5 = 113; the test expects 12.5.
    sale.paid = sale.due = 100.5;
    sale.direction = u"收入"_s;
    ASSERT_TRUE(PostFundEntry(conn, sale));
    ASSERT_TRUE(conn.Execute(u"insert into YD_Spkc(药品名称,简拼,库存数量) values('阿莫西林胶囊','amxljn',5)"_s));
    InitialDataChoice business;
    business.business = true;
    QString reason;
    ASSERT_TRUE(ClearInitialData(conn, business, &reason)) << reason.toStdString();

    sale.paid = sale.due = 12.5;
    const FundPosting first = PostFundEntry(conn, sale);
    ASSERT_TRUE(first);
    EXPECT_EQ(first.balance, 12.5);
    ASSERT_TRUE(conn.Execute(u"insert into YD_Spkc(药品名称,简拼,库存数量) values('阿莫西林分散片','amxlfsp',5)"_s));
    GridControl grid;
    DrugSearch search(conn, grid, {u"select b.编号,b.药品名称 from YD_Yp a,YD_Spkc b"_s, {}, {}, {}});
    // The search word fits the names of both batches, so the one from before the clear would turn
    // up here if the search still knew it.
    const auto ids = search.candidates(u"阿莫西林"_s);
    ASSERT_TRUE(ids);
    EXPECT_EQ(*ids, QList<qint64>{qint64(number(u"select 编号 from YD_Spkc"_s))});
}

TEST_P(InitialDataTest, AFailureAtAnyStepLeavesEveryTableAndCounterAsItWas) {
    seed();
    InitialDataChoice all;
    all.business = all.dropdowns = all.drugs = all.patients = all.services = true;
    const int steps = int(BusinessTables().size()) + 4; // the tables, the dropdown values, the log
    const auto before = tableCounts();
    const qint64 visitMax = maxId(u"YD_Zd"_s);
    for (int stop = 1; stop <= steps; ++stop) {
        SCOPED_TRACE(stop);
        // A step for which the hook returns false fails. Table steps are told apart by detail, so
        // each turn breaks off at another one, and the last turn also refuses the log step.
        SetDataAdminHook([stop, steps](DataStep step, int detail) {
            if (step == DataStep::InitialDataTable) return detail != stop;
            return !(step == DataStep::InitialDataLogged && stop == steps);
        });
        QString reason;
        EXPECT_FALSE(ClearInitialData(conn, all, &reason));
        EXPECT_FALSE(reason.isEmpty());
        // A failed clear is rolled back, so one seeding and one set of counts serve for the whole
        // loop.
        EXPECT_EQ(tableCounts(), before);
    }
    // The hook must be gone before later work, or it would go on refusing steps.
    SetDataAdminHook({});
    // The counters were not restarted either: the next visit follows the old ones.
    EXPECT_GT(addRow(u"YD_Zd"_s), visitMax);
}

TEST_P(InitialDataTest, TheWindowAsksBeforeClearingAndSaysWhenDone) {
    seed();
    const auto before = tableCounts();
    InitialDataWindow window;
    EXPECT_TRUE(window.ui().按钮1->isHidden());

    window.ui().按钮_确定->click();
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.lastMessage(), u"请选择要处理的选项！"_s);
    EXPECT_EQ(ui.messages()[0].icon, MessageIcon::Error);

    window.ui().选择框_药品->setChecked(true);
    // The answer is queued first because the question comes up while the click is still running.
    ui.queueAnswer(MessageAnswer::No);
    window.ui().按钮_确定->click();
    ASSERT_EQ(ui.messages().size(), 2u);
    EXPECT_EQ(ui.messages()[1].icon, MessageIcon::Warning);
    EXPECT_EQ(ui.messages()[1].buttons, MessageButtons::YesNo);
    EXPECT_TRUE(ui.messages()[1].text.startsWith(u"如果软件已经开始使用，不建议使用该功能。"_s));
    // The log table is counted as well, so answering No leaves no trace there either.
    EXPECT_EQ(tableCounts(), before);

    ui.queueAnswer(MessageAnswer::Yes);
    window.ui().按钮_确定->click();
    EXPECT_EQ(ui.lastMessage(), u"处理完成！"_s);
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_EQ(number(u"select count(*) from YD_Yp"_s), 0);
    // Only the drugs were ticked, so the patients must all still be there.
    EXPECT_EQ(number(u"select count(*) from YD_Hz"_s), before.at(u"YD_Hz"_s));
}

TEST_P(InitialDataTest, AFailedClearIsReportedAndNotCalledDone) {
    seed();
    const auto before = tableCounts();
    // Fails at the log row, when the tables have already been emptied, so the unchanged counts
    // below show that the deletes were undone.
    SetDataAdminHook([](DataStep step, int) { return step != DataStep::InitialDataLogged; });
    InitialDataWindow window;
    window.ui().选择框_业务数据->setChecked(true);
    window.ui().按钮_确定->click();
    EXPECT_FALSE(ui.saw(u"处理完成！"_s));
    EXPECT_TRUE(ui.lastMessage().startsWith(u"处理失败，数据没有任何改动！"_s));
    EXPECT_EQ(ui.messages().back().icon, MessageIcon::Error);
    EXPECT_EQ(tableCounts(), before);
}

TEST_P(InitialDataTest, RelinkGivesUnlinkedLinesTheDrugOfTheirName) {
    const qint64 other = addDrug(u"黄芪"_s);
    const qint64 licorice = addDrug(u"甘草"_s);
    addDrug(u"甘草"_s); // a second drug of the name: the first one wins
    // The quote in the name would break an SQL statement put together from plain text.
    const qint64 quoted = addDrug(u"O'Neil"_s);
    struct Line {
        QString name;
        qint64 drugId;
        qint64 expected;
    };
    // Both 0 and -1 count as unlinked. A name without a drug stays at 0, and a line that already
    // has a drug keeps it even if the name is another's, as with 甘草 linked to 黄芪.
    const std::vector<Line> lines = {
        {u"甘草"_s, 0, licorice},  {u"甘草"_s, -1, licorice}, {u"不存在的药"_s, 0, 0},
        {u"甘草"_s, other, other}, {u"O'Neil"_s, 0, quoted},
    };
    std::vector<qint64> ids;
    for (const Line &line : lines) {
        ASSERT_TRUE(conn.Execute(u"insert into YD_Cfmx(对应ID,药名,药品ID) values(1,?,?)"_s,
                                 {line.name, line.drugId}));
        ids.push_back(conn.lastInsertId(u"YD_Cfmx"_s));
    }
    ASSERT_TRUE(
        conn.Execute(u"insert into YD_Cfmx(对应ID,药名) values(1,'甘草')"_s)); // 药品ID left at its default
    const qint64 defaulted = conn.lastInsertId(u"YD_Cfmx"_s);

    InitialDataWindow window;
    // This button is hidden in the window, but click() works on a hidden button as long as it is
    // enabled.
    window.ui().按钮1->click();
    EXPECT_EQ(ui.lastMessage(), u"处理完成！"_s);
    // ids and lines run in parallel: ids[i] is the row made from lines[i].
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(qint64(number(u"select 药品ID from YD_Cfmx where 编号=?"_s, {ids[i]})), lines[i].expected)
            << lines[i].name.toStdString();
    EXPECT_EQ(qint64(number(u"select 药品ID from YD_Cfmx where 编号=?"_s, {defaulted})), licorice);
}

TEST_P(InitialDataTest, OnlyAnAccountWithAllRightsOpensTheWindow) {
    appSettings().allRights = u"否"_s;
    // The single right is not enough here, unlike for compaction: the window opens only when
    // allRights is 是.
    appSettings().rights = u"维护_初始数据"_s;
    OpenInitialDataWindow();
    EXPECT_EQ(ui.lastMessage(), u"您没有该项的操作权限！"_s);
    EXPECT_TRUE(ui.modalWindows().empty());

    appSettings().allRights = u"是"_s;
    OpenInitialDataWindow();
    ASSERT_EQ(ui.modalWindows().size(), 1u);
    EXPECT_EQ(ui.modalWindows()[0], u"初始数据"_s);
}

// Runs the tests above once for each database that AllDatabases() supplies.
INSTANTIATE_TEST_SUITE_P(Databases, InitialDataTest, AllDatabases(), DatabaseName);
