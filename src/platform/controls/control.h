#pragma once
// TControl: a visible element with bounds, parent, visibility and the mouse
// and resize events, backed by one QWidget that it owns.
#include <qnamespace.h>
#include <QRect>
#include <QSize>
#include <cstdint>
#include <string>

#include "platform/controls/component.h"
#include "platform/controls/control_events.h"
#include "platform/graphics/types.h"

class QEvent;
class QMouseEvent;
class QObject;
class QWidget;

namespace pelagon {

class TWinControl;
class ControlEventFilter;

// How a control is placed in its parent's client area (see TWinControl).
enum TAlign : uint8_t { alNone, alTop, alBottom, alLeft, alRight, alClient };

class TControl : public TComponent {
public:
    ~TControl() override;

    // Bounds in the parent's client coordinates; Width and Height are the
    // outer size (border, scroll bars and a window's frame included).
    int32_t Left() const { return Outer().x(); }
    int32_t Top() const { return Outer().y(); }
    int32_t Width() const { return Outer().width(); }
    int32_t Height() const { return Outer().height(); }
    void SetLeft(int32_t left) { SetBounds(left, Top(), Width(), Height()); }
    void SetTop(int32_t top) { SetBounds(Left(), top, Width(), Height()); }
    void SetWidth(int32_t width) { SetBounds(Left(), Top(), width, Height()); }
    void SetHeight(int32_t height) { SetBounds(Left(), Top(), Width(), height); }
    virtual void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height);
    TRect BoundsRect() const { return Rect(Left(), Top(), Left() + Width(), Top() + Height()); }
    // The inside, where children and drawing go.
    virtual int32_t ClientWidth() const;
    virtual int32_t ClientHeight() const;

    TWinControl* Parent() const { return parent_; }
    virtual void SetParent(TWinControl* parent);
    TAlign Align() const { return align_; }
    void SetAlign(TAlign align);

    // The control's own flag; it shows when its parents show too.
    bool Visible() const { return visible_; }
    virtual void SetVisible(bool visible);
    bool Enabled() const { return enabled_; }
    virtual void SetEnabled(bool enabled);

    // The hint shows as a tool tip where ShowHint holds, by default that of
    // the parent (a form's ShowHint decides for all its controls).
    const std::string& Hint() const { return hint_; }
    void SetHint(const std::string& hint);
    bool ShowHint() const;
    void SetShowHint(bool showHint);
    bool ParentShowHint() const { return parentShowHint_; }
    void SetParentShowHint(bool parentShowHint) { parentShowHint_ = parentShowHint; }

    // Asks for a repaint on the next turn of the loop.
    void Invalidate();
    // Repaints at once when the control is on screen.
    void Repaint();

    QWidget* Widget() const { return widget_; }

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TNotifyEvent OnResize;
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;
    TDragDropEvent OnDragDrop;
    TDragOverEvent OnDragOver;
    TEndDragEvent OnEndDrag;

    // Raise the events as the platform does; public so that other code
    // (and tests) can act on a control as the user would.
    virtual void Click();
    virtual void DblClick();

protected:
    // widget: made by the subclass, owned by the control from here on.
    TControl(TComponent* owner, QWidget* widget);

    virtual void MouseDown(TMouseButton button, TShiftState shift, int32_t x, int32_t y);
    virtual void MouseMove(TShiftState shift, int32_t x, int32_t y);
    virtual void MouseUp(TMouseButton button, TShiftState shift, int32_t x, int32_t y);
    // The size changed: children are realigned first, then OnResize runs.
    virtual void Resize();
    // Whether a left press and release over the control make a click; off for
    // controls on Qt buttons, which report their clicks themselves.
    virtual bool ClicksFromMouse() const { return true; }
    // The geometry that Left..Height report; a window's includes its frame.
    virtual QRect Outer() const;
    // Routes the events of another widget that stands for this control (a
    // scroll area's content) through the control's handlers.
    void WatchWidget(QWidget* widget);
    // Routes another object's events (a form's Qt window) to FilterEvent.
    void WatchObject(QObject* object);
    // The Qt events of the watched objects, run through the guard; true eats the event.
    virtual bool FilterEvent(QObject* watched, QEvent* event);
    // Stores the flag alone, for windows, which show themselves.
    void SetVisibleFlag(bool visible) { visible_ = visible; }
    // Reports a size change once, whether our code or Qt made it.
    void NotifyResize();

private:
    friend class ControlEventFilter;
    friend class TWinControl;
    void FilterMouse(QWidget* watched, QMouseEvent* event);

    QWidget* widget_;
    ControlEventFilter* filter_;
    TWinControl* parent_ = nullptr;
    TAlign align_ = alNone;
    std::string hint_;
    QSize reportedSize_{-1, -1};
    bool visible_ = true;
    bool enabled_ = true;
    bool showHint_ = false;
    bool parentShowHint_ = true;
    bool settingBounds_ = false;
    bool clickPending_ = false;
};

// The key and button state of a Qt input event, in the platform's terms.
TShiftState ShiftStateFromQt(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons);

}  // namespace pelagon
