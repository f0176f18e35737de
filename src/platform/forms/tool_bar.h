#pragma once
// TToolBar and TToolButton: a row of buttons across the top of a form, laid
// out left to right in the order they were added; check buttons in a group
// act as one choice.
#include <cstdint>

#include "platform/controls/control.h"
#include "platform/controls/win_control.h"

class QToolButton;

namespace pelagon {

class TImageList;
class TToolBar;

enum TToolButtonStyle : uint8_t { tbsButton, tbsCheck, tbsSeparator, tbsDivider };

class TToolButton : public TControl {
public:
    explicit TToolButton(TComponent* owner);

    TToolButtonStyle Style() const { return style_; }
    void SetStyle(TToolButtonStyle style);
    // A check button in a run of grouped neighbours: pressing one raises the others.
    bool Grouped() const { return grouped_; }
    void SetGrouped(bool grouped) { grouped_ = grouped; }
    // Whether the last pressed button of a group may be raised by clicking it again.
    bool AllowAllUp() const { return allowAllUp_; }
    void SetAllowAllUp(bool allowAllUp) { allowAllUp_ = allowAllUp; }
    bool Down() const { return down_; }
    void SetDown(bool down);
    // The glyph of the tool bar's image list; -1 for none.
    int32_t ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int32_t index);

    void SetParent(TWinControl* parent) override;
    // A check button changes its state first; then OnClick runs.
    void Click() override;

    // Takes the glyph again from the tool bar's images.
    void RefreshGlyph();

protected:
    bool ClicksFromMouse() const override { return false; }

private:
    QToolButton* Button() const;
    TToolBar* ToolBar() const;
    void RaiseGroupOthers();
    bool IsSeparator() const { return style_ == tbsSeparator || style_ == tbsDivider; }

    TToolButtonStyle style_ = tbsButton;
    int32_t imageIndex_ = -1;
    bool grouped_ = false;
    bool allowAllUp_ = false;
    bool down_ = false;
};

class TToolBar : public TWinControl {
public:
    explicit TToolBar(TComponent* owner);

    TImageList* Images() const { return images_; }
    void SetImages(TImageList* images);
    int32_t ButtonWidth() const { return buttonWidth_; }
    int32_t ButtonHeight() const { return buttonHeight_; }
    void SetButtonSize(int32_t width, int32_t height);
    int32_t BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int32_t width);
    // Flat buttons show their edge only under the mouse.
    bool Flat() const { return flat_; }
    void SetFlat(bool flat);
    // Places the controls again; runs by itself when they change.
    void ArrangeButtons();

protected:
    void ControlsChanged() override;

private:
    TImageList* images_ = nullptr;
    int32_t buttonWidth_ = 23;
    int32_t buttonHeight_ = 22;
    int32_t borderWidth_ = 0;
    bool flat_ = false;
    bool arranging_ = false;
};

}  // namespace pelagon
