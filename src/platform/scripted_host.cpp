/*
 * Stands in for the user interface during tests, installing itself as the current host on
 * construction and restoring the earlier one on destruction. Messages, inputs, file dialogs and
 * program starts are recorded first, then answered from the front of their own queue or by a
 * default once it is empty. Modal windows run a script found by objectName. The shared ended_ lets
 * runModal and endsProgram notice an end of the program even when its exception was caught on the
 * way.
 */
#include "platform/scripted_host.h"

ScriptedHost::ScriptedHost() { previous_ = setHost(this); }

// Nested hosts must be destroyed in reverse order of creation, or the wrong one is put back.
ScriptedHost::~ScriptedHost() { setHost(previous_); }

MessageAnswer ScriptedHost::message(const QString &text, const QString &title, MessageIcon icon,
                                    MessageButtons buttons) {
    messages_.push_back({text, title, icon, buttons, {}});
    if (!answers_.empty()) {
        MessageAnswer answer = answers_.front();
        answers_.pop_front();
        return answer;
    }
    return buttons == MessageButtons::Ok || buttons == MessageButtons::OkCancel ? MessageAnswer::Ok
                                                                                : MessageAnswer::Yes;
}

std::optional<QString> ScriptedHost::inputBox(const QString &prompt, const QString &title,
                                              const QString &initial) {
    messages_.push_back({prompt, title, MessageIcon::Question, MessageButtons::OkCancel, initial});
    // An empty queue and a queued nullopt both cancel; a queued empty text counts as an entered,
    // blank input.
    if (inputs_.empty()) return std::nullopt;
    auto text = inputs_.front();
    inputs_.pop_front();
    return text;
}

QString ScriptedHost::fileDialog(const FileDialogRequest &request) {
    fileRequests_.push_back(request);
    if (files_.empty()) return {};
    QString path = files_.front();
    files_.pop_front();
    return path;
}

int ScriptedHost::runModal(QDialog &window) {
    modalWindows_.push_back(window.objectName());
    auto it = scripts_.find(window.objectName());
    if (it == scripts_.end()) return QDialog::Rejected;
    window.show();
    // A script that returns window.result() without closing the window therefore reports Rejected.
    window.setResult(QDialog::Rejected);
    const std::optional<int> endedBefore = ended_;
    // Cleared so that the check after the script sees just an end made during it; otherwise the
    // older code is put back.
    ended_.reset();
    int result = it->second(window);
    window.hide();
    // A handler of the window ended the program and stopped the end there: it goes on from
    // here, so nothing after the opening runs, as when exec() never comes back.
    if (ended_) throw ProgramEnded(*ended_);
    ended_ = endedBefore;
    return result;
}

bool ScriptedHost::openUrl(const QString &url) {
    urls_.push_back(url);
    return true;
}

bool ScriptedHost::startProgram(const QString &program, const QStringList &arguments,
                                int delaySeconds) {
    started_.push_back({program, arguments, delaySeconds});
    if (starts_.empty()) return true;
    const bool started = starts_.front();
    starts_.pop_front();
    return started;
}

void ScriptedHost::endProgram(int code) {
    // Set before the throw, so the end stays known if a handler swallows the exception.
    ended_ = code;
    throw ProgramEnded(code);
}

bool ScriptedHost::endsProgram(const std::function<void()> &code) {
    ended_.reset();
    try {
        code();
    } catch (const ProgramEnded &) {
    }
    return ended_.has_value();
}

QDateTime ScriptedHost::now() { return fixedNow_ ? *fixedNow_ : QDateTime::currentDateTime(); }

bool ScriptedHost::saw(const QString &text) const {
    for (const auto &m : messages_)
        if (m.text == text) return true;
    return false;
}
