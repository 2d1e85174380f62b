/*
 * Checks the host that stands in for the user in the other tests. Message boxes take their answers
 * from a queue, and modal windows run a script registered under their object name. Ending the
 * program is an exception, ProgramEnded, which has to stop the code after it even when it starts
 * inside a Qt slot or a modal window.
 */
#include "platform/form_window.h"
#include "platform/scripted_host.h"

#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

TEST(ScriptedHostTest, RecordsMessagesAndAnswersFromItsQueue) {
    ScriptedHost ui;
    ui.queueAnswer(MessageAnswer::No);
    EXPECT_EQ(MessageBox(u"确定要删除该条数据吗？"_qs, u"提示"_qs, MessageIcon::Question, MessageButtons::YesNo),
              MessageAnswer::No);
    // The queue is empty by now, and the answer is Yes.
    EXPECT_EQ(MessageBox(u"再问"_qs, u"提示"_qs, MessageIcon::Question, MessageButtons::YesNo), MessageAnswer::Yes);
    ASSERT_EQ(ui.messages().size(), 2u);
    EXPECT_EQ(ui.messages()[0].title, u"提示"_qs);
    EXPECT_TRUE(ui.saw(u"确定要删除该条数据吗？"_qs));
}

TEST(ScriptedHostTest, EndProgramThrowsSoNoCodeAfterItRuns) {
    ScriptedHost ui;
    bool after = false;
    EXPECT_THROW(
        {
            EndProgram(3);
            after = true;
        },
        ProgramEnded);
    EXPECT_FALSE(after);
}

// A button whose handler ends the program, as the login window's close buttons do.
struct EndingWindow : FormWindow {
    EndingWindow() {
        // This name is what onModal matches a script against.
        setObjectName(u"窗口_结束"_qs);
        connect(&button, &QPushButton::clicked, this, [this] {
            // RunHandler keeps the exception from passing through Qt's signal code; the host still
            // remembers that the program ended.
            RunHandler([this] {
                EndProgram(4);
                afterEnd = true;
            });
        });
    }
    QPushButton button{this};
    bool afterEnd = false;
};

TEST(ScriptedHostTest, AnEndInsideASlotStopsAtItsHandlerAndIsSeenByTheTest) {
    ScriptedHost ui;
    EndingWindow window;
    // The counter-check: a call that ends nothing must report false.
    EXPECT_FALSE(ui.endsProgram([] {}));
    EXPECT_TRUE(ui.endsProgram([&] { window.button.click(); })); // click() itself came back
    EXPECT_FALSE(window.afterEnd);
    EXPECT_EQ(ui.programEnd(), 4);
}

TEST(ScriptedHostTest, AnEndInsideAModalWindowEndsItsOpenerToo) {
    ScriptedHost ui;
    ui.onModal(u"窗口_结束"_qs, [](QDialog &dialog) {
        static_cast<EndingWindow &>(dialog).button.click();
        // This result never reaches the opener, because the end noted during the click takes over
        // and openModal does not return normally.
        return int(QDialog::Accepted);
    });
    bool afterOpening = false;
    EXPECT_TRUE(ui.endsProgram([&] {
        EndingWindow window;
        window.openModal();
        afterOpening = true;
    }));
    EXPECT_FALSE(afterOpening);
}

TEST(ScriptedHostTest, ModalScriptDrivesTheWindowAndAnUnscriptedWindowIsRejected) {
    ScriptedHost ui;
    FormWindow window;
    window.setObjectName(u"窗口_测试"_qs);
    EXPECT_EQ(window.openModal(), QDialog::Rejected);
    ui.onModal(u"窗口_测试"_qs, [](QDialog &w) {
        w.accept();
        return w.result();
    });
    EXPECT_EQ(window.openModal(), QDialog::Accepted);
    // Both openings are recorded, the rejected one without a script as well.
    EXPECT_EQ(ui.modalWindows().size(), 2u);
}

TEST(DeliverTextTest, TheSameValueTwiceStillReachesTheOpener) {
    QLineEdit target;
    int reactions = 0;
    QObject::connect(&target, &QLineEdit::textChanged, [&](const QString &) { ++reactions; });
    DeliverText(&target, u"12"_qs);
    // QLineEdit emits textChanged only when the text differs, so a plain setText would leave the
    // count at 1.
    DeliverText(&target, u"12"_qs);
    EXPECT_EQ(reactions, 2);
    EXPECT_EQ(target.text(), u"12"_qs);
}
