// Long use: many presses, each followed by its paint, on the real window.
// The board must stay what the presses made it, the memory must not grow,
// and presses on every grid line and the client area's corners must reach
// the block they lie on and no other.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "tests/e2e/expected.h"
#include "tests/e2e/scene.h"
#include "tests/e2e/session.h"

namespace e2e {
namespace {

constexpr int LONG_USE_PRESSES = 20000;
constexpr unsigned LONG_USE_SEED = 20261222;
constexpr int CHECK_EVERY = 1000;
// Presses before the memory baseline is taken: heaps and caches settle first.
constexpr int WARM_UP_PRESSES = 500;
// A paint that leaked its off-screen bitmap would lose 1.4 MB each time.
constexpr SIZE_T PRIVATE_BYTES_BOUND = 4 * 1024 * 1024;
constexpr DWORD GDI_OBJECTS_BOUND = 16;

// The invariants a person can see: at most one marked block, a fill only
// under the marked block, and the 32 pieces each on a block of its own.
std::string CheckInvariants(const Position& seen) {
    std::string problems;
    if (seen.outlines > 1) {
        problems += std::to_string(seen.outlines) + " blocks are outlined; ";
    }
    if (seen.fills > seen.outlines) {
        problems += "a fill without its outline; ";
    }
    std::map<std::wstring, int> counts;
    for (const auto& row : seen.pieces) {
        for (const std::wstring& piece : row) {
            if (!piece.empty()) {
                ++counts[piece];
            }
        }
    }
    std::map<std::wstring, int> start;
    for (const auto& row : StartingPosition().pieces) {
        for (const std::wstring& piece : row) {
            if (!piece.empty()) {
                ++start[piece];
            }
        }
    }
    if (counts != start) {
        problems += "the pieces are not the 32 of the start; ";
    }
    return problems;
}

// Presses one point, keeps the expectation in step and waits for the paint.
class Driven {
public:
    explicit Driven(Session& session) : session_(session) {}

    ::testing::AssertionResult Press(POINT at) {
        session_.Press(at.x, at.y);
        expected_.Press(at.x, at.y);
        ++presses_;
        if (!session_.Settle()) {
            return ::testing::AssertionFailure()
                   << "no answer after press " << presses_ << ": " << session_.State();
        }
        return ::testing::AssertionSuccess();
    }

    // The screen shows what the presses so far should have made of the board.
    ::testing::AssertionResult ScreenAsExpected(POINT lastPress) {
        const Position want = expected_.View();
        if (session_.WaitForClient([&](const Capture& c) { return ReadPosition(c) == want; })) {
            return ::testing::AssertionSuccess();
        }
        const Position seen = ReadPosition(session_.LastClient());
        return ::testing::AssertionFailure()
               << "after press " << presses_ << " at (" << lastPress.x << ", " << lastPress.y
               << ")\nexpected" << Describe(want) << "\nseen" << Describe(seen) << "\n"
               << CheckInvariants(seen);
    }

private:
    Session& session_;
    ExpectedBoard expected_;
    int presses_ = 0;
};

TEST(LongUse, TwentyThousandRandomPressesKeepBoardAndMemory) {
    Session session;
    ASSERT_NE(session.WaitForMainWindow(), nullptr);
    const Capture first = session.Client();
    std::mt19937 random(LONG_USE_SEED);
    std::uniform_int_distribution<int> anyX(0, first.Width() - 1);
    std::uniform_int_distribution<int> anyY(0, first.Height() - 1);
    Driven driven(session);

    SIZE_T baseline = 0;
    SIZE_T highest = 0;
    DWORD gdiBaseline = 0;
    const ULONGLONG started = GetTickCount64();
    for (int i = 1; i <= LONG_USE_PRESSES; ++i) {
        const POINT at = {anyX(random), anyY(random)};
        ASSERT_TRUE(driven.Press(at));
        if (i == WARM_UP_PRESSES) {
            baseline = session.Program().PrivateBytes();
            gdiBaseline = session.Program().GdiObjects();
            // A reading of 0 would leave the bound below nothing to hold.
            ASSERT_GT(baseline, 0u) << "the program's private bytes cannot be read";
        }
        if (i % CHECK_EVERY == 0) {
            ASSERT_TRUE(driven.ScreenAsExpected(at));
            highest = std::max(highest, session.Program().PrivateBytes());
            // Stop early: a leak per paint would soon take the machine's memory.
            ASSERT_LE(highest, baseline + PRIVATE_BYTES_BOUND)
                << "private bytes grew by " << (highest - baseline) / 1024 << " KiB by press " << i;
        }
    }
    const double seconds = (GetTickCount64() - started) / 1000.0;
    std::printf("%d presses in %.1f s (%.2f ms each); private bytes %zu KiB after warm-up, "
                "highest %zu KiB\n",
                LONG_USE_PRESSES, seconds, 1000.0 * seconds / LONG_USE_PRESSES, baseline / 1024,
                highest / 1024);

    EXPECT_EQ(CheckInvariants(ReadPosition(session.Client())), "");
    // Wine does not count GDI objects (it answers 0); Windows does.
    if (gdiBaseline > 0) {
        EXPECT_LE(session.Program().GdiObjects(), gdiBaseline + GDI_OBJECTS_BOUND);
    }
    qdriver::PressKeys({VK_MENU, VK_F4});
    EXPECT_EQ(session.WaitForExitCode(), 0u);
}

// Every point where grid lines cross, every line at the middle of each
// block's side, the lines just outside the grid, and the client area's
// corners. A press at client (65535, 65535), which the window's 16-bit
// coordinates could name, cannot be made with the mouse: the pointer
// stays on the screen, and outside the client area a press is the frame's.
// The farthest reachable one is the client area's last pixel.
std::vector<POINT> EdgePoints(const Capture& client) {
    std::vector<POINT> points = {{0, 0}, {client.Width() - 1, 0}, {0, client.Height() - 1},
                                 {client.Width() - 1, client.Height() - 1}};
    for (int i = 0; i <= GRID; ++i) {
        for (int j = 0; j <= GRID; ++j) {
            points.push_back({GRID_LEFT + SQUARE * i, GRID_TOP + SQUARE * j});
        }
    }
    for (int line = 0; line <= GRID; ++line) {
        for (int block = 0; block < GRID; ++block) {
            const int middle = SQUARE * block + SQUARE / 2;
            points.push_back({GRID_LEFT + SQUARE * line, GRID_TOP + middle});
            points.push_back({GRID_LEFT + middle, GRID_TOP + SQUARE * line});
        }
    }
    for (int block = 0; block < GRID; ++block) {
        const int middle = SQUARE * block + SQUARE / 2;
        points.push_back({GRID_LEFT - 1, GRID_TOP + middle});
        points.push_back({GRID_LEFT + middle, GRID_TOP - 1});
    }
    return points;
}

TEST(LongUse, PressesOnEveryGridLineReachTheBlockAfterIt) {
    Session session;
    ASSERT_NE(session.WaitForMainWindow(), nullptr);
    Driven driven(session);
    for (const POINT& at : EdgePoints(session.Client())) {
        ASSERT_TRUE(driven.Press(at));
        ASSERT_TRUE(driven.ScreenAsExpected(at));
    }
}

}  // namespace
}  // namespace e2e
