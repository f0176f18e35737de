// The preview window's load and save commands.
#include <filesystem>
#include <memory>
#include <system_error>

#include "platform/app/application.h"
#include "platform/forms/file_dialogs.h"
#include "platform/forms/message_box.h"
#include "platform/forms/tool_bar.h"
#include "report_preview/pr_preview.h"
#include "report_preview/preview_image.h"
#include "report_preview/standard_preview.h"
#include "report_printer/export_filters.h"
#include "report_printer/pr_printer.h"
#include "report_printer/string_table.h"

namespace pelagon {

namespace {

bool IsExistingFile(const std::string& fileName) {
    std::error_code error;
    return std::filesystem::is_regular_file(fileName, error);
}

}  // namespace

void TPRStandardPreview::LoadClick(TObject* /*sender*/) {
    // A load would free the pages that the print run in progress is drawing;
    // after the close the printer may be gone.
    if (printing_ || closingNotified_) {
        return;
    }
    // The dialog goes however the load ends.
    auto dialog = std::make_unique<TOpenDialog>(&Application());
    dialog->SetTitle(strings::SLoadReport);
    dialog->SetFilter(std::string(strings::SPreparedReportFile) + " (*." + "PRP" + ")|*." + "PRP");
    dialog->SetFilterIndex(1);
    if (!dialog->Execute()) {
        return;
    }
    const std::string fileName = dialog->FileName();
    if (!IsExistingFile(fileName)) {
        MessageBox(strings::SFileDoesNotExist);
        return;
    }
    LoadFile(fileName);
}

void TPRStandardPreview::LoadFile(const std::string& fileName) {
    ReportPrinter->LoadPreparedReport(fileName);
    PRPreview->ShowPage(1);
    // Page 1 of the new report also when the control was on page 1 already.
    PRPreview->PageImage()->LoadPage(1);
    UpdateStatusText();
    PrintSetup->SetEnabled(false);
    Print->SetEnabled(true);
}

void TPRStandardPreview::SaveClick(TObject* /*sender*/) {
    if (closingNotified_) {
        return;
    }
    auto dialog = std::make_unique<TSaveDialog>(&Application());
    dialog->SetTitle(strings::SSaveReport);
    dialog->SetFilter(ExportFilters->BuildSaveFilter());
    dialog->SetDefaultExt("PRP");
    dialog->SetFilterIndex(1);
    if (!dialog->Execute()) {
        return;
    }
    const std::string fileName = dialog->FileName();
    const int32_t index = dialog->FilterIndex();
    if (index <= 1) {
        ReportPrinter->SavePreparedReport(fileName);
        return;
    }
    // An export filter: entry index - 2, in the order the filter text lists them.
    const auto entry = static_cast<size_t>(index - 2);
    if (entry >= ExportFilters->Filters.size()) {
        return;
    }
    std::unique_ptr<TPRExportFilterBase> filter =
        CreateExportFilter(ExportFilters->Filters[entry]->FilterClass, fileName);
    if (filter != nullptr) {
        ReportPrinter->ExportThroughFilter(filter.get());
    }
}

}  // namespace pelagon
