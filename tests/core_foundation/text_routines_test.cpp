#include "core/text_routines.h"
#include "foundation_fixture.h"
#include "platform/text.h"

class TextRoutinesTest : public FoundationTest {
protected:
    static QDateTime At(int y, int mo, int d, int h, int mi, int s) {
        return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
    }
};

TEST_F(TextRoutinesTest, PadNumberPadsOrKeepsTheRightmostDigits) {
    struct Case {
        qint64 number;
        int width;
        const char *text;
    } cases[] = {{7, 2, "07"}, {2023, 2, "23"}, {5, 1, "5"}, {123, 5, "00123"}, {2023, 4, "2023"}, {0, 3, "000"}};
    for (const Case &c : cases) EXPECT_EQ(PadNumber(c.number, c.width), QString::fromLatin1(c.text)) << c.text;
}

TEST_F(TextRoutinesTest, FormatDateTimePadsEveryPartAndDefaultsToTheHostsClock) {
    EXPECT_EQ(FormatDateTime(At(2023, 7, 1, 8, 5, 9)), u"2023-07-01 08:05:09"_qs);
    EXPECT_EQ(FormatDateTime(At(999, 12, 31, 23, 59, 59)), u"0999-12-31 23:59:59"_qs);
    ui.setNow(At(2024, 2, 29, 0, 0, 0));
    EXPECT_EQ(FormatDateTime(), u"2024-02-29 00:00:00"_qs);
}

TEST_F(TextRoutinesTest, TimeStampTextIsUnpaddedInBothForms) {
    ui.setNow(At(2023, 7, 11, 9, 3, 5));
    EXPECT_EQ(TimeStampText(true), u"2023711935"_qs);
    EXPECT_EQ(TimeStampText(false), u"2023-7-11 9:3:5"_qs);
    ui.setNow(At(2023, 12, 31, 23, 59, 58));
    EXPECT_EQ(TimeStampText(true), u"20231231235958"_qs);
}

TEST_F(TextRoutinesTest, TextBetweenCutsBetweenTheFirstStartMarkerAndTheNextEndMarker) {
    struct Case {
        QString text, start, end;
        int position;
        bool caseSensitive;
        QString expected;
    } cases[] = {
        {u"a<b>c"_qs, u"<"_qs, u">"_qs, 1, false, u"b"_qs},
        {u"x>y<z"_qs, u"<"_qs, u">"_qs, 1, false, u""_qs},
        {u"a<b"_qs, u"<"_qs, u">"_qs, 1, false, u""_qs},
        {u"abc"_qs, u"<"_qs, u">"_qs, 1, false, u""_qs},
        {u"SET-COOKIE: A=1;"_qs, u"Set-Cookie:"_qs, u";"_qs, 1, false, u" A=1"_qs},
        {u"SET-COOKIE: A=1;"_qs, u"Set-Cookie:"_qs, u";"_qs, 1, true, u""_qs},
        {u"\"name\": \"Tom\""_qs, u"name#引号: #引号"_qs, u"#引号"_qs, 1, false, u"Tom"_qs},
        {u"<1><2>"_qs, u"<"_qs, u">"_qs, 2, false, u"2"_qs},
        {u"<1><2>"_qs, u"<"_qs, u">"_qs, 99, false, u""_qs},
        {u"<1><2>"_qs, u"<"_qs, u">"_qs, 0, false, u"1"_qs},
        {u"[诊断]名称[结束]"_qs, u"[诊断]"_qs, u"[结束]"_qs, 1, false, u"名称"_qs},
        {u"select [x] from t"_qs, u"["_qs, u"]"_qs, 1, false, u"x"_qs},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TextBetween(c.text, c.start, c.end, c.position, c.caseSensitive), c.expected)
            << c.text.toStdString() << " / " << c.start.toStdString();
}

TEST_F(TextRoutinesTest, PinyinInitialsKeepAsciiAndTurnEachGb2312HanziIntoOneLetter) {
    struct Case {
        QString text;
        QString initials;
    } cases[] = {
        {u"板蓝根颗粒"_qs, u"blgkl"_qs},
        {u"VC银翘片１０"_qs, u"VCyqp10"_qs},
        {u"※当归"_qs, u"dg"_qs},
        {u"喆"_qs, u""_qs},  // in GBK but not GB2312
        {u"阿莫西林胶囊 0.25g"_qs, u"amxljn 0.25g"_qs},
        {u"ＡＢＣ黄芪"_qs, u"ABChq"_qs},
        {u"(复方)甘草片"_qs, u"(ff)gcp"_qs},
        {u"😀当"_qs, u"d"_qs},
        {u"啊齄"_qs, u"az"_qs},  // the first and the last GB2312 hanzi
        {u"爱欧额呕嗯"_qs, u"aoeon"_qs},  // readings that begin with a toned vowel or ń
        {u""_qs, u""_qs},
    };
    for (const Case &c : cases) EXPECT_EQ(PinyinInitials(c.text), c.initials) << c.text.toStdString();
}

