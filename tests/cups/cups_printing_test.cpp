// The system's printers on a real CUPS server with a cups-pdf queue: the queue
// is listed, its driver settings read, and a job printed through TPrinter
// arrives as a PDF with its pages, paper and title.
#include <gtest/gtest.h>

#include <unistd.h>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <algorithm>

#include <cstdlib>
#include <optional>

#include "platform/graphics/canvas.h"
#include "platform/printers/cups_reachable.h"
#include "platform/printers/printer.h"
#include "platform/printers/printer_backend.h"
#include "report_printer/printer_settings.h"
#include "tests/support/pdf_info.h"

namespace pelagon {
namespace {

constexpr const char* kHowToStart =
    "start the private CUPS server first: source scripts/services.sh && services_start "
    "(it exports CUPS_SERVER, PELAGON_CUPS_QUEUE and PELAGON_CUPS_PDF_DIR)";

// An unset variable gives an empty string, because building a std::string from a null pointer is
// undefined; SetUp then rejects unset and empty alike.
std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr ? v : "";
}

using testing::PdfInfo;
using testing::ReadPdfInfo;

// Fixture that ties the tests to a running server: with an incomplete environment a test fails
// rather than being skipped. The suite shares one Qt application, while the system's printers are
// switched on and off around each test.
class CupsPrintingTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Static because QGuiApplication keeps references to argc and argv for its whole life. The
        // application is created only if none exists and is not deleted here, so it outlasts the
        // suite.
        static int argc = 1;
        static char name[] = "cups_tests";
        static char* argv[] = {name, nullptr};
        if (QCoreApplication::instance() == nullptr) {
            new QGuiApplication(argc, argv);
        }
    }

    void SetUp() override {
        server_ = Env("CUPS_SERVER");
        queue_ = Env("PELAGON_CUPS_QUEUE");
        pdfDir_ = Env("PELAGON_CUPS_PDF_DIR");
        // A fatal failure here keeps the test body from running, so the tests can rely on all
        // three values.
        ASSERT_FALSE(server_.empty() || queue_.empty() || pdfDir_.empty())
            << "CUPS_SERVER, PELAGON_CUPS_QUEUE or PELAGON_CUPS_PDF_DIR is not set: "
            << kHowToStart;
        ASSERT_TRUE(CupsReachable())
            << "CUPS is not reachable at " << server_ << ": " << kHowToStart;
        UseSystemPrinters();
    }

    // Runs after a failed SetUp too, so it must not assume that UseSystemPrinters was reached.
    void TearDown() override { UseNoPrinters(); }

    // Selects the test queue the way the report printer does: by number, then
    // with the driver's defaults.
    int32_t SelectQueue(TPrinter& printer) {
        const auto& list = printer.Printers();
        const auto it = std::find(list.begin(), list.end(), queue_);
        if (it == list.end()) {
            // Returned before anything is selected; the tests assert on it, so that a missing
            // queue is not mistaken for the server's default.
            return -1;
        }
        const auto index = static_cast<int32_t>(it - list.begin());
        printer.SetPrinterIndex(index);
        std::string device, driver, port;
        HGLOBAL devMode = nullptr;
        printer.GetPrinter(device, driver, port, devMode);
        // The names go back unchanged, but null replaces the device mode just read, which is what
        // asks for the defaults.
        printer.SetPrinter(device, driver, port, nullptr);
        return index;
    }

    // Renders one page in grey at a low resolution; the bounding box of its dark
    // pixels, and the page's size in pixels in pageSize_.
    std::optional<QRect> DarkArea(const QString& pdf, int page) {
        // The process id keeps parallel runs apart; -singlefile makes pdftoppm write exactly this
        // base name plus .png, without a page number.
        const QString base = QDir::temp().filePath(QString("pelagon-cups-%1").arg(getpid()));
        QProcess p;
        p.start("pdftoppm", {"-r", "20", "-gray", "-png", "-singlefile", "-f",
                             QString::number(page), "-l", QString::number(page), pdf, base});
        if (!p.waitForFinished(30000) || p.exitCode() != 0) {
            return std::nullopt;
        }
        const QImage image(base + ".png");
        // Removed before the null check, so an unreadable image leaves no file behind either.
        QFile::remove(base + ".png");
        if (image.isNull()) {
            return std::nullopt;
        }
        pageSize_ = image.size();
        QRect box;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (qGray(image.pixel(x, y)) < 128) {
                    // Uniting with a null rectangle gives the other one, so the first dark pixel
                    // starts the box. If there is none, the box stays null and the page counts as
                    // blank.
                    box |= QRect(x, y, 1, 1);
                }
            }
        }
        return box.isNull() ? std::nullopt : std::optional<QRect>(box);
    }

    std::optional<QString> AwaitPdf(const QString& title) {
        return testing::AwaitPdf(pdfDir_, title);
    }

    std::string server_;
    std::string queue_;
    std::string pdfDir_;
    // Belongs to the last page DarkArea rendered; read it only after that call has succeeded.
    QSize pageSize_;
};

