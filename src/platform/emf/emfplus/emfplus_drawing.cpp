// EMF+ drawing records: rectangles, polygons and lines, Béziers, ellipses, pies
// and arcs, paths, and images, each filled or stroked in world coordinates
// mapped onto the target.
#include <algorithm>
#include <cmath>

#include "platform/emf/emf_player.h"
#include "platform/emf/emfplus/emfplus_player.h"
#include "platform/emf/emfplus/emfplus_points.h"
#include "platform/emf/emfplus/emfplus_records.h"

namespace pelagon::emf::plus {

namespace {

// The square root of how much a transform scales area, so stretching 2 by 8 gives 4 and a pure
// rotation gives 1. Pen widths use it because a QPen has one width for all directions.
double Scale(const QTransform& t) {
    return std::sqrt(std::fabs(t.determinant()));
}

}  // namespace

// With kFlagSolidColor set, brushId is itself the colour; otherwise it names a slot in objects_.
// The result is returned by value because the solid brush is made on the spot and lives nowhere
// else.
TPlusBrush TEmfPlusPlayer::BrushFor(uint16_t flags, uint32_t brushId) const {
    if ((flags & kFlagSolidColor) != 0) {
        const QColor c = ToColor(brushId);
        return TPlusBrush{QBrush(c), Qt::transparent, c};
    }
    const TPlusBrush* brush = objects_.Get<TPlusBrush>(brushId);
    if (brush == nullptr) {
        throw EEmfBadRecord{};
    }
    return *brush;
}

const TPlusPen& TEmfPlusPlayer::PenFor(uint32_t id) const {
    const TPlusPen* pen = objects_.Get<TPlusPen>(id);
    if (pen == nullptr) {
        throw EEmfBadRecord{};
    }
    return *pen;
}

// Must run before a draw reaches backEnd_. It hands over the clip and modes once and then relies
// on prepared_, so code that changes them must clear that flag, as DrawMetafile does.
void TEmfPlusPlayer::Prepare() {
    drew_ = true;
    if (prepared_) {
        return;
    }
    backEnd_.SetClip(state_.Clip ? &*state_.Clip : nullptr, gdi_.DeviceToTarget());
    backEnd_.SetCompositionMode(QPainter::CompositionMode_SourceOver);
    backEnd_.SetAntialiasing(state_.Antialias);
    prepared_ = true;
}

// Path and brush arrive in world coordinates and are both mapped to the target here. The
// background goes down first so that it shows through the gaps of a hatch.
void TEmfPlusPlayer::FillWorldPath(const QPainterPath& path, const TPlusBrush& brush) {
    const QTransform toTarget = WorldToTarget();
    gdi_.ChargeWork(static_cast<uint64_t>(path.elementCount()) + 1);
    const QPainterPath target = toTarget.map(path);
    Prepare();
    if (brush.Background.alpha() > 0) {
        backEnd_.DrawPath(target, Qt::NoPen, QBrush(brush.Background));
    }
    QBrush b = brush.Brush;
    if (b.style() != Qt::SolidPattern) {
        // Patterns and gradients are laid out in world coordinates.
        b.setTransform(b.transform() * toTarget);
    }
    backEnd_.DrawPath(target, Qt::NoPen, b);
}

void TEmfPlusPlayer::StrokeWorldPath(const QPainterPath& path, const TPlusPen& pen) {
    const QTransform toTarget = WorldToTarget();
    // A width in world units grows with the world transform. In other units it is turned into
    // pixels and scaled by the device mapping alone, so zooming the world leaves it unchanged.
    const double width = pen.Unit == kUnitWorld
                             ? pen.Width * Scale(toTarget)
                             : pen.Width * UnitToPixels(pen.Unit) * Scale(gdi_.DeviceToTarget());
    // Wide lines cost more: 4 elements at width 32 charge (4 + 1) * (1 + 32 / 16) = 15. The
    // ceiling of 1.0e6 also keeps a huge width within range of the integer cast.
    gdi_.ChargeWork((static_cast<uint64_t>(path.elementCount()) + 1) *
                    (1 + static_cast<uint64_t>(std::min(width, 1.0e6)) / 16));
    QBrush brush = pen.Brush.Brush;
    if (brush.style() != Qt::SolidPattern) {
        brush.setTransform(brush.transform() * toTarget);
    }
    QPen q(brush, std::min(width, 1.0e6), pen.Style, pen.Cap, pen.Join);
    q.setMiterLimit(pen.MiterLimit);
    if (pen.Style == Qt::CustomDashLine) {
        q.setDashPattern(pen.Dashes);
    }
    Prepare();
    backEnd_.DrawPath(toTarget.map(path), q, Qt::NoBrush);
    // DrawCaps works in world coordinates, so the target width is divided back: a world pen of 3
    // under a scale of 2 is 6 wide here and is passed on as 3.
    if (!pen.StartCap.isEmpty() || !pen.EndCap.isEmpty()) {
        DrawCaps(path, pen, width / Scale(toTarget));
    }
}

void TEmfPlusPlayer::DrawCaps(const QPainterPath& path, const TPlusPen& pen, double worldWidth) {
    // Each open figure's ends, with the direction the line arrives from.
    const auto cap = [&](const QPainterPath& outline, bool filled, QPointF at, QPointF from) {
        const QPointF d = at - from;
        const double length = std::hypot(d.x(), d.y());
        if (outline.isEmpty() || !(length > 0)) {
            return;
        }
        // The outline's y axis points out of the line, and one outline unit is one pen width. For
        // an end at (10, 0) reached from (0, 0) with width 2, y is (2, 0) and x is (0, 2), so
        // outline point (0, 1) lands on (12, 0).
        const QPointF y = d / length * worldWidth;  // out of the line
        const QPointF x(-y.y(), y.x());
        const QTransform place(x.x(), x.y(), y.x(), y.y(), at.x(), at.y());
        TPlusPen stroke = pen;
        // StrokeWorldPath calls DrawCaps when a pen has caps, so this copy must lose them or the
        // two would call each other without end.
        stroke.StartCap = stroke.EndCap = QPainterPath();
        stroke.Style = Qt::SolidLine;
        if (filled) {
            FillWorldPath(place.map(outline), pen.Brush);
        } else {
            StrokeWorldPath(place.map(outline), stroke);
        }
    };
    int start = 0;
    // The index runs one past the last element so that the final figure is finished too. With
    // move, line, move, line, the figures end at i = 2 and i = 4.
    for (int i = 1; i <= path.elementCount(); ++i) {
        if (i < path.elementCount() && !path.elementAt(i).isMoveTo()) {
            continue;
        }
        const int last = i - 1;
        if (last > start) {
            // In a curve the neighbouring elements are control points, which give the tangent at
            // each end.
            const QPointF first = path.elementAt(start);
            const QPointF second = path.elementAt(start + 1);
            const QPointF end = path.elementAt(last);
            const QPointF before = path.elementAt(last - 1);
            if (first != end) {  // closed figures have no ends
                cap(pen.StartCap, pen.StartCapFilled, first, second);
                cap(pen.EndCap, pen.EndCapFilled, end, before);
            }
        }
        start = i;
    }
}

QRectF TEmfPlusPlayer::ReadRect(const TEmfRecordReader& r, uint64_t at, uint16_t flags) const {
    return (flags & kFlagCompressed) != 0 ? ReadRectS(r, at) : ReadRectF(r, at);
}

std::vector<QRectF> TEmfPlusPlayer::ReadRects(const TEmfRecordReader& r, uint64_t at,
                                              uint32_t count, uint16_t flags) const {
    const uint64_t size = (flags & kFlagCompressed) != 0 ? 8 : 16;
    if (count > gdi_.Limits().MaxPointsPerRecord) {
        throw EEmfBadRecord{};
    }
    // Checked before reserve, so a false count cannot claim memory that the record does not back.
    r.RequireArray(at, count, size);
    std::vector<QRectF> rects;
    rects.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        rects.push_back(ReadRect(r, at + size * i, flags));
    }
    return rects;
}

