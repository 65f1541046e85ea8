#include "tests/driver/desktop.h"

namespace qdriver {

namespace {

// The size that a Wine virtual desktop of this name gets is read from the
// registry when Wine's explorer creates it.
void RegisterVirtualDesktopSize(const std::wstring& name, int width, int height) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Wine\\Explorer\\Desktops", 0, nullptr, 0,
                        KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS) {
        return;
    }
    std::wstring size = std::to_wstring(width) + L"x" + std::to_wstring(height);
    RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(size.c_str()),
                   static_cast<DWORD>((size.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}

}  // namespace

bool RunningUnderWine() {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

Desktop::Desktop(const std::wstring& name, int width, int height) {
    if (!RunningUnderWine()) {
        return;
    }
    RegisterVirtualDesktopSize(name, width, height);
    desktop_ = CreateDesktopW(name.c_str(), nullptr, nullptr, 0, GENERIC_ALL, nullptr);
    if (desktop_ == nullptr) {
        return;
    }
    previous_ = GetThreadDesktop(GetCurrentThreadId());
    // This thread must see the same screen and send input to the same
    // desktop as the programs it starts there.
    if (!SetThreadDesktop(desktop_)) {
        CloseDesktop(desktop_);
        desktop_ = nullptr;
        return;
    }
    startupName_ = L"WinSta0\\" + name;
}

bool Desktop::Enter() const {
    return desktop_ == nullptr || SetThreadDesktop(desktop_);
}

Desktop::~Desktop() {
    if (desktop_ != nullptr) {
        SetThreadDesktop(previous_);
        CloseDesktop(desktop_);
    }
}

}  // namespace qdriver
