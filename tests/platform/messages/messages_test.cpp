/*
 * Exercises the way messages reach windowed controls: handles made on demand, posting, sending,
 * dispatch by message number and handler errors. Controls write what they receive into a log owned
 * by the test, and the tests compare that log with what they posted. A posted message waits until
 * Application().ProcessMessages() runs the queue, while a sent one is handled before SendMessageA
 * returns. The log is declared ahead of the controls because they keep a reference to it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "../gui_test_support.h"
#include "platform/app/application.h"
#include "platform/controls/win_control.h"
#include "platform/errors.h"
#include "platform/messages/messages.h"

namespace pelagon {
namespace {

struct Received {
    std::string who;
    uint32_t msg;
    WPARAM wParam;
    LPARAM lParam;
};

// A windowed control that logs the two messages it has handlers for and
// whatever reaches its default handler.
class LoggingControl : public TWinControl {
public:
    LoggingControl(std::string name, std::vector<Received>& log)
        : TWinControl(nullptr), name_(std::move(name)), log_(log) {
        for (uint32_t msg : {WM_USER + 0, WM_USER + 1}) {
            SetMessageHandler(msg, [this](TMessage& m) { Log(m); });
        }
    }
    std::vector<Received> unhandled;

protected:
    void DefaultHandler(TMessage& m) override {
        // Kept apart from the shared log, so a test can tell a message without a handler from a
        // handled one.
        unhandled.push_back({name_, m.Msg, m.WParam, m.LParam});
    }

private:
    void Log(const TMessage& m) { log_.push_back({name_, m.Msg, m.WParam, m.LParam}); }
    std::string name_;
    std::vector<Received>& log_;
};

std::vector<std::string> Order(const std::vector<Received>& log) {
    std::vector<std::string> order;
    for (const auto& r : log) {
        // A message with wParam 1 logged by a becomes "a:1", so posts with different wParams make
        // the delivery order readable.
        order.push_back(r.who + ":" + std::to_string(r.wParam));
    }
    return order;
}

TEST(WindowHandles, AreMadeOnDemandAndDistinct) {
    std::vector<Received> log;
    LoggingControl a("a", log);
    LoggingControl b("b", log);
    EXPECT_FALSE(a.HandleAllocated());
    // The first call to Handle() creates the window; later calls return the same value.
    const HWND ha = a.Handle();
    EXPECT_TRUE(a.HandleAllocated());
    EXPECT_NE(ha, 0u);
    EXPECT_EQ(a.Handle(), ha);
    EXPECT_NE(b.Handle(), ha);
    EXPECT_EQ(FindMessageTarget(ha), &a);
}

TEST(PostMessage, DeliversInPostingOrderOnTheNextTurnOfTheLoop) {
    std::vector<Received> log;
    LoggingControl a("a", log);
    LoggingControl b("b", log);
    EXPECT_TRUE(PostMessageA(a.Handle(), WM_USER + 1, 1, 0));
    EXPECT_TRUE(PostMessageA(b.Handle(), WM_USER + 1, 2, 0));
    EXPECT_TRUE(PostMessageA(a.Handle(), WM_USER + 0, 3, 0));
    EXPECT_TRUE(log.empty()) << "posting must not deliver";
    Application().ProcessMessages();
    // One queue serves both controls: b's message comes between a's two, and WM_USER + 0 stays
    // last although its number is lower.
    EXPECT_EQ(Order(log), (std::vector<std::string>{"a:1", "b:2", "a:3"}));
}

TEST(PostMessage, CarriesBothParametersWhole) {
    std::vector<Received> log;
    LoggingControl a("a", log);
    // 65537 is 0x10001, so a parameter cut to 16 bits would arrive as 1; its low word is 1, and
    // that of 65536 is 0.
    PostMessageA(a.Handle(), WM_USER + 1, 65537, -7);
    PostMessageA(a.Handle(), WM_USER + 1, 65536, 0);
    Application().ProcessMessages();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].wParam, 65537u);
    EXPECT_EQ(log[0].lParam, -7);
    EXPECT_EQ(LoWord(log[0].wParam), 1);
    EXPECT_EQ(LoWord(log[1].wParam), 0);
}

TEST(PostMessage, IsDroppedWhenTheControlIsDestroyedBeforeDelivery) {
    std::vector<Received> log;
    LoggingControl kept("kept", log);
    auto gone = std::make_unique<LoggingControl>("gone", log);
    const HWND goneHandle = gone->Handle();
    PostMessageA(goneHandle, WM_USER + 1, 1, 0);
    PostMessageA(kept.Handle(), WM_USER + 1, 2, 0);
    // Destroyed while its message is still queued; the loop has to pass over it and still deliver
    // the one for kept.
    gone.reset();
    Application().ProcessMessages();
    EXPECT_EQ(Order(log), (std::vector<std::string>{"kept:2"}));
    // A handle of a destroyed control is not taken again by a new one.
    LoggingControl next("next", log);
    EXPECT_NE(next.Handle(), goneHandle);
    EXPECT_FALSE(PostMessageA(goneHandle, WM_USER + 1, 3, 0));
}

TEST(SendMessage, RunsTheHandlerBeforeReturningItsResult) {
    std::vector<Received> log;
    TWinControl control(nullptr);
    control.SetMessageHandler(WM_USER + 4, [&](TMessage& m) {
        log.push_back({"c", m.Msg, m.WParam, m.LParam});
        m.Result = 42;
    });
    EXPECT_EQ(SendMessageA(control.Handle(), WM_USER + 4, 0, 1234), 42);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].lParam, 1234);
    // Handle 0 names no window: sending yields 0 and posting reports false.
    EXPECT_EQ(SendMessageA(0, WM_USER + 4, 0, 0), 0);
    EXPECT_FALSE(PostMessageA(0, WM_USER + 4, 0, 0));
}

TEST(SendMessage, AHandlerMayDestroyItsOwnControl) {
    auto* control = new TWinControl(nullptr);
    bool ran = false;
    control->SetMessageHandler(WM_USER + 4, [&](TMessage&) {
        // Set before the delete, which can destroy the closure holding the captures.
        ran = true;
        delete control;
    });
    // Read up front, since control dangles once the message has been sent.
    const HWND handle = control->Handle();
    SendMessageA(handle, WM_USER + 4, 0, 0);
    EXPECT_TRUE(ran);
    EXPECT_EQ(FindMessageTarget(handle), nullptr);
}

TEST(MessageDispatch, GoesByNumberAndLeavesOthersToTheDefaultHandler) {
    std::vector<Received> log;
    LoggingControl a("a", log);
    PostMessageA(a.Handle(), WM_USER + 0, 10, 0);
    PostMessageA(a.Handle(), WM_USER + 2, 20, 0);
    PostMessageA(a.Handle(), WM_USER + 1, 30, 0);
    Application().ProcessMessages();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].msg, WM_USER + 0);
    EXPECT_EQ(log[1].msg, WM_USER + 1);
    ASSERT_EQ(a.unhandled.size(), 1u);
    EXPECT_EQ(a.unhandled[0].msg, WM_USER + 2);
    // Removing a handler sends its number to the default handler too.
    a.SetMessageHandler(WM_USER + 0, nullptr);
    // The posted WM_USER + 2 was the first entry, this one is the second.
    SendMessageA(a.Handle(), WM_USER + 0, 0, 0);
    EXPECT_EQ(a.unhandled.size(), 2u);
}

TEST(MessageDispatch, AHandlerErrorIsShownAndTheQueueGoesOn) {
    // In place before any handler throws, so that errors are recorded and no real box waits for a
    // click.
    test::MessageBoxRecorder boxes;
    std::vector<Received> log;
    LoggingControl after("after", log);
    TWinControl failing(nullptr);
    failing.SetMessageHandler(WM_USER + 1, [](TMessage&) { throw EReadError(); });
    failing.SetMessageHandler(WM_USER + 2, [](TMessage&) { throw std::runtime_error("boom"); });
    PostMessageA(failing.Handle(), WM_USER + 1, 0, 0);
    PostMessageA(after.Handle(), WM_USER + 1, 5, 0);
    Application().ProcessMessages();
    EXPECT_EQ(Order(log), (std::vector<std::string>{"after:5"}));
    // An error in a sent message is shown too and does not reach the sender, even when it is a
    // plain std::runtime_error.
    EXPECT_NO_THROW(SendMessageA(failing.Handle(), WM_USER + 2, 0, 0));
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[0].Text, "Stream read error");
    EXPECT_EQ(boxes.shown[0].Kind, TMessageBoxKind::Error);
    EXPECT_EQ(boxes.shown[1].Text, "boom");
}

}  // namespace
}  // namespace pelagon
