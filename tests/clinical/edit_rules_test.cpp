// Edits that must keep stock, money and records true, each driven through its window as the
// user does it: what is in YD_Spkc, _Funding and _Recording afterwards, and what the user read.

#include "admin/module_window.h"
#include "clinical/clinical_fixture.h"
#include "clinical/prescribing_window.h"
#include "core/ledger.h"
#include "core/window_modes.h"
#include "platform/form_window.h"
#include "platform/grid/grid_control.h"
#include "platform/ini.h"
#include "trade/purchase_records_window.h"
#include "trade/purchase_window.h"
#include "trade/retail_window.h"
#include "trade/stock_in.h"

#include <QLineEdit>
#include <QTest>
#include <functional>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

// Runs a table of user edits against one database per test parameter. Each case gets its own drug
// from makeDrug, its action drives real windows through the helpers here, and the loop then
// compares the last message, the drug's batches and the fund and log rows added since the case
// began. The cases share one database, one set of global modes and one fixture, so leftovers are
// cleared after each of them.
class EditRulesTest : public ClinicalTest {
  public:
    // The cases' actions are lambdas outside the class: they reach the fixture through these.
    using ClinicalTest::rows;
    using ClinicalTest::stock;
    using DatabaseTest::conn;
    using DatabaseTest::countRows;
    using DatabaseTest::openAnother;
    using DatabaseTest::ui;

    // The drug a case works on, with its batches (批号 B1, B2, ...).
    struct CaseDrug {
        qint64 id = 0;
        QString name;
        // Ids in the order of the stocks given, so batches[0] is B1. Empty for the purchase cases,
        // whose batches come from the window.
        std::vector<qint64> batches;
    };
    // The sale price 10 and cost 6 set here are what the expected money rests on: 5 sold gives 50.
    // Failures are reported with EXPECT because ASSERT cannot be used in a function that returns a
    // value.
    CaseDrug makeDrug(const QString &name, const QString &category, const std::vector<double> &stocks) {
        CaseDrug d;
        d.name = name;
        EXPECT_TRUE(conn.Execute(u"insert into YD_Yp(药品名称,简拼,规格,单位,产地,售价,进价,拆包量,拆包单位,补偿,类别) "
                                 "values(?,'sy','1盒','盒','本地',10,6,1,'盒','否',?)"_s,
                                 {name, category}));
        d.id = conn.lastInsertId(u"YD_Yp"_s);
        for (size_t i = 0; i < stocks.size(); ++i) {
            // Bought and in-stock quantities start equal, so later their difference is what the
            // case took out. 对应ID is 1 because 0 marks a pending line, which the cleanup after
            // each case deletes.
            EXPECT_TRUE(conn.Execute(
                u"insert into YD_Spkc(对应ID,对应药品ID,药品名称,进价,零售售价,处方售价,优惠售价,购进数量,库存数量,"
                "购进日期,批号,类别,操作员) values(1,?,?,6,10,10,10,?,?,'2024-01-10 00:00:00',?,'药品购进','王五')"_s,
                {d.id, name, stocks[i], stocks[i], u"B%1"_s.arg(i + 1)}));
            d.batches.push_back(conn.lastInsertId(u"YD_Spkc"_s));
        }
        return d;
    }
    // One text per batch in order of creation, such as B1|0|5 for a batch of 5 that is sold out.
    QStringList batchRows(qint64 drug) {
        return rows(u"select 批号,库存数量,购进数量 from YD_Spkc where 对应药品ID=? order by 编号"_s, {drug});
    }
    // Also serves as a mark: rows with a greater 编号 were written after the call.
    qint64 lastId(const QString &table) { return qint64(number(u"select max(编号) from "_s + table)); }

