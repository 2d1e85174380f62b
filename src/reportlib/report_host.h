#pragma once
// The report library shows its messages, dialogs and windows through the program's UI host, so
// that the program decides how they appear (and tests can answer them). Without a host (the
// library used on its own) it shows them itself.

#include "platform/host.h"

class QDialog;

void ReportMessage(const QString &text, const QString &title, MessageIcon icon);
MessageAnswer ReportQuestion(const QString &text, const QString &title, MessageButtons buttons);
QString ReportFileDialog(const FileDialogRequest &request);
int ReportRunModal(QDialog &window);
