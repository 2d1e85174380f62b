// The real report library behind the driver and the bridge: what the user is told about a
// missing or broken template, the print modes, the preview's tools and the template editor.

#include "core/print_driver.h"
#include "platform/com/com_object.h"
#include "report/report_test_support.h"
#include "reportlib/template_editor.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QToolBar>

using namespace Qt::StringLiterals;

namespace {

// This template names no data set, only the two variables that PrintWithSwitches adds, so it can
// be shown without a query behind it.
const QString variablesOnly = uR"(<report title="测试">
  <page size="A5"/>
  <band kind="title" height="10"><text x="0" y="0" width="120" height="8">[单位名称] [大写]</text></band>
</report>)"_s;

// Gives the preview's tools in bar order, then the export button, which is looked up in the whole
// window. Callers compare whole lists, so the order counts. Actions without an object name are
// left out, and a missing button simply adds no entry.
QStringList ToolNames(QDialog &window) {
    QStringList names;
    if (auto *tools = window.findChild<QToolBar *>(u"工具栏_预览"_s))
        for (QAction *action : tools->actions())
            if (!action->objectName().isEmpty()) names << action->objectName();
    for (QWidget *w : window.findChildren<QWidget *>(u"按钮_导出"_s))
        names << w->objectName();
    return names;
}

} // namespace

class ReportLibraryTest : public ReportTest {
  protected:
    void SetUp() override {
        ReportTest::SetUp();
        // A skip or a fatal failure in the base SetUp ends only that function, so it has to be
        // asked for here. The base links the fake library; the next line replaces that link with
        // the real one.
        if (IsSkipped() || HasFatalFailure()) return;
        UseLibrary(Library::Real);
    }

    // Prints the seeded retail sale with a template from data/Fr. In the tests below mode 0 opens
    // the preview, 1 goes to the printer and 2 opens the template editor.
    void PrintRetail(const QString &templateName, int mode = 0) {
        PrintVoucher(QString::number(ids.retail), u"张三"_s, u"49.80"_s, TemplatePath(templateName), nullptr,
                     rs, mode);
    }

    // 打印头 with these switches, the two common variables, then 打印尾 of the template.
    void PrintWithSwitches(std::array<int32_t, 9> switches, const QString &templatePath) {
        ASSERT_EQ(OpenReportBridge(), 1);
        std::vector<com::VARIANT> head;
        // The loop takes references because RefI4 is given the address of the switch. Those
        // addresses point into this function's own copy of the array, which lives until the bridge
        // has been called; a loop variable by value would be gone by then.
        for (int32_t &s : switches)
            head.push_back(com::RefI4(&s));
        ASSERT_TRUE(ReportBridge().Call(u"打印头"_s, head));
        for (const auto &[name, value] :
             {std::pair{u"单位名称"_s, u"岚溪中西医诊所"_s}, std::pair{u"大写"_s, u"伍分"_s}}) {
            com::VARIANT n = com::MakeText(name), v = com::MakeText(value);
            // The arguments point at n and v, so both are cleared only after the call.
            std::vector<com::VARIANT> args = {com::RefVariant(&n), com::RefVariant(&v)};
            EXPECT_TRUE(ReportBridge().Call(u"添加变量"_s, args));
            com::VariantClear(&n);
            com::VariantClear(&v);
        }
        com::VARIANT path = com::MakeText(templatePath), printer = com::MakeText({});
        // The texts are freed through path and printer below, not a second time through their
        // copies in this vector.
        std::vector<com::VARIANT> tail = {path, com::MakeI2(0), printer};
        EXPECT_TRUE(ReportBridge().Call(u"打印尾"_s, tail));
        com::VariantClear(&path);
        com::VariantClear(&printer);
        ReportBridge().Release();
    }

    // Checks that the run ended in exactly one error box and no window. The count is asserted
    // first because back() needs at least one message.
    void ExpectOnlyError(const QString &text) {
        ASSERT_EQ(ui.messages().size(), 1u) << ui.lastMessage().toStdString();
        EXPECT_EQ(ui.lastMessage(), text);
        EXPECT_EQ(ui.messages().back().title, u"错误"_s);
        EXPECT_EQ(ui.messages().back().icon, MessageIcon::Error);
        EXPECT_TRUE(ui.modalWindows().empty()) << "nothing was shown";
    }
};

