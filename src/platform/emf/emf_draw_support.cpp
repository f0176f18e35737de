// What every drawing record shares: the pen and brush for the target, clip and
// composition brought up to date, logical geometry mapped to the target or
// added to the open path.
#include <algorithm>
#include <cmath>

#include "platform/emf/emf_pen_brush.h"
#include "platform/emf/emf_player.h"

namespace pelagon::emf {

namespace {

// Target coordinates are kept within this many pixels: the rasterizer's fixed-point
// arithmetic misbehaves far beyond it, and nothing that far out is visible.
constexpr double kCoordLimit = 4'194'304.0;

double Clamp(double v) {
    if (!std::isfinite(v)) {
        return 0;
    }
    return std::clamp(v, -kCoordLimit, kCoordLimit);
}

// GDI works in whole device pixels: mapped points are rounded, so that a frame
// scaled by a hair off 1 does not move edges a pixel.
QPointF ClampPoint(QPointF p) {
    return QPointF(std::nearbyint(Clamp(p.x())), std::nearbyint(Clamp(p.y())));
}

// A one-pixel line covers its start and not its end point. Qt leaves out the
// pixel that comes last in its own drawing order, which for upward and leftward
// lines is the start; so the end is moved back one pixel step and both ends drawn.
// Returns false when nothing is left to draw.
bool ExcludeLastPixel(std::vector<QPointF>& points) {
    size_t from = points.size() - 1;
    while (from > 0 && points[from - 1] == points.back()) {
        --from;
    }
    if (from == 0) {
        return false;
    }
    const QPointF d = points.back() - points[from - 1];
    const double step = std::max(std::fabs(d.x()), std::fabs(d.y()));
    points.resize(from + 1);
    points.back() -= d / step;
    return true;
}

void ClampPath(QPainterPath& path) {
    const QRectF box = path.controlPointRect();
    if (box.left() >= -kCoordLimit && box.right() <= kCoordLimit && box.top() >= -kCoordLimit &&
        box.bottom() <= kCoordLimit) {
        return;
    }
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        path.setElementPositionAt(i, Clamp(e.x), Clamp(e.y));
    }
}

}  // namespace

void TEmfPlayer::PrepareToDraw(bool rop2) {
    if (clipDirty_) {
        const std::optional<QRegion> clip = EffectiveClip();
        backEnd_.SetClip(clip ? &*clip : nullptr, deviceToTarget_);
        clipDirty_ = false;
    }
    QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
    if (rop2) {
        Rop2Composition(dc_.Rop2, mode);
    }
    if (mode != mode_) {
        backEnd_.SetCompositionMode(mode);
        mode_ = mode;
    }
}

void TEmfPlayer::ChargeDrawing(const QRectF& bounds, const QPen& pen, const QBrush& brush) {
    // Thin outlines cost by their points, charged by the callers; fills and wide
    // strokes by the pixels they may cover.
    const bool wide = pen.style() != Qt::NoPen && pen.widthF() > 2;
    if (brush.style() != Qt::NoBrush || wide) {
        ChargeArea(bounds, wide ? std::min(pen.widthF(), 1.0e7) / 2 : 0);
    }
}

bool TEmfPlayer::PenVisible() const {
    return dc_.Pen.LineStyle() != PS_NULL && dc_.Rop2 != R2_NOP;
}

bool TEmfPlayer::BrushVisible() const {
    return dc_.Brush.Style != BS_NULL && dc_.Rop2 != R2_NOP;
}

QPen TEmfPlayer::TargetPen() {
    if (!PenVisible()) {
        return QPen(Qt::NoPen);
    }
    const double scale = std::sqrt(std::fabs(LogicalToTarget().determinant()));
    return MakeTargetPen(dc_.Pen, scale, dc_.MiterLimit, dc_.Rop2);
}

QBrush TEmfPlayer::BrushFor(const TEmfBrush& brush) {
    return MakeTargetBrush(brush, dc_.Rop2, dc_.BkMode == OPAQUE, dc_.BkColor, dc_.TextColor);
}

QBrush TEmfPlayer::TargetBrush() {
    if (!BrushVisible()) {
        return QBrush(Qt::NoBrush);
    }
    return BrushFor(dc_.Brush);
}

QPointF TEmfPlayer::MapPoint(QPointF logical) {
    return ClampPoint(LogicalToTarget().map(logical));
}

std::vector<QPointF>& TEmfPlayer::MapPoints(std::span<const QPointF> logical) {
    const QTransform& t = LogicalToTarget();
    mapped_.resize(logical.size());
    for (size_t i = 0; i < logical.size(); ++i) {
        mapped_[i] = ClampPoint(t.map(logical[i]));
    }
    return mapped_;
}

void TEmfPlayer::AppendToPath(const QPainterPath& logical, bool connect) {
    QPainterPath device = LogicalToDevice().map(logical);
    ClampPath(device);
    if (connect && path_.elementCount() > 0) {
        path_.connectPath(device);
    } else {
        path_.addPath(device);
    }
}

void TEmfPlayer::DrawTargetPath(const QPainterPath& target, bool fill, bool stroke) {
    const QPen pen = stroke ? TargetPen() : QPen(Qt::NoPen);
    const QBrush brush = fill ? TargetBrush() : QBrush(Qt::NoBrush);
    if (pen.style() == Qt::NoPen && brush.style() == Qt::NoBrush) {
        return;
    }
    ChargeWork(static_cast<uint64_t>(target.elementCount()));
    ChargeDrawing(target.controlPointRect(), pen, brush);
    PrepareToDraw(true);
    backEnd_.DrawPath(target, pen, brush);
}

