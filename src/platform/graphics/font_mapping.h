#pragma once
// One place that turns a GDI font (face name, LOGFONT height, weight, styles)
// into the installed QFont that draws it. The canvas measures recorded text
// with it and EMF playback draws with it, so glyphs land where they were
// measured.
#include <QFont>
#include <QString>
#include <cstdint>
#include <vector>

namespace pelagon {

struct TFontRequest {
    QString FaceName;
    // As LOGFONT lfHeight: negative is the character (em) height, positive the
    // cell height (ascent + descent), 0 a default height; in logical pixels.
    int32_t Height = 0;
    int32_t Weight = 400;  // 100..900, 0 meaning normal
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
};

// The installed family for a GDI face name: Arial and its kin to Liberation
// Sans, Times New Roman to Liberation Serif, Courier New to Liberation Mono,
// MS Sans Serif and System to a sans face; other names pass through (fontconfig
// substitutes what is missing).
QString MappedFontFamily(const QString& faceName);

// The pixel-sized QFont for a request; kerning and hinting off so that advances
// scale linearly with the size, as GDI's unkerned ExtTextOut lays glyphs out.
QFont CreateMappedFont(const TFontRequest& request);

// The cell as GDI measures it (usWinAscent and usWinDescent of the face), in
// pixels at the font's pixel size.
struct TFontCell {
    long double Ascent = 0;
    long double Descent = 0;
};
TFontCell FontCell(const QFont& font);

// The advance of every UTF-16 code unit of text in whole pixels (the dx array of
// EMR_EXTTEXTOUTW): positions are rounded cumulatively so that the sum does not
// drift; the second unit of a surrogate pair gets 0.
std::vector<int32_t> CharacterAdvances(const QFont& font, const QString& text);

}  // namespace pelagon
