#include "modules/json_node.h"
#include "modules/json_object.h"

#include <gtest/gtest.h>

namespace {

const QString kSample = uR"({"a":{"b":[1,"x"]},"n":2.5,"t":true,"z":null,"s":"中文"})"_qs;

TEST(JsonObjectTest, PathsReadTheValuesTheirTypesAndCounts) {
    JsonObject doc;
    ASSERT_TRUE(doc.Parse(kSample));
    struct Case {
        QString path;
        int type;
        QString text;
        QString json;
    };
    const Case cases[] = {
        {u"a.b[1]"_qs, JsonObject::Text, u"x"_qs, u"\"x\""_qs},
        {u"da.a.b[1]"_qs, JsonObject::Text, u"x"_qs, u"\"x\""_qs},
        {u"a.b[0]"_qs, JsonObject::Number, u"1"_qs, u"1"_qs},
        {u"a.b"_qs, JsonObject::Array, u"1,x"_qs, u"[1,\"x\"]"_qs},
        {u"a"_qs, JsonObject::Object, u"[object Object]"_qs, u"{\"b\":[1,\"x\"]}"_qs},
        {u"a[\"b\"][1]"_qs, JsonObject::Text, u"x"_qs, u"\"x\""_qs},
        {u"n"_qs, JsonObject::Number, u"2.5"_qs, u"2.5"_qs},
        {u"t"_qs, JsonObject::Logical, u"true"_qs, u"true"_qs},
        {u"s"_qs, JsonObject::Text, u"中文"_qs, u"\"中文\""_qs},
        {u"z"_qs, JsonObject::Missing, u""_qs, u"null"_qs},
        {u"zz"_qs, JsonObject::Missing, u""_qs, u""_qs},
        {u"a.b[2]"_qs, JsonObject::Missing, u""_qs, u""_qs},
        {u"a..b"_qs, JsonObject::Missing, u""_qs, u""_qs},
        {u"a.b[x]"_qs, JsonObject::Missing, u""_qs, u""_qs},
        {u"a.b[1"_qs, JsonObject::Missing, u""_qs, u""_qs},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(doc.GetType(c.path), c.type);
        EXPECT_EQ(doc.GetText(c.path), c.text);
        EXPECT_EQ(doc.GetText(c.path, true), c.json);
        EXPECT_EQ(doc.HasMember(c.path), c.type != JsonObject::Missing);
    }
    EXPECT_EQ(doc.GetMemberCount(u"a.b"_qs), 2);
    EXPECT_EQ(doc.GetMemberCount(u""_qs), 5);
    QStringList names;
    EXPECT_EQ(doc.GetMemberNames(names, u""_qs), 5);
    EXPECT_EQ(names, (QStringList{u"a"_qs, u"n"_qs, u"t"_qs, u"z"_qs, u"s"_qs}))
        << "members keep their order";
    QString path = u"a.b[1]"_qs;
    EXPECT_TRUE(doc.ResolvePath(path));
    EXPECT_EQ(path, u"da.a.b[1]"_qs);
    path = u"[0]"_qs;
    EXPECT_FALSE(doc.ResolvePath(path));
    EXPECT_EQ(path, u"da[0]"_qs);
}

TEST(JsonObjectTest, AMemberNamedLikeTheRootIsReachedWhenTheFullPathNamesNothing) {
    JsonObject doc;
    ASSERT_TRUE(doc.Parse(uR"({"da":{"x":1},"x":2})"_qs));
    EXPECT_EQ(doc.GetText(u"da.x"_qs), u"2"_qs) << "the root's own x";
    EXPECT_EQ(doc.GetText(u"da.da.x"_qs), u"1"_qs);
    EXPECT_EQ(doc.GetText(u"da"_qs, true), uR"({"da":{"x":1},"x":2})"_qs) << "da alone is the root";
}

TEST(JsonObjectTest, BackslashesAndQuotesSurviveASetAndARoundTripThroughToText) {
    JsonObject doc;
    const QString path = uR"(C:\dir\new\f.txt "quoted" 	tab)"_qs;
    ASSERT_TRUE(doc.SetValue(u"p"_qs, path));
    EXPECT_EQ(doc.GetText(u"p"_qs), path);
    const QString text = doc.ToText();
    EXPECT_EQ(text, uR"({"p":"C:\\dir\\new\\f.txt \"quoted\" \ttab"})"_qs);
    JsonObject again;
    ASSERT_TRUE(again.Parse(text)) << "ToText writes valid JSON";
    EXPECT_EQ(again.GetText(u"p"_qs), path);
    // The old engine's placeholder for a backslash is an ordinary character here.
    ASSERT_TRUE(doc.SetValue(u"q"_qs, u"a\u2400b"_qs));
    EXPECT_EQ(doc.GetText(u"q"_qs), u"a\u2400b"_qs);
}

