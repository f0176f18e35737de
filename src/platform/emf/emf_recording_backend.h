#pragma once
// A back end that keeps every call, for tests that check what the interpreter
// asked to draw rather than the pixels.
#include <QString>
#include <optional>
#include <vector>

#include "platform/emf/emf_backend.h"

namespace pelagon::emf {

struct TEmfRecordedCall {
    enum class TKind { Polyline, Polygon, Path, FillRect, Glyphs, Image };
    TKind Kind = TKind::Path;
    std::vector<QPointF> Points;  // polyline and polygon points; glyph origins on the target
    QRectF Bounds;                // on the target
    QPen Pen;
    QBrush Brush;
    QColor Color;              // glyphs
    QString FontFamily;        // glyphs
    double FontPixelSize = 0;  // glyphs, before the placement transform
    QSize ImageSize;           // images
    QPainter::CompositionMode Mode = QPainter::CompositionMode_SourceOver;
    std::optional<QRectF> Clip;  // the picture's clip on the target, when there is one
};

class TEmfRecordingBackEnd final : public TEmfBackEnd {
public:
    std::vector<TEmfRecordedCall> Calls;
    bool RasterOps = true;

    void SetClip(const QRegion* deviceClip, const QTransform& deviceToTarget) override;
    void SetCompositionMode(QPainter::CompositionMode mode) override { mode_ = mode; }
    bool SupportsRasterOps() const override { return RasterOps; }
    void DrawPolyline(std::span<const QPointF> points, const QPen& pen) override;
    void DrawPolygon(std::span<const QPointF> points, Qt::FillRule rule, const QPen& pen,
                     const QBrush& brush) override;
    void DrawPath(const QPainterPath& path, const QPen& pen, const QBrush& brush) override;
    void FillRect(const QRectF& rect, const QBrush& brush) override;
    void DrawGlyphRun(const QTransform& place, const QGlyphRun& run, const QColor& color) override;
    void DrawImage(const QTransform& place, const QRectF& dest, const QImage& image,
                   const QRectF& source, bool smooth) override;

private:
    TEmfRecordedCall& Add(TEmfRecordedCall::TKind kind);
    QPainter::CompositionMode mode_ = QPainter::CompositionMode_SourceOver;
    std::optional<QRectF> clip_;
};

}  // namespace pelagon::emf
