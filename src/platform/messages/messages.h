#pragma once
// Window messages on the Qt event loop: a control's handle is made on demand;
// posted messages are delivered in order on a later turn of the loop; a
// message posted to a control that is gone by then is dropped.
#include <cstdint>

namespace pelagon {

inline constexpr uint32_t WM_QUIT = 0x0012;
inline constexpr uint32_t WM_USER = 1024;
// The platform's own messages, above the range that programs use.
inline constexpr uint32_t CM_BASE = 0xB000;
inline constexpr uint32_t CM_RELEASE = CM_BASE + 33;

using HWND = uintptr_t;  // 0 is no window
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;

struct TMessage {
    uint32_t Msg = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
    LRESULT Result = 0;
};

// The low and high 16 bits of a parameter, as receivers read them.
inline constexpr uint16_t LoWord(uintptr_t value) {
    return static_cast<uint16_t>(value);
}
inline constexpr uint16_t HiWord(uintptr_t value) {
    return static_cast<uint16_t>(value >> 16);
}

// Anything with a window handle: receives its messages through Dispatch.
class TMessageTarget {
public:
    TMessageTarget() = default;
    // Releases the handle: messages still on their way to it are dropped.
    virtual ~TMessageTarget();
    TMessageTarget(const TMessageTarget&) = delete;
    TMessageTarget& operator=(const TMessageTarget&) = delete;

    // The handle, made on first use. Handles are never reused.
    HWND Handle();
    bool HandleAllocated() const { return handle_ != 0; }
    // Delivers a message to the handler registered for its number.
    virtual void Dispatch(TMessage& message) = 0;

private:
    HWND handle_ = 0;
};

// The target that owns a handle, or null when the handle is unknown or gone.
TMessageTarget* FindMessageTarget(HWND window);

// Queues the message for the next turn of the Qt event loop. False when the
// handle is unknown or there is no event loop.
bool PostMessageA(HWND window, uint32_t msg, WPARAM wParam, LPARAM lParam);
// Delivers the message at once and returns its result; 0 for an unknown handle.
// A handler's exception is reported by the application, as for any entry
// into a window's handlers, and does not reach the sender.
LRESULT SendMessageA(HWND window, uint32_t msg, WPARAM wParam, LPARAM lParam);

}  // namespace pelagon