    // 零售: a line for the batch with the quantity typed, confirmed.
    static void retailLine(RetailWindow &w, qint64 batch, const QString &quantity) {
        DeliverText(w.ui().编辑框_库存ID, QString::number(batch));
        w.ui().编辑框_数量->setText(quantity);
        w.ui().按钮_确定->click();
    }
    // 诊断开方: a line for the batch, whole packages.
    static void drugLine(PrescribingWindow &w, qint64 batch, const QString &quantity, const QString &times,
                         const QString &price = {}) {
        DeliverText(w.ui().编辑框_库存ID, QString::number(batch));
        w.ui().组合框_拆包->setCurrentIndex(0);
        w.ui().编辑框_数量->setText(quantity);
        // Without a price the box keeps whatever the window put there.
        if (!price.isEmpty()) w.ui().编辑框_单价->setText(price);
        w.ui().组合框_次数->setEditText(times);
        w.ui().按钮_确定_方药->click();
    }
    // Charged and dispensed are set separately, so a case can take stock without taking money.
    // Printing is switched off so that the save only stores the visit.
    void saveVisit(PrescribingWindow &w, bool charged, bool dispensed) {
        DeliverText(w.ui().编辑框_编号, QString::number(clinic.patient));
        w.ui().组合框_诊断->setEditText(u"感冒"_s);
        w.ui().选择框_已收费->setChecked(charged);
        w.ui().选择框_已取药->setChecked(dispensed);
        w.ui().选择框_打印处方->setChecked(false);
        w.ui().按钮_保存->click();
    }
    // 药品购进: a pending line of the drug, 批号 P1.
    static void purchaseLine(PurchaseWindow &w, qint64 drug, const QString &quantity) {
        // Confirming stores the batch at once with 对应ID 0; it belongs to a voucher only after
        // 按钮_保存. That is why cases can change its stock before any save.
        auto &form = w.ui();
        DeliverText(form.编辑框_编号, QString::number(drug));
        form.编辑框_数量->setText(quantity);
        form.编辑框_进价->setText(u"6"_s);
        form.编辑框_零售售价->setText(u"10"_s);
        form.编辑框_批号->setText(u"P1"_s);
        form.按钮_确定->click();
    }
    // The grid row whose column shows the text; 0 when none does.
    static int rowShowing(const GridControl &grid, int col, const QString &text) {
        // Data starts at row 1, which leaves 0 free to mean not found.
        for (int r = 1; r < grid.RowCount(); ++r)
            if (grid.CellText(r, col) == text) return r;
        return 0;
    }
    // Moving the focus cell is how a user picks a row; the windows react by loading it and
    // switching to 修改, which several cases assert.
    static void selectRow(GridControl &grid, int row) {
        grid.setFocus();
        grid.SetFocusCell(row, 1);
    }
    ModuleWindowParameters drugModule() const {
        ModuleWindowParameters p;
        p.title = u"药品字典"_s;
        p.moduleId = u"2"_s;
        return p;
    }
    // Finds the box by object name. The callers use the result unchecked, so the field must be one
    // the module shows.
    static QLineEdit *moduleEdit(ModuleWindow &w, const QString &field) {
        return w.findChild<QLineEdit *>(u"编辑框_"_s + field);
    }
    // Opens the drug module with the case's drug selected.
    std::unique_ptr<ModuleWindow> drugSelected(const CaseDrug &d) {
        // The window has to be opened after the drug is inserted, since the row is looked up in
        // the list it shows on opening. Column 0 holds the 编号.
        auto w = std::make_unique<ModuleWindow>(drugModule());
        const int row = rowShowing(*w->ui().高级表格_, 0, QString::number(d.id));
        EXPECT_GT(row, 0);
        selectRow(*w->ui().高级表格_, row);
        return w;
    }

    // A second connection to the same database, opened once before the cases. It deletes rows
    // behind the back of an open window.
    DbConnection otherWorkstation;
};

