/*
 * Carries out the host's calls with real Qt dialogs, the desktop's URL handler and the system
 * clock. Message, input and file dialogs are parented to the window active at the time of the call
 * and block until the user answers; the outcome is then translated from Qt's codes into the host's
 * own types. Loading the translation and building the file dialog are free functions that work
 * without a GuiHost.
 */
#include "platform/gui_host.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTranslator>
#include <QUrl>
#include <cstdlib>

// The application is the translator's parent and deletes it in the end; the unique_ptr only covers
// the failed load, where the object is deleted here and detaches from its parent.
QTranslator *InstallChineseTranslation(QCoreApplication &application) {
    auto translator = std::make_unique<QTranslator>(&application);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(QStringLiteral("qtbase_zh_CN"), folder)) {
        qWarning("Qt's Chinese translation (qtbase_zh_CN.qm) is not in %s", qPrintable(folder));
        return nullptr;
    }
    QCoreApplication::installTranslator(translator.get());
    return translator.release();
}

std::unique_ptr<QFileDialog> MakeFileDialog(const FileDialogRequest &request, QWidget *parent) {
    auto dialog = std::make_unique<QFileDialog>(parent, request.title, request.directory, request.filter);
    if (request.save) {
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        // Takes the first pattern with a plain extension: "Excel (*.xls *.xlsx)" gives xls, while
        // "*.*" does not match and leaves the dialog without a default suffix.
        static const QRegularExpression firstExtension(QStringLiteral(R"(\*\.(\w+))"));
        if (const QRegularExpressionMatch m = firstExtension.match(request.filter); m.hasMatch())
            dialog->setDefaultSuffix(m.captured(1));
    } else {
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode(QFileDialog::ExistingFile);
    }
    return dialog;
}

MessageAnswer GuiHost::message(const QString &text, const QString &title, MessageIcon icon,
                               MessageButtons buttons) {
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(title);
    box.setText(text);
    switch (icon) {
    case MessageIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MessageIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case MessageIcon::Error: box.setIcon(QMessageBox::Critical); break;
    case MessageIcon::Question: box.setIcon(QMessageBox::Question); break;
    case MessageIcon::None: break;
    }
    switch (buttons) {
    case MessageButtons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case MessageButtons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case MessageButtons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case MessageButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    // Esc and the window's close button come back as the box's escape button: Cancel where there
    // is one, Ok when it is the only button.
    switch (box.exec()) {
    case QMessageBox::Yes: return MessageAnswer::Yes;
    case QMessageBox::No: return MessageAnswer::No;
    case QMessageBox::Cancel: return MessageAnswer::Cancel;
    default: return MessageAnswer::Ok;
    }
}

std::optional<QString> GuiHost::inputBox(const QString &prompt, const QString &title,
                                         const QString &initial) {
    bool ok = false;
    QString text = QInputDialog::getText(QApplication::activeWindow(), title, prompt,
                                         QLineEdit::Normal, initial, &ok);
    // ok tells a cancelled box from one confirmed with no text, which returns an empty string.
    if (!ok) return std::nullopt;
    return text;
}

QString GuiHost::fileDialog(const FileDialogRequest &request) {
    const std::unique_ptr<QFileDialog> dialog = MakeFileDialog(request, QApplication::activeWindow());
    if (dialog->exec() != QDialog::Accepted) return {};
    return dialog->selectedFiles().value(0);
}

int GuiHost::runModal(QDialog &window) { return window.exec(); }

bool GuiHost::openUrl(const QString &url) { return QDesktopServices::openUrl(QUrl(url)); }

// std::exit destroys static objects but does not unwind the stack, so destructors of locals in the
// calling functions do not run; work that must be done before the end cannot be left to them.
void GuiHost::endProgram(int code) {
    // The windows' destructors close their connections; every change is already committed.
    std::exit(code);
}

QDateTime GuiHost::now() { return QDateTime::currentDateTime(); }
