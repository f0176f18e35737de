// EMR_SETLAYOUT: right-to-left layout mirrors shapes and bitmaps about the
// picture, keeps text readable, and keeps bitmap orientation when told to.
#include <gtest/gtest.h>

#include "fidelity_support.h"
#include "platform/emf/emf_layout.h"

namespace pelagon::emf::testing {
namespace {

// Builds small metafiles that change the layout partway, renders them to an image and probes
// pixels or ink bounds to see where the drawing landed. Shapes are checked directly, while TextInk
// and TwoPixelBitmap each rebuild the same picture with a different layout so that the tests can
// compare results. Every mirrored position follows from the picture width: x goes to about kW - x
// and y stays put, so changing kW moves the expected pixels.
constexpr int kW = 100;
constexpr int kH = 50;

TEST(Layout, RightToLeftMirrorsShapesAboutThePicture) {
    TEmfBuilder b(kW, kH);
    b.Record(EMR_SETLAYOUT, {LAYOUT_RTL});
    b.Record(EMR_SELECTOBJECT, {kStockObjectFlag | BLACK_BRUSH});
    // Without a pen the rectangle is fill alone, so no outline can darken a probed pixel.
    b.Record(EMR_SELECTOBJECT, {kStockObjectFlag | NULL_PEN});
    b.Record(EMR_RECTANGLE, {10, 10, 31, 31});
    // The layout changes between the two rectangles, so the first must stay mirrored while the
    // second is placed as written. Their rows do not overlap, which lets y = 20 and y = 40 probe
    // them separately.
    b.Record(EMR_SETLAYOUT, {0});
    b.Record(EMR_RECTANGLE, {10, 35, 21, 46});
    const QImage image = Render(b.Finish(), kW, kH);
    EXPECT_EQ(Pixel(image, 75, 20), 0x000000u) << "mirrored to 70..90";
    EXPECT_EQ(Pixel(image, 15, 20), 0xFFFFFFu) << "nothing left where it was written";
    EXPECT_EQ(Pixel(image, 15, 40), 0x000000u) << "left-to-right again";
}

// The ink of "Hi" written at x with alignment, in the given layout.
QRect TextInk(uint32_t layout, uint32_t align, int32_t x) {
    TEmfBuilder b(kW, kH);
    TransparentBlackText(b);
    b.Record(EMR_SETLAYOUT, {layout});
    b.Record(EMR_SETTEXTALIGN, {align});
    CreateAndSelectFont(b, 1, TFontSpec{"Arial", -30});
    TextOut(b, TTextSpec{x, 10, Units(QStringLiteral("Hi")), 0, {}, {}});
    return InkBounds(Render(b.Finish(), kW, kH));
}

TEST(Layout, RightToLeftMovesTextToTheMirroredBoxWithoutMirroringGlyphs) {
    const QRect ltrLeft = TextInk(0, TA_LEFT, 10);
    const QRect rtlLeft = TextInk(LAYOUT_RTL, TA_LEFT, 10);
    // The mirror of x = 10 is 100 - 10 = 90, so this left-to-right run ending at 90 is the
    // reference for the mirrored one.
    const QRect ltrRight = TextInk(0, TA_RIGHT, kW - 10);
    ASSERT_FALSE(ltrLeft.isNull());
    // Left-aligned text ends at the mirror of its reference point, drawn as right-aligned
    // text there would be: same glyphs, not their mirror images.
    EXPECT_NEAR(rtlLeft.left(), ltrRight.left(), 1);
    EXPECT_NEAR(rtlLeft.right(), ltrRight.right(), 1);
    EXPECT_EQ(rtlLeft.size(), ltrLeft.size());
    const QRect rtlRight = TextInk(LAYOUT_RTL, TA_RIGHT, kW - 10);
    EXPECT_NEAR(rtlRight.left(), ltrLeft.left(), 1);
}

// A 2 x 1 bitmap, black then white, stretched over (10, 10, 20, 10).
QImage TwoPixelBitmap(uint32_t layout) {
    TEmfBuilder b(kW, kH);
    b.Record(EMR_SETLAYOUT, {layout});
    std::vector<uint8_t> body;
    // Offsets count from the start of the record, including its 8 bytes of type and size: 8 + 18 *
    // 4 = 80 for the bitmap header, and 80 + 40 = 120 for the pixels.
    for (uint32_t v : {0u, 0u, 0u, 0u, 10u, 10u, 0u, 0u, 2u, 1u, 80u, 40u, 120u, 8u,
                       uint32_t{DIB_RGB_COLORS}, uint32_t{SRCCOPY}, 20u, 10u}) {
        TEmfBuilder::Put32(body, v);
    }
    for (uint32_t v : {40u, 2u, 1u}) {
        TEmfBuilder::Put32(body, v);
    }
    TEmfBuilder::Put16(body, 1);
    TEmfBuilder::Put16(body, 24);
    for (uint32_t v : {0u, 8u, 0u, 0u, 0u, 0u}) {
        TEmfBuilder::Put32(body, v);
    }
    for (uint8_t v : {0, 0, 0, 255, 255, 255, 0, 0}) {  // BGR black, BGR white, padding
        body.push_back(v);
    }
    b.Raw(EMR_STRETCHDIBITS, body);
    return Render(b.Finish(), kW, kH);
}

TEST(Layout, BitmapsMirrorUnlessTheirOrientationIsKept) {
    const QImage plain = TwoPixelBitmap(0);
    EXPECT_EQ(Pixel(plain, 15, 15), 0x000000u);
    EXPECT_EQ(Pixel(plain, 25, 15), 0xFFFFFFu);
    // The destination 10..30 mirrors to 70..90, and its black half 10..20 to 80..90.
    const QImage mirrored = TwoPixelBitmap(LAYOUT_RTL);
    EXPECT_EQ(Pixel(mirrored, 85, 15), 0x000000u) << "black half mirrored to the right";
    EXPECT_EQ(Pixel(mirrored, 75, 15), 0xFFFFFFu);
    const QImage kept = TwoPixelBitmap(LAYOUT_RTL | LAYOUT_BITMAPORIENTATIONPRESERVED);
    EXPECT_EQ(Pixel(kept, 75, 15), 0x000000u) << "placed mirrored, drawn the right way round";
    EXPECT_EQ(Pixel(kept, 85, 15), 0xFFFFFFu);
    EXPECT_EQ(Pixel(kept, 15, 15), 0xFFFFFFu);
}

TEST(Layout, IsSavedAndRestoredWithTheDeviceContext) {
    TEmfBuilder b(kW, kH);
    b.Record(EMR_SAVEDC, {});
    b.Record(EMR_SETLAYOUT, {LAYOUT_RTL});
    // -1 restores the most recently saved state, which was saved before the layout was set.
    b.Record(EMR_RESTOREDC, {U(-1)});
    b.Record(EMR_SELECTOBJECT, {kStockObjectFlag | BLACK_BRUSH});
    b.Record(EMR_RECTANGLE, {10, 10, 21, 21});
    const QImage image = Render(b.Finish(), kW, kH);
    EXPECT_EQ(Pixel(image, 15, 15), 0x000000u);
    EXPECT_EQ(Pixel(image, 85, 15), 0xFFFFFFu);
}

}  // namespace
}  // namespace pelagon::emf::testing
