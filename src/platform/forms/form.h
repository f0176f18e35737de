#pragma once
// TForm: a top-level window with caption, placement, window state, key
// preview, show and close events, and modal or modeless showing.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/controls/win_control.h"

namespace pelagon {

enum TCloseAction : uint8_t { caNone, caHide, caFree, caMinimize };
enum TWindowState : uint8_t { wsNormal, wsMinimized, wsMaximized };
enum TPosition : uint8_t { poDesigned, poScreenCenter };

using TModalResult = int32_t;
inline constexpr TModalResult mrNone = 0;
inline constexpr TModalResult mrOk = 1;
inline constexpr TModalResult mrCancel = 2;

using TCloseEvent = std::function<void(TObject* sender, TCloseAction& action)>;

class TForm : public TWinControl {
public:
    explicit TForm(TComponent* owner);
    ~TForm() override;

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    TPosition Position() const { return position_; }
    void SetPosition(TPosition position) { position_ = position; }
    // While hidden, the state to show in; Width and friends stay the restored bounds.
    TWindowState WindowState() const { return windowState_; }
    void SetWindowState(TWindowState state);
    // On: every key pressed in the window reaches OnKeyDown first, before
    // the control that has the focus.
    bool KeyPreview() const { return keyPreview_; }
    void SetKeyPreview(bool keyPreview) { keyPreview_ = keyPreview; }

    // Showing runs OnShow before the window is on screen.
    void SetVisible(bool visible) override;
    void Show();
    void Hide() { SetVisible(false); }
    // Shows the window modally and handles messages until ModalResult is set
    // (Close sets mrCancel) or the application's quit request is reached.
    TModalResult ShowModal();
    TModalResult ModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult result) { modalResult_ = result; }
    // OnClose decides: caHide hides, caFree frees the form once the current
    // message is handled, caMinimize minimises, caNone keeps it. Closing the
    // main form ends the application instead.
    void Close();
    // Frees the form on a later turn of the loop; safe inside its own handlers.
    void Release();

    // A key as the window receives it, Windows code and shift state.
    void KeyDown(uint16_t& key, TShiftState shift);

    TNotifyEvent OnCreate;
    TNotifyEvent OnShow;
    TCloseEvent OnClose;
    TKeyEvent OnKeyDown;

protected:
    // Runs OnCreate. A derived form calls it at the end of its constructor,
    // once its components are built and its handlers bound.
    void DoCreate();
    bool FilterEvent(QObject* watched, QEvent* event) override;

private:
    void PlaceOnScreen();
    void ApplyWindowState();
    void WatchWindowKeys();
    bool FilterKey(QObject* watched, QEvent* event);
    void CloseModal();

    std::string caption_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    QObject* watchedWindow_ = nullptr;
    TModalResult modalResult_ = mrNone;
    TPosition position_ = poDesigned;
    TWindowState windowState_ = wsNormal;
    bool keyPreview_ = false;
    bool modal_ = false;
};

}  // namespace pelagon