TEST_P(ReportLibraryTest, MissingTemplateIsNamedAndNothingIsShown) {
    // No file of this name is written, and the message must carry the full path, not just the
    // name.
    PrintRetail(u"没有的模板.fr3"_s);
    ExpectOnlyError(u"找不到报表模板："_s + TemplatePath(u"没有的模板.fr3"_s));
}

TEST_P(ReportLibraryTest, BrokenTemplateSaysWhereAndNothingIsShown) {
    folder.write(u"data/Fr/坏.fr3"_s,
                 "<report>\n<page size=\"A4\"/>\n<band kind=\"title\" height=\"5\">\n<text x=\"0\">");
    PrintRetail(u"坏.fr3"_s);
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_TRUE(ui.lastMessage().startsWith(u"报表模板 坏.fr3 有错误：第4行："_s))
        << ui.lastMessage().toStdString();
    EXPECT_TRUE(ui.modalWindows().empty());
}

TEST_P(ReportLibraryTest, TemplateThatNeedsADataSetTheCallerDidNotGiveSaysWhich) {
    // The bytes are those of the POS小票.fr3 that prints elsewhere in this suite. Only the file name
    // differs, and under this name the data set 药品 is not supplied.
    folder.write(u"data/Fr/其它.fr3"_s, folder.read(u"data/Fr/POS小票.fr3"_s));
    PrintRetail(u"其它.fr3"_s);
    ExpectOnlyError(u"报表 其它.fr3 无法生成：报表模板引用的数据集“药品”没有提供"_s);
}

TEST_P(ReportLibraryTest, UnknownPrintModeIsRefused) {
    PrintRetail(u"POS小票.fr3"_s, 7);
    ExpectOnlyError(u"未知的打印模式：7"_s);
}

TEST_P(ReportLibraryTest, PrintingWithoutAPrinterSaysSoAndPrintsNothing) {
    // With a default printer present, mode 1 would not end in the message expected here.
    if (!QPrinterInfo::defaultPrinter().isNull()) GTEST_SKIP() << "this machine has a default printer";
    PrintRetail(u"POS小票.fr3"_s, 1);
    ExpectOnlyError(u"没有可用的打印机，报表没有打印！"_s);
}

TEST_P(ReportLibraryTest, PreviewShowsTheToolsTheSwitchesAllow) {
    folder.write(u"data/Fr/测试.fr3"_s, variablesOnly.toUtf8());
    struct Case {
        std::array<int32_t, 9> switches;
        QStringList tools;
    };
    // A row pairs nine switches with the tools expected, in the order ToolNames returns them.
    // Counting from 0, switch 8 alone brings the page navigation and switch 7 alone brings
    // nothing. Switches 2 and 7 together bring 动作_保存 and the export button, because there is then
    // an export to offer.
    const Case cases[] = {
        {{1, 1, 1, 1, 1, 1, 1, 1, 1},
         {u"动作_放大"_s, u"动作_缩小"_s, u"动作_适合宽度"_s, u"动作_整页"_s, u"动作_导出PDF"_s,
          u"动作_保存"_s, u"动作_打印"_s, u"动作_页面设置"_s, u"动作_导出Excel"_s, u"动作_首页"_s,
          u"动作_上一页"_s, u"标签_页码"_s, u"动作_下一页"_s, u"动作_末页"_s, u"动作_退出"_s,
          u"按钮_导出"_s}},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0}, {}},
        {{0, 1, 0, 0, 0, 1, 0, 0, 0}, {u"动作_导出PDF"_s, u"动作_退出"_s}},
        {{0, 0, 0, 1, 1, 0, 1, 0, 0}, {u"动作_打印"_s, u"动作_页面设置"_s, u"动作_导出Excel"_s}},
        // The export button offers only the exports that are allowed; with none it is not there.
        {{0, 0, 0, 0, 0, 0, 0, 1, 0}, {}},
        {{0, 0, 1, 0, 0, 0, 0, 1, 0}, {u"动作_保存"_s, u"按钮_导出"_s}},
        {{0, 0, 0, 0, 0, 0, 0, 0, 1},
         {u"动作_首页"_s, u"动作_上一页"_s, u"标签_页码"_s, u"动作_下一页"_s, u"动作_末页"_s}},
    };
    for (const Case &c : cases) {
        QStringList shown;
        // The handler writes to this round's list by reference, so it is registered anew before
        // each print.
        ui.onModal(u"报表预览"_s, [&](QDialog &window) {
            shown = ToolNames(window);
            return int(QDialog::Accepted);
        });
        PrintWithSwitches(c.switches, TemplatePath(u"测试.fr3"_s));
        QStringList expected = c.tools;
        // The page number is a widget on the bar, not an action.
        expected.removeAll(u"标签_页码"_s);
        EXPECT_EQ(shown, expected) << c.switches[0] << c.switches[1] << c.switches[2] << c.switches[3]
                                   << c.switches[4] << c.switches[5] << c.switches[6] << c.switches[7]
                                   << c.switches[8];
    }
    EXPECT_TRUE(ui.messages().empty()) << ui.lastMessage().toStdString();
}

