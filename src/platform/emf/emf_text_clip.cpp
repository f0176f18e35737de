// Which glyphs of a text run a clip region keeps whole. GDI clips text to the
// pixel, but the writer set its clip around the named face's ink; the face that
// substitutes for it may reach a little further, and cutting it there would lose
// the ends of words. A glyph whose middle is inside the clip is drawn whole.
#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/emf/emf_player.h"

namespace pelagon::emf {

namespace {

// The middle of a glyph's body above the baseline, as a share of the em.
constexpr double kMiddleHeight = 0.35;
// Ink beyond the advances and the em box, as a share of the em, that no face reaches.
constexpr double kInkMargin = 0.5;

// Device coordinates beyond this cannot be in a clip region, and would not fit an int.
constexpr double kDeviceLimit = 1 << 28;

bool Representable(const QRectF& r) {
    return std::isfinite(r.left()) && std::isfinite(r.right()) && std::isfinite(r.top()) &&
           std::isfinite(r.bottom()) && r.left() > -kDeviceLimit && r.right() < kDeviceLimit &&
           r.top() > -kDeviceLimit && r.bottom() < kDeviceLimit;
}

bool Holds(const QRegion& clip, const QRect& box) {
    if (clip.rectCount() == 1) {
        return clip.boundingRect().contains(box);
    }
    return QRegion(box).subtracted(clip).isEmpty();
}

}  // namespace

std::vector<char> TEmfPlayer::GlyphsKeptWhole(const QList<QPointF>& positions, double runEnd,
                                              const QTransform& place, double em) const {
    std::vector<char> whole(static_cast<size_t>(positions.size()), 0);
    const std::optional<QRegion> clip = EffectiveClip();
    if (!clip) {
        return whole;  // nothing clips: there is nothing to keep
    }
    bool invertible = false;
    const QTransform targetToDevice = deviceToTarget_.inverted(&invertible);
    if (!invertible) {
        return whole;
    }
    const QTransform localToDevice = place * targetToDevice;
    if (positions.isEmpty()) {
        return whole;
    }
    // A clip that holds the run with room to spare cuts nothing: it stays as it is.
    double left = runEnd;
    double right = runEnd;
    for (const QPointF& p : positions) {
        left = std::min(left, p.x());
        right = std::max(right, p.x());
    }
    left -= kInkMargin * em;
    right += kInkMargin * em;
    const double baseline = positions.front().y();
    const QRectF room(QPointF(left, baseline - (1 + kInkMargin) * em),
                      QPointF(right, baseline + kInkMargin * em));
    const QRectF roomOnDevice = localToDevice.mapRect(room);
    if (Representable(roomOnDevice) && Holds(*clip, roomOnDevice.toAlignedRect())) {
        return whole;
    }
    for (qsizetype i = 0; i < positions.size(); ++i) {
        const double next = i + 1 < positions.size() ? positions[i + 1].x() : runEnd;
        const QPointF middle((positions[i].x() + next) / 2, positions[i].y() - kMiddleHeight * em);
        const QPointF device = localToDevice.map(middle);
        const bool inRange = Representable(QRectF(device, device));
        whole[static_cast<size_t>(i)] = inRange && clip->contains(device.toPoint()) ? 1 : 0;
    }
    return whole;
}

}  // namespace pelagon::emf
