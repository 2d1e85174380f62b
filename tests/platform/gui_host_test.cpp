// What the real host shows the user: Qt's dialogs in Chinese, and save dialogs that complete the
// file name's extension.

#include "platform/gui_host.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTranslator>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(GuiHostTest, StandardButtonsReadInChineseOnceQtsTranslationIsInstalled) {
    // The test takes the translator off and deletes it itself at the end.
    QTranslator *translator = InstallChineseTranslation(*QCoreApplication::instance());
    ASSERT_NE(translator, nullptr) << "qt6-translations-l10n is not installed";
    {
        // These widgets live in a block of their own, so they are gone before the translator is
        // removed.
        QMessageBox box;
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Ok | QMessageBox::Cancel);
        const std::pair<QMessageBox::StandardButton, QString> buttons[] = {
            {QMessageBox::Yes, u"是"_s}, {QMessageBox::No, u"否"_s}, {QMessageBox::Ok, u"确定"_s},
            {QMessageBox::Cancel, u"取消"_s}};
        for (const auto &[button, text] : buttons) {
            // The mnemonic may stand behind the word: "是(&Y)".
            EXPECT_TRUE(box.button(button)->text().startsWith(text)) << box.button(button)->text().toStdString();
            // The start of the text alone would not reveal an English word left behind the Chinese
            // one.
            EXPECT_FALSE(box.button(button)->text().contains(u"Yes"_s) || box.button(button)->text().contains(u"OK"_s));
        }
        QDialogButtonBox dialogButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        EXPECT_TRUE(dialogButtons.button(QDialogButtonBox::Ok)->text().startsWith(u"确定"_s));
        EXPECT_TRUE(dialogButtons.button(QDialogButtonBox::Cancel)->text().startsWith(u"取消"_s));
    }
    // Removed before it is deleted, so the application never holds a dangling translator, and
    // later tests in the same process get Qt's own texts again.
    QCoreApplication::removeTranslator(translator);
    delete translator;
    QMessageBox english;
    english.setStandardButtons(QMessageBox::Cancel);
    EXPECT_EQ(english.button(QMessageBox::Cancel)->text(), u"Cancel"_s);  // the check above can fail
}

TEST(GuiHostTest, ASaveDialogAddsTheFiltersExtensionToANameTypedWithoutOne) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Covers a bare name, one that is complete, one with the extension in capitals, which is
    // neither doubled nor rewritten, and one whose last part merely looks like an extension.
    const struct {
        QString typed;
        QString saved;
    } cases[] = {
        {u"库存"_s, u"库存.xlsx"_s},
        {u"库存.xlsx"_s, u"库存.xlsx"_s},
        {u"库存.XLSX"_s, u"库存.XLSX"_s},
        {u"2026.12.31"_s, u"2026.12.31"_s},  // an extension of its own stays, as Qt's dialog keeps it
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        FileDialogRequest request;
        request.save = true;
        request.directory = folder.path();
        // The pattern appears twice: in full-width brackets as part of the description, and in
        // ASCII brackets, which are the ones Qt reads.
        request.filter = u"XLSX文件（*.xlsx） (*.xlsx)"_s;
        const std::unique_ptr<QFileDialog> dialog = MakeFileDialog(request);
        // Qt's own dialog can be driven from code, whereas a native one would wait for a user.
        dialog->setOption(QFileDialog::DontUseNativeDialog);
        dialog->selectFile(c.typed);
        // accept is protected in QFileDialog, so it is called by name; on the same thread it has
        // finished when the call returns.
        QMetaObject::invokeMethod(dialog.get(), "accept");  // what the dialog's 保存 does
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        EXPECT_EQ(dialog->selectedFiles().value(0), folder.path() + u'/' + c.saved);
    }
    FileDialogRequest open;
    open.filter = u"Excel (*.xls *.xlsx)"_s;
    EXPECT_TRUE(MakeFileDialog(open)->defaultSuffix().isEmpty());  // what is opened is what exists
}
