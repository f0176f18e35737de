#include "platform/emf/emf_playback.h"

#include <QPainter>
#include <cmath>

#include "platform/emf/emf_painter_backend.h"
#include "platform/emf/emf_player.h"

namespace pelagon {

namespace emf {

std::optional<QTransform> FrameToTarget(const TEmfHeader& header, const QRectF& target) {
    // The frame (0.01 mm) in pixels of the reference device; a frame with no area
    // falls back to the bounds, which are inclusive device pixels.
    long double left = header.Frame.Left * header.PixelsPerFrameUnitX();
    long double right = header.Frame.Right * header.PixelsPerFrameUnitX();
    long double top = header.Frame.Top * header.PixelsPerFrameUnitY();
    long double bottom = header.Frame.Bottom * header.PixelsPerFrameUnitY();
    if (!(right > left) || !(bottom > top)) {
        left = header.Bounds.Left;
        right = static_cast<long double>(header.Bounds.Right) + 1;
        top = header.Bounds.Top;
        bottom = static_cast<long double>(header.Bounds.Bottom) + 1;
    }
    if (!(right > left) || !(bottom > top) || target.isEmpty()) {
        return std::nullopt;
    }
    const long double sx = target.width() / (right - left);
    const long double sy = target.height() / (bottom - top);
    const long double dx = target.left() - left * sx;
    const long double dy = target.top() - top * sy;
    const QTransform t(static_cast<double>(sx), 0, 0, static_cast<double>(sy),
                       static_cast<double>(dx), static_cast<double>(dy));
    if (!std::isfinite(t.m11()) || !std::isfinite(t.m22()) || !std::isfinite(t.dx()) ||
        !std::isfinite(t.dy()) || t.m11() == 0 || t.m22() == 0) {
        return std::nullopt;
    }
    return t;
}

EmfPlaybackResult PlayOnBackEnd(TEmfBackEnd& backEnd, std::span<const uint8_t> data,
                                const QRectF& target, const TEmfLimits& limits) {
    EmfPlaybackResult result;
    const std::optional<TEmfHeader> header = ReadEmfHeader(data);
    if (!header) {
        return result;
    }
    const std::optional<QTransform> frame = FrameToTarget(*header, target);
    if (!frame) {
        result.HeaderValid = true;
        return result;
    }
    try {
        TEmfPlayer player(backEnd, *header, *frame, target, limits);
        return player.Play(data);
    } catch (const std::exception&) {
        // Only the system's own shortage gets here; what was drawn stays.
        result.HeaderValid = true;
        result.LimitReached = true;
        return result;
    }
}

}  // namespace emf

EmfPlaybackResult PlayEnhMetafile(QPainter& painter, std::span<const uint8_t> emf,
                                  const QRectF& target) {
    if (!painter.isActive()) {
        return EmfPlaybackResult{};
    }
    emf::TEmfPainterBackEnd backEnd(painter);
    return emf::PlayOnBackEnd(backEnd, emf, target, emf::TEmfLimits{});
}

}  // namespace pelagon
