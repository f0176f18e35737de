// Bit-block records: STRETCHDIBITS, SETDIBITSTODEVICE, BITBLT, STRETCHBLT,
// MASKBLT, ALPHABLEND and TRANSPARENTBLT, with the common raster operations.
#include <cmath>

#include "platform/emf/emf_dib.h"
#include "platform/emf/emf_pen_brush.h"
#include "platform/emf/emf_player.h"

namespace pelagon::emf {

namespace {

constexpr uint8_t kRopDest = 0xAA;  // D: leaves the target as it is

// The operation's code is in bits 16 to 23: SRCCOPY, 0x00CC0020, gives 0xCC.
constexpr uint8_t Rop3(uint32_t rop) {
    return static_cast<uint8_t>(rop >> 16);
}

// The code is a truth table with one result bit for each mix of pattern (4), source (2) and target
// (1). The shift by 2 lays the results with the source bit set over those with it clear; if they
// differ, the source matters. 0xCC compares 0x33 with 0 and is true; PATCOPY's 0xF0 compares 0x30
// with 0x30 and is false.
constexpr bool UsesSource(uint8_t rop3) {
    return ((rop3 >> 2) & 0x33) != (rop3 & 0x33);
}

// Pixels of colour become transparent (TRANSPARENTBLT, and the printer fallbacks).
QImage KeyOut(const QImage& image, QRgb key) {
    QImage keyed = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < keyed.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(keyed.scanLine(y));
        for (int x = 0; x < keyed.width(); ++x) {
            // The channels are premultiplied, so they hold the plain colour only where alpha is
            // 255; other pixels are never matched. The key's own alpha is ignored.
            if ((row[x] & 0xFFFFFF) == (key & 0xFFFFFF) && qAlpha(row[x]) == 255) {
                row[x] = 0;
            }
        }
    }
    return keyed;
}

QImage WithConstantAlpha(const QImage& image, int alpha) {
    QImage faded = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < faded.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(faded.scanLine(y));
        for (int x = 0; x < faded.width(); ++x) {
            const QRgb p = row[x];
            // Premultiplied pixels fade by scaling colour and alpha alike: with alpha 128, an
            // opaque channel of 200 becomes 100 and the pixel's alpha 128.
            row[x] = qRgba(qRed(p) * alpha / 255, qGreen(p) * alpha / 255, qBlue(p) * alpha / 255,
                           qAlpha(p) * alpha / 255);
        }
    }
    return faded;
}

QImage AndWithColor(const QImage& image, QRgb color) {
    QImage masked = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < masked.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(masked.scanLine(y));
        for (int x = 0; x < masked.width(); ++x) {
            // The top byte is forced to ones so that the pixel keeps its alpha and only the colour
            // channels are masked.
            row[x] &= (color | 0xFF000000);
        }
    }
    return masked;
}

// Mask bits set (white) keep the source; clear bits let the target show.
QImage ApplyMask(const QImage& image, const QImage& mask, QPoint maskOrigin) {
    QImage masked = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < masked.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(masked.scanLine(y));
        const int my = y + maskOrigin.y();
        for (int x = 0; x < masked.width(); ++x) {
            const int mx = x + maskOrigin.x();
            // Pixels that fall outside the mask are dropped, so a mask smaller than the image also
            // clips it.
            const bool keep = my >= 0 && my < mask.height() && mx >= 0 && mx < mask.width() &&
                              qGray(mask.pixel(mx, my)) >= 128;
            if (!keep) {
                row[x] = 0;
            }
        }
    }
    return masked;
}

// The XFORM of the source device, or identity when it is unusable.
QTransform SourceTransform(const TEmfXForm& x) {
    const QTransform t(x.M11, x.M12, x.M21, x.M22, x.Dx, x.Dy);
    const double det = t.determinant();
    // A determinant of 0 would flatten the source rectangle to a line or a point, and a value that
    // isn't finite would spoil all later arithmetic.
    if (!std::isfinite(det) || det == 0 || !std::isfinite(t.dx()) || !std::isfinite(t.dy())) {
        return QTransform();
    }
    return t;
}

}  // namespace

