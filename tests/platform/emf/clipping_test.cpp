// Clipping: rectangles and regions in every combination mode, kept through
// SAVEDC and RESTOREDC, and the meta region.
#include <gtest/gtest.h>

#include "../emf_support/emf_test_support.h"

namespace pelagon::emf::testing {
namespace {

constexpr QRgb kBlack = 0x000000;
constexpr QRgb kWhite = 0xFFFFFF;

// Fills the whole 96 x 96 picture black with the stock black brush and no pen.
void FillAll(TEmfBuilder& b) {
    b.Record(EMR_SELECTOBJECT, {kStockObjectFlag | BLACK_BRUSH});
    b.Record(EMR_SELECTOBJECT, {kStockObjectFlag | NULL_PEN});
    b.Record(EMR_RECTANGLE, {0, 0, 97, 97});
}

TEST(Clipping, IntersectAndExcludeRectangles) {
    TEmfBuilder b(96, 96);
    b.Record(EMR_INTERSECTCLIPRECT, {10, 10, 50, 50});
    b.Record(EMR_EXCLUDECLIPRECT, {20, 20, 30, 30});
    FillAll(b);
    const QImage image = Render(b.Finish(), 96, 96);
    EXPECT_EQ(Pixel(image, 10, 10), kBlack) << "the clip's top-left pixel is inside";
    EXPECT_EQ(Pixel(image, 49, 49), kBlack) << "its bottom-right pixel is inside";
    EXPECT_EQ(Pixel(image, 50, 49), kWhite) << "right edge exclusive";
    EXPECT_EQ(Pixel(image, 9, 20), kWhite);
    EXPECT_EQ(Pixel(image, 25, 25), kWhite) << "the excluded hole";
    EXPECT_EQ(Pixel(image, 30, 25), kBlack) << "the hole's right edge is exclusive too";
}

TEST(Clipping, SaveDcKeepsAndRestoreDcBringsBackTheClip) {
    TEmfBuilder b(96, 96);
    b.Record(EMR_INTERSECTCLIPRECT, {0, 0, 50, 96});
    b.Record(EMR_SAVEDC, {});
    b.Record(EMR_INTERSECTCLIPRECT, {0, 0, 20, 96});
    b.Record(EMR_SAVEDC, {});
    b.Record(EMR_EXTSELECTCLIPRGN, {0, RGN_COPY});  // no clip at all
    b.Record(EMR_RESTOREDC, {U(-2)});               // back to the first clip
    FillAll(b);
    const QImage image = Render(b.Finish(), 96, 96);
    EXPECT_EQ(Pixel(image, 40, 40), kBlack) << "inside the first clip";
    EXPECT_EQ(Pixel(image, 60, 40), kWhite) << "outside it";
}

// RGNDATA with one rectangle (l, t, r, b), in device pixels.
std::vector<uint32_t> RegionRecord(uint32_t mode, int32_t l, int32_t t, int32_t r, int32_t bottom) {
    return {48, mode, 32, 1, 1, 16, U(l), U(t), U(r), U(bottom), U(l), U(t), U(r), U(bottom)};
}

struct TRegionCase {
    const char* Name;
    uint32_t Mode;
    // Pixels at x = 10 (first clip only), 30 (both), 60 (region only), 90 (neither).
    bool Ink[4];
};

class RegionMode : public ::testing::TestWithParam<TRegionCase> {};

TEST_P(RegionMode, CombinesWithTheCurrentClip) {
    TEmfBuilder b(96, 96);
    b.Record(EMR_INTERSECTCLIPRECT, {0, 0, 40, 96});
    b.Record(EMR_EXTSELECTCLIPRGN, RegionRecord(GetParam().Mode, 20, 0, 80, 96));
    FillAll(b);
    const QImage image = Render(b.Finish(), 96, 96);
    const int xs[4] = {10, 30, 60, 90};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Pixel(image, xs[i], 48) == kBlack, GetParam().Ink[i]) << "x = " << xs[i];
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RegionMode,
    ::testing::Values(TRegionCase{"RGN_AND", RGN_AND, {false, true, false, false}},
                      TRegionCase{"RGN_OR", RGN_OR, {true, true, true, false}},
                      TRegionCase{"RGN_XOR", RGN_XOR, {true, false, true, false}},
                      TRegionCase{"RGN_DIFF", RGN_DIFF, {true, false, false, false}},
                      TRegionCase{"RGN_COPY", RGN_COPY, {false, true, true, false}}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(Clipping, RegionClipAfterTheClipWasRemovedOnAScaledTarget) {
    // Qt 6.4 applies a region clip wrongly after a rectangle clip was switched
    // off on a scaled target: the hole of the exclusion must keep the black.
    TEmfBuilder b(96, 96);
    b.Record(EMR_SAVEDC, {});
    b.Record(EMR_INTERSECTCLIPRECT, {0, 0, 10, 10});
    FillAll(b);
    b.Record(EMR_RESTOREDC, {U(-1)});
    FillAll(b);  // drawn with no clip
    b.Record(EMR_SELECTOBJECT, {kStockObjectFlag | WHITE_BRUSH});
    b.Record(EMR_EXCLUDECLIPRECT, {20, 20, 60, 60});
    b.Record(EMR_RECTANGLE, {0, 0, 97, 97});
    const QImage image = Render(b.Finish(), 37, 37);
    EXPECT_EQ(Pixel(image, 15, 15), kBlack) << "the excluded hole keeps the black";
    EXPECT_EQ(Pixel(image, 3, 30), kWhite);
}

TEST(Clipping, OffsetMovesTheClip) {
    TEmfBuilder b(96, 96);
    b.Record(EMR_INTERSECTCLIPRECT, {0, 0, 20, 20});
    b.Record(EMR_OFFSETCLIPRGN, {40, 40});
    FillAll(b);
    const QImage image = Render(b.Finish(), 96, 96);
    EXPECT_EQ(Pixel(image, 50, 50), kBlack);
    EXPECT_EQ(Pixel(image, 10, 10), kWhite);
}

TEST(Clipping, MetaRegionBoundsLaterClips) {
    TEmfBuilder b(96, 96);
    b.Record(EMR_INTERSECTCLIPRECT, {0, 0, 50, 96});
    b.Record(EMR_SETMETARGN, {});
    // A new clip cannot reach beyond the meta region.
    b.Record(EMR_EXTSELECTCLIPRGN, RegionRecord(RGN_COPY, 30, 0, 96, 96));
    FillAll(b);
    const QImage image = Render(b.Finish(), 96, 96);
    EXPECT_EQ(Pixel(image, 40, 40), kBlack);
    EXPECT_EQ(Pixel(image, 20, 40), kWhite);
    EXPECT_EQ(Pixel(image, 70, 40), kWhite);
}

TEST(Clipping, ClipPathClipsToTheFigure) {
    TEmfBuilder b(96, 96);
    b.Record(EMR_BEGINPATH, {});
    b.Record(EMR_RECTANGLE, {10, 10, 40, 40});
    b.Record(EMR_ENDPATH, {});
    b.Record(EMR_SELECTCLIPPATH, {RGN_COPY});
    FillAll(b);
    const QImage image = Render(b.Finish(), 96, 96);
    EXPECT_EQ(Pixel(image, 25, 25), kBlack);
    EXPECT_EQ(Pixel(image, 50, 25), kWhite);
}

}  // namespace
}  // namespace pelagon::emf::testing
