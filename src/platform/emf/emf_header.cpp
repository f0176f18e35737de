#include "platform/emf/emf_header.h"

#include "platform/emf/emf_records.h"
#include "platform/metafile/metafile.h"

namespace pelagon::emf {

namespace {

constexpr uint32_t kDescriptionCountOffset = 60;
constexpr uint32_t kDescriptionOffset = 64;
constexpr uint32_t kDeviceOffset = 72;
constexpr uint32_t kMillimetersOffset = 80;
constexpr uint32_t kMicrometersOffset = 100;
constexpr uint32_t kSizeWithMicrometers = 108;
constexpr long double kDefaultPixelsPerFrameUnit = 96.0L / 2540.0L;

long double PixelsPerFrameUnit(int32_t pixels, int32_t millimeters, int32_t micrometers) {
    if (pixels <= 0) {
        return kDefaultPixelsPerFrameUnit;
    }
    // GDI relates frame and device through the millimetre size; the writers
    // compute their frames the same way, so the finer micrometre size would put
    // drawings far from the origin a few pixels off. It serves when mm is zero.
    if (millimeters > 0) {
        return static_cast<long double>(pixels) / (millimeters * 100.0L);
    }
    if (micrometers > 0) {
        return static_cast<long double>(pixels) * 10.0L / micrometers;
    }
    return kDefaultPixelsPerFrameUnit;
}

}  // namespace

long double TEmfHeader::PixelsPerFrameUnitX() const {
    return PixelsPerFrameUnit(DeviceWidth, MillimetersWidth, MicrometersWidth);
}

long double TEmfHeader::PixelsPerFrameUnitY() const {
    return PixelsPerFrameUnit(DeviceHeight, MillimetersHeight, MicrometersHeight);
}

std::optional<TEmfHeader> ReadEmfHeader(std::span<const uint8_t> data) {
    if (ValidateEmfHeader(data.data(), data.size()) < 0) {
        return std::nullopt;
    }
    TEmfRecordReader head(EMR_HEADER, data.first(emf_header::kFixedSize));
    TEmfHeader h;
    h.RecordSize = head.U32(4);
    h.Bounds = head.RectL(emf_header::kBoundsOffset);
    h.Frame = head.RectL(emf_header::kFrameOffset);
    h.Bytes = head.U32(emf_header::kBytesOffset);
    h.Records = head.U32(emf_header::kRecordsOffset);
    h.Handles = head.U16(emf_header::kHandlesOffset);
    h.DeviceWidth = head.I32(kDeviceOffset);
    h.DeviceHeight = head.I32(kDeviceOffset + 4);
    h.MillimetersWidth = head.I32(kMillimetersOffset);
    h.MillimetersHeight = head.I32(kMillimetersOffset + 4);
    // Old writers put the description right after the fixed part, where the
    // extensions would stand; the micrometre size is only read when nothing overlaps it.
    const uint32_t nDescription = head.U32(kDescriptionCountOffset);
    const uint32_t offDescription = head.U32(kDescriptionOffset);
    const bool descriptionOverlaps = nDescription != 0 && offDescription < kSizeWithMicrometers;
    if (h.RecordSize >= kSizeWithMicrometers && data.size() >= kSizeWithMicrometers &&
        !descriptionOverlaps) {
        TEmfRecordReader full(EMR_HEADER, data.first(kSizeWithMicrometers));
        h.MicrometersWidth = full.I32(kMicrometersOffset);
        h.MicrometersHeight = full.I32(kMicrometersOffset + 4);
    }
    return h;
}

}  // namespace pelagon::emf
