// Placeholder bodies so that printer objects can hand out a canvas before the
// canvas itself lands; the canvas's own implementation replaces this file.
#include "platform/graphics/canvas.h"

namespace pelagon {

void TCanvas::MoveTo(int32_t x, int32_t y) {
    penPos_ = TPoint{x, y};
}
void TCanvas::LineTo(int32_t x, int32_t y) {
    penPos_ = TPoint{x, y};
}
void TCanvas::Rectangle(int32_t, int32_t, int32_t, int32_t) {}
void TCanvas::FillRect(const TRect&) {}
void TCanvas::Ellipse(int32_t, int32_t, int32_t, int32_t) {}
void TCanvas::Polyline(std::span<const TPoint>) {}
void TCanvas::Polygon(std::span<const TPoint>) {}
void TCanvas::TextOut(int32_t, int32_t, const QString&) {}
void TCanvas::StretchDraw(const TRect&, const TMetafile*) {}

}  // namespace pelagon
