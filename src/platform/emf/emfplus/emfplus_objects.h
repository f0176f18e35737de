#pragma once
// The graphics objects of EMF+ (brush, pen, path, region, image, font, string
// format, image attributes), parsed from an Object record's data with bounds
// checks, and the table of 64 slots that holds them.
#include <QBrush>
#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QString>
#include <array>
#include <cstdint>
#include <variant>
#include <vector>

#include "platform/emf/emf_reader.h"

namespace pelagon::emf {
struct TEmfLimits;
}

namespace pelagon::emf::plus {

struct TPlusBrush {
    QBrush Brush;                         // in world coordinates (gradients and textures)
    QColor Background = Qt::transparent;  // under a hatch
    QColor Main;                          // one colour for what cannot take a pattern (text)
};

struct TPlusPen {
    double Width = 1;
    uint32_t Unit = 0;  // kUnitWorld
    TPlusBrush Brush;
    Qt::PenStyle Style = Qt::SolidLine;
    QList<qreal> Dashes;  // in pen widths
    Qt::PenCapStyle Cap = Qt::FlatCap;
    Qt::PenJoinStyle Join = Qt::MiterJoin;
    double MiterLimit = 10;
    // Custom caps (arrowheads): outlines in pen widths, y pointing out of the line's end.
    QPainterPath StartCap;
    QPainterPath EndCap;
    bool StartCapFilled = true;
    bool EndCapFilled = true;
};

struct TPlusPath {
    QPainterPath Path;  // world coordinates
};

struct TPlusRegion {
    bool Infinite = false;
    QPainterPath Path;  // world coordinates, when not infinite
};

struct TPlusImage {
    QImage Image;              // a bitmap
    std::vector<uint8_t> Emf;  // or an enhanced metafile; neither for a WMF
};

struct TPlusFont {
    double EmSize = 0;
    uint32_t Unit = 0;
    int32_t Style = 0;  // 1 bold, 2 italic, 4 underline, 8 strike-out
    QString Family;
};

struct TPlusStringFormat {
    uint32_t Flags = 0;
    uint32_t Align = 0;      // 0 near, 1 centre, 2 far
    uint32_t LineAlign = 0;  // the same across lines
};

struct TPlusImageAttributes {};

using TPlusObject = std::variant<std::monostate, TPlusBrush, TPlusPen, TPlusPath, TPlusRegion,
                                 TPlusImage, TPlusFont, TPlusStringFormat, TPlusImageAttributes>;

// The object of type (1 brush .. 8 image attributes) that r's bytes hold from offset 0.
TPlusObject ParseObject(uint32_t type, const TEmfRecordReader& r, const TEmfLimits& limits);

// Parts shared by several objects, each starting at its version field.
TPlusBrush ParseBrush(const TEmfRecordReader& r, uint64_t at, const TEmfLimits& limits);
QPainterPath ParsePath(const TEmfRecordReader& r, uint64_t at, const TEmfLimits& limits);
TPlusImage ParseImage(const TEmfRecordReader& r, uint64_t at, const TEmfLimits& limits);

// a combined with b as a clip or region node combines them (kCombine...).
TPlusRegion CombineRegions(const TPlusRegion& a, const TPlusRegion& b, uint32_t mode);

class TPlusObjectTable {
public:
    // Stores object in slot id; false for an id out of range.
    bool Set(uint32_t id, TPlusObject object);
    // The object of type T in slot id, or null.
    template <typename T>
    const T* Get(uint32_t id) const {
        return id < slots_.size() ? std::get_if<T>(&slots_[id]) : nullptr;
    }

private:
    std::array<TPlusObject, 64> slots_;
};

}  // namespace pelagon::emf::plus
