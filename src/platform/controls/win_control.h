#pragma once
// TWinControl: a control with a window handle, children, message handlers by
// number and the alignment of its children.
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "platform/controls/control.h"
#include "platform/messages/messages.h"

namespace pelagon {

using TMessageHandler = std::function<void(TMessage& message)>;

class TWinControl : public TControl, public TMessageTarget {
public:
    explicit TWinControl(TComponent* owner);
    // Destroys the child controls first, as the platform does.
    ~TWinControl() override;

    int32_t ControlCount() const { return static_cast<int32_t>(controls_.size()); }
    TControl* Controls(int32_t index) const;

    // The handler for one message number; an empty handler removes it.
    void SetMessageHandler(uint32_t msg, TMessageHandler handler);
    // Runs the handler registered for the message's number, else DefaultHandler.
    void Dispatch(TMessage& message) override;

    // Where the children's widgets live.
    virtual QWidget* ClientWidget() const { return Widget(); }
    int32_t ClientWidth() const override;
    int32_t ClientHeight() const override;

    // Places the aligned children: alTop from the top down, alBottom from the
    // bottom up, then alLeft, alRight, and alClient in what is left, each
    // kind in the order the children were added.
    void AlignControls();

protected:
    TWinControl(TComponent* owner, QWidget* widget);
    // Messages without a handler; nothing by default.
    virtual void DefaultHandler(TMessage& message);
    // A child was added, removed, moved, resized, shown or hidden.
    virtual void ControlsChanged() {}
    void Resize() override;

private:
    friend class TControl;
    void InsertControl(TControl* control);
    void RemoveControl(TControl* control);
    void ControlBoundsChanged(TControl* control);
    void PlaceAligned(TAlign align, QRect& room);

    std::vector<TControl*> controls_;
    std::unordered_map<uint32_t, TMessageHandler> handlers_;
    bool aligning_ = false;
};

}  // namespace pelagon
