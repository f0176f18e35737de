// Text: EXTTEXTOUTW/A, POLYTEXTOUTW/A and SMALLTEXTOUT. Glyphs stand at the
// advances the record gives (dx, and dy with ETO_PDY), so they land where the
// writer placed them whatever face substitutes for the named one.
#include <QtMath>
#include <algorithm>
#include <cmath>

#include "platform/emf/emf_font_width.h"
#include "platform/emf/emf_fonts.h"
#include "platform/emf/emf_glyph_index.h"
#include "platform/emf/emf_layout.h"
#include "platform/emf/emf_pen_brush.h"
#include "platform/emf/emf_player.h"

namespace pelagon::emf {

namespace {

constexpr uint64_t kEmrTextSize = 40;
constexpr double kMaxEmPixels = 20000;
constexpr double kMinEmPixels = 0.3;

// Windows-1252 for the bytes of the A records; the 0x80..0x9F block differs from Latin-1.
QString DecodeAnsi(std::span<const uint8_t> bytes) {
    static const char16_t k80[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    for (uint8_t b : bytes) {
        text.append(QChar(b >= 0x80 && b < 0xA0 ? k80[b - 0x80] : char16_t{b}));
    }
    return text;
}

QString DecodeWide(std::span<const uint8_t> bytes) {
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size() / 2));
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        text.append(QChar(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8))));
    }
    return text;
}

// v turned counter-clockwise on the device (y downward) by degrees.
QPointF Rotate(QPointF v, double degrees) {
    const double a = qDegreesToRadians(degrees);
    const double c = std::cos(a);
    const double s = std::sin(a);
    return QPointF(v.x() * c + v.y() * s, -v.x() * s + v.y() * c);
}

double Length(QPointF v) {
    return std::hypot(v.x(), v.y());
}

}  // namespace

struct TEmfPlayer::TTextRun {
    QPointF Reference;        // logical
    QString Text;             // characters, or glyph indexes with ETO_GLYPH_INDEX
    std::vector<int32_t> Dx;  // per character; with ETO_PDY pairs of x and y
    uint32_t Options = 0;
    TEmfRectL Rect;
    bool HasRect = false;
};

void TEmfPlayer::ReadAndDrawEmrText(const TEmfRecordReader& r, uint64_t offset, bool wide,
                                    uint32_t /*graphicsMode*/) {
    r.Require(offset, kEmrTextSize);
    TTextRun run;
    run.Reference = r.PointL(offset);
    const uint32_t nChars = r.U32(offset + 8);
    const uint32_t offString = r.U32(offset + 12);
    run.Options = r.U32(offset + 16);
    run.Rect = r.RectL(offset + 20);
    run.HasRect = true;
    const uint32_t offDx = r.U32(offset + 36);
    if (nChars > limits_.MaxCharsPerString) {
        throw EEmfBadRecord{};
    }
    const uint64_t charSize = wide ? 2 : 1;
    if (nChars > 0) {
        const std::span<const uint8_t> bytes = r.Sub(offString, nChars * charSize);
        run.Text = wide ? DecodeWide(bytes) : DecodeAnsi(bytes);
    }
    if (offDx != 0 && nChars > 0) {
        const uint64_t values = uint64_t{nChars} * ((run.Options & ETO_PDY) != 0 ? 2 : 1);
        r.RequireArray(offDx, values, 4);
        run.Dx.resize(values);
        for (uint64_t i = 0; i < values; ++i) {
            run.Dx[i] = r.I32(offDx + 4 * i);
        }
    } else {
        run.Options &= ~ETO_PDY;
    }
    DrawTextRun(run);
}

void TEmfPlayer::ExtTextOut(const TEmfRecordReader& r) {
    // rclBounds, iGraphicsMode, exScale, eyScale, then one EMRTEXT.
    ReadAndDrawEmrText(r, 36, r.Type() == EMR_EXTTEXTOUTW, r.U32(24));
}

void TEmfPlayer::PolyTextOut(const TEmfRecordReader& r) {
    const uint32_t strings = r.U32(36);
    r.RequireArray(40, strings, kEmrTextSize);
    for (uint32_t i = 0; i < strings; ++i) {
        ReadAndDrawEmrText(r, 40 + kEmrTextSize * i, r.Type() == EMR_POLYTEXTOUTW, r.U32(24));
    }
}

void TEmfPlayer::SmallTextOut(const TEmfRecordReader& r) {
    TTextRun run;
    run.Reference = QPointF(r.I32(8), r.I32(12));
    const uint32_t nChars = r.U32(16);
    run.Options = r.U32(20) & ~ETO_PDY;
    if (nChars > limits_.MaxCharsPerString) {
        throw EEmfBadRecord{};
    }
    uint64_t textAt = 36;
    if ((run.Options & ETO_NO_RECT) == 0) {
        run.Rect = r.RectL(36);
        run.HasRect = true;
        textAt = 52;
    }
    const bool small = (run.Options & ETO_SMALL_CHARS) != 0;
    const std::span<const uint8_t> bytes = r.Sub(textAt, uint64_t{nChars} * (small ? 1 : 2));
    run.Text = small ? DecodeAnsi(bytes) : DecodeWide(bytes);
    DrawTextRun(run);
}

