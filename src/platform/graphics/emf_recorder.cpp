/*
 * Gathers finished records in body_ and puts the header in front at the end, because its sizes,
 * counts and bounds are known only then. Append does not look inside a record, so callers report
 * the bounds and take object slots through separate calls. Finish comes last: it empties body_ but
 * does not reset the counts, slots or bounds.
 */
#include "platform/graphics/emf_recorder.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/errors.h"
#include "platform/graphics/emf_record_builder.h"
#include "platform/graphics/emf_record_types.h"

namespace pelagon {

namespace {

constexpr uint32_t kHeaderSize = 108;  // with both header extensions, no description
constexpr uint32_t kEmfSignature = 0x464D4520;
constexpr uint32_t kEmfVersion = 0x00010000;

// Hundredths of a millimetre for a pixel length at ppi, to the nearest.
int32_t PixelsToFrame(int64_t pixels, int32_t ppi) {
    // An inch is 2540 hundredths of a millimetre, so 1920 pixels at 96 per inch give 1920 * 2540 /
    // 96 = 50800.
    const long double v = static_cast<long double>(pixels) * 2540.0L / ppi;
    return static_cast<int32_t>(std::nearbyint(v));
}

// Bounds are kept in 64 bits, so adding a pen's reach near the int32 limits cannot wrap; they are
// cut to range only when written.
int32_t ClampToInt32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

}  // namespace

TEmfRecorder::TEmfRecorder(int32_t widthPixels, int32_t heightPixels, int32_t pixelsPerInch)
    : width_(std::max(widthPixels, 0)),
      height_(std::max(heightPixels, 0)),
      pixelsPerInch_(pixelsPerInch > 0 ? pixelsPerInch : 96) {}

// The record is stored as it comes, so it must already be padded and carry its size, as
// TEmfRecordBuilder::Finish leaves it. The size check precedes any change, so a refused record
// leaves body_ and records_ as they were.
void TEmfRecorder::Append(std::vector<uint8_t> record) {
    // A picture's nBytes is 32 bits; keep well inside it rather than wrap.
    if (body_.size() + record.size() >
        static_cast<size_t>(std::numeric_limits<int32_t>::max()) - kHeaderSize - 64) {
        throw EInvalidGraphic("Metafile is too large");
    }
    body_.insert(body_.end(), record.begin(), record.end());
    ++records_;
}

uint32_t TEmfRecorder::AllocateHandle() {
    // The search skips slot 0. With slots 1 and 2 taken and 1 released, the next call returns 1;
    // with none free the table grows by one.
    const auto free = std::find(slots_.begin() + 1, slots_.end(), false);
    const auto index = static_cast<uint32_t>(free - slots_.begin());
    if (index >= 0xFFFF) {
        throw EInvalidGraphic("Metafile is too large");  // nHandles is 16 bits
    }
    if (free == slots_.end()) {
        slots_.push_back(true);
    } else {
        *free = true;
    }
    // One more than the highest index ever used. Releasing a slot does not lower it, since the
    // header must announce a table large enough for the whole playback.
    handles_ = std::max(handles_, index + 1);
    return index;
}

void TEmfRecorder::ReleaseHandle(uint32_t index) {
    if (index > 0 && index < slots_.size()) {
        slots_[index] = false;
    }
}

void TEmfRecorder::IncludeBounds(int64_t left, int64_t top, int64_t right, int64_t bottom) {
    if (right < left || bottom < top) {
        return;
    }
    // The first box replaces the initial values; merging with them would pull the origin in and
    // turn a left edge of 100 into 0.
    if (!anyBounds_) {
        boundsL_ = left, boundsT_ = top, boundsR_ = right, boundsB_ = bottom;
        anyBounds_ = true;
        return;
    }
    boundsL_ = std::min(boundsL_, left);
    boundsT_ = std::min(boundsT_, top);
    boundsR_ = std::max(boundsR_, right);
    boundsB_ = std::max(boundsB_, bottom);
}

std::vector<uint8_t> TEmfRecorder::Finish() {
    // No palette entries, then their offset, then the record's own size again: 8 leading bytes and
    // three fields make 20.
    Append(TEmfRecordBuilder(emr::EMR_EOF).U32(0).U32(16).U32(20).Finish());
    const auto total = static_cast<uint32_t>(kHeaderSize + body_.size());
    // Append has already counted EMR_EOF, so the 1 added stands for the header itself.
    std::vector<uint8_t> bytes = Header(total, records_ + 1);
    bytes.insert(bytes.end(), body_.begin(), body_.end());
    body_.clear();
    return bytes;
}

// The fields written here must add up to kHeaderSize, because Finish computes the total size from
// that constant before the header is built.
std::vector<uint8_t> TEmfRecorder::Header(uint32_t totalBytes, uint32_t totalRecords) const {
    const int32_t devW = kReferenceWidthInches * pixelsPerInch_;
    const int32_t devH = kReferenceHeightInches * pixelsPerInch_;
    TEmfRecordBuilder h(emr::EMR_HEADER);
    h.Rect(ClampToInt32(boundsL_), ClampToInt32(boundsT_), ClampToInt32(boundsR_),
           ClampToInt32(boundsB_));
    // The frame spans the picture's whole pixel size, so that it maps back to
    // exactly that many screen pixels.
    h.Rect(0, 0, PixelsToFrame(width_, pixelsPerInch_), PixelsToFrame(height_, pixelsPerInch_));
    h.U32(kEmfSignature).U32(kEmfVersion).U32(totalBytes).U32(totalRecords);
    h.U16(static_cast<uint16_t>(std::min<uint32_t>(handles_, 0xFFFF))).U16(0);
    h.U32(0).U32(0);  // no description
    h.U32(0);         // no palette entries
    h.I32(devW).I32(devH);
    // The device size in whole millimetres, 20 * 254 / 10 = 508; the last pair below repeats it in
    // micrometres, 20 * 25400 = 508000.
    h.I32(kReferenceWidthInches * 254 / 10).I32(kReferenceHeightInches * 254 / 10);
    h.U32(0).U32(0).U32(0);  // no pixel format, no OpenGL
    h.I32(kReferenceWidthInches * 25400).I32(kReferenceHeightInches * 25400);
    return h.Finish();
}

}  // namespace pelagon
