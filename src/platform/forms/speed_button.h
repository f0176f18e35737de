#pragma once
// TSpeedButton: a button that shows its caption; an '&' marks the
// accelerator letter, which shows underlined and presses it with Alt.
#include <string>

#include "platform/controls/control.h"

class QToolButton;

namespace pelagon {

class TSpeedButton : public TControl {
public:
    explicit TSpeedButton(TComponent* owner);

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);
    bool Flat() const;
    void SetFlat(bool flat);

protected:
    bool ClicksFromMouse() const override { return false; }

private:
    QToolButton* Button() const;
    std::string caption_;
};

}  // namespace pelagon
