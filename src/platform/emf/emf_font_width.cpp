/*
 * Works out an average character width by weighing the advances of 27 characters by how often they
 * occur. The figure is measured once at a large fixed size, kept per pixel of em size, and
 * multiplied by the caller's size on each call. A short list under a mutex holds recent results,
 * newest use first.
 */
#include "platform/emf/emf_font_width.h"

#include <QList>
#include <QString>
#include <list>
#include <mutex>
#include <tuple>

namespace pelagon::emf {

namespace {

constexpr size_t kCacheSize = 32;

// Letter frequencies per thousand that the average weighs advances by.
struct TWeight {
    char16_t Char;
    int PerThousand;
};
// The weights add up to 1000, the divisor in AveragePerPixel; a change to one must be made up in
// the others.
constexpr TWeight kWeights[] = {
    {u'a', 64}, {u'b', 14}, {u'c', 27}, {u'd', 35}, {u'e', 100}, {u'f', 20},  {u'g', 14},
    {u'h', 42}, {u'i', 63}, {u'j', 3},  {u'k', 6},  {u'l', 35},  {u'm', 20},  {u'n', 56},
    {u'o', 56}, {u'p', 17}, {u'q', 4},  {u'r', 49}, {u's', 56},  {u't', 71},  {u'u', 31},
    {u'v', 10}, {u'w', 18}, {u'x', 3},  {u'y', 18}, {u'z', 2},   {u' ', 166},
};

constexpr double kMeasureSize = 256;

// The average per pixel of em size, measured on unhinted design advances.
double AveragePerPixel(QRawFont face) {
    // face is a copy, so the caller's font keeps its size.
    face.setPixelSize(kMeasureSize);
    QString chars;
    for (const TWeight& w : kWeights) {
        chars.append(QChar(w.Char));
    }
    const QList<quint32> glyphs = face.glyphIndexesForString(chars);
    const QList<QPointF> advances =
        face.advancesForGlyphIndexes(glyphs, QRawFont::UseDesignMetrics);
    double sum = 0;
    for (size_t i = 0; i < std::size(kWeights); ++i) {
        const qsizetype at = static_cast<qsizetype>(i);
        // Glyph 0 means the face lacks the character. One missing character drops the whole
        // weighted sum, since a partial sum divided by 1000 would come out too small.
        if (at >= glyphs.size() || at >= advances.size() || glyphs[at] == 0) {
            // A face without Latin letters has only its own figure.
            return face.averageCharWidth() / kMeasureSize;
        }
        sum += kWeights[i].PerThousand * advances[at].x();
    }
    return sum / 1000.0 / kMeasureSize;
}

using TKey = std::tuple<QString, int, int>;  // family, weight, style

}  // namespace

double GdiAverageCharWidth(const QRawFont& face) {
    static std::mutex mutex;
    static std::list<std::pair<TKey, double>> cache;  // the average per pixel of size
    const double size = face.pixelSize();
    // Written this way round, the test also catches NaN.
    if (!(size > 0)) {
        return 0;
    }
    // The size is left out of the key because the cached value is per pixel: 0.6 serves 20 pixels
    // as 12 and 10 pixels as 6.
    const TKey key{face.familyName(), face.weight(), static_cast<int>(face.style())};
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (auto it = cache.begin(); it != cache.end(); ++it) {
            if (it->first == key) {
                cache.splice(cache.begin(), cache, it);
                return it->second * size;
            }
        }
    }
    // Measuring runs without the lock, so two threads may both add the same key. A lookup then
    // takes the first match, and the other copy drifts to the end of the list and drops out.
    const double perPixel = AveragePerPixel(face);
    std::lock_guard<std::mutex> lock(mutex);
    cache.emplace_front(key, perPixel);
    if (cache.size() > kCacheSize) {
        cache.pop_back();
    }
    return perPixel * size;
}

}  // namespace pelagon::emf
