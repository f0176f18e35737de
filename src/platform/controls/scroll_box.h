#pragma once
// TScrollBox: a bordered container that scrolls its children. The scroll
// ranges follow the extent of the visible children; children's Left and Top
// are positions in the scrolled area, whatever the scroll positions.
#include <cstdint>
#include <memory>

#include "platform/controls/win_control.h"

class QScrollArea;
class QScrollBar;

namespace pelagon {

class TControlScrollBar {
public:
    explicit TControlScrollBar(QScrollBar* bar) : bar_(bar) {}
    // Clamped to 0..Range less the visible part.
    int32_t Position() const;
    void SetPosition(int32_t position);
    // The extent of the children in this direction.
    int32_t Range() const { return range_; }
    // On: the view follows the thumb while it is dragged; off: on release.
    bool Tracking() const;
    void SetTracking(bool tracking);
    bool Visible() const;

private:
    friend class TScrollBox;
    QScrollBar* bar_;
    int32_t range_ = 0;
};

class TScrollBox : public TWinControl {
public:
    explicit TScrollBox(TComponent* owner);
    ~TScrollBox() override;

    TControlScrollBar* HorzScrollBar() { return &horz_; }
    TControlScrollBar* VertScrollBar() { return &vert_; }

    QWidget* ClientWidget() const override { return content_; }
    // The visible inside: less the border and the scroll bars that show.
    int32_t ClientWidth() const override;
    int32_t ClientHeight() const override;

protected:
    void ControlsChanged() override;

private:
    QScrollArea* Area() const;
    void UpdateRanges();

    QWidget* content_;
    TControlScrollBar horz_;
    TControlScrollBar vert_;
};

}  // namespace pelagon
