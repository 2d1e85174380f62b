// 更新 end to end against the loopback server: from the offer to the replaced program and the
// new Version, each refusal leaving the program folder as it was, and the ways to close.
#include "update_fixture.h"

#include "admin/update_window.h"
#include "core/main_menu.h"
#include "core/settings.h"
#include "platform/ini.h"
#include "platform/run_directory.h"
#include "platform/text.h"
#include "support/loopback_http_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <cmath>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QString kTitle = u"岚溪中西医诊所处方系统提示"_s;

// Makes bytes that are the same on every run, so a test can build them again to compare. The
// values run 0, 131, 9 (262 less 253) and so on, and repeat after 253 bytes.
QByteArray Payload(int size) {
    QByteArray bytes;
    for (int i = 0; i < size; ++i)
        bytes += char(i * 131 % 253);
    return bytes;
}

class UpdateWindowTest : public ProgramTest {
  protected:
    // Sets up an installed 1.0.0 whose Config.ini points at the loopback server. The old program
    // is stored under ExecutableName(), the name the install gives to new.exe, and the menu item
    // is registered because open() goes through the menu as a user would.
    void SetUp() override {
        TrustUpdateKeyForTests(TestPublicKey());
        AppSettings &app = appSettings();
        app.versionInfo = {u"1.0.0"_s, u"岚溪中西医诊所处方系统"_s};
        app.startFlag = 1;
        program = ExecutableName();
        folder.write(program, "old program");
        folder.write(u"data/data.db"_s, "the clinic's records");
        ASSERT_TRUE(WriteIniValue(config(), u"System"_s, u"Version"_s, u"1.0.0"_s));
        ASSERT_TRUE(WriteIniValue(config(), u"系统设置"_s, u"更新地址"_s, server.url(u"/manifest"_s)));
        RegisterUpdateMenuItem();
    }
    // Settings, update record and trusted key are shared by the process and have to be reset.
    // Deleting the window needs no check: the QPointer is null once the window has deleted itself,
    // and deleting null does nothing.
    void TearDown() override {
        TrustUpdateKeyForTests({});
        delete window.data();
        appSettings() = AppSettings();
        updateInfo() = UpdateInfo();
    }
    QString config() const { return folder.file(u"Config.ini"_s); }

    // Serves the archive and a manifest signed for it (the digest of `digestOf` when given).
    void serve(const std::vector<ArchiveEntry> &entries, ManifestFields fields = {},
               const std::optional<QByteArray> &digestOf = {}) {
        // In a folder of this test's own: test programs run in parallel, and a name shared in the
        // system's temporary folder let one of them remove another's archive.
        const QString zip = scratch.filePath(u"archive-"_s + QString::number(++served) + u".zip"_s);
        ASSERT_TRUE(WriteArchive(zip, entries));
        // The bytes are kept in the fixture because the digest is taken from them and the broken
        // download needs both a part of them and their full size.
        archive = ReadAll(zip);
        QFile::remove(zip);
        server.reply("/clinic.zip", ServedReply::Text(archive));
        // Link and digest are overwritten here, whatever the caller passed; version, notice and
        // program are kept. With digestOf the manifest is still signed properly but describes
        // other bytes, so the download succeeds and the digest check has to refuse it.
        fields.link = server.url(u"/clinic.zip"_s);
        fields.sha256 = Sha256Of(digestOf ? *digestOf : archive);
        server.reply("/manifest", ServedReply::Json(Signed(fields)));
    }
    // The menu command returns no window, so it is looked up among the top-level widgets. An
    // earlier UpdateWindow still alive could be picked up instead, which is why the loops in the
    // tests get rid of theirs before the next round.
    void open() {
        ASSERT_TRUE(RunMenuCommand(u"更新"_s));
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *u = qobject_cast<UpdateWindow *>(w)) window = u;
        ASSERT_TRUE(window);
    }
    // Runs the event loop until the condition holds; the label's texts seen on the way.
    bool runUntil(const std::function<bool()> &done, int milliseconds = 15000) {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < milliseconds) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            // Called in a local loop like this one, processEvents does not carry out deferred
            // deletes. Without this line a window closed through deleteLater would never go, and
            // waiting for the QPointer to become null would time out.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            // The window is tested again because the line above may just have deleted it. Only
            // changes are stored, sampled once per pass, so a text set and replaced within a
            // single pass is not seen.
            if (window && (statuses.isEmpty() || statuses.back() != window->ui().标签2->text()))
                statuses << window->ui().标签2->text();
            QThread::msleep(2);
        }
        // Asks once more instead of reporting the timeout, so a condition that came true in the
        // last pass still counts.
        return done();
    }
    // What a refused or missing update must leave: program, version and records as before, neither
    // archive nor staging folder left, and no program started or ended.
    void expectOldProgramFolder() {
        EXPECT_EQ(folder.read(program), "old program");
        EXPECT_EQ(ReadIniValue(config(), u"System"_s, u"Version"_s), u"1.0.0"_s);
        EXPECT_EQ(folder.read(u"data/data.db"_s), "the clinic's records");
        EXPECT_FALSE(folder.exists(u"update.temp"_s));
        EXPECT_FALSE(QFileInfo::exists(folder.file(u"update.staging"_s)));
        EXPECT_TRUE(ui.startedPrograms().empty());
        EXPECT_FALSE(ui.programEnd());
    }

    LoopbackHttpServer server;
    QString program;
    QByteArray archive;
    int served = 0;
    QTemporaryDir scratch;
    QPointer<UpdateWindow> window;
    QStringList statuses;
};

