/*
 * Turns metafile pens, brushes and binary raster operations into Qt pens, brushes and composition
 * modes. Pens are scaled to whole target pixels first, and that width then decides the cap and
 * which dash table applies. Hatches and monochrome patterns become small images used as textures.
 * Black and white operations are split in two: the colour is fixed while the pen or brush is made,
 * and Rop2Composition then maps them to ordinary painting, so both halves must be used together.
 */
#include "platform/emf/emf_pen_brush.h"

#include <QImage>
#include <QList>
#include <algorithm>
#include <cmath>

namespace pelagon::emf {

namespace {

constexpr int kHatchSize = 8;

QColor Rop2Color(TColor color, uint32_t rop2) {
    if (rop2 == R2_BLACK) {
        return Qt::black;
    }
    if (rop2 == R2_WHITE) {
        return Qt::white;
    }
    return ToQColor(color);
}

// Dash lengths in pixels for one-pixel pens, as GDI draws them on screen.
QList<qreal> CosmeticDashes(uint32_t style) {
    // Values alternate between dash and gap, and an empty list means a solid line, which is what
    // styles without a case get.
    switch (style) {
        case PS_DASH:
            return {18, 6};
        case PS_DOT:
            return {3, 3};
        case PS_DASHDOT:
            return {9, 6, 3, 6};
        case PS_DASHDOTDOT:
            return {9, 3, 3, 3, 3, 3};
        case PS_ALTERNATE:
            return {1, 1};
        default:
            return {};
    }
}

// Dash lengths in pen widths for geometric pens.
QList<qreal> GeometricDashes(uint32_t style) {
    switch (style) {
        case PS_DASH:
            return {3, 1};
        case PS_DOT:
            return {1, 1};
        case PS_DASHDOT:
            return {3, 1, 1, 1};
        case PS_DASHDOTDOT:
            return {3, 1, 1, 1, 1, 1};
        default:
            return {};
    }
}

// Scales each entry by unit into the lengths Qt expects, which count in pen widths, or in pixels
// for a one-pixel pen.
QList<qreal> UserDashes(const TEmfPen& pen, double unit) {
    QList<qreal> dashes;
    double total = 0;
    for (uint32_t entry : pen.UserStyle) {
        // Qt needs positive lengths; a zero entry is a dot as short as the pen allows.
        const double length = std::max(static_cast<double>(entry) * unit, 0.01);
        dashes.push_back(length);
        total += length;
    }
    // Dashes and gaps must pair up, so an odd list is repeated: 4, 2, 1 becomes 4, 2, 1, 4, 2, 1,
    // where the second round swaps dashes and gaps.
    if (dashes.size() % 2 == 1) {
        dashes.append(QList<qreal>(dashes));
    }
    // Entries at or near the minimum give no visible pattern, so the line turns solid. Two zero
    // entries total 0.02 against a limit of 0.04 and are cleared; two entries of one pixel total 2
    // and stay.
    if (total <= 0.02 * static_cast<double>(dashes.size())) {
        dashes.clear();
    }
    return dashes;
}

QImage HatchImage(uint32_t hatch, QRgb ink, QRgb gap) {
    QImage image(kHatchSize, kHatchSize, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < kHatchSize; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < kHatchSize; ++x) {
            bool on = false;
            switch (hatch) {
                case HS_HORIZONTAL:
                    // Rows count downwards, so this is the bottom row of the tile.
                    on = y == kHatchSize - 1;
                    break;
                case HS_VERTICAL:
                    on = x == 0;
                    break;
                case HS_FDIAGONAL:
                    // With y pointing down, this line falls to the right; the other diagonal
                    // starts at x = 7 in row 0 and rises to the right.
                    on = x == y;
                    break;
                case HS_BDIAGONAL:
                    on = x == kHatchSize - 1 - y;
                    break;
                case HS_CROSS:
                    on = x == 0 || y == kHatchSize - 1;
                    break;
                case HS_DIAGCROSS:
                    on = x == y || x == kHatchSize - 1 - y;
                    break;
                default:
                    break;
            }
            row[x] = on ? ink : gap;
        }
    }
    return image;
}

QImage MonoPattern(const QImage& pattern, QRgb zero, QRgb one) {
    // The conversion gives 32-bit pixels whatever the source format, as the row access below
    // needs, and leaves the stored pattern untouched for later use with other colours.
    QImage image = pattern.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Brightness decides the bit: black pixels take the zero colour, white ones the one
            // colour.
            row[x] = qGray(row[x]) < 128 ? zero : one;
        }
    }
    return image;
}

}  // namespace

QColor ToQColor(TColor color) {
    return QColor(GetRValue(color), GetGValue(color), GetBValue(color));
}

