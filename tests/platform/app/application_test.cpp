/*
 * Tests how the application object handles messages, ends its loop and reports errors. Errors are
 * raised inside guarded bodies or passed in directly, and a recorder collects the resulting
 * message boxes for comparison. The loop tests post messages to a control's handle and watch its
 * handler while the application takes them from the queue. The application object is shared by the
 * tests, so the fixture puts its title and terminated state back after each one.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTimer>
#include <stdexcept>
#include <string>
#include <vector>

#include "../gui_test_support.h"
#include "platform/app/application.h"
#include "platform/app/guard.h"
#include "platform/controls/win_control.h"
#include "platform/errors.h"

namespace pelagon {
namespace {

class ApplicationTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedTitle_ = Application().Title();
        Application().SetTitle("Pelagon");
    }
    void TearDown() override {
        // Pending messages are handled before the flag is cleared, because a quit request among
        // them could set it again for the next test.
        Application().ProcessMessages();
        Application().ClearTerminated();
        Application().SetTitle(savedTitle_);
    }
    test::MessageBoxRecorder boxes_;

private:
    std::string savedTitle_;
};

struct Thrown {
    const char* name;
    // A plain function pointer is enough, as the lambdas in the table capture nothing.
    void (*raise)();
    const char* text;
};

TEST_F(ApplicationTest, TheGuardShowsWhatABodyRaisesAndLetsNothingOut) {
    const Thrown cases[] = {
        {"platform error", [] { throw EFOpenError("Cannot open file \"x\". No such file"); },
         "Cannot open file \"x\". No such file"},
        {"std::exception", [] { throw std::out_of_range("index 9"); }, "index 9"},
        {"anything else", [] { throw 7; }, "Unknown exception"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boxes_.shown.clear();
        // Starts as true so that the false expected below can only come from the guard.
        bool ok = true;
        EXPECT_NO_THROW(ok = Guarded(c.raise));
        EXPECT_FALSE(ok);
        ASSERT_EQ(boxes_.shown.size(), 1u);
        EXPECT_EQ(boxes_.shown[0].Text, c.text);
        EXPECT_EQ(boxes_.shown[0].Caption, "Pelagon");
        EXPECT_EQ(boxes_.shown[0].Kind, TMessageBoxKind::Error);
    }
    boxes_.shown.clear();
    EXPECT_TRUE(Guarded([] {}));
    EXPECT_TRUE(boxes_.shown.empty());
}

TEST_F(ApplicationTest, AnErrorMetWhilePaintingIsShownOnTheNextTurn) {
    // With Later the box is put off until messages are processed, so nothing is shown when the
    // guard returns.
    Guarded([] { throw EReadError(); }, TGuardReport::Later);
    EXPECT_TRUE(boxes_.shown.empty());
    Application().ProcessMessages();
    EXPECT_EQ(boxes_.Texts(), (std::vector<std::string>{"Stream read error"}));
}

TEST_F(ApplicationTest, HandleMessageHandlesWhatIsPendingWithoutWaiting) {
    TWinControl control(nullptr);
    int handled = 0;
    control.SetMessageHandler(WM_USER, [&](TMessage&) { ++handled; });
    // Posted before the call, so a single HandleMessage finds it in the queue.
    PostMessageA(control.Handle(), WM_USER, 0, 0);
    Application().HandleMessage();
    EXPECT_EQ(handled, 1);
}

TEST_F(ApplicationTest, HandleMessageWaitsForAMessageThatComesLater) {
    TWinControl control(nullptr);
    bool arrived = false;
    control.SetMessageHandler(WM_USER, [&](TMessage&) { arrived = true; });
    // The handle is taken now and copied into the timer's lambda, which runs from inside the loop
    // below.
    const HWND handle = control.Handle();
    QTimer::singleShot(50, [handle] { PostMessageA(handle, WM_USER, 0, 0); });
    QElapsedTimer clock;
    clock.start();
    // The nested loop of the preview: handle messages until a condition holds.
    while (!arrived) {
        Application().HandleMessage();
    }
    // Shows that the loop really waited for the timer; asking for 40 of the 50 milliseconds leaves
    // room for timer tolerance.
    EXPECT_GE(clock.elapsed(), 40);
}

// Terminate is called while message 2 is already queued. The quit request takes its turn behind
// it, so Run handles 2 before it returns.
TEST_F(ApplicationTest, TerminateEndsRunWhenTheQuitRequestIsReached) {
    TWinControl control(nullptr);
    std::vector<int> order;
    control.SetMessageHandler(WM_USER, [&](TMessage& m) {
        order.push_back(static_cast<int>(m.WParam));
        if (m.WParam == 1) {
            Application().Terminate();
            EXPECT_FALSE(Application().Terminated()) << "terminated before the request is reached";
        }
    });
    PostMessageA(control.Handle(), WM_USER, 1, 0);
    PostMessageA(control.Handle(), WM_USER, 2, 0);
    Application().Run();
    EXPECT_TRUE(Application().Terminated());
    // The message posted before the quit request is still handled.
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST_F(ApplicationTest, HandleExceptionShowsTheTextWithTheTitleAsCaption) {
    Application().SetTitle("Viewer");
    Application().HandleException(EWriteError());
    ASSERT_EQ(boxes_.shown.size(), 1u);
    EXPECT_EQ(boxes_.shown[0].Caption, "Viewer");
    EXPECT_EQ(boxes_.shown[0].Text, "Stream write error");
}

}  // namespace
}  // namespace pelagon
