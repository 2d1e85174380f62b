/*
 * Function-local statics initialize each counter on first use, before any caller increments it.
 */
#include "reportbridge/server_counts.h"

std::atomic<int> &ServerObjectCount() {
    static std::atomic<int> count{0};
    return count;
}

std::atomic<int> &ServerLockCount() {
    static std::atomic<int> count{0};
    return count;
}
