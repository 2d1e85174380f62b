// 收支记帐 opened as its callers open it, through the tool-window opener: new and edited entries,
// the balance handed back into the caller's box, refusals, and a save that fails.

#include "admin/component_form.h"
#include "admin/tool_windows.h"
#include "core/ledger.h"
#include "trade/bookkeeping.h"
#include "trade/bookkeeping_window.h"
#include "trade_statistics/statistics_fixture.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <functional>

using namespace Qt::StringLiterals;

// Drives the bookkeeping window against a ledger that already holds three fund rows with the
// balances 100, 70 and 120. SetUp registers the window's opener and posts those rows; a test then
// fills its arguments with newEntry(), and openWith() installs a script that works on the modal
// window while the opener waits for it. Afterwards the test compares the stored row, the caller's
// box, the messages and the log with what the save or refusal should leave. The opener table, the
// current request and the step hook live outside the fixture, so a change to them outlasts the
// window call that needed it.
class BookkeepingTest : public StatisticsTest {
protected:
    void SetUp() override {
        StatisticsTest::SetUp();
        // A skip or a fatal assertion in the base SetUp only returns from that function, so it has
        // to be asked for here before the connection is used.
        if (IsSkipped() || HasFatalFailure()) return;
        // Copied before the next line changes the shared table, so that TearDown can put the
        // earlier openers back.
        saved_ = toolWindowOpeners();
        toolWindowOpeners().bookkeeping = OpenBookkeepingWindow;  // as the start registers it
        // The subjects are child nodes of the 收支科目 parameter. The two added under it are what the
        // window's subject list is later expected to offer.
        const qint64 root = qint64(number(u"select 编号 from _Parameter where 名称='收支科目' and 父节点=0"_s));
        for (const QString &subject : {u"处方"_s, u"房租"_s})
            ASSERT_TRUE(conn.Execute(u"insert into _Parameter(名称,父节点) values(?,?)"_s, {subject, root}));
        // Three earlier rows: +100, -30, +50.
        for (const auto &[sign, paid] : {std::pair(1, 100.0), std::pair(-1, 30.0), std::pair(1, 50.0)}) {
            // The owner is 9 here while newEntry() proposes 12, which lets the edit test see
            // whether a save overwrites the stored owner.
            FundEntry entry;
            entry.parentId = 9;
            entry.parentTable = u"YD_Zd"_s;
            entry.subject = u"处方"_s;
            entry.sign = sign;
            entry.due = entry.paid = paid;
            entry.payer = u"张三"_s;
            entry.payee = u"王五"_s;
            entry.paymentMethod = u"现金"_s;
            // Sign and direction are separate fields of the entry, so both are derived from the
            // same value to keep them in agreement.
            entry.direction = sign > 0 ? u"收入"_s : u"支出"_s;
            entry.time = QDateTime(QDate(2024, 3, 4), QTime(9, 0));
            const FundPosting posted = PostFundEntry(conn, entry);
            ASSERT_TRUE(posted);
            // Ids are kept in posting order: rows_[1] is the -30 row with balance 70, rows_[2] the
            // +50 row with balance 120.
            rows_.push_back(posted.id);
        }
    }
    void TearDown() override {
        toolWindowOpeners() = saved_;
        StatisticsTest::TearDown();
    }

