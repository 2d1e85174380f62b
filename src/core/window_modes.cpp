/*
 * Each function hands out a reference to its own static text, empty until a caller assigns it.
 */
#include "core/window_modes.h"

QString &RetailMode() {
    static QString mode;
    return mode;
}

QString &RetailRecordsMode() {
    static QString mode;
    return mode;
}

QString &PurchaseMode() {
    static QString mode;
    return mode;
}

QString &PurchaseRecordsMode() {
    static QString mode;
    return mode;
}
