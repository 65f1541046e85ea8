#pragma once
// The desktop the driver and the programs it starts show their windows on.
#include <windows.h>

#include <string>

namespace qdriver {

// Under Wine, bare Xvfb has no window manager, so windows get no caption. A
// Wine virtual desktop draws Wine's own frame and caption; the driver puts the
// calling thread and every program it starts on such a desktop. On Windows the
// current desktop is used as it is.
class Desktop {
public:
    // `name` names the virtual desktop (Wine only); width and height its size.
    Desktop(const std::wstring& name, int width, int height);
    ~Desktop();
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    // The desktop to start programs on ("WinSta0\\name"), or empty for the current one.
    const std::wstring& StartupName() const { return startupName_; }
    bool IsVirtual() const { return !startupName_.empty(); }
    // Puts the calling thread (one that owns no windows yet) on this desktop,
    // so it sees the same screen; threads do not inherit it.
    bool Enter() const;

private:
    HDESK desktop_ = nullptr;
    HDESK previous_ = nullptr;
    std::wstring startupName_;
};

bool RunningUnderWine();

}  // namespace qdriver
