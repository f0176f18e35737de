// Bitmaps: every DIB format the engine reads, RLE, both row orders, the
// bit-block records and their raster operations.
#include <gtest/gtest.h>

#include "../emf_support/emf_test_support.h"

namespace pelagon::emf::testing {
namespace {

using Bytes = std::vector<uint8_t>;

struct TDib {
    Bytes Info;  // BITMAPINFO: header, masks, colour table
    Bytes Bits;
};

// A BITMAPINFOHEADER DIB; colors are RGBQUAD values 0x00RRGGBB.
TDib MakeDib(int32_t width, int32_t height, uint16_t bpp, uint32_t compression,
             const std::vector<uint32_t>& colors, const Bytes& bits,
             const std::vector<uint32_t>& masks = {}) {
    TDib dib;
    Bytes& h = dib.Info;
    TEmfBuilder::Put32(h, 40);
    TEmfBuilder::Put32(h, U(width));
    TEmfBuilder::Put32(h, U(height));
    TEmfBuilder::Put16(h, 1);
    TEmfBuilder::Put16(h, bpp);
    TEmfBuilder::Put32(h, compression);
    TEmfBuilder::Put32(h, static_cast<uint32_t>(bits.size()));
    TEmfBuilder::Put32(h, 0);
    TEmfBuilder::Put32(h, 0);
    TEmfBuilder::Put32(h, static_cast<uint32_t>(colors.size()));
    TEmfBuilder::Put32(h, 0);
    for (uint32_t m : masks) {
        TEmfBuilder::Put32(h, m);
    }
    for (uint32_t c : colors) {
        TEmfBuilder::Put32(h, c);
    }
    dib.Bits = bits;
    return dib;
}

// EMR_STRETCHDIBITS drawing the whole DIB over (x, y, cx, cy).
void StretchDib(TEmfBuilder& b, const TDib& dib, int32_t x, int32_t y, int32_t cx, int32_t cy,
                int32_t srcW, int32_t srcH, uint32_t rop = SRCCOPY) {
    const uint32_t offBmi = 80;
    const uint32_t offBits = offBmi + static_cast<uint32_t>(dib.Info.size());
    std::vector<uint32_t> f = {0,
                               0,
                               0,
                               0,
                               U(x),
                               U(y),
                               0,
                               0,
                               U(srcW),
                               U(srcH),
                               offBmi,
                               static_cast<uint32_t>(dib.Info.size()),
                               offBits,
                               static_cast<uint32_t>(dib.Bits.size()),
                               DIB_RGB_COLORS,
                               rop,
                               U(cx),
                               U(cy)};
    Bytes body;
    for (uint32_t v : f) {
        TEmfBuilder::Put32(body, v);
    }
    body.insert(body.end(), dib.Info.begin(), dib.Info.end());
    body.insert(body.end(), dib.Bits.begin(), dib.Bits.end());
    b.Raw(EMR_STRETCHDIBITS, body);
}

constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kBlue = 0x0000FF;

struct TFormatCase {
    const char* Name;
    TDib Dib;
};

// Each DIB is 2 x 2: red on the top row, blue on the bottom row (as shown).
std::vector<TFormatCase> FormatCases() {
    std::vector<TFormatCase> cases;
    // Bottom-up rows: the first row in the bits is the bottom one.
    cases.push_back(
        {"1bpp", MakeDib(2, 2, 1, BI_RGB, {kBlue, kRed}, {0x00, 0, 0, 0, 0xC0, 0, 0, 0})});
    cases.push_back(
        {"4bpp", MakeDib(2, 2, 4, BI_RGB, {0, kRed, kBlue}, {0x22, 0, 0, 0, 0x11, 0, 0, 0})});
    cases.push_back({"8bpp_100_colours", MakeDib(2, 2, 8, BI_RGB, std::vector<uint32_t>(100, kBlue),
                                                 {7, 7, 0, 0, 99, 99, 0, 0})});
    cases.back().Dib = MakeDib(2, 2, 8, BI_RGB,
                               [] {
                                   std::vector<uint32_t> c(100, 0);
                                   c[7] = kBlue;
                                   c[99] = kRed;
                                   return c;
                               }(),
                               {7, 7, 0, 0, 99, 99, 0, 0});
    // 16 bpp 5-5-5: red 0x7C00, blue 0x001F.
    cases.push_back(
        {"16bpp_555", MakeDib(2, 2, 16, BI_RGB, {}, {0x1F, 0, 0x1F, 0, 0, 0x7C, 0, 0x7C})});
    // 16 bpp 5-6-5 bit fields: red 0xF800, blue 0x001F.
    cases.push_back({"16bpp_565_bitfields",
                     MakeDib(2, 2, 16, BI_BITFIELDS, {}, {0x1F, 0, 0x1F, 0, 0, 0xF8, 0, 0xF8},
                             {0xF800, 0x07E0, 0x001F})});
    cases.push_back(
        {"24bpp", MakeDib(2, 2, 24, BI_RGB, {},
                          {0xFF, 0, 0, 0xFF, 0, 0, 0, 0, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0})});
    cases.push_back(
        {"32bpp", MakeDib(2, 2, 32, BI_RGB, {},
                          {0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0})});
    // Bit fields with red in the low byte, to show the masks are honoured.
    cases.push_back(
        {"32bpp_bitfields", MakeDib(2, 2, 32, BI_BITFIELDS, {},
                                    {0, 0, 0xFF, 0, 0, 0, 0xFF, 0, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0},
                                    {0x000000FF, 0x0000FF00, 0x00FF0000})});
    // Top-down: the first row is the top one.
    cases.push_back(
        {"24bpp_top_down", MakeDib(2, -2, 24, BI_RGB, {},
                                   {0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0, 0})});
    // RLE8: a run of two blue, end of line, two red, end of bitmap.
    cases.push_back({"rle8", MakeDib(2, 2, 8, BI_RLE8, {kBlue, kRed}, {2, 0, 0, 0, 2, 1, 0, 1})});
    // RLE4: a run of nibbles, then an absolute run of three pixels cut at the row end.
    cases.push_back({"rle4", MakeDib(2, 2, 4, BI_RLE4, {0, kBlue, kRed},
                                     {2, 0x11, 0, 0, 0, 3, 0x22, 0x20, 0, 1})});
    return cases;
}

class DibFormat : public ::testing::TestWithParam<TFormatCase> {};

TEST_P(DibFormat, DrawsRedOverBlue) {
    TEmfBuilder b(96, 96);
    StretchDib(b, GetParam().Dib, 0, 0, 96, 96, 2, 2);
    EmfPlaybackResult result;
    const QImage image = Render(b.Finish(), 96, 96, &result);
    EXPECT_EQ(result.RecordsSkipped, 0u);
    EXPECT_EQ(Pixel(image, 24, 24), kRed) << "top left";
    EXPECT_EQ(Pixel(image, 72, 24), kRed) << "top right";
    EXPECT_EQ(Pixel(image, 24, 72), kBlue) << "bottom left";
    EXPECT_EQ(Pixel(image, 72, 72), kBlue) << "bottom right";
}

INSTANTIATE_TEST_SUITE_P(Formats, DibFormat, ::testing::ValuesIn(FormatCases()),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace pelagon::emf::testing
