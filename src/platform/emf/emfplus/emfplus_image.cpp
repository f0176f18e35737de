// EMF+ image objects: bitmaps as raw pixels (indexed with a palette, 24 and 32
// bits) or compressed (PNG, JPEG, GIF, BMP, TIFF), sized before decoding.
#include <QBuffer>
#include <QImageReader>

#include "platform/emf/emf_player.h"
#include "platform/emf/emfplus/emfplus_objects.h"
#include "platform/emf/emfplus/emfplus_records.h"

namespace pelagon::emf::plus {

namespace {

enum : uint32_t {
    kImageBitmap = 1,
    kImageMetafile = 2,
    kMetafileEmf = 3,
    kMetafileEmfPlusDual = 5,
    kBitmapPixels = 0,
    kBitmapCompressed = 1,
    kFormatIndexed = 0x00010000,
    kFormat1Indexed = 0x00030101,
    kFormat4Indexed = 0x00030402,
    kFormat8Indexed = 0x00030803,
    kFormat24Rgb = 0x00021808,
    kFormat32Rgb = 0x00022009,
    kFormat32Argb = 0x0026200A,
    kFormat32Pargb = 0x000E200B,
};

// The second-lowest byte of a format value holds its depth: 0x00021808 gives 0x18, which is 24.
int BitsPerPixel(uint32_t format) {
    return static_cast<int>((format >> 8) & 0xFF);
}

// Failure gives a null image, not an exception. The bytes are wrapped without a copy, so the span
// must stay alive until the read is done.
QImage Compressed(std::span<const uint8_t> bytes, const TEmfLimits& limits) {
    QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Asking for the size first lets a small stream that declares a huge picture be refused before
    // its pixels take memory.
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty() ||
        static_cast<uint64_t>(size.width()) * static_cast<uint64_t>(size.height()) >
            limits.MaxBitmapPixels) {
        return QImage();
    }
    QImage image = reader.read();
    return image.size() == size ? image : QImage();
}

QImage Pixels(const TEmfRecordReader& r, uint64_t at, int32_t width, int32_t height, int32_t stride,
              uint32_t format) {
    std::vector<QRgb> palette;
    // An indexed image stores its palette ahead of the pixels, so at is moved past it. Even 8 bits
    // can reach no more than 256 entries.
    if ((format & kFormatIndexed) != 0) {
        const uint32_t count = r.U32(at + 4);
        if (count > 256) {
            throw EEmfBadRecord{};
        }
        r.RequireArray(at + 8, count, 4);
        for (uint32_t i = 0; i < count; ++i) {
            palette.push_back(ReadColor(r, at + 8 + 4 * i).rgba());
        }
        at += 8 + 4 * uint64_t{count};
    }
    const int bpp = BitsPerPixel(format);
    // A format outside this list gives a null image, while a damaged layout throws.
    if (format != kFormat1Indexed && format != kFormat4Indexed && format != kFormat8Indexed &&
        format != kFormat24Rgb && format != kFormat32Rgb && format != kFormat32Argb &&
        format != kFormat32Pargb) {
        return QImage();
    }
    // A row must hold all its pixels, or the loop below would read past its end. Ten pixels at 1
    // bit need 10 bits, so a stride of 1 fails and 2 passes.
    if (stride <= 0 || static_cast<uint64_t>(stride) * 8 < static_cast<uint64_t>(width) * bpp) {
        throw EEmfBadRecord{};
    }
    r.RequireArray(at, static_cast<uint64_t>(height), static_cast<uint64_t>(stride));
    QImage image(width, height, QImage::Format_ARGB32);
    if (image.isNull()) {
        return image;
    }
    for (int32_t y = 0; y < height; ++y) {
        const std::span<const uint8_t> row = r.Sub(at + uint64_t(y) * stride, stride);
        QRgb* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int32_t x = 0; x < width; ++x) {
            if (bpp <= 8) {
                // Pixels are packed from the high bits down. At 4 bits, x = 3 starts at bit 12:
                // byte 1, shift 0, the low half.
                const uint64_t bit = uint64_t(x) * bpp;
                const int shift = 8 - bpp - static_cast<int>(bit % 8);
                const uint32_t index = (row[bit / 8] >> shift) & ((1u << bpp) - 1);
                // An index beyond the palette becomes opaque black.
                out[x] = index < palette.size() ? palette[index] : qRgba(0, 0, 0, 255);
            } else if (bpp == 24) {
                out[x] = qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
            } else {
                const uint8_t* p = &row[4 * size_t(x)];
                const int alpha = format == kFormat32Rgb ? 255 : p[3];
                // Premultiplied colour is divided back out: 64 at alpha 128 becomes 127. The limit
                // of 255 catches colour above its alpha, and alpha 0 takes the other branch to
                // avoid dividing by zero.
                if (format == kFormat32Pargb && alpha > 0) {
                    out[x] =
                        qRgba(std::min(255, p[2] * 255 / alpha), std::min(255, p[1] * 255 / alpha),
                              std::min(255, p[0] * 255 / alpha), alpha);
                } else {
                    out[x] = qRgba(p[2], p[1], p[0], alpha);
                }
            }
        }
    }
    return image;
}

}  // namespace

// An EMF comes back as its bytes, a bitmap as a decoded image. If both members are empty,
// TEmfPlusPlayer::Image sets failed_, and Texture falls back to a transparent brush.
TPlusImage ParseImage(const TEmfRecordReader& r, uint64_t at, const TEmfLimits& limits) {
    if (r.U32(at + 4) == kImageMetafile) {
        // EMF, EMF+ only and dual files play through the GDI player; WMF cannot.
        const uint32_t type = r.U32(at + 8);
        const uint32_t size = r.U32(at + 12);
        TPlusImage image;
        if (type >= kMetafileEmf && type <= kMetafileEmfPlusDual) {
            const std::span<const uint8_t> bytes = r.Sub(at + 16, size);
            // Copied, so that the object can outlive the record it came from.
            image.Emf.assign(bytes.begin(), bytes.end());
        }
        return image;
    }
    if (r.U32(at + 4) != kImageBitmap) {
        throw EEmfBadRecord{};
    }
    const int32_t width = r.I32(at + 8);
    const int32_t height = r.I32(at + 12);
    const int32_t stride = r.I32(at + 16);
    const uint32_t format = r.U32(at + 20);
    const uint32_t kind = r.U32(at + 24);
    const uint64_t data = at + 28;
    // The compressed stream is the rest of the record and brings its own size, so width, height
    // and stride go unused. The std::min keeps the subtraction from wrapping below zero when the
    // record ends early.
    if (kind == kBitmapCompressed) {
        return TPlusImage{
            Compressed(r.Sub(data, r.Size() - std::min<uint64_t>(r.Size(), data)), limits), {}};
    }
    if (kind != kBitmapPixels || width <= 0 || height <= 0 ||
        static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > limits.MaxBitmapPixels) {
        throw EEmfBadRecord{};
    }
    return TPlusImage{Pixels(r, data, width, height, stride, format), {}};
}

}  // namespace pelagon::emf::plus
