#pragma once
// Right-to-left layout (EMR_SETLAYOUT): the picture is mirrored left to right,
// text stays readable, bitmaps are mirrored unless their orientation is kept.
#include <QTransform>
#include <cstdint>

#include "platform/emf/emf_header.h"

namespace pelagon::emf {

enum : uint32_t { LAYOUT_RTL = 0x1, LAYOUT_BITMAPORIENTATIONPRESERVED = 0x8 };

// The mirror of reference-device pixels about the middle of the picture's frame
// (its bounds when the frame has no width).
QTransform LayoutMirror(const TEmfHeader& header);

// The text alignment that puts a run where the mirror of its left-to-right box
// lies: left and right swap, centre stays.
uint32_t MirroredTextAlign(uint32_t align);

}  // namespace pelagon::emf
