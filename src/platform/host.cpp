#include "platform/host.h"

#include "platform/gui_host.h"
#include "platform/process.h"

#include <QCoreApplication>
#include <QVariant>

#include <cstdlib>

namespace {
UiHost *currentHost = nullptr;
}

bool UiHost::startProgram(const QString &program, const QStringList &arguments, int delaySeconds) {
    return StartDetachedProgram(program, arguments, delaySeconds);
}

UiHost &host() {
    if (!currentHost) {
        static GuiHost fallback;
        currentHost = &fallback;
    }
    return *currentHost;
}

UiHost *setHost(UiHost *newHost) {
    UiHost *previous = currentHost;
    currentHost = newHost;
    // The report library is loaded at run time with its own copy of this file; it finds the
    // program's host on the application object, which both share.
    if (QCoreApplication *app = QCoreApplication::instance())
        app->setProperty("clinicUiHost", QVariant::fromValue(static_cast<void *>(newHost)));
    return previous;
}

MessageAnswer MessageBox(const QString &text, const QString &title, MessageIcon icon,
                         MessageButtons buttons) {
    return host().message(text, title, icon, buttons);
}

void EndProgram(int code) {
    host().endProgram(code);
    std::abort();  // not reached: every host's endProgram exits or throws
}

QDateTime Now() { return host().now(); }

void RunHandler(const std::function<void()> &body) {
    try {
        body();
    } catch (const ProgramEnded &) {
        // The scripted host has recorded the end; the handler's remaining code did not run.
    }
}
