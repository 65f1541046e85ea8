// The figures measured from outside: the built quendril.exe, once with its
// shipped pictures and once each with large piece pictures, and the minimal
// program are started in turn as separate processes on one virtual desktop,
// and the benchmark watches the screen. Start-up runs from process creation
// until the first paint shows; memory is read right after; then real clicks
// go in through SendInput and each one is timed until its pixels change.
#include <cstdio>
#include <cstring>
#include <string>

#include "bench/large_pictures.h"
#include "bench/screen_watch.h"
#include "bench/timing.h"
#include "tools/driver/driver.h"

namespace {

using bench::Now;
using bench::Rgb;
using bench::Samples;

struct Counts {
    int rounds;          // starts of each program, after one warm-up start each
    int pressesPerRound;
    int hugePieceSize;
};

const Counts FULL = {10, 6, 4096};
// For the smoke test: every line printed within a few seconds, so the huge
// pieces are smaller.
const Counts QUICK = {1, 2, 1024};

constexpr int LARGE_PIECE_SIZE = 600;

// Goals against the shipped set, reported and never failed on.
constexpr double LARGE_PIECES_PRESS_GOAL = 1.10;
constexpr double LARGE_PIECES_MEMORY_GOAL_MB = 2.0;

// Generous: a program that decodes 32 pictures of 4096 x 4096 pixels and
// scales them on every paint needs seconds for each.
constexpr DWORD START_TIMEOUT_MS = 60000;
constexpr DWORD PRESS_TIMEOUT_MS = 10000;
constexpr DWORD EXIT_TIMEOUT_MS = 5000;
// Before a click: lets the hover and any late flush of the screen settle, so
// the click is timed from a quiet screen.
constexpr DWORD QUIET_BEFORE_PRESS_MS = 40;

// Where a start-up is seen as painted: three client pixels that only the
// program's own first paint gives them.
struct Probe {
    int x;
    int y;
    std::uint32_t colour;
};

struct Subject {
    std::string name;
    std::wstring exe;
    std::wstring folder;
    std::wstring title;
    Probe probes[3];
};

// Block (6, 4), a white pawn: each press selects or clears it, so each one
// changes its square. The minimal program changes its whole client area.
constexpr POINT PRESS_POINT = {297, 501};
constexpr RECT PRESS_WATCH = {262, 466, 332, 536};
// The client rectangle that holds every probe.
constexpr RECT PROBE_WATCH = {0, 0, 70, 45};

struct Round {
    bool ok = false;
    std::string failure;
    double startupMs = 0;
    double workingSetMb = 0;
    double privateMb = 0;
    double committedMb = 0;
    std::vector<double> pressMs;
};

struct Results {
    Samples startupMs, workingSetMb, privateMb, committedMb, pressMs;
};

std::wstring Folder(const std::wstring& path) {
    size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? L"." : path.substr(0, slash);
}

std::wstring OwnFolder() {
    wchar_t buffer[MAX_PATH];
    DWORD length = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
    return Folder(std::wstring(buffer, length));
}

// Started in `folder`, so it loads the 13 pictures found there.
Subject Quendril(const std::string& name, const std::wstring& exe, const std::wstring& folder) {
    return {name, exe, folder, L"Quendril",
            {{5, 5, Rgb(232, 227, 244)}, {25, 15, Rgb(30, 153, 67)}, {65, 40, Rgb(255, 0, 0)}}};
}

Subject Minimal(const std::wstring& exe) {
    const std::uint32_t fill = Rgb(40, 90, 200);
    return {"minimal", exe, Folder(exe), L"Quendril minimal",
            {{5, 5, fill}, {25, 15, fill}, {65, 40, fill}}};
}

RECT OnScreen(HWND window, const RECT& client) {
    POINT origin = qdriver::ClientToScreenPoint(window, 0, 0);
    RECT rect = client;
    OffsetRect(&rect, origin.x, origin.y);
    return rect;
}

HWND FindWindowOf(const qdriver::Process& process, const std::wstring& title) {
    for (HWND window : process.VisibleWindows()) {
        if (qdriver::WindowTitle(window) == title) {
            return window;
        }
    }
    return nullptr;
}

// Polls without sleeping: a sleep would round the figure up to the
// scheduler's tick.
HWND WaitForWindow(const qdriver::Process& process, const std::wstring& title, double deadline) {
    while (Now() < deadline && process.Running()) {
        HWND window = FindWindowOf(process, title);
        if (window != nullptr) {
            return window;
        }
    }
    return nullptr;
}

bool ProbesMatch(const bench::ScreenWatch& watch, const Subject& subject) {
    for (const Probe& probe : subject.probes) {
        if (watch.At(probe.x - PROBE_WATCH.left, probe.y - PROBE_WATCH.top) != probe.colour) {
            return false;
        }
    }
    return true;
}

bool WaitForFirstPaint(HWND window, const Subject& subject, double deadline) {
    bench::ScreenWatch watch(OnScreen(window, PROBE_WATCH));
    while (Now() < deadline) {
        watch.Grab();
        if (ProbesMatch(watch, subject)) {
            return true;
        }
    }
    return false;
}

// Milliseconds from the click until the watched square differs on the
// screen, or a negative value when it never did.
double TimedPress(HWND window) {
    bench::ScreenWatch watch(OnScreen(window, PRESS_WATCH));
    POINT target = qdriver::ClientToScreenPoint(window, PRESS_POINT.x, PRESS_POINT.y);
    qdriver::MoveTo(target);
    Sleep(QUIET_BEFORE_PRESS_MS);
    watch.Grab();
    std::vector<std::uint32_t> before = watch.Pixels();
    double start = Now();
    qdriver::Click(target);
    double deadline = start + PRESS_TIMEOUT_MS / 1000.0;
    while (Now() < deadline) {
        watch.Grab();
        if (!watch.SameAs(before)) {
            return (Now() - start) * 1000;
        }
    }
    return -1;
}

bool MeasureStart(const qdriver::Process& process, const Subject& subject, double start,
                  Round& round, HWND* pWindow) {
    double deadline = start + START_TIMEOUT_MS / 1000.0;
    *pWindow = WaitForWindow(process, subject.title, deadline);
    if (*pWindow == nullptr) {
        round.failure = "its window did not appear";
        return false;
    }
    if (!WaitForFirstPaint(*pWindow, subject, deadline)) {
        round.failure = "its first paint did not reach the screen";
        return false;
    }
    round.startupMs = (Now() - start) * 1000;
    return true;
}

// Committed private memory, summed over the process's address space: a
// second opinion beside GetProcessMemoryInfo, whose PrivateUsage Wine 8
// leaves at 0 for another process (the driver then reads PagefileUsage).
SIZE_T CommittedPrivateBytes(HANDLE process) {
    SIZE_T total = 0;
    MEMORY_BASIC_INFORMATION region;
    const char* address = nullptr;
    while (VirtualQueryEx(process, address, &region, sizeof(region)) == sizeof(region)) {
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) {
            total += region.RegionSize;
        }
        address = static_cast<const char*>(region.BaseAddress) + region.RegionSize;
    }
    return total;
}

