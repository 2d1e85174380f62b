/*
 * Drives the password window on each database of the suite: a test fills the boxes, calls
 * onConfirm, then looks at the captured messages, the dialog result, the _Admin row and the log.
 * The window works on the account of the session, so actAs must run before the window is
 * constructed.
 */
#include "login_fixture.h"

#include "core/password_hash.h"
#include "core/password_window.h"

using namespace Qt::StringLiterals;

class PasswordWindowTest : public LoginFixture {
  protected:
    void SetUp() override {
        LoginFixture::SetUp();
        // A skip or fatal failure in the base SetUp only leaves that function, so it is asked for
        // here before the database is used.
        if (IsSkipped() || HasFatalFailure()) return;
        docId = addAccount(u"doc"_s, Hash123());
        actAs(docId);
    }
    // A failed query and a missing row both give an empty name, so a comparison with the expected
    // name fails in either case.
    QString nameOf(int id) {
        RecordSet read;
        read.Bind(conn);
        if (!read.Open(u"select 名称 from _Admin where 编号=?"_s, {id}) || read.Eof()) return {};
        return read.ReadText(u"名称"_s);
    }
    // Sets the name box too, which the window has filled with the account's name; a test that
    // keeps the name has to pass it again.
    static void Fill(PasswordWindow &window, const QString &name, const QString &old, const QString &fresh,
                     const QString &repeat) {
        window.ui().编辑框_名称->setText(name);
        window.ui().编辑框_旧密码->setText(old);
        window.ui().编辑框_新密码->setText(fresh);
        window.ui().编辑框_重复密码->setText(repeat);
    }
    int docId = 0;
};

TEST_P(PasswordWindowTest, OpensOnTheOperatorsOwnAccountWithMaskedBoxes) {
    PasswordWindow window(0);
    EXPECT_EQ(window.ui().编辑框_名称->text(), u"doc"_s);
    EXPECT_EQ(window.ui().选择夹1->currentIndex(), 0);
    for (QLineEdit *box : {window.ui().编辑框_旧密码, window.ui().编辑框_新密码, window.ui().编辑框_重复密码})
        EXPECT_EQ(box->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(window.ui().编辑框_旧密码->isEnabled());
}

TEST_P(PasswordWindowTest, IncompleteOrWrongEntriesChangeNothing) {
    struct Case {
        QString name, old, fresh, repeat, message;
        int focus; // 0 名称 1 旧密码 2 新密码 3 重复密码, -1 none
    };
    // The first row leaves every box empty and expects only the message about the name: the checks
    // run in order and stop at the first failure. The later rows each break one rule with the
    // entries before it in order.
    const Case cases[] = {
        {u""_s, u""_s, u""_s, u""_s, u"名称不能为空！"_s, 0},
        {u"doc"_s, u""_s, u"n"_s, u"n"_s, u"旧密码不能为空！"_s, 1},
        {u"doc"_s, u"123"_s, u""_s, u"n"_s, u"新密码不能为空！"_s, 2},
        {u"doc"_s, u"123"_s, u"n"_s, u""_s, u"重复密码不能为空！"_s, 3},
        {u"doc"_s, u"124"_s, u"n"_s, u"n"_s, u"旧密码不正确！"_s, -1},
        {u"doc"_s, u"123"_s, u"n1"_s, u"n2"_s, u"输入的两次新密码不一致！"_s, -1},
        // another account's login name: the log could no longer tell the two apart
        {u"admin"_s, u"123"_s, u"n"_s, u"n"_s, u"登录名“admin”已被其他账号使用，请换一个名称！"_s, 0},
    };
    const QString before = storedPassword(docId);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        // A new window per case, so neither focus nor result carries over from the case before.
        PasswordWindow window(0);
        QLineEdit *boxes[] = {window.ui().编辑框_名称, window.ui().编辑框_旧密码, window.ui().编辑框_新密码,
                              window.ui().编辑框_重复密码};
        Fill(window, c.name, c.old, c.fresh, c.repeat);
        ui.clearMessages();
        window.onConfirm();
        ASSERT_EQ(ui.messages().size(), 1u);
        EXPECT_EQ(ui.messages()[0].text, c.message);
        EXPECT_EQ(ui.messages()[0].title, u"错误"_s);
        EXPECT_EQ(ui.messages()[0].icon, MessageIcon::Error);
        // With -1 the focus is not checked at all.
        if (c.focus >= 0) {
            EXPECT_EQ(window.focusWidget(), boxes[c.focus]);
        }
        // A new QDialog already has the result Rejected, so this shows that the window was not
        // accepted, not that it was closed.
        EXPECT_NE(window.result(), QDialog::Accepted);
    }
    // Comparing the stored text is stricter than checking the password: storing "123" again would
    // bring a new salt and so a different text.
    EXPECT_EQ(storedPassword(docId), before);
    EXPECT_EQ(nameOf(docId), u"doc"_s);
    EXPECT_TRUE(logRows().empty());
}

