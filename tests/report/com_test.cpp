// Our COM layer: class-id texts, BSTR texts, the variant forms and their coercions.

#include "platform/com/com.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace com;
using namespace Qt::StringLiterals;

TEST(ComGuidTest, ReadsClassIdTextsAndRefusesAnythingElse) {
    GUID g;
    ASSERT_TRUE(GuidFromString(u"{4E81F5F2-BB8A-4C38-870C-755F18AD1F6A}"_s, &g));
    EXPECT_EQ(g.data1, 0x4E81F5F2u);
    EXPECT_EQ(g.data2, 0xBB8A);
    EXPECT_EQ(g.data3, 0x4C38);
    // The last eight bytes keep the order of the text, so the fourth group 870C gives 0x87 and
    // then 0x0C, not one 16-bit number.
    const uint8_t tail[8] = {0x87, 0x0C, 0x75, 0x5F, 0x18, 0xAD, 0x1F, 0x6A};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(g.data4[i], tail[i]) << i;
    EXPECT_EQ(GuidToString(g), u"{4E81F5F2-BB8A-4C38-870C-755F18AD1F6A}"_s);

    GUID lower;
    ASSERT_TRUE(GuidFromString(u"{4e81f5f2-bb8a-4c38-870c-755f18ad1f6a}"_s, &lower));
    EXPECT_EQ(lower, g);
    GUID unknown;
    ASSERT_TRUE(GuidFromString(u"{00000000-0000-0000-C000-000000000046}"_s, &unknown));
    EXPECT_EQ(unknown, IID_IUnknown);

    // In turn: empty, without braces, one digit short, one digit too many, a B where the first
    // dash belongs, the non-hex digit G, and round brackets for braces.
    for (const QString &bad :
         {u""_s, u"4E81F5F2-BB8A-4C38-870C-755F18AD1F6A"_s, u"{4E81F5F2-BB8A-4C38-870C-755F18AD1F6}"_s,
          u"{4E81F5F2-BB8A-4C38-870C-755F18AD1F6A0}"_s, u"{4E81F5F2BBB8A-4C38-870C-755F18AD1F6A}"_s,
          u"{4E81F5G2-BB8A-4C38-870C-755F18AD1F6A}"_s, u"(4E81F5F2-BB8A-4C38-870C-755F18AD1F6A)"_s}) {
        // The target starts out as a valid id, so a parser that writes part of its result before
        // it refuses the text would be noticed.
        GUID out = g;
        EXPECT_FALSE(GuidFromString(bad, &out)) << bad.toStdString();
        EXPECT_EQ(out, g) << "a refused text leaves the target alone";
    }
    EXPECT_EQ(CLSIDFromString(nullptr, &g), E_INVALIDARG);
}

TEST(ComBstrTest, KeepsLengthAndEmbeddedZerosAndConvertsBothWays) {
    // The literal carries its own length, so the zero in the middle counts as a character: 2 + 1 +
    // 2 = 5.
    const QString text = u"岚溪\u0000诊所"_s;
    BSTR b = BstrFromQString(text);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(SysStringLen(b), 5u);
    // Index 5 lies one past the counted characters: a terminator is stored there but is not part
    // of the length.
    EXPECT_EQ(b[5], u'\0');
    EXPECT_EQ(BstrToQString(b), text);
    SysFreeString(b);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    EXPECT_TRUE(BstrToQString(nullptr).isEmpty());
    // An empty text becomes an allocated string of length 0, not a null pointer, and has to be
    // freed like the others.
    BSTR empty = BstrFromQString({});
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(SysStringLen(empty), 0u);
    SysFreeString(empty);
}

TEST(ComVariantTest, CopyOwnsItsOwnTextAndClearFreesIt) {
    VARIANT original = MakeText(u"阿莫西林"_s);
    VARIANT copy;
    ASSERT_EQ(VariantCopy(&copy, &original), S_OK);
    ASSERT_EQ(copy.vt, VT_BSTR);
    // Different pointers mean the text itself was duplicated. With a shared one, clearing the
    // original would leave the copy pointing at freed memory.
    EXPECT_NE(copy.bstrVal, original.bstrVal);
    VariantClear(&original);
    EXPECT_EQ(original.vt, VT_EMPTY);
    EXPECT_EQ(BstrToQString(copy.bstrVal), u"阿莫西林"_s);
    VariantClear(&copy);
}

