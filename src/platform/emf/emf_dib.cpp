/*
 * Turns a DIB kept inside a metafile record into a QImage, or reports just its size. Both entry
 * points check the header's byte range, give it a reader of its own so that header offsets count
 * from 0, and let ReadFormat fill a TDibFormat with dimensions, masks and colours. DecodeDib then
 * applies the pixel cap, picks the image format and passes the bits to DecodeRle or DecodePlain,
 * which unpacks row by row through DecodeRow. The row code does no bounds checks on its input, so
 * the header and length checks must come first. Failure travels up as false and ends as a null
 * image.
 */
#include "platform/emf/emf_dib.h"

#include <algorithm>
#include <bit>

#include "platform/emf/emf_dib_format.h"
#include "platform/emf/emf_records.h"

namespace pelagon::emf {

namespace {

constexpr uint32_t kCoreHeaderSize = 12;
constexpr uint32_t kInfoHeaderSize = 40;
// The masks start at byte 40 in both layouts: right after a 40-byte header, or inside a longer
// one.
constexpr uint32_t kMasksOffset = 40;

bool KnownInfoHeaderSize(uint32_t size) {
    // BITMAPINFOHEADER, its V2 and V3 forms (with masks), the OS/2 form, V4 and V5.
    return size == 40 || size == 52 || size == 56 || size == 64 || size == 108 || size == 124;
}

// The colour table's entries: RGBQUAD, RGBTRIPLE for core headers, or palette
// indexes (which we show as grey, having no palette to look them up in).
bool ReadColorTable(const TEmfRecordReader& bmi, uint64_t offset, uint32_t count, bool core,
                    uint32_t usage, std::vector<QRgb>& colors) {
    const uint64_t entrySize = usage == DIB_PAL_COLORS ? 2 : (core ? 3 : 4);
    // Must precede the unsigned subtraction below, which would wrap to a huge entry count.
    if (offset > bmi.Size()) {
        return false;
    }
    // Writers often give fewer entries than the bit count allows and say 0 used;
    // what the header holds is read, and indexes beyond it draw black.
    const uint64_t present = (bmi.Size() - offset) / entrySize;
    // With 40 bytes left and 4-byte entries, a count of 256 drops to 10, so the loop reads only
    // whole entries inside the header data.
    count = static_cast<uint32_t>(std::min<uint64_t>(count, present));
    if (count == 0) {
        return false;
    }
    colors.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t at = offset + i * entrySize;
        if (usage == DIB_PAL_COLORS) {
            const int grey = bmi.U16(at) & 0xFF;
            colors[i] = qRgb(grey, grey, grey);
        } else {
            // Entries are stored blue, green, red; the fourth byte of an RGBQUAD is ignored.
            colors[i] = qRgb(bmi.U8(at + 2), bmi.U8(at + 1), bmi.U8(at));
        }
    }
    return true;
}

// Callers make sure of at least 4 bytes, enough to read the header size that selects the layout.
// On false, f may be partly filled and must not be used.
bool ReadFormat(const TEmfRecordReader& bmi, uint32_t usage, TDibFormat& f) {
    const uint32_t headerSize = bmi.U32(0);
    const bool core = headerSize == kCoreHeaderSize;
    if (!core && !KnownInfoHeaderSize(headerSize)) {
        return false;
    }
    if (!bmi.Holds(0, headerSize)) {
        return false;
    }
    // 64 bits wide because a height of -2147483648 has no positive 32-bit counterpart; it negates
    // cleanly here and the INT32_MAX test then rejects it.
    int64_t height;
    if (core) {
        f.Width = bmi.U16(4);
        height = bmi.U16(6);
        f.BitCount = bmi.U16(10);
    } else {
        f.Width = bmi.I32(4);
        height = bmi.I32(8);
        f.BitCount = bmi.U16(14);
        f.Compression = bmi.U32(16);
    }
    if (f.Width <= 0 || height == 0) {
        return false;
    }
    f.TopDown = height < 0;
    height = height < 0 ? -height : height;
    if (height > INT32_MAX) {
        return false;
    }
    f.Height = static_cast<int32_t>(height);
    switch (f.BitCount) {
        case 1:
        case 4:
        case 8:
        case 16:
        case 24:
        case 32:
            break;
        default:
            return false;
    }
    switch (f.Compression) {
        case BI_RGB:
            break;
        case BI_RLE8:
            // Run-length rows are addressed from the bottom by DecodeRle, so a top-down bitmap is
            // refused.
            if (f.BitCount != 8 || f.TopDown) {
                return false;
            }
            break;
        case BI_RLE4:
            if (f.BitCount != 4 || f.TopDown) {
                return false;
            }
            break;
        case BI_BITFIELDS:
            if (f.BitCount != 16 && f.BitCount != 32) {
                return false;
            }
            break;
        default:
            return false;
    }
    uint64_t tableOffset = headerSize;
    if (f.Compression == BI_BITFIELDS) {
        // After a 40-byte header the masks lie beyond the range checked so far.
        if (!bmi.Holds(kMasksOffset, 12)) {
            return false;
        }
        for (int i = 0; i < 3; ++i) {
            f.Masks[i] = bmi.U32(kMasksOffset + 4 * i);
        }
        if (headerSize >= 56) {
            f.AlphaMask = bmi.U32(kMasksOffset + 12);
        }
        if (headerSize == kInfoHeaderSize) {
            tableOffset += 12;
        }
    } else if (f.BitCount == 16) {
        // Without explicit masks, 16-bit pixels hold 5 bits per channel and leave the top bit
        // unused.
        f.Masks[0] = 0x7C00;
        f.Masks[1] = 0x03E0;
        f.Masks[2] = 0x001F;
    } else if (f.BitCount == 32) {
        f.Masks[0] = 0x00FF0000;
        f.Masks[1] = 0x0000FF00;
        f.Masks[2] = 0x000000FF;
    }
    if (f.BitCount <= 8) {
        const uint32_t most = 1u << f.BitCount;
        // A used count of 0 means the full table, and larger counts are cut to it: 300 for a 4-bit
        // bitmap becomes 16.
        uint32_t count = core ? most : bmi.U32(32);
        if (count == 0 || count > most) {
            count = most;
        }
        if (!ReadColorTable(bmi, tableOffset, count, core, usage, f.Colors)) {
            return false;
        }
    }
    return true;
}

// One channel picked out by a bit-field mask and widened to 8 bits.
struct TChannel {
    uint32_t Mask = 0;
    int Shift = 0;
    int Bits = 0;
    explicit TChannel(uint32_t mask) : Mask(mask) {
        // A zero mask would give a shift of 32, which is undefined for a 32-bit value. Mask 0x03E0
        // gives Shift 5 and Bits 5.
        if (mask != 0) {
            Shift = std::countr_zero(mask);
            Bits = std::popcount(mask >> Shift);
        }
    }
    int Extract(uint32_t v) const {
        if (Mask == 0) {
            return 0;
        }
        const uint32_t value = (v & Mask) >> Shift;
        // Wide channels keep their top 8 bits, so 1023 in 10 bits becomes 255. This also keeps the
        // shift by Bits below from reaching 32.
        if (Bits >= 8) {
            return static_cast<int>(value >> (Bits - 8));
        }
        // Scales so that the largest value reaches 255: in 5 bits, 31 gives 255 and 16 gives 131.
        return static_cast<int>(value * 255 / ((1u << Bits) - 1));
    }
};

// Needs a full source row in src and room for Width pixels in dst; DecodePlain guarantees both.
void DecodeRow(const TDibFormat& f, const uint8_t* src, QRgb* dst, bool keepAlpha) {
    const int32_t w = f.Width;
    const auto color = [&f](uint32_t index) -> QRgb {
        return index < f.Colors.size() ? f.Colors[index] : qRgb(0, 0, 0);
    };
    switch (f.BitCount) {
        case 1:
            for (int32_t x = 0; x < w; ++x) {
                // The leftmost pixel is the highest bit: x = 10 reads byte 1, shifted right by 5.
                dst[x] = color((src[x >> 3] >> (7 - (x & 7))) & 1);
            }
            break;
        case 4:
            for (int32_t x = 0; x < w; ++x) {
                dst[x] = color((x & 1) ? (src[x >> 1] & 0x0F) : (src[x >> 1] >> 4));
            }
            break;
        case 8:
            for (int32_t x = 0; x < w; ++x) {
                dst[x] = color(src[x]);
            }
            break;
        case 24:
            for (int32_t x = 0; x < w; ++x) {
                const uint8_t* p = src + 3 * static_cast<size_t>(x);
                dst[x] = qRgb(p[2], p[1], p[0]);
            }
            break;
        case 16:
        case 32: {
            const TChannel r(f.Masks[0]), g(f.Masks[1]), b(f.Masks[2]);
            const bool wide = f.BitCount == 32;
            for (int32_t x = 0; x < w; ++x) {
                const uint8_t* p = src + (wide ? 4 : 2) * static_cast<size_t>(x);
                // Pixels are little-endian. The top byte is cast to unsigned before its shift, as
                // it could otherwise reach the sign bit of an int.
                const uint32_t v =
                    wide ? (p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24))
                         : static_cast<uint32_t>(p[0] | (p[1] << 8));
                if (keepAlpha && wide) {
                    // Premultiplied already; components above alpha are clamped to stay valid.
                    const int a = static_cast<int>(v >> 24);
                    dst[x] = qRgba(std::min(r.Extract(v), a), std::min(g.Extract(v), a),
                                   std::min(b.Extract(v), a), a);
                } else {
                    dst[x] = qRgb(r.Extract(v), g.Extract(v), b.Extract(v));
                }
            }
            break;
        }
        default:
            break;
    }
}

