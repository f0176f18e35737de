/*
 * Builds the matrix that mirrors a right-to-left picture, swaps text alignment to match it, and
 * reverses bitmap axes where a blit needs it. SetLayout stores the layout bits in the device
 * context, and MirrorBlt later reads them there.
 */
#include "platform/emf/emf_layout.h"

#include "platform/emf/emf_player.h"

namespace pelagon::emf {

QTransform LayoutMirror(const TEmfHeader& header) {
    long double left = header.Frame.Left * header.PixelsPerFrameUnitX();
    long double right = header.Frame.Right * header.PixelsPerFrameUnitX();
    if (!(right > left)) {
        left = header.Bounds.Left;
        // Bounds are inclusive, so 0 to 99 has its edge at 100 and x = 10 mirrors to 90.
        right = static_cast<long double>(header.Bounds.Right) + 1;
    }
    return QTransform(-1, 0, 0, 1, static_cast<double>(left + right), 0);
}

uint32_t MirroredTextAlign(uint32_t align) {
    switch (align & TA_HORZ_MASK) {
        case TA_LEFT:
            return (align & ~uint32_t{TA_HORZ_MASK}) | TA_RIGHT;
        case TA_RIGHT:
            return (align & ~uint32_t{TA_HORZ_MASK}) | TA_LEFT;
        default:
            return align;
    }
}

void TEmfPlayer::SetLayout(const TEmfRecordReader& r) {
    dc_.Layout = r.U32(8) & (LAYOUT_RTL | LAYOUT_BITMAPORIENTATIONPRESERVED);
    TransformChanged();
}

void TEmfPlayer::MirrorBlt(bool deviceExtent, QPointF& origin, QPointF& axisX) const {
    if ((dc_.Layout & LAYOUT_RTL) == 0) {
        return;
    }
    if (deviceExtent) {
        axisX = -axisX;  // a device-sized extent did not pass through the mirror
    }
    if ((dc_.Layout & LAYOUT_BITMAPORIENTATIONPRESERVED) != 0) {
        // Start from the other end of the axis: origin 10 with axis -4 becomes origin 6 with axis
        // 4, the same span unflipped.
        origin += axisX;
        axisX = -axisX;
    }
}

}  // namespace pelagon::emf
