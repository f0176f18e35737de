/*
 * Tests how controls turn Qt events into their own handlers and how bounds, alignment, hints and
 * visibility behave. A fixture shows a window with one child whose mouse handlers write to a log;
 * tests send made-up Qt events to the child's widget and compare the log. The remaining tests
 * change properties and read them back from the control, from the Qt widget beneath it, or from
 * both. Events are sent directly, so their handlers have finished when the send returns.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QWidget>
#include <string>
#include <vector>

#include "../gui_test_support.h"
#include "platform/controls/win_control.h"
#include "platform/errors.h"

namespace pelagon {
namespace {

// The point is relative to the widget, and the global position is worked out from it so that the
// two agree. The button is the one that changed, while the buttons are those still down
// afterwards, which is why a release passes none.
void SendMouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButton button,
               Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), button, buttons,
                      modifiers);
    QApplication::sendEvent(widget, &event);
}

class ControlTest : public ::testing::Test {
protected:
    // The child is 100 by 50, which decides what counts as inside: 7,8 is within it and 150,6 is
    // not.
    ControlTest() {
        window_.SetBounds(0, 0, 400, 300);
        window_.Widget()->show();
        child_.SetParent(&window_);
        child_.SetBounds(10, 20, 100, 50);
        child_.OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
            Log(s, "down", b, sh, x, y);
        };
        child_.OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
            Log(s, "up", b, sh, x, y);
        };
        child_.OnClick = [this](TObject* s) { Log(s, "click", mbLeft, {}, 0, 0); };
        child_.OnDblClick = [this](TObject* s) { Log(s, "dblclick", mbLeft, {}, 0, 0); };
    }

    void Log(TObject* sender, const char* what, TMouseButton button, TShiftState shift, int x,
             int y) {
        EXPECT_EQ(sender, &child_);
        std::string entry = what;
        // Click handlers receive no button or position, so their entries stay a bare word and the
        // placeholders passed for them are not logged.
        if (entry == "down" || entry == "up") {
            entry += button == mbLeft ? " left" : " right";
            entry += shift.Contains(ssShift) ? "+shift" : "";
            entry += shift.Contains(ssDouble) ? "+double" : "";
            entry += " " + std::to_string(x) + "," + std::to_string(y);
        }
        log_.push_back(entry);
    }

    // Declared before the child, so it is destroyed after it. A parent deletes the children it
    // still has, and this child is a member that must not be deleted that way.
    TWinControl window_{nullptr};
    TWinControl child_{nullptr};
    std::vector<std::string> log_;
};

TEST_F(ControlTest, APressAndReleaseInsideMakeAClickBetweenDownAndUp) {
    QWidget* w = child_.Widget();
    SendMouse(w, QEvent::MouseButtonPress, {5, 6}, Qt::LeftButton, Qt::LeftButton,
              Qt::ShiftModifier);
    SendMouse(w, QEvent::MouseButtonRelease, {7, 8}, Qt::LeftButton, Qt::NoButton);
    SendMouse(w, QEvent::MouseButtonDblClick, {7, 8}, Qt::LeftButton, Qt::LeftButton);
    SendMouse(w, QEvent::MouseButtonRelease, {7, 8}, Qt::LeftButton, Qt::NoButton);
    // The click is reported before the release that causes it. The second press arrives as a
    // double-click event and gives "dblclick" first, then a press marked double; its release makes
    // no further click.
    EXPECT_EQ(log_, (std::vector<std::string>{"down left+shift 5,6", "click", "up left 7,8",
                                              "dblclick", "down left+double 7,8", "up left 7,8"}));
}

TEST_F(ControlTest, AReleaseOutsideOrWithTheRightButtonMakesNoClick) {
    QWidget* w = child_.Widget();
    SendMouse(w, QEvent::MouseButtonPress, {5, 6}, Qt::LeftButton, Qt::LeftButton);
    // x = 150 is beyond the child's width of 100, so the release is still reported but the click
    // is not.
    SendMouse(w, QEvent::MouseButtonRelease, {150, 6}, Qt::LeftButton, Qt::NoButton);
    SendMouse(w, QEvent::MouseButtonPress, {5, 6}, Qt::RightButton, Qt::RightButton);
    SendMouse(w, QEvent::MouseButtonRelease, {5, 6}, Qt::RightButton, Qt::NoButton);
    EXPECT_EQ(log_, (std::vector<std::string>{"down left 5,6", "up left 150,6", "down right 5,6",
                                              "up right 5,6"}));
}

TEST_F(ControlTest, AHandlerErrorFromQtIsShownAndGoesNoFurther) {
    test::MessageBoxRecorder boxes;
    // Replaces the logging handler. An exception must not travel through Qt's event delivery, so
    // it has to end as a message box before the send returns.
    child_.OnClick = [](TObject*) { throw Exception("Printer index out of range"); };
    QWidget* w = child_.Widget();
    SendMouse(w, QEvent::MouseButtonPress, {5, 6}, Qt::LeftButton, Qt::LeftButton);
    SendMouse(w, QEvent::MouseButtonRelease, {5, 6}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"Printer index out of range"}));
}

TEST_F(ControlTest, OnResizeRunsOncePerSizeChangeWhoeverMakesIt) {
    int resizes = 0;
    child_.OnResize = [&](TObject*) { ++resizes; };
    child_.SetLeft(30);
    EXPECT_EQ(resizes, 0) << "a move is no resize";
    child_.SetWidth(120);
    EXPECT_EQ(resizes, 1);
    // The right and bottom edges are position plus size: 30 + 120 = 150 and 20 + 50 = 70.
    EXPECT_EQ(child_.BoundsRect(), Rect(30, 20, 150, 70));
    child_.Widget()->resize(90, 40);  // as a Qt layout or the user would
    EXPECT_EQ(resizes, 2);
    EXPECT_EQ(child_.Width(), 90);
    // These are the bounds the control already has, so the handler does not run again.
    child_.SetBounds(30, 20, 90, 40);
    EXPECT_EQ(resizes, 2);
}

TEST_F(ControlTest, AlignedChildrenShareTheClientAreaAndFollowItsSize) {
    // Declared before its children, which are therefore destroyed first and leave it before it
    // goes.
    TWinControl panel(nullptr);
    panel.SetParent(&window_);
    panel.SetBounds(0, 0, 400, 300);
    TWinControl top(nullptr), bottom(nullptr), client(nullptr);
    for (TWinControl* c : {&top, &bottom, &client}) {
        c->SetParent(&panel);
    }
    top.SetHeight(26);
    top.SetAlign(alTop);
    bottom.SetHeight(19);
    bottom.SetAlign(alBottom);
    client.SetAlign(alClient);
    // Top and bottom keep their heights and take the full width: the bottom starts at 300 - 19 =
    // 281, and the client fills what is left from 26 to 281.
    EXPECT_EQ(top.BoundsRect(), Rect(0, 0, 400, 26));
    EXPECT_EQ(bottom.BoundsRect(), Rect(0, 281, 400, 300));
    EXPECT_EQ(client.BoundsRect(), Rect(0, 26, 400, 281));
    // Only the panel is resized. The children follow, with the bottom now at 579 - 19 = 560.
    panel.SetBounds(0, 0, 652, 579);
    EXPECT_EQ(bottom.BoundsRect(), Rect(0, 560, 652, 579));
    EXPECT_EQ(client.BoundsRect(), Rect(0, 26, 652, 560));
    // A hidden control gives up its strip, so the client reaches down to 579.
    bottom.SetVisible(false);
    EXPECT_EQ(client.BoundsRect(), Rect(0, 26, 652, 579));
}

TEST_F(ControlTest, HintsShowOnlyWhereShowHintHoldsByDefaultFromTheParent) {
    // The text reaches the widget even while hints are off; whether it shows is decided when the
    // tooltip event arrives.
    child_.SetHint("Imprimir");
    EXPECT_EQ(child_.Widget()->toolTip().toStdString(), "Imprimir");
    // True only if the tooltip event was handled while hints are off for the child.
    auto eaten = [&] {
        QHelpEvent help(QEvent::ToolTip, {1, 1}, child_.Widget()->mapToGlobal(QPoint(1, 1)));
        // An event filter that eats the event makes sendEvent report it handled.
        return QApplication::sendEvent(child_.Widget(), &help) && !child_.ShowHint();
    };
    EXPECT_FALSE(child_.ShowHint());
    EXPECT_TRUE(eaten());
    window_.SetShowHint(true);
    EXPECT_TRUE(child_.ShowHint());
    // Setting the child's own value cuts the link to the parent, so it stays off although the
    // window has hints on.
    child_.SetShowHint(false);
    EXPECT_FALSE(child_.ShowHint());
    EXPECT_FALSE(child_.ParentShowHint());
}

TEST_F(ControlTest, VisibleIsTheControlsOwnFlag) {
    TWinControl orphan(nullptr);
    EXPECT_TRUE(orphan.Visible());
    EXPECT_FALSE(orphan.Widget()->isVisible()) << "a control without parent is never a window";
    // The window is already shown by the fixture, so gaining it as parent makes the widget visible
    // without a further call.
    orphan.SetParent(&window_);
    EXPECT_TRUE(orphan.Widget()->isVisible());
    orphan.SetVisible(false);
    EXPECT_FALSE(orphan.Widget()->isVisible());
    // A control cannot be its own parent; the attempt raises.
    EXPECT_THROW(window_.SetParent(&window_), Exception);
}

}  // namespace
}  // namespace pelagon
