/*
 * Keeps the list of children, lays out the aligned ones and runs message handlers by number. A
 * child that is added or changes its bounds goes through ControlBoundsChanged, which realigns if
 * the child is aligned and then calls ControlsChanged, so a subclass sees the children in their
 * new places. AlignControls hands one shrinking rectangle from kind to kind. While the control is
 * being destroyed, realigning and ControlsChanged are skipped.
 */
#include "platform/controls/win_control.h"

#include <QWidget>
#include <algorithm>

#include "platform/controls/control_widget.h"
#include "platform/errors.h"

namespace pelagon {

TWinControl::TWinControl(TComponent* owner) : TWinControl(owner, new ControlWidget) {}

TWinControl::TWinControl(TComponent* owner, QWidget* widget) : TControl(owner, widget) {}

TWinControl::~TWinControl() {
    // Comes before the deletes, so that RemoveControl, called as each child goes, neither realigns
    // the rest nor calls ControlsChanged.
    BeginDestruction();
    // Each child's destructor takes it out of the list.
    while (!controls_.empty()) {
        delete controls_.back();
    }
}

TControl* TWinControl::Controls(int32_t index) const {
    if (index < 0 || index >= ControlCount()) {
        throw ERangeError("List index out of bounds (" + std::to_string(index) + ")");
    }
    return controls_[static_cast<size_t>(index)];
}

void TWinControl::SetMessageHandler(uint32_t msg, TMessageHandler handler) {
    if (handler) {
        handlers_[msg] = std::move(handler);
    } else {
        handlers_.erase(msg);
    }
}

void TWinControl::Dispatch(TMessage& message) {
    auto found = handlers_.find(message.Msg);
    if (found == handlers_.end()) {
        DefaultHandler(message);
        return;
    }
    // A copy: the handler may replace itself, or free this control.
    TMessageHandler handler = found->second;
    handler(message);
}

void TWinControl::DefaultHandler(TMessage&) {}

int32_t TWinControl::ClientWidth() const {
    return ClientWidget()->width();
}
int32_t TWinControl::ClientHeight() const {
    return ClientWidget()->height();
}

void TWinControl::Resize() {
    AlignControls();
    TControl::Resize();
}

void TWinControl::InsertControl(TControl* control) {
    controls_.push_back(control);
    control->parent_ = this;
    ControlBoundsChanged(control);
}

void TWinControl::RemoveControl(TControl* control) {
    auto found = std::find(controls_.begin(), controls_.end(), control);
    if (found != controls_.end()) {
        controls_.erase(found);
    }
    control->parent_ = nullptr;
    if (!Destroying()) {
        AlignControls();
        ControlsChanged();
    }
}

void TWinControl::ControlBoundsChanged(TControl* control) {
    if (Destroying()) {
        return;
    }
    if (control->Align() != alNone) {
        AlignControls();
    }
    ControlsChanged();
}

void TWinControl::AlignControls() {
    // A nested call while children are being placed would start again with the full room; the flag
    // turns it away.
    if (aligning_ || Destroying()) {
        return;
    }
    aligning_ = true;
    QRect room(0, 0, ClientWidth(), ClientHeight());
    for (TAlign align : {alTop, alBottom, alLeft, alRight, alClient}) {
        PlaceAligned(align, room);
    }
    aligning_ = false;
}

// Each visible child of this kind takes a strip off room, and the next starts where it ends. In a
// room 100 high, an alTop child 20 high takes rows 0 to 19 and moves the top to 20.
void TWinControl::PlaceAligned(TAlign align, QRect& room) {
    for (TControl* control : controls_) {
        if (control->Align() != align || !control->Visible()) {
            continue;
        }
        const int32_t w = control->Width();
        const int32_t h = control->Height();
        switch (align) {
            case alTop:
                control->SetBounds(room.left(), room.top(), room.width(), h);
                room.setTop(room.top() + h);
                break;
            case alBottom:
                // QRect's bottom() is the last row inside, hence the + 1: with rows 0 to 99, a
                // child 20 high goes at 80 and leaves 79 as the bottom.
                control->SetBounds(room.left(), room.bottom() + 1 - h, room.width(), h);
                room.setBottom(room.bottom() - h);
                break;
            case alLeft:
                control->SetBounds(room.left(), room.top(), w, room.height());
                room.setLeft(room.left() + w);
                break;
            case alRight:
                control->SetBounds(room.right() + 1 - w, room.top(), w, room.height());
                room.setRight(room.right() - w);
                break;
            default:
                // alClient takes nothing off room, so several such children cover the same area.
                control->SetBounds(room.left(), room.top(), room.width(), room.height());
                break;
        }
    }
}

}  // namespace pelagon
