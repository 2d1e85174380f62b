// The formula windows: 药方明细 writing the lines of an experience formula, 中医名方 showing a
// classic formula and importing it, both reached through the 方药 button of their modules.

#include "admin/module_menu.h"
#include "admin/module_window.h"
#include "clinical/classic_formula_window.h"
#include "clinical/clinical_fixture.h"
#include "clinical/clinical_menu.h"
#include "clinical/experience_formula.h"
#include "clinical/formula_lines_window.h"
#include "clinical/prescribing_window.h"
#include "core/main_menu.h"
#include "platform/grid/grid_control.h"
#include "platform/ini.h"

#include <QApplication>
#include <QTest>

using namespace Qt::StringLiterals;

// Drives the formula windows against a clinic database: the lines of an experience formula are
// added, changed and deleted, and a classic formula is shown and imported. SetUp writes one
// formula with one line of seven doses, and the tests start from the ids kept for these two rows.
// Some tests build a window directly. Others go through a menu command or the prescribing window,
// and then the modal handlers must be registered before the click or command that opens the
// dialogs, because they run inside it. Results are read both from the widgets and from the tables,
// where a row comes back as its columns joined by a bar.
class FormulaWindowsTest : public ClinicalTest {
  protected:
    void SetUp() override {
        ClinicalTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns only from that function, so it has
        // to be asked for here before the connection is used.
        if (IsSkipped() || HasFatalFailure()) return;
        RegisterModuleMenuItems();
        RegisterClinicalMenuItems();
        ASSERT_TRUE(conn.Execute(
            u"insert into YD_Jyf(诊断名称,症状,类别,创建人,简拼) values('脾胃虚弱','乏力、纳差','中药处方','李医生','pwxr')"_s));
        formula = conn.lastInsertId(u"YD_Jyf"_s);
        // A line of seven doses, the kind a change of its usage must not turn into three.
        ASSERT_TRUE(conn.Execute(u"insert into YD_JyfMx(对应ID,药品ID,数量,用法用量,拆包,次数,处方显示) "
                                 "values(?,?,15,'水煎服','是',7,'是')"_s,
                                 {formula, clinic.huangqi.id}));
        line = conn.lastInsertId(u"YD_JyfMx"_s);
    }

    // Ordered by 编号, so a line added later comes after the fixture's own line in the expected
    // lists.
    QStringList formulaLines(qint64 id) {
        return rows(u"select 药品ID,数量,用法用量,拆包,次数,处方显示 from YD_JyfMx where 对应ID=? order by 编号"_s,
                    {id});
    }
    QStringList logs() { return rows(u"select 操作项目 from _Recording order by 编号"_s); }

    // Types into the name box and takes the search list's row of that drug.
    static void pick(FormulaLinesWindow &w, const QString &typed, qint64 drug) {
        w.ui().编辑框_药品名称->clear();
        typeText(w.ui().编辑框_药品名称, typed);
        GridControl &list = *w.ui().高级表格_药品检索;
        ASSERT_FALSE(list.isHidden()) << typed.toStdString();
        // Row 0 is the header. If no row holds the drug, the focus stays where it was and pickDrug
        // takes whatever is there; the id check at the end catches that.
        for (int r = 1; r < list.RowCount(); ++r)
            if (list.CellText(r, 0) == QString::number(drug)) list.SetFocusCell(r, 1);
        w.pickDrug();
        ASSERT_EQ(w.entry().drugId, drug) << typed.toStdString();
    }
    // Matches the row by the id in column 0. Focusing the row makes the window load the line and
    // switch to 修改, so a test that wants 删除 must check that radio after this call.
    static void selectLine(FormulaLinesWindow &w, qint64 id) {
        GridControl &grid = *w.ui().高级表格_明细;
        for (int r = 1; r < grid.RowCount(); ++r)
            if (grid.CellText(r, 0) == QString::number(id)) grid.SetFocusCell(r, 1);
    }
    // Selects the module row of that 编号 and presses the module's 方药 button.
    static void pressFormulaButton(QDialog &dialog, qint64 id) {
        // A cast to a reference throws when the dialog is of another class, so a wrong window
        // cannot pass unnoticed.
        auto &module = dynamic_cast<ModuleWindow &>(dialog);
        GridControl &grid = *module.ui().高级表格_;
        for (int r = 1; r < grid.RowCount(); ++r)
            if (grid.CellText(r, 0) == QString::number(id)) grid.SetFocusCell(r, 1);
        // The custom button carries a different text from module to module, so its text is checked
        // first; on a mismatch the helper returns without clicking.
        ASSERT_EQ(module.ui().按钮_自定义按钮->text(), u"方药"_s);
        module.ui().按钮_自定义按钮->click();
    }

