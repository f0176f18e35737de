#pragma once
// The GDI interpreter: walks an EMF record by record, keeps the device
// context, the object table and the save stack, and draws through a back end.
// Record handlers are grouped by record class in emf_*_records.cpp.
#include <QPainterPath>
#include <QTransform>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/emf/emf_backend.h"
#include "platform/emf/emf_device_context.h"
#include "platform/emf/emf_header.h"
#include "platform/emf/emf_playback.h"
#include "platform/emf/emf_reader.h"

namespace pelagon::emf {

namespace plus {
class TEmfPlusPlayer;
}

// Caps that keep playback of any bytes bounded in time and memory.
struct TEmfLimits {
    uint32_t MaxRecords = 2'000'000;
    uint32_t MaxSaveDepth = 1024;
    uint64_t MaxPointsPerRecord = 1'000'000;
    uint64_t MaxBitmapPixels = uint64_t{1} << 25;  // one decoded bitmap
    uint64_t MaxCharsPerString = 65'536;
    uint64_t MaxRegionRects = 100'000;
    // Work units per page, about a second and a half of drawing: a point, a
    // region rectangle, 16 decoded bitmap pixels or 32 target pixels that a fill,
    // a wide stroke or an image covers cost one unit each; a glyph costs four.
    uint64_t MaxWork = 40'000'000;
};

// Thrown when the page's work cap is reached: playback ends there.
struct EEmfWorkLimit {};

class TEmfPlayer {
public:
    // backEnd is borrowed. deviceToTarget maps reference-device pixels onto target.
    TEmfPlayer(TEmfBackEnd& backEnd, const TEmfHeader& header, const QTransform& deviceToTarget,
               const QRectF& target, const TEmfLimits& limits = {});
    ~TEmfPlayer();

    // Plays every record of emf (its header record first); stops at EMR_EOF, at a
    // record whose framing is broken, or at a cap.
    EmfPlaybackResult Play(std::span<const uint8_t> emf);

    using THandler = void (TEmfPlayer::*)(const TEmfRecordReader&);

    // --- state records (emf_state_records.cpp)
    void SetMapMode(const TEmfRecordReader& r);
    void SetWindowExtEx(const TEmfRecordReader& r);
    void SetWindowOrgEx(const TEmfRecordReader& r);
    void SetViewportExtEx(const TEmfRecordReader& r);
    void SetViewportOrgEx(const TEmfRecordReader& r);
    void ScaleViewportExtEx(const TEmfRecordReader& r);
    void ScaleWindowExtEx(const TEmfRecordReader& r);
    void SetWorldTransform(const TEmfRecordReader& r);
    void ModifyWorldTransform(const TEmfRecordReader& r);
    void SaveDC(const TEmfRecordReader& r);
    void RestoreDC(const TEmfRecordReader& r);
    void SetBkMode(const TEmfRecordReader& r);
    void SetBkColor(const TEmfRecordReader& r);
    void SetTextColor(const TEmfRecordReader& r);
    void SetTextAlign(const TEmfRecordReader& r);
    void SetPolyFillMode(const TEmfRecordReader& r);
    void SetRop2(const TEmfRecordReader& r);
    void SetStretchBltMode(const TEmfRecordReader& r);
    void SetArcDirection(const TEmfRecordReader& r);
    void SetMiterLimit(const TEmfRecordReader& r);
    void SetBrushOrgEx(const TEmfRecordReader& r);
    void MoveToEx(const TEmfRecordReader& r);
    void SetLayout(const TEmfRecordReader& r);  // emf_layout.cpp
    void Ignore(const TEmfRecordReader& r);
    void Comment(const TEmfRecordReader& r);  // EMF+ records go to their player

    // --- object records (emf_object_records.cpp)
    void CreatePen(const TEmfRecordReader& r);
    void ExtCreatePen(const TEmfRecordReader& r);
    void CreateBrushIndirect(const TEmfRecordReader& r);
    void CreateDibPatternBrushPt(const TEmfRecordReader& r);
    void CreateMonoBrush(const TEmfRecordReader& r);
    // The brush of a DIB pattern record; a pattern that cannot be decoded is a bad record.
    TEmfBrush ReadPatternBrush(const TEmfRecordReader& r, uint32_t style);
    void ExtCreateFontIndirectW(const TEmfRecordReader& r);
    void CreatePalette(const TEmfRecordReader& r);
    void SelectObject(const TEmfRecordReader& r);
    void DeleteObject(const TEmfRecordReader& r);

