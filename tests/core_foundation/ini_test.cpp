#include "foundation_fixture.h"
#include "platform/ini.h"
#include "platform/text.h"

#include <sys/stat.h>

namespace {

int FileMode(const QString &path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

} // namespace

class IniTest : public FoundationTest {
protected:
    QString ini() const { return folder.file(u"Config.ini"_qs); }
    void put(const QByteArray &bytes) { folder.write(u"Config.ini"_qs, bytes); }
    QByteArray contents() const { return folder.read(u"Config.ini"_qs); }
};

TEST_F(IniTest, ReadingFollowsTheWindowsProfileRules) {
    struct Case {
        const char *what;
        QByteArray file;
        QString section, key, expected;
    } cases[] = {
        {"names ignore ASCII case", "[System]\nData=abc\n", u"system"_qs, u"DATA"_qs, u"abc"_qs},
        {"Chinese names, value trimmed", "[系统设置]\n单位名称 = 岚溪诊所 \n", u"系统设置"_qs, u"单位名称"_qs,
         u"岚溪诊所"_qs},
        {"missing key", "[System]\nData=abc\n", u"System"_qs, u"Dtype"_qs, u""_qs},
        {"missing section", "[System]\nData=abc\n", u"系统设置"_qs, u"Data"_qs, u""_qs},
        {"key of the asked section only", "[A]\nk=1\n[B]\nk=2\n", u"B"_qs, u"k"_qs, u"2"_qs},
        {"key not in the next section", "[A]\nj=1\n[B]\nk=2\n", u"A"_qs, u"k"_qs, u""_qs},
        {"first key wins", "[A]\nk=1\nk=2\n", u"A"_qs, u"k"_qs, u"1"_qs},
        {"first section wins", "[A]\nk=1\n[a]\nk=2\n", u"A"_qs, u"k"_qs, u"1"_qs},
        {"comment line skipped", "[A]\n;k=1\nk=2\n", u"A"_qs, u"k"_qs, u"2"_qs},
        {"value keeps later =", "[A]\nurl=a=b|||c\n", u"A"_qs, u"url"_qs, u"a=b|||c"_qs},
        {"CRLF lines", "[A]\r\nk=v\r\nj=w\r\n", u"A"_qs, u"k"_qs, u"v"_qs},
        {"byte-order mark", "\xEF\xBB\xBF[A]\nk=v\n", u"A"_qs, u"k"_qs, u"v"_qs},
        {"no final line end", "[A]\nk=v", u"A"_qs, u"k"_qs, u"v"_qs},
        {"keys before any section belong to none", "k=v\n[A]\n", u"A"_qs, u"k"_qs, u""_qs},
        {"blanks around names", "  [ A ]  \n  k  =  v  \n", u"A"_qs, u"k"_qs, u"v"_qs},
        {"empty value", "[A]\nk=\n", u"A"_qs, u"k"_qs, u""_qs},
        {"empty file", "", u"A"_qs, u"k"_qs, u""_qs},
        {"section line without ]", "[A\nk=v\n", u"A"_qs, u"k"_qs, u"v"_qs},
    };
    for (const Case &c : cases) {
        put(c.file);
        EXPECT_EQ(ReadIniValue(ini(), c.section, c.key), c.expected) << c.what;
    }
    EXPECT_EQ(ReadIniValue(folder.file(u"none.ini"_qs), u"A"_qs, u"k"_qs), QString());
}

TEST_F(IniTest, AFileThatIsNotUtf8IsReadAsGbk) {
    put(GbkBytes(u"[系统设置]\r\n单位名称=岚溪诊所\r\n联系电话=0571-1234\r\n"_qs));
    EXPECT_EQ(ReadIniValue(ini(), u"系统设置"_qs, u"单位名称"_qs), u"岚溪诊所"_qs);
    EXPECT_EQ(ReadIniValue(ini(), u"系统设置"_qs, u"联系电话"_qs), u"0571-1234"_qs);
}

TEST_F(IniTest, BinaryAndTruncatedFilesReadWithoutHarm) {
    QByteArray binary;
    for (int i = 0; i < 4096; ++i) binary += char((i * 131 + 7) % 256);
    put(binary);
    EXPECT_EQ(ReadIniValue(ini(), u"System"_qs, u"Data"_qs), QString());
    EXPECT_TRUE(WriteIniValue(ini(), u"System"_qs, u"Dtype"_qs, u"0"_qs));
    EXPECT_EQ(ReadIniValue(ini(), u"System"_qs, u"Dtype"_qs), u"0"_qs);

    // Cut in the middle of a GBK character: what stands before the cut still reads.
    QByteArray gbk = GbkBytes(u"[系统设置]\n单位名称=岚溪\n单位地址=杭州"_qs);
    gbk.chop(1);
    put(gbk);
    EXPECT_EQ(ReadIniValue(ini(), u"系统设置"_qs, u"单位名称"_qs), u"岚溪"_qs);

    put(QByteArray("[A]\nk=v\0w\nj=x\n", 14));
    EXPECT_EQ(ReadIniValue(ini(), u"A"_qs, u"j"_qs), u"x"_qs);
}

TEST_F(IniTest, AWriteReplacesTheKeyInPlaceAndKeepsEverythingElse) {
    const QByteArray before = "; written by the installer\n[System]\nData=x\nDtype=0\n\n[系统设置]\n单位名称=旧名\n"
                              "联系电话=1\n";
    put(before);
    ASSERT_TRUE(WriteIniValue(ini(), u"系统设置"_qs, u"单位名称"_qs, u"岚溪诊所"_qs));
    QByteArray expected = before;
    expected.replace("单位名称=旧名", "单位名称=岚溪诊所");
    EXPECT_EQ(contents(), expected);

    ASSERT_TRUE(WriteIniValue(ini(), u"SYSTEM"_qs, u"dtype"_qs, u"1"_qs));
    expected.replace("Dtype=0", "Dtype=1");  // the file's own spelling stays
    EXPECT_EQ(contents(), expected);
}

TEST_F(IniTest, WritesAddKeysAtTheEndOfTheirSectionAndSectionsAtTheEnd) {
    struct Case {
        const char *what;
        QByteArray before;
        QString section, key, value;
        QByteArray after;
    } cases[] = {
        {"key after the section's last line", "[A]\nk=1\n\n[B]\nj=2\n", u"A"_qs, u"m"_qs, u"3"_qs,
         "[A]\nk=1\nm=3\n\n[B]\nj=2\n"},
        {"key into the last section", "[A]\nk=1\n", u"a"_qs, u"m"_qs, u"3"_qs, "[A]\nk=1\nm=3\n"},
        {"new section, file without final line end", "[A]\nk=1", u"B"_qs, u"j"_qs, u"2"_qs,
         "[A]\nk=1\n[B]\nj=2\n"},
        {"CRLF file keeps CRLF", "[A]\r\nk=1\r\n", u"A"_qs, u"诊断"_qs, u"是"_qs, "[A]\r\nk=1\r\n诊断=是\r\n"},
        {"empty file", "", u"诊断开方"_qs, u"已收费"_qs, u"1"_qs, "[诊断开方]\n已收费=1\n"},
        {"line breaks in a value become spaces", "[A]\nk=1\n", u"A"_qs, u"k"_qs, u"x\r\n[B]\nj=2"_qs,
         "[A]\nk=x  [B] j=2\n"},
        {"value trimmed", "[A]\nk=1\n", u"A"_qs, u"k"_qs, u"  v  "_qs, "[A]\nk=v\n"},
        {"empty value", "[A]\nk=1\n", u"A"_qs, u"k"_qs, u""_qs, "[A]\nk=\n"},
    };
    for (const Case &c : cases) {
        put(c.before);
        ASSERT_TRUE(WriteIniValue(ini(), c.section, c.key, c.value)) << c.what;
        EXPECT_EQ(contents(), c.after) << c.what;
    }
}

TEST_F(IniTest, NamesThatCannotStandInAnIniLineAreRefusedAndChangeNothing) {
    const QByteArray before = "[A]\nk=1\n";
    put(before);
    const std::pair<QString, QString> bad[] = {{u""_qs, u"k"_qs},     {u"A]"_qs, u"k"_qs}, {u"A"_qs, u""_qs},
                                               {u"A"_qs, u"a=b"_qs}, {u"A"_qs, u"x\ny"_qs}, {u"A\n"_qs, u"k"_qs},
                                               {u"A"_qs, u";k"_qs},  {u"A"_qs, u"[B]"_qs}};
    for (const auto &[section, key] : bad) {
        EXPECT_FALSE(WriteIniValue(ini(), section, key, u"v"_qs)) << section.toStdString() << key.toStdString();
        EXPECT_EQ(contents(), before);
    }
}

TEST_F(IniTest, ANewFileIsPrivateAndAnExistingFileKeepsItsMode) {
    ASSERT_TRUE(WriteIniValue(ini(), u"System"_qs, u"Dtype"_qs, u"0"_qs));
    EXPECT_EQ(contents(), "[System]\nDtype=0\n");
    EXPECT_EQ(FileMode(ini()), 0600);

    ASSERT_EQ(::chmod(QFile::encodeName(ini()).constData(), 0640), 0);
    ASSERT_TRUE(WriteIniValue(ini(), u"System"_qs, u"Dtype"_qs, u"1"_qs));
    EXPECT_EQ(FileMode(ini()), 0640);

    EXPECT_FALSE(WriteIniValue(folder.file(u"missing/Config.ini"_qs), u"A"_qs, u"k"_qs, u"v"_qs));
}

TEST_F(IniTest, WritingIntoAGbkFileTurnsItIntoUtf8AndKeepsItsValues) {
    put(GbkBytes(u"[系统设置]\n单位名称=岚溪诊所\n单位地址=杭州\n"_qs));
    ASSERT_TRUE(WriteIniValue(ini(), u"系统设置"_qs, u"联系电话"_qs, u"110"_qs));
    EXPECT_EQ(contents(), u"[系统设置]\n单位名称=岚溪诊所\n单位地址=杭州\n联系电话=110\n"_qs.toUtf8());
}

TEST_F(IniTest, AByteOrderMarkSurvivesAWrite) {
    put("\xEF\xBB\xBF[A]\nk=1\n");
    ASSERT_TRUE(WriteIniValue(ini(), u"A"_qs, u"k"_qs, u"2"_qs));
    EXPECT_EQ(contents(), "\xEF\xBB\xBF[A]\nk=2\n");
}
