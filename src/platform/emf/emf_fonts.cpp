/*
 * Turns a LOGFONT into a QRawFont in two steps: the face name is mapped to a family, then family,
 * weight, slant and rounded size form the key of a shared cache that builds the font on a miss.
 * The fallback face goes through the same cache. The em size that callers need beforehand comes
 * from the height in the LOGFONT, which for a cell height means measuring the mapped face.
 */
#include "platform/emf/emf_fonts.h"

#include "platform/graphics/font_mapping.h"

#include <QFont>
#include <algorithm>
#include <cmath>
#include <list>
#include <mutex>

namespace pelagon::emf {

namespace {

constexpr uint8_t kFamilyMask = 0xF0;
constexpr uint8_t FF_ROMAN = 0x10;
constexpr uint8_t FF_SWISS = 0x20;
constexpr uint8_t FF_MODERN = 0x30;
constexpr uint8_t FIXED_PITCH = 0x01;
constexpr size_t kCacheSize = 96;
// Sizes are cached in steps of this fraction of a pixel.
constexpr double kSizeStep = 4.0;

struct TFaceKey {
    QString Family;
    int Weight;
    bool Italic;
    int Quarter;  // the size in quarter pixels
    bool operator==(const TFaceKey&) const = default;
};

// A list kept in order of last use: a hit moves to the front, and the entry at the back goes once
// there are more than 96. The mutex is held while a font is built, so threads asking for the same
// key build it once.
class TFontCache {
public:
    QRawFont Get(const TFaceKey& key, uint8_t pitchAndFamily) {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            if (it->first == key) {
                entries_.splice(entries_.begin(), entries_, it);
                return it->second;
            }
        }
        QFont font(key.Family);
        font.setStyleHint(StyleHint(pitchAndFamily, key.Family));
        font.setWeight(static_cast<QFont::Weight>(key.Weight));
        font.setItalic(key.Italic);
        font.setKerning(false);
        font.setHintingPreference(QFont::PreferNoHinting);
        // QFont takes only whole pixel sizes, so the face is loaded at 64 and the raw font is then
        // set to the real size, which may be a fraction: 50 quarters give 12.5 pixels.
        font.setPixelSize(64);
        QRawFont raw = QRawFont::fromFont(font);
        raw.setPixelSize(key.Quarter / kSizeStep);
        entries_.emplace_front(key, raw);
        if (entries_.size() > kCacheSize) {
            entries_.pop_back();
        }
        return raw;
    }

private:
    static QFont::StyleHint StyleHint(uint8_t pitchAndFamily, const QString& family) {
        // The pitch is tested before the family bits and wins over them: 0x11 is fixed pitch with
        // FF_ROMAN and gives Monospace, not Serif.
        if ((pitchAndFamily & FIXED_PITCH) != 0 || family.contains(QLatin1String("Mono"))) {
            return QFont::Monospace;
        }
        switch (pitchAndFamily & kFamilyMask) {
            case FF_ROMAN:
                return QFont::Serif;
            case FF_MODERN:
                return QFont::Monospace;
            case FF_SWISS:
                return QFont::SansSerif;
            default:
                return QFont::AnyStyle;
        }
    }

    std::mutex mutex_;
    std::list<std::pair<TFaceKey, QRawFont>> entries_;
};

TFontCache& Cache() {
    static TFontCache cache;
    return cache;
}

TFaceKey KeyFor(const QString& family, const TEmfFont& logfont, double pixelSize) {
    // A weight of zero or less means no preference and becomes 400, the normal weight.
    const int weight = logfont.Weight <= 0 ? 400 : std::clamp(logfont.Weight, 1, 1000);
    // The limits keep the key between 1 and 16384 quarters, so a size never rounds to zero. A size
    // of 12.6 becomes 50.4, then 50 quarters.
    const double size = std::clamp(pixelSize, 0.25, 4096.0);
    return TFaceKey{family, weight, logfont.Italic,
                    static_cast<int>(std::nearbyint(size * kSizeStep))};
}

}  // namespace

QString SubstituteFamily(const QString& faceName, uint8_t pitchAndFamily) {
    if (faceName.trimmed().isEmpty()) {
        switch (pitchAndFamily & kFamilyMask) {
            case FF_ROMAN:
                return MappedFontFamily(QStringLiteral("Times New Roman"));
            case FF_MODERN:
                return MappedFontFamily(QStringLiteral("Courier New"));
            default:
                break;
        }
    }
    // The same faces the recording canvas measures with.
    return MappedFontFamily(faceName);
}

QRawFont ResolveRawFont(const TEmfFont& logfont, double pixelSize) {
    const QString family = SubstituteFamily(logfont.FaceName, logfont.PitchAndFamily);
    return Cache().Get(KeyFor(family, logfont, pixelSize), logfont.PitchAndFamily);
}

QRawFont FallbackRawFont(const TEmfFont& logfont, double pixelSize) {
    // Weight and slant still follow the LOGFONT; a pitch and family of 0 adds no style hint.
    return Cache().Get(KeyFor(QStringLiteral("DejaVu Sans"), logfont, pixelSize), 0);
}

TEmfCellPerEm CellPerEm(const TEmfFont& logfont) {
    TFontRequest request;
    request.FaceName = SubstituteFamily(logfont.FaceName, logfont.PitchAndFamily);
    // A negative height asks for the em size, so dividing the measured cell by 64 gives it per em.
    request.Height = -64;
    request.Weight = logfont.Weight;
    request.Italic = logfont.Italic;
    const TFontCell cell = FontCell(CreateMappedFont(request));
    // A face without a usable cell, NaN included, gets the default proportions, so the sum
    // EmHeight divides by is above zero.
    if (!(cell.Ascent + cell.Descent > 0)) {
        return TEmfCellPerEm{};
    }
    return TEmfCellPerEm{static_cast<double>(cell.Ascent / 64),
                         static_cast<double>(cell.Descent / 64)};
}

double EmHeight(const TEmfFont& logfont) {
    if (logfont.Height < 0) {
        // Converting before negating keeps the lowest integer from overflowing.
        return -static_cast<double>(logfont.Height);
    }
    if (logfont.Height == 0) {
        return 12;  // GDI's default height for a zero request, in logical units
    }
    // A cell height: the em is the cell over the face's ascent plus descent per em.
    const TEmfCellPerEm cell = CellPerEm(logfont);
    // With an ascent of 0.9 and a descent of 0.2, a cell height of 22 gives an em of 22 / 1.1 =
    // 20.
    return logfont.Height / (cell.Ascent + cell.Descent);
}

}  // namespace pelagon::emf