TEST(JsonObjectTest, ParseRefusesWhatIsNoJsonAndSaysWhere) {
    struct Case {
        QString text;
        int line, column;
    };
    const Case cases[] = {{u""_qs, 1, 1},
                          {u"{bad"_qs, 1, 2},
                          {u"{\"a\":1,\n \"b\":}"_qs, 2, 6},
                          {u"[1,2] x"_qs, 1, 7},
                          {u"alert(1)"_qs, 1, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        JsonObject doc;
        JsonScriptError error;
        EXPECT_FALSE(doc.Parse(c.text, false, &error));
        EXPECT_NE(error.number, 0);
        EXPECT_FALSE(error.description.isEmpty());
        EXPECT_EQ(error.line, c.line);
        EXPECT_EQ(error.column, c.column);
        EXPECT_EQ(doc.GetType(u""_qs), JsonObject::Missing);
        EXPECT_EQ(doc.ToText(), u"null"_qs);
    }
    JsonObject doc;
    JsonScriptError error;
    EXPECT_FALSE(doc.Parse(u"null"_qs, true, &error)) << "a null document";
    EXPECT_EQ(error.number, 0);
    EXPECT_TRUE(doc.Parse(u"  \"x\" "_qs, true, &error));
    EXPECT_EQ(doc.GetText(u""_qs), u"x"_qs);
}

TEST(JsonObjectTest, NestingBeyondTheLimitIsRefusedAndJustBelowItIsRead) {
    const auto nested = [](int depth) { return QString(depth, u'[') + QString(depth, u']'); };
    JsonObject doc;
    EXPECT_TRUE(doc.Parse(nested(json_document::kMaxDepth)));
    EXPECT_EQ(doc.ToText(), nested(json_document::kMaxDepth));
    JsonScriptError error;
    EXPECT_FALSE(doc.Parse(nested(200000), false, &error));
    EXPECT_NE(error.number, 0);
    // Brackets inside a text do not count.
    EXPECT_TRUE(doc.Parse(u"[\""_qs + QString(100000, u'[') + u"\"]"_qs));
}

TEST(JsonObjectTest, NumbersAreWrittenAsTheScriptEngineWritesThem) {
    struct Case {
        QString json, text;
    };
    const Case cases[] = {{u"1.0"_qs, u"1"_qs},
                          {u"-0.0"_qs, u"0"_qs},
                          {u"0.1"_qs, u"0.1"_qs},
                          {u"1e21"_qs, u"1e+21"_qs},
                          {u"1e20"_qs, u"100000000000000000000"_qs},
                          {u"1.5e-7"_qs, u"1.5e-7"_qs},
                          {u"0.000001"_qs, u"0.000001"_qs},
                          {u"123456789012"_qs, u"123456789012"_qs},
                          {u"18446744073709551615"_qs, u"18446744073709551615"_qs}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json.toStdString());
        JsonObject doc;
        ASSERT_TRUE(doc.SetJson(u"n"_qs, c.json));
        EXPECT_EQ(doc.GetText(u"n"_qs), c.text);
        EXPECT_EQ(doc.ToText(), u"{\"n\":"_qs + c.text + u'}');
    }
    JsonObject doc;
    ASSERT_TRUE(doc.SetNumber(u"n"_qs, 0.1 + 0.2));
    EXPECT_EQ(doc.GetText(u"n"_qs), u"0.3"_qs) << "13 significant digits, as ToText";
    EXPECT_DOUBLE_EQ(doc.GetNumber(u"n"_qs), 0.3);
    ASSERT_TRUE(doc.SetValue(u"s"_qs, u" 12.5 "_qs));
    EXPECT_DOUBLE_EQ(doc.GetNumber(u"s"_qs), 12.5);
    ASSERT_TRUE(doc.SetValue(u"w"_qs, u"12abc"_qs));
    EXPECT_EQ(doc.GetNumber(u"w"_qs), 0);
    EXPECT_EQ(doc.GetNumber(u"missing"_qs), 0);
    // A number beyond a double's range cannot be written as JSON: it is refused.
    EXPECT_FALSE(doc.SetJson(u"big"_qs, u"1e400"_qs));
}

