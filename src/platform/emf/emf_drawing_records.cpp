// Lines and shapes: the poly records in their 16- and 32-bit forms, rectangles,
// ellipses, arcs, pixels and filled regions.
#include <QtMath>
#include <cmath>

#include "platform/emf/emf_player.h"
#include "platform/emf/emf_region.h"

namespace pelagon::emf {

namespace {

constexpr uint64_t kBoundsSize = 16;  // RECTL rclBounds after type and size

// The range also takes in the 16-bit polypolyline and polypolygon types, which stand just before
// EMR_POLYDRAW16. PolyPoly and PolyDraw test their types themselves.
bool ShortForm(uint32_t type) {
    return type >= EMR_POLYBEZIER16 && type <= EMR_POLYDRAW16;
}

// A record may give its corners in either order. normalized() swaps the edges where needed so that
// width and height are not negative, which the limits in RoundRect rely on.
QRectF BoxOf(const TEmfRectL& r) {
    return QRectF(QPointF(r.Left, r.Top), QPointF(r.Right, r.Bottom)).normalized();
}

// The angle, in degrees counter-clockwise as Qt counts them, of point p seen
// from the centre of box (y grows downward in logical units here).
double AngleOnBox(const QRectF& box, QPointF p) {
    const QPointF c = box.center();
    const double rx = box.width() / 2;
    const double ry = box.height() / 2;
    // A box without width or height has no usable angle, and the division below would be by zero.
    if (rx <= 0 || ry <= 0) {
        return 0;
    }
    // Dividing by the radii first turns the ellipse into a circle, which is how Qt measures arc
    // angles. In a 200 by 100 box centred on the origin, the point (100, -50) gives atan2(1, 1),
    // so 45 degrees, not the 26.6 of the plain direction.
    return qRadiansToDegrees(std::atan2(-(p.y() - c.y()) / ry, (p.x() - c.x()) / rx));
}

// Gives the signed sweep that QPainterPath::arcTo takes, below zero for clockwise and above zero
// otherwise. From 30 to 90 degrees it is 60 counter-clockwise and 60 - 360 = -300 clockwise. Equal
// angles give a full turn, never an empty arc.
double SweepBetween(double start, double end, bool clockwise) {
    double sweep = end - start;
    if (clockwise) {
        while (sweep >= 0) {
            sweep -= 360;
        }
    } else {
        while (sweep <= 0) {
            sweep += 360;
        }
    }
    return sweep;
}

}  // namespace

// Fills points_ and returns a reference to it, so the result holds only until the next call; a
// caller that needs the points for longer must copy them. The limit is checked before the resize,
// so an oversized count throws without allocating.
std::vector<QPointF>& TEmfPlayer::ReadPoints(const TEmfRecordReader& r, uint64_t offset,
                                             uint64_t count, bool shortPoints) {
    if (count > limits_.MaxPointsPerRecord) {
        throw EEmfBadRecord{};
    }
    const uint64_t size = shortPoints ? 4 : 8;
    r.RequireArray(offset, count, size);
    points_.resize(count);
    for (uint64_t i = 0; i < count; ++i) {
        points_[i] = shortPoints ? r.PointS(offset + i * size) : r.PointL(offset + i * size);
    }
    return points_;
}

void TEmfPlayer::Poly(const TEmfRecordReader& r) {
    const uint32_t type = r.Type();
    const bool shortPoints = ShortForm(type);
    // The 16-bit types run in the same order as the 32-bit ones, so one fixed shift lets a single
    // switch serve both. EMR_POLYLINE16 is 87, and 87 - 85 + 2 = 4, which is EMR_POLYLINE.
    const uint32_t base = shortPoints ? type - EMR_POLYBEZIER16 + EMR_POLYBEZIER : type;
    const uint32_t count = r.U32(8 + kBoundsSize);
    const std::vector<QPointF>& pts = ReadPoints(r, 28, count, shortPoints);
    switch (base) {
        case EMR_POLYLINE:
            // Fewer than two points make no line to stroke, but an open path still receives them.
            if (count >= 2 || pathOpen_) {
                DrawPolylineLogical(pts);
            }
            break;
        case EMR_POLYGON: {
            if (count < 2) {
                throw EEmfBadRecord{};
            }
            const uint32_t counts[1] = {count};
            DrawPolygonsLogical(pts, counts);
            break;
        }
        case EMR_POLYLINETO: {
            if (count == 0) {
                break;
            }
            QPainterPath figure(dc_.CurrentPosition);
            for (const QPointF& p : pts) {
                figure.lineTo(p);
            }
            dc_.CurrentPosition = pts.back();
            if (pathOpen_) {
                AppendToPath(figure, true);
            } else {
                // pts and points_ are the same vector, and the current position has already moved
                // to its last point. The old start therefore comes from the first element of
                // figure, and goes in front so that the line begins there.
                points_.insert(points_.begin(), figure.elementAt(0));
                DrawPolylineLogical(points_);
            }
            break;
        }
        case EMR_POLYBEZIER:
        case EMR_POLYBEZIERTO: {
            const bool to = base == EMR_POLYBEZIERTO;
            // POLYBEZIER: a start point then three per curve; POLYBEZIERTO starts at the current
            // position.
            if ((to && count % 3 != 0) || (!to && (count == 0 || count % 3 != 1))) {
                throw EEmfBadRecord{};
            }
            // Only EMR_POLYBEZIERTO gets here with no points, since the check above refuses an
            // empty EMR_POLYBEZIER. Leaving now keeps pts.back() from being called on an empty
            // vector.
            if (count == 0) {
                break;
            }
            QPainterPath curve(to ? dc_.CurrentPosition : pts[0]);
            // Seven points of an EMR_POLYBEZIER give two curves, at i = 1 and i = 4, with pts[0]
            // as the start. Six points of an EMR_POLYBEZIERTO also give two, at i = 0 and i = 3.
            for (size_t i = to ? 0 : 1; i + 2 < pts.size(); i += 3) {
                curve.cubicTo(pts[i], pts[i + 1], pts[i + 2]);
            }
            if (to) {
                dc_.CurrentPosition = pts.back();
            }
            if (pathOpen_) {
                // The flag is true for figures that start at the current position, here as in the
                // other calls of AppendToPath.
                AppendToPath(curve, to);
            } else {
                StrokeLogicalPath(curve);
            }
            break;
        }
        default:
            break;
    }
}

void TEmfPlayer::PolyPoly(const TEmfRecordReader& r) {
    const uint32_t type = r.Type();
    const bool shortPoints = type == EMR_POLYPOLYLINE16 || type == EMR_POLYPOLYGON16;
    const bool polygon = type == EMR_POLYPOLYGON || type == EMR_POLYPOLYGON16;
    const uint32_t polys = r.U32(24);
    const uint32_t total = r.U32(28);
    if (polys == 0 || polys > limits_.MaxPointsPerRecord) {
        throw EEmfBadRecord{};
    }
    r.RequireArray(32, polys, 4);
    std::vector<uint32_t> counts(polys);
    // The sum is 64 bits wide so that it can't wrap round to a matching total: 0xFFFFFFFF and 6
    // would add up to 5 in 32 bits.
    uint64_t sum = 0;
    for (uint32_t i = 0; i < polys; ++i) {
        counts[i] = r.U32(32 + 4 * uint64_t{i});
        sum += counts[i];
    }
    // The counts must add up to the total the record states.
    if (sum != total) {
        throw EEmfBadRecord{};
    }
    const std::vector<QPointF>& pts = ReadPoints(r, 32 + 4 * uint64_t{polys}, total, shortPoints);
    if (polygon) {
        DrawPolygonsLogical(pts, counts);
        return;
    }
    size_t at = 0;
    for (uint32_t n : counts) {
        if (n >= 2 || pathOpen_) {
            // The slices stay inside pts because the counts were found to add up to its size. The
            // offset also moves past a line that is skipped: counts of 3, 1 and 4 start at 0, 3
            // and 4.
            DrawPolylineLogical(std::span<const QPointF>(pts).subspan(at, n));
        }
        at += n;
    }
}

void TEmfPlayer::PolyDraw(const TEmfRecordReader& r) {
    const bool shortPoints = r.Type() == EMR_POLYDRAW16;
    const uint32_t count = r.U32(24);
    const std::vector<QPointF> pts = ReadPoints(r, 28, count, shortPoints);
    // One type byte per point follows the whole point array, so its place depends on the point
    // size. Ten short points put it at 28 + 40 = 68.
    const uint64_t typesAt = 28 + uint64_t{count} * (shortPoints ? 4 : 8);
    r.Require(typesAt, count);
    QPainterPath figure(dc_.CurrentPosition);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t kind = r.U8(typesAt + i);
        switch (kind & ~PT_CLOSEFIGURE) {
            case PT_MOVETO:
                figure.moveTo(pts[i]);
                break;
            case PT_LINETO:
                figure.lineTo(pts[i]);
                break;
            case PT_BEZIERTO:
                // A curve takes this point and the next two, so both must exist before they are
                // read.
                if (i + 2 >= count) {
                    throw EEmfBadRecord{};
                }
                figure.cubicTo(pts[i], pts[i + 1], pts[i + 2]);
                i += 2;
                break;
            default:
                throw EEmfBadRecord{};
        }
        // The byte is read again because a curve has moved i on to its third point, and the close
        // flag counts on that last point, not on the first.
        if ((r.U8(typesAt + i) & PT_CLOSEFIGURE) != 0) {
            figure.closeSubpath();
        }
    }
    if (count > 0) {
        dc_.CurrentPosition = pts[count - 1];
    }
    if (pathOpen_) {
        AppendToPath(figure, true);
    } else {
        StrokeLogicalPath(figure);
    }
}

