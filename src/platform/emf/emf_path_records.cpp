// Path brackets: figures collected in device pixels between BEGINPATH and
// ENDPATH, then filled, stroked, widened or made the clip.
#include <QPainterPathStroker>
#include <QPolygon>
#include <cmath>

#include "platform/emf/emf_pen_brush.h"
#include "platform/emf/emf_player.h"

namespace pelagon::emf {

// pathOpen_ marks a bracket being collected, and pathReady_ a finished one waiting for use.
// EndPath moves from the first state to the second, and filling, stroking or clipping uses the
// path up.
void TEmfPlayer::BeginPath(const TEmfRecordReader&) {
    // A bracket left open is dropped, as a new BEGINPATH does on GDI.
    path_ = QPainterPath();
    pathOpen_ = true;
    pathReady_ = false;
}

void TEmfPlayer::EndPath(const TEmfRecordReader&) {
    if (!pathOpen_) {
        throw EEmfBadRecord{};
    }
    pathOpen_ = false;
    pathReady_ = true;
}

void TEmfPlayer::CloseFigure(const TEmfRecordReader&) {
    if (!pathOpen_) {
        throw EEmfBadRecord{};
    }
    path_.closeSubpath();
}

void TEmfPlayer::AbortPath(const TEmfRecordReader&) {
    path_ = QPainterPath();
    pathOpen_ = false;
    pathReady_ = false;
}

// Replaces curves with straight segments. The bracket stays ready, so a fill, stroke or clip can
// still follow.
void TEmfPlayer::FlattenPath(const TEmfRecordReader&) {
    if (!pathReady_) {
        throw EEmfBadRecord{};
    }
    QPainterPath flat;
    for (const QPolygonF& polygon : path_.toSubpathPolygons()) {
        flat.addPolygon(polygon);
    }
    path_ = flat;
}

void TEmfPlayer::WidenPath(const TEmfRecordReader&) {
    if (!pathReady_) {
        throw EEmfBadRecord{};
    }
    // The outline the current pen would draw, measured in device pixels.
    const double scale = std::sqrt(std::fabs(LogicalToDevice().determinant()));
    // The scale is the mean of both axes by area: scaling by 2 and 8 has determinant 16, hence 4,
    // and a pen of width 3 becomes 12. Only the shape matters here, so the raster operation is
    // plain copy.
    QPen pen = MakeTargetPen(dc_.Pen, scale, dc_.MiterLimit, R2_COPYPEN);
    // A null pen has no outline, so the path stays as it was and remains ready.
    if (pen.style() == Qt::NoPen) {
        return;
    }
    QPainterPathStroker stroker(pen);
    // One-pixel pens have width 0 in Qt, which would give the stroker no area to outline.
    stroker.setWidth(std::max(1.0, pen.widthF()));
    ChargeWork(static_cast<uint64_t>(path_.elementCount()) * 4);
    path_ = stroker.createStroke(path_);
    // Stroke outlines overlap themselves, and odd-even filling would punch holes there.
    // DrawCurrentPath also sees this rule and then leaves the context's fill mode aside.
    path_.setFillRule(Qt::WindingFill);
}

void TEmfPlayer::DrawCurrentPath(const TEmfRecordReader& r) {
    if (!pathReady_) {
        throw EEmfBadRecord{};
    }
    const uint32_t type = r.Type();
    QPainterPath target = deviceToTarget_.map(path_);
    if (path_.fillRule() != Qt::WindingFill) {
        target.setFillRule(dc_.PolyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    }
    // The type that is neither stroke-only nor fill-only leaves both flags true.
    const bool fill = type != EMR_STROKEPATH;
    const bool stroke = type != EMR_FILLPATH;
    if (fill) {
        // Filling, alone or with stroking, closes every open figure first.
        QPainterPath closed;
        // A new path starts with odd-even filling, so the chosen rule must be carried over.
        closed.setFillRule(target.fillRule());
        for (const QPolygonF& polygon : target.toSubpathPolygons()) {
            closed.addPolygon(polygon);
            closed.closeSubpath();
        }
        target = closed;
    }
    DrawTargetPath(target, fill, stroke);
    path_ = QPainterPath();
    pathReady_ = false;
}

void TEmfPlayer::SelectClipPath(const TEmfRecordReader& r) {
    if (!pathReady_) {
        throw EEmfBadRecord{};
    }
    const uint32_t mode = r.U32(8);
    const Qt::FillRule rule = dc_.PolyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill;
    QRegion region;
    for (const QPolygonF& polygon : path_.toSubpathPolygons()) {
        ChargeWork(static_cast<uint64_t>(polygon.size()));
        const QRegion part(polygon.toPolygon(), rule);
        // With two nested squares, odd-even leaves a ring because the doubly covered part cancels
        // out; the union keeps it filled.
        region = rule == Qt::OddEvenFill ? region.xored(part) : region.united(part);
    }
    // The region now holds the result, so the bracket is used up before the clip changes.
    path_ = QPainterPath();
    pathReady_ = false;
    CombineClip(region, mode);
}

}  // namespace pelagon::emf
