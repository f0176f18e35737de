/*
 * Runs painting and close requests through the hooks that a control sets, and accepts the mouse
 * events so that Qt doesn't pass them on to the parent widget.
 */
#include "platform/controls/control_widget.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>

#include "platform/app/guard.h"

namespace pelagon {

void ControlWidget::paintEvent(QPaintEvent*) {
    if (!PaintHook) {
        return;
    }
    QPainter painter(this);
    // A box opened inside a paint event would paint over a live painter.
    Guarded([&] { PaintHook(painter); }, TGuardReport::Later);
}

void ControlWidget::closeEvent(QCloseEvent* event) {
    // Qt closes a widget whose close event stays accepted. Ignored first, the request does nothing
    // without a hook.
    event->ignore();
    if (CloseHook) {
        Guarded([&] { CloseHook(); });
    }
}

void ControlWidget::mousePressEvent(QMouseEvent* event) {
    event->accept();
}
void ControlWidget::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
}
void ControlWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
}
void ControlWidget::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
}

}  // namespace pelagon
