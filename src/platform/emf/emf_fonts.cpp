#include "platform/emf/emf_fonts.h"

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
    const int weight = logfont.Weight <= 0 ? 400 : std::clamp(logfont.Weight, 1, 1000);
    const double size = std::clamp(pixelSize, 0.25, 4096.0);
    return TFaceKey{family, weight, logfont.Italic,
                    static_cast<int>(std::nearbyint(size * kSizeStep))};
}

}  // namespace

QString SubstituteFamily(const QString& faceName, uint8_t pitchAndFamily) {
    struct TAlias {
        const char* Face;
        const char* Family;
    };
    static const TAlias kAliases[] = {
        {"arial", "Liberation Sans"},
        {"helvetica", "Liberation Sans"},
        {"times new roman", "Liberation Serif"},
        {"times", "Liberation Serif"},
        {"courier new", "Liberation Mono"},
        {"courier", "Liberation Mono"},
        {"ms sans serif", "DejaVu Sans"},
        {"ms shell dlg", "DejaVu Sans"},
        {"ms shell dlg 2", "DejaVu Sans"},
        {"system", "DejaVu Sans"},
    };
    const QString lower = faceName.trimmed().toLower();
    for (const TAlias& alias : kAliases) {
        if (lower == QLatin1String(alias.Face)) {
            return QString::fromLatin1(alias.Family);
        }
    }
    if (lower.isEmpty()) {
        switch (pitchAndFamily & kFamilyMask) {
            case FF_ROMAN:
                return QStringLiteral("Liberation Serif");
            case FF_MODERN:
                return QStringLiteral("Liberation Mono");
            default:
                return QStringLiteral("Liberation Sans");
        }
    }
    return faceName.trimmed();
}

QRawFont ResolveRawFont(const TEmfFont& logfont, double pixelSize) {
    const QString family = SubstituteFamily(logfont.FaceName, logfont.PitchAndFamily);
    return Cache().Get(KeyFor(family, logfont, pixelSize), logfont.PitchAndFamily);
}

QRawFont FallbackRawFont(const TEmfFont& logfont, double pixelSize) {
    return Cache().Get(KeyFor(QStringLiteral("DejaVu Sans"), logfont, pixelSize), 0);
}

double EmHeight(const TEmfFont& logfont) {
    if (logfont.Height < 0) {
        return -static_cast<double>(logfont.Height);
    }
    if (logfont.Height == 0) {
        return 12;  // GDI's default height for a zero request, in logical units
    }
    // A cell height: scale by the face's em over its ascent plus descent.
    const QRawFont probe = ResolveRawFont(logfont, 64);
    const double cell = probe.ascent() + probe.descent();
    const double ratio = cell > 0 ? 64.0 / cell : 0.85;
    return logfont.Height * ratio;
}

}  // namespace pelagon::emf
