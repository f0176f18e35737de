/*
 * Loads a report through the real file dialog: a typist fills in the name while LoadClick runs,
 * then the preview window and its printer are checked.
 */
#include <gtest/gtest.h>

#include "platform/forms/status_bar.h"
#include "report_preview/standard_preview.h"
#include "report_printer/pr_printer.h"
#include "test_support.h"
#include "tests/support/file_dialog_typist.h"

namespace pelagon {
namespace {

TEST(PreviewOpenDialog, TypedNameInTheRealDialogLoadsTheReport) {
    ForgetFileDialogAnswers();  // the real dialog, not an answer from the hook
    const std::string file = TestFolder("dialog") + "/typed.PRP";
    WriteReportFile(file, 6);
    auto printer = RecordedPrinter(1);
    auto* window = new TPRStandardPreview(nullptr, printer.get());
    window->ShowWithStatus();

    testing::TFileDialogTypist typist(file);
    window->LoadClick(window);

    EXPECT_TRUE(typist.Typed());
    EXPECT_EQ(typist.Title(), "Load report");
    // The printer started with 1 page, so 6 can only come from the file.
    EXPECT_EQ(window->StatusBar->Panels(1).Text(), "Page 1 of 6");
    EXPECT_TRUE(printer->LoadedFromFile);
    delete window;
}

}  // namespace
}  // namespace pelagon
