/*
 * Runs a top-level window's life: showing, hiding, modal loops, closing, deferred deletion and key
 * handling. Show, Hide and ShowModal all go through SetVisible. A modeless form asks OnClose as
 * soon as Close is called, while a modal one only records a result, which the ShowModal loop then
 * puts to OnClose through CloseModal. Freeing a closed form is posted as a message instead of
 * being done inside the handler.
 */
#include "platform/forms/form.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include "platform/app/application.h"
#include "platform/app/guard.h"
#include "platform/controls/control_widget.h"
#include "platform/errors.h"
#include "platform/forms/virtual_keys.h"

namespace pelagon {

TForm::TForm(TComponent* owner) : TWinControl(owner) {
    SetVisibleFlag(false);
    SetBounds(0, 0, 320, 240);
    static_cast<ControlWidget*>(Widget())->CloseHook = [this] { Close(); };
    SetMessageHandler(CM_RELEASE, [this](TMessage&) { delete this; });
}

// Clears the flag shared with ShowModal, so that a modal loop still running for this form can tell
// that it is gone.
TForm::~TForm() {
    BeginDestruction();
    *alive_ = false;
    Widget()->hide();
    Application().FormDestroyed(this);
}

void TForm::SetCaption(const std::string& caption) {
    caption_ = caption;
    Widget()->setWindowTitle(QString::fromStdString(caption));
}

void TForm::SetWindowState(TWindowState state) {
    windowState_ = state;
    if (Visible()) {
        ApplyWindowState();
    }
}

void TForm::ApplyWindowState() {
    Qt::WindowStates states =
        Widget()->windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized);
    if (windowState_ == wsMaximized) {
        states |= Qt::WindowMaximized;
    } else if (windowState_ == wsMinimized) {
        states |= Qt::WindowMinimized;
    }
    Widget()->setWindowState(states);
}

void TForm::PlaceOnScreen() {
    if (position_ != poScreenCenter || QGuiApplication::primaryScreen() == nullptr) {
        return;
    }
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // On an available area of 1920 x 1040 at 0, 0, a form of 320 x 240 goes to 800, 400.
    SetBounds(screen.left() + (screen.width() - Width()) / 2,
              screen.top() + (screen.height() - Height()) / 2, Width(), Height());
}

void TForm::SetVisible(bool visible) {
    // Showing a form that is already visible stops here, so OnShow does not run again.
    if (visible == Visible()) {
        return;
    }
    if (!visible) {
        SetVisibleFlag(false);
        Widget()->hide();
        return;
    }
    // OnShow runs while the window is not yet on screen; what it raises is
    // reported and the window shows all the same.
    Guarded([&] {
        if (OnShow) {
            OnShow(this);
        }
    });
    SetVisibleFlag(true);
    PlaceOnScreen();
    ApplyWindowState();
    const QRect outer = Outer();
    Widget()->show();
    // Once on screen the window may have a frame; the outer bounds stay as set.
    if (windowState_ == wsNormal && Outer() != outer) {
        SetBounds(outer.x(), outer.y(), outer.width(), outer.height());
    }
    WatchWindowKeys();
}

void TForm::Show() {
    SetVisible(true);
    Widget()->raise();
    Widget()->activateWindow();
}

void TForm::WatchWindowKeys() {
    QWindow* window = Widget()->windowHandle();
    // The native window is there once the widget has been shown. The comparison keeps a second
    // showing from watching the same window twice.
    if (window != nullptr && window != watchedWindow_) {
        WatchObject(window);
        watchedWindow_ = window;
    }
}

TModalResult TForm::ShowModal() {
    if (Visible() || modal_) {
        throw Exception("Cannot make a visible window modal");
    }
    // This copy outlives the form. A handler may delete the form during HandleMessage, so no
    // member may be touched after that call until the flag has been checked.
    const std::shared_ptr<bool> alive = alive_;
    // Qt ignores a change of modality while a window is visible, so it is set before Show and
    // taken back after Hide.
    Widget()->setWindowModality(Qt::ApplicationModal);
    modal_ = true;
    // Reset before Show, so that a result set in OnShow is kept.
    modalResult_ = mrNone;
    Show();
    while (modalResult_ == mrNone) {
        Application().HandleMessage();
        if (!*alive) {
            return mrCancel;
        }
        if (Application().Terminated()) {
            modalResult_ = mrCancel;
        } else if (modalResult_ != mrNone) {
            // OnClose may refuse here: CloseModal then puts the result back to mrNone and the loop
            // goes on.
            CloseModal();
        }
    }
    const TModalResult result = modalResult_;
    modal_ = false;
    Hide();
    Widget()->setWindowModality(Qt::NonModal);
    return result;
}

void TForm::CloseModal() {
    TCloseAction action = caHide;
    if (OnClose) {
        OnClose(this, action);
    }
    if (action == caNone) {
        // Any action other than caNone keeps the result, so ShowModal returns it and hides the
        // form, even for caMinimize.
        modalResult_ = mrNone;
    } else if (action == caFree) {
        Release();
    }
}

void TForm::Close() {
    if (modal_) {
        modalResult_ = mrCancel;
        return;
    }
    TCloseAction action = caHide;
    if (OnClose) {
        OnClose(this, action);
    }
    if (action == caNone) {
        return;
    }
    // For the main form, caHide, caFree and caMinimize all end the application; only caNone,
    // handled above, prevents it.
    if (Application().MainForm() == this) {
        Application().Terminate();
    } else if (action == caHide) {
        Hide();
    } else if (action == caMinimize) {
        SetWindowState(wsMinimized);
    } else {
        Release();
    }
}

void TForm::Release() {
    PostMessageA(Handle(), CM_RELEASE, 0, 0);
}

void TForm::DoCreate() {
    if (OnCreate) {
        OnCreate(this);
    }
}

void TForm::KeyDown(uint16_t& key, TShiftState shift) {
    if (OnKeyDown) {
        OnKeyDown(this, key, shift);
    }
}

bool TForm::FilterEvent(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        return FilterKey(watched, event);
    }
    if (event->type() == QEvent::WindowStateChange && watched == Widget()) {
        const Qt::WindowStates states = Widget()->windowState();
        // Minimized is tested first, so a window with both bits set counts as minimized.
        windowState_ = (states & Qt::WindowMinimized)   ? wsMinimized
                       : (states & Qt::WindowMaximized) ? wsMaximized
                                                        : wsNormal;
    }
    return TWinControl::FilterEvent(watched, event);
}

// With KeyPreview the window's own Qt window sees each key once, before any
// widget; without it the form has the keys only when nothing in it has the focus.
bool TForm::FilterKey(QObject* watched, QEvent* event) {
    const bool atWindow = watched == watchedWindow_;
    if (atWindow != keyPreview_) {
        return false;
    }
    if (!atWindow) {
        QWidget* focus = QApplication::focusWidget();
        if (watched != Widget() || (focus != nullptr && focus != Widget())) {
            return false;
        }
    }
    auto* keyEvent = static_cast<QKeyEvent*>(event);
    uint16_t key = VirtualKeyFromQt(keyEvent->key());
    // A key without a Windows code goes on to Qt untouched.
    if (key == 0) {
        return false;
    }
    KeyDown(key, ShiftStateFromQt(keyEvent->modifiers(), Qt::NoButton));
    // KeyDown takes the key by reference: a handler that sets it to 0 has used it up, and the
    // event is reported as handled.
    return key == 0;
}

}  // namespace pelagon
