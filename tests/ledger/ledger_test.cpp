#include "core/db_routines.h"
#include "core/ledger.h"
#include "core/settings.h"
#include "platform/db/schema_catalogue.h"
#include "support/database_test.h"

#include <QDateTime>
#include <atomic>
#include <barrier>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

FundEntry Entry(int sign, double paid, qint64 parentId = 0, const QString &table = {}) {
    FundEntry entry;
    entry.parentId = parentId;
    entry.parentTable = table;
    entry.sign = sign;
    entry.paid = paid;
    entry.due = paid;
    entry.direction = sign > 0 ? u"收入"_s : u"支出"_s;
    entry.subject = sign > 0 ? u"药品零售"_s : u"药品购进"_s;
    entry.time = QDateTime(QDate(2024, 3, 5), QTime(9, 7, 2));
    return entry;
}

}  // namespace

class FundLedgerTest : public DatabaseTest {
protected:
    double storedBalance(qint64 id) {
        RecordSet read;
        read.Bind(conn);
        EXPECT_TRUE(read.Open(u"select 收支余额 from _Funding where 编号=?"_s, {id}));
        return read.ReadNumber(u"收支余额"_s);
    }
    int fundRows() { return countRows(u"select 编号 from _Funding"_s); }
};

// The running balance is the sum over the rows up to the row's own 编号, stored once; an edit
// recomputes the edited row only, and later rows keep what they had.
TEST_P(FundLedgerTest, BalanceIsTheSumUpToTheRowAndOnlyTheWrittenRowChanges) {
    struct Step {
        const char *what;
        int editRow;  // 0 = a new row, else the 1-based number of the row posted earlier
        int sign;
        double paid;
        double expectedBalance;
    };
    const Step steps[] = {
        {"income 100", 0, +1, 100, 100},
        {"expense 30", 0, -1, 30, 70},
        {"hand entry 0.1", 0, +1, 0.1, 70.1},
        {"edit row 1 to 50", 1, -1, 50, 50},  // the sign given with an edit is not used
        {"income 0", 0, +1, 0, 20.1},
    };
    std::vector<qint64> ids;
    std::vector<double> balances;
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        FundEntry entry = Entry(step.sign, step.paid, step.editRow ? 99 : 11, u"YD_Zd"_s);
        if (step.editRow) entry.id = ids[step.editRow - 1];
        const FundPosting posted = PostFundEntry(conn, entry);
        ASSERT_TRUE(posted);
        EXPECT_DOUBLE_EQ(posted.balance, step.expectedBalance);
        EXPECT_DOUBLE_EQ(storedBalance(posted.id), step.expectedBalance);
        if (step.editRow) {
            EXPECT_EQ(posted.id, entry.id);
            balances[step.editRow - 1] = step.expectedBalance;
        } else {
            ids.push_back(posted.id);
            balances.push_back(step.expectedBalance);
        }
        for (size_t i = 0; i < ids.size(); ++i) EXPECT_DOUBLE_EQ(storedBalance(ids[i]), balances[i]);
    }
    // The edit kept 对应ID, 对应表名 and 增减 of row 1.
    ASSERT_TRUE(rs.Open(u"select 对应ID,对应表名,增减,实收 from _Funding where 编号=?"_s, {ids[0]}));
    EXPECT_EQ(rs.ReadInt(u"对应ID"_s), 11);
    EXPECT_EQ(rs.ReadText(u"对应表名"_s), u"YD_Zd"_s);
    EXPECT_EQ(rs.ReadInt(u"增减"_s), 1);
    EXPECT_DOUBLE_EQ(rs.ReadNumber(u"实收"_s), 50);
}

