/*
 * Walks the records of an EMF in order and turns them into handler calls, while keeping the counts
 * the caller gets back. Play frames the records; Dispatch checks one against the record table and
 * runs its handler. Handlers report trouble by throwing: EEmfBadRecord costs one record,
 * EEmfWorkLimit ends playback. The rest is shared by the handlers: the work budget, the hand-over
 * of EMF+ comments, the cached transforms from logical units to the target, and the combined clip.
 */
#include "platform/emf/emf_player.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "platform/emf/emf_layout.h"
#include "platform/emf/emf_record_table.h"
#include "platform/emf/emfplus/emfplus_player.h"

namespace pelagon::emf {

namespace {

constexpr uint32_t kRecordHeaderSize = 8;

// Does no bounds check of its own: Play calls it only while a whole 8-byte record header is left.
uint32_t U32At(std::span<const uint8_t> data, size_t offset) {
    return static_cast<uint32_t>(data[offset]) | (static_cast<uint32_t>(data[offset + 1]) << 8) |
           (static_cast<uint32_t>(data[offset + 2]) << 16) |
           (static_cast<uint32_t>(data[offset + 3]) << 24);
}

}  // namespace

TEmfPlayer::TEmfPlayer(TEmfBackEnd& backEnd, const TEmfHeader& header,
                       const QTransform& deviceToTarget, const QRectF& target,
                       const TEmfLimits& limits)
    : backEnd_(backEnd),
      header_(header),
      deviceToTarget_(deviceToTarget),
      mirror_(LayoutMirror(header)),
      limits_(limits),
      target_(target),
      objects_(header.Handles) {
    // The target and as much again on every side, in reference-device pixels.
    const QRectF around =
        target.adjusted(-target.width(), -target.height(), target.width(), target.height());
    const QRectF device = deviceToTarget.inverted().mapRect(around);
    // 2^28 keeps the coordinates within the int range of QRect and QRegion, even when a tiny
    // deviceToTarget scale makes the inverse huge.
    const double limit = 1 << 28;
    const QRectF bounded = device.intersected(QRectF(-limit, -limit, 2 * limit, 2 * limit));
    surface_ = QRegion(bounded.toAlignedRect());
    dc_.Font = std::get<TEmfFont>(*StockObject(SYSTEM_FONT));
}

// Defined here, where TEmfPlusPlayer is complete: the class header only declares it, and
// unique_ptr needs the full type to delete it.
TEmfPlayer::~TEmfPlayer() = default;

EmfPlaybackResult TEmfPlayer::Play(std::span<const uint8_t> emf) {
    EmfPlaybackResult result;
    result.HeaderValid = true;
    // Records end where the data ends or where nBytes says, whichever is first.
    const size_t end = std::min<size_t>(emf.size(), header_.Bytes);
    size_t pos = 0;
    uint32_t records = 0;
    while (end - pos >= kRecordHeaderSize) {
        const uint32_t type = U32At(emf, pos);
        const uint32_t size = U32At(emf, pos + 4);
        // A size of at least 8 moves pos forward on each turn, so the loop ends. One no larger
        // than end - pos keeps pos from passing end, so that unsigned difference cannot wrap.
        if (size < kRecordHeaderSize || size % 4 != 0 || size > end - pos) {
            // The framing is lost: nothing after this point can be found safely.
            ++result.RecordsSkipped;
            break;
        }
        if (++records > limits_.MaxRecords) {
            result.LimitReached = true;
            break;
        }
        if (type == EMR_EOF) {
            ++result.RecordsPlayed;
            break;
        }
        if (pos == 0 || type == EMR_HEADER) {
            // The header was read before playing; a second one is skipped.
            ++(pos == 0 ? result.RecordsPlayed : result.RecordsSkipped);
        } else {
            const TEmfRecordReader reader(type, emf.subspan(pos, size));
            try {
                Dispatch(type, reader, result);
            } catch (const EEmfWorkLimit&) {
                // The record that ran into the cap is in none of the three counts.
                result.LimitReached = true;
                break;
            }
        }
        pos += size;
    }
    return result;
}

void TEmfPlayer::Dispatch(uint32_t type, const TEmfRecordReader& r, EmfPlaybackResult& result) {
    const TEmfRecordInfo* info = LookupRecord(type);
    if (info == nullptr) {
        ++result.RecordsUnknown;
        return;
    }
    if (r.Size() < info->MinSize) {
        ++result.RecordsSkipped;
        return;
    }
    if (plus_ && plus_->SuppressesGdi() && type != EMR_GDICOMMENT) {
        ++result.RecordsPlayed;  // EMF+ draws what this record stands for
        return;
    }
    // Records that draw nothing use up the budget too. Neither catch below takes EEmfWorkLimit, so
    // it passes on to Play, also when a handler throws it.
    ChargeWork(1);
    try {
        (this->*(info->Handler))(r);
        ++result.RecordsPlayed;
    } catch (const EEmfBadRecord&) {
        ++result.RecordsSkipped;
    } catch (const std::bad_alloc&) {
        // Sizes are checked before allocating, so this is the system's own shortage.
        ++result.RecordsSkipped;
    }
}

// A total equal to the cap still passes. work_ keeps the excess after a throw, which is why
// WorkLeft clamps it.
void TEmfPlayer::ChargeWork(uint64_t units) {
    work_ += units;
    if (work_ > limits_.MaxWork) {
        throw EEmfWorkLimit{};
    }
}

// Only pixels inside target_ count: 640 by 480 of them cost 307200 / 32 = 9600 units, and fewer
// than 32 cost nothing.
void TEmfPlayer::ChargeArea(const QRectF& bounds, double margin) {
    const QRectF covered = bounds.adjusted(-margin, -margin, margin, margin).intersected(target_);
    if (covered.isValid()) {
        ChargeWork(static_cast<uint64_t>(covered.width() * covered.height() / 32));
    }
}

void TEmfPlayer::Ignore(const TEmfRecordReader&) {}

void TEmfPlayer::Comment(const TEmfRecordReader& r) {
    constexpr uint32_t kEmfPlusId = 0x2B464D45;  // "EMF+"
    const uint32_t size = r.U32(8);
    // A size below 4 would make size - 4 wrap further down. Comments turned away here return
    // without throwing, so they count as played.
    if (size < 4 || !r.Holds(12, size) || r.U32(12) != kEmfPlusId) {
        return;
    }
    if (!plus_) {
        plus_ = std::make_unique<plus::TEmfPlusPlayer>(backEnd_, *this);
    }
    plus_->PlayComment(r.Sub(16, size - 4));
    if (plus_->Drew()) {
        // EMF+ set the back end's clip and mode for itself.
        ClipChanged();
        mode_ = QPainter::CompositionMode_SourceOver;
    }
}

// --- mapping

QSizeF TEmfPlayer::MetricExtent(uint32_t mapMode) const {
    // Logical units per millimetre of the fixed map modes.
    switch (mapMode) {
        case MM_LOMETRIC:
            return QSizeF(10, 10);
        case MM_HIMETRIC:
            return QSizeF(100, 100);
        case MM_LOENGLISH:
            return QSizeF(100 / 25.4, 100 / 25.4);
        case MM_HIENGLISH:
            return QSizeF(1000 / 25.4, 1000 / 25.4);
        case MM_TWIPS:
            return QSizeF(1440 / 25.4, 1440 / 25.4);
        default:
            return QSizeF();
    }
}

const QTransform& TEmfPlayer::LogicalToDevice() {
    if (transformsValid_) {
        return logicalToDevice_;
    }
    double sx = 1;
    double sy = 1;
    QPointF wOrg = dc_.WindowOrg;
    QPointF vOrg = dc_.ViewportOrg;
    const QSizeF perMm = MetricExtent(dc_.MapMode);
    if (!perMm.isEmpty()) {
        // Device pixels per logical unit; y grows upward in the metric modes.
        const double pxPerMmX = static_cast<double>(header_.PixelsPerFrameUnitX() * 100.0L);
        const double pxPerMmY = static_cast<double>(header_.PixelsPerFrameUnitY() * 100.0L);
        sx = pxPerMmX / perMm.width();
        sy = -pxPerMmY / perMm.height();
    } else if (dc_.MapMode == MM_ISOTROPIC || dc_.MapMode == MM_ANISOTROPIC) {
        sx = dc_.ViewportExt.width() / dc_.WindowExt.width();
        sy = dc_.ViewportExt.height() / dc_.WindowExt.height();
        if (dc_.MapMode == MM_ISOTROPIC) {
            // Equal units on both axes: the smaller scale wins, each axis keeps its sign.
            const double m = std::min(std::fabs(sx), std::fabs(sy));
            // Scales of 2 and -0.5 become 0.5 and -0.5.
            sx = std::copysign(m, sx);
            sy = std::copysign(m, sy);
        }
    }
    // Sends the window origin to the viewport origin: with sx 2, window x 10 and viewport x 50,
    // the offset is 50 - 20 = 30, and logical 10 lands on 50.
    const QTransform page(sx, 0, 0, sy, vOrg.x() - wOrg.x() * sx, vOrg.y() - wOrg.y() * sy);
    // Qt applies the left factor first, so the order is world, page, mirror, then target.
    logicalToDevice_ = dc_.World * page;
    if ((dc_.Layout & LAYOUT_RTL) != 0) {
        logicalToDevice_ *= mirror_;
    }
    logicalToTarget_ = logicalToDevice_ * deviceToTarget_;
    transformsValid_ = true;
    return logicalToDevice_;
}

const QTransform& TEmfPlayer::LogicalToTarget() {
    LogicalToDevice();
    return logicalToTarget_;
}

// --- clipping shared by the clip and path records

std::optional<QRegion> TEmfPlayer::EffectiveClip() const {
    // No value means unclipped, which is not the same as an empty region, where nothing is left to
    // draw on.
    if (dc_.Clip && dc_.MetaClip) {
        return dc_.Clip->intersected(*dc_.MetaClip);
    }
    return dc_.Clip ? dc_.Clip : dc_.MetaClip;
}

}  // namespace pelagon::emf
