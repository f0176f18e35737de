#pragma once
// Point arrays of the EMF+ records and paths: 32-bit floats, 16-bit integers
// (the C flag) or deltas of 7 or 15 bits from the point before (the P flag).
#include <QPointF>
#include <cstdint>
#include <vector>

#include "platform/emf/emf_reader.h"

namespace pelagon::emf::plus {

// count points at offset; end receives the offset after them. Throws EEmfBadRecord
// when they do not fit, are not finite, or count exceeds maxPoints.
std::vector<QPointF> ReadPoints(const TEmfRecordReader& r, uint64_t offset, uint64_t count,
                                uint16_t flags, uint64_t maxPoints, uint64_t* end = nullptr);

}  // namespace pelagon::emf::plus
