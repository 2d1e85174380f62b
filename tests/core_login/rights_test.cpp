/*
 * Covers the rights check, the operation log and the window that edits an account's rights. Rights
 * are one comma-separated text: CheckRight reads it from the session settings, while the window
 * turns the 权限 column of _Admin into ticked rows and back into text on saving. The rows offered
 * come from fixed names and from the _Module table, so a stored right may have no row.
 */
#include "login_fixture.h"

#include "core/rights.h"
#include "core/rights_window.h"

#include <memory>

using namespace Qt::StringLiterals;

TEST(CheckRightTest, OnlyWholeItemsOrAllRightsAllow) {
    struct Case {
        QString rights;
        QString allRights;
        QString operation;
        bool allowed;
    };
    // An item must equal the operation as a whole: "药品零售记录" does not grant "药品零售", and the blank
    // in ", 药品购进" is part of the item, so that one fails too. Only "是" grants everything; "否"
    // counts as nothing. The empty items of ",," do not grant an empty operation.
    const Case cases[] = {
        {u"药品零售记录"_s, u""_s, u"药品零售"_s, false},
        {u"药品零售记录"_s, u""_s, u"药品零售记录"_s, true},
        {u""_s, u"是"_s, u"任意名称"_s, true},
        {u"a,药品零售"_s, u""_s, u"药品零售"_s, true},
        {u"药品零售,b"_s, u""_s, u"药品零售"_s, true},
        {u"药品零售, 药品购进"_s, u""_s, u"药品购进"_s, false},
        {u"药品零售"_s, u"否"_s, u"药品购进"_s, false},
        {u",,"_s, u""_s, u""_s, false},
        {u""_s, u""_s, u"系统选项"_s, false},
    };
    // The settings are shared by the whole process, so a copy is put back after the loop for the
    // tests that follow.
    AppSettings saved = appSettings();
    for (const Case &c : cases) {
        SCOPED_TRACE((c.rights + u" / "_s + c.operation).toStdString());
        // A new host per case starts with no messages, so the counts below belong to this case
        // alone.
        ScriptedHost ui;
        appSettings().rights = c.rights;
        appSettings().allRights = c.allRights;
        appSettings().rightsCheck = 0; // the check is on whatever the flag says
        EXPECT_EQ(CheckRight(c.operation), c.allowed);
        if (c.allowed) {
            EXPECT_TRUE(ui.messages().empty());
        } else {
            ASSERT_EQ(ui.messages().size(), 1u);
            EXPECT_EQ(ui.messages()[0].text, u"您没有该项的操作权限！"_s);
            EXPECT_EQ(ui.messages()[0].title, u"操作受限"_s);
            EXPECT_EQ(ui.messages()[0].icon, MessageIcon::Error);
        }
    }
    appSettings() = saved;
}

class OperationLogTest : public LoginFixture {};

TEST_P(OperationLogTest, ARowTakesTheTimeTheAccountAndTheTextAsTheyAre) {
    // The apostrophes here and in the log text would end a quoted SQL literal; both must come back
    // unchanged.
    appSettings().account = u"o'brien"_s;
    EXPECT_TRUE(WriteOperationLog(u"患者管理-删除数据 '张三'"_s, conn));
    const auto rows = logRows();
    ASSERT_EQ(rows.size(), 1u);
    // A constant is expected, so the log must take its time from a clock the test controls, not
    // from the real one.
    EXPECT_EQ(rows[0].time, u"2023-07-01 08:05:09"_s);
    EXPECT_EQ(rows[0].operatorName, u"o'brien"_s);
    EXPECT_EQ(rows[0].item, u"患者管理-删除数据 '张三'"_s);

    // Without an open connection the result is false and the user sees no message; reporting it is
    // left to the caller.
    DbConnection closed;
    EXPECT_FALSE(WriteOperationLog(u"x"_s, closed));
    EXPECT_TRUE(ui.messages().empty());
}

INSTANTIATE_TEST_SUITE_P(Databases, OperationLogTest, AllDatabases(), DatabaseName);

class RightsWindowTest : public LoginFixture {
  protected:
    void SetUp() override {
        LoginFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        makeLocalModuleFile();
        // The modules go into the local file through a connection of their own, because conn may
        // be a server database. Module 100 has a single operation without a comma, module 101 has
        // none. The file must be made before it is opened.
        DbConnection local;
        ASSERT_TRUE(local.OpenAccess(dbSettings().accessPath));
        ASSERT_TRUE(local.Execute(u"insert into _Module(编号,窗口标题,模块标题,数据库表名,操作组件,快捷检索) "
                                  "values(100,'单项模块','单项模块','YD_Fwsf','添加',''),"
                                  "(101,'空模块','空模块','YD_Fwsf','','')"_s));
        ui.queueAnswer(MessageAnswer::Ok);
    }
    QString rightsOf(int id) {
        RecordSet read;
        read.Bind(conn);
        // The marker keeps a missing account apart from one whose rights are empty, which a test
        // below expects after saving.
        if (!read.Open(u"select 权限 from _Admin where 编号=?"_s, {id}) || read.Eof()) return u"<no row>"_s;
        return read.ReadText(u"权限"_s);
    }
    // The check box is in column 0 and the right's name in column 2. Names come in list order, so
    // the result can be compared directly with rowRights().
    static QStringList Ticked(RightsWindow &window) {
        QStringList ticked;
        QTreeWidget *list = window.ui().超级列表框_权限;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->checkState(0) == Qt::Checked) ticked << list->topLevelItem(i)->text(2);
        return ticked;
    }
};

