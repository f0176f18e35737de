/*
 * Lends the widget's painter to the canvas for one Paint call, from the paint event through
 * PaintHook and PaintOn.
 */
#include "platform/controls/graphic_control.h"

#include <QPainter>

#include "platform/controls/control_widget.h"
#include "platform/graphics/canvas.h"

namespace pelagon {

TGraphicControl::TGraphicControl(TComponent* owner)
    : TControl(owner, new ControlWidget), canvas_(std::make_unique<TCanvas>()) {
    static_cast<ControlWidget*>(Widget())->PaintHook = [this](QPainter& painter) {
        PaintOn(painter);
    };
}

TGraphicControl::~TGraphicControl() {
    static_cast<ControlWidget*>(Widget())->PaintHook = nullptr;
}

void TGraphicControl::PaintOn(QPainter& painter) {
    canvas_->SetPainter(&painter);
    try {
        Paint();
    } catch (...) {
        // The painter ends with the paint event, so the canvas must let go of it on a throw too.
        canvas_->SetPainter(nullptr);
        throw;
    }
    canvas_->SetPainter(nullptr);
}

}  // namespace pelagon
