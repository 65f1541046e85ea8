// A DLL of a system DLL's name, as someone might leave one beside the exe.
// It exports every function of the DLL it stands in for, all of them this
// one function, and records in a file beside itself that its code ran: once
// from DllMain, once from any export. It needs no C runtime, so that nothing
// but kernel32 stands between being loaded and leaving its mark.
#include <windows.h>

namespace {

HMODULE g_module = nullptr;

// Appends a line to "planted-NAME.txt" in this DLL's own folder.
void Mark(const char* line, DWORD length) {
    wchar_t path[MAX_PATH];
    DWORD size = GetModuleFileNameW(g_module, path, MAX_PATH);
    if (size == 0 || size >= MAX_PATH) {
        return;
    }
    DWORD folder = size;
    while (folder > 0 && path[folder - 1] != L'\\') {
        --folder;
    }
    const wchar_t* name = L"planted-" PLANTED_NAME L".txt";
    DWORD i = 0;
    for (; name[i] != L'\0' && folder + i < MAX_PATH - 1; ++i) {
        path[folder + i] = name[i];
    }
    path[folder + i] = L'\0';
    HANDLE file = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        WriteFile(file, line, length, &written, nullptr);
        CloseHandle(file);
    }
}

}  // namespace

extern "C" BOOL WINAPI PlantedEntry(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/) {
    if (reason == DLL_PROCESS_ATTACH) {
        g_module = instance;
        static const char line[] = "DllMain\n";
        Mark(line, sizeof(line) - 1);
    }
    return TRUE;
}

// Every export. Whatever it stands for, it answers failure (E_FAIL for a
// COM call, a non-zero GDI+ status), and a caller that checks stops there.
extern "C" LONG_PTR Planted() {
    static bool marked = false;
    if (!marked) {
        marked = true;
        static const char line[] = "export\n";
        Mark(line, sizeof(line) - 1);
    }
    return static_cast<LONG_PTR>(E_FAIL);
}
