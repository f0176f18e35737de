#pragma once
// TStatusBar: a bar along the bottom of a form divided into panels of text;
// the last panel reaches the right edge whatever its width.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/controls/win_control.h"

class QPainter;

namespace pelagon {

enum TAlignment : uint8_t { taLeftJustify, taRightJustify, taCenter };

class TStatusBar;

class TStatusPanel {
public:
    explicit TStatusPanel(TStatusBar& bar) : bar_(bar) {}
    const std::string& Text() const { return text_; }
    void SetText(const std::string& text);
    int32_t Width() const { return width_; }
    void SetWidth(int32_t width);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment alignment);

private:
    TStatusBar& bar_;
    std::string text_;
    int32_t width_ = 50;
    TAlignment alignment_ = taLeftJustify;
};

class TStatusBar : public TWinControl {
public:
    explicit TStatusBar(TComponent* owner);

    TStatusPanel& AddPanel();
    int32_t PanelCount() const { return static_cast<int32_t>(panels_.size()); }
    TStatusPanel& Panels(int32_t index);
    // Where panel index lies, in the bar's coordinates.
    TRect PanelRect(int32_t index) const;

private:
    void PaintPanels(QPainter& painter);
    std::vector<std::unique_ptr<TStatusPanel>> panels_;
};

}  // namespace pelagon
