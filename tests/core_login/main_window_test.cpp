/*
 * Opens the main window as the shipped admin and checks what its construction does to the settings
 * and the database, that closing it ends the program, and that both menus can be seen. The window
 * reads Config.ini and upgrades the tables while it is being built, so each case prepares those
 * first.
 */
#include "login_fixture.h"

#include "core/main_window.h"

#include <QDir>
#include <QListWidget>
#include <QMenuBar>
#include <QToolBox>
#include <memory>

using namespace Qt::StringLiterals;

class MainWindowTest : public LoginFixture {
  protected:
    void SetUp() override {
        LoginFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        actAs(accountId(u"admin"_s));
    }
};

TEST_P(MainWindowTest, TheCaptionCarriesTheVersionAndThePrintModeIsRead) {
    // Only 1 and 2 are kept among these; text, an empty value and the unknown 7 all become 0.
    const std::pair<QByteArray, int> cases[] = {{"abc", 0}, {"2", 2}, {"1", 1}, {"7", 0}, {"", 0}};
    for (const auto &[stored, mode] : cases) {
        folder.write(u"Config.ini"_s, "[系统设置]\n打印模式=" + stored + "\n");
        // A value that no case expects, so a window that left the setting alone would fail even
        // where 0 is right.
        appSettings().printMode = 9;
        MainWindow window;
        EXPECT_EQ(window.windowTitle(), u"岚溪中西医诊所处方系统 V1.2.3"_s);
        EXPECT_EQ(window.objectName(), u"岚溪门诊处方系统"_s);
        EXPECT_EQ(appSettings().printMode, mode) << stored.constData();
    }
}

TEST_P(MainWindowTest, AnOlderDatabaseGainsTheCountColumnWhenTheWindowOpens) {
    ASSERT_TRUE(conn.Execute(u"alter table YD_Zdypmx drop column 次数"_s)) << conn.lastError().toStdString();
    ASSERT_TRUE(conn.Execute(u"alter table YD_JyfMx drop column 次数"_s)) << conn.lastError().toStdString();
    // Makes sure the column is really gone, as the checks below would otherwise pass without any
    // upgrade.
    ASSERT_FALSE(conn.Execute(u"select sum(次数) from YD_Zdypmx"_s));
    { MainWindow window; }
    // A second connection shows that the new columns are in the database itself and not just
    // visible to the connection in use.
    DbConnection fresh;
    ASSERT_TRUE(openAnother(fresh));
    EXPECT_TRUE(fresh.Execute(u"select sum(次数) from YD_Zdypmx"_s));
    EXPECT_TRUE(fresh.Execute(u"select sum(次数) from YD_JyfMx"_s));
}

TEST_P(MainWindowTest, ClosingTheWindowEndsTheProgramWithoutALogRow) {
    auto window = std::make_unique<MainWindow>();
    window->show();
    EXPECT_TRUE(ui.endsProgram([&] { window->close(); }));
    EXPECT_TRUE(logRows().empty());
}

TEST_P(MainWindowTest, TheWindowShowsBothMenusWithReadableText) {
    MainWindow window;
    window.showMaximized();
    window.ui().卷帘式菜单1->setCurrentIndex(4); // 维护: items of this issue and of later ones
    QApplication::processEvents();
    EXPECT_TRUE(window.ui().卷帘式菜单1->isVisible());
    EXPECT_TRUE(window.ui().图片框_专家->isVisible());
    EXPECT_TRUE(window.rollUpList(4)->isVisible());
    const QImage shot = window.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    // Set CLINIC_SCREENSHOT_DIR to look at the window.
    const QString dir = qEnvironmentVariable("CLINIC_SCREENSHOT_DIR");
    // Skipped on PostgreSQL, so a run over several databases does not write the same pictures
    // again.
    if (!dir.isEmpty() && !isPostgres()) {
        QDir().mkpath(dir);
        EXPECT_TRUE(shot.save(dir + u"/main_window.png"_s));
        window.ui().菜单栏->actions().at(0)->menu()->popup(window.mapToGlobal(QPoint(4, 24)));
        QApplication::processEvents();
        QMenu *menu = window.ui().菜单栏->actions().at(0)->menu();
        EXPECT_TRUE(menu->grab().save(dir + u"/main_menu_settings.png"_s));
        menu->hide();
    }
}

INSTANTIATE_TEST_SUITE_P(Databases, MainWindowTest, AllDatabases(), DatabaseName);
