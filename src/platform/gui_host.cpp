#include "platform/gui_host.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QUrl>
#include <cstdlib>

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
    if (!ok) return std::nullopt;
    return text;
}

QString GuiHost::fileDialog(const FileDialogRequest &request) {
    QWidget *parent = QApplication::activeWindow();
    if (request.save)
        return QFileDialog::getSaveFileName(parent, request.title, request.directory, request.filter);
    return QFileDialog::getOpenFileName(parent, request.title, request.directory, request.filter);
}

int GuiHost::runModal(QDialog &window) { return window.exec(); }

bool GuiHost::openUrl(const QString &url) { return QDesktopServices::openUrl(QUrl(url)); }

void GuiHost::endProgram(int code) {
    // The windows' destructors close their connections; every change is already committed.
    std::exit(code);
}

QDateTime GuiHost::now() { return QDateTime::currentDateTime(); }
