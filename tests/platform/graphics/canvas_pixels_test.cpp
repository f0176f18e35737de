/*
 * Draws with TCanvas into small images and checks which pixels each operation touches: outlines,
 * fills, wide and dotted pens, lines, polygons, ellipses and text. A Surface joins a white image,
 * a painter and a canvas; a test first does its drawing and then reads, since the first read ends
 * the painter. Where the result is exact, a function of x and y states the colour expected at each
 * position and the whole image is compared with it. For ellipses and text only the limits and a
 * few chosen points are checked.
 */
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <cstdlib>
#include <functional>
#include <string>

#include "platform/graphics/canvas.h"
#include "platform/graphics/font_mapping.h"

namespace pelagon {
namespace {

constexpr TColor kRed = RGB(200, 10, 20);
constexpr TColor kBlue = RGB(5, 40, 230);

// A white image and a canvas on it; the painter ends before pixels are read.
class Surface {
public:
    Surface(int w, int h) : image_(w, h, QImage::Format_RGB32) {
        image_.fill(Qt::white);
        painter_.begin(&image_);
        canvas_.SetPainter(&painter_);
    }
    TCanvas& Canvas() { return canvas_; }
    // Ends the painter on the first call and is harmless when repeated. Drawing has to be finished
    // by then, because the canvas keeps pointing at the ended painter.
    const QImage& Done() {
        if (painter_.isActive()) {
            painter_.end();
        }
        return image_;
    }
    // Rebuilt from the three channels, since QRgb also carries alpha and orders its bytes
    // differently from TColor.
    TColor At(int x, int y) {
        const QRgb p = Done().pixel(x, y);
        return RGB(qRed(p), qGreen(p), qBlue(p));
    }

private:
    // Declared before the painter, so that the painter is destroyed first, while its image still
    // exists.
    QImage image_;
    QPainter painter_;
    TCanvas canvas_;
};

// Compares every pixel with what expected says it must be; reports the first misses.
void ExpectPixels(Surface& s, const std::function<TColor(int, int)>& expected) {
    const QImage& image = s.Done();
    int misses = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const TColor want = expected(x, y);
            const TColor got = s.At(x, y);
            // Each wrong pixel is counted, but only the first five are printed: 40 misses give
            // five messages and then the total of 40 below.
            if (got != want && ++misses <= 5) {
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << got
                              << ", expected " << want;
            }
        }
    }
    EXPECT_EQ(misses, 0);
}

// Left and top belong to the box, right and bottom do not: 3, 4, 9, 7 covers x from 3 to 8 and y
// from 4 to 6.
bool Inside(int x, int y, int l, int t, int r, int b) {
    return x >= l && x < r && y >= t && y < b;
}

TEST(CanvasPixels, RectangleOutlineIsInsideAndRightBottomExclusive) {
    Surface s(20, 16);
    s.Canvas().Pen().Color = kRed;
    s.Canvas().Brush().Color = kBlue;
    s.Canvas().Rectangle(2, 3, 10, 8);
    // Rectangle(2, 3, 10, 8) ends at column 9 and row 7; the red edge is one pixel wide, which
    // leaves x 3 to 8 and y 4 to 6 for the brush.
    ExpectPixels(s, [](int x, int y) {
        if (Inside(x, y, 3, 4, 9, 7)) {
            return kBlue;
        }
        return Inside(x, y, 2, 3, 10, 8) ? kRed : clWhite;
    });
}

TEST(CanvasPixels, ReversedRectangleCoversTheSamePixels) {
    Surface a(20, 16), b(20, 16);
    a.Canvas().Rectangle(2, 3, 10, 8);
    b.Canvas().Rectangle(10, 8, 2, 3);
    EXPECT_EQ(a.Done(), b.Done());
}

TEST(CanvasPixels, RectangleWithoutPenFillsOneLessRightAndBelow) {
    Surface s(12, 12);
    s.Canvas().Pen().Style = TPenStyle::psClear;
    s.Canvas().Brush().Color = kBlue;
    s.Canvas().Rectangle(1, 2, 6, 9);
    // Without a pen the right and bottom limits drop by one, from 6 to 5 and from 9 to 8, so the
    // fill covers x 1 to 4 and y 2 to 7.
    ExpectPixels(s, [](int x, int y) { return Inside(x, y, 1, 2, 5, 8) ? kBlue : clWhite; });
}

