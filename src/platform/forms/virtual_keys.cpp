/*
 * Turns Qt key numbers into Windows virtual-key codes. Digits and letters pass through unchanged,
 * function keys are shifted by a fixed offset, and other keys are looked up in a table built on
 * first use.
 */
#include "platform/forms/virtual_keys.h"

#include <qnamespace.h>

#include <unordered_map>

namespace pelagon {
namespace {

const std::unordered_map<int, uint16_t>& NamedKeys() {
    // Some Qt keys share a code: Tab and Backtab both give VK_TAB, Return and Enter both give
    // VK_RETURN, so a handler cannot tell them apart by the code alone.
    static const std::unordered_map<int, uint16_t> keys{
        {Qt::Key_Backspace, VK_BACK},   {Qt::Key_Tab, VK_TAB},       {Qt::Key_Backtab, VK_TAB},
        {Qt::Key_Return, VK_RETURN},    {Qt::Key_Enter, VK_RETURN},  {Qt::Key_Shift, VK_SHIFT},
        {Qt::Key_Control, VK_CONTROL},  {Qt::Key_Alt, VK_MENU},      {Qt::Key_Pause, VK_PAUSE},
        {Qt::Key_CapsLock, VK_CAPITAL}, {Qt::Key_Escape, VK_ESCAPE}, {Qt::Key_Space, VK_SPACE},
        {Qt::Key_PageUp, VK_PRIOR},     {Qt::Key_PageDown, VK_NEXT}, {Qt::Key_End, VK_END},
        {Qt::Key_Home, VK_HOME},        {Qt::Key_Left, VK_LEFT},     {Qt::Key_Up, VK_UP},
        {Qt::Key_Right, VK_RIGHT},      {Qt::Key_Down, VK_DOWN},     {Qt::Key_Insert, VK_INSERT},
        {Qt::Key_Delete, VK_DELETE},
    };
    return keys;
}

}  // namespace

uint16_t VirtualKeyFromQt(int qtKey) {
    if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)) {
        return static_cast<uint16_t>(qtKey);  // Qt uses the same numbers
    }
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) {
        // Both ranges are consecutive, so F5 gives 112 + 4 = 116.
        return static_cast<uint16_t>(VK_F1 + (qtKey - Qt::Key_F1));
    }
    auto found = NamedKeys().find(qtKey);
    return found == NamedKeys().end() ? 0 : found->second;
}

}  // namespace pelagon
