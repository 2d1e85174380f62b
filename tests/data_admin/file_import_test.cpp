// 文件导入: a file of the program replaced by a chosen one, never lost on the way.
#include "data_admin/data_admin_fixture.h"

#include "admin/component_form.h"
#include "admin/data_admin_menu.h"
#include "admin/file_import_window.h"
#include "admin/module_definitions.h"
#include "core/main_menu.h"

#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

// Checks that importing replaces a file of the program completely or leaves it alone. SetUp lays
// out an old template as the target and a new one to choose; a test queues the answer of the file
// dialog, clicks the open button to choose and the other button to import, then compares file
// contents, messages and log rows. The answer must be queued before the open button is clicked.
class FileImportTest : public DataAdminTest {
  protected:
    void SetUp() override {
        DataAdminTest::SetUp();
        // The base SetUp may skip or fail, which does not stop this function by itself; the files
        // are written only when the test will run.
        if (IsSkipped() || HasFatalFailure()) return;
        folder.write(u"data/Fr/chufang.fr3"_s, "old template");
        folder.write(u"new.fr3"_s, "new template 处方");
    }
    QString target() const { return folder.file(u"data/Fr/chufang.fr3"_s); }
    int logRows() { return countRows(u"select 编号 from _Recording where 操作项目='导入文件'"_s); }
};

TEST_P(FileImportTest, ATypedPathIsNoChoice) {
    FileImportWindow window(target());
    EXPECT_EQ(window.ui().编辑框1->text(), u"*"_s);
    // The typed path names an existing file and is still refused, so the import relies on the file
    // dialog's choice and not on the field's text.
    window.ui().编辑框1->setText(folder.file(u"new.fr3"_s));
    window.ui().按钮1->click();
    EXPECT_EQ(ui.lastMessage(), u"请查找要导入的文件！"_s);
    EXPECT_EQ(ui.messages().back().icon, MessageIcon::Error);
    EXPECT_EQ(folder.read(u"data/Fr/chufang.fr3"_s), "old template");
}

TEST_P(FileImportTest, TheChosenFileTakesTheTargetsPlace) {
    const QString filter = u"报表文件|*.fr3"_s;
    FileImportWindow window(target(), filter);
    ui.queueFile(folder.file(u"new.fr3"_s));
    window.ui().按钮_打开->click();
    ASSERT_EQ(ui.fileRequests().size(), 1u);
    EXPECT_EQ(ui.fileRequests()[0].filter, QtFileFilter(filter));
    EXPECT_FALSE(ui.fileRequests()[0].save);
    EXPECT_EQ(window.ui().编辑框1->text(), folder.file(u"new.fr3"_s));
    window.ui().按钮1->click();
    EXPECT_EQ(ui.lastMessage(), u"文件导入成功！"_s);
    EXPECT_EQ(window.result(), QDialog::Accepted);
    // The source is read again after the import, which shows that it was copied and not moved
    // away.
    EXPECT_EQ(folder.read(u"data/Fr/chufang.fr3"_s), folder.read(u"new.fr3"_s));
    EXPECT_EQ(logRows(), 1);
}

TEST_P(FileImportTest, AFailedCopyLeavesTheOldTargetAsItWas) {
    struct Case {
        const char *name;
        QString target;
        bool chosenGone;
    };
    // In the second case new.fr3 is a file, so no folder can be made under that path.
    const std::vector<Case> cases = {
        {"the chosen file went away", target(), true},
        {"the target's folder cannot exist", folder.file(u"new.fr3/x.fr3"_s), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Written anew in each turn, because the first case deletes it.
        folder.write(u"chosen.fr3"_s, "chosen");
        ui.clearMessages();
        FileImportWindow window(c.target);
        ui.queueFile(folder.file(u"chosen.fr3"_s));
        window.ui().按钮_打开->click();
        // Deleted between choosing and importing, so the choice was valid and only the copy can
        // fail.
        if (c.chosenGone) QFile::remove(folder.file(u"chosen.fr3"_s));
        window.ui().按钮1->click();
        EXPECT_EQ(ui.lastMessage(), u"文件导入失败！"_s);
        EXPECT_EQ(ui.messages().back().icon, MessageIcon::Error);
        EXPECT_NE(window.result(), QDialog::Accepted);
    }
    EXPECT_EQ(folder.read(u"data/Fr/chufang.fr3"_s), "old template");
    // The exact listing also catches a half-written or temporary file left beside the target.
    EXPECT_EQ(QDir(folder.file(u"data/Fr"_s)).entryList(QDir::Files), QStringList{u"chufang.fr3"_s});
    EXPECT_EQ(logRows(), 0);
}

TEST_P(FileImportTest, ComponentFormOpensTheWindowForItsTarget) {
    RegisterDataAdminMenuItems();
    ui.onModal(u"文件导入"_s, [&](QDialog &w) {
        auto &window = static_cast<FileImportWindow &>(w);
        ui.queueFile(folder.file(u"new.fr3"_s));
        window.ui().按钮_打开->click();
        window.ui().按钮1->click();
        // The result of the import is passed on as the dialog's own, and OpenFileImport must
        // return it to its caller.
        return window.result();
    });
    EXPECT_EQ(ComponentForm().OpenFileImport(target(), u"报表文件|*.fr3"_s), int(QDialog::Accepted));
    EXPECT_EQ(folder.read(u"data/Fr/chufang.fr3"_s), folder.read(u"new.fr3"_s));
    // Empties the openers registered above, which outlive this test.
    for (const QString &word : {u"初始数据"_s, u"数据备份"_s, u"数据恢复"_s, u"压缩数据"_s, u"数据迁升"_s})
        RegisterWindowOpener(word, {});
    toolWindowOpeners().dataManagement = {};
    toolWindowOpeners().fileImport = {};
}

INSTANTIATE_TEST_SUITE_P(Databases, FileImportTest, AllDatabases(), DatabaseName);
