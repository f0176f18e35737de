/*
 * Turns each drawing call into a TEmfRecordedCall and puts nothing on a surface. The clip and the
 * composition mode are kept as current state, and Add stamps both on every new entry, so they must
 * be set before the call they are meant for; a later change leaves earlier entries as they were.
 * The draw methods then fill in the fields of their own kind and leave the rest at their defaults.
 */
#include "platform/emf/emf_recording_backend.h"

#include <QRawFont>

namespace pelagon::emf {

// The reference points into Calls and may dangle after the next Add, because the vector can move
// its entries when it grows.
TEmfRecordedCall& TEmfRecordingBackEnd::Add(TEmfRecordedCall::TKind kind) {
    TEmfRecordedCall& call = Calls.emplace_back();
    call.Kind = kind;
    call.Mode = mode_;
    call.Clip = clip_;
    return call;
}

void TEmfRecordingBackEnd::SetClip(const QRegion* deviceClip, const QTransform& deviceToTarget) {
    if (deviceClip == nullptr) {
        clip_.reset();
    } else {
        // Only the bounding box is kept: an L-shaped clip is recorded as the full rectangle around
        // it.
        clip_ = deviceToTarget.mapRect(QRectF(deviceClip->boundingRect()));
    }
}

void TEmfRecordingBackEnd::DrawPolyline(std::span<const QPointF> points, const QPen& pen) {
    TEmfRecordedCall& call = Add(TEmfRecordedCall::TKind::Polyline);
    call.Points.assign(points.begin(), points.end());
    call.Bounds = QPolygonF(QList<QPointF>(points.begin(), points.end())).boundingRect();
    call.Pen = pen;
}

void TEmfRecordingBackEnd::DrawPolygon(std::span<const QPointF> points, Qt::FillRule,
                                       const QPen& pen, const QBrush& brush) {
    // The fill rule is not recorded, so polygons that differ only in it give equal entries.
    TEmfRecordedCall& call = Add(TEmfRecordedCall::TKind::Polygon);
    call.Points.assign(points.begin(), points.end());
    call.Bounds = QPolygonF(QList<QPointF>(points.begin(), points.end())).boundingRect();
    call.Pen = pen;
    call.Brush = brush;
}

void TEmfRecordingBackEnd::DrawPath(const QPainterPath& path, const QPen& pen,
                                    const QBrush& brush) {
    TEmfRecordedCall& call = Add(TEmfRecordedCall::TKind::Path);
    call.Bounds = path.boundingRect();
    call.Pen = pen;
    call.Brush = brush;
}

void TEmfRecordingBackEnd::FillRect(const QRectF& rect, const QBrush& brush) {
    TEmfRecordedCall& call = Add(TEmfRecordedCall::TKind::FillRect);
    call.Bounds = rect;
    call.Brush = brush;
}

void TEmfRecordingBackEnd::DrawGlyphRun(const QTransform& place, const QGlyphRun& run,
                                        const QColor& color) {
    TEmfRecordedCall& call = Add(TEmfRecordedCall::TKind::Glyphs);
    for (const QPointF& p : run.positions()) {
        call.Points.push_back(place.map(p));
    }
    call.Color = color;
    call.FontFamily = run.rawFont().familyName();
    call.FontPixelSize = run.rawFont().pixelSize();
    call.Bounds = place.mapRect(run.boundingRect());
}

void TEmfRecordingBackEnd::DrawImage(const QTransform& place, const QRectF& dest,
                                     const QImage& image, const QRectF&, bool) {
    TEmfRecordedCall& call = Add(TEmfRecordedCall::TKind::Image);
    call.Bounds = place.mapRect(dest);
    // This is the size of the whole image, even when the source rectangle, which is not recorded,
    // picks out a part.
    call.ImageSize = image.size();
}

}  // namespace pelagon::emf