TEST_P(FundLedgerTest, ANewRowCarriesEveryValueGiven) {
    FundEntry entry = Entry(-1, 800, 7, u"YD_Jhrk"_s);
    entry.due = 820;
    entry.payer = u"王五"_s;
    entry.payee = u"李四"_s;
    entry.paymentMethod = u"现金"_s;
    entry.note = u"O'Neil 的货"_s;
    const FundPosting posted = PostFundEntry(conn, entry);
    ASSERT_TRUE(posted);
    EXPECT_DOUBLE_EQ(posted.balance, -800);  // a first expense on an empty ledger
    ASSERT_TRUE(rs.Open(u"select * from _Funding where 编号=?"_s, {posted.id}));
    EXPECT_EQ(rs.ReadInt(u"对应ID"_s), 7);
    EXPECT_EQ(rs.ReadText(u"对应表名"_s), u"YD_Jhrk"_s);
    EXPECT_EQ(rs.ReadInt(u"增减"_s), -1);
    EXPECT_EQ(rs.ReadText(u"收支"_s), u"支出"_s);
    EXPECT_EQ(rs.ReadText(u"科目"_s), u"药品购进"_s);
    EXPECT_DOUBLE_EQ(rs.ReadNumber(u"应收"_s), 820);
    EXPECT_DOUBLE_EQ(rs.ReadNumber(u"实收"_s), 800);
    EXPECT_EQ(rs.ReadText(u"付款人"_s), u"王五"_s);
    EXPECT_EQ(rs.ReadText(u"收款人"_s), u"李四"_s);
    EXPECT_EQ(rs.ReadText(u"付款方式"_s), u"现金"_s);
    EXPECT_EQ(rs.ReadDate(u"时间"_s), QDateTime(QDate(2024, 3, 5), QTime(9, 7, 2)));
    EXPECT_EQ(rs.ReadText(u"备注"_s), u"O'Neil 的货"_s);
    EXPECT_DOUBLE_EQ(rs.ReadNumber(u"收支余额"_s), -800);
}

TEST_P(FundLedgerTest, RefusedPostsWriteNothing) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char *what;
        qint64 id;
        double due;
        double paid;
    };
    const Case cases[] = {
        {"edit of a row that does not exist", 999, 5, 5},
        {"paid not a number", 0, 5, nan},
        {"paid infinite", 0, 5, inf},
        {"due not a number", 0, nan, 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        FundEntry entry = Entry(+1, c.paid);
        entry.id = c.id;
        entry.due = c.due;
        EXPECT_FALSE(PostFundEntry(conn, entry));
        EXPECT_EQ(fundRows(), 0);
    }
}

// The post belongs to the caller's transaction: it is undone with it, and a post that fails
// half-way leaves no row without its balance while the caller's own work can still commit.
TEST_P(FundLedgerTest, PostIsPartOfTheCallersTransaction) {
    {
        Transaction tx(conn);
        ASSERT_TRUE(tx.ok());
        ASSERT_TRUE(PostFundEntry(conn, Entry(+1, 10)));
    }  // rolled back
    EXPECT_EQ(fundRows(), 0);

    // The balance update fails after the insert went through.
    ASSERT_TRUE(conn.Execute(u"alter table _Funding rename column 收支余额 to 旧余额"_s));
    {
        Transaction tx(conn);
        ASSERT_TRUE(conn.Execute(u"insert into YD_Jhrk(供应商) values('甲公司')"_s));
        EXPECT_FALSE(PostFundEntry(conn, Entry(-1, 10)));
        EXPECT_TRUE(tx.commit());
    }
    EXPECT_EQ(fundRows(), 0);
    EXPECT_EQ(countRows(u"select 编号 from YD_Jhrk"_s), 1);
}

