// Fonts with lfWidth: glyphs scaled to that average character width, measured as
// GDI measures it for the named face, while dx keeps placing them.
#include <gtest/gtest.h>

#include "fidelity_support.h"

namespace pelagon::emf::testing {
namespace {

// The one glyph call for text in font, with dx when given.
TEmfRecordedCall DrawnText(const TFontSpec& font, const std::vector<int32_t>& dx = {}) {
    TEmfBuilder b(400, 200);
    TransparentBlackText(b);
    CreateAndSelectFont(b, 1, font);
    TextOut(b, TTextSpec{10, 20, Units(QStringLiteral("Hmo")), 0, {}, dx});
    const std::vector<TEmfRecordedCall> calls = Record(b.Finish(), 400, 200);
    EXPECT_EQ(calls.size(), 1u);
    return calls.empty() ? TEmfRecordedCall{} : calls.front();
}

struct TWidthCase {
    const char* Face;
    int32_t Width;  // lfWidth at lfHeight -100
    double Scale;   // expected glyph width against the face's own
};

void PrintTo(const TWidthCase& c, std::ostream* os) {
    *os << c.Face << " lfWidth " << c.Width;
}

class FontWidth : public ::testing::TestWithParam<TWidthCase> {};

TEST_P(FontWidth, ScalesGlyphsAgainstTheNamedFacesAverageWidth) {
    const TWidthCase& c = GetParam();
    const double natural = DrawnText(TFontSpec{c.Face, -100, 0}).Bounds.width();
    const double scaled = DrawnText(TFontSpec{c.Face, -100, c.Width}).Bounds.width();
    ASSERT_GT(natural, 50);
    EXPECT_NEAR(scaled / natural, c.Scale, 0.03);
}

INSTANTIATE_TEST_SUITE_P(Faces, FontWidth,
                         ::testing::Values(
                             // The normal widths of the named faces (xAvgCharWidth 904, 821 and
                             // 1229 of 2048) leave the glyphs as they are.
                             TWidthCase{"Arial", 44, 1.0}, TWidthCase{"Times New Roman", 40, 1.0},
                             TWidthCase{"Courier New", 60, 1.0}, TWidthCase{"Arial", 22, 0.5},
                             TWidthCase{"Arial", 88, 2.0}, TWidthCase{"Times New Roman", 60, 1.5}));

TEST(FontWidth, CondensesGlyphsNotTheirSpacing) {
    const std::vector<int32_t> dx = {80, 80, 80};
    const TEmfRecordedCall natural = DrawnText(TFontSpec{"Arial", -100, 0}, dx);
    const TEmfRecordedCall narrow = DrawnText(TFontSpec{"Arial", -100, 22}, dx);
    ASSERT_EQ(narrow.Points.size(), 3u);
    ASSERT_EQ(natural.Points.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        // At dx from each other (the frame rounds the target scale a little).
        EXPECT_NEAR(narrow.Points[i].x(), 10 + 80.0 * i, 0.5) << "glyph " << i;
        EXPECT_NEAR(narrow.Points[i].x(), natural.Points[i].x(), 0.01) << "glyph " << i;
        EXPECT_NEAR(narrow.Points[i].y(), natural.Points[i].y(), 0.01);
    }
    // The last glyph (o) is half as wide: the run ends sooner by half of it.
    EXPECT_LT(narrow.Bounds.right(), natural.Bounds.right() - 15);
}

}  // namespace
}  // namespace pelagon::emf::testing
