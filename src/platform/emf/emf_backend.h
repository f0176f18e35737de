#pragma once
// What the GDI interpreter draws with. Every coordinate is in target pixels,
// already mapped; the interpreter owns all GDI semantics, the back end only
// paints (QPainter) or records (tests).
#include <QBrush>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRegion>
#include <QTransform>
#include <span>

namespace pelagon::emf {

class TEmfBackEnd {
public:
    virtual ~TEmfBackEnd() = default;

    // The picture's own clip, in reference-device pixels, and the mapping of those
    // pixels onto the target; null removes it. The target's own clip always stays.
    virtual void SetClip(const QRegion* deviceClip, const QTransform& deviceToTarget) = 0;
    // How the following drawing combines with the target (ROP2 and ROP3 modes).
    virtual void SetCompositionMode(QPainter::CompositionMode mode) = 0;
    // False when the target cannot combine by raster operations (a printer, a PDF).
    virtual bool SupportsRasterOps() const = 0;
    // Smooth edges for the following shapes (EMF+ asks for them; GDI never does).
    virtual void SetAntialiasing(bool /*on*/) {}

    virtual void DrawPolyline(std::span<const QPointF> points, const QPen& pen) = 0;
    virtual void DrawPolygon(std::span<const QPointF> points, Qt::FillRule rule, const QPen& pen,
                             const QBrush& brush) = 0;
    virtual void DrawPath(const QPainterPath& path, const QPen& pen, const QBrush& brush) = 0;
    virtual void FillRect(const QRectF& rect, const QBrush& brush) = 0;
    // Glyphs positioned in a local frame (baseline along x) that place maps onto the target.
    virtual void DrawGlyphRun(const QTransform& place, const QGlyphRun& run,
                              const QColor& color) = 0;
    // The source part of image drawn over dest, dest mapped through place.
    virtual void DrawImage(const QTransform& place, const QRectF& dest, const QImage& image,
                           const QRectF& source, bool smooth) = 0;
};

}  // namespace pelagon::emf
