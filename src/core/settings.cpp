/*
 * Holds the program's settings records as function-local statics, each created with its defaults
 * on first use.
 */
#include "core/settings.h"

DbSettings &dbSettings() {
    static DbSettings settings;
    return settings;
}

AppSettings &appSettings() {
    static AppSettings settings;
    return settings;
}

TransferSettings &transferSettings() {
    static TransferSettings settings;
    return settings;
}