TEST_F(CupsPrintingTest, ListsTheQueueAndReadsItsDriver) {
    TPrinter printer;
    ASSERT_GE(SelectQueue(printer), 0) << "queue " << queue_ << " is not listed";
    TPrinterSettings settings;
    settings.AttachPrinter(&printer);
    EXPECT_EQ(settings.DeviceName(), queue_);
    EXPECT_NE(settings.DevModeData(), nullptr);
    EXPECT_GT(settings.ReadDotsPerInchX(), 0);
    EXPECT_GT(settings.ReadDotsPerInchY(), 0);
    // All three flags must be set together; one missing makes the answer false.
    EXPECT_TRUE(settings.DriverHonours(DM_PAPERSIZE | DM_ORIENTATION | DM_COPIES));
    EXPECT_TRUE(settings.ReadPaperAvailable(A4));
    EXPECT_TRUE(settings.ReadPaperAvailable(Letter));
    // Holds for any driver whose paper list can be read, as QueryPaperList adds Custom itself.
    EXPECT_TRUE(settings.ReadPaperAvailable(Custom));
    EXPECT_GE(settings.ReadOffsetLeft(), 0);
    EXPECT_GE(settings.ReadOffsetTop(), 0);
    EXPECT_EQ(settings.ReadCopies(), 1);
    EXPECT_NE(settings.ReadPaperSize(), Custom);

    // The server's default queue is the test queue, so -1 selects it too.
    TPrinter byDefault;
    std::string device, driver, port;
    HGLOBAL devMode = nullptr;
    byDefault.GetPrinter(device, driver, port, devMode);
    EXPECT_EQ(device, queue_);
}

TEST_F(CupsPrintingTest, PrintsATitledTwoPageLandscapeA4Job) {
    TPrinter printer;
    ASSERT_GE(SelectQueue(printer), 0) << "queue " << queue_ << " is not listed";
    TPrinterSettings settings;
    settings.AttachPrinter(&printer);
    settings.WritePaperSize(A4);
    settings.WriteOrientation(poLandscape);
    // The writes above drop an unsupported value silently, so the fields are read back before the
    // job relies on them.
    ASSERT_EQ(settings.ReadPaperSize(), A4);
    ASSERT_EQ(settings.ReadOrientation(), poLandscape);
    // Until this call the chosen paper and orientation exist only in the settings' fields; the job
    // below needs them in the printer object.
    settings.ApplyToDriver();

    // The time in milliseconds tells this job's PDF from those of earlier runs in the same
    // directory.
    const QString title = QString("Pelagon CUPS test %1").arg(QDateTime::currentMSecsSinceEpoch());
    const QDir dir(QString::fromStdString(pdfDir_));

    printer.Title = title.toStdString();
    printer.BeginDoc();
    const int32_t w = printer.PageWidth();
    const int32_t h = printer.PageHeight();
    EXPECT_GT(w, h) << "landscape printable area";
    // A bar along the top of page 1, across the whole landscape width.
    printer.Canvas()->Painter()->fillRect(0, 0, w, h / 10, Qt::black);
    printer.NewPage();
    printer.Canvas()->Painter()->fillRect(w / 2, h / 2, w / 4, h / 4, Qt::black);
    printer.EndDoc();

    std::optional<QString> found = AwaitPdf(title);
    ASSERT_TRUE(found.has_value()) << "no PDF titled \"" << title.toStdString() << "\" arrived in "
                                   << pdfDir_ << " within 60 s";
    const std::optional<PdfInfo> info = ReadPdfInfo(dir.filePath(*found));
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->Pages, 2);
    // A4 is 595 x 842 points. The server may feed the sheet either way round.
    EXPECT_NEAR(std::min(info->Width, info->Height), 595, 2);
    EXPECT_NEAR(std::max(info->Width, info->Height), 842, 2);

    // Landscape: page 1's bar runs along the sheet's long side, whichever way
    // the sheet was turned.
    const std::optional<QRect> bar = DarkArea(dir.filePath(*found), 1);
    ASSERT_TRUE(bar.has_value()) << "page 1 could not be rendered or is blank";
    const QSize sheet = bar->size();
    const bool tall = pageSize_.height() > pageSize_.width();
    const int along = tall ? sheet.height() : sheet.width();
    const int across = tall ? sheet.width() : sheet.height();
    const int longSide = std::max(pageSize_.width(), pageSize_.height());
    const int shortSide = std::min(pageSize_.width(), pageSize_.height());
    // At 20 dots per inch an A4 sheet is about 234 by 165 pixels, so the bar must be longer than
    // 187 and thinner than 49. A tenth of the printable height is at most some 17 pixels; a
    // portrait bar would lie along the short side and fail both checks.
    EXPECT_GT(along, longSide * 8 / 10)
        << "the bar does not run along the long side: landscape lost";
    EXPECT_LT(across, shortSide * 3 / 10);
}

TEST_F(CupsPrintingTest, AbortedJobNeverReachesThePrinter) {
    TPrinter printer;
    ASSERT_GE(SelectQueue(printer), 0) << "queue " << queue_ << " is not listed";
    const qint64 stamp = QDateTime::currentMSecsSinceEpoch();
    const QString aborted = QString("Pelagon aborted %1").arg(stamp);
    const QString finished = QString("Pelagon finished %1").arg(stamp);

    printer.Title = aborted.toStdString();
    printer.BeginDoc();
    printer.Canvas()->Painter()->fillRect(0, 0, 100, 100, Qt::black);
    // Leaves a completed first page in the job before it is aborted.
    printer.NewPage();
    printer.Abort();
    EXPECT_TRUE(printer.Aborted());

    printer.Title = finished.toStdString();
    printer.BeginDoc();
    printer.Canvas()->Painter()->fillRect(0, 0, 100, 100, Qt::black);
    printer.EndDoc();

    // Jobs are handled in order: once the second has arrived, the first would have too.
    ASSERT_TRUE(AwaitPdf(finished).has_value()) << "the finished job did not arrive";
    const QDir dir(QString::fromStdString(pdfDir_));
    // Absence cannot be awaited, so once the later job is in, each PDF in the directory is checked
    // for the aborted title.
    for (const QString& f : dir.entryList({"*.pdf"}, QDir::Files)) {
        const std::optional<PdfInfo> info = ReadPdfInfo(dir.filePath(f));
        EXPECT_FALSE(info && info->Title.contains(aborted)) << f.toStdString();
    }
}

}  // namespace
}  // namespace pelagon
