// Lines, shapes, pens and brushes with GDI's pixel rules, and the raster
// operations of bit blocks and of SETROP2.
#include <gtest/gtest.h>

#include "../emf_support/emf_test_support.h"

namespace pelagon::emf::testing {
namespace {

// Builds small metafiles record by record, plays them through Render and checks chosen pixels or
// counts of pixels. Picture and target have the same size in every test, so a logical coordinate
// is also the pixel to look at. Records act in order: a brush, pen or mode must be set before the
// figure that uses it. Where a test asks for the playback result, its count of skipped records
// tells a record that was refused from one that drew nothing visible. Colours are compared without
// an alpha byte, so black is plain 0.
constexpr QRgb kBlack = 0x000000;
constexpr QRgb kWhite = 0xFFFFFF;

// No pen is selected, so the device context's default black pen draws x = 10 to 29 of row 20.
TEST(Drawing, LineCoversItsStartAndNotItsEnd) {
    TEmfBuilder b(96, 96);
    b.Record(EMR_MOVETOEX, {10, 20});
    b.Record(EMR_LINETO, {30, 20});
    const QImage image = Render(b.Finish(), 96, 96);
    EXPECT_EQ(Pixel(image, 10, 20), kBlack);
    EXPECT_EQ(Pixel(image, 29, 20), kBlack);
    EXPECT_EQ(Pixel(image, 30, 20), kWhite);
    EXPECT_EQ(Pixel(image, 20, 21), kWhite) << "one pixel wide";
}

// The outline takes columns 10 and 19 and rows 10 and 29, which leaves 11 to 18 by 11 to 28 for
// the grey brush.
TEST(Drawing, RectangleExcludesItsRightAndBottomEdges) {
    TEmfBuilder b(96, 96);
    b.Record(EMR_SELECTOBJECT, {kStockObjectFlag | GRAY_BRUSH});
    b.Record(EMR_RECTANGLE, {10, 10, 20, 30});
    // With no pen the figure is one pixel smaller still.
    b.Record(EMR_SELECTOBJECT, {kStockObjectFlag | NULL_PEN});
    // Covers x = 40 to 48 and y = 10 to 28. The same rule is why a fill of the whole 96 x 96
    // picture without a pen is given as 0, 0, 97, 97.
    b.Record(EMR_RECTANGLE, {40, 10, 50, 30});
    const QImage image = Render(b.Finish(), 96, 96);
    EXPECT_EQ(Pixel(image, 10, 10), kBlack) << "outline";
    EXPECT_EQ(Pixel(image, 19, 29), kBlack) << "outline at right - 1, bottom - 1";
    EXPECT_EQ(Pixel(image, 20, 20), kWhite);
    EXPECT_EQ(Pixel(image, 15, 20), 0x808080u) << "inside: the brush";
    EXPECT_EQ(Pixel(image, 40, 10), 0x808080u);
    EXPECT_EQ(Pixel(image, 48, 28), 0x808080u);
    EXPECT_EQ(Pixel(image, 49, 20), kWhite);
}

TEST(Drawing, PolyPolygonFillsByTheFillMode) {
    // Two nested squares of the same direction: alternate leaves the hole, winding fills it.
    for (uint32_t mode : {ALTERNATE, WINDING}) {
        TEmfBuilder b(96, 96);
        b.Record(EMR_SELECTOBJECT, {kStockObjectFlag | BLACK_BRUSH});
        b.Record(EMR_SELECTOBJECT, {kStockObjectFlag | NULL_PEN});
        b.Record(EMR_SETPOLYFILLMODE, {mode});
        // After the bounds come 2 polygons, 8 points in all, 4 in each. A point is packed with y
        // in the high word and x in the low one: 0x000A0050 is (80, 10). The squares run from 10
        // to 80 and from 30 to 60, so (45, 45) has winding number 2: even, hence a hole for
        // ALTERNATE, but not zero, hence filled for WINDING.
        b.Record(EMR_POLYPOLYGON16, {0, 0, 96, 96, 2, 8, 4, 4, 0x000A000A, 0x000A0050, 0x00500050,
                                     0x0050000A, 0x001E001E, 0x001E003C, 0x003C003C, 0x003C001E});
        const QImage image = Render(b.Finish(), 96, 96);
        EXPECT_EQ(Pixel(image, 15, 15), kBlack);
        EXPECT_EQ(Pixel(image, 45, 45), mode == WINDING ? kBlack : kWhite) << mode;
    }
}

TEST(Drawing, HatchBrushDrawsLinesOverTheBackgroundColour) {
    TEmfBuilder b(96, 96);
    b.Record(EMR_CREATEBRUSHINDIRECT, {1, BS_HATCHED, RGB(255, 0, 0), HS_CROSS});
    b.Record(EMR_SELECTOBJECT, {1});
    b.Record(EMR_SELECTOBJECT, {kStockObjectFlag | NULL_PEN});
    // Set after the brush was selected: the gaps between hatch lines take the background colour in
    // force when the figure is drawn.
    b.Record(EMR_SETBKCOLOR, {RGB(0, 0, 255)});
    b.Record(EMR_RECTANGLE, {0, 0, 97, 97});
    const QImage image = Render(b.Finish(), 96, 96);
    int red = 0;
    int blue = 0;
    // 16 x 16 pixels span exactly two hatch periods each way, so the totals do not depend on which
    // row and column of a cell hold the lines. Each cell has 8 + 8 - 1 = 15 red pixels, as the
    // crossing counts once.
    for (int x = 0; x < 16; ++x) {
        for (int y = 0; y < 16; ++y) {
            red += Pixel(image, x, y) == 0xFF0000u;
            blue += Pixel(image, x, y) == 0x0000FFu;
        }
    }
    // A cross hatch: one row and one column of every 8 x 8 cell.
    EXPECT_EQ(red, 4 * 15);
    EXPECT_EQ(blue, 256 - 4 * 15);
}

TEST(Drawing, DashedCosmeticPenLeavesGaps) {
    TEmfBuilder b(96, 96);
    b.Record(EMR_CREATEPEN, {1, PS_DASH, 0, 0, 0});
    b.Record(EMR_SELECTOBJECT, {1});
    b.Record(EMR_MOVETOEX, {0, 10});
    b.Record(EMR_LINETO, {96, 10});
    const QImage image = Render(b.Finish(), 96, 96);
    int ink = 0;
    for (int x = 0; x < 96; ++x) {
        ink += Pixel(image, x, 10) == kBlack;
    }
    // A solid line would ink all 96 pixels. The wide range leaves the exact dash lengths open, yet
    // fails if the style is ignored or most of the line is lost.
    EXPECT_GT(ink, 50);
    EXPECT_LT(ink, 90);
}

TEST(Drawing, DeletedObjectCannotBeSelectedButTheSelectedCopyStays) {
    TEmfBuilder b(96, 96);
    b.Record(EMR_CREATEBRUSHINDIRECT, {1, BS_SOLID, RGB(0, 255, 0), 0});
    b.Record(EMR_SELECTOBJECT, {1});
    b.Record(EMR_DELETEOBJECT, {1});
    b.Record(EMR_SELECTOBJECT, {1});  // skipped: the slot is empty
    b.Record(EMR_SELECTOBJECT, {kStockObjectFlag | NULL_PEN});
    b.Record(EMR_RECTANGLE, {0, 0, 50, 50});
    EmfPlaybackResult result;
    const QImage image = Render(b.Finish(), 96, 96, &result);
    // Only the second select may count as skipped; deleting a brush that is still selected must
    // not.
    EXPECT_EQ(result.RecordsSkipped, 1u);
    EXPECT_EQ(Pixel(image, 20, 20), 0x00FF00u);
}

// Raster operations on a known target: a grey (0x808080) background, then a
// 2 x 2 source of white and black (or the pattern brush, red) over it.
struct TRopCase {
    const char* Name;
    uint32_t Rop;
    // Expected results, worked out per channel from grey 0x80, the source and the red pattern.
    // SRCINVERT over white gives 0xFF ^ 0x80 = 0x7F; PATINVERT gives 0xFF ^ 0x80 = 0x7F in red and
    // 0 ^ 0x80 = 0x80 in green and blue. Operations that ignore the source have the same value in
    // both fields.
    QRgb OverWhite;  // where the source is white
    QRgb OverBlack;  // where the source is black
};

class RasterOp : public ::testing::TestWithParam<TRopCase> {};

TEST_P(RasterOp, CombinesSourcePatternAndTarget) {
    const TRopCase& c = GetParam();
    TEmfBuilder b(96, 96);
    b.Record(EMR_SELECTOBJECT, {kStockObjectFlag | GRAY_BRUSH});
    b.Record(EMR_SELECTOBJECT, {kStockObjectFlag | NULL_PEN});
    // The grey must be down before the red brush is selected, because it is the target that the
    // operation reads.
    b.Record(EMR_RECTANGLE, {0, 0, 97, 97});
    b.Record(EMR_CREATEBRUSHINDIRECT, {1, BS_SOLID, RGB(255, 0, 0), 0});
    b.Record(EMR_SELECTOBJECT, {1});
    // 24-bit 2 x 1 DIB: white on the left, black on the right.
    std::vector<uint8_t> body;
    // These 18 values take 72 bytes. With the 8-byte record header the bitmap header starts at 80,
    // and its 40 bytes put the pixels at 120; both offsets count from the start of the record.
    // Adding a field here means moving both.
    for (uint32_t v : std::initializer_list<uint32_t>{0, 0, 0, 0, 0, 0, 0, 0, 2, 1, 80, 40, 120, 8,
                                                      DIB_RGB_COLORS, c.Rop, 96, 96}) {
        TEmfBuilder::Put32(body, v);
    }
    // 0x00180001 packs one plane in the low word and 24 bits per pixel in the high word.
    for (uint32_t v : std::initializer_list<uint32_t>{40, 2, 1, 0x00180001, 0, 8, 0, 0, 0, 0}) {
        TEmfBuilder::Put32(body, v);
    }
    // Two pixels take 6 bytes; the last two pad the row to a multiple of four.
    for (uint8_t v : {0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0}) {
        body.push_back(v);
    }
    b.Raw(EMR_STRETCHDIBITS, body);
    EmfPlaybackResult result;
    const QImage image = Render(b.Finish(), 96, 96, &result);
    // Some expected colours equal the untouched grey, such as SRCPAINT over black, so the pixels
    // alone would not reveal a skipped record.
    EXPECT_EQ(result.RecordsSkipped, 0u);
    // Each source pixel is stretched to 48 columns; x = 24 and x = 72 lie in the middle of the
    // halves, away from the seam.
    EXPECT_EQ(Pixel(image, 24, 48), c.OverWhite);
    EXPECT_EQ(Pixel(image, 72, 48), c.OverBlack);
}

INSTANTIATE_TEST_SUITE_P(Cases, RasterOp,
                         ::testing::Values(TRopCase{"SRCCOPY", SRCCOPY, 0xFFFFFF, 0x000000},
                                           TRopCase{"SRCPAINT", SRCPAINT, 0xFFFFFF, 0x808080},
                                           TRopCase{"SRCAND", SRCAND, 0x808080, 0x000000},
                                           TRopCase{"SRCINVERT", SRCINVERT, 0x7F7F7F, 0x808080},
                                           TRopCase{"SRCERASE", SRCERASE, 0x7F7F7F, 0x000000},
                                           TRopCase{"NOTSRCCOPY", NOTSRCCOPY, 0x000000, 0xFFFFFF},
                                           TRopCase{"MERGECOPY", MERGECOPY, 0xFF0000, 0x000000},
                                           TRopCase{"PATCOPY", PATCOPY, 0xFF0000, 0xFF0000},
                                           TRopCase{"PATINVERT", PATINVERT, 0x7F8080, 0x7F8080},
                                           TRopCase{"DSTINVERT", DSTINVERT, 0x7F7F7F, 0x7F7F7F},
                                           TRopCase{"BLACKNESS", BLACKNESS, 0x000000, 0x000000},
                                           TRopCase{"WHITENESS", WHITENESS, 0xFFFFFF, 0xFFFFFF}),
                         [](const auto& info) { return std::string(info.param.Name); });

// A white pen that simply copied its colour would leave the white page unchanged, so black shows
// that the mode was applied.
TEST(Drawing, XorPenInvertsWhatItCrosses) {
    TEmfBuilder b(96, 96);
    b.Record(EMR_SELECTOBJECT, {kStockObjectFlag | WHITE_PEN});
    b.Record(EMR_SETROP2, {R2_XORPEN});
    b.Record(EMR_MOVETOEX, {0, 10});
    b.Record(EMR_LINETO, {96, 10});
    const QImage image = Render(b.Finish(), 96, 96);
    EXPECT_EQ(Pixel(image, 40, 10), kBlack) << "white XOR white";
}

}  // namespace
}  // namespace pelagon::emf::testing