// One block transfer in the form that the record methods share: each reads its own record layout
// into it and leaves the mapping, the raster operation and the drawing to DrawBlt.
struct TEmfPlayer::TBlt {
    QPointF Origin;             // logical
    QPointF Extent;             // logical, signed: a negative extent mirrors
    bool DeviceExtent = false;  // SETDIBITSTODEVICE: the extent is in device pixels
    QImage Image;               // null for raster operations without a source
    QRectF Source;              // in image pixels, top-left origin
    uint32_t Rop = SRCCOPY;
};

// Builds the transform from the unit square to the block's place on the target, then either fills
// that shape with a brush or draws the image through it. Operations that need no image are done by
// the first switch; the second picks a composition mode for the image, or changes its pixels where
// no mode fits.
void TEmfPlayer::DrawBlt(const TBlt& blt) {
    const QTransform& t = LogicalToTarget();
    QPointF p0 = MapPoint(blt.Origin);
    QPointF axisX;
    QPointF axisY;
    if (blt.DeviceExtent) {
        axisX = QPointF(deviceToTarget_.m11(), deviceToTarget_.m12()) * blt.Extent.x();
        axisY = QPointF(deviceToTarget_.m21(), deviceToTarget_.m22()) * blt.Extent.y();
    } else {
        // The matrix rows are where the logical x and y units land, so scaled by the extent they
        // are the block's edges on the target. With a plain scale of 2, an extent of 100 by 50
        // gives (200, 0) and (0, 100); a negative extent turns its edge round.
        axisX = QPointF(t.m11(), t.m12()) * blt.Extent.x();
        axisY = QPointF(t.m21(), t.m22()) * blt.Extent.y();
    }
    MirrorBlt(blt.DeviceExtent, p0, axisX);
    // Takes (0, 0) to p0, (1, 0) to p0 + axisX and (0, 1) to p0 + axisY.
    const QTransform place(axisX.x(), axisX.y(), axisY.x(), axisY.y(), p0.x(), p0.y());
    if (!std::isfinite(place.determinant()) || place.determinant() == 0) {
        return;
    }
    const QRectF unit(0, 0, 1, 1);
    const QPolygonF area = place.map(QPolygonF(unit));
    ChargeArea(area.boundingRect());
    uint8_t rop3 = Rop3(blt.Rop);
    if (rop3 == kRopDest) {
        return;
    }
    const bool hasImage = !blt.Image.isNull();
    // BitBlt and MaskBlt leave Image null when the record has no bitmap header, so a record that
    // lacks a source it needs is rejected here.
    if (UsesSource(rop3) && !hasImage) {
        throw EEmfBadRecord{};
    }
    PrepareToDraw(false);
    using M = QPainter::CompositionMode;
    const auto fill = [&](const QBrush& brush, M mode) {
        backEnd_.SetCompositionMode(mode);
        // mode_ must follow each mode set on the back end, here and before DrawImage below, so
        // that it tells what the back end now uses.
        mode_ = mode;
        // A polygon made from a rectangle repeats its first point at the end; the first four
        // points are the corners.
        backEnd_.DrawPolygon(std::span<const QPointF>(area.constData(), 4), Qt::OddEvenFill,
                             Qt::NoPen, brush);
    };
    const bool rasterOps = backEnd_.SupportsRasterOps();
    switch (rop3) {
        case Rop3(BLACKNESS):
            fill(QBrush(Qt::black), M::CompositionMode_SourceOver);
            return;
        case Rop3(WHITENESS):
            fill(QBrush(Qt::white), M::CompositionMode_SourceOver);
            return;
        case Rop3(PATCOPY):
            fill(BrushFor(dc_.Brush), M::CompositionMode_SourceOver);
            return;
        case Rop3(PATINVERT):
            fill(BrushFor(dc_.Brush), M::RasterOp_SourceXorDestination);
            return;
        case Rop3(DSTINVERT):
            // The brush only gives the shape: this mode inverts the target whatever the colour.
            fill(QBrush(Qt::black), M::RasterOp_NotDestination);
            return;
        default:
            break;
    }
    if (!hasImage) {
        // Another operation on pattern and target only: the pattern is the nearest.
        fill(BrushFor(dc_.Brush), M::CompositionMode_SourceOver);
        return;
    }
    QImage image = blt.Image;
    M mode = M::CompositionMode_SourceOver;
    // Without raster operations, the OR, AND and XOR cases fall back to a plain draw with the
    // colour that would leave the target unchanged made transparent.
    switch (rop3) {
        case Rop3(SRCPAINT):
            if (rasterOps) {
                mode = M::RasterOp_SourceOrDestination;
            } else {
                image = KeyOut(image, qRgb(0, 0, 0));  // OR with black changes nothing
            }
            break;
        case Rop3(SRCAND):
            if (rasterOps) {
                mode = M::RasterOp_SourceAndDestination;
            } else {
                image = KeyOut(image, qRgb(255, 255, 255));  // AND with white changes nothing
            }
            break;
        case Rop3(SRCINVERT):
            if (rasterOps) {
                mode = M::RasterOp_SourceXorDestination;
            } else {
                // XOR with black changes nothing either; the other pixels then cover the target.
                image = KeyOut(image, qRgb(0, 0, 0));
            }
            break;
        case Rop3(SRCERASE):
            mode = M::RasterOp_SourceAndNotDestination;
            break;
        case Rop3(NOTSRCCOPY):
            mode = M::RasterOp_NotSource;
            break;
        case Rop3(NOTSRCERASE):
            mode = M::RasterOp_NotSourceAndNotDestination;
            break;
        case Rop3(MERGEPAINT):
            mode = M::RasterOp_NotSourceOrDestination;
            break;
        case Rop3(MERGECOPY):
            // MERGECOPY is source AND pattern. Only the brush's colour takes part here, not a
            // pattern it may have.
            image = AndWithColor(image, ToQColor(dc_.Brush.Color).rgb());
            break;
        default:  // SRCCOPY, and operations we approximate by it
            break;
    }
    backEnd_.SetCompositionMode(mode);
    mode_ = mode;
    // Source coordinates map onto the unit square that place stretches over the
    // target; only the part of the source inside the image is drawn.
    const QRectF& s = blt.Source;
    const QRectF part = s.normalized().intersected(QRectF(0, 0, image.width(), image.height()));
    // A source of zero width or height ends here too, before the divisions by its size below.
    if (part.isEmpty()) {
        return;
    }
    // Applied from left to right: move the source's corner to 0, scale its size to 1, then place.
    // For a source at x 10 with width 20, image column 20 gives (20 - 10) / 20 = 0.5, the middle
    // of the block. A negative size makes the scale negative and so mirrors.
    const QTransform fromSource = QTransform::fromTranslate(-s.left(), -s.top()) *
                                  QTransform::fromScale(1.0 / s.width(), 1.0 / s.height()) * place;
    // The same part is passed as source and destination, both in image pixels, so a source that
    // was cut keeps its position and scale instead of being stretched over the whole block.
    backEnd_.DrawImage(fromSource, part, image, part, dc_.StretchMode == HALFTONE);
}

