/*
 * Runs the settings window against a Config.ini in the test's folder, and the about window on its
 * own. Opening the settings reads the file into the boxes and the print mode into the session;
 * confirming checks the percentage and writes the keys back. The new print mode then applies at
 * once, while the clinic name in memory stays as it was.
 */
#include "login_fixture.h"

#include "core/about_window.h"
#include "core/settings_window.h"
#include "platform/ini.h"

#include <QDir>

using namespace Qt::StringLiterals;

class SettingsWindowTest : public LoginFixture {
  protected:
    void SetUp() override {
        LoginFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        appSettings().account = u"admin"_s;
        // Differs from the name in the file, so a test can tell whether the window touched the
        // value in memory.
        appSettings().clinicName = u"旧诊所"_s;
    }
    // Reads the file again on each call, so it shows what was really written and not what the
    // boxes hold.
    QString key(const char *name) {
        return ReadIniValue(folder.file(u"Config.ini"_s), u"系统设置"_s, QString::fromUtf8(name));
    }
    // The sections [System] and [诊断开方] do not belong to this window; they are here to show that a
    // save keeps them.
    const QByteArray config =
        "[System]\nData=abc\nDtype=0\n[系统设置]\n单位名称=岚溪诊所\n单位地址=溪边路1号\n"
        "联系电话=0571-1234\n司药=张三\n医师=李四\n收费=王五\n审核=赵六\n药品补偿百分比=35\n"
        "打印模式=1\n[诊断开方]\n已收费=1\n";
};

TEST_P(SettingsWindowTest, OpeningShowsTheKeysAndClosingWritesNothingButTheLog) {
    // The file has to exist before the window is constructed, which is when the boxes are filled.
    folder.write(u"Config.ini"_s, config);
    {
        SettingsWindow window;
        auto &f = window.ui();
        EXPECT_EQ(f.标签_顶部标题->text(), u"系统设置"_s);
        EXPECT_EQ(f.编辑框_单位名称->text(), u"岚溪诊所"_s);
        EXPECT_EQ(f.编辑框_单位地址->text(), u"溪边路1号"_s);
        EXPECT_EQ(f.编辑框_联系电话->text(), u"0571-1234"_s);
        EXPECT_EQ(f.编辑框_司药->text(), u"张三"_s);
        EXPECT_EQ(f.编辑框_医师->text(), u"李四"_s);
        EXPECT_EQ(f.编辑框_收费->text(), u"王五"_s);
        EXPECT_EQ(f.编辑框_审核->text(), u"赵六"_s);
        EXPECT_EQ(f.编辑框_补偿百分比->text(), u"35"_s);
        EXPECT_EQ(f.组合框_打印模式->currentText(), u"打印"_s);
        EXPECT_EQ(appSettings().printMode, 1);
        // An edit that is then cancelled, so a write on closing would show in the file.
        f.编辑框_单位名称->setText(u"改了但不保存"_s);
        f.按钮2->click();
        EXPECT_EQ(window.result(), QDialog::Rejected);
    }
    // Compares bytes, so even a rewrite with the same values but another order or spacing would
    // fail.
    EXPECT_EQ(folder.read(u"Config.ini"_s), config);
    const auto rows = logRows();
    ASSERT_EQ(rows.size(), 1u);
    // Nothing was confirmed, yet there is a row: the log notes that the window was used, not that
    // something was saved.
    EXPECT_EQ(rows[0].item, u"修改系统设置"_s);
}

TEST_P(SettingsWindowTest, AnUnknownPrintModeSelectsPreview) {
    // Text, an empty value and numbers outside 0 to 2 all fall back to 0; "2" is kept.
    const std::pair<QByteArray, int> cases[] = {{"abc", 0}, {"", 0}, {"2", 2}, {"7", 0}, {"-1", 0}};
    for (const auto &[stored, mode] : cases) {
        folder.write(u"Config.ini"_s, "[系统设置]\n打印模式=" + stored + "\n");
        // 9 is not a valid mode, so a 0 found afterwards must have been set by opening the window.
        appSettings().printMode = 9;
        SettingsWindow window;
        EXPECT_EQ(window.ui().组合框_打印模式->currentIndex(), mode) << stored.constData();
        EXPECT_EQ(appSettings().printMode, mode) << stored.constData();
    }
}

