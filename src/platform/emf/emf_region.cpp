/*
 * Decodes a counted list of rectangles from a record into one QRegion. ReadRegion checks the
 * header and the count before it reserves memory or reads a rectangle, then leaves the merging to
 * UniteRects. A list with no usable rectangle gives an empty region.
 */
#include "platform/emf/emf_region.h"

#include <algorithm>
#include <vector>

namespace pelagon::emf {

namespace {

constexpr uint64_t kRgnHeaderSize = 32;
constexpr uint32_t kRdhRectangles = 1;

}  // namespace

QRegion UniteRects(std::vector<QRect>& rects) {
    std::vector<QRegion> level;
    level.reserve(rects.size());
    for (const QRect& rect : rects) {
        level.emplace_back(rect);
    }
    while (level.size() > 1) {
        std::vector<QRegion> next;
        next.reserve(level.size() / 2 + 1);
        // Neighbours are joined in pairs and an odd last one moves up unchanged, so 5 regions
        // become 3, then 2, then 1.
        for (size_t i = 0; i + 1 < level.size(); i += 2) {
            next.push_back(level[i].united(level[i + 1]));
        }
        if (level.size() % 2 == 1) {
            next.push_back(level.back());
        }
        level.swap(next);
    }
    return level.empty() ? QRegion() : level[0];
}

QRegion ReadRegion(const TEmfRecordReader& r, uint64_t offset, uint64_t size, uint64_t maxRects) {
    r.Require(offset, size);
    if (size < kRgnHeaderSize || r.U32(offset) != kRgnHeaderSize ||
        r.U32(offset + 4) != kRdhRectangles) {
        throw EEmfBadRecord{};
    }
    const uint32_t count = r.U32(offset + 8);
    // size is at least 32 by now, so the subtraction cannot wrap. With size 64 two rectangles fit
    // and a count of 3 is refused.
    if (count > maxRects || uint64_t{count} * 16 > size - kRgnHeaderSize) {
        throw EEmfBadRecord{};
    }
    std::vector<QRect> rects;
    rects.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const TEmfRectL e = r.RectL(offset + kRgnHeaderSize + 16 * uint64_t{i});
        // The difference of two int32_t values can need 33 bits. Right and Bottom are exclusive:
        // 10 to 30 is a width of 20.
        const int64_t w = int64_t{e.Right} - e.Left;
        const int64_t h = int64_t{e.Bottom} - e.Top;
        if (w <= 0 || h <= 0 || w > INT32_MAX || h > INT32_MAX) {
            continue;
        }
        rects.emplace_back(e.Left, e.Top, static_cast<int>(w), static_cast<int>(h));
    }
    return UniteRects(rects);
}

}  // namespace pelagon::emf
