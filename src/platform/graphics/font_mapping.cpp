/*
 * Turns a font request into a QFont and measures text and cells with it. CreateMappedFont picks
 * the family and style and then the pixel size; for a positive height it first asks FontCell how
 * large the cell is at a trial size. FontCell scales metrics from a cache shared by all threads
 * under a mutex, while CharacterAdvances keeps measured widths in a cache of its own per thread.
 */
#include "platform/graphics/font_mapping.h"

#include <QByteArray>
#include <QFontMetricsF>
#include <QRawFont>
#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace pelagon {

namespace {

constexpr int kDefaultEmPixels = 12;  // what a height of 0 asks for
constexpr int kMaxEmPixels = 16384;   // guards QFont against absurd heights

struct FaceAlias {
    const char* Face;
    const char* Family;
};

// Faces must be written in lower case, because MappedFontFamily lowers the requested name before
// comparing.
constexpr FaceAlias kAliases[] = {
    {"arial", "Liberation Sans"},
    {"helvetica", "Liberation Sans"},
    {"arial narrow", "Liberation Sans Narrow"},
    {"times new roman", "Liberation Serif"},
    {"times", "Liberation Serif"},
    {"courier new", "Liberation Mono"},
    {"courier", "Liberation Mono"},
    {"ms sans serif", "Liberation Sans"},
    {"microsoft sans serif", "Liberation Sans"},
    {"ms shell dlg", "Liberation Sans"},
    {"ms shell dlg 2", "Liberation Sans"},
    {"system", "Liberation Sans"},
};

// Font tables store numbers high byte first, so 08 00 reads as 2048. A read past the end gives 0,
// which FontCell later takes as a face without usable metrics. The uint8_t casts keep bytes of
// 0x80 and above from being sign-extended.
uint16_t BigEndian16(const QByteArray& table, qsizetype offset) {
    if (offset < 0 || offset + 2 > table.size()) {
        return 0;
    }
    return static_cast<uint16_t>((static_cast<uint8_t>(table[offset]) << 8) |
                                 static_cast<uint8_t>(table[offset + 1]));
}

// usWinAscent, usWinDescent and unitsPerEm of the face, or zeros when its
// tables are missing or short.
struct WinMetrics {
    uint16_t Ascent = 0;
    uint16_t Descent = 0;
    uint16_t UnitsPerEm = 0;
};

WinMetrics ReadWinMetrics(const QFont& font) {
    const QRawFont raw = QRawFont::fromFont(font);
    if (!raw.isValid()) {
        return {};
    }
    const QByteArray os2 = raw.fontTable("OS/2");
    const QByteArray head = raw.fontTable("head");
    // The order must follow the members of WinMetrics: usWinAscent and usWinDescent from OS/2,
    // then unitsPerEm from head.
    return {BigEndian16(os2, 74), BigEndian16(os2, 76), BigEndian16(head, 18)};
}

// Reading font tables costs far more than drawing a short text, and a page
// uses a handful of faces: the metrics are kept per face.
WinMetrics CachedWinMetrics(const QFont& font) {
    static std::mutex guard;
    static std::map<QString, WinMetrics> cache;
    // The size is left out of the key, since the metrics are in font units and FontCell does the
    // scaling.
    const QString key = font.family() + QLatin1Char('|') + QString::number(font.weight()) +
                        QLatin1Char('|') + QString::number(font.italic());
    // Held during the table read too, so two threads that ask for the same new face do not both
    // read it.
    const std::lock_guard<std::mutex> lock(guard);
    const auto found = cache.find(key);
    if (found != cache.end()) {
        return found->second;
    }
    const WinMetrics metrics = ReadWinMetrics(font);
    cache.emplace(key, metrics);
    return metrics;
}

int ClampEm(long double em) {
    const long double rounded = std::nearbyint(em);
    // Written as a negation so that NaN also ends up as 1; QFont needs a pixel size above zero. At
    // the other end, 20000 becomes 16384.
    if (!(rounded >= 1)) {
        return 1;
    }
    return rounded > kMaxEmPixels ? kMaxEmPixels : static_cast<int>(rounded);
}

}  // namespace

QString MappedFontFamily(const QString& faceName) {
    // Case and outer blanks do not matter for the match, but a name without an alias is returned
    // with its case intact.
    const QString key = faceName.trimmed().toLower();
    for (const FaceAlias& alias : kAliases) {
        if (key == QLatin1String(alias.Face)) {
            return QString::fromLatin1(alias.Family);
        }
    }
    return faceName.trimmed().isEmpty() ? QStringLiteral("Liberation Sans") : faceName.trimmed();
}

