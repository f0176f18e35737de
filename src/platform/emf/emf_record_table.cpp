/*
 * Maps a record type to the smallest size it may have and the TEmfPlayer method that plays it. The
 * list of entries is spread at compile time into an array indexed by type, so a lookup is one
 * range check and one access, and the order of the list does not matter. TEmfPlayer::Dispatch asks
 * for the entry, skips a record shorter than its minimum and calls the method otherwise.
 * EMR_HEADER and EMR_EOF have no entry because Play deals with both before it dispatches.
 */
#include "platform/emf/emf_record_table.h"

#include <array>

namespace pelagon::emf {

namespace {

using P = TEmfPlayer;

// One line of the list. Several types may share a handler, which then tells them apart by the
// reader's Type(), as the 16-bit and 32-bit poly records do.
struct TEntry {
    uint32_t Type;
    // The minimum counts the 8 bytes of type and size: EMR_LINETO needs 8 + 8 = 16 for its point,
    // EMR_SETMAPMODE 8 + 4 = 12. It vouches for the fixed part only, so a handler must still check
    // arrays and other variable data through the reader. Some ignored records ask for just the 8
    // bytes, as none of their fields are read.
    TEmfRecordInfo Info;
};

// Sizes are those of the fixed part of each record in the EMF format.
constexpr TEntry kEntries[] = {
    {EMR_POLYBEZIER, {28, &P::Poly}},
    {EMR_POLYGON, {28, &P::Poly}},
    {EMR_POLYLINE, {28, &P::Poly}},
    {EMR_POLYBEZIERTO, {28, &P::Poly}},
    {EMR_POLYLINETO, {28, &P::Poly}},
    {EMR_POLYPOLYLINE, {32, &P::PolyPoly}},
    {EMR_POLYPOLYGON, {32, &P::PolyPoly}},
    {EMR_SETWINDOWEXTEX, {16, &P::SetWindowExtEx}},
    {EMR_SETWINDOWORGEX, {16, &P::SetWindowOrgEx}},
    {EMR_SETVIEWPORTEXTEX, {16, &P::SetViewportExtEx}},
    {EMR_SETVIEWPORTORGEX, {16, &P::SetViewportOrgEx}},
    {EMR_SETBRUSHORGEX, {16, &P::SetBrushOrgEx}},
    {EMR_SETPIXELV, {20, &P::SetPixelV}},
    {EMR_SETMAPPERFLAGS, {12, &P::Ignore}},
    {EMR_SETMAPMODE, {12, &P::SetMapMode}},
    {EMR_SETBKMODE, {12, &P::SetBkMode}},
    {EMR_SETPOLYFILLMODE, {12, &P::SetPolyFillMode}},
    {EMR_SETROP2, {12, &P::SetRop2}},
    {EMR_SETSTRETCHBLTMODE, {12, &P::SetStretchBltMode}},
    {EMR_SETTEXTALIGN, {12, &P::SetTextAlign}},
    {EMR_SETCOLORADJUSTMENT, {8, &P::Ignore}},
    {EMR_SETTEXTCOLOR, {12, &P::SetTextColor}},
    {EMR_SETBKCOLOR, {12, &P::SetBkColor}},
    {EMR_OFFSETCLIPRGN, {16, &P::OffsetClipRgn}},
    {EMR_MOVETOEX, {16, &P::MoveToEx}},
    {EMR_SETMETARGN, {8, &P::SetMetaRgn}},
    {EMR_EXCLUDECLIPRECT, {24, &P::ExcludeClipRect}},
    {EMR_INTERSECTCLIPRECT, {24, &P::IntersectClipRect}},
    {EMR_SCALEVIEWPORTEXTEX, {24, &P::ScaleViewportExtEx}},
    {EMR_SCALEWINDOWEXTEX, {24, &P::ScaleWindowExtEx}},
    {EMR_SAVEDC, {8, &P::SaveDC}},
    {EMR_RESTOREDC, {12, &P::RestoreDC}},
    {EMR_SETWORLDTRANSFORM, {32, &P::SetWorldTransform}},
    {EMR_MODIFYWORLDTRANSFORM, {36, &P::ModifyWorldTransform}},
    {EMR_SELECTOBJECT, {12, &P::SelectObject}},
    {EMR_CREATEPEN, {28, &P::CreatePen}},
    {EMR_CREATEBRUSHINDIRECT, {24, &P::CreateBrushIndirect}},
    {EMR_DELETEOBJECT, {12, &P::DeleteObject}},
    {EMR_ANGLEARC, {28, &P::AngleArc}},
    {EMR_ELLIPSE, {24, &P::Ellipse}},
    {EMR_RECTANGLE, {24, &P::Rectangle}},
    {EMR_ROUNDRECT, {32, &P::RoundRect}},
    {EMR_ARC, {40, &P::ArcFamily}},
    {EMR_CHORD, {40, &P::ArcFamily}},
    {EMR_PIE, {40, &P::ArcFamily}},
    {EMR_SELECTPALETTE, {12, &P::Ignore}},
    {EMR_CREATEPALETTE, {16, &P::CreatePalette}},
    {EMR_SETPALETTEENTRIES, {20, &P::Ignore}},
    {EMR_RESIZEPALETTE, {16, &P::Ignore}},
    {EMR_REALIZEPALETTE, {8, &P::Ignore}},
    {EMR_LINETO, {16, &P::LineTo}},
    {EMR_ARCTO, {40, &P::ArcFamily}},
    {EMR_POLYDRAW, {28, &P::PolyDraw}},
    {EMR_SETARCDIRECTION, {12, &P::SetArcDirection}},
    {EMR_SETMITERLIMIT, {12, &P::SetMiterLimit}},
    {EMR_BEGINPATH, {8, &P::BeginPath}},
    {EMR_ENDPATH, {8, &P::EndPath}},
    {EMR_CLOSEFIGURE, {8, &P::CloseFigure}},
    {EMR_FILLPATH, {24, &P::DrawCurrentPath}},
    {EMR_STROKEANDFILLPATH, {24, &P::DrawCurrentPath}},
    {EMR_STROKEPATH, {24, &P::DrawCurrentPath}},
    {EMR_FLATTENPATH, {8, &P::FlattenPath}},
    {EMR_WIDENPATH, {8, &P::WidenPath}},
    {EMR_SELECTCLIPPATH, {12, &P::SelectClipPath}},
    {EMR_ABORTPATH, {8, &P::AbortPath}},
    // Comments: EMF+ records are played, other comments skipped.
    {EMR_GDICOMMENT, {12, &P::Comment}},
    {EMR_FILLRGN, {32, &P::FillRgn}},
    {EMR_FRAMERGN, {40, &P::FillRgn}},
    {EMR_INVERTRGN, {28, &P::FillRgn}},
    {EMR_PAINTRGN, {28, &P::FillRgn}},
    {EMR_EXTSELECTCLIPRGN, {16, &P::ExtSelectClipRgn}},
    {EMR_BITBLT, {100, &P::BitBlt}},
    {EMR_STRETCHBLT, {108, &P::BitBlt}},
    {EMR_MASKBLT, {128, &P::MaskBlt}},
    {EMR_SETDIBITSTODEVICE, {76, &P::SetDIBitsToDevice}},
    {EMR_STRETCHDIBITS, {80, &P::StretchDIBits}},
    {EMR_EXTCREATEFONTINDIRECTW, {104, &P::ExtCreateFontIndirectW}},
    {EMR_EXTTEXTOUTA, {76, &P::ExtTextOut}},
    {EMR_EXTTEXTOUTW, {76, &P::ExtTextOut}},
    {EMR_POLYBEZIER16, {28, &P::Poly}},
    {EMR_POLYGON16, {28, &P::Poly}},
    {EMR_POLYLINE16, {28, &P::Poly}},
    {EMR_POLYBEZIERTO16, {28, &P::Poly}},
    {EMR_POLYLINETO16, {28, &P::Poly}},
    {EMR_POLYPOLYLINE16, {32, &P::PolyPoly}},
    {EMR_POLYPOLYGON16, {32, &P::PolyPoly}},
    {EMR_POLYDRAW16, {28, &P::PolyDraw}},
    {EMR_CREATEMONOBRUSH, {32, &P::CreateMonoBrush}},
    {EMR_CREATEDIBPATTERNBRUSHPT, {32, &P::CreateDibPatternBrushPt}},
    {EMR_EXTCREATEPEN, {52, &P::ExtCreatePen}},
    {EMR_POLYTEXTOUTA, {40, &P::PolyTextOut}},
    {EMR_POLYTEXTOUTW, {40, &P::PolyTextOut}},
    {EMR_SETICMMODE, {12, &P::Ignore}},
    {EMR_CREATECOLORSPACE, {8, &P::Ignore}},
    {EMR_SETCOLORSPACE, {12, &P::Ignore}},
    {EMR_DELETECOLORSPACE, {12, &P::Ignore}},
    // Records that name files, printers or code are known and never acted on.
    {EMR_GLSRECORD, {8, &P::Ignore}},
    {EMR_GLSBOUNDEDRECORD, {8, &P::Ignore}},
    {EMR_PIXELFORMAT, {8, &P::Ignore}},
    {EMR_DRAWESCAPE, {8, &P::Ignore}},
    {EMR_EXTESCAPE, {8, &P::Ignore}},
    {EMR_NAMEDESCAPE, {8, &P::Ignore}},
    {EMR_SETICMPROFILEA, {8, &P::Ignore}},
    {EMR_SETICMPROFILEW, {8, &P::Ignore}},
    {EMR_SMALLTEXTOUT, {36, &P::SmallTextOut}},
    {EMR_FORCEUFIMAPPING, {8, &P::Ignore}},
    {EMR_COLORCORRECTPALETTE, {8, &P::Ignore}},
    {EMR_ALPHABLEND, {108, &P::AlphaBlend}},
    {EMR_SETLAYOUT, {12, &P::SetLayout}},
    {EMR_TRANSPARENTBLT, {108, &P::AlphaBlend}},
    {EMR_SETLINKEDUFIS, {8, &P::Ignore}},
    {EMR_SETTEXTJUSTIFICATION, {16, &P::Ignore}},
    {EMR_COLORMATCHTOTARGETW, {8, &P::Ignore}},
    {EMR_CREATECOLORSPACEW, {8, &P::Ignore}},
};

// Must stay above the highest type in the list. Types between the listed ones simply leave unused
// slots.
constexpr uint32_t kTableSize = 128;

// Runs in a constant expression, so an entry whose type is 128 or more stops the build instead of
// writing past the array.
constexpr std::array<TEmfRecordInfo, kTableSize> BuildTable() {
    // The braces clear the slots, and a slot that no entry fills keeps the null handler that
    // LookupRecord takes as unknown.
    std::array<TEmfRecordInfo, kTableSize> table{};
    for (const TEntry& e : kEntries) {
        // If a type were listed twice, the later entry would replace the earlier one without any
        // message.
        table[e.Type] = e.Info;
    }
    return table;
}

// Being constexpr, the table is ready before any code runs and is never written to, so players can
// share it.
constexpr std::array<TEmfRecordInfo, kTableSize> kTable = BuildTable();

}  // namespace

// Returns a pointer into the static table, which stays valid for the whole run and is not the
// caller's to free; null stands for a type without a handler, which Dispatch counts as unknown.
const TEmfRecordInfo* LookupRecord(uint32_t type) {
    // The type comes straight from the file and can be any 32-bit value, so the range test has to
    // come before the index.
    if (type >= kTableSize || kTable[type].Handler == nullptr) {
        return nullptr;
    }
    return &kTable[type];
}

}  // namespace pelagon::emf
