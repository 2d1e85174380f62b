/*
 * Runs LoadConfiguration against a Config.ini written into the run folder and checks what comes
 * out of it. A good file fills the records behind appSettings() and dbSettings() and sees to the
 * desktop launcher; a bad one ends the program, which the tests see as a ProgramEnded exception
 * and one recorded message. Recorded messages pile up across loads, so a test that goes on after a
 * failed load has to clear them first. The last tests cover the writing of a first Config.ini, by
 * function call and by the setup program.
 */
#include "clinic_version.h"
#include "core/cipher.h"
#include "core/config.h"
#include "core/settings.h"
#include "foundation_fixture.h"
#include "platform/ini.h"
#include "platform/run_directory.h"
#include "platform/text.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <sys/stat.h>

namespace {

// Asks for the key at the time of the call, so a value made while a ScopedEnv overrides
// CLINIC_CONFIG_KEY is enciphered with the overriding key.
QString Enc(const QString &text) { return EncipherConfigValue(text, ConfigKey()); }

// Keeps only the nine permission bits. A file that cannot be examined gives -1, which equals no
// expected mode, so a missing file fails the comparison.
int FileMode(const QString &path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

const QString kTitle = u"岚溪中西医诊所处方系统"_qs;

} // namespace

class ConfigTest : public FoundationTest {
protected:
    void writeConfig(const QString &text) { folder.write(u"Config.ini"_qs, text.toUtf8()); }
    // Config.ini with a valid Data line and the given further lines.
    void writeValidConfig(const QString &more = {}) {
        // The added text starts inside [System], so keys such as Dtype must come before any
        // section header in it. The "x" after the bars must not turn up in the database path,
        // which the tests expect to end at data/data.db.
        writeConfig(u"[System]\nData="_qs + Enc(u"data/data.db|||x"_qs) + u"\n"_qs + more);
    }
    // Runs LoadConfiguration; the text of the one message when the program ended, else "".
    QString load() {
        // Reaching the catch means the program would have ended, and exactly one error message
        // must explain why. A normal return must be 0 and leave no message at all. An empty result
        // therefore stands for success, which is how the callers use it.
        try {
            EXPECT_EQ(LoadConfiguration(1, kTitle), 0);
        } catch (const ProgramEnded &) {
            EXPECT_EQ(ui.messages().size(), 1u);
            const RecordedMessage &m = ui.messages().back();
            EXPECT_EQ(m.title, u"错误"_qs);
            EXPECT_EQ(m.icon, MessageIcon::Error);
            return m.text;
        }
        EXPECT_TRUE(ui.messages().empty());
        return {};
    }
    QString launcher() const { return desktop.path() + u"/"_qs + kTitle + u".desktop"_qs; }
};

TEST_F(ConfigTest, AMissingOrBadDataValueEndsTheProgramWithItsMessage) {
    // Two messages are told apart. The first four cases find no usable Data value in [System], an
    // empty one included, and count as a lost file. The others find a value that does not decipher
    // to a text with "|||". The unenciphered path fails although it contains the bars, because its
    // start is no ten-digit head.
    struct Case {
        const char *what;
        std::optional<QString> config;
        QString message;
    } cases[] = {
        {"no Config.ini", std::nullopt, u"配置文件丢失！"_qs},
        {"no Data key", u"[System]\nDtype=0\n"_qs, u"配置文件丢失！"_qs},
        {"empty Data", u"[System]\nData=\nDtype=0\n"_qs, u"配置文件丢失！"_qs},
        {"Data in another section", u"[系统设置]\nData="_qs + Enc(u"data/data.db|||"_qs), u"配置文件丢失！"_qs},
        {"deciphers without |||", u"[System]\nData="_qs + Enc(u"data/data.db"_qs), u"配置文件错误！"_qs},
        {"not enciphered", u"[System]\nData=data/data.db|||\n"_qs, u"配置文件错误！"_qs},
        {"head only", u"[System]\nData=1010101010\n"_qs, u"配置文件错误！"_qs},
    };
    for (const Case &c : cases) {
        // Takes away the file of the round before, so the case without a Config.ini does not
        // depend on its place in the table.
        QFile::remove(folder.file(u"Config.ini"_qs));
        if (c.config) writeConfig(*c.config);
        ui.clearMessages();
        EXPECT_EQ(load(), c.message) << c.what;
    }
}

TEST_F(ConfigTest, DtypeZeroChoosesTheFileAndAnythingElseTheServer) {
    // Only a value that really reads 0 means the file, with key case and surrounding spaces
    // ignored. Converting with QString::toInt alone would not do: it also yields 0 for "abc" and
    // for a missing value, which must choose the server.
    struct Case {
        QString line;
        bool file;
    } cases[] = {{u"Dtype=0"_qs, true}, {u"dtype = 0 "_qs, true}, {u"Dtype=1"_qs, false},
                 {u"Dtype="_qs, false}, {u""_qs, false},          {u"Dtype=abc"_qs, false}};
    for (const Case &c : cases) {
        writeValidConfig(c.line + u"\nDb_host="_qs + Enc(u"db.clinic.lan:5433"_qs) + u"\nDb_name="_qs +
                         Enc(u"clinic"_qs) + u"\nDb_user="_qs + Enc(u"doctor"_qs) + u"\nDb_pass="_qs +
                         Enc(u"s3cret|x"_qs) + u"\n"_qs);
        ASSERT_EQ(load(), QString()) << c.line.toStdString();
        // The path and the server fields are expected in every case, whichever kind is chosen. The
        // password contains a single bar, which has to survive: only the Data value is divided at
        // bars.
        const DbSettings &db = dbSettings();
        EXPECT_EQ(db.isFile(), c.file) << c.line.toStdString();
        EXPECT_EQ(db.accessPath, folder.path() + u"/data/data.db"_qs);
        EXPECT_EQ(db.host, u"db.clinic.lan:5433"_qs);
        EXPECT_EQ(db.name, u"clinic"_qs);
        EXPECT_EQ(db.user, u"doctor"_qs);
        EXPECT_EQ(db.password, u"s3cret|x"_qs);
    }
}

TEST_F(ConfigTest, TheRecordsGetTheProgramAndClinicFields) {
    writeValidConfig(u"Dtype=0\n[系统设置]\n单位名称=岚溪诊所\n单位地址=杭州市\n联系电话=0571-1234\n"
                     u"药品补偿百分比=12.5\n打印模式=2\n"_qs);
    ASSERT_EQ(load(), QString());
    const AppSettings &app = appSettings();
    EXPECT_EQ(app.productTitle, kTitle);
    // This is the 1 that load() passes as the first argument of LoadConfiguration, not a value
    // from the file.
    EXPECT_EQ(app.rightsCheck, 1);
    EXPECT_EQ(app.configPath, folder.file(u"Config.ini"_qs));
    EXPECT_EQ(app.versionInfo.fileVersion, QStringLiteral(CLINIC_FILE_VERSION));
    EXPECT_EQ(app.versionInfo.productName, kTitle);
    EXPECT_EQ(app.versionText, QStringLiteral(CLINIC_FILE_VERSION));
    EXPECT_EQ(app.clinicName, u"岚溪诊所"_qs);
    EXPECT_EQ(app.clinicAddress, u"杭州市"_qs);
    EXPECT_EQ(app.clinicPhone, u"0571-1234"_qs);
    EXPECT_DOUBLE_EQ(app.compensationPercent, 12.5);
    EXPECT_EQ(app.printMode, 2);
    EXPECT_EQ(dbSettings().accessPassword, QString());  // SQLite has none unless the site sets one
}

TEST_F(ConfigTest, TheCompensationPercentageIsReadForgivingly) {
    struct Case {
        QString value;
        double percent;
    } cases[] = {{u"12.5"_qs, 12.5}, {u"abc"_qs, 0}, {u""_qs, 0}, {u" 7.5 "_qs, 7.5}, {u"10%"_qs, 10}};
    for (const Case &c : cases) {
        writeValidConfig(u"Dtype=0\n[系统设置]\n药品补偿百分比="_qs + c.value + u"\n"_qs);
        ASSERT_EQ(load(), QString());
        EXPECT_DOUBLE_EQ(appSettings().compensationPercent, c.percent) << c.value.toStdString();
    }
}

TEST_F(ConfigTest, TheClinicFieldsReadFromAGbkFileAsFromUtf8) {
    const QString text = u"[System]\r\nData="_qs + Enc(u"data/data.db|||"_qs) +
                         u"\r\nDtype=0\r\n[系统设置]\r\n单位名称=岚溪诊所\r\n单位地址=浙江省杭州市\r\n"_qs;
    // The enciphered Data line is plain ASCII and has the same bytes in both encodings, so it
    // loads either way. The section name, keys and values below it differ, and are found only if
    // the encoding is recognised before the lookup.
    for (const QByteArray &bytes : {text.toUtf8(), GbkBytes(text)}) {
        folder.write(u"Config.ini"_qs, bytes);
        ASSERT_EQ(load(), QString());
        EXPECT_EQ(appSettings().clinicName, u"岚溪诊所"_qs);
        EXPECT_EQ(appSettings().clinicAddress, u"浙江省杭州市"_qs);
        EXPECT_TRUE(dbSettings().isFile());
    }
}

TEST_F(ConfigTest, TheKeyAndTheDatabasePasswordComeFromTheSite) {
    {
        ScopedEnv key("CLINIC_CONFIG_KEY", QByteArray("siteKey42"));
        writeValidConfig(u"Dtype=0\n"_qs);  // enciphered with the site's key
        ASSERT_EQ(load(), QString());
        EXPECT_EQ(dbSettings().accessPath, folder.path() + u"/data/data.db"_qs);
    }
    ui.clearMessages();
    // The file from the block above is still in place, but the override has ended. The wrong key
    // yields a text without "|||", so this is reported as a faulty file, not a lost one.
    EXPECT_EQ(load(), u"配置文件错误！"_qs);  // the default key cannot read it

    ScopedEnv password("CLINIC_DB_PASSWORD", QByteArray("pw"));
    ui.clearMessages();
    writeValidConfig(u"Dtype=0\n"_qs);
    ASSERT_EQ(load(), QString());
    EXPECT_EQ(dbSettings().accessPassword, u"pw"_qs);
}

TEST_F(ConfigTest, TheDesktopLauncherIsCreatedOnceAndThenLeftAlone) {
    writeValidConfig(u"Dtype=0\n"_qs);
    ASSERT_EQ(load(), QString());
    const QString entry = QString::fromUtf8(ReadFileBytes(launcher()));
    EXPECT_TRUE(entry.startsWith(u"[Desktop Entry]\n"_qs)) << entry.toStdString();
    EXPECT_EQ(ReadIniValue(launcher(), u"Desktop Entry"_qs, u"Type"_qs), u"Application"_qs);
    EXPECT_EQ(ReadIniValue(launcher(), u"Desktop Entry"_qs, u"Name"_qs), kTitle);
    // The command is the run folder joined with the bare name of the running executable, not the
    // path the test program was started from. The quotes keep a folder name with spaces in one
    // piece.
    EXPECT_EQ(ReadIniValue(launcher(), u"Desktop Entry"_qs, u"Exec"_qs),
              u"\""_qs + folder.path() + u"/"_qs + QFileInfo(QCoreApplication::applicationFilePath()).fileName() +
                  u"\""_qs);
    EXPECT_EQ(FileMode(launcher()), 0755);

    // The hand-made entry has no Type or Exec, so the unchanged bytes below show that the mere
    // presence of the file is enough to leave it alone.
    ASSERT_TRUE(WriteFileBytes(launcher(), "[Desktop Entry]\nName=edited by hand\n", 0644));
    ASSERT_EQ(load(), QString());
    EXPECT_EQ(ReadFileBytes(launcher()), "[Desktop Entry]\nName=edited by hand\n");
}

TEST_F(ConfigTest, AMissingDesktopFolderIsNotCreated) {
    // Points the desktop at a folder that does not exist. The load must still succeed without a
    // message, as a launcher is a convenience and no condition for starting.
    ScopedEnv noDesktop("XDG_DESKTOP_DIR", QFile::encodeName(desktop.path() + u"/Desktop"_qs));
    writeValidConfig(u"Dtype=0\n"_qs);
    ASSERT_EQ(load(), QString());
    EXPECT_FALSE(QFileInfo::exists(desktop.path() + u"/Desktop"_qs));
}

TEST_F(ConfigTest, TheLauncherQuotesAProgramPathWithReservedCharacters) {
    EnsureDesktopShortcut(kTitle, u"/opt/my clinic/$x\"y%\\z"_qs);
    const QByteArray entry = ReadFileBytes(launcher());
    // Two layers of escaping meet here. Inside the quotes a dollar sign, a quote and a backslash
    // each get a backslash in front; then the entry file doubles every backslash. So the dollar
    // sign and the quote end up behind two backslashes, and the single backslash becomes four. The
    // percent sign is doubled because it would otherwise begin a field code.
    EXPECT_TRUE(entry.contains(QByteArray("\nExec=\"/opt/my clinic/\\\\$x\\\\\"y%%\\\\\\\\z\"\n"))) << entry.data();
}

TEST_F(ConfigTest, TheFirstConfigurationOpensTheEmbeddedDatabaseAndIsPrivate) {
    ASSERT_TRUE(WriteFirstConfiguration(folder.path()));
    // The file holds database credentials, so only its owner may read or write it.
    EXPECT_EQ(FileMode(folder.file(u"Config.ini"_qs)), 0600);
    EXPECT_EQ(ReadIniValue(folder.file(u"Config.ini"_qs), u"系统设置"_qs, u"打印模式"_qs), u"0"_qs);
    ASSERT_EQ(load(), QString());
    EXPECT_TRUE(dbSettings().isFile());
    EXPECT_EQ(dbSettings().accessPath, folder.path() + u"/data/data.db"_qs);

    // An existing Config.ini is never replaced.
    ASSERT_TRUE(WriteIniValue(folder.file(u"Config.ini"_qs), u"系统设置"_qs, u"单位名称"_qs, u"岚溪诊所"_qs));
    const QByteArray before = folder.read(u"Config.ini"_qs);
    // Finding a file already there counts as success, so the call can be repeated at each start.
    // The clinic name added above would vanish if the file were written again.
    ASSERT_TRUE(WriteFirstConfiguration(folder.path()));
    EXPECT_EQ(folder.read(u"Config.ini"_qs), before);
}

TEST_F(ConfigTest, TheSetupToolWritesConfigIniOnlyWhenMissing) {
    const QString tool = qEnvironmentVariable("CLINIC_BUILD_DIR") + u"/src/setup/clinic_setup"_qs;
    // With CLINIC_BUILD_DIR unset the path starts at /src and the test is skipped rather than
    // failed.
    if (!QFileInfo(tool).isExecutable()) GTEST_SKIP() << "clinic_setup not built beside the tests";
    // The tool runs as a child process and inherits this environment, so both sides use the same
    // key and the load below can read what it wrote.
    ASSERT_EQ(QProcess::execute(tool, {folder.path()}), 0);
    ASSERT_EQ(load(), QString());
    EXPECT_TRUE(dbSettings().isFile());
    // This file has no Data value and could not be loaded, yet the tool must leave it as it is and
    // exit with 0: existence decides, not validity.
    folder.write(u"Config.ini"_qs, "[System]\nDtype=1\n");
    ASSERT_EQ(QProcess::execute(tool, {folder.path()}), 0);
    EXPECT_EQ(folder.read(u"Config.ini"_qs), "[System]\nDtype=1\n");
}