void TEmfPlayer::DrawTextRun(const TTextRun& run) {
    if (pathOpen_) {
        return;  // text in a path bracket would only add its outline; writers do not rely on it
    }
    const QTransform& t = LogicalToTarget();
    const TEmfFont& font = dc_.Font;
    const double escapement = font.Escapement / 10.0;
    // Logical unit vectors on the target, turned by the escapement.
    // Right-to-left layout mirrors where the run stands, not its glyphs.
    const bool mirrored = (dc_.Layout & LAYOUT_RTL) != 0;
    const double flip = mirrored ? -1 : 1;
    const uint32_t align = mirrored ? MirroredTextAlign(dc_.TextAlign) : dc_.TextAlign;
    const QPointF ex = Rotate(QPointF(flip * t.m11(), t.m12()), escapement);
    const QPointF ey = Rotate(QPointF(flip * t.m21(), t.m22()), escapement);
    const double sx = Length(ex);
    const double sy = Length(ey);
    if (!(sx > 0) || !(sy > 0) || !std::isfinite(sx) || !std::isfinite(sy)) {
        throw EEmfBadRecord{};
    }
    const QPointF u = ex / sx;       // along the baseline
    const QPointF v(-u.y(), u.x());  // down the glyphs
    const bool updateCp = (dc_.TextAlign & TA_UPDATECP) != 0;
    const QPointF reference = updateCp ? dc_.CurrentPosition : run.Reference;

    // Background of ETO_OPAQUE, and the clip of ETO_CLIPPED, are the logical rectangle.
    if (run.HasRect && (run.Options & ETO_OPAQUE) != 0) {
        const QRectF box =
            QRectF(QPointF(run.Rect.Left, run.Rect.Top), QPointF(run.Rect.Right, run.Rect.Bottom))
                .normalized();
        if (!box.isEmpty()) {
            PrepareToDraw(false);
            backEnd_.DrawPolygon(
                MapPoints(std::vector<QPointF>{box.topLeft(), box.topRight(), box.bottomRight(),
                                               box.bottomLeft()}),
                Qt::OddEvenFill, Qt::NoPen, QBrush(ToQColor(dc_.BkColor)));
        }
    }
    if (run.Text.isEmpty()) {
        return;
    }
    ChargeWork(4 * static_cast<uint64_t>(run.Text.size()));

    const double em = EmHeight(font) * sy;
    if (!(em >= kMinEmPixels) || em > kMaxEmPixels) {
        return;  // too small to see, or absurd
    }
    const QRawFont raw = ResolveRawFont(font, em);
    if (!raw.isValid()) {
        return;
    }
    const bool glyphIndexes = (run.Options & ETO_GLYPH_INDEX) != 0;
    QList<quint32> glyphs;
    TGlyphIndexRun mapped;
    if (glyphIndexes) {
        mapped = MapGlyphIndexes(font.FaceName, raw, run.Text);
        glyphs = mapped.Glyphs;
    } else {
        glyphs = raw.glyphIndexesForString(run.Text);
    }
    // What each glyph stands for, for the fallback face; U+0000 where nothing is known.
    const QString& chars = glyphIndexes ? mapped.Chars : run.Text;
    const qsizetype n = glyphs.size();
    // Horizontal glyph scale for an average width other than the face's own.
    double hs = 1;
    const double average = font.Width > 0 ? GdiAverageCharWidth(raw) : 0;
    if (average > 0) {
        hs = std::clamp(font.Width * sx / average, 0.2, 5.0);
    }
    // Glyph origins in the local frame: x along the baseline (before hs), y down.
    QList<QPointF> positions(n);
    double width = 0;  // local x units
    const bool pdy = (run.Options & ETO_PDY) != 0;
    if (!run.Dx.empty()) {
        // dx holds one value per character; surrogate pairs share one glyph.
        QPointF d(0, 0);
        const size_t step = pdy ? 2 : 1;
        const size_t chars = run.Dx.size() / step;
        for (qsizetype i = 0, c = 0; i < n && static_cast<size_t>(c) < chars; ++i) {
            positions[i] = QPointF(QPointF::dotProduct(d, u) / hs, QPointF::dotProduct(d, v));
            const int units = (!glyphIndexes && run.Text[c].isHighSurrogate()) ? 2 : 1;
            for (int k = 0; k < units && static_cast<size_t>(c) < chars; ++k, ++c) {
                d += run.Dx[c * step] * ex + (pdy ? run.Dx[c * step + 1] * ey : QPointF());
            }
        }
        width = QPointF::dotProduct(d, u) / hs;
    } else {
        const QList<QPointF> advances = raw.advancesForGlyphIndexes(glyphs);
        double x = 0;
        for (qsizetype i = 0; i < n; ++i) {
            positions[i] = QPointF(x, 0);
            x += i < advances.size() ? advances[i].x() : 0;
        }
        width = x;
    }
    // Alignment moves the whole run in its local frame.
    double shiftX = 0;
    switch (align & TA_HORZ_MASK) {
        case TA_CENTER:
            shiftX = -width / 2;
            break;
        case TA_RIGHT:
            shiftX = -width;
            break;
        default:
            break;
    }
    // The cell is GDI's: the face's Windows ascent and descent.
    const TEmfCellPerEm cellPerEm = CellPerEm(font);
    const double ascent = cellPerEm.Ascent * em;
    const double descent = cellPerEm.Descent * em;
    double shiftY = 0;
    switch (align & TA_VERT_MASK) {
        case TA_BASELINE:
            break;
        case TA_BOTTOM:
            shiftY = -descent;
            break;
        default:
            shiftY = ascent;
            break;
    }
    for (QPointF& p : positions) {
        p += QPointF(shiftX, shiftY);
    }
    const QPointF origin = MapPoint(reference);
    const QTransform place(hs * u.x(), hs * u.y(), v.x(), v.y(), origin.x(), origin.y());

    if (updateCp) {
        const double logicalWidth = width * hs / sx;
        const double sign = (dc_.TextAlign & TA_HORZ_MASK) == TA_RIGHT    ? -1
                            : (dc_.TextAlign & TA_HORZ_MASK) == TA_CENTER ? 0
                                                                          : 1;
        dc_.CurrentPosition += QPointF(sign * logicalWidth, 0);
    }

    // ETO_CLIPPED narrows the clip to the rectangle for this run only.
    const bool clipped = run.HasRect && (run.Options & ETO_CLIPPED) != 0;
    const QRegion etoRect = clipped ? LogicalRectToDevice(run.Rect) : QRegion();
    const std::optional<QRegion> current = EffectiveClip();
    QRegion region = etoRect;
    const auto useRunClip = [&] {
        if (clipped) {
            if (current) {
                region = etoRect.intersected(*current);
            }
            backEnd_.SetClip(&region, deviceToTarget_);
            clipDirty_ = false;
        }
    };
    useRunClip();
    PrepareToDraw(false);
    if (dc_.BkMode == OPAQUE && (run.Options & ETO_OPAQUE) == 0) {
        const QRectF cell(shiftX, shiftY - ascent, width, ascent + descent);
        const QPolygonF box = place.map(QPolygonF(cell));
        backEnd_.DrawPolygon(std::span<const QPointF>(box.constData(), 4), Qt::OddEvenFill,
                             Qt::NoPen, QBrush(ToQColor(dc_.BkColor)));
    }

    // Glyphs whose middle the clip region holds are drawn whole: the substitute's
    // ink may pass the clip the writer set for the named face, and no word end is
    // lost. The others are clipped as GDI clips them.
    const std::vector<char> whole = GlyphsKeptWhole(positions, shiftX + width, place, em);
    const auto drawGlyphs = [&](char wanted) {
        // Characters the face lacks are drawn from a face with wide coverage.
        QList<quint32> missing;
        QList<QPointF> missingAt;
        QList<quint32> present;
        QList<QPointF> presentAt;
        for (qsizetype i = 0; i < n; ++i) {
            if (whole[static_cast<size_t>(i)] != wanted) {
                continue;
            }
            if (glyphs[i] == 0 && i < chars.size() && chars[i].unicode() != 0) {
                missing.push_back(static_cast<quint32>(i));
                missingAt.push_back(positions[i]);
            } else if (glyphs[i] == 0) {
                continue;  // a glyph id that cannot be known is left blank rather than drawn wrong
            } else {
                present.push_back(glyphs[i]);
                presentAt.push_back(positions[i]);
            }
        }
        const QColor color = ToQColor(dc_.TextColor);
        QGlyphRun glyphRun;
        glyphRun.setRawFont(raw);
        glyphRun.setGlyphIndexes(present);
        glyphRun.setPositions(presentAt);
        glyphRun.setUnderline(font.Underline);
        glyphRun.setStrikeOut(font.StrikeOut);
        if (!present.isEmpty()) {
            backEnd_.DrawGlyphRun(place, glyphRun, color);
        }
        if (!missing.isEmpty()) {
            const QRawFont fallback = FallbackRawFont(font, em);
            QString text;
            for (quint32 i : missing) {
                text.append(chars[static_cast<qsizetype>(i)]);
            }
            QList<quint32> fallbackGlyphs = fallback.glyphIndexesForString(text);
            fallbackGlyphs.resize(missingAt.size());
            QGlyphRun extra;
            extra.setRawFont(fallback);
            extra.setGlyphIndexes(fallbackGlyphs);
            extra.setPositions(missingAt);
            backEnd_.DrawGlyphRun(place, extra, color);
        }
    };
    if (std::find(whole.begin(), whole.end(), 1) != whole.end()) {
        backEnd_.SetClip(clipped ? &etoRect : nullptr, deviceToTarget_);
        drawGlyphs(1);
        ClipChanged();
        PrepareToDraw(false);
        useRunClip();
    }
    drawGlyphs(0);
    if (clipped) {
        ClipChanged();
    }
}

}  // namespace pelagon::emf
