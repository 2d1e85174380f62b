#include "modules/system_kit.h"
#include "platform/scripted_host.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

namespace {

TEST(SystemKitTest, FreeRoutines) {
    EXPECT_EQ(BytesFromCodeList(u"{101,120,112}"_qs), QByteArray("exp"));
    EXPECT_EQ(BytesFromCodeList(u" { 0 , 255 } "_qs), QByteArray("\x00\xff", 2));
    EXPECT_EQ(BytesFromCodeList(u"101,120"_qs), QByteArray());
    EXPECT_EQ(BytesFromCodeList(u"{101,256}"_qs), QByteArray());
    EXPECT_EQ(BytesFromCodeList(u"{1,x}"_qs), QByteArray());

    struct Hex {
        QString text;
        qint64 value;
        QString decimal;
    };
    const Hex hexes[] = {
        {u"0x40004"_qs, 262148, u"262148"_qs},
        {u"40004"_qs, 262148, u"262148"_qs},
        {u"ff"_qs, 255, u"255"_qs},
        {u"0XFF"_qs, 255, u"255"_qs},
        {u"7fffffffffffffff"_qs, std::numeric_limits<qint64>::max(), u"9223372036854775807"_qs},
        {u"8000000000000000"_qs, 0, u""_qs},
        {u"12g"_qs, 0, u""_qs},
        {u"-1"_qs, 0, u""_qs},
        {u""_qs, 0, u""_qs}};
    for (const Hex &h : hexes) {
        QString decimal = u"old"_qs;
        EXPECT_EQ(HexToNumber(h.text, &decimal, true), h.value) << h.text.toStdString();
        EXPECT_EQ(decimal, h.decimal) << h.text.toStdString();
    }
    QString untouched;
    EXPECT_EQ(HexToNumber(u"10"_qs, &untouched, false), 16);
    EXPECT_TRUE(untouched.isEmpty());

    EXPECT_EQ(TextToUtf16(u""_qs), QByteArray());
    EXPECT_EQ(TextToUtf16(u"A"_qs), QByteArray("A\0\0\0", 4));
    EXPECT_EQ(TextToUtf16(u"中"_qs), QByteArray("\x2d\x4e\0\0", 4));
    EXPECT_EQ(Base64Encode("a"), u"YQ=="_qs);
    EXPECT_EQ(Base64Encode("ab"), u"YWI="_qs);
    EXPECT_EQ(Base64Encode("abc"), u"YWJj"_qs);
    EXPECT_EQ(Base64Encode(""), u""_qs);
    EXPECT_EQ(SystemKit::TrimBlanks(u" \t "_qs), u""_qs);
    EXPECT_EQ(SystemKit::TrimBlanks(u"\t a b \t"_qs), u"a b"_qs);
}

// Reads the resource as the entry tree it is: length, value length, type, key, value, children.
struct Entry {
    quint16 length = 0, valueLength = 0, type = 0;
    QString key;
    QByteArray value;
    std::vector<Entry> children;
};

quint16 Word(const QByteArray &b, qsizetype at) {
    return at + 2 <= b.size() ? qFromLittleEndian<quint16>(b.constData() + at) : 0;
}

Entry ReadEntry(const QByteArray &b, qsizetype at, bool textValues) {
    Entry e;
    e.length = Word(b, at);
    e.valueLength = Word(b, at + 2);
    e.type = Word(b, at + 4);
    qsizetype p = at + 6;
    while (p + 2 <= b.size() && Word(b, p) != 0) {
        e.key += QChar(Word(b, p));
        p += 2;
    }
    p = (p + 2 + 3) / 4 * 4;
    const qsizetype valueBytes = textValues && e.type == 1 ? e.valueLength * 2 : e.valueLength;
    e.value = b.mid(p, valueBytes);
    p = (p + valueBytes + 3) / 4 * 4;
    const bool childrenAreText = e.key != u"VarFileInfo"_qs;
    while (p < at + e.length) {
        e.children.push_back(ReadEntry(b, p, childrenAreText));
        if (e.children.back().length == 0) break;
        p += (e.children.back().length + 3) / 4 * 4;
    }
    return e;
}

TEST(SystemKitTest, TheVersionScriptCompilesToAVersionResource) {
    const VersionTexts texts{u"岚溪诊所"_qs,          u"处方系统"_qs, u"1.2.3.4"_qs,      u"clinic"_qs,
                             u"(C) 2026 \"岚溪\""_qs, u"clinic"_qs,   u"公司产品名称"_qs, u"1.2"_qs};
    const QString script = SystemKit::VersionScript(texts);
    EXPECT_TRUE(script.contains(u"VALUE \"ProductName\", \"公司产品名称\"\r\n"_qs))
        << "a text holding another placeholder is filled in once";
    const QByteArray resource = SystemKit::CompileVersionScript(script);
    ASSERT_GT(resource.size(), 92);
    const Entry root = ReadEntry(resource, 0, false);
    EXPECT_EQ(root.length, resource.size());
    EXPECT_EQ(root.key, u"VS_VERSION_INFO"_qs);
    EXPECT_EQ(root.valueLength, 52);
    ASSERT_EQ(root.value.size(), 52);
    const auto fixed = [&](int i) { return qFromLittleEndian<quint32>(root.value.constData() + 4 * i); };
    EXPECT_EQ(fixed(0), 0xFEEF04BDu);
    EXPECT_EQ(fixed(1), 1u);
    EXPECT_EQ(fixed(2), 0x00000001u); // 0,1
    EXPECT_EQ(fixed(3), 0x03F207E4u); // 1010,2020
    EXPECT_EQ(fixed(4), 0x00000001u);
    EXPECT_EQ(fixed(5), 0x03F207E4u);
    EXPECT_EQ(fixed(6), 0x3Fu);
    EXPECT_EQ(fixed(8), 0x40004u);
    EXPECT_EQ(fixed(9), 1u);

    ASSERT_EQ(root.children.size(), 2u);
    const Entry &strings = root.children[0];
    EXPECT_EQ(strings.key, u"StringFileInfo"_qs);
    ASSERT_EQ(strings.children.size(), 1u);
    const Entry &table = strings.children[0];
    EXPECT_EQ(table.key, u"080404B0"_qs);
    ASSERT_EQ(table.children.size(), 8u);
    const QString expected[8][2] = {
        {u"CompanyName"_qs, texts.company},      {u"FileDescription"_qs, texts.description},
        {u"FileVersion"_qs, texts.fileVersion},  {u"InternalName"_qs, texts.internalName},
        {u"LegalCopyright"_qs, texts.copyright}, {u"OriginalFilename"_qs, texts.originalFileName},
        {u"ProductName"_qs, texts.productName},  {u"ProductVersion"_qs, texts.productVersion}};
    for (int i = 0; i < 8; ++i) {
        const Entry &value = table.children[size_t(i)];
        EXPECT_EQ(value.key, expected[i][0]);
        EXPECT_EQ(value.length % 4, 0) << "entries are 4-byte aligned";
        EXPECT_EQ(value.valueLength, expected[i][1].size() + 1) << "characters with the terminator";
        EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t *>(value.value.constData()),
                                     value.value.size() / 2 - 1),
                  expected[i][1]);
    }
    const Entry &vars = root.children[1];
    EXPECT_EQ(vars.key, u"VarFileInfo"_qs);
    ASSERT_EQ(vars.children.size(), 1u);
    EXPECT_EQ(vars.children[0].key, u"Translation"_qs);
    EXPECT_EQ(vars.children[0].valueLength, 4);
    EXPECT_EQ(vars.children[0].value, QByteArray("\x04\x08\xB0\x04", 4));

    // A version of three parts leaves the words at 0.
    QString three = script;
    three.replace(u"FILEVERSION 0,1,1010,2020"_qs, u"FILEVERSION 1,2,3"_qs);
    const Entry short_ = ReadEntry(SystemKit::CompileVersionScript(three), 0, false);
    EXPECT_EQ(qFromLittleEndian<quint32>(short_.value.constData() + 8), 0u);
    EXPECT_EQ(qFromLittleEndian<quint32>(short_.value.constData() + 16), 0x00000001u)
        << "the product version stays";
}

