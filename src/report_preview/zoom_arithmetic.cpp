/*
 * Pure arithmetic without shared state that turns control and page extents into zoom values, image
 * extents and offsets.
 */
#include "report_preview/zoom_arithmetic.h"

#include <cmath>
#include <limits>

namespace pelagon::zoom {

bool InRange(int32_t zoom) {
    return zoom >= kMinZoom && zoom <= kMaxZoom;
}

std::optional<int32_t> FitZoom(int32_t controlExtent, long double pageExtent, int32_t fill) {
    if (pageExtent == 0.0L) {
        return std::nullopt;
    }
    // A control of 800 over a page of 1000 with fill 95 gives 0.8 * 95 = 76. The result is not
    // clamped to the zoom range; InRange is a separate test.
    const long double value =
        std::nearbyint(static_cast<long double>(controlExtent) / pageExtent * fill);
    // A negative page extent or a huge control must not overflow the cast.
    if (!std::isfinite(value) || value < std::numeric_limits<int32_t>::min() ||
        value > std::numeric_limits<int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<int32_t>(value);
}

int32_t ImageExtentWithoutPrinter(long double pageMm, int32_t zoom) {
    return static_cast<int32_t>(std::nearbyint(pageMm / 100.0L * zoom)) + kImageMargin;
}

int32_t CentredOffset(int32_t controlExtent, int32_t imageExtent) {
    // An odd gap rounds down: 500 and 301 give 99.
    return imageExtent < controlExtent ? (controlExtent - imageExtent) / 2 : 0;
}

}  // namespace pelagon::zoom
