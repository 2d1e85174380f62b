/*
 * Checks how the texts in a module definition are taken apart and how the parameters for opening a
 * module window are set. The parser tests pass a text and compare the resulting fields, including
 * texts that are empty or incomplete. The parameter tests keep a reference to a shared record,
 * call the opening function twice and look at the same record again, so a value left over from the
 * first call would show.
 */
#include "admin/module_definitions.h"

#include <QLineEdit>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The three results are checked separately because they do not follow from one another: 附件 alone
// is marked as an attachment but has no button.
struct RowButtonCase {
    QString text;
    RowButtonParameter::Kind kind;
    bool button;
    bool attachment;
};

TEST(RowButtonParameterTest, KindButtonAndAttachmentMarkFollowTheText) {
    const RowButtonCase cases[] = {
        {u""_s, RowButtonParameter::Kind::None, false, false},
        {u"附件"_s, RowButtonParameter::Kind::None, false, true},
        {u"文件|||图片|*.jpg"_s, RowButtonParameter::Kind::File, true, false},
        {u"文件|||附件|*.*"_s, RowButtonParameter::Kind::File, true, true},
        {u"窗口|||选择药品|||2|||3|||1|||4|||2"_s, RowButtonParameter::Kind::Window, true, false},
        {u"其他|||x"_s, RowButtonParameter::Kind::Other, true, false},
    };
    for (const auto &c : cases) {
        const RowButtonParameter p = ParseRowButtonParameter(c.text);
        EXPECT_EQ(p.kind, c.kind) << c.text.toStdString();
        EXPECT_EQ(p.hasButton, c.button) << c.text.toStdString();
        EXPECT_EQ(p.attachment, c.attachment) << c.text.toStdString();
    }
}

TEST(RowButtonParameterTest, WindowFormCarriesTitleModuleAndBothTargets) {
    // The parts are separated by "|||": the title, module 2, then two pairs of component and
    // column, 3 with 1 and 4 with 2. A single "|" does not separate, so a file filter stays whole.
    const RowButtonParameter p = ParseRowButtonParameter(u"窗口|||选择药品|||2|||3|||1|||4|||2"_s);
    EXPECT_EQ(p.title, u"选择药品"_s);
    EXPECT_EQ(p.moduleId, 2);
    EXPECT_EQ(p.component1, 3);
    EXPECT_EQ(p.column1, 1);
    EXPECT_EQ(p.component2, 4);
    EXPECT_EQ(p.column2, 2);
    EXPECT_EQ(ParseRowButtonParameter(u"文件|||图片|*.jpg;*.png"_s).filter, u"图片|*.jpg;*.png"_s);
}

TEST(QtFileFilterTest, CommonDialogPairsBecomeQtFilters) {
    // Name and pattern alternate around "|". The semicolon between patterns becomes a space, and
    // pairs are joined by ";;". A text without a bar is passed on as it is.
    EXPECT_EQ(QtFileFilter(u"图片|*.jpg;*.png"_s), u"图片 (*.jpg *.png)"_s);
    EXPECT_EQ(QtFileFilter(u"图片|*.jpg|全部|*.*"_s), u"图片 (*.jpg);;全部 (*.*)"_s);
    EXPECT_EQ(QtFileFilter(u"*.txt"_s), u"*.txt"_s);
    EXPECT_EQ(QtFileFilter(QString()), QString());
}

TEST(QuickSearchTest, AFieldAndAQueryOrNothing) {
    const QuickSearch q = ParseQuickSearch(u"类别|select 编号,名称 from _Parameter"_s);
    EXPECT_TRUE(q.isValid());
    EXPECT_EQ(q.field, u"类别"_s);
    EXPECT_EQ(q.sql, u"select 编号,名称 from _Parameter"_s);
    // A field without a query is not valid, whether the bar is missing or nothing follows it.
    EXPECT_FALSE(ParseQuickSearch(u"类别"_s).isValid());
    EXPECT_FALSE(ParseQuickSearch(u"类别|"_s).isValid());
    EXPECT_FALSE(ParseQuickSearch(QString()).isValid());
}

TEST(ComputedColumnWidthTest, ThirteenPixelsPerGbkByte) {
    // Four Chinese characters take 2 bytes each in GBK, so 8 * 13 = 104; two Latin letters take 1
    // byte each, so 2 * 13 = 26.
    EXPECT_EQ(ComputedColumnWidth(u"药品名称"_s), 104);
    EXPECT_EQ(ComputedColumnWidth(u"ID"_s), 26);
}

TEST(ModuleWindowParametersTest, EachOpeningStartsFromDefaults) {
    QLineEdit target;
    ModuleWindowGroups first;
    first.returnTarget = &target;
    first.returnColumn = 2;
    first.customCaption = u"附件"_s;
    first.scan = true;
    first.nameField = u"姓名"_s;
    first.pinyinField = u"姓名简拼"_s;
    SetModuleWindowParameters(u"患者管理"_s, 1, first);
    // A reference to the shared record, so the checks after the second call read the new values
    // through it.
    const ModuleWindowParameters &p = moduleWindowParameters();
    EXPECT_EQ(p.moduleId, u"1"_s);
    EXPECT_TRUE(p.returnFlag);
    EXPECT_EQ(p.returnTarget, &target);
    EXPECT_EQ(p.returnColumn, 2);
    EXPECT_TRUE(p.scanFlag);
    EXPECT_EQ(p.pinyinField, u"姓名简拼"_s);

    ModuleWindowGroups second;
    second.gridKinds = u"1,2,2"_s;
    second.gridWidths = u"260,100,100"_s;
    second.pinyinField = u"简拼"_s; // without a name field the pair is not taken
    // This call names no target, scan or caption, so those must fall back to their defaults and
    // not keep the values of the first opening.
    SetModuleWindowParameters(u"服务项目"_s, 8, second);
    EXPECT_EQ(p.title, u"服务项目"_s);
    EXPECT_FALSE(p.returnFlag);
    EXPECT_EQ(p.returnTarget, nullptr);
    EXPECT_FALSE(p.scanFlag);
    EXPECT_TRUE(p.customCaption.isEmpty());
    EXPECT_TRUE(p.pinyinField.isEmpty());
    EXPECT_EQ(p.gridWidths, u"260,100,100"_s);
}

TEST(NestedModuleWindowParametersTest, EitherTargetMakesAPicker) {
    QLineEdit box;
    NestedModuleWindowGroups groups;
    // Only the second target is set, and that alone must turn on returnFlag; opening again without
    // groups must turn it off.
    groups.target2 = &box;
    groups.column2 = 3;
    OpenNestedModuleWindow(u"选择药品"_s, 2, groups);
    const NestedModuleWindowParameters &p = nestedModuleWindowParameters();
    EXPECT_TRUE(p.returnFlag);
    EXPECT_EQ(p.target1.box, nullptr);
    EXPECT_EQ(p.target2.box, &box);
    EXPECT_EQ(p.target2.column, 3);
    OpenNestedModuleWindow(u"选择药品"_s, 2);
    EXPECT_FALSE(p.returnFlag);
}

} // namespace
