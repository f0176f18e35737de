// EMF+ state records: the header, objects, the save stack and containers,
// world and page transforms, and clipping.
#include <QPolygonF>
#include <QtMath>
#include <algorithm>
#include <cmath>

#include "platform/emf/emf_player.h"
#include "platform/emf/emfplus/emfplus_player.h"
#include "platform/emf/emfplus/emfplus_records.h"

namespace pelagon::emf::plus {

namespace {

// An object that spans records may not be larger than this.
constexpr uint64_t kMaxObjectBytes = uint64_t{1} << 26;
// Regions stay within this many device pixels, so that QRegion's int arithmetic holds.
constexpr double kRegionLimit = 1 << 20;

// True for a transform that can be inverted. The determinant is tested by itself because it can
// overflow although the elements are finite, and it is 0 when the plane collapses, as with a scale
// of 2 by 0.
bool FiniteTransform(const QTransform& t) {
    return std::isfinite(t.m11()) && std::isfinite(t.m12()) && std::isfinite(t.m21()) &&
           std::isfinite(t.m22()) && std::isfinite(t.dx()) && std::isfinite(t.dy()) &&
           std::isfinite(t.determinant()) && t.determinant() != 0;
}

// An axis-aligned rectangle among the polygons, as most clips are.
bool IsAxisRect(const QPolygonF& p) {
    if (p.size() < 4 || p.size() > 5) {
        return false;
    }
    const QRectF box = p.boundingRect();
    for (const QPointF& q : p) {
        if ((q.x() != box.left() && q.x() != box.right()) ||
            (q.y() != box.top() && q.y() != box.bottom())) {
            return false;
        }
    }
    return true;
}

// The region a path covers, figure by figure: odd-even paths (and the outlines
// with holes that combining regions yields) by exclusive or, winding ones by union.
QRegion ToRegion(const QPainterPath& device) {
    // Coordinates come from the file and may be huge after mapping, so both branches below keep
    // within this square before anything becomes an int.
    const QRectF limit(-kRegionLimit, -kRegionLimit, 2 * kRegionLimit, 2 * kRegionLimit);
    const bool winding = device.fillRule() == Qt::WindingFill;
    QRegion region;
    for (const QPolygonF& polygon : device.toSubpathPolygons()) {
        QRegion figure;
        // toAlignedRect rounds outwards, so an edge from 0.4 to 9.6 covers pixels 0 to 9. A
        // rectangle wholly outside the limit takes the other branch, where clamping flattens it
        // and it is dropped.
        if (IsAxisRect(polygon) && polygon.boundingRect().intersects(limit)) {
            // Rectangles go straight in: Qt's polygon regions are slow.
            figure = QRegion(polygon.boundingRect().intersected(limit).toAlignedRect());
        } else {
            QPolygonF bounded;
            for (const QPointF& q : polygon) {
                // Clamping does not remove a NaN, so values that are not finite are replaced
                // first.
                const double x = std::isfinite(q.x()) ? q.x() : 0;
                const double y = std::isfinite(q.y()) ? q.y() : 0;
                bounded << QPointF(std::clamp(x, limit.left(), limit.right()),
                                   std::clamp(y, limit.top(), limit.bottom()));
            }
            if (bounded.size() < 3 || bounded.boundingRect().isEmpty()) {
                continue;
            }
            figure = QRegion(bounded.toPolygon(), device.fillRule());
        }
        // With odd-even, a square from 0 to 10 and another from 3 to 7 inside it leave a ring,
        // because the inner one is taken out again.
        region = winding ? region.united(figure) : region.xored(figure);
    }
    return region;
}

}  // namespace

void TEmfPlusPlayer::Header(const TEmfRecordReader& r) {
    const uint32_t dpiX = r.U32(8);
    const uint32_t dpiY = r.U32(12);
    // A resolution of 0 or an absurd one becomes 96, each axis by itself. WorldToDevice divides by
    // dpiX_, so it must never be 0.
    dpiX_ = dpiX > 0 && dpiX < 100000 ? dpiX : 96;
    dpiY_ = dpiY > 0 && dpiY < 100000 ? dpiY : 96;
    active_ = true;
}

// Flags 0x8503 mean a continued part of an object of type 5 for slot 3. Parts are gathered in
// pending_ until a record for the same slot and type comes without the continued bit; that one
// completes the object.
void TEmfPlusPlayer::Object(uint16_t flags, const TEmfRecordReader& r) {
    const uint32_t id = flags & kObjectIdMask;
    const uint32_t type = (flags >> 8) & 0x7F;
    if (id >= kObjectSlots) {
        throw EEmfBadRecord{};
    }
    if ((flags & kObjectContinued) != 0) {
        // Every part but the last starts with the whole object's size.
        const uint32_t total = r.U32(0);
        if (total > kMaxObjectBytes) {
            throw EEmfBadRecord{};
        }
        // A part that differs in slot, type or total size begins another object, and what was
        // gathered of the former one is dropped.
        if (pendingId_ != id || pendingType_ != type || pendingTotal_ != total) {
            pending_.clear();
            pendingId_ = id;
            pendingType_ = type;
            pendingTotal_ = total;
        }
        const std::span<const uint8_t> part = r.Sub(4, r.Size() - 4);
        // The min keeps the unsigned subtraction from wrapping. With a total of 100 and 80
        // gathered, a part of 30 exceeds the 20 left and the whole object is given up.
        if (part.size() > pendingTotal_ - std::min<uint64_t>(pendingTotal_, pending_.size())) {
            pending_.clear();
            pendingId_ = UINT32_MAX;
            throw EEmfBadRecord{};
        }
        pending_.insert(pending_.end(), part.begin(), part.end());
        return;
    }
    if (pendingId_ == id && pendingType_ == type) {
        const std::span<const uint8_t> last = r.Bytes();
        std::vector<uint8_t> whole;
        // The gathered bytes are taken and the pending slot cleared before anything can throw, so
        // a bad object leaves no parts behind for a later one to join.
        whole.swap(pending_);
        pendingId_ = UINT32_MAX;
        if (last.size() > pendingTotal_ - std::min<uint64_t>(pendingTotal_, whole.size())) {
            throw EEmfBadRecord{};
        }
        whole.insert(whole.end(), last.begin(), last.end());
        const TEmfRecordReader full(r.Type(), whole);
        objects_.Set(id, ParseObject(type, full, gdi_.Limits()));
        return;
    }
    // Parsing comes before Set, so if it throws, the slot keeps the object it had.
    objects_.Set(id, ParseObject(type, r, gdi_.Limits()));
}

// Save records and both kinds of container push onto this one stack, so its depth limit covers
// them together.
void TEmfPlusPlayer::SaveState(uint32_t id, const TState& state) {
    if (saved_.size() >= gdi_.Limits().MaxSaveDepth) {
        throw EEmfBadRecord{};
    }
    saved_.push_back(TSaved{id, state});
}

void TEmfPlusPlayer::RestoreState(uint32_t id) {
    // Searched from the newest, so of two entries with the same id the later one counts. The entry
    // and those saved after it are dropped: with 1, 2, 3 on the stack, restoring 1 empties it. An
    // unknown id changes nothing.
    for (size_t i = saved_.size(); i-- > 0;) {
        if (saved_[i].Id == id) {
            state_ = saved_[i].State;
            saved_.resize(i);
            prepared_ = false;
            return;
        }
    }
}

void TEmfPlusPlayer::BeginContainer(uint16_t flags, const TEmfRecordReader& r) {
    const QRectF dest = ReadRectF(r, 0);
    const QRectF source = ReadRectF(r, 16);
    // Saved before the checks below, so that the matching EndContainer finds its entry even when
    // the mapping is not applied.
    SaveState(r.U32(32), state_);
    if (source.width() == 0 || source.height() == 0) {
        return;
    }
    // The source rectangle, in the container's unit, is mapped onto the destination.
    const double unit = UnitToPixels(flags & 0xFF) / UnitToPixels(state_.PageUnit) /
                        (state_.PageScale != 0 ? state_.PageScale : 1);
    // Moves the source corner to the origin, scales, then moves to the destination corner. With a
    // unit factor of 1, a source of 100 by 100 at (10, 10) and a destination of 50 by 50 at (0,
    // 0), the point (60, 60) goes to (50, 50) and then to (25, 25).
    const QTransform fit = QTransform::fromTranslate(-source.x(), -source.y()) *
                           QTransform::fromScale(dest.width() / source.width() * unit,
                                                 dest.height() / source.height() * unit) *
                           QTransform::fromTranslate(dest.x(), dest.y());
    if (FiniteTransform(fit)) {
        state_.World = fit * state_.World;
    }
}

void TEmfPlusPlayer::Transform(uint16_t type, uint16_t flags, const TEmfRecordReader& r) {
    QTransform m;
    switch (type) {
        case kSetWorldTransform:
            m = ReadMatrix(r, 0);
            if (!FiniteTransform(m)) {
                throw EEmfBadRecord{};
            }
            state_.World = m;
            return;
        case kResetWorldTransform:
            state_.World = QTransform();
            return;
        case kSetPageTransform: {
            const double scale = ReadFinite(r, 0);
            // A scale of 0 would flatten all drawing to a point, and a negative one would mirror
            // it; the old page transform stays in force.
            if (!(scale > 0)) {
                throw EEmfBadRecord{};
            }
            state_.PageUnit = flags & 0xFF;
            state_.PageScale = scale;
            return;
        }
        case kMultiplyWorldTransform:
            m = ReadMatrix(r, 0);
            break;
        case kTranslateWorldTransform:
            m = QTransform::fromTranslate(ReadFinite(r, 0), ReadFinite(r, 4));
            break;
        case kScaleWorldTransform:
            m = QTransform::fromScale(ReadFinite(r, 0), ReadFinite(r, 4));
            break;
        // Of the types Play sends here only the rotation is left; its angle is in degrees, as
        // QTransform::rotate takes it.
        default:
            m.rotate(ReadFinite(r, 0));
            break;
    }
    // Qt applies the left factor first. With a world scale of 2 and a translation of 10, x = 1
    // becomes 12 when appended (doubled, then moved) and 22 when prepended (moved, then doubled).
    const QTransform world = (flags & kFlagAppend) != 0 ? state_.World * m : m * state_.World;
    // Finite factors can still overflow when multiplied, so the product is checked, and World is
    // assigned only after that.
    if (!FiniteTransform(world)) {
        throw EEmfBadRecord{};
    }
    state_.World = world;
}

// Pixels of the reference device along x; WorldToDevice corrects y. At 600 dpi an inch is 600, a
// display unit 6 and a point about 8.33.
double TEmfPlusPlayer::UnitToPixels(uint32_t unit) const {
    switch (unit) {
        case kUnitDisplay:
            return dpiX_ > 150 ? dpiX_ / 100 : 1;  // a printer's hundredth of an inch
        case kUnitPoint:
            return dpiX_ / 72;
        case kUnitInch:
            return dpiX_;
        case kUnitDocument:
            return dpiX_ / 300;
        case kUnitMillimeter:
            return dpiX_ / 25.4;
        default:
            return 1;  // pixels, and world units where a page unit is meant
    }
}

QTransform TEmfPlusPlayer::WorldToDevice() const {
    const double f = UnitToPixels(state_.PageUnit) * state_.PageScale;
    // World coordinates go through the world transform first, then the page scale. With inches, a
    // page scale of 1 and a device of 600 by 300 dpi, x is scaled by 600 and y by 300.
    return state_.World * QTransform::fromScale(f, f * dpiY_ / dpiX_);
}

// For drawing; clips stop at WorldToDevice, since state_.Clip is kept in reference-device pixels.
QTransform TEmfPlusPlayer::WorldToTarget() const {
    return WorldToDevice() * gdi_.DeviceToTarget();
}

void TEmfPlusPlayer::CombineClip(const QRegion& region, uint32_t mode) {
    // QRegion cannot be infinite, so this square stands for having no clip. Excluding a rectangle
    // then leaves the square with a hole, and a complement leaves an empty region. An empty region
    // is still a clip and hides everything, unlike an unset one.
    const QRegion all(QRect(-static_cast<int>(kRegionLimit), -static_cast<int>(kRegionLimit),
                            2 * static_cast<int>(kRegionLimit),
                            2 * static_cast<int>(kRegionLimit)));
    const QRegion current = state_.Clip ? *state_.Clip : all;
    switch (mode) {
        case kCombineReplace:
            state_.Clip = region;
            break;
        case kCombineIntersect:
            state_.Clip = current.intersected(region);
            break;
        case kCombineUnion:
            state_.Clip = current.united(region);
            break;
        case kCombineXor:
            state_.Clip = current.xored(region);
            break;
        case kCombineExclude:
            state_.Clip = current.subtracted(region);
            break;
        case kCombineComplement:
            state_.Clip = region.subtracted(current);
            break;
        default:
            throw EEmfBadRecord{};
    }
    // Later work grows with the number of rectangles a region is made of, so a ragged clip is
    // charged more than a plain one.
    gdi_.ChargeWork(static_cast<uint64_t>(state_.Clip->rectCount()));
    prepared_ = false;
}

void TEmfPlusPlayer::Clip(uint16_t type, uint16_t flags, const TEmfRecordReader& r) {
    const uint32_t mode = (flags >> 8) & 0x0F;
    const QTransform toDevice = WorldToDevice();
    QPainterPath world;
    switch (type) {
        case kResetClip:
            state_.Clip.reset();
            prepared_ = false;
            return;
        case kOffsetClip:
            if (state_.Clip) {
                // Subtracting the mapped origin leaves only the displacement. With a world scale
                // of 2 and a translation of 50, an offset of 3 maps to 56 - 50 = 6 pixels.
                const QPointF d = toDevice.map(ReadPointF(r, 0)) - toDevice.map(QPointF(0, 0));
                if (!std::isfinite(d.x()) || !std::isfinite(d.y())) {
                    throw EEmfBadRecord{};
                }
                // Clamped before rounding so that the result fits an int.
                state_.Clip->translate(static_cast<int>(std::lround(std::clamp(d.x(), -1e7, 1e7))),
                                       static_cast<int>(std::lround(std::clamp(d.y(), -1e7, 1e7))));
                prepared_ = false;
            }
            return;
        case kSetClipRect:
            // A negative width or height is turned round: x = 10 with width -4 covers 6 to 10.
            world.addRect(ReadRectF(r, 0).normalized());
            break;
        case kSetClipPath: {
            const TPlusPath* path = objects_.Get<TPlusPath>(flags & kObjectIdMask);
            if (path == nullptr) {
                throw EEmfBadRecord{};
            }
            world = path->Path;
            break;
        }
        default: {
            const TPlusRegion* region = objects_.Get<TPlusRegion>(flags & kObjectIdMask);
            if (region == nullptr) {
                throw EEmfBadRecord{};
            }
            // Replacing with or adding the infinite region means no clip, and intersecting with it
            // changes nothing. The other modes need a real region to compute with, so they get the
            // finite square; an unknown mode also goes that way and is thrown out by CombineClip.
            if (region->Infinite) {
                if (mode == kCombineReplace || mode == kCombineUnion) {
                    state_.Clip.reset();
                    prepared_ = false;
                } else if (mode != kCombineIntersect) {
                    CombineClip(QRegion(QRect(-(1 << 20), -(1 << 20), 1 << 21, 1 << 21)), mode);
                }
                return;
            }
            world = region->Path;
            break;
        }
    }
    // Charged by element count before the path is mapped and turned into a region, as both steps
    // walk the whole path.
    gdi_.ChargeWork(static_cast<uint64_t>(world.elementCount()));
    CombineClip(ToRegion(toDevice.map(world)), mode);
}

}  // namespace pelagon::emf::plus
