#include "test_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <filesystem>

#include "platform/forms/dialogs.h"
#include "platform/forms/message_box.h"
#include "platform/graphics/canvas.h"
#include "report_printer/export_filters.h"
#include "report_printer/pr_printer.h"

namespace pelagon {

namespace {

// One QApplication for the program, and the report printer's unit started.
class PreviewEnvironment : public testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "report_preview_tests";
        static char* argv[] = {name, nullptr};
        app_ = std::make_unique<QApplication>(argc, argv);
        InitPrinterUnit();
    }
    void TearDown() override {
        FinalizePrinterUnit();
        app_.reset();
    }

private:
    std::unique_ptr<QApplication> app_;
};

const auto* const kEnvironment = testing::AddGlobalTestEnvironment(new PreviewEnvironment);

}  // namespace

std::unique_ptr<TPRPrinter> RecordedPrinter(int32_t pages, bool compress, TColor ground) {
    auto printer = TPRPrinter::CreatePRPrinter();
    printer->WritePaperSize(A4);
    printer->WriteOrientation(poPortrait);
    printer->SetCompressPages(compress);
    printer->StartDocument();
    for (int32_t page = 1; page <= pages; ++page) {
        printer->BeginNextPage();
        TCanvas* canvas = printer->ReadPageCanvas();
        canvas->Brush().Color = ground;
        canvas->FillRect(Rect(0, 0, printer->HorzPixels(printer->PageWidthTenthsMm()),
                              printer->VertPixels(printer->PageLengthTenthsMm())));
        canvas->Brush().Color = clBlack;
        for (int32_t bar = 0; bar < page && bar < 20; ++bar) {
            canvas->FillRect(Rect(0, bar * 50, 40, bar * 50 + 40));
        }
    }
    printer->FinishDocument();
    return printer;
}

void WriteReportFile(const std::string& path, int32_t pages, bool compress) {
    RecordedPrinter(pages, compress)->SavePreparedReport(path);
}

std::string TestFolder(const std::string& name) {
    const auto folder = std::filesystem::temp_directory_path() / ("pelagon-preview-" + name);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder.string();
}

void AnswerNextFileDialog(const std::string& fileName, int32_t filterIndex) {
    SetFileDialogAnswer(TFileDialogAnswer{true, fileName, filterIndex});
}

void CancelNextFileDialog() {
    SetFileDialogAnswer(TFileDialogAnswer{false, {}, 0});
}

namespace {

std::vector<std::string>& ShownMessages() {
    static std::vector<std::string> shown;
    return shown;
}

// Message boxes are recorded instead of shown, for the whole program.
const bool kMessageBoxesRecorded = [] {
    SetMessageBoxHook(
        [](const TMessageBoxRequest& request) { ShownMessages().push_back(request.Text); });
    return true;
}();

}  // namespace

std::vector<std::string> TakeShownMessages() {
    std::vector<std::string> shown;
    shown.swap(ShownMessages());
    return shown;
}

}  // namespace pelagon
