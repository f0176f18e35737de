/*
 * Supplies the preview tests with recorded reports, a scripted printer, prepared dialog answers
 * and a record of message boxes. A global test environment starts the application and printer unit
 * before the tests and stops them afterwards, so the printer helpers are meant for use inside
 * tests. Dialog answers wait in a queue behind a hook, which gives way to the real dialogs when
 * the queue runs empty. These stores are shared by the whole program, so a test must clear what it
 * leaves in them.
 */
#include "test_support.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>

#include "platform/app/application.h"
#include "platform/forms/file_dialogs.h"
#include "platform/forms/message_box.h"
#include "platform/graphics/canvas.h"
#include "platform/printers/test_printer_driver.h"
#include "report_printer/export_filters.h"
#include "report_printer/pr_printer.h"

namespace pelagon {

namespace {

// Empty until the environment's SetUp and again after its TearDown; TestPrinters dereferences it,
// so it may be called only in between.
std::shared_ptr<TestPrinterDriver>& Printers() {
    static std::shared_ptr<TestPrinterDriver> printers;
    return printers;
}

// One application for the program, the report printer's unit started, and
// one scripted printer in place of the system's, so that no test prints on paper.
class PreviewEnvironment : public testing::Environment {
public:
    void SetUp() override {
        Application().Initialize();
        // Installed before InitPrinterUnit, so the scripted printer is already in place when the
        // unit starts.
        Printers() = InstallTestPrinters({ScriptedPrinter{}});
        InitPrinterUnit();
    }
    void TearDown() override {
        // The unit is finalized while the scripted printer still stands; only then do the system's
        // printers return.
        FinalizePrinterUnit();
        UseSystemPrinters();
        Printers().reset();
        Application().Shutdown();
    }
};

// Registered during static initialisation, before the tests run. GoogleTest takes ownership of the
// object, so it is not deleted here.
const auto* const kEnvironment = testing::AddGlobalTestEnvironment(new PreviewEnvironment);

}  // namespace

TestPrinterDriver& TestPrinters() {
    return *Printers();
}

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
        // Page 3, for example, gets squares from 0 to 40, 50 to 90 and 100 to 140 pixels down. The
        // limit of 20 means that pages from 20 on look the same.
        for (int32_t bar = 0; bar < page && bar < 20; ++bar) {
            canvas->FillRect(Rect(0, bar * 50, 40, bar * 50 + 40));
        }
    }
    printer->FinishDocument();
    return printer;
}

void WriteReportFile(const std::string& path, int32_t pages, bool compress, TColor ground) {
    RecordedPrinter(pages, compress, ground)->SavePreparedReport(path);
}

std::string TestFolder(const std::string& name) {
    const auto folder = std::filesystem::temp_directory_path() / ("pelagon-preview-" + name);
    // Clears leftovers of an earlier run. A second call with the same name also wipes the files
    // made since the first, so tests need names of their own.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder.string();
}

namespace {

std::deque<TFileDialogAnswer>& PendingAnswers() {
    static std::deque<TFileDialogAnswer> answers;
    return answers;
}

TFileDialogRequest& LastRequest() {
    static TFileDialogRequest request;
    return request;
}

// Answers the dialogs from the queue; the real dialogs run again once it is empty.
TFileDialogAnswer AnswerFromQueue(const TFileDialogRequest& request) {
    LastRequest() = request;
    // The queue cannot be empty here, as the hook is set only while an answer waits. The answer is
    // copied because pop_front destroys the original.
    const TFileDialogAnswer answer = PendingAnswers().front();
    PendingAnswers().pop_front();
    if (PendingAnswers().empty()) {
        SetFileDialogHook(nullptr);
    }
    return answer;
}

void QueueAnswer(const TFileDialogAnswer& answer) {
    PendingAnswers().push_back(answer);
    SetFileDialogHook(&AnswerFromQueue);
}

}  // namespace

void AnswerNextFileDialog(const std::string& fileName, int32_t filterIndex) {
    QueueAnswer(TFileDialogAnswer{true, fileName, filterIndex});
}

void CancelNextFileDialog() {
    QueueAnswer(TFileDialogAnswer{false, {}, 0});
}

void ForgetFileDialogAnswers() {
    PendingAnswers().clear();
    SetFileDialogHook(nullptr);
}

TFileDialogRequest LastFileDialogRequest() {
    return LastRequest();
}

namespace {

std::vector<std::string>& ShownMessages() {
    static std::vector<std::string> shown;
    return shown;
}

// Message boxes are recorded instead of shown, for the whole program.
const bool kMessageBoxesRecorded = [] {
    // Runs during static initialisation, so the hook is in place before the first test.
    SetMessageBoxHook(
        [](const TMessageBoxRequest& request) { ShownMessages().push_back(request.Text); });
    return true;
}();

}  // namespace

std::vector<std::string> TakeShownMessages() {
    std::vector<std::string> shown;
    // Swapping with an empty list hands the texts over and clears the store in one step.
    shown.swap(ShownMessages());
    return shown;
}

}  // namespace pelagon
