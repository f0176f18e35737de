#pragma once
// Coarse image comparison for renderings of whole pages: both images reduced to
// at most 200 pixels across in grey, blurred, and compared by their darkness.
#include <QImage>
#include <algorithm>
#include <cmath>
#include <vector>

namespace pelagon::emf::testing {

struct TDarkness {
    int Width = 0;
    int Height = 0;
    std::vector<double> Values;  // 0 white .. 1 black
    double At(int x, int y) const {
        if (x < 0 || y < 0 || x >= Width || y >= Height) {
            return 0;
        }
        return Values[static_cast<size_t>(y) * Width + x];
    }
    double Ink() const {
        double sum = 0;
        for (double v : Values) {
            sum += v;
        }
        return sum;
    }
};

inline TDarkness Reduce(const QImage& source, int maxWidth = 200) {
    QImage grey = source.convertToFormat(QImage::Format_RGB32);
    if (grey.width() > maxWidth) {
        grey = grey.scaledToWidth(maxWidth, Qt::SmoothTransformation);
    }
    TDarkness d;
    d.Width = grey.width();
    d.Height = grey.height();
    std::vector<double> raw(static_cast<size_t>(d.Width) * d.Height);
    for (int y = 0; y < d.Height; ++y) {
        for (int x = 0; x < d.Width; ++x) {
            raw[static_cast<size_t>(y) * d.Width + x] = 1.0 - qGray(grey.pixel(x, y)) / 255.0;
        }
    }
    // A 3 x 3 box blur, so that one-pixel placement differences do not count.
    d.Values.resize(raw.size());
    for (int y = 0; y < d.Height; ++y) {
        for (int x = 0; x < d.Width; ++x) {
            double sum = 0;
            int n = 0;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int xx = x + dx;
                    const int yy = y + dy;
                    if (xx >= 0 && yy >= 0 && xx < d.Width && yy < d.Height) {
                        sum += raw[static_cast<size_t>(yy) * d.Width + xx];
                        ++n;
                    }
                }
            }
            d.Values[static_cast<size_t>(y) * d.Width + x] = sum / n;
        }
    }
    return d;
}

// sqrt(sum (a - b)^2 / (sum a^2 + sum b^2)), the lowest over shifts of b by up
// to shift reduced pixels: 0 is the same picture, 1 nothing in common.
inline double NormalisedDifference(const TDarkness& a, const TDarkness& b, int shift = 1) {
    if (a.Width != b.Width || a.Height != b.Height) {
        return 1;
    }
    double best = 1;
    for (int sy = -shift; sy <= shift; ++sy) {
        for (int sx = -shift; sx <= shift; ++sx) {
            double diff = 0;
            double norm = 0;
            for (int y = 0; y < a.Height; ++y) {
                for (int x = 0; x < a.Width; ++x) {
                    const double va = a.At(x, y);
                    const double vb = b.At(x + sx, y + sy);
                    diff += (va - vb) * (va - vb);
                    norm += va * va + vb * vb;
                }
            }
            const double score = norm > 0 ? std::sqrt(diff / norm) : 0;
            best = std::min(best, score);
        }
    }
    return best;
}

}  // namespace pelagon::emf::testing
