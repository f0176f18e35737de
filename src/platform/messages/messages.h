#pragma once
// Window messages on the Qt event loop: a control's handle is made on demand;
// posted messages are delivered in order on a later turn of the loop; a
// message posted to a control that is gone by then is dropped.
#include <cstdint>

namespace pelagon {

inline constexpr uint32_t WM_USER = 1024;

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

// Anything with a window handle: receives its messages through Dispatch.
class TMessageTarget {
public:
    virtual ~TMessageTarget();
    // The handle, made on first use.
    HWND Handle();
    bool HandleAllocated() const { return handle_ != 0; }
    // Delivers a message to the handler registered for its number.
    virtual void Dispatch(TMessage& message) = 0;

private:
    HWND handle_ = 0;
};

bool PostMessageA(HWND window, uint32_t msg, WPARAM wParam, LPARAM lParam);
LRESULT SendMessageA(HWND window, uint32_t msg, WPARAM wParam, LPARAM lParam);

}  // namespace pelagon
