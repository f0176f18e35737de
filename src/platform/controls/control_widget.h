#pragma once
// The QWidget behind most of our controls: it takes the mouse events that its
// control handles (they go no further up), and hands painting and closing to
// hooks that the control sets.
#include <QWidget>
#include <functional>

class QPainter;

namespace pelagon {

class ControlWidget : public QWidget {
public:
    explicit ControlWidget(QWidget* parent = nullptr) : QWidget(parent) {}

    // Run through the guard; cleared by the control's destructor.
    std::function<void(QPainter& painter)> PaintHook;
    // Qt's close request: the hook decides; the widget never closes itself.
    std::function<void()> CloseHook;

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
};

}  // namespace pelagon
