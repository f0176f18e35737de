/*
 * Keeps a picture as raw EMF bytes and answers size questions by reading its header on demand.
 * Both loaders pass the header through ValidateEmfHeader and replace the held bytes only after
 * every check has passed, so a failed load leaves the former picture in place. Width and Height go
 * through Frame once bytes are held; before that they return the sizes set by hand.
 */
#include "platform/metafile/metafile.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "platform/errors.h"
#include "platform/graphics/screen.h"
#include "platform/streams/stream.h"

namespace pelagon {

namespace {

// Assembles a little-endian value byte by byte, so neither the host's byte order nor the alignment
// of p matters. The caller must ensure that four bytes exist at offset.
uint32_t U32At(const uint8_t* p, size_t offset) {
    return static_cast<uint32_t>(p[offset]) | (static_cast<uint32_t>(p[offset + 1]) << 8) |
           (static_cast<uint32_t>(p[offset + 2]) << 16) |
           (static_cast<uint32_t>(p[offset + 3]) << 24);
}

// An inch is 2540 hundredths of a millimetre: a 21000 wide frame at 96 pixels per inch gives
// 793.7, rounded to 794.
int32_t FrameToPixels(int64_t hundredthsMm) {
    const long double px = static_cast<long double>(hundredthsMm) * Screen().PixelsPerInch / 2540.0L;
    return static_cast<int32_t>(std::nearbyint(px));
}

}  // namespace

int64_t ValidateEmfHeader(const uint8_t* data, size_t size) {
    using namespace emf_header;
    if (size < static_cast<size_t>(kFixedSize)) {
        return -1;
    }
    const uint32_t type = U32At(data, 0);
    const uint32_t recordSize = U32At(data, 4);
    const uint32_t signature = U32At(data, kSignatureOffset);
    const uint32_t nBytes = U32At(data, kBytesOffset);
    if (type != kTypeHeader || signature != kSignature) {
        return -1;
    }
    // Together these bounds imply nBytes is at least kFixedSize, so the loaders never compute a
    // negative remainder, and that it fits the int32_t counts used for stream calls.
    if (recordSize < static_cast<uint32_t>(kFixedSize) || recordSize > nBytes ||
        nBytes > static_cast<uint32_t>(std::numeric_limits<int32_t>::max())) {
        return -1;
    }
    return nBytes;
}

void TMetafile::LoadFromStream(TStream& stream) {
    using namespace emf_header;
    uint8_t head[kFixedSize];
    if (stream.ReadBytes(head, kFixedSize) != kFixedSize) {
        throw EInvalidGraphic(kMetafileNotValid);
    }
    const int64_t nBytes = ValidateEmfHeader(head, sizeof head);
    if (nBytes < 0) {
        throw EInvalidGraphic(kMetafileNotValid);
    }
    const int64_t rest = nBytes - kFixedSize;
    const int64_t here = stream.Position();
    // Measured after the header was consumed, so it compares directly with rest, which leaves the
    // header out too.
    const int64_t available = static_cast<int64_t>(stream.Size()) - here;
    if (rest > available) {
        throw EInvalidGraphic(kMetafileNotValid);
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(nBytes));
    std::memcpy(bytes.data(), head, kFixedSize);
    if (rest > 0 && stream.ReadBytes(bytes.data() + kFixedSize, static_cast<int32_t>(rest)) != rest) {
        throw EInvalidGraphic(kMetafileNotValid);
    }
    bytes_ = std::move(bytes);
}

void TMetafile::SaveToStream(TStream& stream) const {
    if (!bytes_.empty()) {
        stream.WriteBuffer(bytes_.data(), static_cast<int32_t>(bytes_.size()));
    }
}

void TMetafile::LoadFromBytes(std::vector<uint8_t> bytes) {
    const int64_t nBytes = ValidateEmfHeader(bytes.data(), bytes.size());
    if (nBytes < 0 || static_cast<uint64_t>(nBytes) > bytes.size()) {
        throw EInvalidGraphic(kMetafileNotValid);
    }
    // Bytes after the declared end are cut off: a 120-byte buffer whose header says 100 is kept as
    // 100.
    bytes.resize(static_cast<size_t>(nBytes));
    bytes_ = std::move(bytes);
}

void TMetafile::Clear() {
    bytes_.clear();
    width_ = 0;
    height_ = 0;
}

void TMetafile::Frame(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) const {
    using namespace emf_header;
    if (bytes_.size() < static_cast<size_t>(kFixedSize)) {
        left = top = right = bottom = 0;
        return;
    }
    left = static_cast<int32_t>(U32At(bytes_.data(), kFrameOffset));
    top = static_cast<int32_t>(U32At(bytes_.data(), kFrameOffset + 4));
    right = static_cast<int32_t>(U32At(bytes_.data(), kFrameOffset + 8));
    bottom = static_cast<int32_t>(U32At(bytes_.data(), kFrameOffset + 12));
}

int32_t TMetafile::Width() const {
    if (bytes_.empty()) {
        return width_;
    }
    int32_t l, t, r, b;
    Frame(l, t, r, b);
    // Widened before subtracting, since the difference of two int32_t edges may not fit in 32
    // bits.
    return FrameToPixels(static_cast<int64_t>(r) - l);
}

int32_t TMetafile::Height() const {
    if (bytes_.empty()) {
        return height_;
    }
    int32_t l, t, r, b;
    Frame(l, t, r, b);
    return FrameToPixels(static_cast<int64_t>(b) - t);
}

}  // namespace pelagon
