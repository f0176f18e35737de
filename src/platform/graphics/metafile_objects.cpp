/*
 * Turns the canvas's pen, brush and font into EMF object records, created only when they differ
 * from those last recorded. Each Use function compares its argument with the copy kept in the
 * recording, takes a handle, builds a create record and passes it to Select, which swaps the
 * objects. The handle and copy then stay in the recording for the next comparison, until
 * ReleaseObjects deletes the objects and clears both.
 */
#include <algorithm>

#include "platform/graphics/emf_record_builder.h"
#include "platform/graphics/emf_record_types.h"
#include "platform/graphics/metafile_recording.h"

namespace pelagon {

namespace {

constexpr uint8_t DEFAULT_CHARSET = 1;
constexpr int kFaceNameChars = 32;               // LOGFONTW lfFaceName, terminator included
// LOGFONTW takes 92 bytes, 28 of fields and 64 of face name, which leaves 228 of the 320.
constexpr size_t kLogFontPanoseTail = 320 - 92;  // full name, style, script, panose

bool SamePen(const TPen& a, const TPen& b) {
    return a.Color == b.Color && a.Width == b.Width && a.Style == b.Style;
}

bool SameBrush(const TBrush& a, const TBrush& b) {
    // A clear brush has no colour worth a new object.
    return a.Style == b.Style && (a.Color == b.Color || a.Style == TBrushStyle::bsClear);
}

// The colour is left out because a GDI font has none; a font that only changes colour keeps its
// object.
bool SameFont(const TFont& a, const TFont& b) {
    return a.Name == b.Name && a.Height == b.Height && a.Style == b.Style;
}

// Records the new object, selects it, and deletes the one it replaces.
uint32_t Select(TRecording& rec, uint32_t oldHandle, std::vector<uint8_t> created,
                uint32_t newHandle) {
    rec.Emf.Append(std::move(created));
    // The switch comes before the delete, since a pen or brush must not be deleted while it is
    // selected.
    rec.Emf.Append(TEmfRecordBuilder(emr::EMR_SELECTOBJECT).U32(newHandle).Finish());
    if (oldHandle != 0) {
        rec.Emf.Append(TEmfRecordBuilder(emr::EMR_DELETEOBJECT).U32(oldHandle).Finish());
        rec.Emf.ReleaseHandle(oldHandle);
    }
    return newHandle;
}

}  // namespace

void UsePen(TRecording& rec, const TPen& pen) {
    if (rec.Pen && SamePen(*rec.Pen, pen)) {
        return;
    }
    // Allocated while the old pen still holds its handle, so that both can exist until Select has
    // switched.
    const uint32_t h = rec.Emf.AllocateHandle();
    // A negative width is recorded as 0, which GDI draws one pixel wide.
    TEmfRecordBuilder b(emr::EMR_CREATEPEN);
    // TPenStyle follows the PS_ numbering; LOGPEN's width is a POINTL whose y is unused.
    b.U32(h).U32(static_cast<uint32_t>(pen.Style)).I32(std::max(pen.Width, 0)).I32(0);
    b.U32(pen.Color & 0xFFFFFF);
    rec.PenHandle = Select(rec, rec.PenHandle, b.Finish(), h);
    rec.Pen = pen;
}

void UseBrush(TRecording& rec, const TBrush& brush) {
    if (rec.Brush && SameBrush(*rec.Brush, brush)) {
        return;
    }
    uint32_t style = emr::BS_SOLID, hatch = 0;
    if (brush.Style == TBrushStyle::bsClear) {
        style = emr::BS_NULL;
    } else if (brush.Style != TBrushStyle::bsSolid) {
        style = emr::BS_HATCHED;  // the hatched styles follow the HS_ numbering
        // bsHorizontal itself gives 0, which is HS_HORIZONTAL.
        hatch =
            static_cast<uint32_t>(brush.Style) - static_cast<uint32_t>(TBrushStyle::bsHorizontal);
    }
    const uint32_t h = rec.Emf.AllocateHandle();
    TEmfRecordBuilder b(emr::EMR_CREATEBRUSHINDIRECT);
    b.U32(h).U32(style).U32(brush.Color & 0xFFFFFF).U32(hatch);
    rec.BrushHandle = Select(rec, rec.BrushHandle, b.Finish(), h);
    rec.Brush = brush;
}

void UseFont(TRecording& rec, const TFont& font) {
    // Text colour belongs to the device context, so it is handled before the early return below;
    // otherwise a change of colour alone would be lost.
    if (!rec.TextColor || *rec.TextColor != font.Color) {
        rec.Emf.Append(
            TEmfRecordBuilder(emr::EMR_SETTEXTCOLOR).U32(font.Color & 0xFFFFFF).Finish());
        rec.TextColor = font.Color;
    }
    if (rec.Font && SameFont(*rec.Font, font)) {
        return;
    }
    const uint32_t h = rec.Emf.AllocateHandle();
    TEmfRecordBuilder b(emr::EMR_EXTCREATEFONTINDIRECTW);
    b.U32(h);
    b.I32(font.Height).I32(0).I32(0).I32(0);  // height, width, escapement, orientation
    b.I32(font.Style.Bold ? 700 : 400);
    b.U8(font.Style.Italic).U8(font.Style.Underline).U8(font.Style.StrikeOut);
    b.U8(DEFAULT_CHARSET).U8(0).U8(0).U8(0).U8(0);  // precisions, quality, pitch
    // At most 31 UTF-16 units are kept, so the 32-unit field ends in a zero: "Arial" writes 5
    // units and 27 zeros.
    const QString face = QString::fromStdString(font.Name).left(kFaceNameChars - 1);
    for (int i = 0; i < kFaceNameChars; ++i) {
        b.U16(i < face.size() ? face[i].unicode() : 0);
    }
    b.Zeros(kLogFontPanoseTail);
    rec.FontHandle = Select(rec, rec.FontHandle, b.Finish(), h);
    rec.Font = font;
}

void ReleaseObjects(TRecording& rec) {
    const std::pair<uint32_t*, uint32_t> objects[] = {{&rec.PenHandle, emr::BLACK_PEN},
                                                      {&rec.BrushHandle, emr::WHITE_BRUSH},
                                                      {&rec.FontHandle, emr::SYSTEM_FONT}};
    for (const auto& [handle, stock] : objects) {
        // Handle 0 means that no object of this kind was recorded, so there is nothing to
        // deselect.
        if (*handle == 0) {
            continue;
        }
        rec.Emf.Append(TEmfRecordBuilder(emr::EMR_SELECTOBJECT).U32(stock).Finish());
        rec.Emf.Append(TEmfRecordBuilder(emr::EMR_DELETEOBJECT).U32(*handle).Finish());
        rec.Emf.ReleaseHandle(*handle);
        *handle = 0;
    }
    // Without these copies the next Use call cannot match a deleted object. TextColor stays, as it
    // has no object behind it.
    rec.Pen.reset();
    rec.Brush.reset();
    rec.Font.reset();
}

}  // namespace pelagon
