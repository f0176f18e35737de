/*
 * Measures a page on a screenshot from pixel colours alone. ProbeSheet limits the search to the
 * part of area that lies on the image, takes the box around the white pixels there as the sheet,
 * and then looks at the lines just outside that box for the frame and the shadow. A last pass over
 * the box counts ink and finds the widest blue run. Without a large enough white box there is no
 * result at all.
 */
#include "sheet_probe.h"

#include <algorithm>

namespace pelagon::e2e {

namespace {

bool IsWhite(QRgb c) {
    return qRed(c) == 255 && qGreen(c) == 255 && qBlue(c) == 255;
}
bool IsBlack(QRgb c) {
    return qRed(c) < 40 && qGreen(c) < 40 && qBlue(c) < 40;
}
// The band colour of the fixture, RGB(40, 90, 200), with room for smoothing.
bool IsBand(QRgb c) {
    return std::abs(qRed(c) - 40) < 30 && std::abs(qGreen(c) - 90) < 30 &&
           std::abs(qBlue(c) - 200) < 30;
}

// The bounding box of the white pixels: the sheet, since nothing else in
// the preview's area is pure white.
std::optional<QRect> WhiteBox(const QImage& screen, const QRect& area) {
    // The box starts inside out, so the first white pixel sets all four sides. Coordinates are
    // never negative after clipping, so right stays -1 only when no white pixel was found.
    int32_t left = area.right() + 1, top = area.bottom() + 1, right = -1, bottom = -1;
    for (int32_t y = area.top(); y <= area.bottom(); ++y) {
        for (int32_t x = area.left(); x <= area.right(); ++x) {
            if (IsWhite(screen.pixel(x, y))) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (right < 0) {
        return std::nullopt;
    }
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

bool ColumnBlack(const QImage& screen, int32_t x, int32_t top, int32_t bottom) {
    for (int32_t y = top; y <= bottom; ++y) {
        if (!IsBlack(screen.pixel(x, y))) {
            return false;
        }
    }
    return true;
}

bool RowBlack(const QImage& screen, int32_t y, int32_t left, int32_t right) {
    for (int32_t x = left; x <= right; ++x) {
        if (!IsBlack(screen.pixel(x, y))) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::optional<SheetProbe> ProbeSheet(const QImage& screen, const QRect& area) {
    // Keeps every pixel() call inside the image. A null image, which Screenshot returns on
    // failure, gives an empty rectangle and so no sheet.
    const QRect clipped = area.intersected(screen.rect());
    std::optional<QRect> box = WhiteBox(screen, clipped);
    // A few white pixels elsewhere would also make a box; under 50 pixels either way it does not
    // count as a page.
    if (!box || box->width() < 50 || box->height() < 50) {
        return std::nullopt;
    }
    SheetProbe probe;
    probe.Sheet = *box;
    const QRect s = *box;
    // The frame needs one pixel left and above; frame and shadow together need three right and
    // below. Without that room both flags stay false, so false can also mean that the sheet
    // reaches the edge of the area.
    const bool inside = s.left() - 1 >= clipped.left() && s.top() - 1 >= clipped.top() &&
                        s.right() + 3 <= clipped.right() && s.bottom() + 3 <= clipped.bottom();
    if (inside) {
        probe.Framed = ColumnBlack(screen, s.left() - 1, s.top(), s.bottom()) &&
                       ColumnBlack(screen, s.right() + 1, s.top(), s.bottom()) &&
                       RowBlack(screen, s.top() - 1, s.left(), s.right()) &&
                       RowBlack(screen, s.bottom() + 1, s.left(), s.right());
        // The shadow is offset by its width, so test away from the corners.
        probe.Shadowed = ColumnBlack(screen, s.right() + 2, s.top() + 4, s.bottom()) &&
                         ColumnBlack(screen, s.right() + 3, s.top() + 4, s.bottom()) &&
                         RowBlack(screen, s.bottom() + 2, s.left() + 4, s.right()) &&
                         RowBlack(screen, s.bottom() + 3, s.left() + 4, s.right());
    }
    for (int32_t y = s.top(); y <= s.bottom(); ++y) {
        int32_t run = 0;
        for (int32_t x = s.left(); x <= s.right(); ++x) {
            const QRgb c = screen.pixel(x, y);
            if (!IsWhite(c)) {
                ++probe.InkPixels;
            }
            // A pixel of another colour ends the run, and each row starts at 0, so BandWidth is
            // the longest unbroken stretch in one row: three blue, one black, two blue gives 3.
            run = IsBand(c) ? run + 1 : 0;
            probe.BandWidth = std::max(probe.BandWidth, run);
        }
    }
    return probe;
}

}  // namespace pelagon::e2e
