// The printer's preview launch and the two interface classes.
#include "platform/app/application.h"
#include "report_preview/preview_interface.h"
#include "report_preview/standard_preview.h"
#include "report_printer/pr_printer.h"

namespace pelagon {

TPRPreviewInterfaceClass PreviewInterfaceClass = nullptr;

TForm* TPRPreviewInterface::OpenPreview(TPRPrinter* /*printer*/) {
    return nullptr;
}

TForm* TPRPreviewInterface::OpenPreviewModal(TPRPrinter* /*printer*/) {
    return nullptr;
}

TForm* TPRStandardPreviewInterface::OpenPreview(TPRPrinter* printer) {
    // The application object owns the window; it frees itself when closed.
    auto* window = new TPRStandardPreview(&Application(), printer);
    window->ShowWithStatus();
    return window;
}

TForm* TPRStandardPreviewInterface::OpenPreviewModal(TPRPrinter* printer) {
    auto* window = new TPRStandardPreview(&Application(), printer);
    window->ShowModal();
    return window;
}

void TPRPrinter::StartPreview() {
    if (PreviewRequestHandler) {
        PreviewRequestHandler(this);
        return;
    }
    // Before the unit has started there is no class to make a window from.
    if (PreviewInterfaceClass == nullptr) {
        return;
    }
    // The interface lives for this call only, also when opening fails.
    std::unique_ptr<TPRPreviewInterface> previewInterface = PreviewInterfaceClass(nullptr);
    previewInterface->OpenPreview(this);
}

}  // namespace pelagon
