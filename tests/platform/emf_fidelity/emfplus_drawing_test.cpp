// EMF+ drawing records, each in a small dual picture: what the record draws
// lands where it should, in its colour, and nothing else is drawn.
#include <gtest/gtest.h>

#include <functional>

#include "emfplus_support.h"

namespace pelagon::emf::testing {
namespace {

// Alpha comes first here, as in EMF+ colours. Pixel values are compared without it, so the same
// red is 0xFF0000 in the expectations.
constexpr uint32_t kRed = 0xFFFF0000;
// Without this flag the same 32-bit value in the record is the index of a brush object instead.
constexpr uint16_t kS = 0x8000;  // the brush is a colour
constexpr uint16_t kC = 0x4000;  // 16-bit coordinates

// Each case pairs a pixel the record must paint with one it must leave alone, so both a missing
// shape and one that is too large fail.
struct TDrawCase {
    const char* Name;
    // A function, so the bytes are built when the case runs and not when it is listed.
    std::function<std::vector<TBytes>()> Records;
    QPoint Inside;   // drawn in the colour
    QPoint Outside;  // left white
    QRgb Colour = 0xFF0000;
};

void PrintTo(const TDrawCase& c, std::ostream* os) {
    *os << c.Name;
}

// The start records have to come first, and everything goes into a single comment. The picture and
// the image are both 100 x 100, so one unit is one pixel and the cases can name pixels directly.
QImage Play(const std::vector<TBytes>& records) {
    TEmfBuilder b(100, 100);
    std::vector<TBytes> all = PlusStart();
    all.insert(all.end(), records.begin(), records.end());
    PlusComment(b, all);
    return Render(b.Finish(), 100, 100);
}

// The leading :: is needed: inside pelagon::emf::testing a plain testing would name this namespace
// and not gtest's.
class PlusDrawing : public ::testing::TestWithParam<TDrawCase> {};

TEST_P(PlusDrawing, DrawsWhereAndWhatTheRecordSays) {
    const TDrawCase& c = GetParam();
    const QImage image = Play(c.Records());
    EXPECT_EQ(Pixel(image, c.Inside.x(), c.Inside.y()), c.Colour);
    EXPECT_EQ(Pixel(image, c.Outside.x(), c.Outside.y()), 0xFFFFFFu);
}

// Puts a red pen into slot 1. Stroking records below refer to it by 1 in their flags, except
// DrawPath, whose flags hold the path.
TBytes PenIn1() {
    return ObjectRecord(2, 1, PenObject(4, kRed));
}

// Coordinates are given as x, y pairs; the number of points isn't stored here and must be written
// by the caller in front of them.
TBytes Points(std::initializer_list<float> xy) {
    TBytes v;
    PutFloats(v, xy);
    return v;
}

// A 2 x 2 red bitmap as 32-bit ARGB pixels.
TBytes RedBitmap() {
    // The header gives width 2, height 2 and a row length of 8 bytes, two pixels of four bytes
    // each. The four pixels pushed below must match these numbers.
    TBytes v = U32s({kGraphicsVersion, 1, 2, 2, 8, 0x0026200A, 0});
    for (int i = 0; i < 4; ++i) {
        TEmfBuilder::Put32(v, kRed);
    }
    return v;
}

INSTANTIATE_TEST_SUITE_P(
    Records, PlusDrawing,
    ::testing::Values(
        TDrawCase{"FillRects with a colour",
                  [] {
                      // Rect takes a corner and a size, not two corners: (10, 10, 30, 30) covers
                      // 10 to 40. The 1 after the colour is the number of rectangles.
                      return std::vector<TBytes>{
                          PlusRecord(0x400A, kS, Concat({U32s({kRed, 1}), Rect(10, 10, 30, 30)}))};
                  },
                  {20, 20},
                  {50, 50}},
        TDrawCase{"FillRects with 16-bit rectangles and a brush object",
                  [] {
                      TBytes rect;
                      for (int16_t v : {10, 10, 30, 30}) {
                          TEmfBuilder::Put16(rect, static_cast<uint16_t>(v));
                      }
                      // With kS absent, the 3 in the data names the brush put into slot 3 just
                      // before. The two pixels lie on either side of the edge at 40, so
                      // coordinates read at the wrong width would show.
                      return std::vector<TBytes>{
                          ObjectRecord(1, 3, SolidBrushObject(kRed)),
                          PlusRecord(0x400A, kC, Concat({U32s({3, 1}), rect}))};
                  },
                  {39, 39},
                  {41, 41}},
        TDrawCase{"DrawRects",
                  [] {
                      // The left edge runs through (10, 40), while the middle at (40, 40) stays
                      // white: the rectangle is outlined, not filled.
                      return std::vector<TBytes>{
                          PenIn1(),
                          PlusRecord(0x400B, 1, Concat({U32s({1}), Rect(10, 10, 60, 60)}))};
                  },
                  {10, 40},
                  {40, 40}},
        TDrawCase{"FillPolygon",
                  [] {
                      // The long side of the triangle is the line x + y = 100. (20, 20) adds up to
                      // 40 and is inside; (80, 80) adds up to 160 and is outside.
                      return std::vector<TBytes>{PlusRecord(
                          0x400C, kS, Concat({U32s({kRed, 3}), Points({10, 10, 90, 10, 10, 90})}))};
                  },
                  {20, 20},
                  {80, 80}},
        TDrawCase{"FillPolygon with relative points",
                  [] {
                      // (10, 10), then +80 across (15 bits), then -80, +80 (15 bits each).
                      TBytes p = {10, 10, 0x80, 80, 0, 0xFF, 0xB0, 0x80, 80};
                      // A byte with its top bit set starts a two-byte value. 0xFF 0xB0 leaves
                      // 0x7FB0, which as a signed 15-bit number is 32688 - 32768 = -80. The points
                      // become (10, 10), (90, 10) and (10, 90), the same triangle as in the case
                      // before, so the same pixels apply.
                      return std::vector<TBytes>{
                          PlusRecord(0x400C, kS | 0x0800, Concat({U32s({kRed, 3}), p}))};
                  },
                  {20, 20},
                  {80, 80}},
        TDrawCase{"DrawLines",
                  [] {
                      return std::vector<TBytes>{
                          PenIn1(),
                          PlusRecord(0x400D, 1, Concat({U32s({2}), Points({10, 50, 90, 50})}))};
                  },
                  {50, 50},
                  {50, 60}},
        TDrawCase{"DrawLines closed",
                  [] {
                      // The 0x2000 flag adds the line from (90, 90) back to (10, 10). It passes
                      // through (50, 50), which an open line would leave white.
                      return std::vector<TBytes>{
                          PenIn1(),
                          PlusRecord(0x400D, 0x2000 | 1,
                                     Concat({U32s({3}), Points({10, 10, 90, 10, 90, 90})}))};
                  },
                  {50, 50},
                  {20, 60}},
        TDrawCase{"FillEllipse",
                  [] {
                      // The ellipse is a circle of radius 20 around (30, 30). (12, 12) lies in its
                      // box but about 25 from the centre, so a filled box would fail.
                      return std::vector<TBytes>{
                          PlusRecord(0x400E, kS, Concat({U32s({kRed}), Rect(10, 10, 40, 40)}))};
                  },
                  {30, 30},
                  {12, 12}},
        TDrawCase{
            "DrawEllipse",
            [] {
                // The pen is in the flags, so the data is the rectangle alone. (30, 11) is on the
                // top of the outline, and the centre must stay white.
                return std::vector<TBytes>{PenIn1(), PlusRecord(0x400F, 1, Rect(10, 10, 40, 40))};
            },
            {30, 11},
            {30, 30}},
        TDrawCase{"FillPie, clockwise from the x axis",
                  [] {
                      // The angles are a start of 0 and a sweep of 90. With y pointing down that
                      // is the lower right quarter around (50, 50): (70, 70) is inside it and (30,
                      // 30) is in the quarter opposite.
                      TBytes angles;
                      PutFloats(angles, {0, 90});
                      return std::vector<TBytes>{PlusRecord(
                          0x4010, kS, Concat({U32s({kRed}), angles, Rect(10, 10, 80, 80)}))};
                  },
                  {70, 70},
                  {30, 30}},
        TDrawCase{"DrawPie",
                  [] {
                      // (70, 50) lies on the straight side from the centre to (90, 50), which a
                      // pie has and an arc lacks.
                      TBytes angles;
                      PutFloats(angles, {0, 90});
                      return std::vector<TBytes>{
                          PenIn1(), PlusRecord(0x4011, 1, Concat({angles, Rect(10, 10, 80, 80)}))};
                  },
                  {70, 50},
                  {30, 30}},
        TDrawCase{"DrawArc, without the radii",
                  [] {
                      // (78, 78) is about 39.6 from the centre, on the curve of radius 40. (70,
                      // 50) is where DrawPie draws its side, and here it must stay white.
                      TBytes angles;
                      PutFloats(angles, {0, 90});
                      return std::vector<TBytes>{
                          PenIn1(), PlusRecord(0x4012, 1, Concat({angles, Rect(10, 10, 80, 80)}))};
                  },
                  {78, 78},
                  {70, 50}},
        TDrawCase{"FillPath",
                  [] {
                      // The point types are 0 for a start and 1 for a line; 0x81 is a line that
                      // also closes the figure. The flags carry the path's slot 2 beside kS, so
                      // the colour is all the data there is.
                      return std::vector<TBytes>{
                          ObjectRecord(3, 2,
                                       PathObject({{10, 10}, {60, 10}, {60, 60}, {10, 60}},
                                                  {0, 1, 1, 0x81})),
                          PlusRecord(0x4014, kS | 2, U32s({kRed}))};
                  },
                  {30, 30},
                  {70, 70}},
        TDrawCase{"DrawPath",
                  [] {
                      // The flags are taken by the path's slot, so the pen's slot 1 travels in the
                      // data, the reverse of the other stroking records.
                      return std::vector<TBytes>{
                          PenIn1(), ObjectRecord(3, 2, PathObject({{10, 50}, {90, 50}}, {0, 1})),
                          PlusRecord(0x4015, 2, U32s({1}))};
                  },
                  {50, 50},
                  {50, 70}},
        TDrawCase{"DrawBeziers",
                  [] {
                      // All four control points have y = 50, so the curve is a straight line and
                      // (50, 50) is sure to lie on it.
                      return std::vector<TBytes>{
                          PenIn1(), PlusRecord(0x4019, 1,
                                               Concat({U32s({4}),
                                                       Points({10, 50, 30, 50, 70, 50, 90, 50})}))};
                  },
                  {50, 50},
                  {50, 70}},
        TDrawCase{"DrawImage",
                  [] {
                      // The image's 2 x 2 source is stretched to 20 .. 60 in both directions. Its
                      // pixels are all one red, so the way they are interpolated can't change the
                      // middle.
                      return std::vector<TBytes>{
                          ObjectRecord(5, 4, RedBitmap()),
                          PlusRecord(
                              0x401A, 4,
                              Concat({U32s({0xFF, 2}), Rect(0, 0, 2, 2), Rect(20, 20, 40, 40)}))};
                  },
                  {40, 40},
                  {70, 70}},
        TDrawCase{"DrawImagePoints",
                  [] {
                      // The three points are the corners for the image's top left, top right and
                      // bottom left; the fourth, (90, 50), follows from them. (70, 30) is the
                      // centre.
                      return std::vector<TBytes>{
                          ObjectRecord(5, 4, RedBitmap()),
                          PlusRecord(0x401B, 4,
                                     Concat({U32s({0xFF, 2}), Rect(0, 0, 2, 2), U32s({3}),
                                             Points({50, 10, 90, 10, 50, 50})}))};
                  },
                  {70, 30},
                  {30, 30}},
        TDrawCase{"FillRects with a linear gradient",
                  [] {
                      // Both ends of the gradient are the same red, so the exact colour comparison
                      // holds at every position. The blending itself is tested separately below.
                      TBytes g = U32s({kGraphicsVersion, 4, 0, 4});
                      const TBytes rect = Rect(0, 0, 100, 100);
                      g.insert(g.end(), rect.begin(), rect.end());
                      const TBytes rest = U32s({kRed, kRed, 0, 0});
                      g.insert(g.end(), rest.begin(), rest.end());
                      return std::vector<TBytes>{
                          ObjectRecord(1, 3, g),
                          PlusRecord(0x400A, 0, Concat({U32s({3, 1}), Rect(10, 10, 80, 80)}))};
                  },
                  {50, 50},
                  {95, 95}}));

TEST(PlusDrawing, HatchesShowTheirBackgroundBetweenLines) {
    // Horizontal red lines on blue.
    const QImage image =
        Play({ObjectRecord(1, 3, U32s({kGraphicsVersion, 1, 0, kRed, 0xFF0000FF})),
              PlusRecord(0x400A, 0, Concat({U32s({3, 1}), Rect(0, 0, 100, 100)}))});
    // One column is sampled over 20 rows, enough to cross the pattern several times. Red has to
    // appear, but in fewer rows than blue, as lines are thinner than the gaps between them.
    int red = 0;
    int blue = 0;
    for (int y = 20; y < 40; ++y) {
        red += Pixel(image, 50, y) == 0xFF0000u;
        blue += Pixel(image, 50, y) == 0x0000FFu;
    }
    EXPECT_GT(red, 0);
    EXPECT_GT(blue, red);
}

TEST(PlusDrawing, GradientsRunFromTheirStartColourToTheirEnd) {
    TBytes g = Concat(
        {U32s({kGraphicsVersion, 4, 0, 4}), Rect(0, 0, 100, 100), U32s({kRed, 0xFF0000FF, 0, 0})});
    const QImage image =
        Play({ObjectRecord(1, 3, g),
              PlusRecord(0x400A, 0, Concat({U32s({3, 1}), Rect(0, 0, 100, 100)}))});
    // The samples are taken near the ends and not on them: 5 pixels in, about a twentieth of the
    // way, red is still near 242 and blue near 13. The limits leave room for rounding.
    EXPECT_GT(qRed(image.pixel(5, 50)), 200);
    EXPECT_LT(qBlue(image.pixel(5, 50)), 60);
    EXPECT_GT(qBlue(image.pixel(95, 50)), 200);
    EXPECT_LT(qRed(image.pixel(95, 50)), 60);
}

TEST(PlusDrawing, StringsAreLaidOutInTheirRectangle) {
    const TBytes font = FontObject(QStringLiteral("Arial"), 20, 2);
    // Draws the same text with a given alignment and returns the box of its ink, so only the
    // alignment differs between results. The format goes into slot 6, which the string record
    // names in its data; the font's slot 5 is in the flags.
    const auto drawString = [&](uint32_t align) {
        TBytes text;
        for (QChar c : QStringLiteral("HH")) {
            TEmfBuilder::Put16(text, c.unicode());
        }
        const TBytes format =
            Concat({U32s({kGraphicsVersion, 0, 0, align, 0, 0, 0}), TBytes(32, 0)});
        return InkBounds(
            Play({ObjectRecord(6, 5, font), ObjectRecord(7, 6, format),
                  PlusRecord(0x401C, kS | 5,
                             Concat({U32s({0xFF000000, 6, 2}), Rect(10, 10, 80, 40), text}))}));
    };
    // Alignment 0 starts at the rectangle's left. The tolerance of 3 allows for the blank space
    // before the letter's stem.
    const QRect near = drawString(0);
    ASSERT_FALSE(near.isNull());
    EXPECT_NEAR(near.left(), 12, 3);
    EXPECT_GT(near.top(), 10);
    EXPECT_LT(near.bottom(), 35);
    const QRect far = drawString(2);
    EXPECT_NEAR(far.right(), 89, 3) << "far alignment ends at the rectangle's right";
}

TEST(PlusDrawing, DriverStringsStandAtTheirPositions) {
    const auto draw = [](uint32_t options, const std::vector<uint16_t>& glyphs) {
        // The glyph count comes before the glyphs, and the positions follow them. Two positions
        // are written whatever the list holds, so callers must pass exactly two glyphs.
        TBytes data = U32s({0xFF000000, options, 0, static_cast<uint32_t>(glyphs.size())});
        for (uint16_t g : glyphs) {
            TEmfBuilder::Put16(data, g);
        }
        PutFloats(data, {20, 60, 60, 60});
        return InkBounds(Play({ObjectRecord(6, 5, FontObject(QStringLiteral("Arial"), 30, 2)),
                               PlusRecord(0x4036, kS | 5, data)}));
    };
    const QRect chars = draw(1, {'H', 'H'});  // characters looked up in the face
    ASSERT_FALSE(chars.isNull());
    EXPECT_NEAR(chars.left(), 22, 3);
    EXPECT_NEAR(chars.bottom(), 59, 2) << "positions are baselines";
    EXPECT_GT(chars.right(), 62) << "the second glyph stands at x = 60";
    // In Arial's order a letter's glyph id is its character code less 29: 'H' is 72, hence 43.
    // Both ways of naming it must give the same ink.
    EXPECT_EQ(draw(0, {43, 43}), chars) << "glyph ids of Arial's standard order";
}

}  // namespace
}  // namespace pelagon::emf::testing
