#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include "platform/graphics/canvas.h"
#include "platform/metafile/metafile.h"
#include "report_preview/pr_preview.h"
#include "report_preview/preview_image.h"
#include "report_printer/pr_printer.h"
#include "test_support.h"

namespace pelagon {
namespace {

constexpr QRgb kBackground = qRgb(0x80, 0x80, 0x80);

// What the image draws, grabbed into a QImage of its size over a grey ground.
QImage Grab(const TPRPreviewImage& image) {
    QImage pixels(image.Width(), image.Height(), QImage::Format_RGB32);
    pixels.fill(kBackground);
    QPainter painter(&pixels);
    TCanvas canvas(&painter);
    image.DrawPageOn(canvas);
    painter.end();
    return pixels;
}

bool IsBlack(const QImage& pixels, int x, int y) {
    return pixels.pixel(x, y) == qRgb(0, 0, 0);
}

// Frame on columns 0 and 97 and rows 0 and 47; shadow on columns 98-99 from
// row 2 and rows 48-49 from column 2; the 2 x 2 corners outside both untouched.
void ExpectFrameAndShadow(const QImage& pixels, QRgb corner) {
    for (int y = 0; y <= 47; ++y) {
        EXPECT_TRUE(IsBlack(pixels, 0, y)) << "left, row " << y;
        EXPECT_TRUE(IsBlack(pixels, 97, y)) << "right, row " << y;
    }
    for (int x = 0; x <= 97; ++x) {
        EXPECT_TRUE(IsBlack(pixels, x, 0)) << "top, column " << x;
        EXPECT_TRUE(IsBlack(pixels, x, 47)) << "bottom, column " << x;
    }
    for (int y = 2; y <= 49; ++y) {
        EXPECT_TRUE(IsBlack(pixels, 98, y) && IsBlack(pixels, 99, y)) << "shadow, row " << y;
    }
    for (int x = 2; x <= 99; ++x) {
        EXPECT_TRUE(IsBlack(pixels, x, 48) && IsBlack(pixels, x, 49)) << "shadow, column " << x;
    }
    for (const auto& [x, y] : {std::pair{98, 0}, {99, 1}, {0, 48}, {1, 49}}) {
        EXPECT_EQ(pixels.pixel(x, y), corner) << x << "," << y;
    }
}

TEST(PreviewImage, NewImagePaintsNothing) {
    TPRPreviewImage image(nullptr);
    EXPECT_EQ(image.Width(), 100);
    EXPECT_EQ(image.Height(), 50);
    EXPECT_EQ(image.ShownPage(), 1);
    const QImage pixels = Grab(image);
    for (int y = 0; y < 50; ++y) {
        for (int x = 0; x < 100; ++x) {
            ASSERT_EQ(pixels.pixel(x, y), kBackground) << x << "," << y;
        }
    }
}

TEST(PreviewImage, EmptySheetInsideFrameAndShadow) {
    TPRPreviewImage image(nullptr);
    image.SetDesigning(true);  // open in a form designer
    const QImage pixels = Grab(image);
    ExpectFrameAndShadow(pixels, kBackground);
    // The white sheet fills the inside of the frame exactly.
    EXPECT_EQ(pixels.pixel(1, 1), qRgb(255, 255, 255));
    EXPECT_EQ(pixels.pixel(96, 46), qRgb(255, 255, 255));
}

TEST(PreviewImage, PagePictureShowsInsideTheFrame) {
    // A red page: the picture covers the whole image, the corners outside the sheet included.
    auto printer = RecordedPrinter(3, false, RGB(255, 0, 0));
    TPRPreviewImage image(nullptr);
    image.ReportPrinter = printer.get();
    image.LoadPage(1);
    ASSERT_TRUE(image.HasPage());
    const QImage pixels = Grab(image);
    ExpectFrameAndShadow(pixels, qRgb(255, 0, 0));
    EXPECT_EQ(pixels.pixel(50, 25), qRgb(255, 0, 0));
}

TEST(PreviewImage, PaintedInItsWindowTheFrameReachesAcrossTheWholeImage) {
    // On screen the image is painted into its window's backing store at its
    // offset inside the window: frame and picture must still reach its far edges.
    auto printer = RecordedPrinter(1, false, RGB(255, 0, 0));
    TPRPreview preview(nullptr);
    preview.SetWidth(500);
    preview.SetHeight(400);
    preview.BindPrinter(printer.get());
    preview.ChangeZoom(30);
    const TPRPreviewImage& image = *preview.PageImage();
    ASSERT_GT(image.Left(), 100);
    ASSERT_GT(image.Top(), 0);
    preview.Widget()->show();
    const QImage pixels = preview.Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QPoint origin = image.Widget()->mapTo(preview.Widget(), QPoint(0, 0));
    const int w = image.Width();
    const int h = image.Height();
    for (int x = 0; x <= w - 3; ++x) {
        ASSERT_TRUE(IsBlack(pixels, origin.x() + x, origin.y())) << "top, column " << x;
        ASSERT_TRUE(IsBlack(pixels, origin.x() + x, origin.y() + h - 3)) << "bottom, column " << x;
    }
    EXPECT_EQ(pixels.pixel(origin.x() + w - 4, origin.y() + h - 4), qRgb(255, 0, 0));
    preview.Widget()->hide();
}

TEST(PreviewImage, LoadPageHoldsOnePictureAndRefusesMissingPages) {
    auto printer = RecordedPrinter(3);
    TPRPreviewImage image(nullptr);
    image.LoadPage(5);  // no printer
    EXPECT_EQ(image.ShownPage(), 5);
    EXPECT_FALSE(image.HasPage());
    EXPECT_EQ(image.PageMetafile(), nullptr);

    image.ReportPrinter = printer.get();
    image.LoadPage(2);
    const TMetafile* first = image.PageMetafile();
    ASSERT_NE(first, nullptr);
    image.LoadPage(2);  // fetched anew
    EXPECT_NE(image.PageMetafile(), nullptr);
    for (int32_t missing : {0, -1, 4}) {
        image.LoadPage(missing);
        EXPECT_FALSE(image.HasPage()) << missing;
        EXPECT_EQ(image.PageMetafile(), nullptr);
    }
}

}  // namespace
}  // namespace pelagon