TEST_P(RightsWindowTest, TheListOffersTheFixedNamesThenEachModuleWithItsOperations) {
    const int id = addAccount(u"clerk"_s, u"x"_s, u"账号管理_删除,旧模块_删除"_s);
    RightsWindow window(id);
    const QStringList rows = window.rowRights();
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_EQ(rows.front(), u"系统选项"_s);
    // removeDuplicates works in place and returns how many it removed, hence the copy; 0 means
    // that no name is offered twice.
    EXPECT_EQ(QStringList(rows).removeDuplicates(), 0);
    EXPECT_TRUE(rows.contains(u"药品零售_收款"_s));
    EXPECT_TRUE(rows.contains(u"数据迁升"_s));

    const int account = int(rows.indexOf(u"账号管理"_s));
    ASSERT_GE(account, 0);
    // Seven rows in a fixed order: the module's title, then its six operations.
    EXPECT_EQ(rows.mid(account, 7),
              (QStringList{u"账号管理"_s, u"账号管理_添加"_s, u"账号管理_删除"_s, u"账号管理_修改"_s,
                           u"账号管理_导出"_s, u"账号管理_打印"_s, u"账号管理_权限"_s}));
    // A module without "," in its operations gets its title only; one without any gets nothing.
    EXPECT_TRUE(rows.contains(u"单项模块"_s));
    EXPECT_FALSE(rows.contains(u"单项模块_添加"_s));
    EXPECT_FALSE(rows.contains(u"空模块"_s));
    // 旧模块_删除 is in the account's rights but has no row, so it cannot show up as ticked.
    EXPECT_EQ(Ticked(window), QStringList{u"账号管理_删除"_s});
}

TEST_P(RightsWindowTest, SavingStoresTheTickedNamesAndKeepsNamesNoRowShows) {
    const int id = addAccount(u"clerk"_s, u"x"_s, u"账号管理_删除,旧模块_删除"_s);
    RightsWindow window(id);
    window.setTicked(u"单项模块"_s, true);
    window.onSave();
    // The ticked names come first; the one without a row is appended, so saving does not silently
    // take it away.
    EXPECT_EQ(rightsOf(id), u"账号管理_删除,单项模块,旧模块_删除"_s);
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, u"更新成功！"_s);
    EXPECT_EQ(ui.messages()[0].title, u"提示"_s);
    EXPECT_EQ(ui.messages()[0].icon, MessageIcon::Information);
    EXPECT_EQ(window.result(), QDialog::Accepted);
    const auto rows = logRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].item, u"权限管理-更新数据"_s);
}

TEST_P(RightsWindowTest, NothingTickedStoresAnEmptyList) {
    const int id = addAccount(u"clerk"_s, u"x"_s, u"账号管理_删除,药品零售"_s);
    RightsWindow window(id);
    window.setTicked(u"账号管理_删除"_s, false);
    window.setTicked(u"药品零售"_s, false);
    window.onSave();
    // Both rights have rows, so once unticked there is nothing left to carry over.
    EXPECT_EQ(rightsOf(id), QString());
}

TEST_P(RightsWindowTest, AllRightsTicksEveryRow) {
    // The rights text is empty here; "是" alone ticks the rows.
    const int id = addAccount(u"boss"_s, u"x"_s, {}, u"是"_s);
    RightsWindow window(id);
    EXPECT_EQ(Ticked(window), window.rowRights());
}

TEST_P(RightsWindowTest, AnAccountThatIsGoneIsNotReportedAsSaved) {
    const int id = addAccount(u"clerk"_s, u"x"_s, u"药品零售"_s);
    RightsWindow window(id);
    // The row disappears while the window is open. An update that matches no row is not a database
    // error, so the save has to notice this by itself.
    ASSERT_TRUE(conn.Execute(u"delete from _Admin where 编号=?"_s, {id}));
    window.onSave();
    EXPECT_EQ(ui.lastMessage(), u"更新失败！"_s);
    EXPECT_FALSE(ui.saw(u"更新成功！"_s));
    EXPECT_TRUE(logRows().empty());
    EXPECT_NE(window.result(), QDialog::Accepted);
}

INSTANTIATE_TEST_SUITE_P(Databases, RightsWindowTest, AllDatabases(), DatabaseName);
