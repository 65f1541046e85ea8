// The figures measured from outside: the built quendril.exe with each piece
// set, the minimal program making the same picture loads in the same folder
// and the one decoding each of the 13 files once (start-up's yardsticks), and
// the minimal program alone are started in turn
// as separate processes on one virtual desktop, and the benchmark watches the
// screen. Start-up runs from process creation until the first paint shows;
// memory is read right after; then real clicks go in through SendInput and
// each one is timed until its pixels change.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/picture_sets.h"
#include "bench/timing.h"
#include "tests/driver/driver.h"
#include "tests/support/screen.h"

namespace {

using bench::Now;
using support::OpaquePixel;
using bench::Samples;

struct Counts {
    bool quick;
    int rounds;          // starts of each program, after one warm-up start each
    int pressesPerRound;
};

const Counts FULL = {false, 10, 6};
const Counts QUICK = {true, 1, 2};

// Goals, reported and never failed on.
constexpr double PRESS_GOAL = 1.50;                  // against the minimal program
constexpr double PRESS_FRAME_GOAL_MS = 1000.0 / 60;  // within one 60 Hz frame
constexpr double LARGE_PIECES_PRESS_GOAL = 1.10;     // against the shipped set
constexpr double MEMORY_GOAL_MB = 8.0;               // beyond the minimal program
constexpr double LARGE_PIECES_MEMORY_GOAL_MB = 2.0;  // beyond the shipped set
// Start-up against the minimal program decoding each of the 13 files once:
// all that start-up may add to decoding its files. With the shipped pictures
// a tenth; with large ones, whose copies take time of their own, a few
// seconds beyond the decode.
constexpr double DECODES_START_UP_GOAL = 1.10;
constexpr double DECODES_START_UP_EXTRA_GOAL_MS = 3000.0;

// Generous: a program that decodes 32 pictures of 4096 x 4096 pixels needs
// seconds for them, and one that scaled them on every paint would need
// seconds for each press.
constexpr DWORD START_TIMEOUT_MS = 60000;
constexpr DWORD PRESS_TIMEOUT_MS = 10000;
constexpr DWORD EXIT_TIMEOUT_MS = 5000;
// Before a click: lets the hover and any late flush of the screen settle, so
// the click is timed from a quiet screen.
constexpr DWORD QUIET_BEFORE_PRESS_MS = 40;
// Before a start: straight after a program that ended moments after its own
// start (as the yardsticks do, having no presses), a start took about 40 ms
// longer, all of it before its first picture was read. Every start waits
// alike, so that none pays for the one before it.
constexpr DWORD QUIET_BEFORE_START_MS = 300;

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
    int presses;  // in each round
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
    std::vector<double> pressMs;
};

