#include "report_preview/zoom_arithmetic.h"

#include <gtest/gtest.h>

#include "report_printer/paper_tables.h"

namespace pelagon {
namespace {

const PaperRow& LetterRow() {
    return PaperDimensions[Letter - 1];
}

TEST(ZoomArithmetic, LetterSheetWithoutPrinterFollowsTheZoom) {
    struct Case {
        int32_t zoom;
        int32_t width;
        int32_t height;
    };
    // 215.9 x 279.4 pixels at zoom 100, rounded, plus the 4-pixel margin.
    for (const Case& c : {Case{100, 220, 283}, Case{2, 8, 10}, Case{2000, 4322, 5592}}) {
        SCOPED_TRACE(c.zoom);
        EXPECT_EQ(zoom::ImageExtentWithoutPrinter(LetterRow().Width, c.zoom), c.width);
        EXPECT_EQ(zoom::ImageExtentWithoutPrinter(LetterRow().Length, c.zoom), c.height);
    }
}

TEST(ZoomArithmetic, FitsRoundToNearestWithHalvesToEven) {
    struct Case {
        int32_t control;
        long double page;
        int32_t fill;
        int32_t zoom;
    };
    const Case cases[] = {
        {644, 794, 90, 73},   // page width of A4 at 96 ppi
        {644, 794, 95, 77},   // whole page, across
        {506, 1123, 95, 43},  // whole page, down
        {1, 2, 5, 2},         // exactly 2.5 goes to the even 2
        {3, 2, 5, 8},         // exactly 7.5 goes to the even 8
        {0, 794, 95, 0},      // a control of no size computes 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        EXPECT_EQ(zoom::FitZoom(c.control, c.page, c.fill), c.zoom);
    }
}

TEST(ZoomArithmetic, PageWithoutExtentHasNoFittingZoom) {
    EXPECT_EQ(zoom::FitZoom(644, 0.0L, 95), std::nullopt);
    EXPECT_EQ(zoom::FitZoom(0, 0.0L, 95), std::nullopt);
    // A quotient beyond 32 bits is no zoom either, and must not be cast.
    EXPECT_EQ(zoom::FitZoom(2147483647, 1e-9L, 95), std::nullopt);
}

TEST(ZoomArithmetic, RangeIsTwoToTwoThousand) {
    EXPECT_FALSE(zoom::InRange(1));
    EXPECT_TRUE(zoom::InRange(2));
    EXPECT_TRUE(zoom::InRange(2000));
    EXPECT_FALSE(zoom::InRange(2001));
    EXPECT_FALSE(zoom::InRange(0));
}

TEST(ZoomArithmetic, SmallerImageIsCentredDroppingTheOddPixel) {
    EXPECT_EQ(zoom::CentredOffset(644, 345), 149);
    EXPECT_EQ(zoom::CentredOffset(506, 487), 9);
    EXPECT_EQ(zoom::CentredOffset(100, 100), 0);
    EXPECT_EQ(zoom::CentredOffset(100, 300), 0);
    EXPECT_EQ(zoom::CentredOffset(0, 220), 0);
}

}  // namespace
}  // namespace pelagon