QFont CreateMappedFont(const TFontRequest& request) {
    QFont font(MappedFontFamily(request.FaceName));
    font.setKerning(false);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::PreferOutline);
    // Zero and negative weights mean normal; larger ones are capped at 1000, the top of QFont's
    // scale.
    const int weight = request.Weight <= 0 ? 400 : std::min(std::max(request.Weight, 1), 1000);
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setItalic(request.Italic);
    font.setUnderline(request.Underline);
    font.setStrikeOut(request.StrikeOut);
    // Widened before the sign change, because negating the lowest int32 value would overflow.
    const int64_t height = request.Height;
    if (height < 0) {
        font.setPixelSize(ClampEm(static_cast<long double>(-height)));
    } else if (height == 0) {
        font.setPixelSize(kDefaultEmPixels);
    } else {
        // A cell height: scale the em so that ascent + descent make the cell.
        font.setPixelSize(kDefaultEmPixels);
        // Measured at the trial size of 12 pixels. If ascent and descent come to 13.8, perEm is
        // 1.15 and a requested height of 23 gives an em of 20.
        const TFontCell cell = FontCell(font);
        const long double perEm = (cell.Ascent + cell.Descent) / kDefaultEmPixels;
        font.setPixelSize(ClampEm(perEm > 0 ? static_cast<long double>(height) / perEm
                                            : static_cast<long double>(height)));
    }
    return font;
}

TFontCell FontCell(const QFont& font) {
    const long double size = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF();
    const WinMetrics win = CachedWinMetrics(font);
    // Both conditions are needed: the first avoids a division by zero, the second a cell without
    // height. A face that fails either falls back to Qt's own metrics.
    if (win.UnitsPerEm > 0 && win.Ascent + win.Descent > 0) {
        // With 2048 units per em, an ascent of 1536 at 16 pixels gives 16 * 1536 / 2048 = 12.
        return {size * win.Ascent / win.UnitsPerEm, size * win.Descent / win.UnitsPerEm};
    }
    const QFontMetricsF metrics(font);
    return {metrics.ascent(), metrics.descent()};
}

namespace {

// Measuring one character lays out a string each time; reports repeat the same
// few characters on every line, so each face keeps what it has measured.
struct FaceAdvances {
    explicit FaceAdvances(const QFont& font) : metrics(font) {}
    QFontMetricsF metrics;
    std::unordered_map<uint32_t, qreal> byCode;
};

FaceAdvances& AdvancesOf(const QFont& font) {
    // Being per thread, the map needs no lock. QFont::key includes the size, as it must here,
    // because the stored advances are in pixels.
    static thread_local std::unordered_map<QString, std::unique_ptr<FaceAdvances>> faces;
    auto& slot = faces[font.key()];
    if (!slot) {
        slot = std::make_unique<FaceAdvances>(font);
    }
    return *slot;
}

// The caller passes 2 units only for a complete surrogate pair, so text[at + 1] exists. A lone
// surrogate is measured and cached under its own code.
qreal Advance(FaceAdvances& face, const QString& text, qsizetype at, qsizetype units) {
    const uint32_t code =
        units == 2 ? QChar::surrogateToUcs4(text[at], text[at + 1]) : text[at].unicode();
    const auto found = face.byCode.find(code);
    if (found != face.byCode.end()) {
        return found->second;
    }
    const qreal advance = face.metrics.horizontalAdvance(text.mid(at, units));
    face.byCode.emplace(code, advance);
    return advance;
}

}  // namespace

std::vector<int32_t> CharacterAdvances(const QFont& font, const QString& text) {
    FaceAdvances& face = AdvancesOf(font);
    std::vector<int32_t> dx(static_cast<size_t>(text.size()), 0);
    long double position = 0;
    long double placed = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        qsizetype units = 1;
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            units = 2;
        }
        position += Advance(face, text, i, units);
        // Rounds the running position, not the single advance. Three advances of 5.4 end at 5.4,
        // 10.8 and 16.2, rounded to 5, 11 and 16, so dx is 5, 6, 5 with sum 16; rounding each one
        // alone would give 15.
        const long double next = std::nearbyint(position);
        dx[static_cast<size_t>(i)] = static_cast<int32_t>(next - placed);
        placed = next;
        // Steps over the low surrogate, whose dx keeps the 0 it was created with.
        i += units - 1;
    }
    return dx;
}

}  // namespace pelagon
