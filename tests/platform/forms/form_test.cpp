/*
 * Checks how forms show, close, run modally, place themselves and receive keys, using real Qt
 * windows and the one shared Application object. Effects that are deferred, such as freeing a form
 * on close, appear only after messages are processed, so the tests look once before and once after
 * that step. Because the Application outlives each test, the fixture drains its messages and
 * clears its terminated flag afterwards, and tests that create a main form delete it. The key
 * tests extend the fixture with a shown form and a focused child, and send key events to the
 * form's native window.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <string>
#include <vector>

#include "../gui_test_support.h"
#include "platform/app/application.h"
#include "platform/errors.h"
#include "platform/forms/form.h"
#include "platform/forms/virtual_keys.h"

namespace pelagon {
namespace {

// Tells when it is freed.
class WatchedForm : public TForm {
public:
    // The flag belongs to the caller and must outlive the form, since the destructor writes to it.
    WatchedForm(TComponent* owner, bool& freed) : TForm(owner), freed_(freed) { freed_ = false; }
    ~WatchedForm() override { freed_ = true; }
    using TForm::DoCreate;

private:
    bool& freed_;
};

class FormTest : public ::testing::Test {
protected:
    // Messages run first, so that work left over from a test does not reach the next one. The flag
    // is cleared after that, which also undoes a Terminate made by one of those messages; left
    // set, it would end the next test's loops early.
    void TearDown() override {
        Application().ProcessMessages();
        Application().ClearTerminated();
    }
};

TEST_F(FormTest, OnShowRunsBeforeTheWindowIsOnScreen) {
    TForm form(nullptr);
    // Starts as true so that the check below fails if the handler never runs.
    bool visibleDuringShow = true;
    int shows = 0;
    form.OnShow = [&](TObject* sender) {
        EXPECT_EQ(sender, &form);
        visibleDuringShow = form.Widget()->isVisible();
        ++shows;
    };
    form.Show();
    EXPECT_FALSE(visibleDuringShow);
    EXPECT_TRUE(form.Widget()->isVisible());
    EXPECT_TRUE(form.Visible());
    form.Show();
    EXPECT_EQ(shows, 1) << "showing a shown form is no new show";
}

TEST_F(FormTest, AnErrorInOnShowIsReportedAndTheWindowStillShows) {
    // Created before Show, because the error is caught and reported while Show is still running.
    test::MessageBoxRecorder boxes;
    TForm form(nullptr);
    form.OnShow = [](TObject*) { throw EFOpenError("Cannot open file \"a.PRP\"."); };
    form.Show();
    EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"Cannot open file \"a.PRP\"."}));
    EXPECT_TRUE(form.Widget()->isVisible());
}

// The handler receives caHide as the default and may replace it. With caFree the window is still
// visible right after Close, because the form is freed only when messages are next processed.
TEST_F(FormTest, OnCloseDecidesWhatClosingDoes) {
    struct Case {
        TCloseAction action;
        bool visibleAfter;
        bool freedAfterNextTurn;
    };
    for (const Case c :
         {Case{caHide, false, false}, Case{caNone, true, false}, Case{caFree, true, true}}) {
        SCOPED_TRACE(static_cast<int>(c.action));
        bool freed = false;
        auto* form = new WatchedForm(&Application(), freed);
        form->OnClose = [&](TObject*, TCloseAction& action) {
            EXPECT_EQ(action, caHide);
            action = c.action;
        };
        form->Show();
        form->Close();
        EXPECT_FALSE(freed) << "never inside the close itself";
        EXPECT_EQ(form->Widget()->isVisible(), c.visibleAfter);
        Application().ProcessMessages();
        EXPECT_EQ(freed, c.freedAfterNextTurn);
        // A form that freed itself must not be deleted again. The others have to go before the end
        // of the pass, because they refer to its freed flag.
        if (!freed) {
            delete form;
        }
    }
}

TEST_F(FormTest, TheCloseBoxGoesThroughOnCloseAndCaFreeFreesTheForm) {
    bool freed = false;
    auto* form = new WatchedForm(&Application(), freed);
    // Taken after the form was created, so it includes the form, and freeing it must lower the
    // count by one.
    const int before = Application().ComponentCount();
    form->OnClose = [](TObject*, TCloseAction& action) { action = caFree; };
    form->Show();
    form->Widget()->close();  // as the window manager would
    Application().ProcessMessages();
    EXPECT_TRUE(freed);
    EXPECT_EQ(Application().ComponentCount(), before - 1);
}

TEST_F(FormTest, ClosingTheMainFormEndsTheApplication) {
    bool freed = false;
    auto* form = Application().CreateForm<TForm>();
    (void)freed;
    // The form becomes the main form because none exists at this point, which relies on earlier
    // tests having deleted theirs.
    ASSERT_EQ(Application().MainForm(), form);
    // The close is asked for while Run is still showing the form, so the request to terminate has
    // to survive until the loop looks at it.
    form->OnShow = [form](TObject*) { form->Close(); };
    Application().Run();  // would never return unless the close asked to terminate
    EXPECT_TRUE(Application().Terminated());
    delete form;
    // Deleting the main form clears the Application's pointer, which leaves the place free for the
    // next test's form.
    EXPECT_EQ(Application().MainForm(), nullptr);
}

TEST_F(FormTest, OnShowMayRunANestedLoopUntilAConditionHolds) {
    // The viewer's road: the main form's show event runs the whole preview.
    auto* form = Application().CreateForm<TForm>();
    TWinControl worker(nullptr);
    bool done = false;
    worker.SetMessageHandler(WM_USER, [&](TMessage&) { done = true; });
    form->OnShow = [&](TObject*) {
        // Posted and not called directly: done changes only when the loop below takes the message
        // from the queue.
        PostMessageA(worker.Handle(), WM_USER, 0, 0);
        // The second condition lets the nested loop end when the application is asked to stop
        // before the message arrives.
        while (!done && !Application().Terminated()) {
            Application().HandleMessage();
        }
        // Lets Run return after the handler; nothing in this test closes the form.
        Application().Terminate();
    };
    Application().Run();
    EXPECT_TRUE(done);
    // The window appears after OnShow, so it must still come up although the handler has already
    // asked to terminate.
    EXPECT_TRUE(form->Widget()->isVisible());
    delete form;
}

// ShowModal blocks, so each message is posted beforehand and delivered by the modal loop. A WParam
// of 1 ends it through the modal result, the other value through Close, which gives mrCancel.
TEST_F(FormTest, ShowModalReturnsTheModalResultOrCancelOnClose) {
    TForm dialog(nullptr);
    TWinControl poster(nullptr);
    poster.SetMessageHandler(WM_USER, [&](TMessage& m) {
        if (m.WParam == 1) {
            dialog.SetModalResult(mrOk);
        } else {
            dialog.Close();
        }
    });
    int closes = 0;
    dialog.OnClose = [&](TObject*, TCloseAction&) { ++closes; };
    PostMessageA(poster.Handle(), WM_USER, 1, 0);
    EXPECT_EQ(dialog.ShowModal(), mrOk);
    EXPECT_FALSE(dialog.Widget()->isVisible());
    PostMessageA(poster.Handle(), WM_USER, 2, 0);
    EXPECT_EQ(dialog.ShowModal(), mrCancel);
    // OnClose runs for both endings, also when only the modal result was set.
    EXPECT_EQ(closes, 2);
}

TEST_F(FormTest, RestoredBoundsAreCentredAndTheStateAppliesWhenShown) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 652, 579);
    form.SetPosition(poScreenCenter);
    form.SetWindowState(wsMaximized);
    EXPECT_EQ(form.WindowState(), wsMaximized);
    // Asking for the maximised state on a hidden form is remembered and must not bring the window
    // up.
    EXPECT_FALSE(form.Widget()->isVisible());
    form.Show();
    EXPECT_TRUE(form.Widget()->isMaximized());
    EXPECT_EQ(form.WindowState(), wsMaximized);

    TForm centred(nullptr);
    centred.SetBounds(0, 0, 300, 200);
    centred.SetPosition(poScreenCenter);
    centred.Show();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // With an available area 1920 wide that starts at 0, the left edge is 0 + (1920 - 300) / 2 =
    // 810. The area's own origin is added because a desktop panel can move it away from 0.
    EXPECT_EQ(centred.Left(), screen.left() + (screen.width() - 300) / 2);
    EXPECT_EQ(centred.Top(), screen.top() + (screen.height() - 200) / 2);
}

// Keys arrive as the platform delivers them: at the form's Qt window.
class KeyTest : public FormTest {
protected:
    // The order matters: a widget gets the keyboard focus only in an active window, so the form is
    // shown and messages are processed before setFocus. The key handler comes last, so nothing
    // from the setup is recorded.
    KeyTest() {
        form_.SetKeyPreview(true);
        focus_.SetParent(&form_);
        focus_.SetBounds(0, 0, 50, 20);
        focus_.Widget()->setFocusPolicy(Qt::StrongFocus);
        form_.Show();
        Application().ProcessMessages();  // the window becomes active
        focus_.Widget()->setFocus();
        form_.OnKeyDown = [this](TObject* sender, uint16_t& key, TShiftState shift) {
            EXPECT_EQ(sender, &form_);
            // Recorded before the key may be cleared, so keys_ also holds the keys the form
            // consumes.
            keys_.push_back({key, shift});
            if (eat_) {
                // A key code of 0 tells the caller that the form has consumed the key.
                key = 0;
            }
        };
    }
    // sendEvent delivers at once, so the event can live on the stack and its accepted flag is
    // final on return. The window handle exists only after the form has been shown.
    bool Press(int qtKey, Qt::KeyboardModifiers modifiers) {
        QKeyEvent event(QEvent::KeyPress, qtKey, modifiers);
        QCoreApplication::sendEvent(form_.Widget()->windowHandle(), &event);
        return event.isAccepted();
    }
    struct Key {
        uint16_t code;
        TShiftState shift;
    };
    TForm form_{nullptr};
    // Declared after form_ and so destroyed before it, child before parent.
    TWinControl focus_{nullptr};
    std::vector<Key> keys_;
    bool eat_ = false;
};

TEST_F(KeyTest, KeyPreviewGivesTheFormWindowsKeyCodesAndTheShiftState) {
    struct Case {
        int qtKey;
        Qt::KeyboardModifiers modifiers;
        uint16_t code;
        TShiftState shift;
    };
    const Case cases[] = {
        {Qt::Key_Escape, Qt::NoModifier, 27, {}},
        {Qt::Key_PageUp, Qt::ControlModifier, 33, {ssCtrl}},
        {Qt::Key_PageUp, Qt::ControlModifier | Qt::ShiftModifier, 33, {ssCtrl, ssShift}},
        {Qt::Key_PageDown, Qt::AltModifier, 34, {ssAlt}},
        {Qt::Key_End, Qt::NoModifier, 35, {}},
        {Qt::Key_Home, Qt::ShiftModifier, 36, {ssShift}},
        {Qt::Key_Left, Qt::NoModifier, 37, {}},
        {Qt::Key_A, Qt::NoModifier, 65, {}},
        {Qt::Key_5, Qt::NoModifier, 53, {}},
        {Qt::Key_F1, Qt::NoModifier, 112, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        keys_.clear();
        Press(c.qtKey, c.modifiers);
        // Qt offers an unaccepted key to the focused widget and then to its parents, so a form
        // listening at more than one stage would record it twice.
        ASSERT_EQ(keys_.size(), 1u) << "once, however far the key travels";
        EXPECT_EQ(keys_[0].code, c.code);
        EXPECT_TRUE(keys_[0].shift == c.shift);
    }
    EXPECT_TRUE(TShiftState{ssCtrl} != (TShiftState{ssCtrl, ssShift})) << "exactly Ctrl";
}

TEST_F(KeyTest, TheFocusedControlStillGetsTheKeyUnlessTheFormConsumesIt) {
    int reachedFocus = 0;
    // Counts key presses that arrive at the focused widget and returns false, so that they go on
    // to it as usual.
    struct Counter : QObject {
        int& count;
        explicit Counter(int& c) : count(c) {}
        bool eventFilter(QObject*, QEvent* e) override {
            count += e->type() == QEvent::KeyPress;
            return false;
        }
    } counter(reachedFocus);
    focus_.Widget()->installEventFilter(&counter);
    // Without the focus on this widget the counts below would prove nothing.
    ASSERT_EQ(QApplication::focusWidget(), focus_.Widget());
    Press(Qt::Key_PageDown, Qt::NoModifier);
    EXPECT_EQ(reachedFocus, 1);
    eat_ = true;
    Press(Qt::Key_PageDown, Qt::NoModifier);
    EXPECT_EQ(reachedFocus, 1);
    // The form saw both presses; only the first went on to the control.
    EXPECT_EQ(keys_.size(), 2u);
}

// The key still goes to the form's window, but with a child focused and preview off the form's
// handler stays silent.
TEST_F(KeyTest, WithoutKeyPreviewTheFormHasNoKeysWhileAControlHasTheFocus) {
    form_.SetKeyPreview(false);
    Press(Qt::Key_Escape, Qt::NoModifier);
    EXPECT_TRUE(keys_.empty());
}

// Function keys are numbered on from F1 = 112, so F24 is 112 + 23 = 135. The keypad's Enter shares
// the code of Return, and keys without a counterpart give 0.
TEST(VirtualKeys, QtKeysWithoutAWindowsCodeGiveZero) {
    EXPECT_EQ(VirtualKeyFromQt(Qt::Key_PageUp), VK_PRIOR);
    EXPECT_EQ(VirtualKeyFromQt(Qt::Key_Enter), VK_RETURN);
    EXPECT_EQ(VirtualKeyFromQt(Qt::Key_F24), 135);
    EXPECT_EQ(VirtualKeyFromQt(Qt::Key_unknown), 0);
    EXPECT_EQ(VirtualKeyFromQt(Qt::Key_Launch0), 0);
}

}  // namespace
}  // namespace pelagon