TEST(CanvasPixels, WidePensCentreOnTheOutlineOrStayInsideTheFrame) {
    struct Case {
        TPenStyle style;
        int outerL, outerT, outerR, outerB;  // the outline's outer edge
    };
    // Width 3 on the box (5, 5, 15, 13): centred bands reach one pixel out.
    const Case cases[] = {{TPenStyle::psSolid, 4, 4, 16, 14},
                          {TPenStyle::psInsideFrame, 5, 5, 15, 13}};
    for (const Case& c : cases) {
        Surface s(20, 18);
        s.Canvas().Pen() = TPen{kRed, 3, c.style};
        s.Canvas().Brush().Color = kBlue;
        s.Canvas().Rectangle(5, 5, 15, 13);
        SCOPED_TRACE(static_cast<int>(c.style));
        ExpectPixels(s, [&](int x, int y) {
            if (!Inside(x, y, c.outerL, c.outerT, c.outerR, c.outerB)) {
                return clWhite;
            }
            // The band is three wide inwards from the outer edge. For the solid pen it covers
            // columns 4 to 6 and 13 to 15, leaving 7 to 12 blue; for the inside frame pen 5 to 7
            // and 12 to 14, leaving 8 to 11.
            return Inside(x, y, c.outerL + 3, c.outerT + 3, c.outerR - 3, c.outerB - 3) ? kBlue
                                                                                        : kRed;
        });
    }
}

TEST(CanvasPixels, LinesCoverTheirStartAndNotTheirEnd) {
    struct Case {
        TPoint from, to;
    };
    // Both directions along each axis, an exact diagonal, a shallow and a steep slope, and a line
    // of no length.
    const Case cases[] = {
        {{2, 5}, {12, 5}},  {{12, 6}, {2, 6}}, {{4, 1}, {4, 11}}, {{5, 11}, {5, 1}},
        {{1, 1}, {11, 11}}, {{13, 2}, {3, 7}}, {{2, 10}, {6, 1}}, {{7, 7}, {7, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.from.X << "," << c.from.Y << ") to (" << c.to.X
                                        << "," << c.to.Y << ")");
        Surface s(16, 14);
        s.Canvas().Pen().Color = kRed;
        s.Canvas().MoveTo(c.from.X, c.from.Y);
        s.Canvas().LineTo(c.to.X, c.to.Y);
        EXPECT_EQ(s.Canvas().PenPos(), c.to);
        // From (13, 2) to (3, 7) the distances are 10 and 5, so the line has 10 pixels.
        const int length = std::max(std::abs(c.to.X - c.from.X), std::abs(c.to.Y - c.from.Y));
        int count = 0;
        for (int y = 0; y < 14; ++y) {
            for (int x = 0; x < 16; ++x) {
                count += s.At(x, y) == kRed;
            }
        }
        EXPECT_EQ(count, length) << "one pixel per step along the major axis";
        EXPECT_EQ(s.At(c.to.X, c.to.Y), clWhite);
        // A line of no length draws nothing, so its start stays white as well.
        if (length > 0) {
            EXPECT_EQ(s.At(c.from.X, c.from.Y), kRed);
        }
    }
}

// The frame a page image draws: four lines back to the start close the outline
// of (0, 0) to (W - 3, H - 3), both corners included, each pixel once.
TEST(CanvasPixels, ClosedLinePathCoversEveryCornerOfTheFrame) {
    const int w = 100, h = 50;
    Surface s(w, h);
    TCanvas& c = s.Canvas();
    // Each line leaves out its end point, which the next line draws as its start; the last one
    // needs no successor because (0, 0) was drawn by the first.
    c.MoveTo(0, 0);
    c.LineTo(0, h - 3);
    c.LineTo(w - 3, h - 3);
    c.LineTo(w - 3, 0);
    c.LineTo(0, 0);
    ExpectPixels(s, [&](int x, int y) {
        // Columns 0 and 97 run down to row 47 with their corners; rows 0 and 47 fill in the
        // columns between them.
        const bool onFrame =
            (x == 0 || x == w - 3) ? y <= h - 3 : (y == 0 || y == h - 3) && x < w - 3;
        return onFrame ? clBlack : clWhite;
    });
}

TEST(CanvasPixels, FillRectUsesTheBrushOnlyAndNothingWhenClear) {
    Surface s(12, 12);
    s.Canvas().Pen().Color = kRed;
    s.Canvas().Brush().Color = kBlue;
    s.Canvas().FillRect(Rect(2, 3, 7, 5));
    s.Canvas().Brush().Style = TBrushStyle::bsClear;
    // Covers the whole image, so any paint from a clear brush would also wipe out the blue box.
    s.Canvas().FillRect(Rect(0, 0, 12, 12));
    s.Canvas().Rectangle(8, 8, 11, 11);  // a clear brush leaves the inside alone
    ExpectPixels(s, [](int x, int y) {
        if (Inside(x, y, 2, 3, 7, 5)) {
            return kBlue;
        }
        // The last rectangle is three pixels square, so (9, 9) is its only inner pixel and must
        // stay white.
        return Inside(x, y, 8, 8, 11, 11) && !(x == 9 && y == 9) ? kRed : clWhite;
    });
}

TEST(CanvasPixels, DottedPenFollowsItsPatternAcrossAFigure) {
    Surface s(20, 4);
    s.Canvas().Pen().Style = TPenStyle::psDot;  // three on, three off
    const TPoint points[] = {{0, 1}, {7, 1}, {14, 1}};
    s.Canvas().Polyline(points);
    for (int x = 0; x < 20; ++x) {
        // The pattern runs on through the middle point at x = 7: pixels 6 to 8 are on and 9 to 11
        // off. Starting afresh at 7 would wrongly turn 9 on. The end at 14 is left out as for a
        // single line.
        const bool on = x < 14 && (x / 3) % 2 == 0;
        EXPECT_EQ(s.At(x, 1), on ? clBlack : clWhite) << "x = " << x;
    }
}

// Only the visible steps are walked: a line across the whole coordinate range
// draws at once, with the pixels and the dash phase of the whole line.
TEST(CanvasPixels, FarAwayEndPointsKeepTheLinesPixelsAndDashes) {
    Surface s(24, 24);
    TCanvas& c = s.Canvas();
    c.MoveTo(-2000000000, 3);
    // The distance is 4,000,000,000 pixels, more than a signed 32-bit integer holds, so the step
    // arithmetic has to be wider than the coordinates.
    c.LineTo(2000000000, 3);
    c.MoveTo(-1000000000, -1000000000);
    c.LineTo(1000000000, 1000000000);
    c.Pen().Style = TPenStyle::psDot;
    c.MoveTo(-300, 20);  // 300 pixels, 50 whole periods, before the image
    c.LineTo(2000000000, 20);
    ExpectPixels(s, [](int x, int y) {
        const bool on = y == 3 || x == y || (y == 20 && (x / 3) % 2 == 0);
        return on ? clBlack : clWhite;
    });
}

TEST(CanvasPixels, PolygonFillsInsideAndOutlinesEveryEdge) {
    Surface s(12, 12);
    s.Canvas().Pen().Color = kRed;
    s.Canvas().Brush().Color = kBlue;
    const TPoint box[] = {{1, 1}, {8, 1}, {8, 6}, {1, 6}};
    s.Canvas().Polygon(box);
    ExpectPixels(s, [](int x, int y) {
        // Polygon corners belong to the figure, unlike Rectangle's right and bottom: the outline
        // includes column 8 and row 6, and the brush gets x 2 to 7 and y 2 to 5.
        if (Inside(x, y, 2, 2, 8, 6)) {
            return kBlue;
        }
        return Inside(x, y, 1, 1, 9, 7) ? kRed : clWhite;
    });
}

TEST(CanvasPixels, EllipseStaysInsideItsBox) {
    Surface s(30, 30);
    s.Canvas().Pen().Color = kRed;
    s.Canvas().Brush().Color = kBlue;
    s.Canvas().Ellipse(5, 6, 25, 20);
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 30; ++x) {
            if (!Inside(x, y, 5, 6, 25, 20)) {
                ASSERT_EQ(s.At(x, y), clWhite) << x << "," << y;
            }
        }
    }
    // (15, 13) is the middle of the box; the two points after it lie where the outline touches the
    // box's top and left sides.
    EXPECT_EQ(s.At(15, 13), kBlue);
    EXPECT_EQ(s.At(15, 6), kRed) << "top of the outline";
    EXPECT_EQ(s.At(5, 13), kRed) << "left of the outline";
}

