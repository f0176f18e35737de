#pragma once
// Decoding of device-independent bitmaps held inside a record: BITMAPCOREHEADER,
// BITMAPINFOHEADER and its V4/V5 forms; 1, 4, 8, 16, 24 and 32 bits; colour
// tables, BI_RGB, BI_BITFIELDS, BI_RLE4 and BI_RLE8; top-down and bottom-up.
#include <QImage>
#include <cstdint>

#include "platform/emf/emf_reader.h"

namespace pelagon::emf {

// Where a record keeps its bitmap: offsets from the record's start.
struct TDibSource {
    uint32_t OffBmi = 0;
    uint32_t CbBmi = 0;
    uint32_t OffBits = 0;
    uint32_t CbBits = 0;
    uint32_t Usage = 0;  // DIB_RGB_COLORS or DIB_PAL_COLORS
};

struct TDibOptions {
    uint64_t MaxPixels = uint64_t{1} << 25;
    // 32-bit pixels carry premultiplied alpha (ALPHABLEND with AC_SRC_ALPHA).
    bool KeepAlpha = false;
    // SETDIBITSTODEVICE: the bits hold Scans rows starting StartScan rows from
    // the bottom; 0 scans means all rows.
    uint32_t StartScan = 0;
    uint32_t Scans = 0;
};

// The bitmap as an image (RGB32, or premultiplied ARGB32 where pixels may be left
// transparent: RLE gaps, alpha); a null image when it is malformed, uses a
// format we do not read, or exceeds the pixel cap.
QImage DecodeDib(const TEmfRecordReader& record, const TDibSource& source,
                 const TDibOptions& options = {});

// Width and height of the bitmap's header without decoding it; false when absent.
bool DibSize(const TEmfRecordReader& record, const TDibSource& source, int32_t& width,
             int32_t& height);

}  // namespace pelagon::emf
