// Embedding a picture into a recording: its records are copied between
// EMR_SAVEDC and EMR_RESTOREDC, and everything that places them is folded into
// one world transform per change: the picture's own world transform, its map
// mode with window and viewport, and the mapping of its frame onto the target
// rectangle. Our device context stays in MM_TEXT, so the mapping applies after
// the picture's page space, as playing the picture on a device would place it.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/graphics/emf_record_builder.h"
#include "platform/graphics/emf_record_types.h"
#include "platform/graphics/metafile_recording.h"
#include "platform/metafile/metafile.h"

namespace pelagon {

namespace {

// x' = x * M11 + y * M21 + Dx, y' = x * M12 + y * M22 + Dy, as GDI's XFORM.
struct Affine {
    long double M11 = 1, M12 = 0, M21 = 0, M22 = 1, Dx = 0, Dy = 0;
};

// First a, then b.
Affine Then(const Affine& a, const Affine& b) {
    return {a.M11 * b.M11 + a.M12 * b.M21,      a.M11 * b.M12 + a.M12 * b.M22,
            a.M21 * b.M11 + a.M22 * b.M21,      a.M21 * b.M12 + a.M22 * b.M22,
            a.Dx * b.M11 + a.Dy * b.M21 + b.Dx, a.Dx * b.M12 + a.Dy * b.M22 + b.Dy};
}

int32_t I32At(std::span<const uint8_t> r, size_t offset) {
    return static_cast<int32_t>(ReadU32(r, offset));
}

float F32At(std::span<const uint8_t> r, size_t offset) {
    const uint32_t bits = ReadU32(r, offset);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// A transform from the picture's bytes, or nothing when it is not finite.
bool ReadXform(std::span<const uint8_t> r, size_t offset, Affine& out) {
    const long double v[6] = {F32At(r, offset),      F32At(r, offset + 4),  F32At(r, offset + 8),
                              F32At(r, offset + 12), F32At(r, offset + 16), F32At(r, offset + 20)};
    for (long double x : v) {
        if (!std::isfinite(x)) {
            return false;
        }
    }
    out = {v[0], v[1], v[2], v[3], v[4], v[5]};
    return true;
}

// What places the picture's page space, saved and restored with its DC.
struct PageState {
    Affine World;
    uint32_t MapMode = emr::MM_TEXT;
    long double WinOrgX = 0, WinOrgY = 0, WinExtX = 1, WinExtY = 1;
    long double VpOrgX = 0, VpOrgY = 0, VpExtX = 1, VpExtY = 1;
};

constexpr uint32_t MM_ISOTROPIC = 7;
constexpr uint32_t MM_ANISOTROPIC = 8;

class Embedder {
public:
    Embedder(TRecording& rec, std::span<const uint8_t> emf, const TRect& rect)
        : rec_(rec), emf_(emf), rect_(rect) {}

    void Run();

private:
    bool Setup();
    void Play(std::span<const uint8_t> record);
    bool PlaceRecord(uint32_t type, std::span<const uint8_t> r);
    bool SetMapMode(uint32_t mode);
    void EmitTransform();
    bool RemapHandle(std::vector<uint8_t>& r, size_t offset, bool creates, bool deletes);
    void MapRegion(std::vector<uint8_t>& r, size_t dataOffset);
    void Finish();

    TRecording& rec_;
    std::span<const uint8_t> emf_;
    TRect rect_;
    Affine frameToRect_;
    long double devPerHmmX_ = 0, devPerHmmY_ = 0;  // picture device pixels per 0.01 mm
    long double devW_ = 0, devH_ = 0, mmW_ = 0, mmH_ = 0;
    PageState page_;
    std::vector<PageState> saved_;
    std::vector<uint32_t> handles_;  // the picture's object index -> our slot, 0 for none
};

bool Embedder::Setup() {
    using namespace emf_header;
    if (emf_.size() < static_cast<size_t>(kFixedSize)) {
        return false;
    }
    const int64_t fl = I32At(emf_, kFrameOffset), ft = I32At(emf_, kFrameOffset + 4);
    const int64_t fr = I32At(emf_, kFrameOffset + 8), fb = I32At(emf_, kFrameOffset + 12);
    devW_ = I32At(emf_, 72), devH_ = I32At(emf_, 76);
    mmW_ = I32At(emf_, 80), mmH_ = I32At(emf_, 84);
    if (devW_ <= 0 || devH_ <= 0 || mmW_ <= 0 || mmH_ <= 0) {
        // No usable reference device: take the recording's own screen.
        devW_ = devH_ = rec_.Emf.PixelsPerInch();
        mmW_ = mmH_ = 25.4L;
    }
    devPerHmmX_ = devW_ / (mmW_ * 100), devPerHmmY_ = devH_ / (mmH_ * 100);
    // Micrometres, where the header has them, are the finer measure.
    if (ReadU32(emf_, 4) >= 108 && emf_.size() >= 108 && I32At(emf_, 100) > 0 &&
        I32At(emf_, 104) > 0 && I32At(emf_, 72) > 0 && I32At(emf_, 76) > 0) {
        devPerHmmX_ = devW_ * 10 / I32At(emf_, 100);
        devPerHmmY_ = devH_ * 10 / I32At(emf_, 104);
    }
    const long double fw = (fr - fl) * devPerHmmX_, fh = (fb - ft) * devPerHmmY_;
    if (!(fw > 0) || !(fh > 0) || rect_.Width() == 0 || rect_.Height() == 0) {
        return false;
    }
    const long double sx = rect_.Width() / fw, sy = rect_.Height() / fh;
    frameToRect_ = {
        sx, 0, 0, sy, rect_.Left - fl * devPerHmmX_ * sx, rect_.Top - ft * devPerHmmY_ * sy};
    handles_.assign(ReadU32(emf_, kHandlesOffset) & 0xFFFF, 0);
    return true;
}

void Embedder::Run() {
    if (!Setup()) {
        return;
    }
    rec_.Emf.Append(TEmfRecordBuilder(emr::EMR_SAVEDC).Finish());
    rec_.Emf.Append(TEmfRecordBuilder(emr::EMR_SETGRAPHICSMODE).U32(emr::GM_ADVANCED).Finish());
    EmitTransform();
    // Walk by each record's size; a record that does not fit ends the picture.
    size_t at = ReadU32(emf_, 4);
    while (at <= emf_.size() && emf_.size() - at >= 8) {
        const uint32_t type = ReadU32(emf_, at), size = ReadU32(emf_, at + 4);
        if (size < 8 || size % 4 != 0 || size > emf_.size() - at || type == emr::EMR_EOF) {
            break;
        }
        Play(emf_.subspan(at, size));
        at += size;
    }
    Finish();
}

void Embedder::Play(std::span<const uint8_t> record) {
    const uint32_t type = ReadU32(record, 0);
    if (PlaceRecord(type, record)) {
        return;
    }
    std::vector<uint8_t> r(record.begin(), record.end());
    switch (type) {
        case emr::EMR_HEADER:
        case emr::EMR_GDICOMMENT:  // EMF+ inside would be placed without our mapping
        case emr::EMR_SETGRAPHICSMODE:
        case emr::EMR_SETMETARGN:
            return;
        case emr::EMR_SAVEDC:
            saved_.push_back(page_);
            break;
        case emr::EMR_RESTOREDC: {
            if (r.size() < 12) {
                return;
            }
            // Restoring beyond the picture's own saves would undo our frame.
            const int64_t n = I32At(r, 8);
            const int64_t depth = static_cast<int64_t>(saved_.size());
            const int64_t back = n < 0 ? -n : depth - n + 1;
            if (n == 0 || back < 1 || back > depth) {
                return;
            }
            page_ = saved_[static_cast<size_t>(depth - back)];
            saved_.resize(static_cast<size_t>(depth - back));
            WriteU32(r, 8, static_cast<uint32_t>(-back));
            break;
        }
        case emr::EMR_CREATEPEN:
        case emr::EMR_CREATEBRUSHINDIRECT:
        case emr::EMR_EXTCREATEPEN:
        case emr::EMR_EXTCREATEFONTINDIRECTW:
        case emr::EMR_CREATEPALETTE:
        case emr::EMR_CREATEMONOBRUSH:
        case emr::EMR_CREATEDIBPATTERNBRUSHPT:
        case emr::EMR_CREATECOLORSPACE:
        case emr::EMR_CREATECOLORSPACEW:
            if (!RemapHandle(r, 8, true, false)) {
                return;
            }
            break;
        case emr::EMR_SELECTOBJECT:
        case emr::EMR_SELECTPALETTE:
        case emr::EMR_SETPALETTEENTRIES:
        case emr::EMR_RESIZEPALETTE:
        case emr::EMR_SETCOLORSPACE:
            if (!RemapHandle(r, 8, false, false)) {
                return;
            }
            break;
        case emr::EMR_DELETEOBJECT:
        case emr::EMR_DELETECOLORSPACE:
            if (!RemapHandle(r, 8, false, true)) {
                return;
            }
            break;
        case emr::EMR_FILLRGN:
        case emr::EMR_FRAMERGN:
            if (!RemapHandle(r, 28, false, false)) {
                return;
            }
            break;
        case emr::EMR_EXTSELECTCLIPRGN:
            MapRegion(r, 16);  // region rectangles are device pixels of the picture
            break;
        default:
            break;
    }
    rec_.Emf.Append(std::move(r));
}

// Map mode, window, viewport and world transform records become our transform.
bool Embedder::PlaceRecord(uint32_t type, std::span<const uint8_t> r) {
    const auto need = [&](size_t n) { return r.size() >= n; };
    const bool scalable = page_.MapMode == MM_ISOTROPIC || page_.MapMode == MM_ANISOTROPIC;
    switch (type) {
        case emr::EMR_SETMAPMODE:
            if (need(12) && SetMapMode(ReadU32(r, 8))) {
                EmitTransform();
            }
            return true;
        case emr::EMR_SETWINDOWORGEX:
        case emr::EMR_SETVIEWPORTORGEX:
            if (need(16)) {
                const bool window = type == emr::EMR_SETWINDOWORGEX;
                (window ? page_.WinOrgX : page_.VpOrgX) = I32At(r, 8);
                (window ? page_.WinOrgY : page_.VpOrgY) = I32At(r, 12);
                EmitTransform();
            }
            return true;
        case emr::EMR_SETWINDOWEXTEX:
        case emr::EMR_SETVIEWPORTEXTEX:
            // Fixed map modes ignore extents, and GDI refuses empty ones.
            if (need(16) && scalable && I32At(r, 8) != 0 && I32At(r, 12) != 0) {
                const bool window = type == emr::EMR_SETWINDOWEXTEX;
                (window ? page_.WinExtX : page_.VpExtX) = I32At(r, 8);
                (window ? page_.WinExtY : page_.VpExtY) = I32At(r, 12);
                EmitTransform();
            }
            return true;
        case emr::EMR_SCALEWINDOWEXTEX:
        case emr::EMR_SCALEVIEWPORTEXTEX:
            if (need(24) && scalable && I32At(r, 8) != 0 && I32At(r, 12) != 0 &&
                I32At(r, 16) != 0 && I32At(r, 20) != 0) {
                const bool window = type == emr::EMR_SCALEWINDOWEXTEX;
                long double& ex = window ? page_.WinExtX : page_.VpExtX;
                long double& ey = window ? page_.WinExtY : page_.VpExtY;
                ex = ex * I32At(r, 8) / I32At(r, 12);
                ey = ey * I32At(r, 16) / I32At(r, 20);
                EmitTransform();
            }
            return true;
        case emr::EMR_SETWORLDTRANSFORM: {
            Affine x;
            if (need(32) && ReadXform(r, 8, x)) {
                page_.World = x;
                EmitTransform();
            }
            return true;
        }
        case emr::EMR_MODIFYWORLDTRANSFORM: {
            Affine x;
            if (!need(36) || !ReadXform(r, 8, x)) {
                return true;
            }
            switch (ReadU32(r, 32)) {
                case emr::MWT_IDENTITY:
                    page_.World = Affine{};
                    break;
                case emr::MWT_LEFTMULTIPLY:
                    page_.World = Then(x, page_.World);
                    break;
                case emr::MWT_RIGHTMULTIPLY:
                    page_.World = Then(page_.World, x);
                    break;
                case emr::MWT_SET:
                    page_.World = x;
                    break;
                default:
                    return true;
            }
            EmitTransform();
            return true;
        }
        default:
            return false;
    }
}

// A fixed map mode sets both extents as GDI does, from the reference device;
// the scalable modes keep the extents in force.
bool Embedder::SetMapMode(uint32_t mode) {
    long double hmmPerUnit = 0;
    switch (mode) {
        case emr::MM_TEXT:
            page_.MapMode = mode;
            page_.WinExtX = page_.WinExtY = page_.VpExtX = page_.VpExtY = 1;
            return true;
        case 2:  // MM_LOMETRIC, 0.1 mm
            hmmPerUnit = 10;
            break;
        case 3:  // MM_HIMETRIC, 0.01 mm
            hmmPerUnit = 1;
            break;
        case 4:  // MM_LOENGLISH, 0.01 inch
            hmmPerUnit = 25.4L;
            break;
        case 5:  // MM_HIENGLISH, 0.001 inch
            hmmPerUnit = 2.54L;
            break;
        case 6:  // MM_TWIPS, 1/1440 inch
            hmmPerUnit = 2540.0L / 1440;
            break;
        case MM_ISOTROPIC:
        case MM_ANISOTROPIC:
            page_.MapMode = mode;
            return true;
        default:
            return false;
    }
    page_.MapMode = mode;
    page_.WinExtX = mmW_ * 100 / hmmPerUnit;
    page_.WinExtY = mmH_ * 100 / hmmPerUnit;
    page_.VpExtX = devW_;
    page_.VpExtY = -devH_;  // the metric modes count upwards
    return true;
}

void Embedder::EmitTransform() {
    long double sx = page_.VpExtX / page_.WinExtX, sy = page_.VpExtY / page_.WinExtY;
    if (page_.MapMode == MM_ISOTROPIC) {
        const long double m = std::min(std::fabs(sx), std::fabs(sy));
        sx = std::copysign(m, sx), sy = std::copysign(m, sy);
    }
    const Affine toDevice{
        sx, 0, 0, sy, page_.VpOrgX - page_.WinOrgX * sx, page_.VpOrgY - page_.WinOrgY * sy};
    const Affine all = Then(Then(page_.World, toDevice), frameToRect_);
    TEmfRecordBuilder b(emr::EMR_SETWORLDTRANSFORM);
    for (long double v : {all.M11, all.M12, all.M21, all.M22, all.Dx, all.Dy}) {
        b.F32(static_cast<float>(v));
    }
    rec_.Emf.Append(b.Finish());
}

// Moves an object index of the picture to one of our slots. Stock objects stay;
// an index outside the picture's table, or of no object, drops the record.
bool Embedder::RemapHandle(std::vector<uint8_t>& r, size_t offset, bool creates, bool deletes) {
    if (r.size() < offset + 4) {
        return false;
    }
    const uint32_t index = ReadU32(r, offset);
    if ((index & emr::kStockObject) != 0 && !creates) {
        return !deletes;
    }
    if (index == 0 || index >= handles_.size()) {
        return false;
    }
    uint32_t& slot = handles_[index];
    if (creates && slot == 0) {
        slot = rec_.Emf.AllocateHandle();
    }
    if (slot == 0) {
        return false;
    }
    WriteU32(r, offset, slot);
    if (deletes) {
        rec_.Emf.ReleaseHandle(slot);
        slot = 0;
    }
    return true;
}

// EMR_EXTSELECTCLIPRGN: cbRgnData at 8, then RGNDATA at dataOffset: a 32-byte
// header (rcBound at 16 within it) and nCount rectangles.
void Embedder::MapRegion(std::vector<uint8_t>& r, size_t dataOffset) {
    if (r.size() < dataOffset + 32) {
        return;
    }
    const uint64_t count = ReadU32(r, dataOffset + 8);
    const auto mapRect = [&](size_t at) {
        const long double x0 = I32At(r, at), y0 = I32At(r, at + 4);
        const long double x1 = I32At(r, at + 8), y1 = I32At(r, at + 12);
        const Affine& m = frameToRect_;
        const auto put = [&](size_t o, long double v) {
            const long double c =
                std::clamp<long double>(std::nearbyint(v), -2147483647.0L, 2147483647.0L);
            WriteU32(r, o, static_cast<uint32_t>(static_cast<int32_t>(c)));
        };
        put(at, std::min(x0 * m.M11, x1 * m.M11) + m.Dx);
        put(at + 4, std::min(y0 * m.M22, y1 * m.M22) + m.Dy);
        put(at + 8, std::max(x0 * m.M11, x1 * m.M11) + m.Dx);
        put(at + 12, std::max(y0 * m.M22, y1 * m.M22) + m.Dy);
    };
    mapRect(dataOffset + 16);
    const size_t first = dataOffset + 32;
    const uint64_t fit = (r.size() - first) / 16;
    for (uint64_t i = 0; i < std::min(count, fit); ++i) {
        mapRect(first + static_cast<size_t>(i) * 16);
    }
}

void Embedder::Finish() {
    rec_.Emf.Append(TEmfRecordBuilder(emr::EMR_RESTOREDC)
                        .I32(-static_cast<int32_t>(saved_.size() + 1))
                        .Finish());
    for (uint32_t& slot : handles_) {
        if (slot != 0) {
            rec_.Emf.Append(TEmfRecordBuilder(emr::EMR_DELETEOBJECT).U32(slot).Finish());
            rec_.Emf.ReleaseHandle(slot);
            slot = 0;
        }
    }
    rec_.Emf.IncludeBounds(std::min(rect_.Left, rect_.Right), std::min(rect_.Top, rect_.Bottom),
                           int64_t{std::max(rect_.Left, rect_.Right)} - 1,
                           int64_t{std::max(rect_.Top, rect_.Bottom)} - 1);
}

}  // namespace

void RecordEmbeddedPicture(TRecording& rec, const TRect& rect, const TMetafile& picture) {
    Embedder(rec, picture.Bytes(), rect).Run();
}

}  // namespace pelagon