    // --- lines and shapes (emf_drawing_records.cpp)
    void Poly(
        const TEmfRecordReader& r);  // POLYLINE, POLYGON, POLYBEZIER(TO), POLYLINETO, 16 and 32
    void PolyPoly(const TEmfRecordReader& r);  // POLYPOLYLINE, POLYPOLYGON, 16 and 32
    void PolyDraw(const TEmfRecordReader& r);  // POLYDRAW, POLYDRAW16
    void LineTo(const TEmfRecordReader& r);
    void Rectangle(const TEmfRecordReader& r);
    void RoundRect(const TEmfRecordReader& r);
    void Ellipse(const TEmfRecordReader& r);
    void ArcFamily(const TEmfRecordReader& r);  // ARC, ARCTO, CHORD, PIE
    void AngleArc(const TEmfRecordReader& r);
    void SetPixelV(const TEmfRecordReader& r);
    void FillRgn(const TEmfRecordReader& r);  // FILLRGN, PAINTRGN, INVERTRGN, FRAMERGN

    // --- text (emf_text_records.cpp)
    void ExtTextOut(const TEmfRecordReader& r);  // EXTTEXTOUTW and EXTTEXTOUTA
    void PolyTextOut(const TEmfRecordReader& r);
    void SmallTextOut(const TEmfRecordReader& r);

    // --- paths (emf_path_records.cpp)
    void BeginPath(const TEmfRecordReader& r);
    void EndPath(const TEmfRecordReader& r);
    void CloseFigure(const TEmfRecordReader& r);
    void AbortPath(const TEmfRecordReader& r);
    void FlattenPath(const TEmfRecordReader& r);
    void WidenPath(const TEmfRecordReader& r);
    void DrawCurrentPath(const TEmfRecordReader& r);  // FILLPATH, STROKEPATH, STROKEANDFILLPATH
    void SelectClipPath(const TEmfRecordReader& r);

    // --- clipping (emf_clip_records.cpp)
    void IntersectClipRect(const TEmfRecordReader& r);
    void ExcludeClipRect(const TEmfRecordReader& r);
    void ExtSelectClipRgn(const TEmfRecordReader& r);
    void OffsetClipRgn(const TEmfRecordReader& r);
    void SetMetaRgn(const TEmfRecordReader& r);

    // --- bitmaps (emf_bitmap_records.cpp)
    void BitBlt(const TEmfRecordReader& r);  // BITBLT, STRETCHBLT
    void StretchDIBits(const TEmfRecordReader& r);
    void SetDIBitsToDevice(const TEmfRecordReader& r);
    void MaskBlt(const TEmfRecordReader& r);
    void AlphaBlend(const TEmfRecordReader& r);  // ALPHABLEND, TRANSPARENTBLT

    // --- shared by the handlers
    const TEmfDeviceContext& Dc() const { return dc_; }
    const QTransform& LogicalToDevice();
    const QTransform& LogicalToTarget();
    const QTransform& DeviceToTarget() const { return deviceToTarget_; }
    const TEmfLimits& Limits() const { return limits_; }
    // Adds to the page's work; throws EEmfWorkLimit past the cap.
    void ChargeWork(uint64_t units);
    uint64_t WorkDone() const { return work_; }
    uint64_t WorkLeft() const { return limits_.MaxWork - std::min(work_, limits_.MaxWork); }
    // Charges for the target pixels within bounds (grown by margin) that drawing covers.
    void ChargeArea(const QRectF& bounds, double margin = 0);

private:
    void Dispatch(uint32_t type, const TEmfRecordReader& r, EmfPlaybackResult& result);
    void TransformChanged() { transformsValid_ = false; }
    void ClipChanged() { clipDirty_ = true; }
    QSizeF MetricExtent(uint32_t mapMode) const;
    void FixIsotropic();
    std::optional<QRegion> EffectiveClip() const;
    QRegion LogicalRectToDevice(const TEmfRectL& rect);
    void CombineClip(const QRegion& region, uint32_t mode);