TEST_F(UpdateWindowTest, TheOfferIsDownloadedUnpackedAndTheNewProgramStarted) {
    ManifestFields fields;
    fields.program = program;
    serve({{u"new.exe"_s, "new program", 0644}, {u"lib/libx.so"_s, Payload(300000), 0644}}, fields);
    open();
    // The two characters backslash and n in the signed notice show up here as a real line break.
    EXPECT_EQ(window->ui().编辑框1->toPlainText(), u"版本：1.0.0 → 1.1.0\n修复\n改进"_s);
    ASSERT_GE(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, u"发现新版本,现在立即更新吗?"_s);
    EXPECT_EQ(ui.messages()[0].title, kTitle);
    EXPECT_EQ(ui.messages()[0].icon, MessageIcon::Question);
    EXPECT_EQ(ui.messages()[0].buttons, MessageButtons::YesNo);

    // The program's end is the last thing to happen, so once it is set the files, the version and
    // the started program can all be checked.
    ASSERT_TRUE(runUntil([&] { return ui.programEnd().has_value(); }));
    // This text is soon replaced by the unpacking progress, so it is looked for among the
    // collected statuses and not on the label.
    EXPECT_TRUE(statuses.contains(u"文件下载完毕，即将执行解压缩任务！"_s))
        << statuses.join(u" | "_s).toStdString();
    EXPECT_EQ(window->ui().标签2->text(), u"正在解压...100%"_s);
    EXPECT_EQ(folder.read(program), "new program");
    EXPECT_TRUE(QFileInfo(folder.file(program)).isExecutable());
    EXPECT_EQ(folder.read(u"lib/libx.so"_s), Payload(300000));
    EXPECT_EQ(ReadIniValue(config(), u"System"_s, u"Version"_s), u"1.1.0"_s);
    EXPECT_EQ(ReadIniValue(config(), u"系统设置"_s, u"更新地址"_s), server.url(u"/manifest"_s))
        << "the rest stays";
    EXPECT_EQ(folder.read(u"data/data.db"_s), "the clinic's records");
    ASSERT_EQ(ui.startedPrograms().size(), 1u);
    EXPECT_EQ(ui.startedPrograms()[0].program, folder.file(program));
    EXPECT_TRUE(ui.startedPrograms()[0].arguments.isEmpty());
    EXPECT_EQ(ui.programEnd(), 0);
    EXPECT_EQ(ui.messages().size(), 1u) << "nothing asked or said after the question";
}

TEST_F(UpdateWindowTest, WithoutAProgramToStartTheUpdateSaysItIsDoneAndEnds) {
    // The default fields leave the program empty. The install still replaces the running program's
    // file, but there is nothing to start, so a closing message takes the place of the start.
    serve({{u"new.exe"_s, "new program", 0755}});
    open();
    ASSERT_TRUE(runUntil([&] { return ui.programEnd().has_value(); }));
    EXPECT_EQ(folder.read(program), "new program");
    EXPECT_EQ(ui.lastMessage(), u"更新完毕！"_s);
    EXPECT_EQ(ui.messages().back().title, u""_s);
    EXPECT_EQ(ui.messages().back().icon, MessageIcon::Information);
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(ui.startedPrograms().empty());
}

