#include "core/cipher.h"
#include "core/settings.h"
#include "core/startup.h"
#include "foundation_fixture.h"

#include <QFileInfo>
#include <QImage>
#include <QLabel>

namespace {

const QString kLibrary = u"libOrmareport.so"_qs;
const QString kLibrarySpare = u"data/Databackup/sys/Ormareport"_qs;
const QString kBridge = u"data/Fr/Ormalink.fr3"_qs;
const QString kBridgeSpare = u"data/Databackup/sys/Ormalink"_qs;

} // namespace

class StartupTest : public FoundationTest {
protected:
    StartupTest() {
        SetLoginWindowOpener([this](const LoginRequest &request) {
            opened.push_back(request);
            leftoversAtLogin = folder.exists(u"update.bat"_qs) || folder.exists(u"update.temp"_qs);
        });
    }
    ~StartupTest() override { SetLoginWindowOpener(nullptr); }

    void writeConfig() {
        folder.write(u"Config.ini"_qs,
                     (u"[System]\nData="_qs + EncipherConfigValue(u"data/data.db|||"_qs, ConfigKey()) +
                      u"\nDtype=0\n"_qs)
                         .toUtf8());
    }
    void writeReportFiles() {
        folder.write(kLibrary, "library in place");
        folder.write(kBridge, "bridge in place");
    }
    void writeSpares() {
        folder.write(kLibrarySpare, QByteArray("\x7f" "ELF spare library\x00\x01", 20));
        folder.write(kBridgeSpare, QByteArray("\x7f" "ELF spare bridge\x00\x02", 19));
    }
    // Runs the program's entry; true when it ended the program instead of returning.
    bool runEntry() {
        try {
            EXPECT_EQ(ProgramEntry(), 0);
            return false;
        } catch (const ProgramEnded &) {
            return true;
        }
    }
    QDateTime modified(const QString &relative) const { return QFileInfo(folder.file(relative)).lastModified(); }

    std::vector<LoginRequest> opened;
    bool leftoversAtLogin = true;
};

TEST_F(StartupTest, WithBothReportFilesInPlaceNothingIsCopiedAndTheLoginOpens) {
    writeReportFiles();
    writeSpares();
    writeConfig();
    const QDateTime old = QDateTime::currentDateTime().addDays(-3);
    for (const QString &f : {kLibrary, kBridge}) {
        QFile file(folder.file(f));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(old, QFileDevice::FileModificationTime));
    }
    const QDateTime libraryTime = modified(kLibrary), bridgeTime = modified(kBridge);

    ASSERT_FALSE(runEntry());
    EXPECT_TRUE(ui.messages().empty());
    EXPECT_EQ(folder.read(kLibrary), "library in place");
    EXPECT_EQ(folder.read(kBridge), "bridge in place");
    EXPECT_EQ(modified(kLibrary), libraryTime);
    EXPECT_EQ(modified(kBridge), bridgeTime);

    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].productTitle, u"岚溪中西医诊所处方系统"_qs);
    EXPECT_EQ(opened[0].mainWindowName, u"岚溪门诊处方系统"_qs);
    EXPECT_FALSE(QImage::fromData(opened[0].logo, "PNG").isNull());
    EXPECT_EQ(loginRequest().productTitle, opened[0].productTitle);
    EXPECT_EQ(appSettings().startFlag, 1);
    EXPECT_EQ(appSettings().rightsCheck, 1);
    EXPECT_TRUE(dbSettings().isFile());
}

TEST_F(StartupTest, AMissingReportFileIsRestoredByteForByteFromItsSpare) {
    struct Case {
        const char *what;
        bool library, bridge;  // present before the start
    } cases[] = {{"library missing", false, true}, {"bridge missing", true, false}, {"both missing", false, false}};
    for (const Case &c : cases) {
        QFile::remove(folder.file(kLibrary));
        QFile::remove(folder.file(kBridge));
        if (c.library) folder.write(kLibrary, "library in place");
        if (c.bridge) folder.write(kBridge, "bridge in place");
        writeSpares();
        writeConfig();
        opened.clear();
        ASSERT_FALSE(runEntry()) << c.what;
        EXPECT_TRUE(ui.messages().empty()) << c.what;
        EXPECT_EQ(folder.read(kLibrary), c.library ? QByteArray("library in place") : folder.read(kLibrarySpare))
            << c.what;
        EXPECT_EQ(folder.read(kBridge), c.bridge ? QByteArray("bridge in place") : folder.read(kBridgeSpare))
            << c.what;
        EXPECT_EQ(opened.size(), 1u) << c.what;
    }
}