TEST(SystemKitTest, ProcessesAreReadFromProc) {
    EXPECT_EQ(ParentProcessId(::getpid()), qint64(::getppid()));
    EXPECT_EQ(ProcessModulePath(::getpid()), QCoreApplication::applicationFilePath());
    EXPECT_EQ(ParentProcessId(0), 0);
    EXPECT_EQ(ProcessModulePath(-5), u""_qs);
    EXPECT_TRUE(ProcessArguments(999999999).isEmpty());
    EXPECT_FALSE(systemKit().IsRunFromArchive());

    // A parent started with an archive as its last argument, and its child.
    QProcess parent;
    const QString archive = u"/tmp/资料 包.ZIP"_qs;
    parent.start(u"/bin/sh"_qs, {u"-c"_qs, u"sleep 20; true"_qs, archive});
    ASSERT_TRUE(parent.waitForStarted());
    const qint64 shell = parent.processId();
    qint64 child = 0;
    QElapsedTimer timer;
    timer.start();
    while (!child && timer.elapsed() < 5000) {
        for (const QString &entry : QDir(u"/proc"_qs).entryList(QDir::Dirs))
            if (entry.toLongLong() > 0 && ParentProcessId(entry.toLongLong()) == shell)
                child = entry.toLongLong();
        if (!child) QThread::msleep(20);
    }
    ASSERT_NE(child, 0);
    EXPECT_EQ(ProcessArguments(shell), (QStringList{u"/bin/sh"_qs, u"-c"_qs, u"sleep 20; true"_qs, archive}));
    EXPECT_EQ(RemoteCommandLine(shell), u"/bin/sh -c \"sleep 20; true\" \"/tmp/资料 包.ZIP\""_qs);
    EXPECT_TRUE(systemKit().IsRunFromArchive(child, true));
    EXPECT_FALSE(systemKit().IsRunFromArchive(shell, true));
    ::kill(pid_t(child), SIGKILL);
    parent.kill();
    parent.waitForFinished();
}

