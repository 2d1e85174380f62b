#pragma once
// The tests' host: records what the user would be shown and answers from queues.

#include "platform/host.h"

#include <QDialog>
#include <deque>
#include <functional>
#include <map>
#include <vector>

struct RecordedMessage {
    QString text;
    QString title;
    MessageIcon icon = MessageIcon::None;
    MessageButtons buttons = MessageButtons::Ok;
    QString initial; // an input box's starting text
};

class ScriptedHost : public UiHost {
public:
    // A script gets the modal window once it is shown and returns the result code that
    // exec() would have returned (it may call accept()/reject()/done() itself instead).
    using ModalScript = std::function<int(QDialog &)>;

    ScriptedHost();
    ~ScriptedHost() override;

    MessageAnswer message(const QString &text, const QString &title, MessageIcon icon,
                          MessageButtons buttons) override;
    std::optional<QString> inputBox(const QString &prompt, const QString &title,
                                    const QString &initial) override;
    QString fileDialog(const FileDialogRequest &request) override;
    int runModal(QDialog &window) override;
    bool openUrl(const QString &url) override;
    // Starts nothing: records the start and answers from queueStart (empty queue: started).
    bool startProgram(const QString &program, const QStringList &arguments,
                      int delaySeconds) override;
    [[noreturn]] void endProgram(int code) override;
    QDateTime now() override;

    // Answers, taken in order; an empty queue answers Ok/Yes, cancels inputs and file dialogs.
    void queueAnswer(MessageAnswer answer) { answers_.push_back(answer); }
    void queueInput(std::optional<QString> text) { inputs_.push_back(std::move(text)); }
    void queueFile(QString path) { files_.push_back(std::move(path)); }
    // A script for the window whose objectName is given; used once per opening, every time.
    void onModal(const QString &objectName, ModalScript script) { scripts_[objectName] = std::move(script); }
    void setNow(const QDateTime &time) { fixedNow_ = time; }
    void queueStart(bool started) { starts_.push_back(started); }

    // The code given to the last endProgram, or empty when the program has not ended.
    std::optional<int> programEnd() const { return ended_; }
    // Runs code that is expected to end the program: true when it did, whether ProgramEnded
    // came back to here or stopped at a handler of a window (RunHandler).
    bool endsProgram(const std::function<void()> &code);

    const std::vector<RecordedMessage> &messages() const { return messages_; }
    const std::vector<QString> &modalWindows() const { return modalWindows_; }
    const std::vector<QString> &openedUrls() const { return urls_; }
    struct StartedProgram {
        QString program;
        QStringList arguments;
        int delaySeconds = 0;
    };
    const std::vector<StartedProgram> &startedPrograms() const { return started_; }
    const std::vector<FileDialogRequest> &fileRequests() const { return fileRequests_; }
    // The text of the last message, or empty.
    QString lastMessage() const { return messages_.empty() ? QString() : messages_.back().text; }
    bool saw(const QString &text) const;
    void clearMessages() { messages_.clear(); }

private:
    UiHost *previous_ = nullptr;
    std::deque<MessageAnswer> answers_;
    std::deque<std::optional<QString>> inputs_;
    std::deque<QString> files_;
    std::map<QString, ModalScript> scripts_;
    std::vector<RecordedMessage> messages_;
    std::vector<QString> modalWindows_;
    std::vector<QString> urls_;
    std::deque<bool> starts_;
    std::vector<StartedProgram> started_;
    std::vector<FileDialogRequest> fileRequests_;
    std::optional<QDateTime> fixedNow_;
    std::optional<int> ended_;
};