void MeasureMemory(const qdriver::Process& process, HWND window, Round& round) {
    qdriver::Sync(window, 2000);
    round.workingSetMb = process.WorkingSet() / 1048576.0;
    round.privateMb = process.PrivateBytes() / 1048576.0;
    round.committedMb = CommittedPrivateBytes(process.Handle()) / 1048576.0;
}

bool MeasurePresses(HWND window, int presses, Round& round) {
    for (int i = 0; i < presses; ++i) {
        double ms = TimedPress(window);
        if (ms < 0) {
            round.failure = "a press changed nothing on the screen";
            return false;
        }
        round.pressMs.push_back(ms);
    }
    return true;
}

bool Close(const qdriver::Process& process, HWND window, Round& round) {
    PostMessageW(window, WM_CLOSE, 0, 0);
    if (!process.WaitForExit(EXIT_TIMEOUT_MS)) {
        round.failure = "it did not end after WM_CLOSE";
        return false;
    }
    if (process.ExitCode() != 0) {
        round.failure = "it ended with exit code " + std::to_string(process.ExitCode());
        return false;
    }
    return true;
}

Round RunRound(const Subject& subject, const qdriver::Desktop& desktop, int presses) {
    Round round;
    double start = Now();
    qdriver::Process process(subject.exe, subject.folder, desktop);
    if (!process.Started()) {
        round.failure = "it could not be started";
        return round;
    }
    HWND window = nullptr;
    if (!MeasureStart(process, subject, start, round, &window)) {
        return round;
    }
    MeasureMemory(process, window, round);
    round.ok = MeasurePresses(window, presses, round) && Close(process, window, round);
    return round;
}

