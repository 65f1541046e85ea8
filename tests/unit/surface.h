#pragma once
// Off-screen and on-screen pixels for the scene and window tests.
#include <cstdint>
#include <vector>

#include "graphics/graphics.h"
#include "tests/support/gdi.h"
#include "tests/support/pixels.h"

class Game;

namespace testing_support {

// The client area of the fixed-size main window: its outer size less the
// frame, the caption and the menu bar, as the platform measures them.
SIZE MainClientSize();

// A 32-bit top-down bitmap in a memory device context: the scene is drawn on
// it the way the paint draws, through a Gdiplus::Graphics on the context.
class Surface {
public:
    // What a surface holds where nothing was drawn.
    static constexpr uint32_t UNTOUCHED = 0xFF010203;

    Surface(int width, int height);
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    void Draw(const Game& game);
    // Draws the way the paint does, into a bitmap compatible with the given
    // device context, and copies the result here.
    void DrawCompatibleWith(const Game& game, HDC hdcLike);
    // Copies a screen rectangle of the surface's size, origin at (x, y).
    void CaptureScreen(int x, int y);
    // The device bitmap has no alpha channel of its own: pixels read opaque.
    uint32_t At(int x, int y) const;
    support::Pixels Pixels() const;

private:
    int width_;
    int height_;
    support::Bitmap bitmap_;
    support::MemoryDc memory_;  // after the bitmap: it goes first
    uint32_t* pixels_;
};

// The scene's colours, as a surface reads them.
constexpr uint32_t LAVENDER = 0xFFE8E3F4;  // the background
constexpr uint32_t GREEN = 0xFF1E9943;
constexpr uint32_t RED = 0xFFFF0000;
constexpr uint32_t YELLOW = 0xFFFFFF00;

// A pixel the scene must hold, and what it stands for.
struct Sample {
    const char* what;
    int x;
    int y;
    uint32_t colour;
};

// Each sample's pixel is its colour.
void ExpectSamples(const Surface& surface, const std::vector<Sample>& samples);

}  // namespace testing_support