TEST_P(SettingsWindowTest, ConfirmWritesTheKeysAndThePrintModeTakesEffectAtOnce) {
    folder.write(u"Config.ini"_s, config);
    SettingsWindow window;
    auto &f = window.ui();
    f.编辑框_单位名称->setText(u"岚溪中西医诊所"_s);
    f.编辑框_审核->setText(u"钱七"_s);
    f.编辑框_补偿百分比->setText(u"12.5"_s);
    // The index itself is the stored value: entry 2 is written as "2".
    f.组合框_打印模式->setCurrentIndex(2);
    f.按钮1->click();
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, u"下次启动本软件后生效"_s);
    EXPECT_EQ(ui.messages()[0].title, u"提示"_s);
    EXPECT_EQ(ui.messages()[0].icon, MessageIcon::Information);
    EXPECT_EQ(window.result(), QDialog::Accepted);

    EXPECT_EQ(key("单位名称"), u"岚溪中西医诊所"_s);
    EXPECT_EQ(key("审核"), u"钱七"_s);
    EXPECT_EQ(key("药品补偿百分比"), u"12.5"_s);
    // A box nobody touched is written back with the value it was loaded with.
    EXPECT_EQ(key("司药"), u"张三"_s);
    EXPECT_EQ(key("打印模式"), u"2"_s);
    EXPECT_EQ(appSettings().printMode, 2);
    EXPECT_EQ(appSettings().clinicName, u"旧诊所"_s); // until the next start
    const QString path = folder.file(u"Config.ini"_s);
    EXPECT_EQ(ReadIniValue(path, u"System"_s, u"Data"_s), u"abc"_s);
    EXPECT_EQ(ReadIniValue(path, u"诊断开方"_s, u"已收费"_s), u"1"_s);
}

// The percentage takes a share of every drug line's price: only 0 to 100 is saved.
TEST_P(SettingsWindowTest, TheCompensationPercentageIsSavedOnlyFrom0To100) {
    // Both limits are included and an empty box is allowed. "1e3" reads as 1000 and is out of
    // range. "nan" also parses as a double, and neither below 0 nor above 100 holds for it, so a
    // check that only looked for values outside the limits would let it pass.
    const struct {
        QString typed;
        bool saved;
    } cases[] = {{u"0"_s, true},     {u"100"_s, true},    {u"55.5"_s, true}, {u""_s, true},
                 {u"100.01"_s, false}, {u"150"_s, false}, {u"-1"_s, false},  {u"1e3"_s, false},
                 {u"三十"_s, false},  {u"nan"_s, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        // Written anew for each case, because an accepted case has changed the file.
        folder.write(u"Config.ini"_s, config);
        ui.clearMessages();
        SettingsWindow window;
        window.ui().编辑框_单位名称->setText(u"新名称"_s);
        window.ui().编辑框_补偿百分比->setText(c.typed);
        window.onConfirm();
        ASSERT_EQ(ui.messages().size(), 1u);
        if (c.saved) {
            EXPECT_EQ(ui.messages()[0].text, u"下次启动本软件后生效"_s);
            // The text is stored as typed, so "55.5" is not reformatted.
            EXPECT_EQ(key("药品补偿百分比"), c.typed);
            EXPECT_EQ(key("单位名称"), u"新名称"_s);
        } else {
            EXPECT_EQ(ui.messages()[0].text, u"药品补偿百分比只能是0到100之间的数字！"_s);
            EXPECT_EQ(ui.messages()[0].icon, MessageIcon::Error);
            EXPECT_EQ(window.focusWidget(), window.ui().编辑框_补偿百分比);
            EXPECT_NE(window.result(), QDialog::Accepted);
            EXPECT_EQ(folder.read(u"Config.ini"_s), config);  // nothing written, the name neither
        }
    }
}

TEST_P(SettingsWindowTest, AFailedWriteIsReportedAndTheWindowStays) {
    // A folder cannot be opened for writing as a file, so the save fails whatever rights the user
    // running the test has.
    QDir().mkpath(folder.file(u"Config.ini"_s)); // a folder where the file should be
    SettingsWindow window;
    window.ui().编辑框_单位名称->setText(u"岚溪诊所"_s);
    window.onConfirm();
    EXPECT_EQ(ui.lastMessage(), u"系统设置保存失败！"_s);
    EXPECT_FALSE(ui.saw(u"下次启动本软件后生效"_s));
    EXPECT_NE(window.result(), QDialog::Accepted);
}

INSTANTIATE_TEST_SUITE_P(Databases, SettingsWindowTest, AllDatabases(), DatabaseName);

TEST(AboutWindowTest, ShowsTheTitleAndTheVersion) {
    ScriptedHost ui;
    const QString saved = appSettings().versionText;
    appSettings().versionText = u"1.2.3"_s;
    QString title, version;
    // The handler is registered before the window opens, since OpenAboutWindow returns only when
    // the dialog is done. It copies the texts while the dialog exists and closes it with its own
    // button.
    ui.onModal(u"关于"_s, [&](QDialog &dialog) {
        auto &about = static_cast<AboutWindow &>(dialog);
        title = about.ui().透明标签_开发关键字->text();
        version = about.ui().标签_版本->text();
        about.ui().按钮1->click();
        return about.result();
    });
    OpenAboutWindow(u"岚溪中西医诊所处方系统"_s);
    EXPECT_EQ(title, u"岚溪中西医诊所处方系统"_s);
    EXPECT_EQ(version, u"版本：V1.2.3"_s);
    appSettings().versionText = saved;
}
