#pragma once
// What the preview window makes of keys, page counts and progress values,
// apart from the window so that the rules can be checked on their own.
#include <cstdint>
#include <optional>
#include <string>

namespace pelagon {

enum class TPreviewCommand : uint8_t { None, Exit, FirstPage, PreviousPage, NextPage, LastPage };

// The window's key codes (virtual-key numbers).
namespace preview_keys {
inline constexpr uint16_t kEscape = 27;
inline constexpr uint16_t kPageUp = 33;
inline constexpr uint16_t kPageDown = 34;
inline constexpr uint16_t kEnd = 35;
inline constexpr uint16_t kHome = 36;
}  // namespace preview_keys

// exactlyCtrl: Ctrl is held and no other modifier; only then do Page Up and
// Page Down jump to the first and the last page.
TPreviewCommand PreviewCommandForKey(uint16_t key, bool exactlyCtrl);

// "Page 3 of 12", with the string table's words.
std::string PageStatusText(int32_t pageNumber, int32_t pageTotal);

// The progress panel: a value is shown only once it is 5 or more above the
// last one shown, and 0 and 100 leave the panel empty.
class TProgressPanelText {
public:
    // The new panel text, or nothing when the panel keeps its text.
    std::optional<std::string> Update(int32_t progress);
    int32_t LastShownProgress() const { return lastShown_; }

private:
    int32_t lastShown_ = 0;
};

}  // namespace pelagon
