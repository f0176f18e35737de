/*
 * Keeps a list of text panels and paints them on the bar's widget. A change to a panel only stores
 * the value and invalidates the bar. Positions are not stored: at paint time the widget's hook
 * calls PaintPanels, which has PanelRect add up the widths anew for each panel.
 */
#include "platform/forms/status_bar.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QWidget>
#include <algorithm>

#include "platform/controls/control_widget.h"
#include "platform/errors.h"

namespace pelagon {

void TStatusPanel::SetText(const std::string& text) {
    text_ = text;
    bar_.Invalidate();
}

void TStatusPanel::SetWidth(int32_t width) {
    // A negative width becomes 0, so the left edges that PanelRect sums never run backwards.
    width_ = std::max(width, 0);
    bar_.Invalidate();
}

void TStatusPanel::SetAlignment(TAlignment alignment) {
    alignment_ = alignment;
    bar_.Invalidate();
}

TStatusBar::TStatusBar(TComponent* owner) : TWinControl(owner) {
    static_cast<ControlWidget*>(Widget())->PaintHook = [this](QPainter& p) { PaintPanels(p); };
    SetBounds(0, 0, 200, 19);
    SetAlign(alBottom);
}

TStatusPanel& TStatusBar::AddPanel() {
    // Panels are held by pointer, so a reference handed out earlier stays valid when the vector
    // grows.
    panels_.push_back(std::make_unique<TStatusPanel>(*this));
    Invalidate();
    return *panels_.back();
}

TStatusPanel& TStatusBar::Panels(int32_t index) {
    if (index < 0 || index >= PanelCount()) {
        throw ERangeError("List index out of bounds (" + std::to_string(index) + ")");
    }
    return *panels_[static_cast<size_t>(index)];
}

TRect TStatusBar::PanelRect(int32_t index) const {
    // The index must be a valid one here. With widths 50, 80 and 50 on a bar 200 wide, panel 1
    // spans 50 to 130 and panel 2, being last, 130 to 200.
    int32_t left = 0;
    for (int32_t i = 0; i < index && i < PanelCount(); ++i) {
        left += panels_[static_cast<size_t>(i)]->Width();
    }
    const bool last = index == PanelCount() - 1;
    // If the earlier panels already pass the right edge, max makes the last one empty instead of
    // giving it a negative width.
    const int32_t right =
        last ? std::max(left, ClientWidth()) : left + panels_[static_cast<size_t>(index)]->Width();
    return Rect(left, 0, right, ClientHeight());
}

void TStatusBar::PaintPanels(QPainter& painter) {
    QWidget* widget = Widget();
    for (int32_t i = 0; i < PanelCount(); ++i) {
        const TRect r = PanelRect(i);
        const QRect box(r.Left, r.Top, r.Width(), r.Height());
        QStyleOptionFrame frame;
        frame.initFrom(widget);
        frame.rect = box;
        frame.lineWidth = 1;
        frame.state |= QStyle::State_Sunken;
        widget->style()->drawPrimitive(QStyle::PE_Frame, &frame, &painter, widget);
        const TStatusPanel& panel = *panels_[static_cast<size_t>(i)];
        const Qt::Alignment align = panel.Alignment() == taRightJustify ? Qt::AlignRight
                                    : panel.Alignment() == taCenter     ? Qt::AlignHCenter
                                                                        : Qt::AlignLeft;
        // The margin keeps text off the frame: a panel 50 wide leaves 44 pixels, and longer text
        // is cut to that with an ellipsis.
        const QRect inside = box.adjusted(3, 1, -3, -1);
        const QString text = painter.fontMetrics().elidedText(QString::fromStdString(panel.Text()),
                                                              Qt::ElideRight, inside.width());
        painter.setPen(widget->palette().color(QPalette::WindowText));
        painter.drawText(inside, static_cast<int>(align | Qt::AlignVCenter), text);
    }
}

}  // namespace pelagon