    // Proposes a complete entry that passes the window's checks, so a test changes just the value
    // it is about. Due (80) and paid (75.5) differ on purpose of the checks: a balance computed
    // from the wrong one would show. With fundingId left alone the save adds a row.
    BookkeepingArguments newEntry(const QString &direction) {
        BookkeepingArguments a;
        a.direction = direction;
        a.ownerId = u"12"_s;
        a.ownerTable = u"YD_Zd"_s;
        a.returnTarget = &target;
        a.subject = u"处方"_s;
        a.due = 80;
        a.paid = 75.5;
        a.payer = u"张三"_s;
        a.payee = u"王五"_s;
        a.payment = u"微信"_s;
        a.remark = u"复诊"_s;
        return a;
    }
    // Opens the window through the opener of the other windows; the script sees it open.
    int openWith(const BookkeepingArguments &arguments, std::function<void(BookkeepingWindow &)> script) {
        // The handler has to be installed before the opener is called, because that call returns
        // only once the dialog is done. The cast is unchecked and relies on the dialog of this
        // name being a BookkeepingWindow.
        ui.onModal(u"收支记帐"_s, [script](QDialog &dialog) {
            auto &w = static_cast<BookkeepingWindow &>(dialog);
            script(w);
            return w.result();
        });
        // Gives 1 after a successful save and 0 when the window ends without one.
        return toolWindowOpeners().bookkeeping(arguments);
    }
    // One stored fund row as plain values. row() fills it by position, so the members must stay in
    // the order of the reads there.
    struct Row {
        qint64 parent;
        QString table, direction, subject;
        int sign;
        double due, paid, balance;
        QString payer, payee, payment, remark, time;
    };
    // Reads a row back from the table, not from the window. A failed open is reported with EXPECT
    // because ASSERT cannot be used in a function that returns a value.
    Row row(qint64 id) {
        EXPECT_TRUE(rs.Open(u"select * from _Funding where 编号=?"_s, {id}));
        Row r{rs.ReadInt(u"对应ID"_s), rs.ReadText(u"对应表名"_s), rs.ReadText(u"收支"_s), rs.ReadText(u"科目"_s),
              int(rs.ReadInt(u"增减"_s)), rs.ReadNumber(u"应收"_s), rs.ReadNumber(u"实收"_s),
              rs.ReadNumber(u"收支余额"_s), rs.ReadText(u"付款人"_s), rs.ReadText(u"收款人"_s),
              rs.ReadText(u"付款方式"_s), rs.ReadText(u"备注"_s), rs.ReadDate(u"时间"_s).toString(u"yyyy-MM-dd HH:mm:ss"_s)};
        // The record set belongs to the fixture and is opened again by the next call.
        rs.Close();
        return r;
    }
    // The highest id is the newest row only right after a save, so call it before anything else is
    // posted.
    qint64 lastRow() { return qint64(number(u"select max(编号) from _Funding"_s)); }

    QLineEdit target;  // the caller's box
    std::vector<qint64> rows_;

private:
    ToolWindowOpeners saved_;
};

