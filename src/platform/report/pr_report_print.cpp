// The print request: the report is produced again, on the system printer, by
// a printer of its own, while the preview's printer waits aside.
#include "platform/app/application.h"
#include "platform/report/PRRpt.h"
#include "platform/report/progress_form.h"

namespace pelagon {

void TCustomPRReport::PrintReport() {
    // Whatever happens below, the print printer and its progress window go
    // and the preview's printer is current again.
    struct Restore {
        std::unique_ptr<TPRPrinter>& current;
        std::unique_ptr<TPRPrinter> setAside;
        TPRProgressForm* progress = nullptr;
        ~Restore() {
            // The print printer took over the preview control as its client;
            // freed with it, it would make the control let go of the
            // preview's printer and so end the preview.
            if (current != nullptr) {
                current->PreviewClient = nullptr;
            }
            current.reset();
            delete progress;
            current = std::move(setAside);
        }
    } restore{printer_, std::move(printer_)};

    printer_ = NewPrinter(restore.setAside.get());
    if (!printer_->HasPrinters) {
        return;
    }
    printer_->WriteOutputTarget(otPrinter);
    restore.progress = new TPRProgressForm(&Application(), printer_.get());
    if (ShowProgress) {
        restore.progress->Show();
    }
    printer_->PreviewClient = restore.progress;
    Generate(*printer_);
}

}  // namespace pelagon
