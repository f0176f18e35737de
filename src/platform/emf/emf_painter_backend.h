#pragma once
// Draws a playing metafile onto a QPainter (a widget, a QImage, a printer page).
// The painter's state is saved on construction and restored on destruction, so
// the caller's pen, brush, transform and clip come back unchanged.
#include "platform/emf/emf_backend.h"

namespace pelagon::emf {

class TEmfPainterBackEnd final : public TEmfBackEnd {
public:
    // painter is borrowed and must be active.
    explicit TEmfPainterBackEnd(QPainter& painter);
    ~TEmfPainterBackEnd() override;
    TEmfPainterBackEnd(const TEmfPainterBackEnd&) = delete;
    TEmfPainterBackEnd& operator=(const TEmfPainterBackEnd&) = delete;

    void SetClip(const QRegion* deviceClip, const QTransform& deviceToTarget) override;
    void SetCompositionMode(QPainter::CompositionMode mode) override;
    bool SupportsRasterOps() const override { return rasterOps_; }
    void SetAntialiasing(bool on) override;
    void DrawPolyline(std::span<const QPointF> points, const QPen& pen) override;
    void DrawPolygon(std::span<const QPointF> points, Qt::FillRule rule, const QPen& pen,
                     const QBrush& brush) override;
    void DrawPath(const QPainterPath& path, const QPen& pen, const QBrush& brush) override;
    void FillRect(const QRectF& rect, const QBrush& brush) override;
    void DrawGlyphRun(const QTransform& place, const QGlyphRun& run, const QColor& color) override;
    void DrawImage(const QTransform& place, const QRectF& dest, const QImage& image,
                   const QRectF& source, bool smooth) override;

private:
    void Use(const QPen& pen, const QBrush& brush);
    void UseTransform(const QTransform& place);

    QPainter& painter_;
    QTransform base_;  // the caller's transform: target pixels are its logical units
    bool hadClip_;
    QPainterPath baseClip_;  // the caller's clip, in base_ coordinates
    bool rasterOps_;
    bool identity_ = true;  // the painter's transform is base_
};

}  // namespace pelagon::emf