void TEmfPlayer::LineTo(const TEmfRecordReader& r) {
    const QPointF to = r.PointL(8);
    // The start is saved before the current position moves to the end of the line.
    const QPointF line[2] = {dc_.CurrentPosition, to};
    dc_.CurrentPosition = to;
    if (pathOpen_) {
        QPainterPath segment(line[0]);
        segment.lineTo(to);
        AppendToPath(segment, true);
        return;
    }
    DrawPolylineLogical(line);
}

void TEmfPlayer::Rectangle(const TEmfRecordReader& r) {
    DrawRectLogical(r.RectL(8), nullptr);
}

void TEmfPlayer::RoundRect(const TEmfRecordReader& r) {
    const TEmfRectL rect = r.RectL(8);
    const QRectF box = BoxOf(rect);
    // The record gives the full width and height of the corner ellipse, while Qt takes radii,
    // hence the halving below. Limiting them to the box keeps opposite corners from overlapping: a
    // corner width of 140 in a box 100 wide becomes 100, a radius of 50.
    const double cx = std::min(std::fabs(static_cast<double>(r.I32(24))), box.width());
    const double cy = std::min(std::fabs(static_cast<double>(r.I32(28))), box.height());
    QPainterPath shape;
    shape.addRoundedRect(box, cx / 2, cy / 2);
    DrawRectLogical(rect, &shape);
}

