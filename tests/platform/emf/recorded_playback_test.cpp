// Recorded pages played back by the EMF engine land on the pixels that the
// painting canvas gives for the same drawing.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <functional>

#include "../emf_support/emf_test_support.h"
#include "platform/emf/emf_playback.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/metafile_canvas.h"
#include "platform/metafile/metafile.h"

namespace pelagon {
namespace {

using Drawing = std::function<void(TCanvas&)>;

// Gives the reference image: the drawing goes straight through a canvas onto white, with no
// metafile between.
QImage Painted(int w, int h, const Drawing& draw) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    TCanvas canvas(&painter);
    draw(canvas);
    return image;
}

// Records the drawing into a page of w x h, then stretches that page over the same w x h through
// Painted. Both images thus share background and canvas, and a difference comes from recording or
// playback.
QImage Played(int w, int h, const Drawing& draw) {
    TMetafile page;
    page.SetWidth(w);
    page.SetHeight(h);
    {
        // The block ends the recorder's life before the page is played.
        TMetafileCanvas recorder(page, nullptr);
        draw(recorder);
    }
    return Painted(w, h, [&](TCanvas& c) { c.StretchDraw(Rect(0, 0, w, h), &page); });
}

// Counts pixels where red, green or blue differs by more than the tolerance; alpha is ignored. The
// loops follow the size of a, so b must be at least as large.
int Differences(const QImage& a, const QImage& b, int tolerance) {
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > tolerance ||
                std::abs(qGreen(p) - qGreen(q)) > tolerance ||
                std::abs(qBlue(p) - qBlue(q)) > tolerance) {
                // Only the first six differences are printed, but counting goes on.
                if (++count <= 6) {
                    ADD_FAILURE() << x << "," << y << " painted " << std::hex << p << " played "
                                  << q;
                }
            }
        }
    }
    return count;
}

TEST(RecordedPlayback, ShapesPlayBackOnTheirPixels) {
    struct Case {
        const char* name;
        Drawing draw;
    };
    const Case cases[] = {
        {"rectangle",
         [](TCanvas& c) {
             c.Pen().Color = RGB(200, 0, 0);
             c.Brush().Color = RGB(0, 0, 220);
             c.Rectangle(5, 6, 60, 40);
         }},
        {"fill",
         [](TCanvas& c) {
             c.Brush().Color = RGB(0, 160, 0);
             c.FillRect(Rect(3, 4, 70, 9));
         }},
        {"lines",
         [](TCanvas& c) {
             // The frame runs down, right, up and left. Each segment leaves out its end pixel,
             // which the next one draws as its start; the last ends on (0, 0), where the first
             // began.
             c.MoveTo(0, 0);
             c.LineTo(0, 47);
             c.LineTo(97, 47);
             c.LineTo(97, 0);
             c.LineTo(0, 0);
             c.MoveTo(10, 20);
             c.LineTo(80, 20);
         }},
        {"frame and shadow",
         [](TCanvas& c) {
             c.Brush().Color = clBlack;
             // The right and bottom edges are exclusive, so the strips fill columns 98 and 99 and
             // rows 48 and 49, the far edge of the picture, where a small scale error shows first.
             c.FillRect(Rect(98, 2, 100, 50));
             c.FillRect(Rect(2, 48, 100, 50));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Differences(Painted(100, 50, c.draw), Played(100, 50, c.draw), 0), 0);
    }
}

TEST(RecordedPlayback, TextPlaysBackWhereItWasDrawn) {
    const Drawing draw = [](TCanvas& c) {
        c.Font().Name = "Arial";
        c.Font().Height = -18;
        c.TextOut(10, 10, QStringLiteral("Pelagon report 1234"));
        // Changes the face between two texts, so the recording must carry the new font to the
        // second line.
        c.Font().Name = "Times New Roman";
        c.TextOut(10, 40, QStringLiteral("Second line of text"));
    };
    const QImage painted = Painted(260, 70, draw), played = Played(260, 70, draw);
    int inked = 0;
    for (int y = 0; y < 70; ++y) {
        for (int x = 0; x < 260; ++x) {
            inked += qGray(painted.pixel(x, y)) < 128;
        }
    }
    // Two blank images would also match, so there must first be enough dark pixels in the
    // reference.
    ASSERT_GT(inked, 200);
    EXPECT_LT(Differences(painted, played, 96), inked / 10)
        << "the glyphs stand where the canvas drew them";
}

TEST(RecordedPlayback, EmbeddedPictureIsStretchedOntoItsRectangle) {
    TMetafile inner;
    inner.SetWidth(40);
    inner.SetHeight(20);
    {
        TMetafileCanvas c(inner, nullptr);
        c.Brush().Color = RGB(0, 0, 255);
        c.Pen().Style = TPenStyle::psClear;
        // With the clear pen the last column and row are left out, so 41 x 21 covers the 40 x 20
        // picture.
        c.Rectangle(0, 0, 41, 21);
    }
    const QImage image =
        Played(100, 60, [&](TCanvas& c) { c.StretchDraw(Rect(10, 10, 90, 50), &inner); });
    // The 40 x 20 picture is doubled to columns 10 to 89 and rows 10 to 49. The blue probes lie at
    // the centre and just inside two opposite corners, the white ones outside the rectangle.
    EXPECT_EQ(image.pixel(50, 30), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(12, 12), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(87, 47), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(5, 5), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(94, 30), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(50, 55), qRgb(255, 255, 255));
}

}  // namespace
}  // namespace pelagon