    // Writes a classic formula and one line for each herb, and returns the id of the formula. The
    // checks are EXPECT because ASSERT needs a function that returns nothing. The initials are
    // written as 'x', so initials seen after an import cannot have been copied from here.
    qint64 addClassic(const QString &name, const QString &effect,
                      const std::vector<std::pair<QString, double>> &herbs) {
        EXPECT_TRUE(conn.Execute(u"insert into YD_Cf(方名,功效,方名简拼) values(?,?,?)"_s, {name, effect, u"x"_s}));
        const qint64 id = conn.lastInsertId(u"YD_Cf"_s);
        for (const auto &[herb, grams] : herbs)
            // The reference data's 药品ID belongs to some other dictionary.
            EXPECT_TRUE(conn.Execute(u"insert into YD_Cfmx(对应ID,药名,药品ID,数量,单位) values(?,?,9999,?,'g')"_s,
                                     {id, herb, grams}));
        return id;
    }

    // Id of the 脾胃虚弱 formula that SetUp writes for each test.
    qint64 formula = 0;
    // Id of that formula's only line: 黄芪, 15, split, seven doses.
    qint64 line = 0;
};

TEST_P(FormulaWindowsTest, TheFormulaModulesButtonOpensTheLinesOfTheSelectedFormula) {
    qint64 opened = 0;
    // Clicking the button opens the lines window while this handler is still running, so the
    // second handler runs nested in the first.
    ui.onModal(u"模块自动化"_s, [&](QDialog &dialog) {
        pressFormulaButton(dialog, formula);
        return int(QDialog::Rejected);
    });
    ui.onModal(u"药方明细"_s, [&](QDialog &dialog) {
        auto &w = dynamic_cast<FormulaLinesWindow &>(dialog);
        // Column 7 of the lines grid holds the drug id. The variable starts at 0, so the
        // comparison at the end also fails if this window never opened.
        opened = w.ui().高级表格_明细->CellText(1, 7).toLongLong();
        EXPECT_EQ(w.kind(), u"中药处方"_s);
        return int(QDialog::Rejected);
    });
    ASSERT_TRUE(RunMenuCommand(u"经验方"_s));
    EXPECT_EQ(opened, clinic.huangqi.id) << "the selected formula's lines";
}