// The database keeps the ledger's total, so a post does not sum the rows; its balance must
// still be the full sum over the rows up to it, also after rows before it were edited, changed
// by hand or deleted (a record delete takes its fund rows). While rows are only added, the
// total adds them in the same order as the sum does: the same number to the last bit. After an
// older row changed, the total carries the difference, equal to the sum within its rounding.
TEST_P(FundLedgerTest, EveryNewBalanceIsTheFullSumWhateverChangedTheRowsBeforeIt) {
    enum Action { Post, EditThroughPost, EditByHand, SignByHand, Delete };
    struct Step {
        const char *what;
        Action action;
        int row;  // the 1-based number of the row posted earlier that is changed
        int sign;
        double paid;
    };
    const Step steps[] = {
        {"income 12.35", Post, 0, +1, 12.35},
        {"income 0.1", Post, 0, +1, 0.1},
        {"income 0.2", Post, 0, +1, 0.2},
        {"expense 30.07", Post, 0, -1, 30.07},
        {"income 1000.01", Post, 0, +1, 1000.01},
        {"income 0.3", Post, 0, +1, 0.3},
        {"row 2 edited to 7.77", EditThroughPost, 2, +1, 7.77},
        {"income 5.55", Post, 0, +1, 5.55},
        {"row 3 deleted with its record", Delete, 3, 0, 0},
        {"expense 19.99", Post, 0, -1, 19.99},
        {"row 5's 实收 changed by hand", EditByHand, 5, 0, 999.99},
        {"income 0.01", Post, 0, +1, 0.01},
        {"row 1 turned into an expense by hand", SignByHand, 1, -1, 0},
        {"income 88.8", Post, 0, +1, 88.8},
    };
    std::vector<qint64> ids;
    bool changedBefore = false;
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        const qint64 row = step.row ? ids[step.row - 1] : 0;
        switch (step.action) {
        case Post: {
            const FundPosting posted = PostFundEntry(conn, Entry(step.sign, step.paid, 11, u"YD_Zd"_s));
            ASSERT_TRUE(posted);
            ids.push_back(posted.id);
            const double fullSum = number(u"select sum(实收*增减) from _Funding where 编号<=?"_s, {posted.id});
            if (changedBefore) {
                EXPECT_DOUBLE_EQ(posted.balance, fullSum);
            } else {
                EXPECT_EQ(posted.balance, fullSum);
            }
            EXPECT_EQ(storedBalance(posted.id), posted.balance);
            break;
        }
        case EditThroughPost: {
            FundEntry entry = Entry(step.sign, step.paid, 11, u"YD_Zd"_s);
            entry.id = row;
            const FundPosting posted = PostFundEntry(conn, entry);
            ASSERT_TRUE(posted);
            // Summed as the full sum sums, so the edited row's balance is the same number.
            EXPECT_EQ(posted.balance, number(u"select sum(实收*增减) from _Funding where 编号<=?"_s, {row}));
            changedBefore = true;
            break;
        }
        case EditByHand:
            ASSERT_TRUE(conn.Execute(u"update _Funding set 实收=? where 编号=?"_s, {step.paid, row}));
            changedBefore = true;
            break;
        case SignByHand:
            ASSERT_TRUE(conn.Execute(u"update _Funding set 增减=? where 编号=?"_s, {step.sign, row}));
            changedBefore = true;
            break;
        case Delete:
            ASSERT_TRUE(conn.Execute(u"delete from _Funding where 编号=?"_s, {row}));
            changedBefore = true;
            break;
        }
    }
}

// A record deleted or an entry edited on another workstation while a cashier's post holds the
// ledger's total waits for nothing, and the next post counts it.
TEST_P(FundLedgerTest, ChangesWhileAPostHoldsTheTotalDoNotWaitAndAreCounted) {
    if (!isPostgres()) GTEST_SKIP() << "SQLite admits one writer at a time";
    const FundPosting first = PostFundEntry(conn, Entry(+1, 100));
    const FundPosting second = PostFundEntry(conn, Entry(+1, 40.5));
    ASSERT_TRUE(first && second);

    DbConnection cashier, other;
    ASSERT_TRUE(openAnother(cashier) && openAnother(other));
    ASSERT_TRUE(other.Execute(u"set lock_timeout = '3s'"_s));  // a wait would fail the change
    {
        Transaction sale(cashier);
        ASSERT_TRUE(sale.ok());
        ASSERT_TRUE(PostFundEntry(cashier, Entry(+1, 12.5)));  // holds the total until its commit
        Transaction change(other);
        ASSERT_TRUE(change.ok());
        ASSERT_TRUE(other.Execute(u"delete from _Funding where 编号=?"_s, {first.id})) << other.lastError().toStdString();
        FundEntry edit = Entry(+1, 50);
        edit.id = second.id;
        ASSERT_TRUE(PostFundEntry(other, edit)) << other.lastError().toStdString();
        ASSERT_TRUE(change.commit());
        ASSERT_TRUE(sale.commit());
    }
    const FundPosting next = PostFundEntry(conn, Entry(-1, 2.25));
    ASSERT_TRUE(next);
    EXPECT_DOUBLE_EQ(next.balance, number(u"select sum(实收*增减) from _Funding where 编号<=?"_s, {next.id}));
    EXPECT_DOUBLE_EQ(next.balance, 50 + 12.5 - 2.25);
}

