// EMF+ text: DrawString laid out in its rectangle with the string format's
// alignment and wrapping, and DrawDriverString at the glyph positions it gives.
// Faces are substituted as for GDI text; glyphs are laid out at a fixed size and
// scaled, so that tiny world units keep their precision.
#include <QFont>
#include <QGlyphRun>
#include <QTextLayout>
#include <cmath>

#include "platform/emf/emf_fonts.h"
#include "platform/emf/emf_glyph_index.h"
#include "platform/emf/emf_player.h"
#include "platform/emf/emfplus/emfplus_player.h"
#include "platform/emf/emfplus/emfplus_records.h"

namespace pelagon::emf::plus {

namespace {

constexpr double kLayoutSize = 256;  // pixels of em at which text is laid out
constexpr uint32_t kFormatNoWrap = 0x00001000;
constexpr uint32_t kDriverCmapLookup = 0x0001;
constexpr uint32_t kDriverRealizedAdvance = 0x0004;

// Translates the style bits: 1 is bold, 2 italic, 4 underline and 8 strikeout, so style 5 gives
// weight 700 with an underline. No size is set here, because both callers work at kLayoutSize.
TEmfFont AsLogFont(const TPlusFont& font) {
    TEmfFont f;
    f.FaceName = font.Family;
    f.Weight = (font.Style & 1) != 0 ? 700 : 400;
    f.Italic = (font.Style & 2) != 0;
    f.Underline = (font.Style & 4) != 0;
    f.StrikeOut = (font.Style & 8) != 0;
    return f;
}

// Takes a count of 16-bit units, not characters, each stored low byte first: the bytes 41 00 give
// U+0041. A character outside the basic plane takes two units.
QString ReadUtf16(const TEmfRecordReader& r, uint64_t at, uint64_t units) {
    const std::span<const uint8_t> bytes = r.Sub(at, units * 2);
    QString text;
    text.reserve(static_cast<qsizetype>(units));
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        text.append(QChar(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8))));
    }
    return text;
}

}  // namespace

double TEmfPlusPlayer::EmInWorld(const TPlusFont& font) const {
    // An em of 12 in a unit of 2 pixels, on a page unit of 1 pixel at page scale 4, comes to 12 *
    // 2 / (1 * 4) = 6.
    if (font.Unit == kUnitWorld) {
        return font.EmSize;
    }
    // Other units are converted to page units; the world transform still applies.
    return font.EmSize * UnitToPixels(font.Unit) /
           (UnitToPixels(state_.PageUnit) * state_.PageScale);
}

void TEmfPlusPlayer::DrawString(uint16_t flags, const TEmfRecordReader& r) {
    const TPlusFont* font = objects_.Get<TPlusFont>(flags & kObjectIdMask);
    if (font == nullptr) {
        throw EEmfBadRecord{};
    }
    const TPlusBrush brush = BrushFor(flags, r.U32(0));
    const TPlusStringFormat* found = objects_.Get<TPlusStringFormat>(r.U32(4));
    // An id that names no string format is not an error; the default format stands in.
    const TPlusStringFormat format = found != nullptr ? *found : TPlusStringFormat{};
    const uint32_t length = r.U32(8);
    // The length comes from the record, so it is held to the limit before ReadUtf16 reserves room
    // for it.
    if (length > gdi_.Limits().MaxCharsPerString) {
        throw EEmfBadRecord{};
    }
    const QRectF rect = ReadRectF(r, 12);
    const QString text = ReadUtf16(r, 28, length);
    const double em = EmInWorld(*font);
    // Written as a negation so that a NaN em also ends here; k below divides by em.
    if (!(em > 0) || text.isEmpty()) {
        return;
    }
    gdi_.ChargeWork(static_cast<uint64_t>(text.size()));
    // With an em of 16, k is 256 / 16 = 16, and a rectangle 100 world units wide becomes 1600
    // layout pixels.
    const double k = kLayoutSize / em;  // layout pixels per world unit
    const TEmfFont logfont = AsLogFont(*font);
    QFont qfont(SubstituteFamily(font->Family, 0));
    qfont.setPixelSize(static_cast<int>(kLayoutSize));
    qfont.setWeight(static_cast<QFont::Weight>(logfont.Weight));
    qfont.setItalic(logfont.Italic);
    qfont.setUnderline(logfont.Underline);
    qfont.setStrikeOut(logfont.StrikeOut);
    qfont.setKerning(false);
    qfont.setHintingPreference(QFont::PreferNoHinting);

    QTextOption option;
    option.setUseDesignMetrics(true);
    const bool wrap = rect.width() > 0 && (format.Flags & kFormatNoWrap) == 0;
    option.setWrapMode(wrap ? QTextOption::WordWrap : QTextOption::NoWrap);
    const Qt::Alignment align = format.Align == 1   ? Qt::AlignHCenter
                                : format.Align == 2 ? Qt::AlignRight
                                                    : Qt::AlignLeft;
    option.setAlignment(align);
    QTextLayout layout(text, qfont);
    layout.setTextOption(option);
    const double lineWidth = rect.width() > 0 ? rect.width() * k : 0;
    double y = 0;
    layout.beginLayout();
    // The cap bounds the work when a narrow rectangle breaks a long string into very many lines.
    for (int lines = 0; lines < 10000; ++lines) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) {
            break;
        }
        if (lineWidth > 0) {
            line.setLineWidth(lineWidth);
        }
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    double dy = 0;
    if (rect.height() > 0 && format.LineAlign != 0) {
        const double room = rect.height() * k - y;
        dy = format.LineAlign == 1 ? room / 2 : room;
    }
    double dx = 0;
    if (lineWidth == 0 && format.Align != 0) {
        // Without a width the string is aligned about the rectangle's left edge.
        const double w = layout.boundingRect().width();
        // A string 400 layout pixels wide moves by -200 when centred and by -400 when
        // right-aligned.
        dx = format.Align == 1 ? -w / 2 : -w;
    }
    // QTransform products apply from left to right. dx and dy are in layout pixels, so they must
    // come before the scale; the rectangle's corner is in world units and must come after it.
    const QTransform place = QTransform::fromTranslate(dx, dy) *
                             QTransform::fromScale(1 / k, 1 / k) *
                             QTransform::fromTranslate(rect.x(), rect.y()) * WorldToTarget();
    Prepare();
    for (const QGlyphRun& run : layout.glyphRuns()) {
        backEnd_.DrawGlyphRun(place, run, brush.Main);
    }
}