TEST_P(FormulaWindowsTest, ALineIsAddedFromTheSearchListAndShownOnThePaperWithItsPrice) {
    FormulaLinesWindow w(formula);
    EXPECT_EQ(w.ui().高级表格_药品检索->geometry(), QRect(65, 100, 864, 264));
    EXPECT_EQ(w.ui().图片框_可复制->toolTip(), u"支持模糊查找，输入药品名称或者药品简拼。"_s);
    EXPECT_EQ(column(*w.ui().高级表格_明细, 1), QStringList{u"黄芪"_s});
    EXPECT_EQ(w.ui().高级表格_处方->CellText(1, 1), u"黄芪 15g"_s);

    // By pinyin initials or by a piece of the name; the dictionary, not the stock.
    typeText(w.ui().编辑框_药品名称, u"zg"_s);
    // The letters are the initials of the first two characters of 炙甘草.
    EXPECT_EQ(column(*w.ui().高级表格_药品检索, 1), QStringList{u"炙甘草"_s});
    w.ui().编辑框_药品名称->clear();
    typeText(w.ui().编辑框_药品名称, u"胶囊"_s);
    EXPECT_EQ(column(*w.ui().高级表格_药品检索, 1), QStringList({u"阿莫西林胶囊"_s, u"布洛芬缓释胶囊"_s}));
    // Two Backspaces for the two characters of 胶囊, so the box is emptied by keys as a user would
    // do it.
    QTest::keyClick(w.ui().编辑框_药品名称, Qt::Key_Backspace);
    QTest::keyClick(w.ui().编辑框_药品名称, Qt::Key_Backspace);
    EXPECT_TRUE(w.ui().高级表格_药品检索->isHidden()) << "an empty name hides the list";

    pick(w, u"dg"_s, clinic.danggui.id);
    EXPECT_TRUE(w.ui().高级表格_药品检索->isHidden());
    EXPECT_EQ(w.entry().drugId, clinic.danggui.id);
    EXPECT_EQ(w.ui().编辑框_药品名称->text(), u"当归"_s);
    EXPECT_EQ(w.ui().编辑框_用法用量->text(), u"水煎服"_s) << "the drug's own usage is proposed";
    // Index 1 is 是. The dose count and the usage are then set to values that differ from those of
    // the first line, so a mix-up between the two lines would show.
    w.ui().组合框_拆包->setCurrentIndex(1);
    w.ui().编辑框_数量->setText(u"10"_s);
    w.ui().组合框_次数->setEditText(u"3"_s);
    w.ui().编辑框_用法用量->setText(u"先煎"_s);
    // With 同步 checked the usage is also written to the drug itself. The two reads of YD_Yp below
    // show that 当归 takes 先煎 while 黄芪 keeps its own usage.
    w.ui().选择框_同步->setChecked(true);
    w.ui().单选框_添加->setChecked(false); // no radio checked still adds
    w.ui().按钮_确定->click();

    ASSERT_TRUE(ui.messages().empty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(formulaLines(formula), QStringList({u"%1|15|水煎服|是|7|是"_s.arg(clinic.huangqi.id),
                                                  u"%1|10|先煎|是|3|是"_s.arg(clinic.danggui.id)}));
    EXPECT_EQ(text(u"select 用法用量 from YD_Yp where 编号=?"_s, {clinic.danggui.id}), u"先煎"_s);
    EXPECT_EQ(text(u"select 用法用量 from YD_Yp where 编号=?"_s, {clinic.huangqi.id}), u"水煎服"_s);
    // One save with 同步 leaves these two log rows in this order. The fixture's own inserts go
    // straight through the connection and log nothing.
    EXPECT_EQ(logs(), QStringList({u"经验方-更新数据"_s, u"操作方经验方药明细"_s}));
    EXPECT_TRUE(w.ui().单选框_添加->isChecked());
    EXPECT_TRUE(w.ui().编辑框_药品名称->text().isEmpty() && w.ui().编辑框_数量->text().isEmpty());
    // Herbs run from left to right on the paper: the second one stands in column 2 of the same
    // row, not in row 2.
    EXPECT_EQ(w.ui().高级表格_处方->CellText(1, 2), u"当归 10g"_s);
    // 15 g × 7 doses × 0.28 + 10 g × 3 × 0.35.
    EXPECT_EQ(w.ui().标签_合计->text(), u"39.9"_s);
}

TEST_P(FormulaWindowsTest, AChangedLineKeepsItsDrugAndItsDosesUnlessOthersAreGiven) {
    FormulaLinesWindow w(formula);
    w.ui().组合框_次数->setEditText(u"3"_s); // left from an earlier line
    // Loading the line must replace the 3 left in the box with the line's own 7; otherwise the
    // save below would write three doses without anyone having asked for it.
    selectLine(w, line);
    EXPECT_TRUE(w.ui().单选框_修改->isChecked());
    EXPECT_EQ(w.ui().编辑框_数量->text(), u"15"_s);
    EXPECT_EQ(w.ui().组合框_次数->currentText(), u"7"_s);
    w.ui().编辑框_用法用量->setText(u"后下"_s);
    w.ui().按钮_确定->click();
    ASSERT_TRUE(ui.messages().empty()) << ui.lastMessage().toStdString();
    // Only the usage differs from the fixture's line; quantity, split and doses come back as they
    // were loaded.
    EXPECT_EQ(formulaLines(formula), QStringList{u"%1|15|后下|是|7|是"_s.arg(clinic.huangqi.id)});

    selectLine(w, line);
    // Picking a drug while a line is selected keeps the line as the target of the save. The new
    // drug brings its own usage, so 后下 gives way to 水煎服, while the seven doses stay.
    pick(w, u"dg"_s, clinic.danggui.id);
    w.ui().编辑框_数量->setText(u"12"_s);
    w.ui().按钮_确定->click();
    EXPECT_TRUE(ui.messages().empty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(formulaLines(formula), QStringList{u"%1|12|水煎服|是|7|是"_s.arg(clinic.danggui.id)})
        << "another drug picked for the line";
    // Still one row: the line was changed in place and no second one was added.
    EXPECT_EQ(countRows(u"select 编号 from YD_JyfMx"_s), 1);
}

TEST_P(FormulaWindowsTest, ALineIsDeletedOnlyWhenChosenAndConfirmed) {
    FormulaLinesWindow w(formula);
    w.ui().单选框_删除->setChecked(true);
    // Name and quantity are filled by hand so that no message about an empty box can come before
    // the one about the missing row.
    w.ui().编辑框_药品名称->setText(u"黄芪"_s);
    w.ui().编辑框_数量->setText(u"15"_s);
    w.ui().按钮_确定->click();
    EXPECT_EQ(ui.lastMessage(), u"请在表格选取要删除的数据！"_s) << "no row chosen, nothing asked";
    ASSERT_EQ(ui.messages().size(), 1u);

    selectLine(w, line);
    // Checked after the row is selected, because selecting switches the radios to 修改.
    w.ui().单选框_删除->setChecked(true);
    ui.queueAnswer(MessageAnswer::No);
    w.ui().按钮_确定->click();
    EXPECT_EQ(ui.lastMessage(), u"确定要删除该条数据吗？"_s);
    EXPECT_EQ(formulaLines(formula).size(), 1);

    // After the No the row and 删除 are still set, so a second press is enough. No answer is queued
    // this time, and the question then counts as confirmed.
    w.ui().按钮_确定->click();
    EXPECT_TRUE(formulaLines(formula).isEmpty());
    EXPECT_EQ(logs(), QStringList{u"经验方-删除数据"_s});
    // Only the header row is left.
    EXPECT_EQ(w.ui().高级表格_明细->RowCount(), 1);
    EXPECT_TRUE(w.ui().单选框_添加->isChecked());
    EXPECT_TRUE(w.ui().高级表格_处方->CellText(1, 1).isEmpty()) << "the paper follows the lines";
}

TEST_P(FormulaWindowsTest, AnEntryThatCannotBeWrittenIsNamedAndWritesNothing) {
    // One refused entry: what goes into the boxes and the message that must come back.
    struct Case {
        const char *what;
        QString typed; // typed into the name box; picked from the list when pick is set
        bool pick;
        QString quantity;
        QString times;
        QString message;
    };
    // Each row is wrong in one way that its message names. The third types the full name of a drug
    // that exists and is still refused, because only a pick from the list sets the drug.
    const Case cases[] = {
        {"no name", {}, false, u"10"_s, u"1"_s, u"药品名称不能为空！"_s},
        {"no quantity", u"dg"_s, true, {}, u"1"_s, u"数量不能为空！"_s},
        {"a name typed, nothing picked", u"当归"_s, false, u"10"_s, u"1"_s, u"请从检索结果中选取药品！"_s},
        {"a quantity that is no number", u"dg"_s, true, u"10克"_s, u"1"_s, u"数量必须大于零！"_s},
        {"no doses", u"dg"_s, true, u"10"_s, u"0"_s, u"次数必须是大于零的整数！"_s},
    };
    for (const Case &c : cases) {
        // A new window for each case, so a drug picked in one case cannot serve the next.
        FormulaLinesWindow w(formula);
        ui.clearMessages();
        if (c.pick)
            pick(w, c.typed, clinic.danggui.id);
        else if (!c.typed.isEmpty())
            typeText(w.ui().编辑框_药品名称, c.typed);
        w.ui().编辑框_数量->setText(c.quantity);
        w.ui().组合框_次数->setEditText(c.times);
        w.ui().按钮_确定->click();
        EXPECT_EQ(ui.lastMessage(), c.message) << c.what;
        // The one line is the fixture's; a refused entry adds none.
        EXPECT_EQ(formulaLines(formula).size(), 1) << c.what;
    }
    EXPECT_TRUE(logs().isEmpty());
}

// Calls the writers directly, past the checks of the window. Each bad call has one fault: first a
// valid drug with a line id of another formula, then line id 0, which stands for a new line, with
// an unknown drug. Both saves return 0, and neither table nor log changes.
TEST_P(FormulaWindowsTest, TheWritersTouchOnlyTheLinesOfTheirFormula) {
    ASSERT_TRUE(conn.Execute(u"insert into YD_Jyf(诊断名称,类别) values('感冒','西药处方')"_s));
    const qint64 other = conn.lastInsertId(u"YD_Jyf"_s);
    FormulaLine l;
    l.drugId = clinic.amoxicillin.id;
    l.quantity = 1;
    EXPECT_EQ(SaveFormulaLine(conn, other, line, l, false), 0) << "a line of another formula";
    EXPECT_FALSE(DeleteFormulaLine(conn, other, line));
    l.drugId = 99999;
    EXPECT_EQ(SaveFormulaLine(conn, other, 0, l, false), 0) << "a drug that does not exist";
    EXPECT_EQ(formulaLines(formula), QStringList{u"%1|15|水煎服|是|7|是"_s.arg(clinic.huangqi.id)});
    EXPECT_TRUE(formulaLines(other).isEmpty());
    EXPECT_TRUE(logs().isEmpty());
}

TEST_P(FormulaWindowsTest, AWesternFormulaIsShownAsAWesternPrescription) {
    ASSERT_TRUE(conn.Execute(u"insert into YD_Jyf(诊断名称,类别) values('感冒','西药处方')"_s));
    const qint64 western = conn.lastInsertId(u"YD_Jyf"_s);
    // Two lines: twelve single capsules shown on the paper, and one whole box with 处方显示 set to 否.
    ASSERT_TRUE(conn.Execute(u"insert into YD_JyfMx(对应ID,药品ID,数量,用法用量,拆包,次数,处方显示) "
                             "values(?,?,12,'口服，一次2粒','是',1,'是'),(?,?,1,'','否',1,'否')"_s,
                             {western, clinic.amoxicillin.id, western, clinic.ibuprofen.id}));
    FormulaLinesWindow w(western);
    const GridControl &paper = *w.ui().高级表格_处方;
    EXPECT_EQ(paper.CellText(1, 1), u"阿莫西林胶囊"_s);
    // The unit after the slash follows the split: twelve single pieces, so 粒 and not the box. The
    // usage takes a row of its own below.
    EXPECT_EQ(paper.CellText(1, 2), u"0.25g×24粒×12/粒"_s);
    EXPECT_EQ(paper.CellText(2, 1), u"  用法：口服，一次2粒"_s);
    EXPECT_TRUE(paper.CellText(3, 1).isEmpty()) << "a line not shown on the prescription";
    // The hidden line still counts. 12 of 24 pieces is 0.5 box at 20, which is 10, and the box of
    // ibuprofen adds 22.
    EXPECT_EQ(w.ui().标签_合计->text(), u"32"_s) << "half a box of amoxicillin and a box of ibuprofen";
}

TEST_P(FormulaWindowsTest, TheKeysMoveAlongTheEntryLineAndIntoTheSearchList) {
    FormulaLinesWindow w(formula);
    // Keyboard focus is reported only for an active window, so the window is shown and activated
    // before any focus check.
    w.show();
    QApplication::setActiveWindow(&w);
    w.ui().编辑框_药品名称->setFocus();
    typeText(w.ui().编辑框_药品名称, u"d"_s);
    QTest::keyClick(w.ui().编辑框_药品名称, Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), w.ui().高级表格_药品检索);
    EXPECT_EQ(w.ui().高级表格_药品检索->CurrentRow(), 1);
    QTest::keyClick(w.ui().高级表格_药品检索, Qt::Key_Return);
    EXPECT_GT(w.entry().drugId, 0) << "Enter in the list picks";
    // The drop-down is closed first, so that Enter is tried on the closed box.
    w.ui().组合框_拆包->hidePopup();
    QTest::keyClick(w.ui().组合框_拆包, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), w.ui().编辑框_数量);
    QTest::keyClick(w.ui().编辑框_数量, Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), w.ui().编辑框_用法用量);
}