    // Drawing (emf_draw_support.cpp).
    void PrepareToDraw(bool rop2);
    void ChargeDrawing(const QRectF& bounds, const QPen& pen, const QBrush& brush);
    bool PenVisible() const;
    bool BrushVisible() const;
    QPen TargetPen();
    QBrush TargetBrush();
    QBrush BrushFor(const TEmfBrush& brush);
    void StrokeLogicalPath(const QPainterPath& logical);
    void DrawLogicalShape(const QPainterPath& logical, bool fill, bool stroke);
    void DrawPolylineLogical(std::span<const QPointF> points);
    void DrawPolygonsLogical(std::span<const QPointF> points, std::span<const uint32_t> counts);
    void AppendToPath(const QPainterPath& logical, bool connect);
    void DrawTargetPath(const QPainterPath& target, bool fill, bool stroke);
    void DrawRectLogical(const TEmfRectL& rect, const QPainterPath* shapeOverride);
    std::vector<QPointF>& MapPoints(std::span<const QPointF> logical);
    QPointF MapPoint(QPointF logical);

    // Reading points of the poly records.
    std::vector<QPointF>& ReadPoints(const TEmfRecordReader& r, uint64_t offset, uint64_t count,
                                     bool shortPoints);

    // Text (emf_text_records.cpp).
    struct TTextRun;
    void DrawTextRun(const TTextRun& run);
    // Per glyph, 1 where the clip region holds its middle (emf_text_clip.cpp).
    std::vector<char> GlyphsKeptWhole(const QList<QPointF>& positions, double runEnd,
                                      const QTransform& place, double em) const;
    void ReadAndDrawEmrText(const TEmfRecordReader& r, uint64_t offset, bool wide,
                            uint32_t graphicsMode);

    // Bitmaps (emf_bitmap_records.cpp).
    struct TBlt;
    void DrawBlt(const TBlt& blt);
    // Right-to-left layout: bitmaps mirror with the picture unless told to keep
    // their orientation (emf_layout.cpp).
    void MirrorBlt(bool deviceExtent, QPointF& origin, QPointF& axisX) const;

    TEmfBackEnd& backEnd_;
    TEmfHeader header_;
    QTransform deviceToTarget_;
    QTransform mirror_;  // right-to-left layout, in reference-device pixels
    TEmfLimits limits_;
    QRectF target_;
    QRegion surface_;  // device pixels that can reach the target: the whole of an unclipped DC
    TEmfObjectTable objects_;
    TEmfDeviceContext dc_;
    std::vector<TEmfDeviceContext> saved_;

    bool transformsValid_ = false;
    QTransform logicalToDevice_;
    QTransform logicalToTarget_;
    bool clipDirty_ = true;
    QPainter::CompositionMode mode_ = QPainter::CompositionMode_SourceOver;

    bool pathOpen_ = false;   // between BEGINPATH and ENDPATH
    bool pathReady_ = false;  // a closed bracket waits to be used
    QPainterPath path_;       // reference-device pixels

    std::unique_ptr<plus::TEmfPlusPlayer> plus_;  // made by the first EMF+ comment
    uint64_t work_ = 0;
    std::vector<QPointF> points_;
    std::vector<QPointF> mapped_;
};

}  // namespace pelagon::emf

namespace pelagon::emf {

// The mapping of the header's frame onto target, as PlayEnhMetaFile does it;
// nothing when neither frame nor bounds have an area.
std::optional<QTransform> FrameToTarget(const TEmfHeader& header, const QRectF& target);

// PlayEnhMetafile onto any back end (the recording one in tests).
EmfPlaybackResult PlayOnBackEnd(TEmfBackEnd& backEnd, std::span<const uint8_t> data,
                                const QRectF& target, const TEmfLimits& limits = {});

}  // namespace pelagon::emf
