/*
 * Lays controls out in one row and gives tool buttons their check, group and divider behaviour.
 * Qt's clicked signal runs TToolButton::Click, which settles the down state before passing on to
 * TControl. The bar holds the image list, button size and flatness, and buttons find it through
 * their parent. The down state belongs to down_ and is copied into the Qt widget. Changes of
 * style, size, border or children lead to ArrangeButtons.
 */
#include "platform/forms/tool_bar.h"

#include <QPainter>
#include <QSignalBlocker>
#include <QToolButton>
#include <algorithm>

#include "platform/app/guard.h"
#include "platform/forms/image_list.h"

namespace pelagon {
namespace {

// A Qt tool button that draws itself as an etched line when it is a divider.
class ToolButtonWidget : public QToolButton {
public:
    bool divider = false;
    bool separator = false;

protected:
    void paintEvent(QPaintEvent* event) override {
        if (!divider && !separator) {
            QToolButton::paintEvent(event);
            return;
        }
        // A plain separator gets past this test too and paints nothing, leaving a gap.
        if (divider) {
            QPainter painter(this);
            // Two lines side by side make the etched look: at width 8 the dark one is in column 3
            // and the light one in column 4.
            const int x = width() / 2 - 1;
            painter.setPen(palette().color(QPalette::Dark));
            painter.drawLine(x, 0, x, height() - 1);
            painter.setPen(palette().color(QPalette::Light));
            painter.drawLine(x + 1, 0, x + 1, height() - 1);
        }
    }
};

}  // namespace

TToolButton::TToolButton(TComponent* owner) : TControl(owner, new ToolButtonWidget) {
    QToolButton* button = Button();
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setIconSize(QSize(16, 16));
    QObject::connect(button, &QToolButton::clicked, button,
                     [this] { Guarded([this] { Click(); }); });
    SetBounds(0, 0, 23, 22);
}

QToolButton* TToolButton::Button() const {
    return static_cast<QToolButton*>(Widget());
}

TToolBar* TToolButton::ToolBar() const {
    return dynamic_cast<TToolBar*>(Parent());
}

void TToolButton::SetStyle(TToolButtonStyle style) {
    style_ = style;
    auto* button = static_cast<ToolButtonWidget*>(Button());
    button->divider = style == tbsDivider;
    button->separator = style == tbsSeparator;
    // This has to come before SetDown, because Qt ignores setChecked on a button that is not
    // checkable.
    button->setCheckable(style == tbsCheck);
    button->setAttribute(Qt::WA_TransparentForMouseEvents, IsSeparator());
    // Applies down_ again, since the new style may show it another way: as checked for tbsCheck,
    // as pressed for the others.
    SetDown(down_);
    button->update();
    // Dividers and separators keep their own width while other buttons take the bar's, so a new
    // style can move everything to the right of it.
    if (TToolBar* bar = ToolBar()) {
        bar->ArrangeButtons();
    }
}

void TToolButton::SetDown(bool down) {
    down_ = down;
    QToolButton* button = Button();
    // Keeps setChecked from emitting toggled when the state is set from code.
    const QSignalBlocker quiet(button);
    if (style_ == tbsCheck) {
        button->setChecked(down);
    } else {
        button->setDown(down);
    }
    if (down && style_ == tbsCheck && grouped_) {
        RaiseGroupOthers();
    }
}

// The group is the run of grouped check buttons around this one on the bar.
void TToolButton::RaiseGroupOthers() {
    TWinControl* parent = Parent();
    if (parent == nullptr) {
        return;
    }
    auto inGroup = [](TControl* c) {
        auto* b = dynamic_cast<TToolButton*>(c);
        return b != nullptr && b->style_ == tbsCheck && b->grouped_ ? b : nullptr;
    };
    int32_t self = 0;
    // Relies on this button being in its parent's list; the search has no other end.
    while (parent->Controls(self) != this) {
        ++self;
    }
    // Walks left, then right, and stops at the first control that is not a grouped check button.
    // With grouped A and B, a divider, then grouped C and D, pressing C raises D and leaves A and
    // B alone.
    for (int32_t step : {-1, 1}) {
        for (int32_t i = self + step; i >= 0 && i < parent->ControlCount(); i += step) {
            TToolButton* other = inGroup(parent->Controls(i));
            if (other == nullptr) {
                break;
            }
            // Set directly, without Click, so the raised buttons run no click handler.
            other->down_ = false;
            const QSignalBlocker quiet(other->Button());
            other->Button()->setChecked(false);
        }
    }
}

void TToolButton::Click() {
    if (IsSeparator()) {
        return;
    }
    if (style_ == tbsCheck) {
        // The last pressed button of a group stays down unless all may be up.
        const bool stays = down_ && grouped_ && !allowAllUp_;
        // Qt has already toggled a checkable button when it emits clicked, so SetDown also brings
        // the widget back in step with down_. When stays is true, that checks the button again.
        SetDown(stays || !down_);
    }
    TControl::Click();
}

void TToolButton::SetImageIndex(int32_t index) {
    imageIndex_ = index;
    RefreshGlyph();
}

void TToolButton::RefreshGlyph() {
    TToolBar* bar = ToolBar();
    TImageList* images = bar != nullptr ? bar->Images() : nullptr;
    // Without a bar or images the icon is cleared, so a button moved off the bar loses its glyph.
    Button()->setIcon(images != nullptr && !IsSeparator() ? images->Glyph(imageIndex_) : QIcon());
}

void TToolButton::SetParent(TWinControl* parent) {
    // The base call comes first because ToolBar() looks at the new parent.
    TControl::SetParent(parent);
    if (TToolBar* bar = ToolBar()) {
        Button()->setAutoRaise(bar->Flat());
    }
    RefreshGlyph();
}

TToolBar::TToolBar(TComponent* owner) : TWinControl(owner) {
    SetAlign(alTop);
    ArrangeButtons();
}

void TToolBar::SetImages(TImageList* images) {
    // Only the pointer is kept and nothing here deletes the list, so it must outlive its use by
    // the bar.
    images_ = images;
    for (int32_t i = 0; i < ControlCount(); ++i) {
        if (auto* button = dynamic_cast<TToolButton*>(Controls(i))) {
            button->RefreshGlyph();
        }
    }
}

void TToolBar::SetButtonSize(int32_t width, int32_t height) {
    buttonWidth_ = width;
    buttonHeight_ = height;
    ArrangeButtons();
}

void TToolBar::SetBorderWidth(int32_t width) {
    borderWidth_ = width;
    ArrangeButtons();
}

void TToolBar::SetFlat(bool flat) {
    flat_ = flat;
    for (int32_t i = 0; i < ControlCount(); ++i) {
        // The test is on the Qt widget, not on TToolButton, so a TSpeedButton on the bar follows
        // the setting too.
        if (auto* button = dynamic_cast<QToolButton*>(Controls(i)->Widget())) {
            button->setAutoRaise(flat);
        }
    }
}

void TToolBar::ControlsChanged() {
    ArrangeButtons();
}

// Buttons take the bar's button size; dividers and other controls keep
// their own width. The bar's height fits its buttons.
void TToolBar::ArrangeButtons() {
    // Placing controls below may lead back here; arranging_ turns such a nested call away.
    if (arranging_ || Destroying()) {
        return;
    }
    arranging_ = true;
    int32_t x = borderWidth_;
    // Starting from the button height keeps an empty bar from collapsing; a taller control
    // stretches the row.
    int32_t rowHeight = buttonHeight_;
    for (int32_t i = 0; i < ControlCount(); ++i) {
        TControl* control = Controls(i);
        if (!control->Visible()) {
            continue;
        }
        auto* button = dynamic_cast<TToolButton*>(control);
        const bool sized =
            button != nullptr && button->Style() != tbsDivider && button->Style() != tbsSeparator;
        const int32_t w = sized ? buttonWidth_ : control->Width();
        const int32_t h = button != nullptr ? buttonHeight_ : control->Height();
        // With border 2 and buttons 23 by 22, a button, a divider 8 wide and a button start at x =
        // 2, 25 and 33, and the bar becomes 26 high.
        control->SetBounds(x, borderWidth_, w, h);
        rowHeight = std::max(rowHeight, h);
        x += w;
    }
    SetHeight(rowHeight + 2 * borderWidth_);
    arranging_ = false;
}

}  // namespace pelagon