TEST(SystemKitTest, TheParentsLastArgumentTellsWhetherWeRunFromAnArchive) {
    struct Case {
        QStringList arguments;
        bool archive;
    };
    const Case cases[] = {{{u"file-roller"_qs, u"/home/a/程序.zip"_qs}, true},
                          {{u"ark"_qs, u"\"/home/a/x.RAR\" "_qs}, true},
                          {{u"bash"_qs}, false},
                          {{u"bash"_qs, u"-l"_qs}, false},
                          {{u"/tmp/x.zip"_qs}, false},
                          {{u"unzip"_qs, u"x.zip"_qs, u"-d"_qs, u"out"_qs}, false}};
    for (const Case &c : cases)
        EXPECT_EQ(LooksRunFromArchive(c.arguments), c.archive) << c.arguments.join(u' ').toStdString();
}

class XdgFolders : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char *name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME"}) {
            saved_.push_back({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
            qputenv(name, QFile::encodeName(dir.filePath(QString::fromLatin1(name))));
        }
    }
    void TearDown() override {
        for (const auto &[name, value, was] : saved_)
            was ? qputenv(name, value) : qunsetenv(name);
    }
    QString data(const QString &relative) const { return dir.filePath(u"XDG_DATA_HOME/"_qs + relative); }
    QTemporaryDir dir;

  private:
    std::vector<std::tuple<const char *, QByteArray, bool>> saved_;
};

