#include "platform/graphics/pixel_lines.h"

#include <cstdlib>

namespace pelagon {

bool TDashState::On() const {
    if (Pattern.empty()) {
        return true;
    }
    uint32_t period = 0;
    for (uint8_t len : Pattern) {
        period += len;
    }
    uint32_t at = period == 0 ? 0 : Position % period;
    for (size_t i = 0; i < Pattern.size(); ++i) {
        if (at < Pattern[i]) {
            return i % 2 == 0;
        }
        at -= Pattern[i];
    }
    return true;
}

void TDashState::Advance() {
    ++Position;
}

void RasterizeLine(TPoint a, TPoint b, TDashState& dash, const TRunSink& sink) {
    const int64_t dx = static_cast<int64_t>(b.X) - a.X;
    const int64_t dy = static_cast<int64_t>(b.Y) - a.Y;
    const int64_t adx = std::llabs(dx);
    const int64_t ady = std::llabs(dy);
    const bool xMajor = adx >= ady;
    const int64_t steps = xMajor ? adx : ady;
    const int64_t minorSpan = xMajor ? ady : adx;
    const int64_t majorSign = (xMajor ? dx : dy) < 0 ? -1 : 1;
    const int64_t minorSign = (xMajor ? dy : dx) < 0 ? -1 : 1;

    TPixelRun run;
    bool open = false;
    auto flush = [&] {
        if (!open) {
            return;
        }
        // Runs go out from their lowest coordinate, whichever way the line runs.
        TPixelRun out = run;
        if (majorSign < 0) {
            (out.Horizontal ? out.X : out.Y) -= out.Length - 1;
        }
        sink(out);
        open = false;
    };
    for (int64_t i = 0; i < steps; ++i) {
        // The minor offset nearest to the exact line at this major step.
        const int64_t minor = (2 * i * minorSpan + steps) / (2 * steps);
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
}

}  // namespace pelagon