TEST_P(FormulaWindowsTest, AClassicFormulaIsShownAsASheetAndImportedWithTheClinicsOwnDrugs) {
    // Adds the three herbs the fixture lacks; 炙甘草 is there already. With one of them missing the
    // import would be refused.
    ASSERT_TRUE(conn.Execute(u"insert into YD_Yp(药品名称,单位,拆包量,类别,售价) values('人参','g',1,'中药',3),"
                             "('白术','g',1,'中药',0.3),('茯苓','g',1,'中药',0.2)"_s));
    const qint64 renshen = qint64(number(u"select 编号 from YD_Yp where 药品名称='人参'"_s));
    const qint64 baizhu = qint64(number(u"select 编号 from YD_Yp where 药品名称='白术'"_s));
    const qint64 fuling = qint64(number(u"select 编号 from YD_Yp where 药品名称='茯苓'"_s));
    const qint64 classic = addClassic(u"四君子汤"_s, u"益气健脾"_s,
                                      {{u"人参"_s, 9}, {u"白术"_s, 9}, {u"茯苓"_s, 9}, {u"炙甘草"_s, 6}});
    addParameter(u"诊断"_s, u"脾胃气虚"_s);

    bool accepted = false;
    ui.onModal(u"模块自动化"_s, [&](QDialog &dialog) {
        pressFormulaButton(dialog, classic);
        return int(QDialog::Rejected);
    });
    ui.onModal(u"中医名方"_s, [&](QDialog &dialog) {
        auto &w = dynamic_cast<ClassicFormulaWindow &>(dialog);
        const GridControl &sheet = *w.ui().高级表格_处方笺;
        // Column 0 is for the Rp. mark and the other three hold herbs, so four herbs fill row 1
        // and go on in the first herb cell of row 2: the fourth has index 3, and 3 / 3 + 1 = 2, 3
        // % 3 + 1 = 1.
        EXPECT_EQ(sheet.RowCount(), 12);
        EXPECT_EQ(sheet.ColumnCount(), 4);
        EXPECT_EQ(sheet.CellText(0, 0), u"Rp."_s);
        EXPECT_EQ(sheet.RowHeight(0), 50);
        EXPECT_EQ(QStringList({sheet.CellText(1, 1), sheet.CellText(1, 2), sheet.CellText(1, 3),
                               sheet.CellText(2, 1), sheet.CellText(2, 2)}),
                  QStringList({u"人参 9g"_s, u"白术 9g"_s, u"茯苓 9g"_s, u"炙甘草 6g"_s, QString()}));
        EXPECT_EQ(sheet.RowHeight(2), 30);
        EXPECT_EQ(w.ui().组合框_诊断->currentText(), u"四君子汤"_s);
        EXPECT_EQ(w.ui().组合框_症状->currentText(), u"益气健脾"_s);
        // The parameter is offered in the list although the box itself opens with the name of the
        // formula.
        EXPECT_GE(w.ui().组合框_诊断->findText(u"脾胃气虚"_s), 0) << "the diagnosis list";
        EXPECT_EQ(w.ui().按钮_保存->text(), u"导入"_s);
        w.ui().按钮_保存->click();
        // Read inside the handler, while the dialog still exists; the same result is then handed
        // back as the outcome of the modal call.
        accepted = w.result() == QDialog::Accepted;
        return w.result();
    });
    ASSERT_TRUE(RunMenuCommand(u"中医经典名方"_s));

    EXPECT_TRUE(accepted) << "the window closes after the import";
    EXPECT_EQ(ui.lastMessage(), u"导入成功！"_s);
    // The import is the last formula written, so it has the highest id.
    const qint64 imported = qint64(number(u"select max(编号) from YD_Jyf"_s));
    // The initials are made from the name, sjzt for 四君子汤, and not taken from the 'x' in the
    // classic formula.
    EXPECT_EQ(rows(u"select 诊断名称,简拼,类别,症状 from YD_Jyf where 编号=?"_s, {imported}),
              QStringList{u"四君子汤|sjzt|中药处方|益气健脾"_s});
    // The drug ids are the clinic's own, found by herb name, and not the 9999 of the reference
    // rows. Each line gets its grams, no usage, split 是 and one dose.
    EXPECT_EQ(formulaLines(imported),
              QStringList({u"%1|9||是|1|是"_s.arg(renshen), u"%1|9||是|1|是"_s.arg(baizhu),
                           u"%1|9||是|1|是"_s.arg(fuling), u"%1|6||是|1|是"_s.arg(clinic.gancao.id)}));
}

