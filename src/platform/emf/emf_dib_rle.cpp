// BI_RLE8 and BI_RLE4 bits. Runs that pass the end of a row are cut there;
// rows past the top end the bitmap. Pixels no run sets stay transparent, so
// the target shows through them as it does on GDI.
#include <span>

#include "platform/emf/emf_dib_format.h"

namespace pelagon::emf {

namespace {

class TRleCursor {
public:
    TRleCursor(const TDibFormat& format, QImage& image) : f_(format), image_(image) {}

    bool InImage() const { return y_ < f_.Height; }
    void Put(uint32_t index) {
        if (x_ < f_.Width && y_ < f_.Height) {
            const QRgb c = index < f_.Colors.size() ? f_.Colors[index] : qRgb(0, 0, 0);
            reinterpret_cast<QRgb*>(image_.scanLine(static_cast<int>(f_.Height - 1 - y_)))[x_] = c;
        }
        ++x_;
    }
    bool RowFull() const { return x_ >= f_.Width; }
    void EndOfLine() {
        x_ = 0;
        ++y_;
    }
    void Delta(int32_t dx, int32_t dy) {
        x_ += dx;
        y_ += dy;
    }

private:
    const TDibFormat& f_;
    QImage& image_;
    int64_t x_ = 0;
    int64_t y_ = 0;  // rows from the bottom; 64 bits so that deltas cannot overflow
};

}  // namespace

bool DecodeRle(const TDibFormat& format, std::span<const uint8_t> bits, QImage& image) {
    const bool four = format.BitCount == 4;
    TRleCursor cursor(format, image);
    size_t i = 0;
    while (i + 1 < bits.size() && cursor.InImage()) {
        const uint8_t count = bits[i];
        const uint8_t value = bits[i + 1];
        i += 2;
        if (count > 0) {
            for (uint32_t n = 0; n < count && !cursor.RowFull(); ++n) {
                cursor.Put(four ? ((n & 1) ? (value & 0x0F) : (value >> 4)) : value);
            }
            continue;
        }
        if (value == 0) {
            cursor.EndOfLine();
        } else if (value == 1) {
            return true;
        } else if (value == 2) {
            if (i + 1 >= bits.size()) {
                return true;
            }
            cursor.Delta(bits[i], bits[i + 1]);
            i += 2;
        } else {
            // An absolute run of value pixels, padded to a 16-bit boundary.
            const size_t bytes = four ? (value + 1u) / 2 : value;
            const size_t padded = (bytes + 1) & ~size_t{1};
            if (padded > bits.size() - i) {
                return true;
            }
            for (uint32_t n = 0; n < value && !cursor.RowFull(); ++n) {
                const uint8_t b = bits[i + (four ? n / 2 : n)];
                cursor.Put(four ? ((n & 1) ? (b & 0x0F) : (b >> 4)) : b);
            }
            i += padded;
        }
    }
    // A missing end-of-bitmap keeps what was decoded.
    return true;
}

}  // namespace pelagon::emf
