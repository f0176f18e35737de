/*
 * Walks a line step by step along its longer axis and hands the lit pixels to the sink as straight
 * runs. RasterizeLine limits the walk to the visible steps, picks the nearest minor coordinate for
 * each, asks the dash state whether it is on, and merges neighbours into the open run. Hidden
 * steps advance the dash too, so the next segment continues the pattern correctly.
 */
#include "platform/graphics/pixel_lines.h"

#include <algorithm>
#include <cstdlib>

namespace pelagon {

bool TDashState::On() const {
    if (Pattern.empty()) {
        return true;
    }
    uint64_t period = 0;
    for (uint8_t len : Pattern) {
        period += len;
    }
    // With lengths {3, 1}, position 7 becomes 3, passes the first entry and lands in the second,
    // which is off.
    uint64_t at = period == 0 ? 0 : Position % period;
    for (size_t i = 0; i < Pattern.size(); ++i) {
        if (at < Pattern[i]) {
            return i % 2 == 0;
        }
        at -= Pattern[i];
    }
    // Reached only when all lengths are zero; the line is then solid.
    return true;
}

namespace {

// The steps i in [0, steps) whose major coordinate start + i * sign lies in [low, high).
void VisibleSteps(int64_t start, int64_t sign, int64_t steps, int64_t low, int64_t high,
                  int64_t& first, int64_t& end) {
    if (sign > 0) {
        first = std::max<int64_t>(0, low - start);
        end = std::min<int64_t>(steps, high - start);
    } else {
        // Walking down from 10 with high = 8, step 3 is the first inside, at 7.
        first = std::max<int64_t>(0, start - (high - 1));
        end = std::min<int64_t>(steps, start - low + 1);
    }
    // With nothing visible the range becomes empty instead of reversed.
    end = std::max(end, first);
}

}  // namespace

void RasterizeLine(TPoint a, TPoint b, TDashState& dash, const TRunSink& sink,
                   const TRect& visible) {
    const int64_t dx = static_cast<int64_t>(b.X) - a.X;
    const int64_t dy = static_cast<int64_t>(b.Y) - a.Y;
    const int64_t adx = std::llabs(dx);
    const int64_t ady = std::llabs(dy);
    const bool xMajor = adx >= ady;
    const int64_t steps = xMajor ? adx : ady;
    const int64_t minorSpan = xMajor ? ady : adx;
    const int64_t majorSign = (xMajor ? dx : dy) < 0 ? -1 : 1;
    const int64_t minorSign = (xMajor ? dy : dx) < 0 ? -1 : 1;

    int64_t first = 0, end = 0;
    if (xMajor) {
        VisibleSteps(a.X, majorSign, steps, visible.Left, visible.Right, first, end);
    } else {
        VisibleSteps(a.Y, majorSign, steps, visible.Top, visible.Bottom, first, end);
    }
    dash.Advance(static_cast<uint64_t>(first));

    TPixelRun run;
    bool open = false;
    auto flush = [&] {
        if (!open) {
            return;
        }
        // Runs go out from their lowest coordinate, whichever way the line runs.
        TPixelRun out = run;
        // A leftward run from X = 9 with Length 4 goes out from 6.
        if (majorSign < 0) {
            (out.Horizontal ? out.X : out.Y) -= out.Length - 1;
        }
        sink(out);
        open = false;
    };
    // Half-way offsets round away from a: with 4 steps and a minor span of 2, step 1 gives (4 + 4)
    // / 8 = 1. With no steps the range is empty, so nothing divides by zero.
    for (int64_t i = first; i < end; ++i) {
        // The minor offset nearest to the exact line at this major step; the
        // product needs more than 64 bits for lines across the whole range.
        const auto minor =
            static_cast<int64_t>((__int128{2} * i * minorSpan + steps) / (__int128{2} * steps));
        const int64_t major = i * majorSign;
        const int32_t x = static_cast<int32_t>(a.X + (xMajor ? major : minor * minorSign));
        const int32_t y = static_cast<int32_t>(a.Y + (xMajor ? minor * minorSign : major));
        const bool on = dash.On();
        dash.Advance();
        if (!on) {
            flush();
            continue;
        }
        const bool extends = open && (xMajor ? (y == run.Y && x == run.X + run.Length * majorSign)
                                             : (x == run.X && y == run.Y + run.Length * majorSign));
        if (extends) {
            ++run.Length;
            continue;
        }
        flush();
        run = TPixelRun{x, y, 1, xMajor};
        open = true;
    }
    flush();
    // If the line ends before the visible range, end exceeds steps and the difference wraps, but
    // the unsigned sum still comes out right: 50, then 10 - 50, advances by 10.
    dash.Advance(static_cast<uint64_t>(steps - end));
}

}  // namespace pelagon