TEST_P(FormulaWindowsTest, AClassicFormulaWithHerbsTheClinicLacksIsRefusedWithTheirNames) {
    // Of the three herbs the clinic has only 当归, so the message must name the other two and leave
    // this one out.
    const qint64 classic = addClassic(u"四君子汤"_s, u"益气健脾"_s,
                                      {{u"人参"_s, 9}, {u"当归"_s, 9}, {u"茯苓"_s, 9}});
    ClassicFormulaWindow w(classic);
    w.ui().组合框_诊断->setEditText({});
    w.ui().按钮_保存->click();
    EXPECT_EQ(ui.lastMessage(), u"诊断不能为空！"_s);

    w.ui().组合框_诊断->setEditText(u"脾胃气虚"_s);
    w.ui().按钮_保存->click();
    EXPECT_EQ(ui.lastMessage(), u"没有在药品管理中发现以下药品：\r\n【人参】\r\n【茯苓】\r\n请增加后再导入！"_s);
    EXPECT_EQ(ui.messages().back().icon, MessageIcon::Error);
    // The import is all or nothing: not even the line for 当归, which could be matched, is written.
    EXPECT_EQ(countRows(u"select 编号 from YD_Jyf"_s), 1) << "only the formula of the fixture";
    EXPECT_EQ(countRows(u"select 编号 from YD_JyfMx"_s), 1);
    EXPECT_NE(w.result(), QDialog::Accepted);
}