namespace pelagon::emf::testing {
namespace {

// Every direction: the start pixel is drawn and the end pixel is not.
TEST(Drawing, LinesInEveryDirectionCoverStartNotEnd) {
    // Four ends along the axes and four on diagonals. Leftward and upward lines matter most:
    // treating the span as half-open by coordinate would drop their start and keep their end.
    const int ends[][2] = {{40, 20}, {0, 20}, {20, 40}, {20, 0},
                           {35, 35}, {5, 5},  {35, 5},  {5, 35}};
    for (const auto& end : ends) {
        TEmfBuilder b(48, 48);
        b.Record(EMR_MOVETOEX, {20, 20});
        b.Record(EMR_LINETO, {U(end[0]), U(end[1])});
        const QImage image = Render(b.Finish(), 48, 48);
        EXPECT_EQ(Pixel(image, 20, 20), 0u) << "start, towards " << end[0] << "," << end[1];
        EXPECT_EQ(Pixel(image, end[0], end[1]), 0xFFFFFFu) << "end " << end[0] << "," << end[1];
    }
}

TEST(Drawing, FrameAHairOffOneKeepsEdgesOnTheirPixels) {
    // A frame in whole 0.01 mm scales by slightly less than 1: edges must still
    // land on the pixel the writer meant.
    TEmfBuilder b(100, 50);
    b.Record(EMR_SELECTOBJECT, {kStockObjectFlag | BLACK_BRUSH});
    b.Record(EMR_SELECTOBJECT, {kStockObjectFlag | NULL_PEN});
    b.Record(EMR_RECTANGLE, {5, 6, 61, 41});
    std::vector<uint8_t> emf = b.Finish();
    // Offset 32 is the right edge of the frame in the header, so it can only be patched once
    // Finish has produced the bytes.
    TEmfBuilder::Set32(emf, 32, 2645);  // 100 px is 2645.83 units: the frame is truncated
    const QImage image = Render(emf, 100, 50);
    EXPECT_EQ(Pixel(image, 5, 6), 0u);
    EXPECT_EQ(Pixel(image, 4, 20), 0xFFFFFFu);
    // The rectangle 5, 6, 61, 41 without a pen ends at x = 61 - 2 = 59 and y = 41 - 2 = 39, so
    // column 60 must stay white.
    EXPECT_EQ(Pixel(image, 59, 39), 0u);
    EXPECT_EQ(Pixel(image, 60, 20), 0xFFFFFFu);
}

}  // namespace
}  // namespace pelagon::emf::testing
