#pragma once
#include "platform/host.h"

#include <memory>

class QCoreApplication;
class QFileDialog;
class QTranslator;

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

// Qt's own Chinese translation (Debian's qt6-translations-l10n): the standard buttons and the
// texts of Qt's dialogs read 确定, 取消, 是, 否. The installed translator, nullptr when the file
// is missing (the program then runs with Qt's English texts).
QTranslator *InstallChineseTranslation(QCoreApplication &application);

// The file dialog the host shows: a save dialog adds the first extension of its filter to a
// name typed without one ("库存" becomes "库存.xlsx") before it asks about overwriting.
std::unique_ptr<QFileDialog> MakeFileDialog(const FileDialogRequest &request, QWidget *parent = nullptr);
