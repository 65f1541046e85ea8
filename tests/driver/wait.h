#pragma once
// Waiting for a condition, as every step of the end-to-end driver does:
// polling, with a timeout, never a fixed sleep.
#include <windows.h>

#include <functional>

namespace qdriver {

// Polls `condition` every few milliseconds until it holds or `timeoutMs`
// passes; returns whether it held. The only sleeps are the poll intervals.
bool WaitFor(const std::function<bool()>& condition, DWORD timeoutMs);

}  // namespace qdriver
