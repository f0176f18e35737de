#pragma once
// How a report printer opens its preview window without knowing the window's
// class: through an interface component made from PreviewInterfaceClass.
#include <memory>

#include "platform/controls/component.h"

namespace pelagon {

class TForm;
class TPRPrinter;

class TPRPreviewInterface : public TComponent {
public:
    explicit TPRPreviewInterface(TComponent* owner) : TComponent(owner) {}

    // Opens a window for the printer without modality; null here.
    virtual TForm* OpenPreview(TPRPrinter* printer);
    // Opens it modally and returns once it is closed; null here. The window
    // frees itself when it closes, so the result is not to be used.
    virtual TForm* OpenPreviewModal(TPRPrinter* printer);
};

// The standard route: a TPRStandardPreview owned by the application object.
class TPRStandardPreviewInterface : public TPRPreviewInterface {
public:
    using TPRPreviewInterface::TPRPreviewInterface;

    TForm* OpenPreview(TPRPrinter* printer) override;
    TForm* OpenPreviewModal(TPRPrinter* printer) override;
};

// A class reference: makes an instance of one interface class with an owner.
using TPRPreviewInterfaceClass = std::unique_ptr<TPRPreviewInterface> (*)(TComponent* owner);

template <class T>
std::unique_ptr<TPRPreviewInterface> MakePreviewInterface(TComponent* owner) {
    return std::make_unique<T>(owner);
}

// Set by InitPrinterUnit to the standard interface; read by StartPreview only.
extern TPRPreviewInterfaceClass PreviewInterfaceClass;

}  // namespace pelagon