QPen MakeTargetPen(const TEmfPen& pen, double penScale, float miterLimit, uint32_t rop2) {
    const uint32_t style = pen.LineStyle();
    if (style == PS_NULL) {
        return QPen(Qt::NoPen);
    }
    QPen q(Rop2Color(pen.Color, rop2));
    // An extended pen that is not geometric is cosmetic whatever its width says.
    const bool cosmetic = pen.Width == 0 || (pen.Extended && !pen.Geometric());
    // Pens are whole pixels wide on the target, as on GDI; a fraction would
    // straddle two rows of pixels with the whole-pixel coordinates we draw at.
    const double width = cosmetic ? 0 : std::nearbyint(std::min(pen.Width * penScale, 1.0e6));
    // Width 3 at scale 0.5 gives 1.5, which rounds to 2 under the default rounding mode; width 1
    // gives 0.5, rounds to 0 and is drawn as one pixel. The finite test catches NaN, which fails
    // the comparison with 1.
    const bool onePixel = width <= 1 || !std::isfinite(width);
    // Qt draws a pen of width 0 one pixel wide under any transform.
    q.setWidthF(onePixel ? 0 : std::min(width, 1.0e6));
    q.setMiterLimit(miterLimit);
    if (pen.Extended) {
        const uint32_t cap = pen.Style & PS_ENDCAP_MASK;
        const uint32_t join = pen.Style & PS_JOIN_MASK;
        q.setCapStyle(cap == PS_ENDCAP_SQUARE ? Qt::SquareCap
                      : cap == PS_ENDCAP_FLAT ? Qt::FlatCap
                                              : Qt::RoundCap);
        q.setJoinStyle(join == PS_JOIN_BEVEL   ? Qt::BevelJoin
                       : join == PS_JOIN_MITER ? Qt::MiterJoin
                                               : Qt::RoundJoin);
    } else {
        q.setCapStyle(Qt::RoundCap);
        q.setJoinStyle(Qt::RoundJoin);
    }
    // This must follow the cap choice above, since it overrides it.
    if (onePixel) {
        // A one-pixel line covers its start and not its end point.
        q.setCapStyle(Qt::FlatCap);
    }
    QList<qreal> dashes;
    // Wide pens measure dashes in pen widths, so an entry of 10 on a pen of width 5 becomes 2.
    // Width cannot be 0 in that division, because such a pen is cosmetic and takes the one-pixel
    // branch.
    if (style == PS_USERSTYLE) {
        // Geometric entries are logical units; cosmetic ones are pixels.
        dashes = UserDashes(pen, onePixel ? (cosmetic ? 1.0 : penScale) : 1.0 / pen.Width);
    } else if (onePixel) {
        dashes = CosmeticDashes(style);
    } else if (pen.Extended) {
        dashes = GeometricDashes(style);
    }
    // Wide pens from CREATEPEN draw solid whatever their style, as on GDI.
    if (!dashes.isEmpty()) {
        q.setDashPattern(dashes);
    }
    return q;
}

QBrush MakeTargetBrush(const TEmfBrush& brush, uint32_t rop2, bool bkOpaque, TColor bkColor,
                       TColor textColor) {
    switch (brush.Style) {
        case BS_NULL:
            return QBrush(Qt::NoBrush);
        case BS_HATCHED: {
            const QRgb ink = Rop2Color(brush.Color, rop2).rgb();
            // In transparent background mode the gaps have zero alpha, so what lies beneath shows
            // between the hatch lines.
            const QRgb gap = bkOpaque ? Rop2Color(bkColor, rop2).rgb() : qRgba(0, 0, 0, 0);
            return QBrush(HatchImage(brush.Hatch, ink, gap));
        }
        case BS_DIBPATTERNPT:
            if (!brush.Pattern.isNull()) {
                return QBrush(brush.Pattern);
            }
            // Without a pattern image the brush falls back to its plain colour.
            return QBrush(Rop2Color(brush.Color, rop2));
        case BS_PATTERN:
            if (!brush.Pattern.isNull()) {
                return QBrush(
                    MonoPattern(brush.Pattern, ToQColor(textColor).rgb(), ToQColor(bkColor).rgb()));
            }
            return QBrush(Rop2Color(brush.Color, rop2));
        default:
            return QBrush(Rop2Color(brush.Color, rop2));
    }
}

// Returns false only for R2_NOP, where nothing is to be drawn, and then leaves mode unset.
bool Rop2Composition(uint32_t rop2, QPainter::CompositionMode& mode) {
    using M = QPainter::CompositionMode;
    // The pen or brush is Qt's source and the existing pixels are its destination. The position of
    // NOT tells which one is inverted: R2_MASKNOTPEN inverts the source, R2_MASKPENNOT the
    // destination.
    switch (rop2) {
        case R2_NOP:
            return false;
        case R2_XORPEN:
            mode = M::RasterOp_SourceXorDestination;
            break;
        case R2_MERGEPEN:
            mode = M::RasterOp_SourceOrDestination;
            break;
        case R2_MASKPEN:
            mode = M::RasterOp_SourceAndDestination;
            break;
        case R2_NOT:
            mode = M::RasterOp_NotDestination;
            break;
        case R2_NOTCOPYPEN:
            mode = M::RasterOp_NotSource;
            break;
        case R2_NOTXORPEN:
            mode = M::RasterOp_NotSourceXorDestination;
            break;
        case R2_NOTMERGEPEN:
            mode = M::RasterOp_NotSourceAndNotDestination;
            break;
        case R2_NOTMASKPEN:
            mode = M::RasterOp_NotSourceOrNotDestination;
            break;
        case R2_MASKNOTPEN:
            mode = M::RasterOp_NotSourceAndDestination;
            break;
        case R2_MASKPENNOT:
            mode = M::RasterOp_SourceAndNotDestination;
            break;
        case R2_MERGENOTPEN:
            mode = M::RasterOp_NotSourceOrDestination;
            break;
        case R2_MERGEPENNOT:
            mode = M::RasterOp_SourceOrNotDestination;
            break;
        default:  // R2_COPYPEN, R2_BLACK and R2_WHITE (whose colours are fixed)
            mode = M::CompositionMode_SourceOver;
            break;
    }
    return true;
}

}  // namespace pelagon::emf