TEST_P(ReportLibraryTest, PreviewPagesThroughALongReport) {
    // Thirty copies of the drug line make the voucher run over two pages.
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE(conn.Execute(u"insert into YD_Spkc(对应ID,药品名称,批号) values(?,?,?)"_s,
                                 {ids.purchase, u"补充品种%1"_s.arg(i), u"L%1"_s.arg(i)}));
    QStringList pages;
    // The handler runs while the print call below is still showing the window, so the label and
    // actions it looks up are valid only inside it. The texts are collected outside and compared
    // afterwards.
    ui.onModal(u"报表预览"_s, [&](QDialog &window) {
        auto *label = window.findChild<QLabel *>(u"标签_页码"_s);
        auto step = [&](const QString &action) {
            window.findChild<QAction *>(action)->trigger();
            pages << label->text();
        };
        // The first text is read before any step, and the five steps add one each. From page 1 of
        // 2, next gives 2, next again stays at 2, first gives 1, last gives 2 and previous gives
        // 1.
        pages << label->text();
        step(u"动作_下一页"_s);
        step(u"动作_下一页"_s);
        step(u"动作_首页"_s);
        step(u"动作_末页"_s);
        step(u"动作_上一页"_s);
        return int(QDialog::Accepted);
    });
    PrintPurchaseVoucher(QString::number(ids.purchase), u"600"_s, TemplatePath(u"购进凭证.fr3"_s), 0);
    EXPECT_TRUE(ui.messages().empty()) << ui.lastMessage().toStdString();
    EXPECT_EQ(pages, (QStringList{u"第 1 / 2 页"_s, u"第 2 / 2 页"_s, u"第 2 / 2 页"_s, u"第 1 / 2 页"_s,
                                  u"第 2 / 2 页"_s, u"第 1 / 2 页"_s}));
}

TEST_P(ReportLibraryTest, PreviewSavesPicturesAndExportsToExcel) {
    const QString picture = folder.file(u"data/报表/小票.png"_s);
    const QString sheet = folder.file(u"data/报表/小票"_s); // the suffix is added
    // The answers are queued in the order the handler triggers the actions: the picture for 动作_保存,
    // then the sheet for 动作_导出Excel. Swapping either pair would give the files the wrong names.
    ui.queueFile(picture);
    ui.queueFile(sheet);
    ui.onModal(u"报表预览"_s, [](QDialog &window) {
        window.findChild<QAction *>(u"动作_保存"_s)->trigger();
        window.findChild<QAction *>(u"动作_导出Excel"_s)->trigger();
        return int(QDialog::Accepted);
    });
    PrintRetail(u"POS小票.fr3"_s);
    EXPECT_TRUE(ui.messages().empty()) << ui.lastMessage().toStdString();
    ASSERT_EQ(ui.fileRequests().size(), 2u);
    EXPECT_TRUE(ui.fileRequests()[0].save);
    EXPECT_EQ(ui.fileRequests()[0].title, u"保存"_s);
    EXPECT_EQ(ui.fileRequests()[1].title, u"导出Excel"_s);
    const QImage image(picture);
    ASSERT_FALSE(image.isNull());
    // 58 mm / 25.4 × 200 is 456.7, rounded to 457 pixels.
    EXPECT_EQ(image.width(), 457) << "58 mm at 200 dpi";
    EXPECT_TRUE(folder.exists(u"data/报表/小票.xlsx"_s));
}

