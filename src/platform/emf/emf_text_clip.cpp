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

// Device points that whole-pixel arithmetic can hold; damaged pages place text
// far beyond them.
bool FitsInInt(const QPointF& p) {
    constexpr double kLimit = 1 << 30;
    return std::isfinite(p.x()) && std::isfinite(p.y()) && std::abs(p.x()) < kLimit &&
           std::abs(p.y()) < kLimit;
}

// The middle of a glyph's body above the baseline, as a share of the em.
constexpr double kMiddleHeight = 0.35;
// Ink beyond the advances and the em box, as a share of the em, that no face reaches.
constexpr double kInkMargin = 0.5;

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
    const QRectF deviceRoom = localToDevice.mapRect(room);
    if (FitsInInt(deviceRoom.topLeft()) && FitsInInt(deviceRoom.bottomRight()) &&
        Holds(*clip, deviceRoom.toAlignedRect())) {
        return whole;
    }
    for (qsizetype i = 0; i < positions.size(); ++i) {
        const double next = i + 1 < positions.size() ? positions[i + 1].x() : runEnd;
        const QPointF middle((positions[i].x() + next) / 2, positions[i].y() - kMiddleHeight * em);
        const QPointF device = localToDevice.map(middle);
        // A glyph far outside any device lies outside the clip too.
        whole[static_cast<size_t>(i)] =
            FitsInInt(device) && clip->contains(device.toPoint()) ? 1 : 0;
    }
    return whole;
}

}  // namespace pelagon::emf
