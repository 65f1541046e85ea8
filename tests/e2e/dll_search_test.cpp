// DLLs of system DLLs' names left beside the exe, as in an unpacked archive
// or a Downloads folder: none of their code may run in the program, and the
// program still starts, draws and ends as usual. Wine prefers its own DLLs
// unless told otherwise; told to prefer the one found beside the exe, name by
// name, it searches as Windows does for a DLL that is not a KnownDLL. The
// test starts with those overrides (WINEDLLOVERRIDES, tests/e2e/CMakeLists.txt):
// Wine hands a program the ones its parent started with, not one the parent
// sets for itself later.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/scene.h"
#include "tests/e2e/session.h"
#include "tests/support/files.h"

namespace e2e {
namespace {

// The exe's imports (gdiplus, user32, gdi32 and advapi32, delay-loaded) and
// what the system's DLLs load for it at run time (WINEDEBUG=+loaddll): the
// stack protector's guard, asked of CryptGenRandom, brings in rsaenh, and it
// bcrypt and crypt32.
const std::vector<std::wstring> PLANTED = {
    L"gdiplus", L"user32",        L"gdi32",   L"advapi32", L"uxtheme", L"version",
    L"windowscodecs", L"propsys", L"rsaenh", L"bcrypt",   L"crypt32"};

std::wstring PlantedDll(const std::wstring& name) {
    return std::wstring(QUENDRIL_PLANTED_DLLS) + L"\\" + name + L".dll";
}

std::wstring MarkerName(const std::wstring& name) {
    return L"planted-" + name + L".txt";
}

// What a planted DLL recorded: "DllMain\n" when it was loaded, "export\n"
// when one of its functions was called; empty when its code never ran.
std::string Marks(const qdriver::Folder& folder, const std::wstring& name) {
    return support::ReadBytes(folder.PathOf(MarkerName(name)));
}

std::string Narrow(const std::wstring& text) {
    return std::string(text.begin(), text.end());
}

// A folder holding `exe`, the 13 pictures and every planted DLL.
void Prepare(qdriver::Folder& folder, const std::wstring& exe) {
    ASSERT_TRUE(folder.CopyIn(exe)) << "could not copy " << Narrow(exe);
    CopyAllPictures(folder);
    for (const std::wstring& name : PLANTED) {
        ASSERT_TRUE(folder.CopyIn(PlantedDll(name))) << "no planted " << Narrow(name) << ".dll built";
    }
}

std::unique_ptr<qdriver::Process> Start(const qdriver::Folder& folder, const std::wstring& exe) {
    return std::make_unique<qdriver::Process>(folder.PathOf(support::FileName(exe)), folder.Path(),
                                              SuiteDesktop());
}

TEST(DllSearch, NoPlantedDllRunsAndTheProgramStartsDrawsAndEnds) {
    qdriver::Folder folder(L"run-" + CurrentTestName());
    Prepare(folder, ProgramPath());
    if (HasFatalFailure()) {
        return;
    }
    std::unique_ptr<qdriver::Process> program = Start(folder, ProgramPath());
    ASSERT_TRUE(program->Started());

    HWND window = program->WaitForWindow(TITLE, WAIT_MS);
    EXPECT_NE(window, nullptr) << "no window; the program "
                               << (program->Running() ? "still runs" : "has ended");
    if (window != nullptr) {
        const Position start = StartingPosition();
        Capture client;
        EXPECT_TRUE(qdriver::WaitFor(
            [&] {
                client = qdriver::Capture::OfClient(window);
                return ReadPosition(client) == start;
            },
            WAIT_MS))
            << "expected" << Describe(start) << "\nseen" << Describe(ReadPosition(client));
        EXPECT_TRUE(qdriver::Settle(window, WAIT_MS));
        qdriver::PressKeys({VK_MENU, VK_F4});
        EXPECT_TRUE(program->WaitForExit(WAIT_MS)) << "Alt+F4 did not end the program";
        EXPECT_EQ(program->ExitCode(), 0u);
    }
    // Whatever became of it, what ran is on file once it has gone.
    program->Kill();
    for (const std::wstring& name : PLANTED) {
        EXPECT_EQ(Marks(folder, name), "") << "the planted " << Narrow(name) << ".dll ran";
    }
}

// The planted DLLs are of the kind that runs: in a program that searches the
// old way, with the same overrides, every one is loaded and the static
// import's functions are called.
TEST(DllSearch, PlantedDllsRunInAProgramThatDoesNotRestrictTheSearch) {
    qdriver::Folder folder(L"run-" + CurrentTestName());
    Prepare(folder, QUENDRIL_UNGUARDED_PROBE);
    if (HasFatalFailure()) {
        return;
    }
    std::unique_ptr<qdriver::Process> probe = Start(folder, QUENDRIL_UNGUARDED_PROBE);
    ASSERT_TRUE(probe->Started());
    ASSERT_TRUE(probe->WaitForExit(WAIT_MS));

    for (const wchar_t* name : {L"gdiplus", L"uxtheme"}) {
        EXPECT_EQ(Marks(folder, name), "DllMain\nexport\n") << Narrow(name) << ".dll, imported";
    }
    for (const wchar_t* name : {L"version", L"windowscodecs", L"propsys"}) {
        EXPECT_EQ(Marks(folder, name), "DllMain\n") << Narrow(name) << ".dll, loaded by name";
    }
}

}  // namespace
}  // namespace e2e