void TEmfPlusPlayer::Rects(uint16_t type, uint16_t flags, const TEmfRecordReader& r) {
    QPainterPath path;
    if (type == kFillRects) {
        const TPlusBrush brush = BrushFor(flags, r.U32(0));
        for (const QRectF& rect : ReadRects(r, 8, r.U32(4), flags)) {
            path.addRect(rect);
        }
        // Winding fill keeps overlapping rectangles solid; odd-even, the default, would leave
        // holes where two overlap.
        path.setFillRule(Qt::WindingFill);
        FillWorldPath(path, brush);
        return;
    }
    const TPlusPen& pen = PenFor(flags & kObjectIdMask);
    for (const QRectF& rect : ReadRects(r, 4, r.U32(0), flags)) {
        path.addRect(rect);
    }
    StrokeWorldPath(path, pen);
}

void TEmfPlusPlayer::Polygons(uint16_t type, uint16_t flags, const TEmfRecordReader& r) {
    // A fill record starts with its brush word, which moves the count and points on by four bytes.
    // The drawing records carry the pen's id in flags instead.
    const uint64_t at = type == kFillPolygon ? 4 : 0;
    const uint32_t count = r.U32(at);
    const std::vector<QPointF> points =
        ReadPoints(r, at + 4, count, flags, gdi_.Limits().MaxPointsPerRecord);
    if (points.empty()) {
        return;
    }
    QPainterPath path(points[0]);
    if (type == kDrawBeziers) {
        // Each curve takes three points after the shared start, and a short tail is dropped: 7
        // points give two curves, and so do 8.
        for (size_t i = 1; i + 2 < points.size(); i += 3) {
            path.cubicTo(points[i], points[i + 1], points[i + 2]);
        }
    } else {
        for (size_t i = 1; i < points.size(); ++i) {
            path.lineTo(points[i]);
        }
    }
    if (type == kFillPolygon) {
        path.closeSubpath();
        FillWorldPath(path, BrushFor(flags, r.U32(0)));
        return;
    }
    if (type == kDrawLines && (flags & kFlagClosed) != 0) {
        path.closeSubpath();
    }
    StrokeWorldPath(path, PenFor(flags & kObjectIdMask));
}

