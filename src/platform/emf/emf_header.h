#pragma once
// The fields of EMR_HEADER that playback needs, read with bounds checks.
#include <cstdint>
#include <optional>
#include <span>

#include "platform/emf/emf_reader.h"

namespace pelagon::emf {

struct TEmfHeader {
    TEmfRectL Bounds;  // device units of the reference device, inclusive
    TEmfRectL Frame;   // 0.01 mm, inclusive-exclusive as the recorder writes it
    uint32_t RecordSize = 0;
    uint32_t Bytes = 0;       // nBytes
    uint32_t Records = 0;     // nRecords
    uint16_t Handles = 0;     // nHandles
    int32_t DeviceWidth = 0;  // szlDevice, pixels
    int32_t DeviceHeight = 0;
    int32_t MillimetersWidth = 0;  // szlMillimeters
    int32_t MillimetersHeight = 0;
    int32_t MicrometersWidth = 0;  // szlMicrometers, 0 when the header has no second extension
    int32_t MicrometersHeight = 0;

    // Reference device pixels per 0.01 mm, from the millimetre size as GDI takes it
    // (the micrometre size when that is zero); 96 dpi when no size is usable.
    long double PixelsPerFrameUnitX() const;
    long double PixelsPerFrameUnitY() const;
};

// Reads the header at the start of data; nothing when it is not an EMF header.
std::optional<TEmfHeader> ReadEmfHeader(std::span<const uint8_t> data);

}  // namespace pelagon::emf
