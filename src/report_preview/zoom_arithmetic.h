#pragma once
// The preview's zoom arithmetic, apart from the controls so that its rounding
// can be checked on its own: extended precision, nearest whole number with
// halves to even.
#include <cstdint>
#include <optional>

namespace pelagon::zoom {

inline constexpr int32_t kMinZoom = 2;
inline constexpr int32_t kMaxZoom = 2000;
// The page image is this much wider and higher than the page: frame and shadow.
inline constexpr int32_t kImageMargin = 4;
inline constexpr int32_t kWholePageFill = 95;
inline constexpr int32_t kPageWidthFillWithPrinter = 90;
inline constexpr int32_t kPageWidthFillWithoutPrinter = 95;

bool InRange(int32_t zoom);

// nearest(controlExtent / pageExtent * fill). Nothing when the page extent is 0
// or the quotient is no 32-bit number: the caller keeps its zoom then.
std::optional<int32_t> FitZoom(int32_t controlExtent, long double pageExtent, int32_t fill);

// The image extent for a page measured in millimetres at one pixel per
// millimetre at zoom 100 (the sheet shown while no printer is bound).
int32_t ImageExtentWithoutPrinter(long double pageMm, int32_t zoom);

// Where an image starts inside the control: centred when it is smaller, else 0.
int32_t CentredOffset(int32_t controlExtent, int32_t imageExtent);

}  // namespace pelagon::zoom
