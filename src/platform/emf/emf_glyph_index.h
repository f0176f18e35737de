#pragma once
// Text written with ETO_GLYPH_INDEX holds glyph ids of the named TrueType face,
// not characters. The ids are used as they are when that face itself draws;
// when a substitute stands in, an id can only be turned into the substitute's
// glyph where the named face's glyph order is known.
#include <QList>
#include <QRawFont>
#include <QString>

namespace pelagon::emf {

struct TGlyphIndexRun {
    QList<quint32> Glyphs;  // in the drawing face, one per id; 0 where it has no such glyph
    QString Chars;          // the character each id stands for; U+0000 where not known
};

// The glyphs of face for the ids (one UTF-16 unit each) of a run written in faceName.
TGlyphIndexRun MapGlyphIndexes(const QString& faceName, const QRawFont& face, const QString& ids);

// The character glyph id stands for in the Macintosh standard order that the
// first 258 glyphs of Arial, Times New Roman and Courier New follow; U+0000 for
// the ids without one (.notdef, .null, the carriage return) and past that order.
char16_t StandardOrderChar(uint32_t id);

}  // namespace pelagon::emf
