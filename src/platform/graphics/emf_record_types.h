/*
 * Names the numbers that go into EMF records: the type that opens a record, the handles of stock
 * objects and the values of some record fields. They are uint32_t so that they pass straight to
 * the constructor and U32 of TEmfRecordBuilder. The file format and GDI fix the values, so a
 * changed one makes players misread the picture. The Windows headers define many of these names as
 * macros, which would break the declarations if included first.
 */
#pragma once
// The EMF record types and constants that the recorder writes.
#include <cstdint>

namespace pelagon::emr {

inline constexpr uint32_t EMR_HEADER = 1;
// Polygon and polyline with 32-bit points; PolyRecord falls back to them when a coordinate does
// not fit 16 bits.
inline constexpr uint32_t EMR_POLYGON = 3;
inline constexpr uint32_t EMR_POLYLINE = 4;
inline constexpr uint32_t EMR_SETWINDOWEXTEX = 9;
inline constexpr uint32_t EMR_SETWINDOWORGEX = 10;
inline constexpr uint32_t EMR_SETVIEWPORTEXTEX = 11;
inline constexpr uint32_t EMR_SETVIEWPORTORGEX = 12;
inline constexpr uint32_t EMR_EOF = 14;
inline constexpr uint32_t EMR_SETMAPMODE = 17;
inline constexpr uint32_t EMR_SETBKMODE = 18;
inline constexpr uint32_t EMR_SETTEXTALIGN = 22;
inline constexpr uint32_t EMR_SETTEXTCOLOR = 24;
inline constexpr uint32_t EMR_MOVETOEX = 27;
// The list is not strictly in numeric order: 26 follows 27 here, and 67 follows 101 below.
inline constexpr uint32_t EMR_OFFSETCLIPRGN = 26;
inline constexpr uint32_t EMR_SETMETARGN = 28;
inline constexpr uint32_t EMR_EXCLUDECLIPRECT = 29;
inline constexpr uint32_t EMR_INTERSECTCLIPRECT = 30;
inline constexpr uint32_t EMR_SCALEVIEWPORTEXTEX = 31;
inline constexpr uint32_t EMR_SCALEWINDOWEXTEX = 32;
inline constexpr uint32_t EMR_SAVEDC = 33;
inline constexpr uint32_t EMR_RESTOREDC = 34;
inline constexpr uint32_t EMR_SETWORLDTRANSFORM = 35;
inline constexpr uint32_t EMR_MODIFYWORLDTRANSFORM = 36;
inline constexpr uint32_t EMR_SELECTOBJECT = 37;
inline constexpr uint32_t EMR_CREATEPEN = 38;
inline constexpr uint32_t EMR_CREATEBRUSHINDIRECT = 39;
inline constexpr uint32_t EMR_DELETEOBJECT = 40;
inline constexpr uint32_t EMR_ELLIPSE = 42;
inline constexpr uint32_t EMR_RECTANGLE = 43;
inline constexpr uint32_t EMR_SELECTPALETTE = 48;
inline constexpr uint32_t EMR_CREATEPALETTE = 49;
inline constexpr uint32_t EMR_SETPALETTEENTRIES = 50;
inline constexpr uint32_t EMR_RESIZEPALETTE = 51;
inline constexpr uint32_t EMR_LINETO = 54;
inline constexpr uint32_t EMR_GDICOMMENT = 70;
inline constexpr uint32_t EMR_FILLRGN = 71;
inline constexpr uint32_t EMR_FRAMERGN = 72;
inline constexpr uint32_t EMR_EXTSELECTCLIPRGN = 75;
// Also serves as a plain fill: with PATCOPY and no source bitmap it paints the selected brush.
inline constexpr uint32_t EMR_BITBLT = 76;
inline constexpr uint32_t EMR_SETDIBITSTODEVICE = 80;
inline constexpr uint32_t EMR_EXTCREATEFONTINDIRECTW = 82;
inline constexpr uint32_t EMR_EXTTEXTOUTW = 84;
inline constexpr uint32_t EMR_POLYGON16 = 86;
inline constexpr uint32_t EMR_POLYLINE16 = 87;
inline constexpr uint32_t EMR_CREATEMONOBRUSH = 93;
inline constexpr uint32_t EMR_CREATEDIBPATTERNBRUSHPT = 94;
inline constexpr uint32_t EMR_EXTCREATEPEN = 95;
inline constexpr uint32_t EMR_SETICMMODE = 98;
inline constexpr uint32_t EMR_CREATECOLORSPACE = 99;
inline constexpr uint32_t EMR_SETCOLORSPACE = 100;
inline constexpr uint32_t EMR_DELETECOLORSPACE = 101;
inline constexpr uint32_t EMR_SETGRAPHICSMODE = 67;
inline constexpr uint32_t EMR_CREATECOLORSPACEW = 122;

inline constexpr uint32_t kStockObject = 0x80000000;  // high bit: a stock object, no table slot
// The low bits hold GDI's stock object index, so 0x80000007 is stock object 7 and 0x8000000D is
// number 13.
inline constexpr uint32_t WHITE_BRUSH = 0x80000000;
inline constexpr uint32_t BLACK_PEN = 0x80000007;
inline constexpr uint32_t SYSTEM_FONT = 0x8000000D;

inline constexpr uint32_t TRANSPARENT = 1;
inline constexpr uint32_t GM_COMPATIBLE = 1;
// GDI accepts a world transform only in the advanced mode.
inline constexpr uint32_t GM_ADVANCED = 2;
inline constexpr uint32_t MM_TEXT = 1;
inline constexpr uint32_t PATCOPY = 0x00F00021;
inline constexpr uint32_t BS_SOLID = 0;
inline constexpr uint32_t BS_NULL = 1;
inline constexpr uint32_t BS_HATCHED = 2;
inline constexpr uint32_t MWT_IDENTITY = 1;
// Left multiplication applies the new matrix before the current one, right multiplication after
// it; MWT_SET replaces the current one.
inline constexpr uint32_t MWT_LEFTMULTIPLY = 2;
inline constexpr uint32_t MWT_RIGHTMULTIPLY = 3;
inline constexpr uint32_t MWT_SET = 4;

}  // namespace pelagon::emr