TEST_F(XdgFolders, AFileTypeIsRegisteredAsXdgFilesAndCanBeQueriedAndRemoved) {
    SystemKit &kit = systemKit();
    const QString self = QCoreApplication::applicationFilePath();
    EXPECT_EQ(kit.IsFileTypeRegistered(u"abc"_qs), -1);
    kit.RegisterFileType({}, u"abc|abd|a/b|"_qs, {}, u"测试文件"_qs, {});
    EXPECT_EQ(kit.IsFileTypeRegistered(u"abc"_qs, self), 1) << "the running program, by default";
    EXPECT_EQ(kit.IsFileTypeRegistered(u"abd"_qs), 1);
    EXPECT_EQ(kit.IsFileTypeRegistered(u"abc"_qs, u"/bin/sh"_qs), 0) << "another program";
    EXPECT_EQ(kit.IsFileTypeRegistered(u"xyz"_qs, self), -1);
    EXPECT_EQ(kit.IsFileTypeRegistered(u"a/b"_qs), -1);

    const QString desktop = QString::fromUtf8([&] {
        QFile f(data(u"applications/omnikit-abc-abd.desktop"_qs));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }());
    EXPECT_TRUE(desktop.contains(u"Name=测试文件\n"_qs)) << desktop.toStdString();
    EXPECT_TRUE(desktop.contains(u"MimeType=application/x-omnikit-abc-abd;\n"_qs));
    EXPECT_TRUE(desktop.contains(u"Icon="_qs + self + u'\n')) << "the program itself, without an icon index";
    // The desktop's own tools read the package: the pattern is in the rebuilt mime database.
    QFile globs(data(u"mime/globs2"_qs));
    ASSERT_TRUE(globs.open(QIODevice::ReadOnly));
    const QByteArray globText = globs.readAll();
    EXPECT_TRUE(globText.contains("application/x-omnikit-abc-abd:*.abc"));
    EXPECT_TRUE(globText.contains("application/x-omnikit-abc-abd:*.abd"));

    kit.UnregisterFileType(u"abc"_qs);
    EXPECT_EQ(kit.IsFileTypeRegistered(u"abc"_qs), -1);
    EXPECT_EQ(kit.IsFileTypeRegistered(u"abd"_qs), 1);
}

TEST_F(XdgFolders, AProgramPathThatAShellWouldReadOtherwiseComesBackWhole) {
    SystemKit &kit = systemKit();
    const QString program = dir.filePath(u"my \"progs\" $HOME `x` 100%\\b/run me"_qs);
    QDir().mkpath(QFileInfo(program).absolutePath());
    QFile file(program);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    kit.RegisterFileType(program, u"rx"_qs, u"/icons/rx.png,3"_qs, u"处方"_qs, u"处方文件"_qs);
    EXPECT_EQ(kit.IsFileTypeRegistered(u"rx"_qs, program), 1);
    QFile::remove(program);
    EXPECT_EQ(kit.IsFileTypeRegistered(u"rx"_qs), 0) << "the registered program is gone";
}

TEST(SystemKitTest, NormalisePathGivesOneAbsoluteCanonicalPath) {
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath(u"sub"_qs));
    QFile file(dir.filePath(u"sub/app"_qs));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    QFile::link(dir.filePath(u"sub"_qs), dir.filePath(u"link"_qs));
    qputenv("CLINIC_TEST_FOLDER", QFile::encodeName(dir.path()));
    const QString app = QFileInfo(dir.filePath(u"sub/app"_qs)).canonicalFilePath();
    struct Case {
        QString text, path;
    };
    const Case cases[] = {
        {u"\""_qs + dir.filePath(u"sub/app"_qs) + u"\" \"%1\""_qs, app},
        {u"%CLINIC_TEST_FOLDER%/link/app,0"_qs, app},
        {dir.filePath(u"sub/../sub/app"_qs) + u"\r\n"_qs, app},
        {dir.filePath(u"sub/./none"_qs), QFileInfo(dir.path()).canonicalFilePath() + u"/sub/none"_qs},
        {u""_qs, u""_qs}};
    for (const Case &c : cases)
        EXPECT_EQ(systemKit().NormalisePath(c.text), c.path) << c.text.toStdString();
    qunsetenv("CLINIC_TEST_FOLDER");
}