bool DecodePlain(const TDibFormat& f, std::span<const uint8_t> bits, const TDibOptions& options,
                 QImage& image) {
    // Rows are padded to 4 bytes: 10 pixels of 24 bits are 240 bits, giving a stride of 32 bytes.
    const uint64_t stride = ((static_cast<uint64_t>(f.Width) * f.BitCount + 31) / 32) * 4;
    uint64_t firstRow = 0;  // in bottom-up order for the scan range of SETDIBITSTODEVICE
    uint64_t rows = static_cast<uint64_t>(f.Height);
    if (options.Scans != 0) {
        // Also keeps rows - firstRow from wrapping. Starting at 90 of 100 rows, a request for 20
        // scans is cut to 10.
        if (options.StartScan >= rows) {
            return false;
        }
        firstRow = options.StartScan;
        rows = std::min<uint64_t>(options.Scans, rows - firstRow);
    }
    if (stride * rows > bits.size()) {
        return false;
    }
    const bool keepAlpha = options.KeepAlpha && f.BitCount == 32;
    for (uint64_t i = 0; i < rows; ++i) {
        // Row i of the bits is image row (from the top) y.
        const uint64_t fromBottom = firstRow + i;
        // For a bottom-up image of 100 rows with StartScan 10, the first row of bits lands on y =
        // 89.
        const uint64_t y =
            f.TopDown ? fromBottom : static_cast<uint64_t>(f.Height) - 1 - fromBottom;
        // The cast to QRgb holds because DecodeDib creates only 32-bit image formats.
        DecodeRow(f, bits.data() + i * stride,
                  reinterpret_cast<QRgb*>(image.scanLine(static_cast<int>(y))), keepAlpha);
    }
    return true;
}

}  // namespace

