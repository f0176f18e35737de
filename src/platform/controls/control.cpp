/*
 * Joins a control to the Qt widget it owns. Calls such as SetBounds and SetParent act on the
 * widget and inform the parent control, while Qt events come back through ControlEventFilter to
 * FilterEvent, which turns them into resize and mouse calls and from there into the On handlers.
 * Size changes arrive by both routes and meet in NotifyResize, which uses reportedSize_ to report
 * a given change once.
 */
#include "platform/controls/control.h"

#include <QEvent>
#include <QMouseEvent>
#include <QObject>
#include <QWidget>
#include <algorithm>

#include "platform/app/guard.h"
#include "platform/controls/control_widget.h"
#include "platform/controls/win_control.h"
#include "platform/errors.h"

namespace pelagon {

// Carries the Qt events of a control's widgets to the control, through the guard.
class ControlEventFilter : public QObject {
public:
    explicit ControlEventFilter(TControl* control) : control_(control) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Stays false when the control throws, so Qt still delivers the event to the widget.
        bool eat = false;
        Guarded([&] { eat = control_->FilterEvent(watched, event); });
        return eat;
    }

private:
    TControl* control_;
};

namespace {

TMouseButton ButtonFromQt(Qt::MouseButton button) {
    switch (button) {
        case Qt::RightButton:
            return mbRight;
        case Qt::MiddleButton:
            return mbMiddle;
        // Also takes the NoButton of a mouse move, for which FilterMouse does not use the result.
        default:
            return mbLeft;
    }
}

}  // namespace

// The flags are independent: dragging with the left button and Shift held gives ssShift and
// ssLeft. On a release Qt has already dropped the released button from buttons.
TShiftState ShiftStateFromQt(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) {
    TShiftState shift;
    if (modifiers & Qt::ShiftModifier) {
        shift.Include(ssShift);
    }
    if (modifiers & Qt::AltModifier) {
        shift.Include(ssAlt);
    }
    if (modifiers & Qt::ControlModifier) {
        shift.Include(ssCtrl);
    }
    if (buttons & Qt::LeftButton) {
        shift.Include(ssLeft);
    }
    if (buttons & Qt::RightButton) {
        shift.Include(ssRight);
    }
    if (buttons & Qt::MiddleButton) {
        shift.Include(ssMiddle);
    }
    return shift;
}

TControl::TControl(TComponent* owner, QWidget* widget)
    : TComponent(owner), widget_(widget), filter_(new ControlEventFilter(this)) {
    // The empty size is set and recorded before the filter is installed, so construction reports
    // no resize.
    widget_->setGeometry(0, 0, 0, 0);
    reportedSize_ = QSize(0, 0);
    widget_->setMouseTracking(true);
    widget_->installEventFilter(filter_);
}

TControl::~TControl() {
    BeginDestruction();
    if (auto* own = dynamic_cast<ControlWidget*>(widget_)) {
        // The hooks and the filter go before the widget, so that nothing Qt sends during the
        // teardown reaches a control that is half destroyed.
        own->PaintHook = nullptr;
        own->CloseHook = nullptr;
    }
    delete filter_;  // Qt drops a deleted filter from every widget it watched
    if (parent_ != nullptr) {
        parent_->RemoveControl(this);
    }
    delete widget_;
}

// A window's bounds are on the screen and include its frame; another widget's are relative to its
// Qt parent. ClientWidth and ClientHeight leave the frame out.
QRect TControl::Outer() const {
    return widget_->isWindow() ? widget_->frameGeometry() : widget_->geometry();
}

int32_t TControl::ClientWidth() const {
    return widget_->width();
}
int32_t TControl::ClientHeight() const {
    return widget_->height();
}

void TControl::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    // Setting the same bounds again stops here, without a notice to the parent.
    if (Outer() == QRect(left, top, width, height)) {
        return;
    }
    // Holds back the Resize event that setGeometry may send at once; NotifyResize is called below,
    // when the geometry is final.
    settingBounds_ = true;
    if (widget_->isWindow()) {
        // Qt places a window by its inside; our bounds include the frame.
        const QRect frame = widget_->frameGeometry();
        const QRect inside = widget_->geometry();
        // With a frame of 816 by 639 at (0, 0) around an inside of 800 by 600 at (8, 31),
        // SetBounds(100, 100, 816, 639) places the inside at (108, 131) and keeps it 800 by 600.
        widget_->setGeometry(left + inside.left() - frame.left(), top + inside.top() - frame.top(),
                             width - (frame.width() - inside.width()),
                             height - (frame.height() - inside.height()));
    } else {
        widget_->setGeometry(left, top, width, height);
    }
    settingBounds_ = false;
    NotifyResize();
    if (parent_ != nullptr) {
        parent_->ControlBoundsChanged(this);
    }
}

void TControl::NotifyResize() {
    const QSize size = Outer().size();
    if (size == reportedSize_) {
        return;
    }
    // Stored before Resize runs, so a handler that sets the bounds again is compared with the new
    // size. A mere move reports nothing.
    reportedSize_ = size;
    Resize();
}

void TControl::Resize() {
    if (OnResize) {
        OnResize(this);
    }
}

