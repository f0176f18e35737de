#pragma once
// The preview window's tool bar glyphs, drawn for 16 x 16 and sharp at twice that.
#include <QIcon>
#include <cstdint>

namespace pelagon {

class TImageList;

// In the order of the window's image list.
enum class TGlyph : uint8_t {
    ZoomToFit,     // a whole page
    ZoomTo100,     // a page at full size
    ZoomToWidth,   // a page with arrows to both sides
    FirstPage,     // a bar and a left-pointing triangle
    PreviousPage,  // a left-pointing triangle
    NextPage,      // a right-pointing triangle
    LastPage,      // a right-pointing triangle and a bar
    PrintSetup,    // a printer with a wrench
    Print,         // a printer
    LoadReport,    // an opening folder
    SaveReport,    // a disk
};
inline constexpr int32_t kGlyphCount = 11;

// The glyph with pictures for 1x and 2x screens, transparent around the drawing.
QIcon GlyphIcon(TGlyph glyph);
// Adds the 11 glyphs to the list, so that their indexes are the enum's values.
void AddPreviewGlyphs(TImageList& images);

}  // namespace pelagon
