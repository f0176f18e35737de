/*
 * Turns key codes, page counts and progress values into commands and texts without touching the
 * window; only the progress text keeps state between calls.
 */
#include "report_preview/preview_commands.h"

#include "report_printer/string_table.h"

namespace pelagon {

TPreviewCommand PreviewCommandForKey(uint16_t key, bool exactlyCtrl) {
    using namespace preview_keys;
    switch (key) {
        case kEscape:
            return TPreviewCommand::Exit;
        // Ctrl+Shift+Page Up arrives with exactlyCtrl false, so it still steps back one page.
        case kPageUp:
            return exactlyCtrl ? TPreviewCommand::FirstPage : TPreviewCommand::PreviousPage;
        case kPageDown:
            return exactlyCtrl ? TPreviewCommand::LastPage : TPreviewCommand::NextPage;
        case kEnd:
            return TPreviewCommand::LastPage;
        case kHome:
            return TPreviewCommand::FirstPage;
        default:
            return TPreviewCommand::None;
    }
}

std::string PageStatusText(int32_t pageNumber, int32_t pageTotal) {
    return std::string(strings::SPage) + " " + std::to_string(pageNumber) + " " + strings::SOf +
           " " + std::to_string(pageTotal);
}

std::optional<std::string> TProgressPanelText::Update(int32_t progress) {
    std::optional<std::string> text;
    // 64 bits: a last value near the top of the range must not wrap.
    if (static_cast<int64_t>(progress) >= static_cast<int64_t>(lastShown_) + 5) {
        text = std::to_string(progress) + "%";
        // Steps count from the value shown, not the last received: after 5, 9 is dropped and 10
        // passes.
        lastShown_ = progress;
    }
    // Comes after the step test: 100 following 95 is recorded, but its text becomes empty, which
    // clears the panel where nullopt would keep it.
    if (progress == 0 || progress == 100) {
        text = std::string();
    }
    return text;
}

}  // namespace pelagon
