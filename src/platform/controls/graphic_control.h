#pragma once
// TGraphicControl: a control that draws itself on its own canvas when its
// parent paints. Its canvas has a painter only during Paint; outside Paint,
// ask for drawing with Invalidate or Repaint.
#include <memory>

#include "platform/controls/control.h"

class QPainter;

namespace pelagon {

class TCanvas;

class TGraphicControl : public TControl {
public:
    explicit TGraphicControl(TComponent* owner);
    ~TGraphicControl() override;

    TCanvas* Canvas() const { return canvas_.get(); }

protected:
    // Draws the control on Canvas(); nothing by default.
    virtual void Paint() {}

private:
    void PaintOn(QPainter& painter);

    std::unique_ptr<TCanvas> canvas_;
};

}  // namespace pelagon