void TEmfPlayer::Ellipse(const TEmfRecordReader& r) {
    const TEmfRectL rect = r.RectL(8);
    QPainterPath shape;
    shape.addEllipse(BoxOf(rect));
    DrawRectLogical(rect, &shape);
}

// Draws arc, chord, pie and arc-to from one box and two points. The points only set directions
// from the centre and need not lie on the ellipse, so they are turned into a start angle and a
// sweep first.
void TEmfPlayer::ArcFamily(const TEmfRecordReader& r) {
    const QRectF box = BoxOf(r.RectL(8));
    const QPointF start = r.PointL(24);
    const QPointF end = r.PointL(32);
    // The direction is that seen on the device: a mapping that flips one axis turns it.
    const QTransform& t = LogicalToDevice();
    const bool flipped = t.determinant() < 0;
    const bool clockwise = (dc_.ArcDirection == AD_CLOCKWISE) != flipped;
    const double a0 = AngleOnBox(box, start);
    const double a1 = AngleOnBox(box, end);
    const double sweep = SweepBetween(a0, a1, clockwise);
    QPainterPath shape;
    const uint32_t type = r.Type();
    if (type == EMR_ARCTO) {
        shape.moveTo(dc_.CurrentPosition);
        shape.arcTo(box, a0, sweep);
        // The new position is the end of the drawn arc, taken from the path, because the record's
        // end point may lie off the ellipse.
        dc_.CurrentPosition = shape.currentPosition();
        if (pathOpen_) {
            AppendToPath(shape, true);
        } else {
            StrokeLogicalPath(shape);
        }
        return;
    }
    if (type == EMR_PIE) {
        shape.moveTo(box.center());
        shape.arcTo(box, a0, sweep);
        shape.closeSubpath();
    } else {
        // arcMoveTo starts the figure on the ellipse itself; without it arcTo would first draw a
        // line from the path's origin.
        shape.arcMoveTo(box, a0);
        shape.arcTo(box, a0, sweep);
        if (type == EMR_CHORD) {
            shape.closeSubpath();
        }
    }
    DrawLogicalShape(shape, type != EMR_ARC, true);
}

