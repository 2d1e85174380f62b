#pragma once
// The fixture of the start-up, configuration and text tests: a program folder, a scripted
// host, and a desktop folder of its own so no test touches the user's desktop.

#include "support/program_folder.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <optional>

// Sets (or, with nullopt, unsets) an environment variable for the lifetime of the object.
class ScopedEnv {
public:
    ScopedEnv(const char *name, const std::optional<QByteArray> &value) : name_(name) {
        if (qEnvironmentVariableIsSet(name)) previous_ = qgetenv(name);
        if (value) qputenv(name, *value);
        else qunsetenv(name);
    }
    ~ScopedEnv() {
        if (previous_) qputenv(name_, *previous_);
        else qunsetenv(name_);
    }
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    const char *name_;
    std::optional<QByteArray> previous_;
};

class FoundationTest : public ProgramTest {
protected:
    QTemporaryDir desktop;
    ScopedEnv desktopEnv{"XDG_DESKTOP_DIR", QFile::encodeName(desktop.path())};
    ScopedEnv keyEnv{"CLINIC_CONFIG_KEY", std::nullopt};
    ScopedEnv passwordEnv{"CLINIC_DB_PASSWORD", std::nullopt};
};