// A database whose total could not be made (a server that refused the upkeep) still gets the
// full sum, by summing; the program's next start builds the total from the rows.
TEST_P(FundLedgerTest, WithoutTheMaintainedTotalAPostSumsTheLedger) {
    ASSERT_TRUE(PostFundEntry(conn, Entry(+1, 100)));
    const QStringList drop = isPostgres()
                                 ? QStringList{u"drop trigger tr_funding_total on _Funding"_s,
                                               u"drop function funding_total()"_s}
                                 : QStringList{u"drop trigger tr_funding_total_insert"_s, u"drop table _FundingTotal"_s};
    for (const QString &sql : drop) ASSERT_TRUE(conn.Execute(sql)) << sql.toStdString();
    ASSERT_TRUE(conn.Execute(u"insert into _Funding(增减,实收,收支余额) values(-1,30,0)"_s));  // an older program's row

    const FundPosting posted = PostFundEntry(conn, Entry(+1, 0.5));
    ASSERT_TRUE(posted);
    EXPECT_EQ(posted.balance, 70.5);
    EXPECT_EQ(storedBalance(posted.id), 70.5);

    UpgradeSchema(conn);
    EXPECT_TRUE(SchemaUpkeepPresent(conn));
    const FundPosting after = PostFundEntry(conn, Entry(-1, 0.25));
    ASSERT_TRUE(after);
    EXPECT_EQ(after.balance, 70.25);
}

// Two workstations post and take stock from one batch at the same moment: every row's balance
// is the sum up to it, and the batch loses exactly what both took.
TEST_P(FundLedgerTest, TwoConnectionsAtOnceLoseNothing) {
    ASSERT_TRUE(conn.Execute(u"insert into YD_Spkc(药品名称,购进数量,库存数量) values('阿莫西林',1000,1000)"_s));
    const qint64 batch = conn.lastInsertId(u"YD_Spkc"_s);
    constexpr int kPosts = 60;
    auto work = [&](int worker, bool *ok) {
        DbConnection own;
        if (!openAnother(own)) return;
        for (int i = 0; i < kPosts; ++i) {
            Transaction tx(own);
            const int sign = (i % 3 == 0) ? -1 : +1;
            const double paid = worker * 100 + i + 0.25;
            if (!tx.ok() || !PostFundEntry(own, Entry(sign, paid, i + 1, u"YD_Zd"_s))
                || !MoveStockForVisit(own, batch, 1.5, StockSign::Out) || !tx.commit())
                return;
        }
        *ok = true;
    };
    bool ok1 = false, ok2 = false;
    std::thread first(work, 1, &ok1), second(work, 2, &ok2);
    first.join();
    second.join();
    ASSERT_TRUE(ok1 && ok2);

    ASSERT_TRUE(rs.Open(u"select 实收,增减,收支余额 from _Funding order by 编号"_s));
    ASSERT_EQ(rs.RecordCount(), 2 * kPosts);
    double sum = 0;
    for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
        sum += rs.ReadNumber(u"实收"_s) * rs.ReadInt(u"增减"_s);
        ASSERT_NEAR(rs.ReadNumber(u"收支余额"_s), sum, 1e-6) << "row " << rs.position() + 1;
    }
    rs.Close();
    ASSERT_TRUE(rs.Open(u"select 库存数量 from YD_Spkc where 编号=?"_s, {batch}));
    EXPECT_DOUBLE_EQ(rs.ReadNumber(u"库存数量"_s), 1000 - 2 * kPosts * 1.5);
}

INSTANTIATE_TEST_SUITE_P(Databases, FundLedgerTest, AllDatabases(), DatabaseName);

class StockMovementTest : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        batch = addBatch(10);
        otherBatch = addBatch(50);
    }
    qint64 addBatch(double stock) {
        EXPECT_TRUE(conn.Execute(u"insert into YD_Spkc(药品名称,购进数量,库存数量) values('板蓝根',?,?)"_s,
                                 {stock, stock}));
        return conn.lastInsertId(u"YD_Spkc"_s);
    }
    void addLine(qint64 visit, qint64 stockId, QVariant times, double dose, int sign) {
        EXPECT_TRUE(conn.Execute(
            u"insert into YD_Zdypmx(对应ID,库存ID,次数,剂量,数量,增减,类别) values(?,?,?,?,?,?,'处方')"_s,
            {visit, stockId, times, dose, dose, sign}));
    }
    double stock(qint64 id) {
        RecordSet read;
        read.Bind(conn);
        EXPECT_TRUE(read.Open(u"select 库存数量 from YD_Spkc where 编号=?"_s, {id}));
        return read.ReadNumber(u"库存数量"_s);
    }
    int linesTaken(qint64 visit) {
        return countRows(u"select 编号 from YD_Zdypmx where 对应ID=? and 增减=-1"_s, {visit});
    }
    qint64 batch = 0;
    qint64 otherBatch = 0;
};

