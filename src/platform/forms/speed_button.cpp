/*
 * Wraps a QToolButton as a control: Qt detects the press, and its clicked signal runs Click()
 * inside Guarded. The caption is kept here as well as in the widget, while flatness lives in the
 * widget alone.
 */
#include "platform/forms/speed_button.h"

#include <QToolButton>

#include "platform/app/guard.h"

namespace pelagon {

TSpeedButton::TSpeedButton(TComponent* owner) : TControl(owner, new QToolButton) {
    QToolButton* button = Button();
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The button is also the context object, so the connection ends with the widget.
    QObject::connect(button, &QToolButton::clicked, button,
                     [this] { Guarded([this] { Click(); }); });
    SetBounds(0, 0, 23, 22);
}

QToolButton* TSpeedButton::Button() const {
    return static_cast<QToolButton*>(Widget());
}

void TSpeedButton::SetCaption(const std::string& caption) {
    caption_ = caption;
    // Qt reads the '&' as we do: it underlines the letter and makes Alt+letter press it.
    Button()->setText(QString::fromStdString(caption));
}

bool TSpeedButton::Flat() const {
    return Button()->autoRaise();
}
void TSpeedButton::SetFlat(bool flat) {
    Button()->setAutoRaise(flat);
}

}  // namespace pelagon
