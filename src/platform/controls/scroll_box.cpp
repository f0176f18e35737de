#include "platform/controls/scroll_box.h"

#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <functional>

#include "platform/app/guard.h"
#include "platform/controls/control_widget.h"

namespace pelagon {
namespace {

// Tells its box when the visible inside changes size (a resize, or a scroll
// bar that comes or goes), so that the scrolled area keeps covering it.
class ScrollAreaWidget : public QScrollArea {
public:
    std::function<void()> ViewportResized;

protected:
    bool viewportEvent(QEvent* event) override {
        const bool handled = QScrollArea::viewportEvent(event);
        if (event->type() == QEvent::Resize && ViewportResized) {
            Guarded([&] { ViewportResized(); });
        }
        return handled;
    }
};

}  // namespace

int32_t TControlScrollBar::Position() const {
    return bar_->value();
}
void TControlScrollBar::SetPosition(int32_t position) {
    bar_->setValue(position);
}
bool TControlScrollBar::Tracking() const {
    return bar_->hasTracking();
}
void TControlScrollBar::SetTracking(bool tracking) {
    bar_->setTracking(tracking);
}
bool TControlScrollBar::Visible() const {
    return bar_->isVisible();
}

TScrollBox::TScrollBox(TComponent* owner)
    : TWinControl(owner, new ScrollAreaWidget),
      content_(new ControlWidget),
      horz_(Area()->horizontalScrollBar()),
      vert_(Area()->verticalScrollBar()) {
    QScrollArea* area = Area();
    area->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    area->setLineWidth(2);
    area->setWidgetResizable(false);
    area->setWidget(content_);
    horz_.SetTracking(false);
    vert_.SetTracking(false);
    WatchWidget(content_);
    static_cast<ScrollAreaWidget*>(area)->ViewportResized = [this] { UpdateRanges(); };
    SetBounds(0, 0, 185, 41);
}

TScrollBox::~TScrollBox() {
    BeginDestruction();
    static_cast<ScrollAreaWidget*>(Area())->ViewportResized = nullptr;
}

QScrollArea* TScrollBox::Area() const {
    return static_cast<QScrollArea*>(Widget());
}

int32_t TScrollBox::ClientWidth() const {
    return Area()->viewport()->width();
}
int32_t TScrollBox::ClientHeight() const {
    return Area()->viewport()->height();
}

void TScrollBox::ControlsChanged() {
    UpdateRanges();
}

void TScrollBox::UpdateRanges() {
    if (Destroying()) {
        return;
    }
    int32_t width = 0;
    int32_t height = 0;
    for (int32_t i = 0; i < ControlCount(); ++i) {
        const TControl* control = Controls(i);
        if (control->Visible()) {
            width = std::max(width, control->Left() + control->Width());
            height = std::max(height, control->Top() + control->Height());
        }
    }
    horz_.range_ = width;
    vert_.range_ = height;
    // The scrolled area covers the inside at least, so that children keep
    // their places when they are smaller than the view.
    const QSize view = Area()->viewport()->size();
    content_->resize(std::max(width, view.width()), std::max(height, view.height()));
    // Qt updates the bars from the area's resize event, which a hidden box
    // only gets when shown; set them now so that positions can be set at once.
    horz_.bar_->setRange(0, std::max(0, content_->width() - view.width()));
    vert_.bar_->setRange(0, std::max(0, content_->height() - view.height()));
}

}  // namespace pelagon
