/*
 * Records a string as one EMR_EXTTEXTOUTW. The mapped font is measured first, its box extends the
 * picture's bounds, and the record then carries the characters with their advances, so that
 * playback spaces them as measured. No font or colour is selected here.
 */
#include <cmath>
#include <numeric>

#include "platform/graphics/canvas_style.h"
#include "platform/graphics/emf_record_builder.h"
#include "platform/graphics/emf_record_types.h"
#include "platform/graphics/font_mapping.h"
#include "platform/graphics/metafile_recording.h"

namespace pelagon {

namespace {

constexpr uint32_t kTextFixedSize = 76;  // EMR_EXTTEXTOUTW up to its string

}  // namespace

void RecordText(TRecording& rec, int32_t x, int32_t y, const QString& text, const TFont& font) {
    const QFont qfont = CreateMappedFont(FontRequestOf(font));
    const std::vector<int32_t> dx = CharacterAdvances(qfont, text);
    const TFontCell cell = FontCell(qfont);
    const int64_t width = std::accumulate(dx.begin(), dx.end(), int64_t{0});
    const auto height = static_cast<int64_t>(std::ceil(cell.Ascent + cell.Descent));
    // The edges are inclusive: width 10 at x = 5 ends at 14. Empty text still counts as one pixel.
    const int64_t right = static_cast<int64_t>(x) + std::max<int64_t>(width, 1) - 1;
    const int64_t bottom = static_cast<int64_t>(y) + std::max<int64_t>(height, 1) - 1;
    rec.Emf.IncludeBounds(x, y, right, bottom);

    const auto chars = static_cast<uint32_t>(text.size());
    // Padded to four bytes to keep the advances aligned: 3 characters take 6 bytes, rounded up to
    // 8.
    const uint32_t stringBytes = (chars * 2 + 3) / 4 * 4;
    // Hundredths of a millimetre per pixel, about 26.46 at 96 pixels per inch.
    const float scale = 2540.0f / static_cast<float>(rec.Emf.PixelsPerInch());
    TEmfRecordBuilder b(emr::EMR_EXTTEXTOUTW);
    b.I32(x).I32(y).I32(static_cast<int32_t>(right)).I32(static_cast<int32_t>(bottom));
    b.U32(emr::GM_COMPATIBLE).F32(scale).F32(scale);
    b.I32(x).I32(y).U32(chars).U32(kTextFixedSize);
    b.U32(0);            // no ETO_ options
    b.Rect(0, 0, 0, 0);  // no opaque or clip rectangle
    b.U32(kTextFixedSize + stringBytes);
    for (QChar c : text) {
        b.U16(c.unicode());
    }
    b.Zeros(stringBytes - chars * 2);
    for (int32_t advance : dx) {
        b.I32(advance);
    }
    rec.Emf.Append(b.Finish());
}

}  // namespace pelagon
