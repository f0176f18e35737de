// The start and the end of the report printer's unit.
#include "report_preview/preview_interface.h"
#include "report_printer/export_filters.h"

namespace pelagon {

void InitPrinterUnit() {
    if (ExportFilters == nullptr) {
        ExportFilters = new TPRExportFilterLibrary();
    }
    PreviewInterfaceClass = &MakePreviewInterface<TPRStandardPreviewInterface>;
}

void FinalizePrinterUnit() {
    delete ExportFilters;
    ExportFilters = nullptr;
}

}  // namespace pelagon
