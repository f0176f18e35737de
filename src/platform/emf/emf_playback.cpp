#include "platform/emf/emf_playback.h"

#include <QPainter>
#include <algorithm>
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
    const long double bLeft = header.Bounds.Left;
    const long double bRight = static_cast<long double>(header.Bounds.Right) + 1;
    const long double bTop = header.Bounds.Top;
    const long double bBottom = static_cast<long double>(header.Bounds.Bottom) + 1;
    const bool boundsValid = bRight > bLeft && bBottom > bTop;
    bool useBounds = !(right > left) || !(bottom > top);
    if (!useBounds && boundsValid) {
        // Some writers put the frame beside the drawing (the bounds lie wholly
        // above it): a frame that covers less than half of the bounds is taken
        // as misplaced, and the bounds, which say where the drawing is, serve.
        const long double w = std::min(right, bRight) - std::max(left, bLeft);
        const long double h = std::min(bottom, bBottom) - std::max(top, bTop);
        const long double overlap = (w > 0 && h > 0) ? w * h : 0;
        useBounds = overlap * 2 < (bRight - bLeft) * (bBottom - bTop);
    }
    if (useBounds) {
        left = bLeft;
        right = bRight;
        top = bTop;
        bottom = bBottom;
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