// The cases share one ledger and their order matters. The income moves the balance by the paid
// amount, 120 + 75.5 = 195.5, not by the 80 due; the expense starts from that result.
TEST_P(BookkeepingTest, ANewEntryIsPostedWithTheSignOfItsDirectionAndItsBalanceReturned) {
    struct Case {
        const char16_t *direction;
        const char16_t *dueLabel, *paidLabel;
        int sign;
        double balance;  // 120 before
    };
    const Case cases[] = {
        {u"收入", u"应收", u"实收", 1, 195.5},
        {u"支出", u"应付", u"实付", -1, 44.5},  // after the income above: 195.5 - 151
    };
    for (const Case &c : cases) {
        const QString direction = QString::fromUtf16(c.direction);
        SCOPED_TRACE(direction.toStdString());
        ui.clearMessages();
        BookkeepingArguments arguments = newEntry(direction);
        // With the proposed 75.5 the expense would lead back to 195.5 - 75.5 = 120, the balance
        // from before both entries, and a stale value could pass for a right one.
        if (c.sign < 0) arguments.paid = 151;
        const int result = openWith(arguments, [&](BookkeepingWindow &w) {
            auto &f = w.ui();
            EXPECT_EQ(f.标签_2->text(), QString::fromUtf16(c.dueLabel));
            EXPECT_EQ(f.标签_3->text(), QString::fromUtf16(c.paidLabel));
            EXPECT_EQ(f.组合框_收支->currentText(), direction);
            EXPECT_EQ(f.组合框_科目->currentText(), u"处方"_s);
            EXPECT_EQ(f.编辑框_应收->text(), u"80"_s);
            EXPECT_EQ(f.组合框_付款方式->currentText(), u"微信"_s);
            EXPECT_EQ(f.日期框1->dateTime(), Clock());
            EXPECT_GE(f.组合框_科目->findText(u"房租"_s), 0) << "the 收支科目 list";
            // Differs from the clock value the window proposes and has odd seconds, so the stored
            // time proves that the box is read and seconds are kept.
            f.日期框1->setDateTime(QDateTime(QDate(2024, 3, 5), QTime(9, 41, 7)));
            f.按钮_保存->click();
        });
        EXPECT_EQ(result, 1);
        const Row r = row(lastRow());
        EXPECT_EQ(r.parent, 12);
        EXPECT_EQ(r.table, u"YD_Zd"_s);
        EXPECT_EQ(r.direction, direction);
        EXPECT_EQ(r.sign, c.sign);
        EXPECT_EQ(r.subject, u"处方"_s);
        EXPECT_DOUBLE_EQ(r.due, 80);
        EXPECT_DOUBLE_EQ(r.paid, arguments.paid);
        EXPECT_EQ(r.payer, u"张三"_s);
        EXPECT_EQ(r.payee, u"王五"_s);
        EXPECT_EQ(r.payment, u"微信"_s);
        EXPECT_EQ(r.remark, u"复诊"_s);
        EXPECT_EQ(r.time, u"2024-03-05 09:41:07"_s);
        EXPECT_DOUBLE_EQ(r.balance, c.balance);
        EXPECT_EQ(target.text(), QString::number(c.balance));
        // Must be fatal, since the next lines index the first message.
        ASSERT_EQ(ui.messages().size(), 1u);
        EXPECT_EQ(ui.messages()[0].text, u"数据已保存！"_s);
        EXPECT_EQ(ui.messages()[0].title, u"提示"_s);
    }
    EXPECT_EQ(logged(u"收支记帐_更新数据"_s), 2);
}

TEST_P(BookkeepingTest, TheBalanceReachesTheCallerAlsoWhenItsTextIsAlreadyThere) {
    // A free visit (实收 0) leaves the balance as it was: the caller must still hear of it.
    target.setText(u"120"_s);
    // QLineEdit emits textChanged only when the text really changes, so writing "120" over "120"
    // would go unheard. The counter is connected after the box is filled, and each save must raise
    // it by exactly one.
    int heard = 0;
    QObject::connect(&target, &QLineEdit::textChanged, [&](const QString &text) {
        ++heard;
        EXPECT_EQ(text, u"120"_s);
    });
    BookkeepingArguments arguments = newEntry(u"收入"_s);
    // Zero is a valid amount, unlike an empty box: 120 + 0 = 120 is saved and reported.
    arguments.due = arguments.paid = 0;
    openWith(arguments, [](BookkeepingWindow &w) { w.ui().按钮_保存->click(); });
    EXPECT_EQ(heard, 1);
    openWith(arguments, [](BookkeepingWindow &w) { w.ui().按钮_保存->click(); });
    EXPECT_EQ(heard, 2);
}