TEST_P(FormulaWindowsTest, AFormulaBuiltFromThePrescribingWindowIsTakenIntoThePrescription) {
    // The state is shared by the whole program and may hold values of an earlier test, so it is
    // reset before the window reads it.
    prescribingState() = PrescribingState();
    ASSERT_TRUE(WriteIniValue(folder.file(u"Config.ini"_s), u"诊断开方"_s, u"处方类别"_s, u"中药处方"_s));
    ui.onModal(u"模块自动化"_s, [&](QDialog &dialog) {
        // Returns only after the lines window has opened, run its handler and closed, so the
        // formula already has its second line when it is taken below.
        pressFormulaButton(dialog, formula);
        // Back in the list after the lines were written: the formula is taken.
        dynamic_cast<ModuleWindow &>(dialog).ui().按钮_引用选中数据->click();
        return int(QDialog::Accepted);
    });
    ui.onModal(u"药方明细"_s, [&](QDialog &dialog) {
        auto &w = dynamic_cast<FormulaLinesWindow &>(dialog);
        pick(w, u"dg"_s, clinic.danggui.id);
        w.ui().组合框_拆包->setCurrentIndex(1);
        w.ui().编辑框_数量->setText(u"10"_s);
        w.ui().组合框_次数->setEditText(u"7"_s);
        w.ui().按钮_确定->click();
        return int(QDialog::Accepted);
    });
    PrescribingWindow w;
    w.ui().按钮_引用经验方->click();
    ASSERT_TRUE(ui.messages().empty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(w.ui().组合框_诊断->currentText(), u"脾胃虚弱"_s);
    EXPECT_EQ(column(*w.ui().高级表格_方药明细, 1), QStringList({u"黄芪"_s, u"当归"_s}));
    // A formula names only drugs, while a prescription line needs a batch, so each line carries
    // the batch of its drug. 对应ID 0 marks it as pending until the visit is saved.
    EXPECT_EQ(rows(u"select 药品ID,库存ID,数量,剂量,次数,对应ID,医师 from YD_Zdypmx order by 编号"_s),
              QStringList({u"%1|%2|15|15|7|0|李医生"_s.arg(clinic.huangqi.id).arg(clinic.huangqi.batch),
                           u"%1|%2|10|10|7|0|李医生"_s.arg(clinic.danggui.id).arg(clinic.danggui.batch)}));
}

// Runs each test once for every database AllDatabases returns, with the database in the test's
// name.
INSTANTIATE_TEST_SUITE_P(Databases, FormulaWindowsTest, AllDatabases(), DatabaseName);
