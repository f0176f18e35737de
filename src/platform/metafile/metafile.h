#pragma once
// An enhanced metafile picture held as its EMF byte image. Pages of a report
// are stored, copied and played from exactly these bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace pelagon {

class TStream;

// Offsets of the EMR_HEADER fields that the picture reads.
namespace emf_header {
inline constexpr uint32_t kTypeHeader = 1;        // EMR_HEADER
inline constexpr uint32_t kSignature = 0x464D4520; // " EMF"
inline constexpr int32_t kFixedSize = 88;          // the header record without extensions
inline constexpr int32_t kBoundsOffset = 8;        // RECTL rclBounds, device units
inline constexpr int32_t kFrameOffset = 24;        // RECTL rclFrame, 0.01 mm
inline constexpr int32_t kSignatureOffset = 40;
inline constexpr int32_t kBytesOffset = 48;        // nBytes
inline constexpr int32_t kRecordsOffset = 52;      // nRecords
inline constexpr int32_t kHandlesOffset = 56;      // nHandles (uint16)
}  // namespace emf_header

class TMetafile {
public:
    TMetafile() = default;

    bool Empty() const { return bytes_.empty(); }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }

    // Reads one EMF at the stream's position: its header record, checked, then
    // the rest of its nBytes. Anything that is not an EMF raises
    // EInvalidGraphic "Metafile is not valid"; nothing is allocated before the
    // declared size is known to fit in the stream.
    void LoadFromStream(TStream& stream);
    // Writes the byte image unchanged.
    void SaveToStream(TStream& stream) const;
    // Takes a complete byte image (checked as LoadFromStream checks it).
    void LoadFromBytes(std::vector<uint8_t> bytes);
    void Clear();

    // Size in screen pixels: from the header's frame (0.01 mm) and the screen's
    // pixels per inch, rounded; for an empty picture, the size last set.
    int32_t Width() const;
    int32_t Height() const;
    // Sets the pixel size of an empty enhanced picture, before a metafile canvas records into it.
    void SetWidth(int32_t width) { width_ = width; }
    void SetHeight(int32_t height) { height_ = height; }
    bool Enhanced() const { return true; }

    // The frame in 0.01 mm (left, top, right, bottom) from the header; zeros when empty.
    void Frame(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) const;

private:
    std::vector<uint8_t> bytes_;
    int32_t width_ = 0;
    int32_t height_ = 0;
};

// Checks the fixed header of an EMF byte image; returns its nBytes, or -1.
int64_t ValidateEmfHeader(const uint8_t* data, size_t size);

}  // namespace pelagon
