#include "tests/driver/wait.h"

namespace qdriver {

namespace {

// Short enough that a wait ends within a frame of its condition, long enough
// not to starve the program we are waiting for.
constexpr DWORD POLL_INTERVAL_MS = 1;

}  // namespace

bool WaitFor(const std::function<bool()>& condition, DWORD timeoutMs) {
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        if (condition()) {
            return true;
        }
        if (GetTickCount64() >= deadline) {
            return false;
        }
        Sleep(POLL_INTERVAL_MS);
    }
}

}  // namespace qdriver
