#pragma once
// Live objects and server locks of the library: DllCanUnloadNow answers from them.

#include <atomic>

std::atomic<int> &ServerObjectCount();
std::atomic<int> &ServerLockCount();