TEST(CanvasPixels, TextStartsAtTheTopLeftOfItsCell) {
    Surface s(120, 40);
    TCanvas& c = s.Canvas();
    c.Font().Height = -20;
    c.Font().Color = kRed;
    c.TextOut(10, 8, QStringLiteral("HHHH"));
    // The expected cell is measured with Arial at the same height, while the canvas keeps its
    // default font name, so the check relies on both mapping to the same font.
    const QFont font = CreateMappedFont({QStringLiteral("Arial"), -20});
    const TFontCell cell = FontCell(font);
    const int width = static_cast<int>(QFontMetricsF(font).horizontalAdvance("HHHH"));
    int inked = 0;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 120; ++x) {
            // Smoothed edges blend the red with white, so anything other than white counts as ink.
            if (s.At(x, y) != clWhite) {
                ++inked;
                // The width and the cell height are cut down to whole pixels, and the extra 1
                // makes up for the lost fraction.
                ASSERT_TRUE(Inside(x, y, 10, 8, 10 + width + 1,
                                   8 + static_cast<int>(cell.Ascent + cell.Descent) + 1))
                    << x << "," << y;
            }
        }
    }
    EXPECT_GT(inked, 40);
    // Two pixels in from the cell's left edge and three above the baseline.
    EXPECT_NE(s.At(12, 8 + static_cast<int>(cell.Ascent) - 3), clWhite)
        << "the stem of the first H stands on the baseline";
}

TEST(CanvasPixels, WithoutAPainterNothingIsDrawnButThePenMoves) {
    TCanvas c;
    c.MoveTo(3, 4);
    c.LineTo(9, 9);
    c.Rectangle(0, 0, 5, 5);
    c.FillRect(Rect(0, 0, 5, 5));
    c.TextOut(1, 1, QStringLiteral("x"));
    c.StretchDraw(Rect(0, 0, 5, 5), nullptr);
    // Only MoveTo and LineTo move the pen position; the rectangle, fill, text and picture calls
    // after them leave it at (9, 9).
    EXPECT_EQ(c.PenPos(), (TPoint{9, 9}));
}

}  // namespace
}  // namespace pelagon
