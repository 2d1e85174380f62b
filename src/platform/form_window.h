#pragma once
#include <QDialog>

class QLineEdit;

// The base of every window: a dialog that opens modally through the UI host.
class FormWindow : public QDialog {
    Q_OBJECT
public:
    explicit FormWindow(QWidget *parent = nullptr);
    // Runs the window modally through the host and returns its result code.
    int openModal();
};

// Writes a value into an opener's return-target box. Qt does not signal a text that did not
// change, so the same value delivered twice is signalled explicitly: the opener always reacts.
void DeliverText(QLineEdit *target, const QString &text);
