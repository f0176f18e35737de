// Clipping: rectangles, regions and the meta region, all kept in device pixels
// of the reference device, and saved and restored with the device context.
#include <QPolygon>
#include <algorithm>
#include <cmath>

#include "platform/emf/emf_player.h"
#include "platform/emf/emf_region.h"

namespace pelagon::emf {

namespace {

// Regions stay within this many device pixels, so that QRegion's int arithmetic cannot overflow.
constexpr double kRegionLimit = 1 << 28;

int ToRegionCoord(double v) {
    if (!std::isfinite(v)) {
        return 0;
    }
    return static_cast<int>(std::nearbyint(std::clamp(v, -kRegionLimit, kRegionLimit)));
}

}  // namespace

QRegion TEmfPlayer::LogicalRectToDevice(const TEmfRectL& rect) {
    const QTransform& t = LogicalToDevice();
    const QPointF a = t.map(QPointF(rect.Left, rect.Top));
    const QPointF b = t.map(QPointF(rect.Right, rect.Bottom));
    if (t.m12() == 0 && t.m21() == 0) {
        const int l = ToRegionCoord(std::min(a.x(), b.x()));
        const int r = ToRegionCoord(std::max(a.x(), b.x()));
        const int top = ToRegionCoord(std::min(a.y(), b.y()));
        const int bottom = ToRegionCoord(std::max(a.y(), b.y()));
        if (r <= l || bottom <= top) {
            return QRegion();
        }
        return QRegion(QRect(l, top, r - l, bottom - top));
    }
    const QPointF c = t.map(QPointF(rect.Right, rect.Top));
    const QPointF d = t.map(QPointF(rect.Left, rect.Bottom));
    QPolygon polygon;
    for (const QPointF& p : {a, c, b, d}) {
        polygon << QPoint(ToRegionCoord(p.x()), ToRegionCoord(p.y()));
    }
    return QRegion(polygon);
}

void TEmfPlayer::CombineClip(const QRegion& region, uint32_t mode) {
    const QRegion& current = dc_.Clip ? *dc_.Clip : surface_;
    switch (mode) {
        case RGN_AND:
            dc_.Clip = dc_.Clip ? current.intersected(region) : region;
            break;
        case RGN_OR:
            dc_.Clip = current.united(region);
            break;
        case RGN_XOR:
            dc_.Clip = current.xored(region);
            break;
        case RGN_DIFF:
            dc_.Clip = current.subtracted(region);
            break;
        case RGN_COPY:
            dc_.Clip = region;
            break;
        default:
            throw EEmfBadRecord{};
    }
    // Nothing outside the surface can show; keeping regions within it keeps them small.
    dc_.Clip = dc_.Clip->intersected(surface_);
    ChargeWork(static_cast<uint64_t>(dc_.Clip ? dc_.Clip->rectCount() : 1));
    ClipChanged();
}

void TEmfPlayer::IntersectClipRect(const TEmfRecordReader& r) {
    CombineClip(LogicalRectToDevice(r.RectL(8)), RGN_AND);
}

void TEmfPlayer::ExcludeClipRect(const TEmfRecordReader& r) {
    CombineClip(LogicalRectToDevice(r.RectL(8)), RGN_DIFF);
}

void TEmfPlayer::ExtSelectClipRgn(const TEmfRecordReader& r) {
    const uint32_t cbRgnData = r.U32(8);
    const uint32_t mode = r.U32(12);
    if (cbRgnData == 0) {
        // Only RGN_COPY may come without a region: it removes the clip.
        if (mode != RGN_COPY) {
            throw EEmfBadRecord{};
        }
        dc_.Clip.reset();
        ClipChanged();
        return;
    }
    CombineClip(ReadRegion(r, 16, cbRgnData, limits_.MaxRegionRects), mode);
}

void TEmfPlayer::OffsetClipRgn(const TEmfRecordReader& r) {
    if (!dc_.Clip) {
        return;
    }
    // The offset is logical; the region moves by its length on the device.
    const QTransform& t = LogicalToDevice();
    const QPointF offset = r.PointL(8);
    const double dx = t.m11() * offset.x() + t.m21() * offset.y();
    const double dy = t.m12() * offset.x() + t.m22() * offset.y();
    dc_.Clip = dc_.Clip->translated(ToRegionCoord(dx), ToRegionCoord(dy));
    ClipChanged();
}

void TEmfPlayer::SetMetaRgn(const TEmfRecordReader&) {
    dc_.MetaClip = EffectiveClip();
    dc_.Clip.reset();
    ClipChanged();
}

}  // namespace pelagon::emf