TEST_P(BookkeepingTest, AnEditShowsItsRowAndRecomputesThatRowsBalanceOnly) {
    // Row 2 (-30, balance 70) opened through ComponentForm with other values proposed.
    BookkeepingArguments arguments = newEntry(u"收入"_s);
    // Setting an entry id turns the call into an edit. The stored row must then win over the
    // proposed income of 75.5.
    arguments.fundingId = rows_[1];
    ui.onModal(u"收支记帐"_s, [&](QDialog &dialog) {
        auto &f = static_cast<BookkeepingWindow &>(dialog).ui();
        EXPECT_EQ(f.组合框_收支->currentText(), u"支出"_s);
        EXPECT_FALSE(f.组合框_收支->isEnabled()) << "the row keeps its 增减";
        EXPECT_EQ(f.标签_3->text(), u"实付"_s);
        EXPECT_EQ(f.编辑框_实收->text(), u"30"_s);
        EXPECT_EQ(f.编辑框_付款人->text(), u"张三"_s);
        EXPECT_EQ(f.组合框_付款方式->currentText(), u"现金"_s);
        EXPECT_EQ(f.日期框1->dateTime(), QDateTime(QDate(2024, 3, 4), QTime(9, 0)));
        f.编辑框_实收->setText(u"40"_s);
        f.编辑框_备注->setText(u"改正"_s);
        f.按钮_保存->click();
        return dialog.result();
    });
    EXPECT_EQ(ComponentForm().OpenBookkeeping(arguments), 1);
    const Row edited = row(rows_[1]);
    EXPECT_DOUBLE_EQ(edited.paid, 40);
    // The preceding balance less the new amount: 100 - 40 = 60.
    EXPECT_DOUBLE_EQ(edited.balance, 60);
    EXPECT_EQ(edited.sign, -1);
    EXPECT_EQ(edited.parent, 9) << "对应ID stays";
    EXPECT_EQ(edited.remark, u"改正"_s);
    EXPECT_EQ(target.text(), u"60"_s);
    // Carrying the change forward would have given 60 + 50 = 110.
    EXPECT_DOUBLE_EQ(row(rows_[2]).balance, 120) << "a later row keeps its stored balance";
    EXPECT_EQ(countRows(u"select 编号 from _Funding"_s), 3);
}