void TEmfPlayer::StretchDIBits(const TEmfRecordReader& r) {
    TBlt blt;
    blt.Origin = QPointF(r.I32(24), r.I32(28));
    const int32_t xSrc = r.I32(32);
    const int32_t ySrc = r.I32(36);
    const int32_t cxSrc = r.I32(40);
    const int32_t cySrc = r.I32(44);
    const TDibSource dib{r.U32(48), r.U32(52), r.U32(56), r.U32(60), r.U32(64)};
    blt.Rop = r.U32(68);
    blt.Extent = QPointF(r.I32(72), r.I32(76));
    // Tested before decoding, so that an empty block costs no bitmap work.
    if (blt.Extent.x() == 0 || blt.Extent.y() == 0) {
        return;
    }
    // An operation that ignores the source, such as PATCOPY, leaves Image null and never reads the
    // bitmap.
    if (UsesSource(Rop3(blt.Rop))) {
        blt.Image = DecodeDib(r, dib, TDibOptions{limits_.MaxBitmapPixels});
        if (blt.Image.isNull() || cxSrc == 0 || cySrc == 0) {
            throw EEmfBadRecord{};
        }
        // One unit of work for 16 pixels: 640 by 480 costs 19200. The cast comes first so that the
        // product is taken in 64 bits.
        ChargeWork(static_cast<uint64_t>(blt.Image.width()) * blt.Image.height() / 16);
        // The source origin of a bottom-up DIB is its lower-left corner.
        int32_t w = 0;
        int32_t h = 0;
        DibSize(r, dib, w, h);
        // A negative height marks a top-down DIB. The 12-byte BITMAPCOREHEADER has no signed
        // height at this offset, so it counts as bottom-up.
        const bool topDown = r.I32(dib.OffBmi + 8) < 0 && r.U32(dib.OffBmi) != 12;
        // With h 100, ySrc 10 and cySrc 30, a bottom-up source starts 100 - 10 - 30 = 60 rows
        // below the image's top.
        const double top = topDown ? ySrc : static_cast<double>(h) - ySrc - cySrc;
        blt.Source = QRectF(xSrc, top, cxSrc, cySrc);
    }
    DrawBlt(blt);
}

