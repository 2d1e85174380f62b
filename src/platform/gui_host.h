#pragma once
#include "platform/host.h"

// The host of the real program: Qt dialogs, exec() for modal windows, the system clock.
class GuiHost : public UiHost {
public:
    MessageAnswer message(const QString &text, const QString &title, MessageIcon icon,
                          MessageButtons buttons) override;
    std::optional<QString> inputBox(const QString &prompt, const QString &title,
                                    const QString &initial) override;
    QString fileDialog(const FileDialogRequest &request) override;
    int runModal(QDialog &window) override;
    bool openUrl(const QString &url) override;
    [[noreturn]] void endProgram(int code) override;
    QDateTime now() override;
};
