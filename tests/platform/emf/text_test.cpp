// Text: glyphs at the dx advances, alignment, the current position, opaque
// rectangles, fonts by substitution and height, and escapement.
#include <gtest/gtest.h>

#include <cmath>

#include "../emf_support/emf_test_support.h"
#include "platform/emf/emf_player.h"
#include "platform/emf/emf_recording_backend.h"

namespace pelagon::emf::testing {
namespace {

using TKind = TEmfRecordedCall::TKind;

// EXTCREATEFONTINDIRECTW into slot 1 and its selection.
void Font(TEmfBuilder& b, int32_t height, const char* face, int32_t escapement = 0,
          int32_t weight = 400) {
    std::vector<uint8_t> body;
    // The body is the object index 1 followed by a LOGFONTW: five 32-bit values, eight single
    // bytes and 32 UTF-16 units, so 4 + 20 + 8 + 64 = 96 bytes. Adding or dropping a field shifts
    // everything after it.
    TEmfBuilder::Put32(body, 1);
    // The escapement is written twice, as escapement and as orientation, so the characters turn
    // together with their baseline. The 0 after the height is the width, which leaves the face its
    // own proportions.
    for (int32_t v : {height, 0, escapement, escapement, weight}) {
        TEmfBuilder::Put32(body, U(v));
    }
    for (int i = 0; i < 8; ++i) {
        body.push_back(0);  // italic .. pitch and family
    }
    // The zero padding also terminates the name, so a face may have at most 31 characters. Each
    // char is widened as it stands, which suits ASCII names.
    for (int i = 0; i < 32; ++i) {
        TEmfBuilder::Put16(body, i < static_cast<int>(strlen(face)) ? face[i] : 0);
    }
    b.Raw(EMR_EXTCREATEFONTINDIRECTW, body);
    b.Record(EMR_SELECTOBJECT, {1});
}

// EMR_EXTTEXTOUTW at (x, y) with the given advances (none when dx is empty).
void TextOut(TEmfBuilder& b, int32_t x, int32_t y, const std::u16string& text,
             const std::vector<int32_t>& dx, uint32_t options = 0, TEmfRectL rect = {}) {
    std::vector<uint8_t> body;
    const uint32_t n = static_cast<uint32_t>(text.size());
    // Offsets count from the start of the record: 8 bytes of type and size, then the 17 values
    // written below (68 bytes), which puts the string at 76. Change this number whenever a value
    // is added.
    const uint32_t offString = 76;
    // The string's bytes are rounded up to a multiple of 4, so that the advances start aligned:
    // three characters take 6 bytes, rounded to 8, which puts their advances at 76 + 8 = 84.
    const uint32_t stringBytes = (2 * n + 3) / 4 * 4;
    const uint32_t offDx = dx.empty() ? 0 : offString + stringBytes;
    for (uint32_t v : std::initializer_list<uint32_t>{
             0u, 0u, 0u, 0u, GM_COMPATIBLE, TEmfBuilder::Float(1), TEmfBuilder::Float(1), U(x),
             U(y), n, offString, options, U(rect.Left), U(rect.Top), U(rect.Right), U(rect.Bottom),
             offDx}) {
        TEmfBuilder::Put32(body, v);
    }
    for (char16_t c : text) {
        TEmfBuilder::Put16(body, c);
    }
    // This padding has to agree with stringBytes, or offDx would point beside the advances. For
    // three characters the body holds 68 + 6 = 74 bytes; with the 8-byte header that is 82, and
    // two zeros bring it to 84.
    while ((body.size() + 8) % 4 != 0) {
        body.push_back(0);
    }
    for (int32_t d : dx) {
        TEmfBuilder::Put32(body, U(d));
    }
    b.Raw(EMR_EXTTEXTOUTW, body);
}

// Plays the finished picture on a back end that notes the calls instead of painting. The target is
// 96 x 96, the size the tests give their builders, so expected coordinates can be written in the
// units of the records.
std::vector<TEmfRecordedCall> Record(TEmfBuilder& b) {
    TEmfRecordingBackEnd backEnd;
    const std::vector<uint8_t> emf = b.Finish();
    PlayOnBackEnd(backEnd, emf, QRectF(0, 0, 96, 96));
    return backEnd.Calls;
}

// The result points into the caller's vector, which must therefore outlive it: the tests keep the
// calls in a named variable. It is null when no glyphs were drawn, hence the ASSERT_NE before each
// use.
const TEmfRecordedCall* FirstGlyphs(const std::vector<TEmfRecordedCall>& calls) {
    for (const TEmfRecordedCall& c : calls) {
        if (c.Kind == TKind::Glyphs) {
            return &c;
        }
    }
    return nullptr;
}

TEST(Text, GlyphsStandAtTheDxAdvances) {
    TEmfBuilder b(96, 96);
    Font(b, -20, "Arial");
    b.Record(EMR_SETTEXTALIGN, {TA_BASELINE});
    // The origins are running sums from x = 10: 10, then 10 + 30 = 40, then 40 + 5 = 45. The last
    // advance, 12, has no glyph after it and shows in no point.
    TextOut(b, 10, 50, u"Wil", {30, 5, 12});
    const auto calls = Record(b);
    const TEmfRecordedCall* glyphs = FirstGlyphs(calls);
    ASSERT_NE(glyphs, nullptr);
    ASSERT_EQ(glyphs->Points.size(), 3u);
    // Advances as written, whatever the substituted face's own widths.
    EXPECT_NEAR(glyphs->Points[0].x(), 10, 0.01);
    EXPECT_NEAR(glyphs->Points[1].x(), 40, 0.01);
    EXPECT_NEAR(glyphs->Points[2].x(), 45, 0.01);
    EXPECT_NEAR(glyphs->Points[0].y(), 50, 0.01)
        << "baseline alignment: the reference is the baseline";
    EXPECT_EQ(glyphs->FontFamily, QStringLiteral("Liberation Sans")) << "Arial's substitute";
    EXPECT_NEAR(glyphs->FontPixelSize, 20, 0.3) << "a negative height is the em size";
}

TEST(Text, PdyMovesGlyphsVertically) {
    TEmfBuilder b(96, 96);
    Font(b, -20, "Arial");
    b.Record(EMR_SETTEXTALIGN, {TA_BASELINE});
    // With ETO_PDY the array holds a pair for each character, across and then down. The pair (10,
    // 7) of the first glyph puts the second at (10 + 10, 50 + 7) = (20, 57).
    TextOut(b, 10, 50, u"ab", {10, 7, 10, 0}, ETO_PDY);
    const auto calls = Record(b);
    const TEmfRecordedCall* glyphs = FirstGlyphs(calls);
    ASSERT_NE(glyphs, nullptr);
    ASSERT_EQ(glyphs->Points.size(), 2u);
    EXPECT_NEAR(glyphs->Points[1].x(), 20, 0.01);
    EXPECT_NEAR(glyphs->Points[1].y(), 57, 0.01);
}

struct TAlignCase {
    const char* Name;
    uint32_t Align;
    double FirstX;  // where the first glyph goes for a 30-unit-wide string at x = 50
    bool BaselineAtReference;
};

class TextAlign : public ::testing::TestWithParam<TAlignCase> {};

TEST_P(TextAlign, MovesTheRunAroundTheReference) {
    const TAlignCase& c = GetParam();
    TEmfBuilder b(96, 96);
    Font(b, -20, "Arial");
    b.Record(EMR_SETTEXTALIGN, {c.Align});
    // The run's width is the sum of its advances, 30, and not a measure of the face. Centred it
    // starts at 50 - 15 = 35, right-aligned at 50 - 30 = 20.
    TextOut(b, 50, 40, u"abc", {10, 10, 10});
    const auto calls = Record(b);
    const TEmfRecordedCall* glyphs = FirstGlyphs(calls);
    ASSERT_NE(glyphs, nullptr);
    EXPECT_NEAR(glyphs->Points[0].x(), c.FirstX, 0.01);
    // Only baseline alignment gives an exact y. The other two depend on the metrics of the
    // substituted face, so they are checked by direction alone. TA_TOP is zero and can't be tested
    // as a bit, which is why the vertical bits are masked out first.
    if (c.BaselineAtReference) {
        EXPECT_NEAR(glyphs->Points[0].y(), 40, 0.01);
    } else if ((c.Align & TA_VERT_MASK) == TA_TOP) {
        EXPECT_GT(glyphs->Points[0].y(), 50) << "the baseline is an ascent below the top";
    } else {
        EXPECT_LT(glyphs->Points[0].y(), 40) << "the baseline is a descent above the bottom";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextAlign,
    ::testing::Values(TAlignCase{"left_top", TA_LEFT | TA_TOP, 50, false},
                      TAlignCase{"centre_baseline", TA_CENTER | TA_BASELINE, 35, true},
                      TAlignCase{"right_baseline", TA_RIGHT | TA_BASELINE, 20, true},
                      TAlignCase{"left_bottom", TA_LEFT | TA_BOTTOM, 50, false}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(Text, UpdateCpDrawsAtAndAdvancesTheCurrentPosition) {
    TEmfBuilder b(96, 96);
    Font(b, -20, "Arial");
    b.Record(EMR_SETTEXTALIGN, {TA_UPDATECP | TA_BASELINE});
    b.Record(EMR_MOVETOEX, {5, 30});
    TextOut(b, 80, 80, u"ab", {10, 12});  // the reference point is ignored
    // The second run has the same reference point as the first, so its origin can only come from
    // the current position: 5 + 10 + 12 = 27.
    TextOut(b, 80, 80, u"c", {10});
    const auto calls = Record(b);
    std::vector<QPointF> origins;
    for (const auto& c : calls) {
        if (c.Kind == TKind::Glyphs) {
            origins.push_back(c.Points[0]);
        }
    }
    ASSERT_EQ(origins.size(), 2u);
    EXPECT_NEAR(origins[0].x(), 5, 0.01);
    EXPECT_NEAR(origins[0].y(), 30, 0.01);
    EXPECT_NEAR(origins[1].x(), 27, 0.01) << "the first run moved the position by its width";
}

TEST(Text, OpaqueRectangleIsFilledWithTheBackgroundColour) {
    TEmfBuilder b(96, 96);
    Font(b, -12, "Arial");
    b.Record(EMR_SETBKCOLOR, {RGB(0, 0, 255)});
    // The string is empty and has no advances, so the rectangle is all there is to draw. It must
    // be filled even when there are no glyphs.
    TextOut(b, 10, 10, u"", {}, ETO_OPAQUE, {20, 20, 60, 40});
    const QImage image = Render(b.Finish(), 96, 96);
    EXPECT_EQ(Pixel(image, 30, 30), 0x0000FFu);
    EXPECT_EQ(Pixel(image, 70, 30), 0xFFFFFFu);
}

TEST(Text, ClippedTextStaysInsideItsRectangle) {
    TEmfBuilder b(96, 96);
    Font(b, -40, "Arial");
    b.Record(EMR_SETBKMODE, {TRANSPARENT});
    b.Record(EMR_SETTEXTALIGN, {TA_BASELINE});
    // Four advances of 24 carry the run over the full 96 pixels, while the clip ends at x = 30.
    // Without clipping the later letters would leave ink in the outer count.
    TextOut(b, 0, 60, u"MMMM", {24, 24, 24, 24}, ETO_CLIPPED, {0, 0, 30, 96});
    const QImage image = Render(b.Finish(), 96, 96);
    int inkInside = 0;
    int inkOutside = 0;
    for (int y = 0; y < 96; ++y) {
        for (int x = 0; x < 96; ++x) {
            if (qGray(image.pixel(x, y)) < 128) {
                (x < 30 ? inkInside : inkOutside)++;
            }
        }
    }
    EXPECT_GT(inkInside, 20);
    EXPECT_EQ(inkOutside, 0);
}

TEST(Text, PositiveHeightIsTheCellHeight) {
    TEmfBuilder b(96, 96);
    // The height is the same as in the other tests but positive. A player that ignored the sign
    // would report about 20 pixels and fail the upper bound.
    Font(b, 20, "Arial");
    TextOut(b, 10, 10, u"a", {10});
    const auto calls = Record(b);
    const TEmfRecordedCall* glyphs = FirstGlyphs(calls);
    ASSERT_NE(glyphs, nullptr);
    // The em is the cell less the internal leading: smaller than 20.
    EXPECT_LT(glyphs->FontPixelSize, 19.5);
    EXPECT_GT(glyphs->FontPixelSize, 15);
}

TEST(Text, EscapementTurnsTheBaseline) {
    TEmfBuilder b(96, 96);
    Font(b, -20, "Arial", 900);  // 90 degrees counter-clockwise: the text runs upward
    b.Record(EMR_SETTEXTALIGN, {TA_BASELINE});
    // Escapement is in tenths of a degree, so 900 is a quarter turn. The advance of 20 then runs
    // up the page: y goes from 80 to 60 and x stays at 40.
    TextOut(b, 40, 80, u"ab", {20, 20});
    const auto calls = Record(b);
    const TEmfRecordedCall* glyphs = FirstGlyphs(calls);
    ASSERT_NE(glyphs, nullptr);
    EXPECT_NEAR(glyphs->Points[1].x(), 40, 0.01);
    EXPECT_NEAR(glyphs->Points[1].y(), 60, 0.01);
}

TEST(Text, TextIsDrawnInTheTextColour) {
    TEmfBuilder b(96, 96);
    Font(b, -40, "Arial", 0, 700);
    b.Record(EMR_SETTEXTCOLOR, {RGB(255, 0, 0)});
    b.Record(EMR_SETBKMODE, {TRANSPARENT});
    TextOut(b, 10, 10, u"HH", {40, 40});
    const QImage image = Render(b.Finish(), 96, 96);
    int red = 0;
    for (int y = 0; y < 96; ++y) {
        for (int x = 0; x < 96; ++x) {
            const QRgb p = image.pixel(x, y);
            // The limits let in slightly blended pixels but no black or grey ones. The bold face,
            // 40 units high, has stems wide enough for plenty of solid red.
            red += (qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60) ? 1 : 0;
        }
    }
    EXPECT_GT(red, 100);
}

}  // namespace
}  // namespace pelagon::emf::testing
