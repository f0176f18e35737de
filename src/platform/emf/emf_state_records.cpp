// Records that change the device context: mapping, transforms, modes, colours,
// the save stack and the current position.
#include <cmath>

#include "platform/emf/emf_player.h"

namespace pelagon::emf {

namespace {

bool Finite(const TEmfXForm& x) {
    return std::isfinite(x.M11) && std::isfinite(x.M12) && std::isfinite(x.M21) &&
           std::isfinite(x.M22) && std::isfinite(x.Dx) && std::isfinite(x.Dy);
}

// An XFORM as a transform, or a bad record when it is not finite or cannot be inverted.
QTransform ToTransform(const TEmfXForm& x) {
    if (!Finite(x)) {
        throw EEmfBadRecord{};
    }
    const QTransform t(x.M11, x.M12, x.M21, x.M22, x.Dx, x.Dy);
    // A scale of 2 by 0 has determinant 0: it would flatten the picture onto a line and has no
    // inverse.
    const double det = t.determinant();
    if (!std::isfinite(det) || det == 0) {
        throw EEmfBadRecord{};
    }
    return t;
}

// Negative extents pass, since they only flip an axis. Both setters call this before they look at
// the map mode, so a zero extent is a bad record even in a mode that ignores extents.
QSizeF NonZeroExtent(const TEmfRecordReader& r) {
    const int32_t cx = r.I32(8);
    const int32_t cy = r.I32(12);
    if (cx == 0 || cy == 0) {
        throw EEmfBadRecord{};
    }
    return QSizeF(cx, cy);
}

// num / denom applied to extent, as SCALE...EXTEX does; zero results are refused.
QSizeF ScaledExtent(const QSizeF& extent, const TEmfRecordReader& r) {
    const int32_t xNum = r.I32(8);
    const int32_t xDenom = r.I32(12);
    const int32_t yNum = r.I32(16);
    const int32_t yDenom = r.I32(20);
    if (xDenom == 0 || yDenom == 0 || xNum == 0 || yNum == 0) {
        throw EEmfBadRecord{};
    }
    // The product is taken in double, where it does not wrap as a 32-bit one would, and is then
    // cut toward zero: 100 * 1 / 3 gives 33. An extent of 2 would give 0, which the callers
    // refuse.
    return QSizeF(std::trunc(extent.width() * xNum / xDenom),
                  std::trunc(extent.height() * yNum / yDenom));
}

}  // namespace

void TEmfPlayer::SetMapMode(const TEmfRecordReader& r) {
    const uint32_t mode = r.U32(8);
    if (mode < MM_TEXT || mode > MM_ANISOTROPIC) {
        throw EEmfBadRecord{};
    }
    dc_.MapMode = mode;
    if (mode == MM_ISOTROPIC) {
        // The isotropic mode starts from the metric extents of MM_LOMETRIC.
        dc_.WindowExt = QSizeF(header_.MillimetersWidth * 10.0, header_.MillimetersHeight * 10.0);
        dc_.ViewportExt = QSizeF(header_.DeviceWidth, -static_cast<double>(header_.DeviceHeight));
        if (dc_.WindowExt.width() == 0 || dc_.WindowExt.height() == 0 ||
            dc_.ViewportExt.width() == 0 || dc_.ViewportExt.height() == 0) {
            // A header with a zero size would leave a zero extent, which the extent records refuse
            // too; 1 by 1 maps one logical unit to one device unit.
            dc_.WindowExt = dc_.ViewportExt = QSizeF(1, 1);
        }
    }
    TransformChanged();
}

void TEmfPlayer::SetWindowExtEx(const TEmfRecordReader& r) {
    const QSizeF ext = NonZeroExtent(r);
    if (dc_.MapMode == MM_ISOTROPIC || dc_.MapMode == MM_ANISOTROPIC) {
        dc_.WindowExt = ext;
        TransformChanged();
    }
}

void TEmfPlayer::SetViewportExtEx(const TEmfRecordReader& r) {
    const QSizeF ext = NonZeroExtent(r);
    if (dc_.MapMode == MM_ISOTROPIC || dc_.MapMode == MM_ANISOTROPIC) {
        dc_.ViewportExt = ext;
        TransformChanged();
    }
}

void TEmfPlayer::SetWindowOrgEx(const TEmfRecordReader& r) {
    // Unlike the extents, the origins are stored in every map mode.
    dc_.WindowOrg = r.PointL(8);
    TransformChanged();
}

void TEmfPlayer::SetViewportOrgEx(const TEmfRecordReader& r) {
    dc_.ViewportOrg = r.PointL(8);
    TransformChanged();
}

void TEmfPlayer::ScaleViewportExtEx(const TEmfRecordReader& r) {
    // In the other modes the record is skipped without a look at its factors, so a zero
    // denominator is no error there.
    if (dc_.MapMode == MM_ISOTROPIC || dc_.MapMode == MM_ANISOTROPIC) {
        const QSizeF ext = ScaledExtent(dc_.ViewportExt, r);
        if (ext.width() == 0 || ext.height() == 0) {
            throw EEmfBadRecord{};
        }
        dc_.ViewportExt = ext;
        TransformChanged();
    }
}

void TEmfPlayer::ScaleWindowExtEx(const TEmfRecordReader& r) {
    if (dc_.MapMode == MM_ISOTROPIC || dc_.MapMode == MM_ANISOTROPIC) {
        const QSizeF ext = ScaledExtent(dc_.WindowExt, r);
        if (ext.width() == 0 || ext.height() == 0) {
            throw EEmfBadRecord{};
        }
        dc_.WindowExt = ext;
        TransformChanged();
    }
}

void TEmfPlayer::SetWorldTransform(const TEmfRecordReader& r) {
    // ToTransform throws before the assignment, so a bad record leaves the old transform in place.
    dc_.World = ToTransform(r.XForm(8));
    TransformChanged();
}

void TEmfPlayer::ModifyWorldTransform(const TEmfRecordReader& r) {
    const TEmfXForm xform = r.XForm(8);
    const uint32_t mode = r.U32(32);
    // The work is done on a copy, and dc_.World changes only once the result has passed the checks
    // below.
    QTransform world = dc_.World;
    switch (mode) {
        case MWT_IDENTITY:
            world = QTransform();
            break;
        case MWT_LEFTMULTIPLY:
            // In a QTransform product the left factor acts first. With a world scale of 2 and a
            // record that shifts by 10, x = 0 goes to 20 here and to 10 with MWT_RIGHTMULTIPLY.
            world = ToTransform(xform) * world;
            break;
        case MWT_RIGHTMULTIPLY:
            world = world * ToTransform(xform);
            break;
        case MWT_SET:
            world = ToTransform(xform);
            break;
        default:
            throw EEmfBadRecord{};
    }
    // Two valid factors can still give an unusable product: repeated scaling may underflow the
    // determinant to 0 or overflow it.
    const double det = world.determinant();
    if (!std::isfinite(det) || det == 0 || !std::isfinite(world.dx()) ||
        !std::isfinite(world.dy())) {
        throw EEmfBadRecord{};
    }
    dc_.World = world;
    TransformChanged();
}

void TEmfPlayer::SaveDC(const TEmfRecordReader&) {
    if (saved_.size() >= limits_.MaxSaveDepth) {
        throw EEmfBadRecord{};
    }
    // The whole of dc_ is copied, while the open path lives outside it and is not saved. The depth
    // limit bounds the memory these copies take.
    saved_.push_back(dc_);
}

void TEmfPlayer::RestoreDC(const TEmfRecordReader& r) {
    // Only relative indexes occur in metafiles: -1 is the last saved state.
    const int32_t relative = r.I32(8);
    // The value is widened before it is negated, because the negative of INT32_MIN does not fit an
    // int32_t.
    if (relative >= 0 || static_cast<uint64_t>(-static_cast<int64_t>(relative)) > saved_.size()) {
        throw EEmfBadRecord{};
    }
    // With 3 saved states, -2 gives keep = 1: saved_[1] becomes current, and it and the newer
    // state leave the stack. The move must come before the resize that destroys the entry.
    const size_t keep = saved_.size() - static_cast<size_t>(-static_cast<int64_t>(relative));
    dc_ = std::move(saved_[keep]);
    saved_.resize(keep);
    TransformChanged();
    ClipChanged();
}

void TEmfPlayer::SetBkMode(const TEmfRecordReader& r) {
    const uint32_t mode = r.U32(8);
    // An unknown mode is ignored and the old one stays, where SetMapMode throws. The fill mode,
    // raster operation and arc direction setters do the same.
    if (mode == TRANSPARENT || mode == OPAQUE) {
        dc_.BkMode = mode;
    }
}

void TEmfPlayer::SetBkColor(const TEmfRecordReader& r) {
    // Only the low 24 bits hold the colour; the high byte of the value is dropped.
    dc_.BkColor = r.U32(8) & 0xFFFFFF;
}

void TEmfPlayer::SetTextColor(const TEmfRecordReader& r) {
    dc_.TextColor = r.U32(8) & 0xFFFFFF;
}

void TEmfPlayer::SetTextAlign(const TEmfRecordReader& r) {
    // Stored unchecked. DrawTextRun masks out the alignment bits and, with TA_UPDATECP, starts at
    // CurrentPosition instead of the record's reference point.
    dc_.TextAlign = r.U32(8);
}

void TEmfPlayer::SetPolyFillMode(const TEmfRecordReader& r) {
    const uint32_t mode = r.U32(8);
    if (mode == ALTERNATE || mode == WINDING) {
        dc_.PolyFillMode = mode;
    }
}

void TEmfPlayer::SetRop2(const TEmfRecordReader& r) {
    const uint32_t mode = r.U32(8);
    if (mode >= R2_BLACK && mode <= R2_WHITE) {
        dc_.Rop2 = mode;
    }
}

void TEmfPlayer::SetStretchBltMode(const TEmfRecordReader& r) {
    dc_.StretchMode = r.U32(8);
}

void TEmfPlayer::SetArcDirection(const TEmfRecordReader& r) {
    const uint32_t direction = r.U32(8);
    if (direction == AD_COUNTERCLOCKWISE || direction == AD_CLOCKWISE) {
        dc_.ArcDirection = direction;
    }
}

void TEmfPlayer::SetMiterLimit(const TEmfRecordReader& r) {
    // The format says an integer; some writers store a float. Both are read sensibly.
    const uint32_t bits = r.U32(8);
    const float asFloat = r.F32(8);
    // An integer 10 has bits 0xA and is taken as it is; a float 10 has bits 0x41200000 and is read
    // as a float. Floats with bits below 0x10000 are practically zero, so no useful limit is
    // mistaken for an integer.
    float limit = bits < 0x10000 ? static_cast<float>(bits) : asFloat;
    // This comes before the upper bound so that infinity and NaN become 1, not 1000.
    if (!std::isfinite(limit) || limit < 1) {
        limit = 1;
    }
    dc_.MiterLimit = std::min(limit, 1000.0f);
}

void TEmfPlayer::SetBrushOrgEx(const TEmfRecordReader& r) {
    dc_.BrushOrg = r.PointL(8);
}

void TEmfPlayer::MoveToEx(const TEmfRecordReader& r) {
    dc_.CurrentPosition = r.PointL(8);
    if (pathOpen_) {
        // The path is kept in device coordinates, so a later change of mapping does not move
        // points already in it. CurrentPosition itself stays logical.
        path_.moveTo(LogicalToDevice().map(dc_.CurrentPosition));
    }
}

}  // namespace pelagon::emf