// Copies one image pixel to one device pixel. No raster operation is read from the record, so Rop
// keeps its SRCCOPY default.
void TEmfPlayer::SetDIBitsToDevice(const TEmfRecordReader& r) {
    TBlt blt;
    blt.Origin = QPointF(r.I32(24), r.I32(28));
    const int32_t xSrc = r.I32(32);
    const int32_t ySrc = r.I32(36);
    const int32_t cxSrc = r.I32(40);
    const int32_t cySrc = r.I32(44);
    const TDibSource dib{r.U32(48), r.U32(52), r.U32(56), r.U32(60), r.U32(64)};
    const uint32_t startScan = r.U32(68);
    const uint32_t scans = r.U32(72);
    // Negative sizes are dropped as well as zero, so this record never mirrors through its extent,
    // as StretchDIBits can.
    if (cxSrc <= 0 || cySrc <= 0 || scans == 0) {
        return;
    }
    blt.Extent = QPointF(cxSrc, cySrc);
    // Makes DrawBlt measure the edges with deviceToTarget_ alone; the origin is still mapped from
    // logical units.
    blt.DeviceExtent = true;
    blt.Image = DecodeDib(r, dib, TDibOptions{limits_.MaxBitmapPixels, false, startScan, scans});
    if (blt.Image.isNull()) {
        throw EEmfBadRecord{};
    }
    ChargeWork(static_cast<uint64_t>(blt.Image.width()) * blt.Image.height() / 16);
    const bool topDown = r.I32(dib.OffBmi + 8) < 0 && r.U32(dib.OffBmi) != 12;
    const double top = topDown ? ySrc : static_cast<double>(blt.Image.height()) - ySrc - cySrc;
    blt.Source = QRectF(xSrc, top, cxSrc, cySrc);
    DrawBlt(blt);
}

// Serves STRETCHBLT as well: the two records share these offsets, and STRETCHBLT adds a source
// size at 100 and 104. For BITBLT the destination extent is also the source size.
void TEmfPlayer::BitBlt(const TEmfRecordReader& r) {
    TBlt blt;
    blt.Origin = QPointF(r.I32(24), r.I32(28));
    blt.Extent = QPointF(r.I32(32), r.I32(36));
    blt.Rop = r.U32(40);
    if (blt.Extent.x() == 0 || blt.Extent.y() == 0) {
        return;
    }
    const bool stretch = r.Type() == EMR_STRETCHBLT;
    // The colour usage stands before the bitmap offsets in this record, at 80, but goes last in
    // TDibSource.
    const TDibSource dib{r.U32(84), r.U32(88), r.U32(92), r.U32(96), r.U32(80)};
    if (UsesSource(Rop3(blt.Rop)) && dib.CbBmi != 0) {
        blt.Image = DecodeDib(r, dib, TDibOptions{limits_.MaxBitmapPixels});
        if (blt.Image.isNull()) {
            throw EEmfBadRecord{};
        }
        ChargeWork(static_cast<uint64_t>(blt.Image.width()) * blt.Image.height() / 16);
        const QSizeF size =
            stretch ? QSizeF(r.I32(100), r.I32(104)) : QSizeF(blt.Extent.x(), blt.Extent.y());
        if (size.width() == 0 || size.height() == 0) {
            return;
        }
        const QTransform source = SourceTransform(r.XForm(52));
        // The record gives the source in the source device's logical units, and its XFORM takes it
        // to image pixels: scaled by 2, a 10 by 10 square at (5, 5) becomes 20 by 20 at (10, 10).
        // A rotated source is widened to its upright bounding box.
        blt.Source = source.mapRect(QRectF(QPointF(r.I32(44), r.I32(48)), size));
        if (blt.Source.width() == 0 || blt.Source.height() == 0) {
            return;
        }
    }
    DrawBlt(blt);
}