void TEmfPlayer::AngleArc(const TEmfRecordReader& r) {
    const QPointF centre = r.PointL(8);
    const uint32_t radius = r.U32(16);
    const float startAngle = r.F32(20);
    const float sweepAngle = r.F32(24);
    // Infinities and NaN have to be refused here, as neither the clamp nor fmod below would turn a
    // NaN into a usable angle.
    if (radius > 0x7FFFFFFF || !std::isfinite(startAngle) || !std::isfinite(sweepAngle)) {
        throw EEmfBadRecord{};
    }
    const double rad = radius;
    const QRectF box(centre.x() - rad, centre.y() - rad, 2 * rad, 2 * rad);
    // Whole turns beyond one add nothing but work.
    const double sweep = std::clamp(static_cast<double>(sweepAngle), -360.0, 360.0);
    QPainterPath shape(dc_.CurrentPosition);
    shape.arcTo(box, std::fmod(static_cast<double>(startAngle), 360.0), sweep);
    dc_.CurrentPosition = shape.currentPosition();
    if (pathOpen_) {
        AppendToPath(shape, true);
    } else {
        StrokeLogicalPath(shape);
    }
}

void TEmfPlayer::SetPixelV(const TEmfRecordReader& r) {
    const QPointF at = MapPoint(r.PointL(8));
    // The top byte of a COLORREF is not part of the colour and is dropped.
    const TColor color = r.U32(16) & 0xFFFFFF;
    PrepareToDraw(false);
    // Rounding down picks the one whole pixel that holds the point: (10.7, -0.3) fills the pixel
    // at (10, -1), where truncation would give row 0.
    const QRectF pixel(std::floor(at.x()), std::floor(at.y()), 1, 1);
    backEnd_.FillRect(pixel, QBrush(QColor(GetRValue(color), GetGValue(color), GetBValue(color))));
}

void TEmfPlayer::FillRgn(const TEmfRecordReader& r) {
    const uint32_t type = r.Type();
    const uint32_t cbRgnData = r.U32(24);
    const bool withBrush = type == EMR_FILLRGN || type == EMR_FRAMERGN;
    // A brush index at 28 pushes the region data to 32, and the frame's width and height at 32 and
    // 36 push it on to 40. The records without a brush have their data at 28.
    const uint64_t dataAt = withBrush ? 32 : 28;
    const uint64_t rgnAt = type == EMR_FRAMERGN ? 40 : dataAt;
    const QRegion region = ReadRegion(r, rgnAt, cbRgnData, limits_.MaxRegionRects);
    ChargeWork(static_cast<uint64_t>(region.rectCount()));
    QBrush brush;
    if (withBrush) {
        std::optional<TEmfObject> stock;
        const TEmfObject* object = objects_.Resolve(r.U32(28), stock);
        const auto* b = object ? std::get_if<TEmfBrush>(object) : nullptr;
        if (b == nullptr) {
            throw EEmfBadRecord{};
        }
        brush = BrushFor(*b);
    } else {
        brush = TargetBrush();
    }
    // Region data is in device pixels of the reference device.
    QPainterPath device;
    device.addRegion(region);
    QPainterPath target = deviceToTarget_.map(device);
    if (type == EMR_INVERTRGN) {
        PrepareToDraw(false);
        // This mode inverts what is already there and ignores the source, so the black brush only
        // marks the area. mode_ is set along with the back end to keep the two in step.
        backEnd_.SetCompositionMode(QPainter::RasterOp_NotDestination);
        mode_ = QPainter::RasterOp_NotDestination;
        backEnd_.DrawPath(target, Qt::NoPen, QBrush(Qt::black));
        return;
    }
    if (type == EMR_FRAMERGN) {
        // A frame of the stroke's width inside the region's edge.
        const int32_t w = std::max(1, std::abs(r.I32(32)));
        const int32_t h = std::max(1, std::abs(r.I32(36)));
        // A pixel stays in inner only if the pixels w to its left and right and h above and below
        // are in the region too. For a 10 by 10 square with w = 2 and h = 1, inner is 6 by 8,
        // which leaves a frame 2 wide at the sides and 1 high at top and bottom.
        QRegion inner = region;
        inner = inner.intersected(region.translated(w, 0)).intersected(region.translated(-w, 0));
        inner = inner.intersected(region.translated(0, h)).intersected(region.translated(0, -h));
        QPainterPath frame;
        frame.addRegion(region.subtracted(inner));
        target = deviceToTarget_.map(frame);
    }
    PrepareToDraw(true);
    backEnd_.DrawPath(target, Qt::NoPen, brush);
}

}  // namespace pelagon::emf
