#include "platform/host.h"

#include "platform/gui_host.h"

namespace {
UiHost *currentHost = nullptr;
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
    return previous;
}

MessageAnswer MessageBox(const QString &text, const QString &title, MessageIcon icon,
                         MessageButtons buttons) {
    return host().message(text, title, icon, buttons);
}

void EndProgram(int code) { host().endProgram(code); }

QDateTime Now() { return host().now(); }
