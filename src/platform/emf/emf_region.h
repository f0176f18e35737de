#pragma once
// RGNDATA: a header and a list of rectangles in device pixels.
#include <QRegion>
#include <cstdint>

#include "platform/emf/emf_reader.h"

namespace pelagon::emf {

// The region of the RGNDATA of size bytes at offset; throws EEmfBadRecord when the
// rectangle count disagrees with the size or the data leaves the record.
// Inverted and empty rectangles add nothing.
QRegion ReadRegion(const TEmfRecordReader& r, uint64_t offset, uint64_t size, uint64_t maxRects);

// The union of rects, built pairwise so that many rectangles stay cheap.
QRegion UniteRects(std::vector<QRect>& rects);

}  // namespace pelagon::emf
