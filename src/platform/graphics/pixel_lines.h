#pragma once
// One-pixel lines as GDI draws them: every pixel from the start point up to,
// not including, the end point, in runs that the caller fills as rectangles,
// so that the result is exact on any device and never antialiased.
#include <cstdint>
#include <functional>
#include <span>

#include "platform/graphics/types.h"

namespace pelagon {

// The on/off lengths of a cosmetic dash style, in pixels; empty for solid.
using TDashPattern = std::span<const uint8_t>;

// Where the dash pattern stands; kept across the segments of one figure.
struct TDashState {
    TDashPattern Pattern;
    uint64_t Position = 0;  // pixels drawn or skipped since the pattern began
    bool On() const;
    void Advance(uint64_t pixels = 1) { Position += pixels; }
};

// A run of pixels: Length pixels rightwards (Horizontal) or downwards from (X, Y).
struct TPixelRun {
    int32_t X = 0;
    int32_t Y = 0;
    int32_t Length = 0;
    bool Horizontal = true;
};

using TRunSink = std::function<void(const TPixelRun&)>;

// Emits the pixels of the line from a to b, b excluded; a line of no length has no pixel.
// Only the steps whose major coordinate lies in visible are walked (the pixels
// chosen stay those of the whole line), so that far-away points cost nothing.
void RasterizeLine(TPoint a, TPoint b, TDashState& dash, const TRunSink& sink,
                   const TRect& visible);

}  // namespace pelagon
