#pragma once
// Plays the EMF+ records that dual and EMF+-only files carry in GDI comments:
// objects, transforms, the save stack and containers, clipping, and drawing
// through the same back end as the GDI records. While EMF+ draws, the GDI
// records beside it stand for the same drawing and are not played, except
// after GetDC, which marks what GDI still draws.
#include <QPainterPath>
#include <QRegion>
#include <QTransform>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/emf/emf_backend.h"
#include "platform/emf/emf_reader.h"
#include "platform/emf/emfplus/emfplus_objects.h"

namespace pelagon::emf {
class TEmfPlayer;
}

namespace pelagon::emf::plus {

class TEmfPlusPlayer {
public:
    // Both are borrowed; the GDI player provides the limits, the work count and the
    // mapping of reference-device pixels onto the target.
    TEmfPlusPlayer(TEmfBackEnd& backEnd, TEmfPlayer& gdi);

    // The EMF+ records of one comment (its data after the "EMF+" identifier).
    void PlayComment(std::span<const uint8_t> records);

    // True while GDI records are stand-ins for EMF+ drawing and are not played. They
    // play after GetDC, and after a comment whose drawing EMF+ could not do at all
    // (a WMF image, a damaged record): then they are its only picture.
    bool SuppressesGdi() const { return active_ && !gdiDraws_ && !gdiFallback_; }
    // True when the comment last played drew (the back end's clip and modes changed).
    bool Drew() const { return drew_; }

    // Dispatch of one record (emfplus_player.cpp); the handlers are grouped in
    // emfplus_state.cpp, emfplus_drawing.cpp and emfplus_text.cpp.
    void Play(uint16_t type, uint16_t flags, const TEmfRecordReader& r);

private:
    struct TState {
        QTransform World;
        uint32_t PageUnit = 1;  // kUnitDisplay
        double PageScale = 1;
        std::optional<QRegion> Clip;  // reference-device pixels; nothing is no clip
        bool Antialias = false;
    };
    struct TSaved {
        uint32_t Id = 0;
        TState State;
    };

    // --- state (emfplus_state.cpp)
    void Header(const TEmfRecordReader& r);
    void Object(uint16_t flags, const TEmfRecordReader& r);
    void SaveState(uint32_t id, const TState& state);
    void RestoreState(uint32_t id);
    void BeginContainer(uint16_t flags, const TEmfRecordReader& r);
    void Transform(uint16_t type, uint16_t flags, const TEmfRecordReader& r);
    void Clip(uint16_t type, uint16_t flags, const TEmfRecordReader& r);
    void CombineClip(const QRegion& region, uint32_t mode);
    double UnitToPixels(uint32_t unit) const;
    QTransform WorldToDevice() const;
    QTransform WorldToTarget() const;

    // --- drawing (emfplus_drawing.cpp)
    TPlusBrush BrushFor(uint16_t flags, uint32_t brushId) const;
    const TPlusPen& PenFor(uint32_t id) const;
    void Prepare();
    void FillWorldPath(const QPainterPath& path, const TPlusBrush& brush);
    void StrokeWorldPath(const QPainterPath& path, const TPlusPen& pen);
    void DrawCaps(const QPainterPath& path, const TPlusPen& pen, double worldWidth);
    std::vector<QRectF> ReadRects(const TEmfRecordReader& r, uint64_t at, uint32_t count,
                                  uint16_t flags) const;
    QRectF ReadRect(const TEmfRecordReader& r, uint64_t at, uint16_t flags) const;
    void Rects(uint16_t type, uint16_t flags, const TEmfRecordReader& r);
    void Polygons(uint16_t type, uint16_t flags, const TEmfRecordReader& r);
    void Ellipses(uint16_t type, uint16_t flags, const TEmfRecordReader& r);
    void Paths(uint16_t type, uint16_t flags, const TEmfRecordReader& r);
    void Image(uint16_t type, uint16_t flags, const TEmfRecordReader& r);
    void DrawMetafile(const std::vector<uint8_t>& emf, const QTransform& place, const QRectF& dest);

    // --- text (emfplus_text.cpp)
    void DrawString(uint16_t flags, const TEmfRecordReader& r);
    void DrawDriverString(uint16_t flags, const TEmfRecordReader& r);
    double EmInWorld(const TPlusFont& font) const;

    TEmfBackEnd& backEnd_;
    TEmfPlayer& gdi_;
    TPlusObjectTable objects_;
    TState state_;
    std::vector<TSaved> saved_;
    double dpiX_ = 96;
    double dpiY_ = 96;
    bool active_ = false;
    bool gdiDraws_ = false;
    bool drew_ = false;
    bool failed_ = false;  // a drawing record of this comment could not be drawn
    bool gdiFallback_ = false;
    bool prepared_ = false;  // the back end has this player's clip and modes

    // An object that spans several records, gathered until it is whole.
    uint32_t pendingId_ = UINT32_MAX;
    uint32_t pendingType_ = 0;
    uint64_t pendingTotal_ = 0;
    std::vector<uint8_t> pending_;
};

}  // namespace pelagon::emf::plus
