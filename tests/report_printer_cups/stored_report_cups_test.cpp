// A loaded three-page report printed by the report printer on the system's
// default printer, a cups-pdf queue: the job arrives as a three-page PDF.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDateTime>
#include <cstdlib>
#include <filesystem>

#include "platform/app/application.h"
#include "platform/graphics/canvas.h"
#include "platform/printers/cups_reachable.h"
#include "platform/printers/printer_backend.h"
#include "report_printer/pr_printer.h"
#include "tests/support/pdf_info.h"

namespace pelagon {
namespace {

// An unset variable reads as empty, so SetUp treats unset and empty alike and no string is built
// from a null pointer.
std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr ? v : "";
}

class StoredReportOnCups : public ::testing::Test {
protected:
    // A failed ASSERT returns from here and googletest skips the test body, but TearDown still
    // runs, so Initialize is matched by Shutdown either way.
    void SetUp() override {
        Application().Initialize();
        pdfDir_ = Env("PELAGON_CUPS_PDF_DIR");
        ASSERT_FALSE(Env("CUPS_SERVER").empty() || Env("PELAGON_CUPS_QUEUE").empty() ||
                     pdfDir_.empty())
            << "start the private CUPS server first: source scripts/services.sh && "
               "services_start";
        ASSERT_TRUE(CupsReachable()) << "CUPS is not reachable at " << Env("CUPS_SERVER");
        file_ = (std::filesystem::temp_directory_path() /
                 ("pelagon-cups-report-" + std::to_string(::getpid()) + ".prp"))
                    .string();
    }

    void TearDown() override {
        // A file that does not exist is no error for remove, so this also works when the test
        // stopped before saving.
        std::filesystem::remove(file_);
        UseNoPrinters();
        Application().Shutdown();
    }

    // Three coded pages, recorded with no printer so that A4 is the paper.
    void RecordReport() {
        UseNoPrinters();
        TPRPrinter recorder;
        recorder.SetCompressPages(true);
        recorder.StartDocument();
        for (int p = 1; p <= 3; ++p) {
            recorder.BeginNextPage();
            TCanvas& canvas = *recorder.ReadPageCanvas();
            canvas.TextOut(recorder.HorzPixelPos(200), recorder.VertPixelPos(200),
                           QStringLiteral("Stored page %1").arg(p));
            canvas.Rectangle(recorder.HorzPixelPos(150), recorder.VertPixelPos(150),
                             recorder.HorzPixelPos(1950), recorder.VertPixelPos(2800));
        }
        recorder.FinishDocument();
        recorder.SavePreparedReport(file_);
    }

    std::string pdfDir_;
    std::string file_;
};

// Recording and printing use separate TPRPrinter objects that share only file_, so the printed
// pages are the ones read back from disk.
TEST_F(StoredReportOnCups, ALoadedReportPrintsAsOnePdfOfItsPages) {
    RecordReport();
    // Comes after RecordReport, which switches printers off, and before the printing object is
    // built.
    UseSystemPrinters();
    TPRPrinter printer;
    ASSERT_TRUE(printer.HasPrinters);
    printer.LoadPreparedReport(file_);
    ASSERT_EQ(printer.PageTotal, 3);
    // The milliseconds set this run's title apart from earlier ones, since AwaitPdf picks a PDF in
    // the folder by its title alone.
    const QString title =
        QStringLiteral("Pelagon stored %1").arg(QDateTime::currentMSecsSinceEpoch());
    printer.DocumentTitle = title.toStdString();
    printer.PrintPages();
    const std::optional<QString> pdf = testing::AwaitPdf(pdfDir_, title);
    ASSERT_TRUE(pdf) << "no PDF titled " << title.toStdString() << " arrived in " << pdfDir_;
    // AwaitPdf returns a bare file name, so the folder is put in front again. The assertion above
    // keeps an empty result from being dereferenced.
    const auto info = testing::ReadPdfInfo(QString::fromStdString(pdfDir_) + "/" + *pdf);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->Pages, 3);
}

}  // namespace
}  // namespace pelagon