// Hanzi with several readings take the one of the phrase they stand in: the phrase dictionary's,
// or ours for drug and herb names it lacks or reads otherwise; the longest phrase wins.
TEST_F(TextRoutinesTest, PinyinInitialsReadDrugAndHerbNamesAsPharmacistsDo) {
    struct Case {
        QString name;
        QString initials;
    } cases[] = {
        // from the phrase dictionary
        {u"人参"_qs, u"rs"_qs},
        {u"白术"_qs, u"bz"_qs},
        {u"阿胶"_qs, u"ej"_qs},
        {u"党参"_qs, u"ds"_qs},
        {u"藏红花"_qs, u"zhh"_qs},
        {u"蛤蚧"_qs, u"gj"_qs},
        {u"阿莫西林胶囊"_qs, u"amxljn"_qs},
        {u"阿司匹林肠溶片"_qs, u"asplcrp"_qs},
        {u"地塞米松磷酸钠注射液"_qs, u"dsmslsnzsy"_qs},
        // from our own readings
        {u"重楼"_qs, u"cl"_qs},
        {u"太子参"_qs, u"tzs"_qs},
        {u"西洋参"_qs, u"xys"_qs},
        {u"南沙参"_qs, u"nss"_qs},  // ours is longer than the dictionary's 南沙
        {u"苍术"_qs, u"cz"_qs},
        {u"莪术"_qs, u"ez"_qs},
        {u"枳壳"_qs, u"zq"_qs},
        {u"罂粟壳"_qs, u"ysq"_qs},
        {u"桑螵蛸"_qs, u"spx"_qs},
        {u"牛蒡子"_qs, u"nbz"_qs},  // the dictionary reads 蒡 pang
        {u"川芎"_qs, u"cx"_qs},     // kMandarin alone gives 芎 qiōng
        {u"豨莶草"_qs, u"xxc"_qs},  // 豨 and 莶 are outside GB2312
        // phrases inside longer names, and characters between them
        {u"参苓白术散"_qs, u"slbzs"_qs},
        {u"复方丹参滴丸"_qs, u"ffdsdw"_qs},
        {u"麸炒白术"_qs, u"fcbz"_qs},
        {u"明党参"_qs, u"mds"_qs},
        {u"东阿阿胶"_qs, u"deej"_qs},
        {u"熟地黄"_qs, u"sdh"_qs},
        {u"人参 10g"_qs, u"rs 10g"_qs},
        {u"维生素C片"_qs, u"wssCp"_qs},
    };
    for (const Case &c : cases) EXPECT_EQ(PinyinInitials(c.name), c.initials) << c.name.toStdString();
}

TEST_F(TextRoutinesTest, IsGbHanziAcceptsExactlyTheGb2312HanziBytes) {
    struct Case {
        QByteArray bytes;
        bool hanzi;
    } cases[] = {
        {"\xB0\xA1", true},  {"\xF7\xFE", true},  {"\xAF\xA1", false}, {"\xF8\xA1", false},
        {"\xB0\xA0", false}, {"\xB0\xFF", false}, {"ab", false},       {"\xB0", false},
        {" \xB0 ", false},   {"\xB0 \xA1", true}, {"", false},
    };
    for (const Case &c : cases) EXPECT_EQ(IsGbHanzi(c.bytes), c.hanzi) << c.bytes.toHex().toStdString();
    EXPECT_TRUE(IsGbHanzi(QChar(u'板')));
    EXPECT_FALSE(IsGbHanzi(QChar(u'喆')));
    EXPECT_FALSE(IsGbHanzi(QChar(u'※')));
    EXPECT_FALSE(IsGbHanzi(QChar(u'a')));
}

TEST_F(TextRoutinesTest, StampedNamesNeverTakeAnExistingFile) {
    const QString dir = folder.file(u"data/附件"_qs);
    folder.write(u"data/附件/keep.txt"_qs, "x");
    ui.setNow(At(2023, 7, 11, 9, 3, 5));
    folder.write(u"data/附件/2023711935.jpg"_qs, "first picture");
    const QString second = UniqueStampedName(dir, u"jpg"_qs);
    const QString third = UniqueStampedName(dir, u".jpg"_qs);
    EXPECT_EQ(second, u"2023711935_1.jpg"_qs);
    EXPECT_EQ(third, u"2023711935_2.jpg"_qs);
    EXPECT_EQ(folder.read(u"data/附件/2023711935.jpg"_qs), "first picture");
    EXPECT_TRUE(folder.exists(u"data/附件/2023711935_1.jpg"_qs));  // reserved until written over

    // Unpadded stamps of different times collide: 2023-1-11 1:1:1 and 2023-11-1 1:1:1.
    ui.setNow(At(2023, 1, 11, 1, 1, 1));
    EXPECT_EQ(UniqueStampedName(dir, u"png"_qs), u"2023111111.png"_qs);
    ui.setNow(At(2023, 11, 1, 1, 1, 1));
    EXPECT_EQ(UniqueStampedName(dir, u"png"_qs), u"2023111111_1.png"_qs);

    EXPECT_EQ(UniqueStampedName(dir, u""_qs), u"2023111111"_qs);
    EXPECT_EQ(UniqueStampedName(folder.file(u"missing"_qs), u"jpg"_qs), QString());
}