void TEmfPlusPlayer::DrawDriverString(uint16_t flags, const TEmfRecordReader& r) {
    const TPlusFont* font = objects_.Get<TPlusFont>(flags & kObjectIdMask);
    if (font == nullptr) {
        throw EEmfBadRecord{};
    }
    const TPlusBrush brush = BrushFor(flags, r.U32(0));
    const uint32_t options = r.U32(4);
    const bool matrixPresent = r.U32(8) != 0;
    const uint32_t count = r.U32(12);
    if (count > gdi_.Limits().MaxCharsPerString) {
        throw EEmfBadRecord{};
    }
    const QString units = ReadUtf16(r, 16, count);
    // The arrays follow one another: with 3 units the positions start at 16 + 6 = 22 and the
    // matrix, if present, at 22 + 24 = 46. The 64-bit arithmetic keeps a large count from wrapping
    // the offsets.
    const uint64_t positionsAt = 16 + 2 * uint64_t{count};
    r.RequireArray(positionsAt, count, 8);
    QTransform glyphMatrix;
    if (matrixPresent) {
        glyphMatrix = ReadMatrix(r, positionsAt + 8 * uint64_t{count});
    }
    const double em = EmInWorld(*font);
    if (!(em > 0) || count == 0) {
        return;
    }
    gdi_.ChargeWork(count);
    const double k = kLayoutSize / em;
    const QRawFont raw = ResolveRawFont(AsLogFont(*font), kLayoutSize);
    if (!raw.isValid()) {
        return;
    }
    QList<quint32> glyphs;
    // With this bit the units are characters to look up in the face. Without it they are glyph
    // indexes already and go through MapGlyphIndexes with the font's original family name.
    if ((options & kDriverCmapLookup) != 0) {
        glyphs = raw.glyphIndexesForString(units);
    } else {
        glyphs = MapGlyphIndexes(font->Family, raw, units).Glyphs;
    }
    // The loops below index glyphs up to count, so a shorter list is filled with zeros, which are
    // later left out of the run.
    glyphs.resize(count);
    QList<QPointF> positions;
    const QList<QPointF> advances = raw.advancesForGlyphIndexes(glyphs);
    // With realized advances only this first position is used, and the pen then moves by each
    // glyph's own advance. At k = 16 a start of x = 10 is 160; an advance of 128 puts the next
    // glyph at 288, or 18 world units. Otherwise the loop replaces the pen with each glyph's
    // recorded position.
    QPointF pen = ReadPointF(r, positionsAt) * k;
    for (uint32_t i = 0; i < count; ++i) {
        if ((options & kDriverRealizedAdvance) == 0) {
            pen = ReadPointF(r, positionsAt + 8 * uint64_t{i}) * k;
        }
        positions.push_back(pen);
        if (static_cast<qsizetype>(i) < advances.size()) {
            pen += QPointF(advances[i].x(), 0);
        }
    }
    QList<quint32> shown;
    QList<QPointF> shownAt;
    for (uint32_t i = 0; i < count; ++i) {
        // Index 0 is the face's missing glyph. It is dropped only after the positions are worked
        // out, so its neighbours keep their places.
        if (glyphs[i] != 0) {
            shown.push_back(glyphs[i]);
            shownAt.push_back(positions[i]);
        }
    }
    if (shown.isEmpty()) {
        return;
    }
    QGlyphRun run;
    run.setRawFont(raw);
    run.setGlyphIndexes(shown);
    run.setPositions(shownAt);
    // A raw font carries no line decorations, so they are set on the run.
    run.setUnderline((font->Style & 4) != 0);
    run.setStrikeOut((font->Style & 8) != 0);
    // The glyph matrix turns the glyphs about the origin of world space.
    const QTransform place = QTransform::fromScale(1 / k, 1 / k) * glyphMatrix * WorldToTarget();
    Prepare();
    backEnd_.DrawGlyphRun(place, run, brush.Main);
}

}  // namespace pelagon::emf::plus
