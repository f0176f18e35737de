/*
 * Checks that a scroll box derives its bar ranges from the extent of its child, and its positions
 * from the range less the visible view. The fixture nests a child in a box in a shown window, and
 * the tests resize, move, hide or scroll and read the bars back. Bars that appear take room from
 * the view, so position limits depend on the style's bar width.
 */
#include <gtest/gtest.h>

#include <QScrollBar>
#include <QStyle>
#include <QWidget>

#include "../gui_test_support.h"
#include "platform/controls/scroll_box.h"

namespace pelagon {
namespace {

class ScrollBoxTest : public ::testing::Test {
protected:
    ScrollBoxTest() {
        window_.SetBounds(0, 0, 500, 400);
        window_.Widget()->show();
        box_.SetParent(&window_);
        box_.SetBounds(0, 0, 204, 154);  // inside 200 x 150 within the 2-pixel border
        child_.SetParent(&box_);
    }
    TWinControl window_{nullptr};
    TScrollBox box_{nullptr};
    TWinControl child_{nullptr};
};

TEST_F(ScrollBoxTest, IsBorderedAndShowsNoBarsWhileTheChildrenFit) {
    // The range is the child's far edge: 149 + 50 = 199 across and 9 + 40 = 49 down, both inside
    // the 200 x 150 view.
    child_.SetBounds(149, 9, 50, 40);
    EXPECT_EQ(box_.ClientWidth(), 200);
    EXPECT_EQ(box_.ClientHeight(), 150);
    EXPECT_EQ(box_.HorzScrollBar()->Range(), 199);
    EXPECT_EQ(box_.VertScrollBar()->Range(), 49);
    EXPECT_FALSE(box_.HorzScrollBar()->Visible());
    EXPECT_FALSE(box_.VertScrollBar()->Visible());
    // A child keeps its place when it is smaller than the view.
    EXPECT_EQ(child_.Widget()->mapTo(box_.Widget(), QPoint(0, 0)), QPoint(151, 11));
}

TEST_F(ScrollBoxTest, RangesFollowTheChildrenAsTheyGrowMoveAndHide) {
    child_.SetBounds(0, 0, 798, 1127);
    Application().ProcessMessages();  // Qt shows the bars on the next turn
    EXPECT_EQ(box_.HorzScrollBar()->Range(), 798);
    EXPECT_EQ(box_.VertScrollBar()->Range(), 1127);
    EXPECT_TRUE(box_.HorzScrollBar()->Visible());
    EXPECT_TRUE(box_.VertScrollBar()->Visible());
    box_.VertScrollBar()->SetPosition(5000);
    const int bar = box_.Widget()->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // The horizontal bar shortens the view, so the last position is the range less what is left.
    // With a bar of 16 that would be 1127 - 134 = 993.
    EXPECT_EQ(box_.VertScrollBar()->Position(), 1127 - (150 - bar)) << "clamped to the range";

    child_.SetLeft(100);
    EXPECT_EQ(box_.HorzScrollBar()->Range(), 898);
    child_.SetBounds(0, 0, 220, 283);
    EXPECT_EQ(box_.VertScrollBar()->Range(), 283);
    // The old position lies beyond the shrunken range and must be pulled back. A width of 220
    // still exceeds 200, so the horizontal bar keeps its share of the height.
    EXPECT_EQ(box_.VertScrollBar()->Position(), 283 - (150 - bar));

    child_.SetVisible(false);
    Application().ProcessMessages();
    EXPECT_EQ(box_.HorzScrollBar()->Range(), 0);
    EXPECT_EQ(box_.VertScrollBar()->Position(), 0);
    EXPECT_FALSE(box_.VertScrollBar()->Visible());
}

TEST_F(ScrollBoxTest, TrackingIsOffUntilTurnedOn) {
    EXPECT_FALSE(box_.HorzScrollBar()->Tracking());
    EXPECT_FALSE(box_.VertScrollBar()->Tracking());
    box_.HorzScrollBar()->SetTracking(true);
    box_.VertScrollBar()->SetTracking(true);
    EXPECT_TRUE(box_.HorzScrollBar()->Tracking());
    EXPECT_TRUE(box_.VertScrollBar()->Tracking());
}

TEST_F(ScrollBoxTest, ScrollingMovesTheViewAndNotTheChildsPlace) {
    child_.SetBounds(0, 0, 798, 1127);
    box_.HorzScrollBar()->SetPosition(30);
    box_.VertScrollBar()->SetPosition(40);
    EXPECT_EQ(child_.Left(), 0);
    EXPECT_EQ(child_.Top(), 0);
    // The 2 is the border; only the widget's place on screen shifts, here to (-28, -38).
    EXPECT_EQ(child_.Widget()->mapTo(box_.Widget(), QPoint(0, 0)), QPoint(2 - 30, 2 - 40));
}

}  // namespace
}  // namespace pelagon
