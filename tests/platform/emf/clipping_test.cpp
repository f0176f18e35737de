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

}  // namespace
}  // namespace pelagon::emf::testing
namespace pelagon::emf::testing {
namespace {
TEST(ClippingDebug, ExcludeScaled) {
    TEmfBuilder b(96, 96);
    b.Record(EMR_SAVEDC, {});
    b.Record(EMR_EXCLUDECLIPRECT, {20, 20, 30, 30});
    b.Record(EMR_SELECTOBJECT, {kStockObjectFlag | BLACK_BRUSH});
    b.Record(EMR_SETPOLYFILLMODE, {2});
    b.Record(EMR_BEGINPATH, {});
    b.Record(EMR_POLYGON, {0, 0, 96, 96, 4, 0, 0, 96, 0, 96, 96, 0, 96});
    b.Record(EMR_ENDPATH, {});
    b.Record(EMR_STROKEANDFILLPATH, {0, 0, 96, 96});
    b.Record(EMR_RESTOREDC, {U(-1)});
    const QImage image = Render(b.Finish(), 48, 48);
    image.save("/tmp/excl.png");
    EXPECT_EQ(Pixel(image, 12, 12), kWhite) << "the excluded hole";
    EXPECT_EQ(Pixel(image, 5, 5), kBlack);
}
}  // namespace
}  // namespace pelagon::emf::testing
