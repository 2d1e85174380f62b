/*
 * Runs windows modally through the UI host and delivers text to an opener's box, doing nothing for
 * a null target.
 */
#include "platform/form_window.h"

#include "platform/host.h"

#include <QLineEdit>

FormWindow::FormWindow(QWidget *parent) : QDialog(parent) {}

int FormWindow::openModal() { return host().runModal(*this); }

void DeliverText(QLineEdit *target, const QString &text) {
    if (!target) return;
    if (target->text() == text) emit target->textChanged(text);
    else target->setText(text);
}