void TEmfPlayer::DrawLogicalShape(const QPainterPath& logical, bool fill, bool stroke) {
    if (pathOpen_) {
        AppendToPath(logical, false);
        return;
    }
    QPainterPath target = LogicalToTarget().map(logical);
    ClampPath(target);
    target.setFillRule(dc_.PolyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    DrawTargetPath(target, fill, stroke);
}

void TEmfPlayer::StrokeLogicalPath(const QPainterPath& logical) {
    DrawLogicalShape(logical, false, true);
}

void TEmfPlayer::DrawPolylineLogical(std::span<const QPointF> points) {
    if (points.empty()) {
        return;
    }
    if (pathOpen_) {
        QPainterPath figure(points[0]);
        for (size_t i = 1; i < points.size(); ++i) {
            figure.lineTo(points[i]);
        }
        AppendToPath(figure, false);
        return;
    }
    if (!PenVisible()) {
        return;
    }
    QPen pen = TargetPen();
    ChargeWork(points.size());
    std::vector<QPointF>& mapped = MapPoints(points);
    if (pen.widthF() > 2) {
        ChargeDrawing(QPolygonF(QList<QPointF>(mapped.begin(), mapped.end())).boundingRect(), pen,
                      Qt::NoBrush);
    }
    if (pen.widthF() == 0 && pen.style() == Qt::SolidLine) {
        if (!ExcludeLastPixel(mapped)) {
            return;
        }
        pen.setCapStyle(Qt::SquareCap);
    }
    PrepareToDraw(true);
    if (mapped.size() == 2 && mapped[0] == mapped[1]) {
        // A line one pixel long: only its start pixel.
        backEnd_.FillRect(QRectF(mapped[0], QSizeF(1, 1)), QBrush(pen.color()));
        return;
    }
    backEnd_.DrawPolyline(mapped, pen);
}

void TEmfPlayer::DrawPolygonsLogical(std::span<const QPointF> points,
                                     std::span<const uint32_t> counts) {
    if (pathOpen_) {
        size_t at = 0;
        QPainterPath figures;
        for (uint32_t n : counts) {
            if (n == 0) {
                continue;
            }
            figures.moveTo(points[at]);
            for (uint32_t i = 1; i < n; ++i) {
                figures.lineTo(points[at + i]);
            }
            figures.closeSubpath();
            at += n;
        }
        AppendToPath(figures, false);
        return;
    }
    const QPen pen = TargetPen();
    const QBrush brush = TargetBrush();
    if (pen.style() == Qt::NoPen && brush.style() == Qt::NoBrush) {
        return;
    }
    const Qt::FillRule rule = dc_.PolyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill;
    ChargeWork(points.size());
    const std::vector<QPointF>& mapped = MapPoints(points);
    ChargeDrawing(QPolygonF(QList<QPointF>(mapped.begin(), mapped.end())).boundingRect(), pen,
                  brush);
    PrepareToDraw(true);
    if (counts.size() == 1) {
        backEnd_.DrawPolygon(mapped, rule, pen, brush);
        return;
    }
    // The polygons of one record fill as one region.
    QPainterPath target;
    target.setFillRule(rule);
    size_t at = 0;
    for (uint32_t n : counts) {
        if (n == 0) {
            continue;
        }
        target.moveTo(mapped[at]);
        for (uint32_t i = 1; i < n; ++i) {
            target.lineTo(mapped[at + i]);
        }
        target.closeSubpath();
        at += n;
    }
    backEnd_.DrawPath(target, pen, brush);
}

void TEmfPlayer::DrawRectLogical(const TEmfRectL& rect, const QPainterPath* shape) {
    const QRectF logical(QPointF(rect.Left, rect.Top), QPointF(rect.Right, rect.Bottom));
    const QTransform& t = LogicalToTarget();
    const bool axisAligned = t.m12() == 0 && t.m21() == 0;
    if (pathOpen_ || !axisAligned) {
        if (shape != nullptr) {
            DrawLogicalShape(*shape, true, true);
        } else {
            QPainterPath p;
            p.addRect(logical.normalized());
            DrawLogicalShape(p, true, true);
        }
        return;
    }
    // Right and bottom edges are exclusive, on the target's pixels as GDI does it.
    QRectF box = QRectF(MapPoint(logical.topLeft()), MapPoint(logical.bottomRight())).normalized();
    box.setWidth(std::max(0.0, box.width() - 1));
    box.setHeight(std::max(0.0, box.height() - 1));
    QPainterPath target;
    if (shape != nullptr) {
        // The shape is given for the logical rectangle: fit it into the adjusted box.
        const QRectF from = t.map(*shape).controlPointRect();
        QTransform fit;
        if (from.width() > 0 && from.height() > 0) {
            fit.translate(box.left(), box.top());
            fit.scale(box.width() / from.width(), box.height() / from.height());
            fit.translate(-from.left(), -from.top());
        }
        target = fit.map(t.map(*shape));
    } else {
        target.addRect(box);
    }
    DrawTargetPath(target, true, true);
}

}  // namespace pelagon::emf
