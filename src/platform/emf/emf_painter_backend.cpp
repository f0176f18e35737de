/*
 * Carries out drawing calls on a borrowed QPainter, with coordinates taken relative to the
 * transform the caller had set. Drawing calls go through UseTransform first, and those needing a
 * pen or brush through Use, which skips settings already in place. SetClip rebuilds the clip from
 * the caller's own each time, so clips do not pile up. The constructor's save pairs with the
 * destructor's restore, so other saves on the painter must nest inside or outside that span.
 */
#include "platform/emf/emf_painter_backend.h"

#include <QPaintEngine>

namespace pelagon::emf {

TEmfPainterBackEnd::TEmfPainterBackEnd(QPainter& painter)
    : painter_(painter),
      base_(painter.transform()),
      hadClip_(painter.hasClipping()),
      baseClip_(hadClip_ ? painter.clipPath() : QPainterPath()),
      rasterOps_(painter.paintEngine() != nullptr &&
                 painter.paintEngine()->hasFeature(QPaintEngine::RasterOpModes)) {
    painter_.save();
    // GDI draws lines and fills without antialiasing; text stays smooth.
    painter_.setRenderHint(QPainter::Antialiasing, false);
    painter_.setRenderHint(QPainter::TextAntialiasing, true);
    painter_.setBackgroundMode(Qt::TransparentMode);
}

TEmfPainterBackEnd::~TEmfPainterBackEnd() {
    painter_.restore();
}

void TEmfPainterBackEnd::UseTransform(const QTransform& place) {
    // identity_ records that the painter already has base_. Code that changes the painter's
    // transform by other means must clear it, or this test would skip a reset that is needed.
    if (place.isIdentity()) {
        if (!identity_) {
            painter_.setTransform(base_);
            identity_ = true;
        }
        return;
    }
    // Qt applies the left matrix first. If place shifts by 10 and base_ scales by 2, x = 3 goes to
    // 13 and then to 26.
    painter_.setTransform(place * base_);
    identity_ = false;
}

void TEmfPainterBackEnd::SetClip(const QRegion* deviceClip, const QTransform& deviceToTarget) {
    if (deviceClip == nullptr) {
        // baseClip_ was read in base_ coordinates, so base_ must be active before it is set again.
        UseTransform(QTransform());
        if (hadClip_) {
            painter_.setClipPath(baseClip_, Qt::ReplaceClip);
        } else {
            // Neither setClipping(false) nor Qt::NoClip: after either, Qt 6.4 can
            // apply a later region clip set under a scaling transform wrongly. A
            // clip of the whole device draws the same and keeps Qt's state sound.
            painter_.resetTransform();
            // The reset removed base_ as well, so that the rectangle below is in device pixels.
            // Clearing the flag makes the next UseTransform put base_ back.
            identity_ = false;
            const QPaintDevice* device = painter_.device();
            painter_.setClipRect(QRect(0, 0, device->width(), device->height()));
        }
        return;
    }
    UseTransform(QTransform());
    if (hadClip_) {
        painter_.setClipPath(baseClip_, Qt::ReplaceClip);
    }
    // With a caller's clip just restored, the region may only narrow it; without one, the region
    // replaces the previous clip.
    const Qt::ClipOperation op = hadClip_ ? Qt::IntersectClip : Qt::ReplaceClip;
    UseTransform(deviceToTarget);
    // One rectangle equals its bounding box. An empty region also comes here and sets an empty
    // rectangle.
    if (deviceClip->rectCount() <= 1) {
        painter_.setClipRect(QRectF(deviceClip->boundingRect()), op);
    } else {
        painter_.setClipRegion(*deviceClip, op);
    }
    UseTransform(QTransform());
}

void TEmfPainterBackEnd::SetAntialiasing(bool on) {
    painter_.setRenderHint(QPainter::Antialiasing, on);
}

void TEmfPainterBackEnd::SetCompositionMode(QPainter::CompositionMode mode) {
    // Qt lists the raster operations after the blending modes, starting with this one, so the
    // comparison catches them all. An engine without them gets plain painting instead.
    if (!rasterOps_ && mode >= QPainter::RasterOp_SourceOrDestination) {
        mode = QPainter::CompositionMode_SourceOver;
    }
    if (painter_.compositionMode() != mode) {
        painter_.setCompositionMode(mode);
    }
}

void TEmfPainterBackEnd::Use(const QPen& pen, const QBrush& brush) {
    if (painter_.pen() != pen) {
        painter_.setPen(pen);
    }
    if (painter_.brush() != brush) {
        painter_.setBrush(brush);
    }
}

void TEmfPainterBackEnd::DrawPolyline(std::span<const QPointF> points, const QPen& pen) {
    UseTransform(QTransform());
    Use(pen, Qt::NoBrush);
    painter_.drawPolyline(points.data(), static_cast<int>(points.size()));
}

void TEmfPainterBackEnd::DrawPolygon(std::span<const QPointF> points, Qt::FillRule rule,
                                     const QPen& pen, const QBrush& brush) {
    UseTransform(QTransform());
    Use(pen, brush);
    painter_.drawPolygon(points.data(), static_cast<int>(points.size()), rule);
}

void TEmfPainterBackEnd::DrawPath(const QPainterPath& path, const QPen& pen, const QBrush& brush) {
    UseTransform(QTransform());
    Use(pen, brush);
    painter_.drawPath(path);
}

void TEmfPainterBackEnd::FillRect(const QRectF& rect, const QBrush& brush) {
    UseTransform(QTransform());
    // The brush is passed directly, so the painter's current pen and brush stay as they are.
    painter_.fillRect(rect, brush);
}

void TEmfPainterBackEnd::DrawGlyphRun(const QTransform& place, const QGlyphRun& run,
                                      const QColor& color) {
    UseTransform(place);
    // Qt draws glyphs in the pen's colour; the brush plays no part.
    Use(QPen(color), Qt::NoBrush);
    painter_.drawGlyphRun(QPointF(0, 0), run);
}

void TEmfPainterBackEnd::DrawImage(const QTransform& place, const QRectF& dest, const QImage& image,
                                   const QRectF& source, bool smooth) {
    UseTransform(place);
    // Set on each call, because the hint would otherwise carry over from the previous image.
    painter_.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    painter_.drawImage(dest, image, source);
}

}  // namespace pelagon::emf