// Runs the same header parsing as DecodeDib, colour table included, but checks neither the bits
// nor the pixel cap. Height comes back positive even for top-down bitmaps, and both outputs stay
// untouched on false.
bool DibSize(const TEmfRecordReader& record, const TDibSource& source, int32_t& width,
             int32_t& height) {
    if (source.CbBmi < 4 || !record.Holds(source.OffBmi, source.CbBmi)) {
        return false;
    }
    const TEmfRecordReader bmi(0, record.Sub(source.OffBmi, source.CbBmi));
    TDibFormat f;
    if (!ReadFormat(bmi, source.Usage, f)) {
        return false;
    }
    width = f.Width;
    height = f.Height;
    return true;
}

QImage DecodeDib(const TEmfRecordReader& record, const TDibSource& source,
                 const TDibOptions& options) {
    if (source.CbBmi < 4 || !record.Holds(source.OffBmi, source.CbBmi) ||
        !record.Holds(source.OffBits, source.CbBits)) {
        return QImage();
    }
    const TEmfRecordReader bmi(0, record.Sub(source.OffBmi, source.CbBmi));
    TDibFormat f;
    if (!ReadFormat(bmi, source.Usage, f)) {
        return QImage();
    }
    // Multiplied in 64 bits, since 65536 by 65536 would come out as 0 in 32. The cap applies
    // before the image is allocated.
    const uint64_t pixels = static_cast<uint64_t>(f.Width) * static_cast<uint64_t>(f.Height);
    if (pixels > options.MaxPixels || f.Width > 0x7FFF'FFF || f.Height > 0x7FFF'FFF) {
        return QImage();
    }
    const bool rle = f.Compression == BI_RLE8 || f.Compression == BI_RLE4;
    const bool partial = options.Scans != 0;
    // Run gaps and rows outside a partial scan range stay unwritten, so those cases need a format
    // that can be transparent.
    const bool alpha = rle || partial || (options.KeepAlpha && f.BitCount == 32);
    QImage image(f.Width, f.Height,
                 alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (image.isNull()) {
        return QImage();
    }
    // QImage starts with uninitialized pixels. The RGB32 case needs no fill because a successful
    // DecodePlain then writes every row.
    if (alpha) {
        image.fill(Qt::transparent);
    }
    const std::span<const uint8_t> bits = record.Sub(source.OffBits, source.CbBits);
    const bool ok = rle ? DecodeRle(f, bits, image) : DecodePlain(f, bits, options, image);
    return ok ? image : QImage();
}

}  // namespace pelagon::emf