TEST(JsonObjectTest, SettersChangeOnlyWhereTheParentExists) {
    JsonObject doc;
    ASSERT_TRUE(doc.Parse(uR"({"a":{"k":1},"arr":[1],"s":"t"})"_qs));
    EXPECT_TRUE(doc.SetValue(u"a.new"_qs, u"v"_qs));
    EXPECT_FALSE(doc.SetValue(u"missing.x"_qs, u"v"_qs));
    EXPECT_FALSE(doc.SetValue(u"s.x"_qs, u"v"_qs)) << "a text has no members";
    EXPECT_FALSE(doc.SetJson(u"a.k"_qs, u"{oops"_qs));
    EXPECT_TRUE(doc.SetArrayItem(3, u"arr"_qs, u"4"_qs, true)) << "an index past the end pads with null";
    EXPECT_EQ(doc.ToText(), uR"({"a":{"k":1,"new":"v"},"arr":[1,null,null,4],"s":"t"})"_qs);
    // Merge: members of both that are objects merge; the rest replace or join.
    ASSERT_TRUE(doc.SetJson(u"m"_qs, uR"({"x":{"p":1,"q":2},"y":1})"_qs));
    EXPECT_TRUE(doc.SetValue(u"m"_qs, uR"({"x":{"q":3},"y":[5],"z":0})"_qs, true));
    EXPECT_EQ(doc.GetJson(u"m"_qs), uR"({"x":{"p":1,"q":3},"y":[5],"z":0})"_qs);
    EXPECT_TRUE(doc.SetValue(u"m"_qs, u"7"_qs, true));
    EXPECT_EQ(doc.GetJson(u"m"_qs), u"7"_qs);
    EXPECT_TRUE(doc.SetValue(u"e"_qs, u""_qs, true));
    EXPECT_EQ(doc.GetJson(u"e"_qs), u"{}"_qs);
    EXPECT_TRUE(doc.Remove(u"a.k"_qs));
    EXPECT_FALSE(doc.Remove(u"a.k"_qs));
    EXPECT_FALSE(doc.HasMember(u"a.k"_qs));
}

TEST(JsonObjectTest, ArraysGrowAtEitherEndAndCloseUpOnRemoval) {
    JsonObject doc;
    ASSERT_TRUE(doc.Parse(uR"({"s":"t","arr":[1,2,3]})"_qs));
    EXPECT_TRUE(doc.ArrayAdd(u"y"_qs, u"s"_qs));
    EXPECT_EQ(doc.GetJson(u"s"_qs), uR"(["y"])"_qs) << "a text member becomes a one-element array";
    EXPECT_TRUE(doc.ArrayAdd(u"{\"k\":0}"_qs, u"arr"_qs, true, true));
    EXPECT_TRUE(doc.ArrayAdd(u"[9]"_qs, u"arr"_qs, false));
    EXPECT_EQ(doc.GetJson(u"arr"_qs), uR"([{"k":0},1,2,3,"[9]"])"_qs);
    EXPECT_FALSE(doc.ArrayAdd(u"{bad"_qs, u"arr"_qs, true));
    EXPECT_TRUE(doc.ArrayRemove(0, u"arr"_qs));
    EXPECT_FALSE(doc.ArrayRemove(9, u"arr"_qs));
    EXPECT_EQ(doc.GetArrayItemText(0, u"arr"_qs), u"1"_qs);
    EXPECT_EQ(doc.GetArrayItemText(3, u"arr"_qs, true), u"\"[9]\""_qs);
    EXPECT_EQ(doc.GetArrayItemText(-1, u"arr"_qs), u""_qs);
}

TEST(JsonObjectTest, GottenObjectsAreCopiesAndCopiesOfTheObjectShareTheDocument) {
    JsonObject doc;
    ASSERT_TRUE(doc.Parse(uR"({"a":{"k":1},"list":[{"n":"x"}]})"_qs));
    JsonObject part = doc.GetObject(u"a"_qs);
    ASSERT_TRUE(part.SetValue(u"k"_qs, u"changed"_qs));
    EXPECT_EQ(doc.GetText(u"a.k"_qs), u"1"_qs);
    EXPECT_EQ(doc.GetArrayItemObject(0, u"list"_qs).GetText(u"n"_qs), u"x"_qs);
    JsonObject shared = doc;
    ASSERT_TRUE(shared.SetValue(u"a.k"_qs, u"2"_qs));
    EXPECT_EQ(doc.GetText(u"a.k"_qs), u"2"_qs);
    EXPECT_EQ(doc.GetEngine(), shared.GetEngine());
    ASSERT_TRUE(shared.Parse(u"[1]"_qs));
    EXPECT_EQ(doc.GetText(u"a.k"_qs), u"2"_qs) << "a parse starts a document of its own";
}

