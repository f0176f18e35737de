/*
 * Checks how a graphic control paints through its canvas, using one that frames itself in black
 * and can be told to fail. The fixture puts it in a shown window and runs the message loop, then
 * the tests grab its widget as an image and read pixels back. The canvas may have a painter only
 * during a paint, and an error raised there must wait for the message loop before it is shown.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include "../gui_test_support.h"
#include "platform/controls/graphic_control.h"
#include "platform/controls/win_control.h"
#include "platform/errors.h"
#include "platform/graphics/canvas.h"

namespace pelagon {
namespace {

// Draws a black frame on white, the way the page image does.
class FramedControl : public TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;
    int paints = 0;
    bool fail = false;

protected:
    void Paint() override {
        ++paints;
        ASSERT_NE(Canvas()->Painter(), nullptr);
        if (fail) {
            throw EReadError();
        }
        Canvas()->Brush().Color = clWhite;
        Canvas()->Pen().Color = clBlack;
        // At 100 x 50 this is Rectangle(0, 0, 98, 48). Right and bottom are exclusive, so the
        // frame's last column is 97 and its last row 47.
        Canvas()->Rectangle(0, 0, Width() - 2, Height() - 2);
    }
};

class GraphicControlTest : public ::testing::Test {
protected:
    GraphicControlTest() {
        parent_.SetBounds(0, 0, 200, 100);
        parent_.Widget()->show();
        image_.SetParent(&parent_);
        image_.SetBounds(10, 10, 100, 50);
        Application().ProcessMessages();  // the window is exposed
    }
    QImage Grab() { return image_.Widget()->grab().toImage(); }
    TWinControl parent_{nullptr};
    FramedControl image_{nullptr};
};

TEST_F(GraphicControlTest, PaintsOnItsOwnCanvasWhenItsParentPaints) {
    EXPECT_EQ(image_.Canvas()->Painter(), nullptr) << "no painter outside a paint";
    const QImage shot = Grab();
    ASSERT_EQ(shot.size(), QSize(100, 50));
    EXPECT_EQ(shot.pixelColor(0, 0), QColor(Qt::black));
    EXPECT_EQ(shot.pixelColor(97, 0), QColor(Qt::black));
    EXPECT_EQ(shot.pixelColor(0, 47), QColor(Qt::black));
    EXPECT_EQ(shot.pixelColor(50, 20), QColor(Qt::white));
    EXPECT_EQ(image_.Canvas()->Painter(), nullptr);
    const int before = image_.paints;
    image_.Repaint();
    EXPECT_EQ(image_.paints, before + 1) << "Repaint paints at once";
}

TEST_F(GraphicControlTest, AnErrorWhilePaintingIsShownAfterThePaint) {
    test::MessageBoxRecorder boxes;
    image_.fail = true;
    Grab();
    EXPECT_TRUE(boxes.shown.empty()) << "no box over a live painter";
    EXPECT_EQ(image_.Canvas()->Painter(), nullptr);
    // Cleared before the loop runs, since another paint in ProcessMessages would raise a second
    // error and exactly one box is expected.
    image_.fail = false;
    Application().ProcessMessages();
    EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"Stream read error"}));
}

}  // namespace
}  // namespace pelagon