TEST(ComVariantTest, CoercesTheArgumentFormsOfTheBridge) {
    // These locals are the targets of the by-reference variants below, so they must outlive them.
    int16_t shortValue = 7;
    int32_t longValue = 70000;
    BSTR text = BstrFromQString(u" 42 "_s);
    VARIANT held = MakeText(u"添加"_s);
    struct IntCase {
        VARIANT v;
        bool ok;
        int64_t value;
    };
    // A double is rounded, not cut off (2.6 gives 3), and blanks around a number in a text are
    // ignored. A text that is no number and an empty variant are refused.
    const IntCase ints[] = {
        {MakeI2(-3), true, -3},           {MakeI4(100000), true, 100000}, {RefI2(&shortValue), true, 7},
        {RefI4(&longValue), true, 70000}, {RefText(&text), true, 42},     {MakeR8(2.6), true, 3},
        {RefVariant(&held), false, 0},    {VARIANT{}, false, 0},
    };
    for (const IntCase &c : ints) {
        int64_t value = -99;
        EXPECT_EQ(VariantToInt(c.v, &value), c.ok) << c.v.vt;
        // After a refusal only the return value is checked; what is left in the target is not.
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.v.vt;
        }
    }
    QString out;
    EXPECT_TRUE(VariantToText(RefVariant(&held), &out));
    EXPECT_EQ(out, u"添加"_s);
    EXPECT_TRUE(VariantToText(MakeI2(5), &out));
    EXPECT_EQ(out, u"5"_s);
    // An empty variant counts as an empty text here, although the same variant is refused as a
    // number above.
    EXPECT_TRUE(VariantToText(VARIANT{}, &out));
    EXPECT_TRUE(out.isEmpty());
    // A by-reference variant owns nothing: clearing it leaves the target text alive.
    VARIANT reference = RefText(&text);
    VariantClear(&reference);
    EXPECT_EQ(BstrToQString(text), u" 42 "_s);
    SysFreeString(text);
    VariantClear(&held);
}

TEST(ComVariantTest, DatesAreOleAutomationDates) {
    struct DateCase {
        QDateTime time;
        double date;
    };
    // Day 0 is 1899-12-30 and the fraction is the time of day. Before day 0 the fraction still
    // counts forward: -1.25 is the 29th plus a quarter of a day, 06:00, not 18:00.
    const DateCase cases[] = {
        {QDateTime(QDate(1899, 12, 30), QTime(0, 0)), 0},
        {QDateTime(QDate(1900, 1, 1), QTime(0, 0)), 2},
        {QDateTime(QDate(2024, 1, 5), QTime(12, 0)), 45296.5},
        {QDateTime(QDate(1899, 12, 29), QTime(6, 0)), -1.25},
    };
    for (const DateCase &c : cases) {
        EXPECT_DOUBLE_EQ(DateTimeToOleDate(c.time), c.date) << c.time.toString().toStdString();
        EXPECT_EQ(OleDateToDateTime(c.date), c.time) << c.date;
    }
    const QVariant back = VariantToQVariant(VariantFromQVariant(QDateTime(QDate(2024, 3, 5), QTime(9, 30))));
    EXPECT_EQ(back.toDateTime(), QDateTime(QDate(2024, 3, 5), QTime(9, 30)));
}

TEST(ComVariantTest, DatabaseValuesKeepTheirKind) {
    VARIANT v = VariantFromQVariant(QVariant());
    EXPECT_EQ(v.vt, VT_NULL);
    // Overwriting v without VariantClear is fine while it holds a null or a number, which own
    // nothing. The text assigned last does, hence the clear at the end.
    v = VariantFromQVariant(qlonglong(12));
    EXPECT_EQ(v.vt, VT_I8);
    EXPECT_EQ(VariantToQVariant(v).toLongLong(), 12);
    v = VariantFromQVariant(18.5);
    EXPECT_EQ(v.vt, VT_R8);
    v = VariantFromQVariant(u"盒"_s);
    ASSERT_EQ(v.vt, VT_BSTR);
    EXPECT_EQ(VariantToQVariant(v).toString(), u"盒"_s);
    VariantClear(&v);
}