TEST_P(StockMovementTest, AVisitTakesEachLineAndGivesBackOnlyWhatLeft) {
    addLine(7, batch, 2, 1.5, -1);  // two lines on one batch move it twice
    addLine(7, batch, 1, 4, -1);
    addLine(8, otherBatch, 3, 1, -1);  // another visit's line stays where it is

    ASSERT_TRUE(MoveStockForVisit(conn, 7));
    EXPECT_DOUBLE_EQ(stock(batch), 3);
    EXPECT_DOUBLE_EQ(stock(otherBatch), 50);

    ASSERT_TRUE(MoveStockForVisit(conn, 7, StockSign::In));
    EXPECT_DOUBLE_EQ(stock(batch), 10);
    EXPECT_EQ(linesTaken(7), 0);
    // Given back once: a second return moves nothing.
    ASSERT_TRUE(MoveStockForVisit(conn, 7, StockSign::In));
    EXPECT_DOUBLE_EQ(stock(batch), 10);
    EXPECT_DOUBLE_EQ(stock(otherBatch), 50);
    EXPECT_EQ(linesTaken(8), 1);
}

TEST_P(StockMovementTest, StockThatNeverLeftIsNotReturned) {
    addLine(7, batch, 2, 1.5, 0);  // saved, not dispensed
    ASSERT_TRUE(MoveStockForVisit(conn, 7, StockSign::In));
    EXPECT_DOUBLE_EQ(stock(batch), 10);
}

TEST_P(StockMovementTest, LinesWithoutAPositiveQuantityMoveNothing) {
    addLine(7, batch, 2, -3, -1);         // would read "库存数量--6" as SQL text
    addLine(7, batch, QVariant(), 4, -1);  // 次数 NULL on an old line
    addLine(7, batch, 0, 4, -1);
    addLine(7, otherBatch, 1, 2, -1);
    ASSERT_TRUE(MoveStockForVisit(conn, 7));
    EXPECT_DOUBLE_EQ(stock(batch), 10);
    EXPECT_DOUBLE_EQ(stock(otherBatch), 48);
}

TEST_P(StockMovementTest, VisitZeroIsRefusedAndLeavesPendingLines) {
    addLine(0, batch, 1, 2, 0);
    EXPECT_FALSE(MoveStockForVisit(conn, 0));
    EXPECT_DOUBLE_EQ(stock(batch), 10);
}

TEST_P(StockMovementTest, OneBatchMovesByAPositiveQuantityOnly) {
    ASSERT_TRUE(MoveStockForVisit(conn, batch, 2.5, StockSign::In));
    EXPECT_DOUBLE_EQ(stock(batch), 12.5);
    ASSERT_TRUE(MoveStockForVisit(conn, batch, 0.5));
    EXPECT_DOUBLE_EQ(stock(batch), 12);

    const double refused[] = {0, -3, std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::infinity()};
    for (double quantity : refused) {
        SCOPED_TRACE(quantity);
        EXPECT_FALSE(MoveStockForVisit(conn, batch, quantity, StockSign::Out));
        EXPECT_FALSE(MoveStockForVisit(conn, batch, quantity, StockSign::In));
        EXPECT_DOUBLE_EQ(stock(batch), 12);
    }
    EXPECT_FALSE(MoveStockForVisit(conn, 0, 1.0));
}