void Add(Results& results, const Round& round) {
    results.startupMs.Add(round.startupMs);
    results.workingSetMb.Add(round.workingSetMb);
    results.privateMb.Add(round.privateMb);
    results.committedMb.Add(round.committedMb);
    for (double ms : round.pressMs) {
        results.pressMs.Add(ms);
    }
}

bool Check(const Subject& subject, const Round& round) {
    if (!round.ok) {
        bench::PrintFailure(subject.name + ": " + round.failure);
    }
    return round.ok;
}

std::string Mb(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%.1f MB", value);
    return buffer;
}

void Report(const Results& q, const Results& m) {
    bench::PrintLine("Press to screen: quendril " + bench::Summary(q.pressMs, "ms", "presses", 2) +
                     "; minimal " + bench::Summary(m.pressMs, "ms", "presses", 2) +
                     "; quendril/minimal " + bench::Ratio(q.pressMs.Median(), m.pressMs.Median()));
    bench::PrintLine("Start-up: quendril " + bench::Summary(q.startupMs, "ms", "starts", 1) +
                     "; minimal " + bench::Summary(m.startupMs, "ms", "starts", 1) +
                     "; quendril/minimal " +
                     bench::Ratio(q.startupMs.Median(), m.startupMs.Median()));
    bench::PrintLine("Memory after start-up: quendril working set " +
                     bench::Summary(q.workingSetMb, "MB", "starts", 1) + ", private " +
                     bench::Summary(q.privateMb, "MB", "starts", 1) + ", committed private " +
                     bench::Summary(q.committedMb, "MB", "starts", 1) +
                     "; minimal working set " + bench::Summary(m.workingSetMb, "MB", "starts", 1) +
                     ", private " + bench::Summary(m.privateMb, "MB", "starts", 1) +
                     ", committed private " + bench::Summary(m.committedMb, "MB", "starts", 1) +
                     "; quendril - minimal: working set " +
                     Mb(q.workingSetMb.Median() - m.workingSetMb.Median()) + ", private " +
                     Mb(q.privateMb.Median() - m.privateMb.Median()) + ", committed private " +
                     Mb(q.committedMb.Median() - m.committedMb.Median()));
}

std::string MbChange(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%+.1f MB", value);
    return buffer;
}

std::string Ms(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%+.1f ms", value);
    return buffer;
}

std::string PressAgainst(const Subject& subject, const Results& large, const Results& shipped) {
    return subject.name + " " + bench::Summary(large.pressMs, "ms", "presses", 2) +
           ", vs the shipped set " + bench::Ratio(large.pressMs.Median(), shipped.pressMs.Median()) +
           ", " +
           bench::RatioGoal(large.pressMs.Median(), shipped.pressMs.Median(),
                            LARGE_PIECES_PRESS_GOAL);
}

std::string StartAgainst(const Subject& subject, const Results& large, const Results& shipped) {
    return subject.name + " " + bench::Summary(large.startupMs, "ms", "starts", 1) +
           ", vs the shipped set " + Ms(large.startupMs.Median() - shipped.startupMs.Median()) +
           ", " + bench::Ratio(large.startupMs.Median(), shipped.startupMs.Median());
}