struct Results {
    Samples startupMs, workingSetMb, privateMb, pressMs;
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
Subject Quendril(const std::string& name, const std::wstring& exe, const std::wstring& folder,
                 int presses) {
    return {name, exe, folder, L"Quendril",
            {{5, 5, OpaquePixel(232, 227, 244)},
             {25, 15, OpaquePixel(30, 153, 67)},
             {65, 40, OpaquePixel(255, 0, 0)}},
            presses};
}

// The minimal program (its yardstick build too) fills its client area with
// this colour first.
Subject Minimal(const std::string& name, const std::wstring& exe, const std::wstring& folder,
                int presses) {
    const std::uint32_t fill = OpaquePixel(40, 90, 200);
    return {name, exe, folder, L"Quendril minimal", {{5, 5, fill}, {25, 15, fill}, {65, 40, fill}},
            presses};
}

// Polls without sleeping: a sleep would round the figure up to the
// scheduler's tick.
HWND WaitForWindow(const qdriver::Process& process, const std::wstring& title, double deadline) {
    while (Now() < deadline && process.Running()) {
        HWND window = process.VisibleWindow(title);
        if (window != nullptr) {
            return window;
        }
    }
    return nullptr;
}

bool ProbesMatch(const support::ScreenArea& watch, const Subject& subject) {
    for (const Probe& probe : subject.probes) {
        if (watch.At(probe.x - PROBE_WATCH.left, probe.y - PROBE_WATCH.top) != probe.colour) {
            return false;
        }
    }
    return true;
}

bool WaitForFirstPaint(HWND window, const Subject& subject, double deadline) {
    support::ScreenArea watch(qdriver::ClientToScreenRect(window, PROBE_WATCH));
    while (Now() < deadline) {
        watch.Read();
        if (ProbesMatch(watch, subject)) {
            return true;
        }
    }
    return false;
}

// Milliseconds from the click until the watched square differs on the
// screen, or a negative value when it never did.
double TimedPress(HWND window) {
    support::ScreenArea watch(qdriver::ClientToScreenRect(window, PRESS_WATCH));
    POINT target = qdriver::ClientToScreenPoint(window, PRESS_POINT.x, PRESS_POINT.y);
    qdriver::MoveTo(target);
    Sleep(QUIET_BEFORE_PRESS_MS);
    watch.Read();
    const support::Pixels before = watch.Pixels();
    double start = Now();
    qdriver::Click(target);
    double deadline = start + PRESS_TIMEOUT_MS / 1000.0;
    while (Now() < deadline) {
        watch.Read();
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

void MeasureMemory(const qdriver::Process& process, HWND window, Round& round) {
    qdriver::Sync(window, 2000);
    round.workingSetMb = process.WorkingSet() / 1048576.0;
    round.privateMb = process.PrivateBytes() / 1048576.0;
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
    Sleep(QUIET_BEFORE_START_MS);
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

std::string MbChange(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%+.1f MB", value);
    return buffer;
}

std::string Ms(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%.1f ms", value);
    return buffer;
}

std::string MemoryGoal(double workingSet, double privateBytes, double goal) {
    bool met = workingSet <= goal && privateBytes <= goal;
    char text[64];
    std::snprintf(text, sizeof(text), "goal at most %+.1f MB each: %s", goal,
                  met ? "met" : "not met");
    return text;
}

std::string Memory(const std::string& name, const Results& r) {
    return name + " working set " + bench::Summary(r.workingSetMb, "MB", "starts", 1) +
           ", private " + bench::Summary(r.privateMb, "MB", "starts", 1);
}

// Memory beyond `base`, against a goal.
std::string MemoryBeyond(const Results& r, const Results& base, double goal) {
    double workingSet = r.workingSetMb.Median() - base.workingSetMb.Median();
    double privateBytes = r.privateMb.Median() - base.privateMb.Median();
    return "working set " + MbChange(workingSet) + ", private " + MbChange(privateBytes) + ", " +
           MemoryGoal(workingSet, privateBytes, goal);
}

// What Run measured, by subject.
struct Measured {
    std::vector<bench::PieceSet> sets;
    std::vector<Results> quendril;   // by set
    std::vector<Results> yardstick;  // by set: the minimal program with the same loads
    std::vector<Results> decodes;    // by set: the minimal program decoding each file once
    Results minimal;
};

void ReportPresses(const Measured& m) {
    const Results& shipped = m.quendril.front();
    double median = shipped.pressMs.Median();
    double minimal = m.minimal.pressMs.Median();
    bench::PrintLine("Press to screen: quendril " +
                     bench::Summary(shipped.pressMs, "ms", "presses", 2) + "; minimal " +
                     bench::Summary(m.minimal.pressMs, "ms", "presses", 2) + "; quendril/minimal " +
                     bench::Ratio(median, minimal) + ", " +
                     bench::RatioGoal(median, minimal, PRESS_GOAL) +
                     "; quendril within one 60 Hz frame, " +
                     bench::ValueGoal(median, PRESS_FRAME_GOAL_MS, "ms", 1));
    std::string large;
    for (size_t i = 1; i < m.sets.size(); ++i) {
        const Results& r = m.quendril[i];
        large += (i > 1 ? "; " : "") + m.sets[i].name + " " +
                 bench::Summary(r.pressMs, "ms", "presses", 2) + ", vs the shipped set " +
                 bench::Ratio(r.pressMs.Median(), median) + ", " +
                 bench::RatioGoal(r.pressMs.Median(), median, LARGE_PIECES_PRESS_GOAL);
    }
    bench::PrintLine("Press to screen with large piece pictures: " + large);
}

std::string DecodesGoal(double quendrilMs, double decodesMs, bool shipped) {
    if (shipped) {
        return bench::RatioGoal(quendrilMs, decodesMs, DECODES_START_UP_GOAL);
    }
    return "quendril-that " + Ms(quendrilMs - decodesMs) + ", " +
           bench::ValueGoal(quendrilMs - decodesMs, DECODES_START_UP_EXTRA_GOAL_MS, "ms", 0);
}

void ReportStartUps(const Measured& m) {
    for (size_t i = 0; i < m.sets.size(); ++i) {
        const Samples& quendril = m.quendril[i].startupMs;
        const Samples& yardstick = m.yardstick[i].startupMs;
        const Samples& decodes = m.decodes[i].startupMs;
        const bool shipped = i == 0;
        bench::PrintLine(
            "Start-up with the " + m.sets[i].name + " pieces: quendril " +
            bench::Summary(quendril, "ms", "starts", 1) +
            "; the minimal program making the same 33 picture loads " +
            bench::Summary(yardstick, "ms", "starts", 1) + "; quendril/that " +
            bench::Ratio(quendril.Median(), yardstick.Median()) + ", " +
            bench::RatioGoal(quendril.Median(), yardstick.Median(), m.sets[i].startUpGoal) +
            "; the minimal program decoding each of the 13 files once " +
            bench::Summary(decodes, "ms", "starts", 1) + "; quendril/that " +
            bench::Ratio(quendril.Median(), decodes.Median()) + ", " +
            DecodesGoal(quendril.Median(), decodes.Median(), shipped) +
            "; the minimal program alone " +
            (shipped ? bench::Summary(m.minimal.startupMs, "ms", "starts", 1)
                     : "median " + Ms(m.minimal.startupMs.Median())) +
            ", quendril/it " + bench::Ratio(quendril.Median(), m.minimal.startupMs.Median()));
    }
}

void ReportMemory(const Measured& m) {
    const Results& shipped = m.quendril.front();
    bench::PrintLine("Memory after start-up: " + Memory("quendril", shipped) + "; " +
                     Memory("minimal", m.minimal) + "; quendril - minimal: " +
                     MemoryBeyond(shipped, m.minimal, MEMORY_GOAL_MB));
    std::string large;
    for (size_t i = 1; i < m.sets.size(); ++i) {
        large += (i > 1 ? "; " : "") + Memory(m.sets[i].name, m.quendril[i]) +
                 "; vs the shipped set: " + MemoryBeyond(m.quendril[i], shipped,
                                                         LARGE_PIECES_MEMORY_GOAL_MB);
    }
    bench::PrintLine("Memory after start-up with large piece pictures: " + large);
}

// One warm-up start of each, then the programs take turns, so a slow spell
// of the machine falls on all of them alike; each round starts with the next
// one, and every other round goes round the list the other way, so that each
// program follows the one before it in one round and the one after it in the
// next. Where each followed the same one every time, the 13 decodes of the
// 4096-px pieces always came right after the 33 loads, a program that gives
// back more than 2 GB as it ends: a start straight after it took about 2 %
// longer. Every start also first waits for a quiet machine.
bool RunRounds(const Counts& counts, const std::vector<Subject>& subjects,
               std::vector<Results>& results) {
    qdriver::Desktop desktop(L"QuendrilBench", 1024, 768);
    for (const Subject& subject : subjects) {
        if (!Check(subject, RunRound(subject, desktop, std::min(subject.presses, 1)))) {
            return false;
        }
    }
    results.assign(subjects.size(), Results());
    for (int i = 0; i < counts.rounds; ++i) {
        for (size_t turn = 0; turn < subjects.size(); ++turn) {
            const size_t n = subjects.size();
            const size_t s = i % 2 == 0 ? (i + turn) % n : (i + n - turn) % n;
            Round round = RunRound(subjects[s], desktop, subjects[s].presses);
            if (!Check(subjects[s], round)) {
                return false;
            }
            Add(results[s], round);
        }
    }
    return true;
}

// The programs to start, by path.
struct Programs {
    std::wstring quendril;
    std::wstring minimal;
    std::wstring yardstick;  // the minimal program making Quendril's 33 loads
    std::wstring decodes;    // the minimal program decoding each of the 13 files once
};

// Quendril and the yardsticks start in each piece set's own scratch folder;
// the folders go when the run ends.
int Run(const Counts& counts, const Programs& programs) {
    std::vector<std::unique_ptr<bench::GatheredSet>> sets;
    if (!bench::GatherPieceSets(counts.quick, sets)) {
        bench::PrintFailure("the piece sets could not be gathered");
        return 1;
    }
    std::vector<Subject> subjects;
    for (const std::unique_ptr<bench::GatheredSet>& set : sets) {
        const std::string& name = set->pieces.name;
        subjects.push_back(
            Quendril(name, programs.quendril, set->folder.Path(), counts.pressesPerRound));
        // The yardsticks' presses are the minimal program's: they are not timed.
        subjects.push_back(Minimal("minimal making the " + name + " loads", programs.yardstick,
                                   set->folder.Path(), 0));
        subjects.push_back(Minimal("minimal decoding the " + name + " files once",
                                   programs.decodes, set->folder.Path(), 0));
    }
    subjects.push_back(Minimal("minimal", programs.minimal, Folder(programs.minimal),
                               counts.pressesPerRound));
    std::vector<Results> results;
    if (!RunRounds(counts, subjects, results)) {
        return 1;
    }
    Measured m;
    for (size_t i = 0; i < sets.size(); ++i) {
        m.sets.push_back(sets[i]->pieces);
        m.quendril.push_back(results[3 * i]);
        m.yardstick.push_back(results[3 * i + 1]);
        m.decodes.push_back(results[3 * i + 2]);
    }
    m.minimal = results.back();
    ReportPresses(m);
    ReportStartUps(m);
    ReportMemory(m);
    return 0;
}

}  // namespace

// Usage: quendril_bench_screen [--quick]
//            [QUENDRIL_EXE [MINIMAL_EXE [YARDSTICK_EXE [DECODES_EXE]]]]
// Without paths it takes the build's: ..\app\quendril.exe, and the minimal
// program and its builds with the picture loads beside this one.
int wmain(int argc, wchar_t** argv) {
    int next = 1;
    bool quick = argc > next && std::wcscmp(argv[next], L"--quick") == 0;
    next += quick ? 1 : 0;
    const std::wstring here = OwnFolder();
    auto path = [&](int i, const wchar_t* built) {
        return argc > next + i ? std::wstring(argv[next + i]) : here + built;
    };
    const Programs programs = {path(0, L"\\..\\app\\quendril.exe"),
                               path(1, L"\\quendril_minimal.exe"),
                               path(2, L"\\quendril_minimal_loads.exe"),
                               path(3, L"\\quendril_minimal_decodes.exe")};
    return Run(quick ? QUICK : FULL, programs);
}