// Each case spoils one value of an otherwise acceptable entry, so the message can only come from
// that box. Blanks alone count as empty, and "1,5" is refused as a number.
TEST_P(BookkeepingTest, AMissingOrNonNumericValueIsNamedAndNothingIsSaved) {
    struct Case {
        const char *name;
        std::function<void(Ui::BookkeepingWindow &)> spoil;
        const char16_t *message;
        std::function<QWidget *(Ui::BookkeepingWindow &)> focused;
    };
    const Case cases[] = {
        {"Subject", [](auto &f) { f.组合框_科目->setEditText({}); }, u"科目不能为空！",
         [](auto &f) -> QWidget * { return f.组合框_科目; }},
        {"Due", [](auto &f) { f.编辑框_应收->clear(); }, u"应收不能为空！",
         [](auto &f) -> QWidget * { return f.编辑框_应收; }},
        {"Payer", [](auto &f) { f.编辑框_付款人->setText(u"  "_s); }, u"付款人不能为空！",
         [](auto &f) -> QWidget * { return f.编辑框_付款人; }},
        {"Payee", [](auto &f) { f.编辑框_收款人->clear(); }, u"收款人不能为空！",
         [](auto &f) -> QWidget * { return f.编辑框_收款人; }},
        {"Payment", [](auto &f) { f.组合框_付款方式->setEditText({}); }, u"付款方式不能为空！",
         [](auto &f) -> QWidget * { return f.组合框_付款方式; }},
        {"DueNotANumber", [](auto &f) { f.编辑框_应收->setText(u"12abc"_s); }, u"应收必须是数字！",
         [](auto &f) -> QWidget * { return f.编辑框_应收; }},
        {"PaidNotANumber", [](auto &f) { f.编辑框_实收->setText(u"1,5"_s); }, u"实收必须是数字！",
         [](auto &f) -> QWidget * { return f.编辑框_实收; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ui.clearMessages();
        bool stayedOpen = false;
        const int result = openWith(newEntry(u"收入"_s), [&](BookkeepingWindow &w) {
            c.spoil(w.ui());
            w.ui().按钮_保存->click();
            // Read inside the script, right after the click: accepting the dialog would already
            // have made the result 1.
            stayedOpen = w.result() == 0;
            QWidget *box = c.focused(w.ui());
            // focusWidget() also answers when the window is not the active one. The focus may sit
            // in a child of the named box, such as the line edit of an editable combo box, hence
            // the second test.
            EXPECT_TRUE(w.focusWidget() == box || box->isAncestorOf(w.focusWidget())) << "the box named has the focus";
        });
        EXPECT_EQ(result, 0);
        EXPECT_TRUE(stayedOpen);
        ASSERT_EQ(ui.messages().size(), 1u);
        EXPECT_EQ(ui.messages()[0].text, QString::fromUtf16(c.message));
        EXPECT_EQ(ui.messages()[0].title, u"提示"_s);
        // Checked in each round, so a row written by one case is not blamed on a later one.
        EXPECT_EQ(countRows(u"select 编号 from _Funding"_s), 3);
    }
    // An expense's boxes are named as they are labelled.
    ui.clearMessages();
    openWith(newEntry(u"支出"_s), [](BookkeepingWindow &w) {
        w.ui().编辑框_实收->setText(u"abc"_s);
        w.ui().按钮_保存->click();
    });
    EXPECT_EQ(ui.lastMessage(), u"实付必须是数字！"_s);
    // Covers all eight refused saves of this test: the seven cases and the expense.
    EXPECT_EQ(logged(u"收支记帐_更新数据"_s), 0);
}

TEST_P(BookkeepingTest, ChoosingTheOtherDirectionForANewEntryChangesItsSignAndLabels) {
    openWith(newEntry(u"收入"_s), [](BookkeepingWindow &w) {
        auto &f = w.ui();
        EXPECT_TRUE(f.组合框_收支->isEnabled());
        f.组合框_收支->setCurrentIndex(1);
        // Selecting an index from code does not emit activated(), which Qt reserves for a choice
        // by the user, so the signal is sent by hand after the index is set.
        emit f.组合框_收支->activated(1);
        EXPECT_EQ(f.标签_2->text(), u"应付"_s);
        EXPECT_EQ(w.sign(), -1);
        f.按钮_保存->click();
    });
    const Row r = row(lastRow());
    EXPECT_EQ(r.direction, u"支出"_s);
    EXPECT_EQ(r.sign, -1);
    // The sign follows the choice made in the window, not the income proposed by the caller: 44.5
    // instead of 195.5.
    EXPECT_DOUBLE_EQ(r.balance, 120 - 75.5);
}

TEST_P(BookkeepingTest, AFailedSaveWritesNothingAndSaysSo) {
    for (int failing : {1, 2, 3}) {
        SCOPED_TRACE("step " + std::to_string(failing));
        // The hook answers false at the chosen step, which makes the save fail there. It stays
        // installed until replaced, so it is emptied after the loop.
        SetBookkeepingStepHook([failing](int step) { return step != failing; });
        ui.clearMessages();
        // A marker text: it would be overwritten if a balance were handed back despite the
        // failure.
        target.setText(u"old"_s);
        bool stayedOpen = false;
        openWith(newEntry(u"收入"_s), [&](BookkeepingWindow &w) {
            w.ui().按钮_保存->click();
            stayedOpen = w.result() == 0;
        });
        EXPECT_TRUE(stayedOpen);
        EXPECT_TRUE(ui.lastMessage().startsWith(u"保存失败，数据未改变！"_s)) << ui.lastMessage().toStdString();
        EXPECT_EQ(countRows(u"select 编号 from _Funding"_s), 3);
        EXPECT_EQ(logged(u"收支记帐_更新数据"_s), 0);
        EXPECT_EQ(target.text(), u"old"_s);
    }
    // An entry id that names no row fails the same way.
    SetBookkeepingStepHook({});
    BookkeepingArguments missing = newEntry(u"收入"_s);
    // Only three rows exist, so no row has this id. The script fills the required boxes so that
    // the save itself is reached, not the check for empty values.
    missing.fundingId = 9999;
    ui.clearMessages();
    openWith(missing, [](BookkeepingWindow &w) {
        auto &f = w.ui();
        f.组合框_科目->setEditText(u"房租"_s);
        f.编辑框_付款人->setText(u"甲"_s);
        f.编辑框_收款人->setText(u"乙"_s);
        f.组合框_付款方式->setEditText(u"现金"_s);
        f.按钮_保存->click();
    });
    EXPECT_TRUE(ui.lastMessage().startsWith(u"保存失败，数据未改变！"_s)) << ui.lastMessage().toStdString();
    EXPECT_EQ(countRows(u"select 编号 from _Funding"_s), 3);
}

// Refusal runs first, while the visit is still unmarked and the log empty. After an accepted round
// the mark, the row and the log line would remain and hide a missing rollback.
TEST_P(BookkeepingTest, TheCallersRowsOfTheSaveCommitOrRollBackWithTheFundRow) {
    // The diagnosis records mark the visit charged in the same transaction as its fund row.
    for (bool accepted : {false, true}) {
        SCOPED_TRACE(accepted ? "accepted" : "refused");
        BookkeepingArguments arguments = newEntry(u"收入"_s);
        arguments.ownerId = QString::number(ids.r[1]);
        qint64 given = 0;
        arguments.alsoInSave = [&](DbConnection &connection, qint64 fundingId) {
            given = fundingId;
            // The update runs before the answer is given, so in the refused round there is a real
            // change for the rollback to undo.
            return connection.Execute(u"update YD_Zd set 收费标记='√' where 编号=?"_s, {ids.r[1]}) && accepted;
        };
        ui.clearMessages();
        const int result = openWith(arguments, [](BookkeepingWindow &w) { w.ui().按钮_保存->click(); });
        // The step receives a real row id even when it then refuses, which shows that the fund row
        // is written before the step is called.
        EXPECT_GT(given, 0);
        EXPECT_EQ(result, accepted ? 1 : 0);
        EXPECT_EQ(text(u"select 收费标记 from YD_Zd where 编号=?"_s, {ids.r[1]}), accepted ? u"√"_s : QString());
        EXPECT_EQ(countRows(u"select 编号 from _Funding where 对应ID=?"_s, {ids.r[1]}), accepted ? 1 : 0);
        EXPECT_EQ(countRows(u"select 编号 from _Funding where 编号=?"_s, {given}), accepted ? 1 : 0);
        EXPECT_EQ(logged(u"收支记帐_更新数据"_s), accepted ? 1 : 0);
        if (!accepted) {
            EXPECT_TRUE(ui.lastMessage().startsWith(u"保存失败，数据未改变！"_s));
        }
    }
    // The step captures locals of the loop by reference; a copy kept in the shared request would
    // refer to variables that no longer exist.
    EXPECT_FALSE(bool(bookkeepingRequest().alsoInSave)) << "the closing lets the caller's step go";
}

// Closing without a save clears the proposed subject, direction, amount and payer in the shared
// request, but leaves the owner and the return box.
TEST_P(BookkeepingTest, ClosingEmptiesTheProposedValuesAndKeepsTheCaller) {
    openWith(newEntry(u"收入"_s), [](BookkeepingWindow &w) {
        w.ui().日期框1->setDateTime(QDateTime(QDate(2024, 3, 6), QTime(8, 0)));
        w.ui().按钮_关闭->click();
    });
    const BookkeepingRequest &r = bookkeepingRequest();
    EXPECT_TRUE(r.subject.isEmpty());
    EXPECT_TRUE(r.direction.isEmpty());
    EXPECT_EQ(r.paid, 0);
    EXPECT_TRUE(r.payer.isEmpty());
    // The time is not reset: the value picked in the window is written back to the request.
    EXPECT_EQ(r.time, QDateTime(QDate(2024, 3, 6), QTime(8, 0)));
    EXPECT_EQ(r.ownerId, u"12"_s);
    EXPECT_EQ(r.returnTarget, &target);
    EXPECT_EQ(countRows(u"select 编号 from _Funding"_s), 3);
}

INSTANTIATE_TEST_SUITE_P(Databases, BookkeepingTest, AllDatabases(), DatabaseName);
