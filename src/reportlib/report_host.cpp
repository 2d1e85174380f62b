/*
 * Routes a message, question, file dialog or modal window to the program's UiHost when one is
 * registered, and otherwise to the matching Qt dialog. The host is looked up again through
 * ProgramHost on each call, so one set later takes effect at the next call. The Qt fallback needs
 * a running QApplication.
 */
#include "reportlib/report_host.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>

namespace {

// Set by the program's setHost on the application object, which the library shares with it.
UiHost *ProgramHost() {
    QCoreApplication *app = QCoreApplication::instance();
    if (!app) return nullptr;
    // A property that was not set gives a null pointer, which selects the fallback. The cast from
    // void * is right only if a UiHost * was what was stored, not a pointer to a derived class.
    return static_cast<UiHost *>(app->property("clinicUiHost").value<void *>());
}

QMessageBox::Icon BoxIcon(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Information: return QMessageBox::Information;
    case MessageIcon::Warning: return QMessageBox::Warning;
    case MessageIcon::Error: return QMessageBox::Critical;
    case MessageIcon::Question: return QMessageBox::Question;
    case MessageIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

void ReportMessage(const QString &text, const QString &title, MessageIcon icon) {
    if (UiHost *host = ProgramHost()) {
        host->message(text, title, icon, MessageButtons::Ok);
        return;
    }
    QMessageBox box(BoxIcon(icon), title, text, QMessageBox::Ok);
    box.exec();
}

MessageAnswer ReportQuestion(const QString &text, const QString &title, MessageButtons buttons) {
    if (UiHost *host = ProgramHost()) return host->message(text, title, MessageIcon::Question, buttons);
    QMessageBox::StandardButtons shown = QMessageBox::Yes | QMessageBox::No;
    if (buttons == MessageButtons::YesNoCancel) shown |= QMessageBox::Cancel;
    QMessageBox box(QMessageBox::Question, title, text, shown);
    switch (box.exec()) {
    case QMessageBox::Yes: return MessageAnswer::Yes;
    case QMessageBox::No: return MessageAnswer::No;
    // Cancel also stands for any result besides the two buttons above.
    default: return MessageAnswer::Cancel;
    }
}

QString ReportFileDialog(const FileDialogRequest &request) {
    if (UiHost *host = ProgramHost()) return host->fileDialog(request);
    return request.save
               ? QFileDialog::getSaveFileName(nullptr, request.title, request.directory, request.filter)
               : QFileDialog::getOpenFileName(nullptr, request.title, request.directory, request.filter);
}

int ReportRunModal(QDialog &window) {
    if (UiHost *host = ProgramHost()) return host->runModal(window);
    return window.exec();
}