TEST(JsonObjectTest, NodeValuesAreTheScalarsInDocumentOrder) {
    JsonObject doc;
    ASSERT_TRUE(doc.Parse(uR"({"a":1,"b":{"c":"x","d":[true,null]},"e":"y"})"_qs));
    QStringList values;
    EXPECT_EQ(doc.GetNodeValues(values, u""_qs, true), 5);
    EXPECT_EQ(values, (QStringList{u"1"_qs, u"x"_qs, u"true"_qs, u""_qs, u"y"_qs}));
    EXPECT_EQ(doc.GetNodeValues(values, u""_qs, false), 2);
    EXPECT_EQ(values, (QStringList{u"1"_qs, u"y"_qs}));
    EXPECT_EQ(doc.GetNodeValues(values, u"b.c"_qs, false), 1);
    EXPECT_EQ(doc.GetNodeValues(values, u"nothing"_qs, true), 0);
    EXPECT_TRUE(values.isEmpty());
}

TEST(JsonNodeTest, RootResetsArraysAndTypeCodes) {
    JsonNode node;
    node.ResetRoot(5);
    EXPECT_TRUE(node.ArrayAdd(u"x"_qs, u""_qs));
    EXPECT_EQ(node.ToText(), uR"(["x"])"_qs);
    node.ResetRoot(3);
    EXPECT_EQ(node.ToText(), uR"(["x"])"_qs) << "an unknown code changes nothing";
    EXPECT_TRUE(node.SetArrayItem(0, u"y"_qs));
    EXPECT_TRUE(node.SetArrayItem(1, u"{\"k\":1}"_qs, true));
    EXPECT_EQ(node.ToText(), uR"(["y",{"k":1}])"_qs);
    EXPECT_TRUE(node.RemoveArrayItem(0));
    EXPECT_EQ(node.ToText(), uR"([{"k":1}])"_qs);
    node.ResetRoot(0);
    EXPECT_EQ(node.ToText(), u"null"_qs);
    EXPECT_FALSE(node.SetArrayItem(0, u"y"_qs)) << "the root is no array";
    node.ResetRoot(4);
    EXPECT_EQ(node.ToText(), u"{}"_qs);

    ASSERT_TRUE(node.Parse(uR"({"t":false,"n":1,"s":"a","o":{},"a":[],"z":null})"_qs));
    struct Case {
        QString path;
        int type;
    };
    const Case cases[] = {{u"t"_qs, 255}, {u"n"_qs, 2}, {u"s"_qs, 6}, {u"o"_qs, 4},
                          {u"a"_qs, 5},   {u"z"_qs, 0}, {u"q"_qs, 0}};
    for (const Case &c : cases)
        EXPECT_EQ(node.GetType(c.path), c.type) << c.path.toStdString();
    EXPECT_TRUE(node.Exists(u"t"_qs));
    EXPECT_FALSE(node.Exists(u"z"_qs));
}

TEST(JsonNodeTest, TextsAreStoredAsTheyAreAndPathsHaveNoRootPrefix) {
    JsonNode node;
    EXPECT_TRUE(node.SetText(u"p"_qs, uR"(C:\x)"_qs));
    EXPECT_TRUE(node.SetText(u"j"_qs, uR"({"k":[1,2]})"_qs, true));
    EXPECT_TRUE(node.SetText(u"e"_qs, u""_qs, true));
    EXPECT_TRUE(node.SetValue(u"v"_qs, u"[true]"_qs));
    EXPECT_FALSE(node.SetValue(u"v"_qs, u"tru"_qs));
    EXPECT_TRUE(node.SetNumber(u"n"_qs, 0.5));
    EXPECT_EQ(node.ToText(), uR"({"p":"C:\\x","j":{"k":[1,2]},"e":{},"v":[true],"n":0.5})"_qs);
    EXPECT_EQ(node.GetText(u"p"_qs), uR"(C:\x)"_qs);
    EXPECT_EQ(node.GetText(u"da.p"_qs), u""_qs) << "no root-name prefix";
    EXPECT_EQ(node.GetArrayItem(1, u"j.k"_qs), u"2"_qs);
    EXPECT_EQ(node.GetMemberCount(u"j.k"_qs), 2.0);
    EXPECT_EQ(node.GetNumber(u"n"_qs), 0.5);
    EXPECT_EQ(node.GetJson(u"j"_qs), uR"({"k":[1,2]})"_qs);
    EXPECT_EQ(node.GetObject(u"j"_qs).GetText(u"k[0]"_qs), u"1"_qs);
    QStringList names;
    node.GetMemberNames(names, u""_qs);
    EXPECT_EQ(names, (QStringList{u"p"_qs, u"j"_qs, u"e"_qs, u"v"_qs, u"n"_qs}));
    EXPECT_TRUE(node.SetRoot(u"plain"_qs));
    EXPECT_EQ(node.ToText(), u"\"plain\""_qs);
    EXPECT_FALSE(node.SetRoot(u"{"_qs, true));
    EXPECT_FALSE(node.Parse(u"{"_qs));
    EXPECT_EQ(node.ToText(), u"null"_qs);
}

} // namespace