TEST(SystemKitTest, RestartStartsThisProgramThroughTheHostAndEnds) {
    ScriptedHost ui;
    EXPECT_THROW(systemKit().RestartProgram(3, true), ProgramEnded);
    ASSERT_EQ(ui.startedPrograms().size(), 1u);
    EXPECT_EQ(ui.startedPrograms()[0].program, QCoreApplication::applicationFilePath());
    EXPECT_EQ(ui.startedPrograms()[0].arguments, QCoreApplication::arguments().mid(1));
    EXPECT_EQ(ui.startedPrograms()[0].delaySeconds, 3);
    EXPECT_THROW(systemKit().RestartProgram(3, false), ProgramEnded);
    EXPECT_EQ(ui.startedPrograms()[1].delaySeconds, 0);
    ui.queueStart(false);
    EXPECT_FALSE(systemKit().RestartProgram(0, false)) << "not started: the program goes on";
}

TEST(SystemKitTest, DeletingTheProgramFileRemovesItAndEnds) {
    ScriptedHost ui;
    QTemporaryDir dir;
    const QString program = dir.filePath(u"clinic; rm -rf x"_qs);
    QFile file(program);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_THROW(DeleteExecutableAndEnd(program), ProgramEnded);
    EXPECT_FALSE(QFileInfo::exists(program));
}

TEST(SystemKitTest, ShellFoldersFollowTheXdgFolders) {
    EXPECT_EQ(ShellFolderPath(40), QDir::homePath());
    EXPECT_EQ(ShellFolderPath(26), QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    EXPECT_EQ(ShellFolderPath(36), u""_qs) << "Linux has no Windows folder";
    EXPECT_EQ(ShellFolderPath(-1), u""_qs);
}

// ---- one instance between two processes ----

class InstanceTest : public ::testing::Test {
  protected:
    std::unique_ptr<QProcess> start(const QString &name) {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"XDG_RUNTIME_DIR"_qs, runtime.path());
        env.insert(u"QT_QPA_PLATFORM"_qs, u"offscreen"_qs);
        process->setProcessEnvironment(env);
        process->start(QString::fromUtf8(INSTANCE_HELPER), {name});
        return process;
    }
    static bool saysLine(QProcess &process, const QByteArray &line, int milliseconds = 10000) {
        QElapsedTimer timer;
        timer.start();
        QByteArray seen;
        while (timer.elapsed() < milliseconds) {
            process.waitForReadyRead(100);
            seen += process.readAllStandardOutput();
            if (seen.split('\n').contains(line)) return true;
            if (process.state() == QProcess::NotRunning && !process.bytesAvailable()) break;
        }
        return false;
    }
    QTemporaryDir runtime;
};

TEST_F(InstanceTest, ASecondStartRaisesTheFirstAndEnds) {
    auto first = start(u"诊所"_qs);
    ASSERT_TRUE(saysLine(*first, "first"));
    auto second = start(u"诊所"_qs);
    ASSERT_TRUE(second->waitForFinished(10000));
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_FALSE(second->readAllStandardOutput().contains("first"));
    EXPECT_TRUE(saysLine(*first, "raised"));
    ASSERT_TRUE(first->waitForFinished(5000));

    // Another name is another instance; once the first has ended, its name is free again.
    auto other = start(u"其他"_qs);
    auto again = start(u"诊所"_qs);
    EXPECT_TRUE(saysLine(*other, "first"));
    EXPECT_TRUE(saysLine(*again, "first"));
    other->kill();
    again->kill();
    other->waitForFinished();
    again->waitForFinished();
}

TEST_F(InstanceTest, TheMarkOfAKilledInstanceIsTakenOver) {
    auto first = start(u"诊所"_qs);
    ASSERT_TRUE(saysLine(*first, "first"));
    first->kill(); // no chance to clean up: lock file and socket stay behind
    first->waitForFinished();
    auto next = start(u"诊所"_qs);
    EXPECT_TRUE(saysLine(*next, "first"));
    auto third = start(u"诊所"_qs);
    ASSERT_TRUE(third->waitForFinished(10000));
    EXPECT_TRUE(saysLine(*next, "raised")) << "the new instance listens where the dead one did";
    next->waitForFinished(5000);
}

} // namespace