std::string MemoryAgainst(const Subject& subject, const Results& large, const Results& shipped) {
    double workingSet = large.workingSetMb.Median() - shipped.workingSetMb.Median();
    double privateBytes = large.privateMb.Median() - shipped.privateMb.Median();
    bool met = workingSet <= LARGE_PIECES_MEMORY_GOAL_MB &&
               privateBytes <= LARGE_PIECES_MEMORY_GOAL_MB;
    char goal[64];
    std::snprintf(goal, sizeof(goal), "goal at most %+.1f MB each: %s",
                  LARGE_PIECES_MEMORY_GOAL_MB, met ? "met" : "not met");
    return subject.name + " working set " + bench::Summary(large.workingSetMb, "MB", "starts", 1) +
           ", private " + bench::Summary(large.privateMb, "MB", "starts", 1) +
           "; vs the shipped set: working set " + MbChange(workingSet) + ", private " +
           MbChange(privateBytes) + ", " + goal;
}

// The same program with large piece pictures, against its shipped set.
void ReportLarge(const Subject& large, const Results& l, const Subject& huge, const Results& h,
                 const Results& shipped) {
    bench::PrintLine("Press to screen with large piece pictures: " +
                     PressAgainst(large, l, shipped) + "; " + PressAgainst(huge, h, shipped));
    bench::PrintLine("Start-up with large piece pictures: " + StartAgainst(large, l, shipped) +
                     "; " + StartAgainst(huge, h, shipped));
    bench::PrintLine("Memory after start-up with large piece pictures: " +
                     MemoryAgainst(large, l, shipped) + "; " + MemoryAgainst(huge, h, shipped));
}

// The subjects, in the order Run lists them.
enum SubjectIndex : size_t { SHIPPED, LARGE, HUGE_PIECES, MINIMAL };

// One warm-up start of each, then the programs take turns, so a slow spell
// of the machine falls on all of them alike; each round starts with the next
// one, so none always follows the same.
int RunAll(const Counts& counts, const std::vector<Subject>& subjects) {
    qdriver::Desktop desktop(L"QuendrilBench", 1024, 768);
    for (const Subject& subject : subjects) {
        if (!Check(subject, RunRound(subject, desktop, 1))) {
            return 1;
        }
    }
    std::vector<Results> results(subjects.size());
    for (int i = 0; i < counts.rounds; ++i) {
        for (size_t turn = 0; turn < subjects.size(); ++turn) {
            size_t s = (i + turn) % subjects.size();
            Round round = RunRound(subjects[s], desktop, counts.pressesPerRound);
            if (!Check(subjects[s], round)) {
                return 1;
            }
            Add(results[s], round);
        }
    }
    Report(results[SHIPPED], results[MINIMAL]);
    ReportLarge(subjects[LARGE], results[LARGE], subjects[HUGE_PIECES], results[HUGE_PIECES],
                results[SHIPPED]);
    return 0;
}

std::string Square(int size) {
    return std::to_string(size) + "x" + std::to_string(size);
}

// The folders of large pieces are made here from the shipped pictures in the
// working directory, and go when the run ends.
int Run(const Counts& counts, const std::wstring& quendril, const std::wstring& minimal) {
    bench::ScratchFolder large, huge;
    if (!bench::MakeLargePieceFolder(large, LARGE_PIECE_SIZE) ||
        !bench::MakeLargePieceFolder(huge, counts.hugePieceSize)) {
        bench::PrintFailure("the large piece pictures could not be made");
        return 1;
    }
    std::vector<Subject> subjects = {
        Quendril("quendril", quendril, Folder(quendril)),
        Quendril(Square(LARGE_PIECE_SIZE), quendril, large.Path()),
        Quendril(Square(counts.hugePieceSize), quendril, huge.Path()),
        Minimal(minimal),
    };
    return RunAll(counts, subjects);
}

}  // namespace

// Usage: quendril_bench_screen [--quick] [QUENDRIL_EXE [MINIMAL_EXE]]
// Without paths it takes the build's: ..\app\quendril.exe and the minimal
// program beside this one.
int wmain(int argc, wchar_t** argv) {
    int next = 1;
    bool quick = argc > next && std::wcscmp(argv[next], L"--quick") == 0;
    next += quick ? 1 : 0;
    std::wstring here = OwnFolder();
    std::wstring quendril = argc > next ? argv[next] : here + L"\\..\\app\\quendril.exe";
    std::wstring minimal = argc > next + 1 ? argv[next + 1] : here + L"\\quendril_minimal.exe";
    return Run(quick ? QUICK : FULL, quendril, minimal);
}
