// Text against clipping: ETO_CLIPPED cuts at its rectangle, a rectangle without
// it cuts nothing, and a clip region keeps whole every glyph whose middle it holds.
#include <gtest/gtest.h>

#include <optional>

#include "fidelity_support.h"

namespace pelagon::emf::testing {
namespace {

// "HHHH" in Arial at 40 px, advances of 30 from x = 10: cells 10..40, .., 100..130,
// the last glyph's middle at 115.
struct TClipCase {
    const char* Name;
    std::optional<int32_t> RegionRight;  // INTERSECTCLIPRECT (0, 0, right, 100)
    uint32_t Options;
    int32_t RectRight;             // the run's rectangle (0, 0, right, 100)
    std::optional<int> InkBefore;  // no ink at or right of this x; nothing: drawn unclipped
};

void PrintTo(const TClipCase& c, std::ostream* os) {
    *os << c.Name;
}

QRect Ink(std::optional<int32_t> regionRight, uint32_t options, int32_t rectRight) {
    TEmfBuilder b(160, 100);
    TransparentBlackText(b);
    if (regionRight) {
        b.Record(EMR_INTERSECTCLIPRECT, {0, 0, U(*regionRight), 100});
    }
    CreateAndSelectFont(b, 1, TFontSpec{"Arial", -40});
    TextOut(b, TTextSpec{10,
                         20,
                         Units(QStringLiteral("HHHH")),
                         options,
                         {0, 0, rectRight, 100},
                         {30, 30, 30, 30}});
    return InkBounds(Render(b.Finish(), 160, 100));
}

class TextClip : public ::testing::TestWithParam<TClipCase> {};

TEST_P(TextClip, CutsWhereGdiCutsAndKeepsWordEnds) {
    const TClipCase& c = GetParam();
    const QRect unclipped = Ink(std::nullopt, 0, 160);
    ASSERT_GT(unclipped.right(), 120);
    const QRect ink = Ink(c.RegionRight, c.Options, c.RectRight);
    ASSERT_FALSE(ink.isNull());
    EXPECT_EQ(ink.left(), unclipped.left());
    if (c.InkBefore) {
        EXPECT_LT(ink.right(), *c.InkBefore);
        EXPECT_GT(ink.right(), *c.InkBefore - 12) << "the glyphs before it are drawn";
    } else {
        EXPECT_EQ(ink.right(), unclipped.right());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextClip,
    ::testing::Values(
        TClipCase{"rectangle without ETO_CLIPPED", std::nullopt, 0, 60, std::nullopt},
        TClipCase{"ETO_CLIPPED cuts at its rectangle", std::nullopt, ETO_CLIPPED, 110, 110},
        TClipCase{"region past the last middle keeps the glyph whole", 118, 0, 160, std::nullopt},
        TClipCase{"region before the last middle cuts it", 110, 0, 160, 110},
        TClipCase{"ETO_CLIPPED still cuts a glyph the region keeps", 125, ETO_CLIPPED, 110, 110},
        TClipCase{"region and rectangle both wide", 150, ETO_CLIPPED, 150, std::nullopt}));

}  // namespace
}  // namespace pelagon::emf::testing

namespace pelagon::emf::testing {
namespace {

TEST(TextClip, GlyphsFarOffTheDeviceAgainstAClipAreDroppedSafely) {
    // Advances that put the later glyphs billions of pixels away (from a fuzzed page).
    TEmfBuilder b(100, 100);
    TransparentBlackText(b);
    b.Record(EMR_INTERSECTCLIPRECT, {0, 0, 50, 50});
    CreateAndSelectFont(b, 1, TFontSpec{"Arial", -30});
    TextOut(
        b,
        TTextSpec{10, 10, Units(QStringLiteral("HHH")), 0, {}, {2'000'000'000, 2'000'000'000, 20}});
    EmfPlaybackResult result;
    const QImage image = Render(b.Finish(), 100, 100, &result);
    EXPECT_TRUE(InkBounds(image).intersects(QRect(10, 10, 30, 40))) << "the first glyph is drawn";
    EXPECT_FALSE(result.LimitReached);
}

}  // namespace
}  // namespace pelagon::emf::testing
