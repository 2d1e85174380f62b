/*
 * Keeps one process-wide hook in a function-local static, created on first use, and lets a step
 * pass while it is empty.
 */
#include "admin/data_admin_hook.h"

namespace {

DataAdminHook &Hook() {
    static DataAdminHook hook;
    return hook;
}

} // namespace

DataAdminHook SetDataAdminHook(DataAdminHook hook) {
    DataAdminHook previous = std::move(Hook());
    Hook() = std::move(hook);
    return previous;
}

bool DataAdminStep(DataStep step, int detail) {
    const DataAdminHook &hook = Hook();
    return !hook || hook(step, detail);
}
