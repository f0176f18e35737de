// Records that create, select and delete graphics objects.
#include "platform/emf/emf_dib.h"
#include "platform/emf/emf_player.h"

namespace pelagon::emf {

namespace {

constexpr uint32_t kMaxUserStyleEntries = 16;  // GDI's own limit for PS_USERSTYLE
constexpr uint32_t kLogFontOffset = 12;
constexpr uint32_t kFaceNameChars = 32;

// A LOGFONTW at offset: 92 bytes, the face name in UTF-16 up to its terminator.
TEmfFont ReadLogFontW(const TEmfRecordReader& r, uint64_t offset) {
    TEmfFont font;
    font.Height = r.I32(offset);
    font.Width = r.I32(offset + 4);
    font.Escapement = r.I32(offset + 8);
    font.Orientation = r.I32(offset + 12);
    font.Weight = r.I32(offset + 16);
    font.Italic = r.U8(offset + 20) != 0;
    font.Underline = r.U8(offset + 21) != 0;
    font.StrikeOut = r.U8(offset + 22) != 0;
    font.CharSet = r.U8(offset + 23);
    // Offsets 24 to 26 hold the output precision, clip precision and quality, which are not kept.
    font.PitchAndFamily = r.U8(offset + 27);
    char16_t face[kFaceNameChars];
    uint32_t n = 0;
    // A name that fills all 32 units has no terminator. The loop then ends with n at 32, so n is
    // the length without a null in both cases.
    for (; n < kFaceNameChars; ++n) {
        face[n] = static_cast<char16_t>(r.U16(offset + 28 + 2 * n));
        if (face[n] == 0) {
            break;
        }
    }
    font.FaceName = QString::fromUtf16(face, n);
    return font;
}

}  // namespace

void TEmfPlayer::CreatePen(const TEmfRecordReader& r) {
    TEmfPen pen;
    pen.Style = r.U32(12);
    pen.Width = r.I32(16);  // POINTL: only x counts
    // The mask drops the top byte of the COLORREF, which can carry palette flags, and keeps the
    // three colour bytes.
    pen.Color = r.U32(24) & 0xFFFFFF;
    if (pen.Width < 0) {
        pen.Width = 0;
    }
    // Create refuses index 0 and any index at or past the table's handle count, which makes the
    // record bad.
    if (!objects_.Create(r.U32(8), std::move(pen))) {
        throw EEmfBadRecord{};
    }
}

void TEmfPlayer::ExtCreatePen(const TEmfRecordReader& r) {
    TEmfPen pen;
    pen.Extended = true;
    // The EXTLOGPEN starts at offset 28, behind the handle and four bitmap offset and size fields
    // that are not read here.
    pen.Style = r.U32(28);
    const uint32_t width = r.U32(32);
    // The width is unsigned in the record. A value that does not fit int32_t becomes 0, the
    // one-pixel pen, instead of turning negative.
    pen.Width = width > 0x7FFFFFFF ? 0 : static_cast<int32_t>(width);
    const uint32_t brushStyle = r.U32(36);
    pen.Color = r.U32(40) & 0xFFFFFF;
    const uint32_t entries = r.U32(48);
    // The entry count matters only for user styles; with other styles it is ignored, whatever it
    // holds.
    if (pen.LineStyle() == PS_USERSTYLE) {
        if (entries == 0 || entries > kMaxUserStyleEntries) {
            throw EEmfBadRecord{};
        }
        r.RequireArray(52, entries, 4);
        for (uint32_t i = 0; i < entries; ++i) {
            pen.UserStyle.push_back(r.U32(52 + 4 * uint64_t{i}));
        }
    }
    // A pen with a null brush paints nothing. Only the line style bits change to PS_NULL, which
    // MakeTargetPen turns into no pen; the cap, join and type bits stay.
    if (brushStyle == BS_NULL) {
        pen.Style = (pen.Style & ~PS_STYLE_MASK) | PS_NULL;
    }
    if (!objects_.Create(r.U32(8), std::move(pen))) {
        throw EEmfBadRecord{};
    }
}

void TEmfPlayer::CreateBrushIndirect(const TEmfRecordReader& r) {
    TEmfBrush brush;
    brush.Style = r.U32(12);
    brush.Color = r.U32(16) & 0xFFFFFF;
    brush.Hatch = r.U32(20);
    if (brush.Style != BS_SOLID && brush.Style != BS_NULL && brush.Style != BS_HATCHED) {
        // Pattern styles need a bitmap this record cannot carry: GDI draws them solid.
        brush.Style = BS_SOLID;
    }
    // The hatch constants run from 0 to HS_DIAGCROSS, so anything above has no pattern to draw.
    if (brush.Style == BS_HATCHED && brush.Hatch > HS_DIAGCROSS) {
        brush.Style = BS_SOLID;
    }
    if (!objects_.Create(r.U32(8), std::move(brush))) {
        throw EEmfBadRecord{};
    }
}

// Shared by both pattern brush records, which have the same fields up to offset 28. The handle at
// offset 8 is left to the caller, and a bitmap that decodes to a null image makes the record bad,
// so a returned brush has a pattern.
TEmfBrush TEmfPlayer::ReadPatternBrush(const TEmfRecordReader& r, uint32_t style) {
    const uint32_t usage = r.U32(12);
    TEmfBrush brush;
    brush.Style = style;
    brush.Pattern = DecodeDib(r, TDibSource{r.U32(16), r.U32(20), r.U32(24), r.U32(28), usage},
                              TDibOptions{limits_.MaxBitmapPixels});
    if (brush.Pattern.isNull()) {
        throw EEmfBadRecord{};
    }
    return brush;
}

void TEmfPlayer::CreateDibPatternBrushPt(const TEmfRecordReader& r) {
    TEmfBrush brush = ReadPatternBrush(r, BS_DIBPATTERNPT);
    // One unit per 16 pixels: a 64 by 64 pattern charges 256. This has to come before Create,
    // since the brush is moved from there.
    ChargeWork(static_cast<uint64_t>(brush.Pattern.width()) * brush.Pattern.height() / 16);
    if (!objects_.Create(r.U32(8), std::move(brush))) {
        throw EEmfBadRecord{};
    }
}

void TEmfPlayer::CreateMonoBrush(const TEmfRecordReader& r) {
    // A monochrome pattern takes the text colour for 0 bits and the background
    // colour for 1 bits when it is used; its own colour table is ignored.
    TEmfBrush brush = ReadPatternBrush(r, BS_PATTERN);
    if (!objects_.Create(r.U32(8), std::move(brush))) {
        throw EEmfBadRecord{};
    }
}

void TEmfPlayer::ExtCreateFontIndirectW(const TEmfRecordReader& r) {
    if (!objects_.Create(r.U32(8), ReadLogFontW(r, kLogFontOffset))) {
        throw EEmfBadRecord{};
    }
}

void TEmfPlayer::CreatePalette(const TEmfRecordReader& r) {
    // The entry count follows the 16-bit palette version at offset 12.
    const uint32_t count = r.U16(14);
    r.RequireArray(16, count, 4);
    TEmfPalette palette;
    palette.Entries.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        // An entry is red, green, blue and flags in byte order, so masking the top byte leaves a
        // colour in COLORREF layout.
        palette.Entries.push_back(r.U32(16 + 4 * uint64_t{i}) & 0xFFFFFF);
    }
    if (!objects_.Create(r.U32(8), std::move(palette))) {
        throw EEmfBadRecord{};
    }
}

// Copies the pen, brush or font into the device context. A palette matches no branch, so selecting
// one is accepted and changes nothing.
void TEmfPlayer::SelectObject(const TEmfRecordReader& r) {
    // For a stock handle, object points into this variable, so it must live until the copy below
    // is done.
    std::optional<TEmfObject> stock;
    const TEmfObject* object = objects_.Resolve(r.U32(8), stock);
    if (object == nullptr) {
        throw EEmfBadRecord{};
    }
    // The context keeps its own copy, so deleting a selected object changes nothing drawn.
    if (const auto* pen = std::get_if<TEmfPen>(object)) {
        dc_.Pen = *pen;
    } else if (const auto* brush = std::get_if<TEmfBrush>(object)) {
        dc_.Brush = *brush;
    } else if (const auto* font = std::get_if<TEmfFont>(object)) {
        dc_.Font = *font;
    }
}

void TEmfPlayer::DeleteObject(const TEmfRecordReader& r) {
    // An empty slot cannot be deleted, so a second delete of the same handle with no create
    // between them is a bad record.
    if (!objects_.Delete(r.U32(8))) {
        throw EEmfBadRecord{};
    }
}

}  // namespace pelagon::emf
