#pragma once
// Every dialog, modal window, URL opening, program start and program end goes through one
// replaceable host, so tests can script what the user would answer and see what the user would be shown.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <stdexcept>

class QDialog;
class QWidget;

enum class MessageIcon { None, Information, Warning, Error, Question };
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MessageAnswer { Ok, Cancel, Yes, No };

struct FileDialogRequest {
    bool save = false;
    QString title;
    QString directory;
    QString filter;  // Qt filter text, "Excel (*.xls *.xlsx)"
};

class UiHost {
public:
    virtual ~UiHost() = default;

    virtual MessageAnswer message(const QString &text, const QString &title, MessageIcon icon,
                                  MessageButtons buttons = MessageButtons::Ok) = 0;
    // Empty optional when the user cancels.
    virtual std::optional<QString> inputBox(const QString &prompt, const QString &title,
                                            const QString &initial = {}) = 0;
    // Empty text when the user cancels.
    virtual QString fileDialog(const FileDialogRequest &request) = 0;
    // Runs the window modally and returns its result code (QDialog::Accepted / Rejected).
    virtual int runModal(QDialog &window) = 0;
    virtual bool openUrl(const QString &url) = 0;
    // Starts a program on its own, without a shell, after the delay; true when it was started.
    // The program ends on its own time: it is no child of ours.
    virtual bool startProgram(const QString &program, const QStringList &arguments,
                              int delaySeconds = 0);
    // Ends the program; never returns.
    [[noreturn]] virtual void endProgram(int code = 0) = 0;
    virtual QDateTime now() = 0;
};

// The scripted host throws this from endProgram so a test can see that the program ended and
// that nothing after the call ran.
struct ProgramEnded : std::runtime_error {
    explicit ProgramEnded(int code) : std::runtime_error("program ended"), code(code) {}
    int code;
};

// Runs the body of a slot or event handler that may end the program. The GUI host never comes
// back from the end; under the scripted host the end stops here, in the handler's own frame, so
// ProgramEnded never unwinds through Qt's frames (Qt is not exception-safe) and the test asks
// the host whether the program ended.
void RunHandler(const std::function<void()> &body);

UiHost &host();
// Replaces the host; the caller keeps ownership. Returns the previous one.
UiHost *setHost(UiHost *newHost);

// The forms runtime's names for the host's calls.
MessageAnswer MessageBox(const QString &text, const QString &title, MessageIcon icon,
                         MessageButtons buttons = MessageButtons::Ok);
[[noreturn]] void EndProgram(int code = 0);
QDateTime Now();
