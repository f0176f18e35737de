#pragma once
// EMF+ record types, flags and the small value forms their data uses, read
// with the same bounded reader as the GDI records.
#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QTransform>
#include <cmath>
#include <cstdint>

#include "platform/emf/emf_reader.h"

namespace pelagon::emf::plus {

enum : uint16_t {
    kHeader = 0x4001,
    kEndOfFile = 0x4002,
    kComment = 0x4003,
    kGetDC = 0x4004,
    kObject = 0x4008,
    kFillRects = 0x400A,
    kDrawRects = 0x400B,
    kFillPolygon = 0x400C,
    kDrawLines = 0x400D,
    kFillEllipse = 0x400E,
    kDrawEllipse = 0x400F,
    kFillPie = 0x4010,
    kDrawPie = 0x4011,
    kDrawArc = 0x4012,
    kFillPath = 0x4014,
    kDrawPath = 0x4015,
    kDrawBeziers = 0x4019,
    kDrawImage = 0x401A,
    kDrawImagePoints = 0x401B,
    kDrawString = 0x401C,
    kSetAntiAliasMode = 0x401E,
    kSetTextRenderingHint = 0x401F,
    kSave = 0x4025,
    kRestore = 0x4026,
    kBeginContainer = 0x4027,
    kBeginContainerNoParams = 0x4028,
    kEndContainer = 0x4029,
    kSetWorldTransform = 0x402A,
    kResetWorldTransform = 0x402B,
    kMultiplyWorldTransform = 0x402C,
    kTranslateWorldTransform = 0x402D,
    kScaleWorldTransform = 0x402E,
    kRotateWorldTransform = 0x402F,
    kSetPageTransform = 0x4030,
    kResetClip = 0x4031,
    kSetClipRect = 0x4032,
    kSetClipPath = 0x4033,
    kSetClipRegion = 0x4034,
    kOffsetClip = 0x4035,
    kDrawDriverString = 0x4036,
};

// Record flags.
enum : uint16_t {
    kFlagSolidColor = 0x8000,  // S: the brush field is an ARGB colour
    kFlagCompressed = 0x4000,  // C: 16-bit integer coordinates
    kFlagAppend = 0x2000,      // A: a transform multiplies on the right
    kFlagClosed = 0x2000,      // L: DrawLines closes the figure
    kFlagRelative = 0x0800,    // P: points relative to the one before
    kObjectIdMask = 0x00FF,
};

// Object types in the Object record's flags (bits 8..14); bit 15 continues the object.
enum : uint32_t {
    kObjectBrush = 1,
    kObjectPen = 2,
    kObjectPath = 3,
    kObjectRegion = 4,
    kObjectImage = 5,
    kObjectFont = 6,
    kObjectStringFormat = 7,
    kObjectImageAttributes = 8,
};
constexpr uint16_t kObjectContinued = 0x8000;
constexpr uint32_t kObjectSlots = 64;

// Units of measure.
enum : uint32_t {
    kUnitWorld = 0,
    kUnitDisplay = 1,
    kUnitPixel = 2,
    kUnitPoint = 3,
    kUnitInch = 4,
    kUnitDocument = 5,
    kUnitMillimeter = 6,
};

// Clip combine modes (record flags bits 8..11) and region node types.
enum : uint32_t {
    kCombineReplace = 0,
    kCombineIntersect = 1,
    kCombineUnion = 2,
    kCombineXor = 3,
    kCombineExclude = 4,
    kCombineComplement = 5,
};

// ARGB as the format stores it: a little-endian 0xAARRGGBB.
inline QColor ReadColor(const TEmfRecordReader& r, uint64_t at) {
    const uint32_t v = r.U32(at);
    return QColor(static_cast<int>((v >> 16) & 0xFF), static_cast<int>((v >> 8) & 0xFF),
                  static_cast<int>(v & 0xFF), static_cast<int>(v >> 24));
}
inline QColor ToColor(uint32_t v) {
    return QColor(static_cast<int>((v >> 16) & 0xFF), static_cast<int>((v >> 8) & 0xFF),
                  static_cast<int>(v & 0xFF), static_cast<int>(v >> 24));
}

// A float that must be finite; NaN and infinity make the record bad.
inline double ReadFinite(const TEmfRecordReader& r, uint64_t at) {
    const float v = r.F32(at);
    if (!std::isfinite(v)) {
        throw EEmfBadRecord{};
    }
    return v;
}

inline QPointF ReadPointF(const TEmfRecordReader& r, uint64_t at) {
    return QPointF(ReadFinite(r, at), ReadFinite(r, at + 4));
}

inline QRectF ReadRectF(const TEmfRecordReader& r, uint64_t at) {
    return QRectF(ReadFinite(r, at), ReadFinite(r, at + 4), ReadFinite(r, at + 8),
                  ReadFinite(r, at + 12));
}

inline QRectF ReadRectS(const TEmfRecordReader& r, uint64_t at) {
    return QRectF(r.I16(at), r.I16(at + 2), r.I16(at + 4), r.I16(at + 6));
}

// A 2 x 3 matrix that must be finite.
inline QTransform ReadMatrix(const TEmfRecordReader& r, uint64_t at) {
    return QTransform(ReadFinite(r, at), ReadFinite(r, at + 4), ReadFinite(r, at + 8),
                      ReadFinite(r, at + 12), ReadFinite(r, at + 16), ReadFinite(r, at + 20));
}

}  // namespace pelagon::emf::plus
