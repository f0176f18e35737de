#include "platform/graphics/canvas.h"

#include <QPainter>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/graphics/canvas_style.h"

namespace pelagon {

namespace {

// The painter's state for one primitive: GDI's primitives are aliased, and
// what a primitive sets must not leak into the painter's owner.
class PrimitiveScope {
public:
    explicit PrimitiveScope(QPainter& painter) : painter_(painter) {
        painter_.save();
        painter_.setRenderHint(QPainter::Antialiasing, false);
    }
    ~PrimitiveScope() { painter_.restore(); }
    PrimitiveScope(const PrimitiveScope&) = delete;
    PrimitiveScope& operator=(const PrimitiveScope&) = delete;

private:
    QPainter& painter_;
};

void FillBox(QPainter& painter, int32_t left, int32_t top, int32_t right, int32_t bottom,
             const QBrush& brush) {
    if (right > left && bottom > top) {
        painter.fillRect(QRect(left, top, right - left, bottom - top), brush);
    }
}

QBrush QtBrushOf(const TBrush& brush) {
    return QBrush(ToQColor(brush.Color), QtBrushStyle(brush.Style));
}

// The part of the canvas's coordinates that reaches the device, a pixel wider all round.
TRect VisibleArea(const QPainter& painter) {
    const QPaintDevice* device = painter.device();
    if (device == nullptr) {
        return {};
    }
    // The combined transform maps to the device's own coordinates. The device
    // transform would add the offset of a widget inside its window's backing
    // store and the screen's pixel ratio, neither of which the device's size has.
    bool invertible = false;
    const QTransform toLogical = painter.combinedTransform().inverted(&invertible);
    if (!invertible) {
        return {};
    }
    const QRectF area = toLogical.mapRect(QRectF(0, 0, device->width(), device->height()));
    const auto clamp = [](double v) {
        return static_cast<int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
    };
    return {clamp(std::floor(area.left()) - 1), clamp(std::floor(area.top()) - 1),
            clamp(std::ceil(area.right()) + 1), clamp(std::ceil(area.bottom()) + 1)};
}

// Strokes the figure through points; with closed, back to the first point too.
// One-pixel pens go pixel by pixel (each end point left out, so that a closed
// figure covers every corner exactly once); wider pens are centred on the pixels.
void StrokeFigure(QPainter& painter, const TPen& pen, std::span<const TPoint> points, bool closed) {
    if (pen.Style == TPenStyle::psClear || points.size() < 2) {
        return;
    }
    const QColor color = ToQColor(pen.Color);
    if (IsThinPen(pen)) {
        TDashState dash{DashPatternOf(pen)};
        const TRect visible = VisibleArea(painter);
        const auto fill = [&](const TPixelRun& run) {
            painter.fillRect(run.Horizontal ? QRect(run.X, run.Y, run.Length, 1)
                                            : QRect(run.X, run.Y, 1, run.Length),
                             color);
        };
        for (size_t i = 1; i < points.size(); ++i) {
            RasterizeLine(points[i - 1], points[i], dash, fill, visible);
        }
        if (closed) {
            RasterizeLine(points.back(), points.front(), dash, fill, visible);
        }
        return;
    }
    QPolygonF polygon;
    polygon.reserve(static_cast<qsizetype>(points.size()));
    for (const TPoint& p : points) {
        polygon << QPointF(p.X + 0.5, p.Y + 0.5);
    }
    painter.setPen(QPen(color, PenPixels(pen), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    if (closed) {
        painter.drawPolygon(polygon);
    } else {
        painter.drawPolyline(polygon);
    }
}

// The outline of Rectangle: a band of the pen's width along each edge, centred
// on the one-pixel outline, or wholly inside the box for psInsideFrame.
void OutlineBox(QPainter& painter, const TPen& pen, int32_t l, int32_t t, int32_t r, int32_t b) {
    if (!IsThinPen(pen) || DashPatternOf(pen).empty()) {
        const int32_t w = PenPixels(pen);
        const bool inside = pen.Style == TPenStyle::psInsideFrame;
        const int32_t before = inside ? 0 : (w - 1) / 2;    // reach beyond the left and top
        const int32_t after = inside ? 0 : w - 1 - before;  // beyond the right and bottom
        const int32_t ol = l - before, ot = t - before, or_ = r + after, ob = b + after;
        const QBrush color(ToQColor(pen.Color));
        FillBox(painter, ol, ot, or_, std::min(ot + w, ob), color);
        FillBox(painter, ol, std::max(ob - w, ot), or_, ob, color);
        FillBox(painter, ol, ot, std::min(ol + w, or_), ob, color);
        FillBox(painter, std::max(or_ - w, ol), ot, or_, ob, color);
        return;
    }
    const TPoint corners[] = {{l, t}, {r - 1, t}, {r - 1, b - 1}, {l, b - 1}};
    StrokeFigure(painter, pen, corners, true);
}

}  // namespace

void TCanvas::MoveTo(int32_t x, int32_t y) {
    penPos_ = {x, y};
}

void TCanvas::LineTo(int32_t x, int32_t y) {
    if (painter_ != nullptr) {
        PrimitiveScope scope(*painter_);
        const TPoint line[] = {penPos_, {x, y}};
        StrokeFigure(*painter_, pen_, line, false);
    }
    penPos_ = {x, y};
}

void TCanvas::Rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (painter_ == nullptr) {
        return;
    }
    const int32_t l = std::min(left, right), r = std::max(left, right);
    const int32_t t = std::min(top, bottom), b = std::max(top, bottom);
    PrimitiveScope scope(*painter_);
    if (pen_.Style == TPenStyle::psClear) {
        // Without an outline GDI fills one pixel less to the right and below.
        FillBox(*painter_, l, t, r - 1, b - 1, QtBrushOf(brush_));
        return;
    }
    FillBox(*painter_, l + 1, t + 1, r - 1, b - 1, QtBrushOf(brush_));
    if (r > l && b > t) {
        OutlineBox(*painter_, pen_, l, t, r, b);
    }
}

void TCanvas::FillRect(const TRect& rect) {
    if (painter_ == nullptr || brush_.Style == TBrushStyle::bsClear) {
        return;
    }
    PrimitiveScope scope(*painter_);
    FillBox(*painter_, rect.Left, rect.Top, rect.Right, rect.Bottom, QtBrushOf(brush_));
}

void TCanvas::Ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (painter_ == nullptr) {
        return;
    }
    const int32_t l = std::min(left, right), r = std::max(left, right);
    const int32_t t = std::min(top, bottom), b = std::max(top, bottom);
    if (r - l < 2 || b - t < 2) {
        return;
    }
    PrimitiveScope scope(*painter_);
    painter_->setBrush(QtBrushOf(brush_));
    if (pen_.Style == TPenStyle::psClear) {
        painter_->setPen(Qt::NoPen);
        painter_->drawEllipse(QRectF(l, t, r - l - 1, b - t - 1));
        return;
    }
    if (IsThinPen(pen_)) {
        QPen pen(ToQColor(pen_.Color), 0);
        const TDashPattern dash = DashPatternOf(pen_);
        if (!dash.empty()) {
            pen.setDashPattern(QList<qreal>(dash.begin(), dash.end()));
        }
        painter_->setPen(pen);
        painter_->drawEllipse(QRectF(l, t, r - l - 1, b - t - 1));
        return;
    }
    const int32_t w = PenPixels(pen_);
    const qreal inset = pen_.Style == TPenStyle::psInsideFrame ? w / 2.0 : 0.5;
    painter_->setPen(QPen(ToQColor(pen_.Color), w));
    painter_->drawEllipse(QRectF(l + inset, t + inset, r - l - 2 * inset, b - t - 2 * inset));
}

void TCanvas::Polyline(std::span<const TPoint> points) {
    if (painter_ == nullptr) {
        return;
    }
    PrimitiveScope scope(*painter_);
    StrokeFigure(*painter_, pen_, points, false);
}

void TCanvas::Polygon(std::span<const TPoint> points) {
    if (painter_ == nullptr || points.size() < 2) {
        return;
    }
    PrimitiveScope scope(*painter_);
    if (brush_.Style != TBrushStyle::bsClear && points.size() >= 3) {
        QPolygonF polygon;
        polygon.reserve(static_cast<qsizetype>(points.size()));
        for (const TPoint& p : points) {
            polygon << QPointF(p.X, p.Y);
        }
        painter_->setPen(Qt::NoPen);
        painter_->setBrush(QtBrushOf(brush_));
        painter_->drawPolygon(polygon, Qt::OddEvenFill);
    }
    StrokeFigure(*painter_, pen_, points, true);
}

void TCanvas::TextOut(int32_t x, int32_t y, const QString& text) {
    if (painter_ == nullptr || text.isEmpty()) {
        return;
    }
    PrimitiveScope scope(*painter_);
    const QFont font = CreateMappedFont(FontRequestOf(font_));
    const TFontCell cell = FontCell(font);
    painter_->setFont(font);
    painter_->setPen(ToQColor(font_.Color));
    // The point is the top left of the text's cell; Qt draws from the baseline.
    painter_->drawText(QPointF(x, y + static_cast<double>(cell.Ascent)), text);
}

}  // namespace pelagon