// Does not assign parent_ itself; RemoveControl and InsertControl have to keep it in step with the
// Qt parent set here.
void TControl::SetParent(TWinControl* parent) {
    if (parent == parent_) {
        return;
    }
    if (static_cast<TControl*>(parent) == this) {
        throw Exception("Control '" + Name() + "' cannot have itself as parent");
    }
    if (parent_ != nullptr) {
        parent_->RemoveControl(this);
    }
    if (parent == nullptr) {
        // A widget without a Qt parent is a window of its own, so it is hidden first. visible_
        // keeps its value for the next parent.
        widget_->hide();
        widget_->setParent(nullptr);
        return;
    }
    widget_->setParent(parent->ClientWidget());
    // Qt hides a widget when its parent changes, so the wanted visibility is applied again.
    widget_->setVisible(visible_);
    parent->InsertControl(this);
}

void TControl::SetAlign(TAlign align) {
    if (align == align_) {
        return;
    }
    align_ = align;
    if (parent_ != nullptr) {
        parent_->AlignControls();
    }
}

void TControl::SetVisible(bool visible) {
    if (visible == visible_) {
        return;
    }
    visible_ = visible;
    // Without a parent only the wish is recorded, and SetParent applies it later; showing the
    // widget now would open it as a separate window.
    if (parent_ != nullptr) {
        widget_->setVisible(visible);
        parent_->ControlBoundsChanged(this);
    }
}

void TControl::SetEnabled(bool enabled) {
    enabled_ = enabled;
    widget_->setEnabled(enabled);
}

void TControl::SetHint(const std::string& hint) {
    hint_ = hint;
    widget_->setToolTip(QString::fromStdString(hint));
}

// Climbs through the parents until one has its own setting or has no parent.
bool TControl::ShowHint() const {
    if (parentShowHint_ && parent_ != nullptr) {
        return parent_->ShowHint();
    }
    return showHint_;
}

void TControl::SetShowHint(bool showHint) {
    showHint_ = showHint;
    // Any explicit value, even an unchanged one, ends the following of the parent.
    parentShowHint_ = false;
}

void TControl::Invalidate() {
    // Only schedules a paint, and Qt merges several requests; Repaint paints before it returns.
    widget_->update();
}
void TControl::Repaint() {
    widget_->repaint();
}

void TControl::Click() {
    if (OnClick) {
        OnClick(this);
    }
}

void TControl::DblClick() {
    if (OnDblClick) {
        OnDblClick(this);
    }
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
    if (OnMouseDown) {
        OnMouseDown(this, button, shift, x, y);
    }
}

void TControl::MouseMove(TShiftState shift, int32_t x, int32_t y) {
    if (OnMouseMove) {
        OnMouseMove(this, shift, x, y);
    }
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
    if (OnMouseUp) {
        OnMouseUp(this, button, shift, x, y);
    }
}

void TControl::WatchWidget(QWidget* widget) {
    // Without tracking, Qt sends moves only while a button is down.
    widget->setMouseTracking(true);
    widget->installEventFilter(filter_);
}

void TControl::WatchObject(QObject* object) {
    object->installEventFilter(filter_);
}

bool TControl::FilterEvent(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::Resize:
            // Inner widgets added by WatchWidget send Resize events too, but only the control's
            // own widget counts.
            if (watched == widget_ && !settingBounds_) {
                NotifyResize();
            }
            return false;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            // A form also watches its Qt window, which is no widget; the same
            // mouse event reaches the form's widget after it.
            if (watched->isWidgetType()) {
                FilterMouse(static_cast<QWidget*>(watched), static_cast<QMouseEvent*>(event));
            }
            return false;
        case QEvent::ToolTip:
            return !ShowHint();  // eaten: no tool tip
        default:
            return false;
    }
}

void TControl::FilterMouse(QWidget* watched, QMouseEvent* event) {
    QPoint at = event->position().toPoint();
    if (watched != widget_) {
        // Handlers get coordinates of the control's widget: (3, 4) in an inner widget placed at
        // (10, 5) becomes (13, 9). The watched widget must therefore lie inside widget_.
        at = watched->mapTo(widget_, at);
    }
    TShiftState shift = ShiftStateFromQt(event->modifiers(), event->buttons());
    const TMouseButton button = ButtonFromQt(event->button());
    switch (event->type()) {
        case QEvent::MouseButtonPress:
            // Every press decides anew, so pressing the right button while the left is held
            // cancels the click.
            clickPending_ = button == mbLeft && ClicksFromMouse();
            MouseDown(button, shift, at.x(), at.y());
            break;
        case QEvent::MouseButtonDblClick:
            // Qt sends press, release, double click, release. clickPending_ is not set here, so
            // the second release makes no further Click: the pair gives one Click, one DblClick
            // and two MouseDown and MouseUp calls.
            if (button == mbLeft) {
                DblClick();
            }
            MouseDown(button, shift.Include(ssDouble), at.x(), at.y());
            break;
        case QEvent::MouseButtonRelease:
            // A release outside the widget is no click: at a width of 100, x = 99 counts and x =
            // 100 does not. Click runs before MouseUp.
            if (button == mbLeft && clickPending_ && widget_->rect().contains(at)) {
                clickPending_ = false;
                Click();
            }
            MouseUp(button, shift, at.x(), at.y());
            break;
        default:
            MouseMove(shift, at.x(), at.y());
            break;
    }
}

}  // namespace pelagon
