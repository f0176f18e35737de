#pragma once
// The parsed header of a DIB and the pixel unpacking shared by the plain and
// run-length decoders.
#include <QImage>
#include <cstdint>
#include <span>
#include <vector>

namespace pelagon::emf {

struct TDibFormat {
    int32_t Width = 0;
    int32_t Height = 0;  // rows, always positive
    bool TopDown = false;
    uint16_t BitCount = 0;
    uint32_t Compression = 0;
    uint32_t Masks[3] = {0, 0, 0};  // red, green, blue for BI_BITFIELDS and 16/32-bit BI_RGB
    uint32_t AlphaMask = 0;
    std::vector<QRgb> Colors;  // the colour table, opaque
};

// Decodes BI_RLE8 (bitsPerPixel 8) or BI_RLE4 (4) bits into image, which is
// transparent where the runs leave pixels unset; false when the data ends badly.
bool DecodeRle(const TDibFormat& format, std::span<const uint8_t> bits, QImage& image);

}  // namespace pelagon::emf
