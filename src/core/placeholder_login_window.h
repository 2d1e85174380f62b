#pragma once
#include "core/startup.h"
#include "platform/form_window.h"

// Stands where the login window opens until the real one is set with SetLoginWindowOpener.
// It declares no signals or slots of its own, so it needs no meta-object.
class PlaceholderLoginWindow : public FormWindow {
public:
    explicit PlaceholderLoginWindow(const LoginRequest &request, QWidget *parent = nullptr);
};