// A take happens only when the batch holds it; what the batch lacks is named, and what it held
// stays. Decimal quantities that add up to the stock still leave it empty, never below.
TEST_P(StockMovementTest, ATakeHappensOnlyWhenTheBatchHoldsIt) {
    struct Case {
        const char *what;
        double stock;
        std::vector<double> takes;
        int moved;          // how many of the takes go through, the first ones
        double stockAfter;  // after all of them
    };
    const Case cases[] = {
        {"exactly what is there", 10, {10}, 1, 0},
        {"more than is there", 10, {10.5}, 0, 10},
        {"the last units twice", 2, {2, 2}, 1, 0},
        {"a second line on the batch", 5, {3, 3}, 1, 2},
        {"0.3 in tenths", 0.3, {0.1, 0.1, 0.1, 0.1}, 3, 0},
        {"an empty batch", 0, {1}, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const qint64 id = addBatch(c.stock);
        for (size_t i = 0; i < c.takes.size(); ++i) {
            const double before = stock(id);
            const StockMove move = MoveStockForVisit(conn, id, c.takes[i]);
            if (int(i) < c.moved) {
                EXPECT_EQ(move.status, StockMove::Moved) << "take " << i;
            } else {
                ASSERT_EQ(move.status, StockMove::Short) << "take " << i;
                EXPECT_TRUE(move.shortage.exists);
                EXPECT_EQ(move.shortage.batchId, id);
                EXPECT_EQ(move.shortage.drugName, u"板蓝根"_s);
                EXPECT_NEAR(move.shortage.available, before, 1e-9);
                EXPECT_DOUBLE_EQ(move.shortage.wanted, c.takes[i]);
                EXPECT_DOUBLE_EQ(stock(id), before);
            }
        }
        EXPECT_NEAR(stock(id), c.stockAfter, 1e-9);
        EXPECT_GE(stock(id), 0);
    }
    // A batch that is gone cannot give anything, and taking nothing back from it is no failure.
    const StockMove gone = MoveStockForVisit(conn, 999, 1.0);
    ASSERT_EQ(gone.status, StockMove::Short);
    EXPECT_FALSE(gone.shortage.exists);
    EXPECT_TRUE(MoveStockForVisit(conn, 999, 1.0, StockSign::In));
}

TEST_P(StockMovementTest, TheShortageMessageNamesTheDrugItsBatchAndWhatIsLeft) {
    ASSERT_TRUE(conn.Execute(u"update YD_Spkc set 批号='B2407',库存数量=1.5 where 编号=?"_s, {batch}));
    const StockMove move = MoveStockForVisit(conn, batch, 2.0);
    ASSERT_EQ(move.status, StockMove::Short);
    EXPECT_EQ(StockShortageText(move.shortage),
              u"库存量不足！\r\n板蓝根（批号：B2407，库存ID：%1）当前库存量：1.5"_s.arg(batch));
    ASSERT_TRUE(conn.Execute(u"update YD_Spkc set 批号=NULL where 编号=?"_s, {batch}));
    EXPECT_EQ(StockShortageText(MoveStockForVisit(conn, batch, 2.0).shortage),
              u"库存量不足！\r\n板蓝根（库存ID：%1）当前库存量：1.5"_s.arg(batch));
    EXPECT_EQ(StockShortageText(MoveStockForVisit(conn, 999, 2.0).shortage),
              u"库存量不足！\r\n库存ID：999 的批次已不存在，当前库存量：0"_s);
}

// A visit whose lines want more of a batch than it holds takes nothing at all, also not from
// the batches of its other lines.
TEST_P(StockMovementTest, AVisitThatCannotHaveEveryLineTakesNothing) {
    addLine(7, otherBatch, 1, 5, -1);
    addLine(7, batch, 1, 6, -1);
    addLine(7, batch, 1, 6, -1);  // the two lines on one batch together want 12 of its 10
    const StockMove move = MoveStockForVisit(conn, 7);
    ASSERT_EQ(move.status, StockMove::Short);
    EXPECT_EQ(move.shortage.batchId, batch);
    EXPECT_DOUBLE_EQ(move.shortage.available, 4);  // what the first line left, inside the visit
    EXPECT_DOUBLE_EQ(stock(batch), 10);
    EXPECT_DOUBLE_EQ(stock(otherBatch), 50);
}

// Two workstations, each in its own transaction, take the last units of one batch at the same
// moment, round after round: one gets them, the other is told the batch is short, and the batch
// never goes below zero.
TEST_P(StockMovementTest, TwoConnectionsTakingTheLastUnitsAtOnceNeverOversell) {
    constexpr int kRounds = 40;
    std::vector<qint64> batches;
    for (int i = 0; i < kRounds; ++i) batches.push_back(addBatch(3));
    std::barrier meet(2);
    std::atomic<int> failures{0};
    std::vector<int> took[2];
    auto till = [&](int which) {
        DbConnection own;
        if (!openAnother(own)) {
            ++failures;
            meet.arrive_and_drop();  // the other till does not wait for this one
            return;
        }
        for (int round = 0; round < kRounds; ++round) {
            // SQLite lets one writer begin at a time: both start together; PostgreSQL sessions
            // both hold an open transaction before either takes.
            if (!isPostgres()) meet.arrive_and_wait();
            Transaction tx(own);
            if (isPostgres()) meet.arrive_and_wait();
            const StockMove move = MoveStockForVisit(own, batches[size_t(round)], 2.0);
            if (move) took[which].push_back(round);
            if (!tx.ok() || move.status == StockMove::Failed || (move && !tx.commit())) ++failures;
        }
    };
    std::thread first(till, 0), second(till, 1);
    first.join();
    second.join();
    ASSERT_EQ(failures.load(), 0);
    EXPECT_EQ(took[0].size() + took[1].size(), size_t(kRounds));  // one take per round
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        EXPECT_DOUBLE_EQ(stock(batches[size_t(round)]), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Databases, StockMovementTest, AllDatabases(), DatabaseName);

class CompensationTest : public DatabaseTest {
protected:
    qint64 addDrug(const QString &compensated) {
        EXPECT_TRUE(conn.Execute(u"insert into YD_Yp(药品名称,补偿) values('药',?)"_s, {compensated}));
        return conn.lastInsertId(u"YD_Yp"_s);
    }
    void addDrugLine(qint64 visit, const QString &category, double price, double amount, qint64 drug) {
        EXPECT_TRUE(conn.Execute(
            u"insert into YD_Zdypmx(对应ID,类别,单价,数量,药品ID,次数,剂量) values(?,?,?,?,?,1,?)"_s,
            {visit, category, price, amount, drug, amount}));
    }
};

TEST_P(CompensationTest, DrugsServicesAndBothByKind) {
    const qint64 yes = addDrug(u"是"_s);
    const qint64 no = addDrug(u"否"_s);
    addDrugLine(5, u"处方"_s, 10, 2, yes);
    addDrugLine(5, u"药品零售"_s, 5, 4, no);
    addDrugLine(5, u"购进退货"_s, 8, 1, yes);  // not a sale: never compensated
    addDrugLine(6, u"处方"_s, 100, 1, yes);    // another visit
    ASSERT_TRUE(conn.Execute(
        u"insert into YD_Zdfwmx(对应ID,名称,次数,单价,补偿比例) values(5,'针灸',2,30,20)"_s));

    struct Case {
        int kind;
        double visit5;
        double emptyVisit;
    };
    const Case cases[] = {{1, 10, 0}, {2, 12, 0}, {3, 22, 0}, {4, 0, 0}, {0, 0, 0}, {-1, 0, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        bool ok = false;
        EXPECT_DOUBLE_EQ(ComputeCompensation(conn, 5, c.kind, 50.0, &ok), c.visit5);
        EXPECT_TRUE(ok);
        EXPECT_DOUBLE_EQ(ComputeCompensation(conn, 9, c.kind, 50.0, &ok), c.emptyVisit);
        EXPECT_TRUE(ok);
    }
    // Without a percentage the settings' 药品补偿百分比 counts.
    appSettings().compensationPercent = 25;
    EXPECT_DOUBLE_EQ(ComputeCompensation(conn, 5, 1), 5);
    appSettings().compensationPercent = 0;
}

TEST(CompensationKindTest, AnUnknownKindRunsNoQuery) {
    DbConnection closed;  // every statement fails on it
    bool ok = false;
    EXPECT_DOUBLE_EQ(ComputeCompensation(closed, 5, 4, 50.0, &ok), 0);
    EXPECT_TRUE(ok);
    EXPECT_DOUBLE_EQ(ComputeCompensation(closed, 5, 1, 50.0, &ok), 0);
    EXPECT_FALSE(ok);
}

INSTANTIATE_TEST_SUITE_P(Databases, CompensationTest, AllDatabases(), DatabaseName);