TEST_P(ReportLibraryTest, EditModeOpensTheTemplateWithALivePreviewAndSavesOnlyWhatReadsBack) {
    const QByteArray original = folder.read(u"data/Fr/POS小票.fr3"_s);
    QString before, broken, after;
    bool refused = false;
    ui.onModal(u"报表编辑"_s, [&](QDialog &window) {
        // The cast is unchecked and relies on the window titled 报表编辑 being the template editor.
        auto &editor = static_cast<TemplateEditorWindow &>(window);
        before = editor.status();
        EXPECT_EQ(editor.source()->toPlainText().toUtf8(), original);
        // Only the band's kind is changed, to a value the reader does not know, so the text is
        // still well-formed XML and the error comes from the template rules.
        editor.source()->setPlainText(
            QString::fromUtf8(original).replace(u"<band kind=\"summary\""_s, u"<band kind=\"总结\""_s));
        EXPECT_FALSE(editor.Refresh());
        broken = editor.status();
        window.findChild<QPushButton *>(u"按钮_保存"_s)->click();
        // The refusal is read at once, while it is still the last message.
        refused = ui.lastMessage().startsWith(u"模板有错误，没有保存："_s);
        // This edit starts from the original again, so the broken band kind is gone and only the
        // footer text differs.
        editor.source()->setPlainText(QString::fromUtf8(original).replace(u"谢谢惠顾"_s, u"欢迎再来"_s));
        EXPECT_TRUE(editor.Save());
        after = editor.status();
        return int(QDialog::Accepted);
    });
    PrintRetail(u"POS小票.fr3"_s, 2);
    EXPECT_EQ(before, u"共 1 页"_s);
    EXPECT_TRUE(broken.contains(u"未知的带类型 kind=\"总结\""_s)) << broken.toStdString();
    EXPECT_TRUE(refused);
    EXPECT_EQ(after, u"共 1 页"_s);
    EXPECT_EQ(QString::fromUtf8(folder.read(u"data/Fr/POS小票.fr3"_s)),
              QString::fromUtf8(original).replace(u"谢谢惠顾"_s, u"欢迎再来"_s));
}

TEST_P(ReportLibraryTest, EditModeOpensABrokenTemplateSoItCanBeMendedAndAsksBeforeLosingChanges) {
    folder.write(u"data/Fr/坏.fr3"_s, "<report><page size=\"A9\"/></report>");
    QString status;
    // The No is queued beforehand for the question that the close button raises inside the
    // handler.
    ui.queueAnswer(MessageAnswer::No);
    ui.onModal(u"报表编辑"_s, [&](QDialog &window) {
        auto &editor = static_cast<TemplateEditorWindow &>(window);
        status = editor.status();
        // Replacing a selection marks the document as modified, while setPlainText would reset
        // that mark.
        editor.source()->selectAll();
        editor.source()->insertPlainText(variablesOnly); // as typed: the text is now modified
        window.findChild<QPushButton *>(u"按钮_关闭"_s)->click();
        // The click has already ended the dialog, so its own result is passed on instead of a
        // fixed one.
        return window.result();
    });
    PrintRetail(u"坏.fr3"_s, 2);
    EXPECT_TRUE(status.contains(u"未知的纸张 A9"_s)) << status.toStdString();
    ASSERT_EQ(ui.messages().size(), 1u);
    EXPECT_EQ(ui.lastMessage(), u"模板已修改，是否保存？"_s);
    // After No the file must still hold the broken text, byte for byte.
    EXPECT_EQ(folder.read(u"data/Fr/坏.fr3"_s), QByteArray("<report><page size=\"A9\"/></report>"));
}

INSTANTIATE_TEST_SUITE_P(Databases, ReportLibraryTest, AllDatabases(), DatabaseName);