TEST_P(EditRulesTest, EveryEditKeepsStockMoneyAndRecordsTrue) {
    ASSERT_TRUE(WriteIniValue(folder.file(u"Config.ini"_s), u"系统设置"_s, u"零售付款人ID"_s,
                              QString::number(clinic.patient)));
    // These modes are global and no case changes them, so setting them once is enough for the
    // whole table.
    RetailMode() = u"药品零售"_s;
    PurchaseMode() = u"药品购进"_s;
    PurchaseRecordsMode() = u"药品购进记录"_s;
    ASSERT_TRUE(openAnother(otherWorkstation));

    // The loop runs act first, then compares message, batches, funding and log, and calls check
    // last. An empty list is a claim too: nothing of that kind may be left.
    struct Case {
        const char *what;
        QString drug;
        QString category;
        std::vector<double> stocks;  // the drug's batches B1, B2, ... before the case
        // The lambdas capture nothing, so the fixture and the drug are handed in.
        std::function<void(EditRulesTest &, const CaseDrug &)> act;
        QString message;     // the last message the user read ("" none at all); %1 is batch B1,
                             // a text ending in "\r\n" is the start of the message
        QStringList batches; // 批号|库存数量|购进数量 of the drug's batches afterwards
        QStringList funding; // 科目|增减|实收 of the fund rows the case wrote
        QStringList log;     // 操作项目 of the log rows the case wrote
        // Empty by default so that a case may leave it out; the loop tests it before calling.
        std::function<void(EditRulesTest &, const CaseDrug &)> check = {};
    };
    // Every case uses a different drug name, because the drugs of earlier cases may still be in
    // the database when a later one looks a name up.
    const Case cases[] = {
        {"零售: two lines of one sale on one batch are counted together", u"甲药"_s, u"西药"_s, {5},
         [](EditRulesTest &t, const CaseDrug &d) {
             RetailWindow w;
             // Takes 3 of the 5 without touching the stock, which moves only at the charge. Hence
             // the next refusal reports 5 in stock but 2 available.
             retailLine(w, d.batches[0], u"3"_s);
             // Refused as typed: the box then holds the 2 left, and that line is written.
             retailLine(w, d.batches[0], u"3"_s);
             EXPECT_EQ(t.rows(u"select 数量 from YD_Zdypmx order by 编号"_s), QStringList({u"3"_s, u"2"_s}));
             // Kept because the table compares only the last message: a different text from the
             // charge would replace the refusal.
             const QString refusal = t.ui.lastMessage();
             w.ui().按钮_收款->click();
             EXPECT_EQ(t.ui.lastMessage(), refusal) << "the charge says nothing";
         },
         u"库存量不足！\r\n甲药当前库存量：5，可用：2"_s, {u"B1|0|5"_s}, {u"药品零售|1|50"_s}, {}},

        {"诊断开方: a herb line is checked with its dose times the dose count", u"乙草"_s, u"中药"_s, {100},
         [](EditRulesTest &, const CaseDrug &d) {
             PrescribingWindow w;
             // 30 a dose for 4 doses needs 120, more than the 100 in stock, though 30 alone would
             // fit.
             drugLine(w, d.batches[0], u"30"_s, u"4"_s);
         },
         u"库存量不足！\r\n乙草当前库存量：100"_s, {u"B1|100|100"_s}, {}, {},
         [](EditRulesTest &t, const CaseDrug &) {
             EXPECT_EQ(t.countRows(u"select 编号 from YD_Zdypmx"_s), 0);
         }},

        {"诊断开方: two lines of one prescription on one batch are counted together", u"丙药"_s, u"西药"_s, {5},
         [](EditRulesTest &t, const CaseDrug &d) {
             PrescribingWindow w;
             drugLine(w, d.batches[0], u"3"_s, u"1"_s);
             drugLine(w, d.batches[0], u"3"_s, u"1"_s);
             const QString refusal = t.ui.lastMessage();
             w.ui().按钮_确定_方药->click();  // the 2 left
             t.saveVisit(w, false, true);
             EXPECT_EQ(t.ui.lastMessage(), refusal) << "the save says nothing";
         },
         u"库存量不足！\r\n丙药当前库存量：5，可用：2"_s, {u"B1|0|5"_s}, {}, {u"操作诊断开方"_s}},

        {"诊断开方: a dispensed line is changed while its batch is empty", u"丁药"_s, u"西药"_s, {2},
         [](EditRulesTest &t, const CaseDrug &d) {
             {
                 // The inner scope closes the first window before the saved visit is opened again.
                 PrescribingWindow w;
                 drugLine(w, d.batches[0], u"2"_s, u"1"_s);
                 t.saveVisit(w, false, true);
             }
             ASSERT_EQ(t.stock(d.batches[0]), 0);
             // The state is shared between windows and is read on opening, so the visit id must be
             // set before the window is built.
             prescribingState() = PrescribingState();
             prescribingState().visitId = QString::number(t.lastId(u"YD_Zd"_s));
             PrescribingWindow w;
             selectRow(*w.ui().高级表格_方药明细, 1);
             ASSERT_TRUE(w.ui().单选框_修改->isChecked());
             // The line's own 2 count as available although the batch shows 0. Going from 2 to 1
             // puts 1 back, so the batch ends at 1 of 2 and the line stays dispensed (增减 -1).
             w.ui().编辑框_数量->setText(u"1"_s);
             w.ui().按钮_确定_方药->click();
             EXPECT_EQ(t.rows(u"select 数量,增减 from YD_Zdypmx"_s), QStringList{u"1|-1"_s});
         },
         {}, {u"B1|1|2"_s}, {}, {u"操作诊断开方"_s}},

        {"诊断开方: a negative price has its own message", u"戊药"_s, u"西药"_s, {5},
         [](EditRulesTest &, const CaseDrug &d) {
             PrescribingWindow w;
             // The quantity is well within stock, so only the price can be refused.
             drugLine(w, d.batches[0], u"1"_s, u"1"_s, u"-3"_s);
         },
         u"单价不能小于零！"_s, {u"B1|5|5"_s}, {}, {},
         [](EditRulesTest &t, const CaseDrug &) {
             EXPECT_EQ(t.countRows(u"select 编号 from YD_Zdypmx"_s), 0);
         }},

        {"诊断开方: a dispense that finds the batch sold meanwhile saves nothing", u"丑药"_s, u"西药"_s, {5},
         [](EditRulesTest &t, const CaseDrug &d) {
             PrescribingWindow w;
             // 4 of 5 is accepted here, so the shortage can only be found at the save.
             drugLine(w, d.batches[0], u"4"_s, u"1"_s);
             ASSERT_TRUE(t.ui.messages().empty());
             // Another till sells 3 of them before the doctor saves.
             DbConnection till;
             ASSERT_TRUE(t.openAnother(till));
             // A positive amount takes stock out: 5 becomes 2, less than the 4 on the line.
             ASSERT_TRUE(MoveStockForVisit(till, d.batches[0], 3.0));
             t.saveVisit(w, true, true);
             EXPECT_EQ(t.countRows(u"select 编号 from YD_Zd"_s), 0);
             // The line stays pending, with no visit (对应ID 0) and no stock movement (增减 0). No
             // fund row is written either, although the visit was marked as charged.
             EXPECT_EQ(t.rows(u"select 对应ID,增减 from YD_Zdypmx"_s), QStringList{u"0|0"_s});
         },
         u"库存量不足！\r\n丑药（批号：B1，库存ID：%1）当前库存量：2"_s, {u"B1|2|5"_s}, {}, {}},

        {"药品购进: 修改 below what was sold is refused with the quantity sold", u"己药"_s, u"西药"_s, {},
         [](EditRulesTest &t, const CaseDrug &d) {
             PurchaseWindow w;
             purchaseLine(w, d.id, u"10"_s);
             // 7 of the pending batch are sold before the voucher is saved.
             ASSERT_TRUE(t.conn.Execute(u"update YD_Spkc set 库存数量=3 where 对应药品ID=?"_s, {d.id}));
             selectRow(*w.ui().高级表格_明细1, 1);
             ASSERT_TRUE(w.ui().单选框_修改->isChecked());
             w.ui().编辑框_数量->setText(u"5"_s);
             w.ui().按钮_确定->click();
         },
         u"该批药品已售出7，数量不能小于7！"_s, {u"P1|3|10"_s}, {}, {}},

        {"药品购进: 修改 above what was sold keeps the sold part taken", u"庚药"_s, u"西药"_s, {},
         [](EditRulesTest &t, const CaseDrug &d) {
             PurchaseWindow w;
             purchaseLine(w, d.id, u"10"_s);
             ASSERT_TRUE(t.conn.Execute(u"update YD_Spkc set 库存数量=3 where 对应药品ID=?"_s, {d.id}));
             selectRow(*w.ui().高级表格_明细1, 1);
             // 12 bought less the 7 already sold leaves 5 in stock.
             w.ui().编辑框_数量->setText(u"12"_s);
             w.ui().按钮_确定->click();
         },
         {}, {u"P1|5|12"_s}, {}, {}},

        {"药品购进: a supplier the list cannot take fails the save", u"辛药"_s, u"西药"_s, {},
         [](EditRulesTest &t, const CaseDrug &d) {
             PurchaseWindow w;
             purchaseLine(w, d.id, u"10"_s);
             w.ui().组合框_供应商->setEditText(u"新药业公司"_s);
             // With the column renamed, storing the new supplier in the list fails. The name is
             // put back straight after the click, as later windows use the same table.
             ASSERT_TRUE(t.conn.Execute(u"alter table _Parameter rename column 父节点 to 旧父节点"_s));
             w.ui().按钮_保存->click();
             ASSERT_TRUE(t.conn.Execute(u"alter table _Parameter rename column 旧父节点 to 父节点"_s));
             EXPECT_EQ(t.countRows(u"select 编号 from YD_Jhrk"_s), 0);
             // The failed save leaves the batch pending, so the user does not lose the line.
             EXPECT_EQ(t.countRows(u"select 编号 from YD_Spkc where 对应药品ID=? and 对应ID=0"_s, {d.id}), 1);
         },
         u"供应商无法存入下拉参数，入库失败，数据未保存！\r\n"_s, {u"P1|10|10"_s}, {}, {}},

        {"药品字典: a drug with stock left is not deleted", u"壬药"_s, u"西药"_s, {4, 0},
         [](EditRulesTest &t, const CaseDrug &d) {
             auto w = t.drugSelected(d);
             w->ui().单选框_删除->setChecked(true);
             // Queued before the click, because the question is asked and answered while the click
             // is being handled.
             t.ui.queueAnswer(MessageAnswer::Yes);
             w->ui().按钮_确定->click();
             EXPECT_EQ(t.countRows(u"select 编号 from YD_Yp where 编号=?"_s, {d.id}), 1);
         },
         u"该药品还有库存4，不能删除！"_s, {u"B1|4|4"_s, u"B2|0|0"_s}, {}, {}},

        {"药品字典: a drug without stock goes with its empty batches", u"癸药"_s, u"西药"_s, {0, 0},
         [](EditRulesTest &t, const CaseDrug &d) {
             auto w = t.drugSelected(d);
             w->ui().单选框_删除->setChecked(true);
             t.ui.queueAnswer(MessageAnswer::Yes);
             w->ui().按钮_确定->click();
             // The confirmation is the last message expected, so a successful delete says nothing
             // more.
             EXPECT_EQ(t.countRows(u"select 编号 from YD_Yp where 编号=?"_s, {d.id}), 0);
         },
         u"确定要删除该条数据吗？"_s, {}, {}, {u"药品字典-删除数据"_s}},

        {"药品字典: 修改 of a drug another workstation deleted saves nothing", u"子药"_s, u"西药"_s, {},
         [](EditRulesTest &t, const CaseDrug &d) {
             auto w = t.drugSelected(d);
             ASSERT_TRUE(w->ui().单选框_修改->isChecked());
             // Deleted after the window has loaded the row, so the window still shows a drug that
             // is gone.
             ASSERT_TRUE(t.otherWorkstation.Execute(u"delete from YD_Yp where 编号=?"_s, {d.id}));
             moduleEdit(*w, u"售价"_s)->setText(u"11"_s);
             w->ui().按钮_确定->click();
             EXPECT_EQ(t.countRows(u"select 编号 from YD_Yp where 药品名称=?"_s, {d.name}), 0);
             // The refusal also refreshes the list, so the stale row cannot be picked again.
             EXPECT_EQ(rowShowing(*w->ui().高级表格_, 0, QString::number(d.id)), 0) << "still listed";
         },
         u"该条数据已不存在（可能已被其他工作站删除），未保存！"_s, {}, {}, {}},

        {"药品字典: 删除 of a drug another workstation deleted logs nothing", u"寅药"_s, u"西药"_s, {},
         [](EditRulesTest &t, const CaseDrug &d) {
             auto w = t.drugSelected(d);
             ASSERT_TRUE(t.otherWorkstation.Execute(u"delete from YD_Yp where 编号=?"_s, {d.id}));
             w->ui().单选框_删除->setChecked(true);
             t.ui.queueAnswer(MessageAnswer::Yes);
             w->ui().按钮_确定->click();
         },
         u"该条数据已不存在（可能已被其他工作站删除）！"_s, {}, {}, {}},

        {"药品字典: the 修改 right alone adds no row", u"卯药"_s, u"西药"_s, {},
         [](EditRulesTest &t, const CaseDrug &) {
             // The settings are global and are restored below. No ASSERT stands in between, since
             // it would leave the lambda early and carry the reduced rights into the next case.
             appSettings().allRights = u"否"_s;
             appSettings().rights = u"药品字典_修改"_s;
             ModuleWindow w(t.drugModule());
             // No drug is selected in this window, so confirming would add a row even with 修改
             // checked.
             w.ui().单选框_修改->setChecked(true);
             moduleEdit(w, u"药品名称"_s)->setText(u"卯药二号"_s);
             w.ui().按钮_确定->click();
             appSettings().allRights = u"是"_s;
             appSettings().rights.clear();
             EXPECT_EQ(t.countRows(u"select 编号 from YD_Yp where 药品名称='卯药二号'"_s), 0);
         },
         u"您没有该项的操作权限！"_s, {}, {}, {}},

        {"购进记录: after a delete under 不等于 today's vouchers show again", u"辰药"_s, u"西药"_s, {},
         [](EditRulesTest &t, const CaseDrug &d) {
             // Adds one pending line and saves it as a voucher. The calls must follow one another,
             // because both use the same mode and operator. The quantity names the batch: 5 gives
             // V5, costing 5 × 6 = 30.
             const auto voucher = [&](const QDate &date, double quantity) {
                 PurchaseLine line;
                 line.drugId = d.id;
                 line.name = d.name;
                 line.quantity = quantity;
                 line.cost = 6;
                 line.batchNumber = u"V"_s + QString::number(quantity);
                 EXPECT_GT(AddPendingPurchaseLine(t.conn, u"药品购进"_s, u"李医生"_s, line), 0);
                 PurchaseVoucher v;
                 v.mode = u"药品购进"_s;
                 v.operatorName = u"李医生"_s;
                 v.supplier = u"华东医药"_s;
                 v.date = date;
                 v.handler = u"李医生"_s;
                 v.payable = v.paid = quantity * 6;
                 v.time = Today();
                 const PurchaseSaveResult saved = SavePurchase(t.conn, v);
                 EXPECT_TRUE(saved);
                 return saved.voucherId;
             };
             const qint64 today = voucher(Today().date(), 5);
             const qint64 yesterday = voucher(Today().date().addDays(-1), 3);
             PurchaseRecordsWindow w;
             // The date searched is today's, so 不等于 leaves only yesterday's voucher in the grid.
             w.ui().组合框_查询条件->setCurrentText(u"不等于"_s);
             w.ui().按钮_查询->click();
             GridControl &grid = *w.ui().高级表格_购进;
             ASSERT_EQ(column(grid, 0), QStringList{QString::number(yesterday)});
             selectRow(grid, 1);
             t.ui.queueAnswer(MessageAnswer::Yes);
             w.ui().按钮_删除->click();
             // The delete sets the condition back to 等于 and searches again. Yesterday's batch V3
             // and its fund row of 18 go with the voucher, leaving V5 and the 30.
             EXPECT_EQ(column(grid, 0), QStringList{QString::number(today)});
             EXPECT_EQ(w.ui().组合框_查询条件->currentText(), u"等于"_s);
         },
         u"删除记录将视为出库退单，药品库存减少，资金余额增加。\r\n确定要删除该条数据吗？"_s, {u"V5|5|5"_s},
         {u"药品购进|-1|30"_s}, {u"药品购进记录记录_删除"_s}},
    };

    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const CaseDrug drug = makeDrug(c.drug, c.category, c.stocks);
        // Both marks are taken after makeDrug, so only what the action writes is compared.
        const qint64 fundBefore = lastId(u"_Funding"_s);
        const qint64 logBefore = lastId(u"_Recording"_s);
        ui.clearMessages();
        // A case may leave a visit id behind, which the next prescribing window would open.
        prescribingState() = PrescribingState();

        c.act(*this, drug);

        if (c.message.isEmpty()) {
            EXPECT_TRUE(ui.messages().empty()) << ui.lastMessage().toStdString();
        } else {
            // The first batch is read only when the text has a %1, since some drugs have no
            // batches and front() on an empty vector is undefined.
            const QString expected =
                c.message.contains(u"%1"_s) ? c.message.arg(drug.batches.front()) : c.message;
            if (expected.endsWith(u"\r\n"_s))
                EXPECT_TRUE(ui.lastMessage().startsWith(expected)) << ui.lastMessage().toStdString();
            else
                EXPECT_EQ(ui.lastMessage(), expected);
        }
        EXPECT_EQ(batchRows(drug.id), c.batches);
        EXPECT_EQ(rows(u"select 科目,增减,实收 from _Funding where 编号>? order by 编号"_s, {fundBefore}), c.funding);
        EXPECT_EQ(rows(u"select 操作项目 from _Recording where 编号>? order by 编号"_s, {logBefore}), c.log);
        if (c.check) c.check(*this, drug);

        // The next case starts without this one's lines and visits.
        ASSERT_TRUE(conn.Execute(u"delete from YD_Zdypmx"_s));
        ASSERT_TRUE(conn.Execute(u"delete from YD_Zdfwmx"_s));
        ASSERT_TRUE(conn.Execute(u"delete from YD_Zd"_s));
        // Only pending purchase lines go; batches made by makeDrug have 对应ID 1 and stay.
        ASSERT_TRUE(conn.Execute(u"delete from YD_Spkc where 对应ID=0"_s));
    }
}

// The whole table runs once for each database, with the database's name in the test name.
INSTANTIATE_TEST_SUITE_P(Databases, EditRulesTest, AllDatabases(), DatabaseName);