TEST_F(UpdateWindowTest, ATamperedOrUnsafeArchiveChangesNothing) {
    struct Case {
        const char *what;
        std::vector<ArchiveEntry> entries;
        bool wrongDigest;
        QString status;
    };
    // The status is only a part of the text to be found: the whole sentence for the digest, and
    // just the offending name for the entries. In the last three cases digest and signature are
    // right, so only the check of the entries can refuse.
    const Case cases[] = {
        {"an archive that is not the signed one",
         {{u"new.exe"_s, "evil program"}},
         true,
         u"更新文件校验失败，未更新"_s},
        {"an entry outside the program folder",
         {{u"new.exe"_s, "new program"}, {u"../../escaped.sh"_s, "evil"}},
         false,
         u"../../escaped.sh"_s},
        {"an entry over the database",
         {{u"new.exe"_s, "new program"}, {u"data/data.db"_s, ""}},
         false,
         u"data/data.db"_s},
        {"an entry over the settings", {{u"Config.ini"_s, "[System]\r\nData=x"}}, false, u"Config.ini"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        serve(c.entries, {}, c.wrongDigest ? std::optional<QByteArray>("other bytes") : std::nullopt);
        statuses.clear();
        open();
        // The update button becoming enabled again is the sign that the attempt is over, as a
        // refusal does not end the program.
        ASSERT_TRUE(runUntil([&] { return window->ui().按钮_更新->isEnabled(); }));
        EXPECT_TRUE(window->ui().标签2->text().contains(c.status))
            << window->ui().标签2->text().toStdString();
        expectOldProgramFolder();
        EXPECT_FALSE(QFileInfo::exists(folder.file(u"../escaped.sh"_s)));
        delete window.data();
    }
}

TEST_F(UpdateWindowTest, NoNewVersionIsSaidAndTheWindowClosesItself) {
    struct Case {
        const char *what;
        std::function<void()> arrange;
        QString status;
    };
    // An empty status means that nothing went wrong and there is simply no update; the other two
    // cases name a problem. All four end with the same message and the same closing of the window.
    const Case cases[] = {
        {"the same version",
         [&] {
             ManifestFields same;
             same.version = u"1.0.0"_s;
             serve({{u"new.exe"_s, "x"}}, same);
         },
         u""_s},
        {"no address configured",
         [&] { ASSERT_TRUE(WriteIniValue(config(), u"系统设置"_s, u"更新地址"_s, u""_s)); }, u""_s},
        {"a manifest of another signer",
         [&] {
             serve({{u"new.exe"_s, "x"}});
             JsonObject forged;
             // Signs the default fields and then changes 1.1.0 to 6.6.6 in the text, keeping the
             // old signature. The call to serve before it has already set a good manifest, which
             // the reply below replaces.
             forged.Parse(QString::fromUtf8(Signed({})));
             forged.SetValue(u"manifest"_s, forged.GetText(u"manifest"_s).replace(u"1.1.0"_s, u"6.6.6"_s));
             server.reply("/manifest", ServedReply::Json(forged.ToText().toUtf8()));
         },
         u"更新信息的签名无效，已拒绝"_s},
        {"an unreachable server", [&] { server.reply("/manifest", ServedReply::Text("", 503)); },
         u"无法取得更新信息"_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ui.clearMessages();
        // One case blanks the address, so it is restored before each arrangement; otherwise the
        // cases after it would not reach the server at all.
        ASSERT_TRUE(WriteIniValue(config(), u"系统设置"_s, u"更新地址"_s, server.url(u"/manifest"_s)));
        c.arrange();
        open();
        EXPECT_EQ(window->ui().编辑框1->toPlainText(), u"未发现新版本"_s);
        EXPECT_FALSE(window->ui().按钮_更新->isEnabled());
        EXPECT_EQ(window->ui().标签2->text(), c.status);
        EXPECT_TRUE(ui.messages().empty()) << "the message waits half a second";
        ASSERT_TRUE(runUntil([&] { return window.isNull(); }, 5000)) << "the window closes itself";
        ASSERT_EQ(ui.messages().size(), 1u);
        EXPECT_EQ(ui.messages()[0].text, u"未发现新版本"_s);
        EXPECT_EQ(ui.messages()[0].title, kTitle);
        EXPECT_EQ(ui.messages()[0].icon, MessageIcon::Information);
        expectOldProgramFolder();
    }
}

TEST_F(UpdateWindowTest, ClosingBeforeAnyByteDeletesTheArchiveWithoutAskingAndEndsWhileAnUpdateIsDue) {
    serve({{u"new.exe"_s, "new program"}});
    // With the start flag at 1 the update is due, and closing the window ends the program. With 0
    // only the window goes and the program carries on.
    for (const int startFlag : {1, 0}) {
        SCOPED_TRACE(startFlag);
        appSettings().startFlag = startFlag;
        ui.clearMessages();
        ui.queueAnswer(MessageAnswer::No); // not now
        open();
        // Written once the window is open, so it must be the closing that deletes it and not
        // something done on opening.
        folder.write(u"update.temp"_s, "left from before");
        EXPECT_EQ(ui.endsProgram([&] { window->ui().按钮_关闭->click(); }), startFlag == 1);
        EXPECT_FALSE(folder.exists(u"update.temp"_s));
        EXPECT_EQ(ui.messages().size(), 1u) << "only the offer was asked";
        // Compares both outcomes in one line: with flag 0 the window is gone within 300 ms, with
        // flag 1 it is still there when the time runs out, and the delete below removes it.
        EXPECT_EQ(runUntil([&] { return window.isNull(); }, 300), startFlag == 0);
        delete window.data();
    }
    EXPECT_EQ(folder.read(program), "old program");
}

TEST_F(UpdateWindowTest, ADownloadUnderWayShowsItsBytesAndStopsOnlyWhenTheUserSaysSo) {
    // The transfer breaks off after a fifth of the file, so the window sits between attempts.
    const QByteArray payload = Payload(300000);
    serve({{u"new.exe"_s, payload}});
    ServedReply broken = ServedReply::Text(archive.left(archive.size() / 5));
    // The header announces the full size while the body holds a fifth of it. The window can thus
    // work out a percentage from the true total, and the early end counts as a broken transfer
    // instead of a complete small file.
    broken.headers = {{"Content-Length", QByteArray::number(archive.size())}};
    server.reply("/clinic.zip", broken);
    open();
    ASSERT_TRUE(runUntil([&] { return window->ui().标签2->text().contains(u"进度:20%"_s); }, 5000))
        << window->ui().标签2->text().toStdString();
    static const QRegularExpression status(u"^正在下载:\\d+(\\.\\d+)?MB/\\d+(\\.\\d+)?MB  进度:\\d+%$"_s);
    EXPECT_TRUE(status.match(window->ui().标签2->text()).hasMatch());
    EXPECT_EQ(window->ui().进度条1->value(), 20);
    const qint64 done = window->downloader().BytesDone();
    // Megabytes are 1048576 bytes, rounded to two decimals by scaling with 100: 524288 bytes give
    // 0.5. The expected text is computed from the real counts because the size of the compressed
    // archive is not fixed here.
    EXPECT_EQ(window->ui().标签2->text(),
              u"正在下载:"_s + ToText(std::round(done / 1048576.0 * 100) / 100) + u"MB/"_s +
                  ToText(std::round(archive.size() / 1048576.0 * 100) / 100) + u"MB  进度:20%"_s);

    // Removes the offer from the list, so that the question about stopping is message 0 below.
    ui.clearMessages();
    ui.queueAnswer(MessageAnswer::No);
    window->ui().按钮_关闭->click();
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, u"是否取消结束更新？"_s);
    EXPECT_EQ(ui.messages()[0].icon, MessageIcon::Warning);
    EXPECT_EQ(ui.messages()[0].buttons, MessageButtons::YesNo);
    EXPECT_TRUE(window->isVisible()) << "No: the update goes on";
    // No transfer is active at this point, but the wait for the next attempt still counts as
    // running. Only the Yes further down stops the downloader.
    EXPECT_TRUE(window->downloader().Running());
    EXPECT_FALSE(ui.programEnd());

    ui.queueAnswer(MessageAnswer::Yes);
    window->ui().按钮_关闭->click();
    EXPECT_FALSE(window->downloader().Running());
    EXPECT_FALSE(folder.exists(u"update.temp"_s));
    EXPECT_EQ(ui.programEnd(), 0) << "the update was due: the program may not go on without it";
    EXPECT_EQ(folder.read(program), "old program");
}

} // namespace