TEST_P(PasswordWindowTest, ANewNameAndPasswordAreStoredHashed) {
    PasswordWindow window(0);
    Fill(window, u"doc2"_s, u"123"_s, u"new"_s, u"new"_s);
    window.onConfirm();
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, u"密码修改成功！"_s);
    EXPECT_EQ(ui.messages()[0].title, u"提示"_s);
    EXPECT_EQ(ui.messages()[0].icon, MessageIcon::Information);
    EXPECT_EQ(window.result(), QDialog::Accepted);

    const QString stored = storedPassword(docId);
    // The column must hold a hash, and the old password must stop working at once.
    EXPECT_TRUE(IsPasswordHash(stored));
    EXPECT_EQ(CheckPassword(u"new"_s, stored), PasswordMatch::Hashed);
    EXPECT_EQ(CheckPassword(u"123"_s, stored), PasswordMatch::Wrong);
    EXPECT_EQ(nameOf(docId), u"doc2"_s);
    // The session keeps the name it logged in with.
    EXPECT_EQ(appSettings().account, u"doc"_s);
    const auto rows = logRows();
    // Name and password change together but leave one log row. It carries "doc", the session's
    // name, although the account is now called "doc2".
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].item, u"登陆密码-更新数据"_s);
    EXPECT_EQ(rows[0].operatorName, u"doc"_s);
}

TEST_P(PasswordWindowTest, TheSamePasswordAgainAndAClearTextRowAreAccepted) {
    {
        PasswordWindow window(0);
        // Old and new password may be equal; no rule asks for a different one.
        Fill(window, u"doc"_s, u"123"_s, u"123"_s, u"123"_s);
        window.onConfirm();
        EXPECT_EQ(window.result(), QDialog::Accepted);
        EXPECT_EQ(CheckPassword(u"123"_s, storedPassword(docId)), PasswordMatch::Hashed);
    }
    // "abc" is stored as clear text here. It is accepted as the old password, and the change
    // replaces it with a hash, so the row leaves the clear-text form.
    const int nurse = addAccount(u"nurse"_s, u"abc"_s);
    actAs(nurse);
    PasswordWindow window(0);
    Fill(window, u"nurse"_s, u"abc"_s, u"xyz"_s, u"xyz"_s);
    window.onConfirm();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    const QString stored = storedPassword(nurse);
    EXPECT_TRUE(IsPasswordHash(stored));
    EXPECT_EQ(CheckPassword(u"xyz"_s, stored), PasswordMatch::Hashed);
}

TEST_P(PasswordWindowTest, AnAccountWithoutPasswordIsNotAskedForTheOldOne) {
    // An empty stored password is what makes firstPassword true.
    const int fresh = addAccount(u"fresh"_s, u""_s);
    actAs(fresh);
    PasswordWindow window(0);
    EXPECT_TRUE(window.firstPassword());
    EXPECT_FALSE(window.ui().编辑框_旧密码->isEnabled());
    // With all three password boxes empty the complaint is about the new password; for other
    // accounts the old one would be named first.
    Fill(window, u"fresh"_s, u""_s, u""_s, u""_s);
    window.onConfirm();
    EXPECT_EQ(ui.lastMessage(), u"新密码不能为空！"_s);
    // The same window is confirmed again, so a refused attempt must leave it usable.
    Fill(window, u"fresh"_s, u""_s, u"first"_s, u"first"_s);
    window.onConfirm();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_EQ(CheckPassword(u"first"_s, storedPassword(fresh)), PasswordMatch::Hashed);
}

INSTANTIATE_TEST_SUITE_P(Databases, PasswordWindowTest, AllDatabases(), DatabaseName);