void TEmfPlayer::MaskBlt(const TEmfRecordReader& r) {
    TBlt blt;
    blt.Origin = QPointF(r.I32(24), r.I32(28));
    blt.Extent = QPointF(r.I32(32), r.I32(36));
    const uint32_t rop4 = r.U32(40);
    // MAKEROP4: the foreground operation in the low three bytes, the background
    // one's code in the high byte.
    blt.Rop = rop4 & 0x00FFFFFF;
    const uint8_t background = static_cast<uint8_t>(rop4 >> 24);
    if (blt.Extent.x() == 0 || blt.Extent.y() == 0) {
        return;
    }
    const TDibSource dib{r.U32(84), r.U32(88), r.U32(92), r.U32(96), r.U32(80)};
    if (UsesSource(Rop3(blt.Rop)) && dib.CbBmi != 0) {
        blt.Image = DecodeDib(r, dib, TDibOptions{limits_.MaxBitmapPixels});
        if (blt.Image.isNull()) {
            throw EEmfBadRecord{};
        }
        ChargeWork(static_cast<uint64_t>(blt.Image.width()) * blt.Image.height() / 16);
        blt.Source = QRectF(r.I32(44), r.I32(48), blt.Extent.x(), blt.Extent.y());
        const TDibSource maskDib{r.U32(112), r.U32(116), r.U32(120), r.U32(124), r.U32(108)};
        // The mask counts only when the background operation keeps the target, since dropped
        // pixels can do nothing but let it show. With another background, or a mask that doesn't
        // decode, the foreground operation covers the whole block.
        if (background == kRopDest && maskDib.CbBmi != 0) {
            const QImage mask = DecodeDib(r, maskDib, TDibOptions{limits_.MaxBitmapPixels});
            if (!mask.isNull()) {
                // Turns image positions into mask positions: with a source x of 10 and a mask x of
                // 3 the offset is -7, so image column 10 reads mask column 3.
                const QPoint maskOrigin(r.I32(100) - r.I32(44), r.I32(104) - r.I32(48));
                blt.Image = ApplyMask(blt.Image, mask, maskOrigin);
            }
        }
    }
    DrawBlt(blt);
}

// Serves TRANSPARENTBLT as well. The four bytes at 40 are the key colour there; for ALPHABLEND
// they are the blend function, with the constant alpha at 42 and the alpha format at 43. Both draw
// with the default SRCCOPY, so the bitmap is required.
void TEmfPlayer::AlphaBlend(const TEmfRecordReader& r) {
    TBlt blt;
    blt.Origin = QPointF(r.I32(24), r.I32(28));
    blt.Extent = QPointF(r.I32(32), r.I32(36));
    if (blt.Extent.x() == 0 || blt.Extent.y() == 0) {
        return;
    }
    const bool transparent = r.Type() == EMR_TRANSPARENTBLT;
    const uint8_t constantAlpha = r.U8(42);
    const bool sourceAlpha = !transparent && (r.U8(43) & AC_SRC_ALPHA) != 0;
    const TDibSource dib{r.U32(84), r.U32(88), r.U32(92), r.U32(96), r.U32(80)};
    blt.Image = DecodeDib(r, dib, TDibOptions{limits_.MaxBitmapPixels, sourceAlpha});
    if (blt.Image.isNull()) {
        throw EEmfBadRecord{};
    }
    ChargeWork(static_cast<uint64_t>(blt.Image.width()) * blt.Image.height() / 16);
    if (transparent) {
        blt.Image = KeyOut(blt.Image, ToQColor(r.U32(40) & 0xFFFFFF).rgb());
    } else if (constantAlpha != 255) {
        blt.Image = WithConstantAlpha(blt.Image, constantAlpha);
    }
    const QSizeF size(r.I32(100), r.I32(104));
    if (size.width() == 0 || size.height() == 0) {
        return;
    }
    const QTransform source = SourceTransform(r.XForm(52));
    // Mapped to image pixels as in BitBlt, but the source size is read from the record for both
    // types.
    blt.Source = source.mapRect(QRectF(QPointF(r.I32(44), r.I32(48)), size));
    if (blt.Source.width() == 0 || blt.Source.height() == 0) {
        return;
    }
    DrawBlt(blt);
}

}  // namespace pelagon::emf
