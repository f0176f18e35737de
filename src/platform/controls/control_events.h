#pragma once
// The event types of controls: handlers are set as std::function values and
// called only when set.
#include <cstdint>
#include <functional>

#include "platform/controls/shift_state.h"
#include "platform/object.h"

namespace pelagon {

enum TMouseButton : uint8_t { mbLeft, mbRight, mbMiddle };
enum TDragState : uint8_t { dsDragEnter, dsDragLeave, dsDragMove };

using TNotifyEvent = std::function<void(TObject* sender)>;
using TMouseEvent = std::function<void(TObject* sender, TMouseButton button, TShiftState shift,
                                       int32_t x, int32_t y)>;
using TMouseMoveEvent =
    std::function<void(TObject* sender, TShiftState shift, int32_t x, int32_t y)>;
using TDragDropEvent = std::function<void(TObject* sender, TObject* source, int32_t x, int32_t y)>;
using TDragOverEvent = std::function<void(TObject* sender, TObject* source, int32_t x, int32_t y,
                                          TDragState state, bool& accept)>;
using TEndDragEvent = std::function<void(TObject* sender, TObject* target, int32_t x, int32_t y)>;
// Key: a Windows virtual-key code; a handler that sets it to 0 consumes the key.
using TKeyEvent = std::function<void(TObject* sender, uint16_t& key, TShiftState shift)>;

}  // namespace pelagon
