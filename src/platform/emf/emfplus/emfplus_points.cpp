/*
 * Decodes the three point encodings into one list of floating-point positions. ReadPoints checks
 * the count against the caller's limit, then against the bytes present, and only then reserves
 * memory. The relative flag is tested first and so wins when both flags are set.
 */
#include "platform/emf/emfplus/emfplus_points.h"

#include <cmath>

#include "platform/emf/emfplus/emfplus_records.h"

namespace pelagon::emf::plus {

namespace {

// One relative coordinate: 7 bits in one byte, or 15 bits in two (high bit set).
double ReadRelative(const TEmfRecordReader& r, uint64_t& at) {
    const uint8_t first = r.U8(at);
    if ((first & 0x80) == 0) {
        ++at;
        // Bit 6 is the sign: 0x7F gives 127 - 128 = -1, and the range is -64 to 63.
        return (first & 0x40) != 0 ? static_cast<int>(first) - 0x80 : first;
    }
    // The high byte comes first here. FF FE gives 0x7FFE, whose bit 14 is set, so 0x7FFE - 0x8000
    // = -2.
    const int value = ((first & 0x7F) << 8) | r.U8(at + 1);
    at += 2;
    return (value & 0x4000) != 0 ? value - 0x8000 : value;
}

}  // namespace

std::vector<QPointF> ReadPoints(const TEmfRecordReader& r, uint64_t offset, uint64_t count,
                                uint16_t flags, uint64_t maxPoints, uint64_t* end) {
    if (count > maxPoints) {
        throw EEmfBadRecord{};
    }
    std::vector<QPointF> points;
    uint64_t at = offset;
    if ((flags & kFlagRelative) != 0) {
        // Every point takes at least two bytes: check before allocating.
        r.RequireArray(offset, count, 2);
        points.reserve(count);
        // The first point is relative to the origin; deltas 5, 3 give x values 5, 8.
        QPointF p(0, 0);
        for (uint64_t i = 0; i < count; ++i) {
            const double dx = ReadRelative(r, at);
            const double dy = ReadRelative(r, at);
            p += QPointF(dx, dy);
            points.push_back(p);
        }
    } else if ((flags & kFlagCompressed) != 0) {
        r.RequireArray(offset, count, 4);
        points.reserve(count);
        for (uint64_t i = 0; i < count; ++i, at += 4) {
            points.emplace_back(r.I16(at), r.I16(at + 2));
        }
    } else {
        r.RequireArray(offset, count, 8);
        points.reserve(count);
        for (uint64_t i = 0; i < count; ++i, at += 8) {
            points.push_back(ReadPointF(r, at));
        }
    }
    if (end != nullptr) {
        *end = at;
    }
    return points;
}

}  // namespace pelagon::emf::plus