void TEmfPlusPlayer::Ellipses(uint16_t type, uint16_t flags, const TEmfRecordReader& r) {
    const bool fill = type == kFillEllipse || type == kFillPie;
    const bool arc = type == kFillPie || type == kDrawPie || type == kDrawArc;
    uint64_t at = fill ? 4 : 0;
    double start = 0;
    double sweep = 0;
    if (arc) {
        start = ReadFinite(r, at);
        sweep = ReadFinite(r, at + 4);
        at += 8;
    }
    const QRectF rect = ReadRect(r, at, flags);
    QPainterPath path;
    if (!arc) {
        path.addEllipse(rect);
    } else {
        // Angles run clockwise on the page; Qt's run the other way.
        if (type == kDrawArc) {
            path.arcMoveTo(rect, -start);
        } else {
            // From the centre, arcTo first draws a line to the arc's start, and closing the figure
            // draws the pie's other side. An arc alone starts on the curve itself.
            path.moveTo(rect.center());
        }
        path.arcTo(rect, -start, -sweep);
        if (type != kDrawArc) {
            path.closeSubpath();
        }
    }
    if (fill) {
        FillWorldPath(path, BrushFor(flags, r.U32(0)));
    } else {
        StrokeWorldPath(path, PenFor(flags & kObjectIdMask));
    }
}

void TEmfPlusPlayer::Paths(uint16_t type, uint16_t flags, const TEmfRecordReader& r) {
    const TPlusPath* path = objects_.Get<TPlusPath>(flags & kObjectIdMask);
    if (path == nullptr) {
        throw EEmfBadRecord{};
    }
    if (type == kFillPath) {
        FillWorldPath(path->Path, BrushFor(flags, r.U32(0)));
    } else {
        StrokeWorldPath(path->Path, PenFor(r.U32(0)));
    }
}

void TEmfPlusPlayer::Image(uint16_t type, uint16_t flags, const TEmfRecordReader& r) {
    const TPlusImage* image = objects_.Get<TPlusImage>(flags & kObjectIdMask);
    if (image == nullptr) {
        throw EEmfBadRecord{};
    }
    const QRectF source = ReadRectF(r, 8);
    QTransform place = WorldToTarget();
    QRectF dest;
    if (type == kDrawImage) {
        dest = ReadRect(r, 24, flags);
    } else {
        // Three points: where the source's top-left, top-right and bottom-left go.
        if (r.U32(24) != 3) {
            throw EEmfBadRecord{};
        }
        const std::vector<QPointF> p = ReadPoints(r, 28, 3, flags, 3);
        const QPointF ax = p[1] - p[0];
        const QPointF ay = p[2] - p[0];
        // The unit square is carried to the parallelogram first and then to the target. Points
        // (10, 10), (30, 10) and (10, 50) give axes (20, 0) and (0, 40), so corner (1, 1) lands on
        // (30, 50) in world coordinates.
        place = QTransform(ax.x(), ax.y(), ay.x(), ay.y(), p[0].x(), p[0].y()) * place;
        dest = QRectF(0, 0, 1, 1);
    }
    if (!image->Emf.empty()) {
        DrawMetafile(image->Emf, place, dest);
        return;
    }
    if (image->Image.isNull()) {
        failed_ = true;  // a WMF: the GDI records after this comment draw it
        return;
    }
    if (source.isEmpty()) {
        return;
    }
    gdi_.ChargeWork(static_cast<uint64_t>(image->Image.width()) * image->Image.height() / 64 + 1);
    Prepare();
    backEnd_.DrawImage(place, dest, image->Image, source, true);
}

void TEmfPlusPlayer::DrawMetafile(const std::vector<uint8_t>& emf, const QTransform& place,
                                  const QRectF& dest) {
    // Nested pictures may nest again; a few levels are all real files use.
    constexpr int kMaxDepth = 3;
    // Counted per thread rather than per player, since each level plays through a new TEmfPlayer.
    // Depths 0, 1 and 2 are let in and the next is refused.
    static thread_local int depth = 0;
    const std::optional<TEmfHeader> header = ReadEmfHeader(emf);
    if (!header || depth >= kMaxDepth) {
        failed_ = true;
        return;
    }
    const std::optional<QTransform> frame = FrameToTarget(*header, dest);
    if (!frame) {
        return;
    }
    TEmfLimits limits = gdi_.Limits();
    // The nested picture may spend only what the outer one has left, and its use is charged back
    // below, so nesting does not widen the budget.
    limits.MaxWork = gdi_.WorkLeft();
    Prepare();
    ++depth;
    uint64_t work = 0;
    try {
        TEmfPlayer nested(backEnd_, *header, *frame * place, place.mapRect(dest), limits);
        nested.Play(emf);
        work = nested.WorkDone();
    } catch (...) {
        // The count outlives this call, so it must come down on a throw too, or later pictures on
        // this thread would be refused.
        --depth;
        throw;
    }
    --depth;
    prepared_ = false;  // the nested picture set the back end's clip and modes for itself
    gdi_.ChargeWork(work);
}

}  // namespace pelagon::emf::plus