TEST_F(StartupTest, AReportFileThatCannotBePutInPlaceEndsTheProgramBeforeConfigIniIsRead) {
    struct Case {
        const char *what;
        std::vector<QString> present;
    } cases[] = {
        {"nothing at all", {}},
        {"library and its spare missing", {kBridge, kBridgeSpare}},
        {"bridge and its spare missing", {kLibrary, kLibrarySpare}},
        {"the bridge's folder data/Fr missing, so the copy fails", {kLibrary, kBridgeSpare}},
    };
    for (const Case &c : cases) {
        ProgramFolder own;  // a fresh folder per case; no Config.ini in it
        ScriptedHost host;
        for (const QString &f : c.present) own.write(f, "x");
        opened.clear();
        try {
            ProgramEntry();
            ADD_FAILURE() << c.what << ": the program went on";
        } catch (const ProgramEnded &) {
        }
        ASSERT_EQ(host.messages().size(), 1u) << c.what;
        EXPECT_EQ(host.messages()[0].text, u"系统初始出现错误！"_qs) << c.what;
        EXPECT_EQ(host.messages()[0].title, u"错误"_qs);
        EXPECT_EQ(host.messages()[0].icon, MessageIcon::Error);
        EXPECT_TRUE(opened.empty()) << c.what;
    }
}

TEST_F(StartupTest, AMissingConfigIniEndsTheProgramAfterTheReportFilesAndBeforeTheLogin) {
    writeReportFiles();
    ASSERT_TRUE(runEntry());
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.messages()[0].text, u"配置文件丢失！"_qs);
    EXPECT_TRUE(opened.empty());
}

TEST_F(StartupTest, UpdateLeftoversAreGoneBeforeTheLoginOpens) {
    writeReportFiles();
    writeConfig();
    folder.write(u"update.bat"_qs, "@echo off\r\ndel clinic\r\nren new.exe clinic");
    folder.write(u"update.temp"_qs, "PK\x03\x04");
    folder.write(u"update.staging/files/new.exe"_qs, "half an update");
    ASSERT_FALSE(runEntry());
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_FALSE(leftoversAtLogin);
    EXPECT_FALSE(folder.exists(u"update.bat"_qs));
    EXPECT_FALSE(folder.exists(u"update.temp"_qs));
    EXPECT_FALSE(QFileInfo::exists(folder.file(u"update.staging"_qs)));

    // Without them the start is the same.
    opened.clear();
    ASSERT_FALSE(runEntry());
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(StartupTest, WithoutALoginWindowSetAPlaceholderOpensUnderTheProductTitle) {
    SetLoginWindowOpener(nullptr);
    writeReportFiles();
    writeConfig();
    QString title, note;
    bool logoShown = false;
    ui.onModal(u"PlaceholderLoginWindow"_qs, [&](QDialog &window) {
        title = window.windowTitle();
        if (auto *label = window.findChild<QLabel *>(u"标签_说明"_qs)) note = label->text();
        if (auto *logo = window.findChild<QLabel *>(u"标签_标志"_qs)) logoShown = !logo->pixmap().isNull();
        return int(QDialog::Rejected);
    });
    ASSERT_FALSE(runEntry());
    EXPECT_EQ(ui.modalWindows(), std::vector<QString>{u"PlaceholderLoginWindow"_qs});
    EXPECT_EQ(title, u"岚溪中西医诊所处方系统"_qs);
    EXPECT_EQ(note, u"登录窗口在此打开。"_qs);
    EXPECT_TRUE(logoShown);
}

TEST_F(StartupTest, TheGlobalsStartFromTheirInitialValues) {
    appSettings().account = u"someone"_qs;
    dbSettings().password = u"left over"_qs;
    transferSettings().blockSize = 4096;
    transferSettings().link = u"https://example.invalid/x"_qs;
    RunGlobalInitialisers();
    EXPECT_EQ(appSettings().account, QString());
    EXPECT_EQ(appSettings().startFlag, 0);
    EXPECT_EQ(dbSettings().password, QString());
    const TransferSettings &t = transferSettings();
    EXPECT_EQ(t.enabled, 1);
    EXPECT_EQ(t.link, QString());
    EXPECT_EQ(t.localFile, QString());
    EXPECT_EQ(t.user, QString());  // no built-in transfer login
    EXPECT_EQ(t.password, QString());
    EXPECT_EQ(t.resume, 1);
    EXPECT_EQ(t.overwrite, 0);
    EXPECT_EQ(t.connectTimeoutMs, 20000);
    EXPECT_EQ(t.sendTimeoutMs, 20000);
    EXPECT_EQ(t.receiveTimeoutMs, 20000);
    EXPECT_EQ(t.retryIntervalMs, 1000);
    EXPECT_EQ(t.bufferSize, 20480);
    EXPECT_EQ(t.blockSize, 1024);
    EXPECT_EQ(t.referrer, QString());
    EXPECT_EQ(t.followRedirects, 1);
    EXPECT_EQ(t.fileTypes, u".exe|.rar|.zip|.gif|.jpg|.mp3|.rm"_qs);
}
