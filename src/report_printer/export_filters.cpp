#include "report_printer/export_filters.h"

#include "report_printer/string_table.h"

namespace pelagon {

TPRExportFilterLibrary* ExportFilters = nullptr;

std::unique_ptr<TPRExportFilterBase> CreateExportFilter(TPRExportFilterClass filterClass,
                                                        const std::string& fileName) {
    if (filterClass == nullptr) {
        return nullptr;
    }
    auto filter = filterClass();
    filter->TargetFileName = fileName;
    filter->ExportingReport = nullptr;
    filter->AlreadyStarted = false;
    filter->ReportPrinter = nullptr;
    return filter;
}

TPRExportFilterLibrary::~TPRExportFilterLibrary() {
    // Entries go in index order, then the list.
    for (auto& entry : Filters) {
        entry.reset();
    }
    Filters.clear();
}

std::string TPRExportFilterLibrary::BuildSaveFilter() const {
    // No blank before the parenthesis in the prepared-report entry; the others have one.
    std::string text = std::string(strings::SPreparedReportFile) + "(*." + "PRP" + ")|*." + "PRP";
    for (const auto& entry : Filters) {
        text += "|" + entry->FilterDescription + " (*." + entry->FilterExtension + ")|*." +
                entry->FilterExtension;
    }
    return text;
}

}  // namespace pelagon
