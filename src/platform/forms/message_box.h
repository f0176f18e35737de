#pragma once
// Modal message boxes: one OK button, the application's title as caption.
// Tests replace the real Qt boxes with a hook that records what was shown.
#include <cstdint>
#include <functional>
#include <string>

namespace pelagon {

enum class TMessageBoxKind : uint8_t {
    Plain,  // no icon
    Error,  // the application's error box
};

struct TMessageBoxRequest {
    TMessageBoxKind Kind = TMessageBoxKind::Plain;
    std::string Caption;
    std::string Text;
};

using TMessageBoxHook = std::function<void(const TMessageBoxRequest& request)>;

// Installs the hook (empty: the real boxes again) and returns the one before.
TMessageBoxHook SetMessageBoxHook(TMessageBoxHook hook);

// A plain box with the text: no icon, one OK button; returns when it is closed.
void MessageBox(const std::string& text);
// The error box of the application.
void ShowErrorBox(const std::string& text);

}  // namespace pelagon
