/*
 * Runs TPrinter against scripted printers and checks selection, device mode blocks, capabilities,
 * the course of a job and its errors. A test installs a list of printers, drives a TPrinter
 * through BeginDoc, NewPage and EndDoc or Abort, and reads the resulting jobs back from the driver
 * that Install returned. The installed list is shared by the whole program, so it is cleared after
 * each fixture test. The last test asks the real print system instead and puts back the
 * environment variable it changes.
 */
#include "platform/printers/printer.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QPainter>
#include <chrono>
#include <cstdlib>

#include "platform/graphics/canvas.h"
#include "platform/printers/printer_backend.h"
#include "platform/printers/test_printer_driver.h"

namespace pelagon {
namespace {

ScriptedPrinter Named(const std::string& name) {
    ScriptedPrinter p;
    p.Name = name;
    return p;
}

class PrinterTest : public ::testing::Test {
protected:
    void TearDown() override { UseNoPrinters(); }

    // Without def the choice of default is left to InstallTestPrinters; an empty string means that
    // there is no default printer.
    std::shared_ptr<TestPrinterDriver> Install(std::vector<ScriptedPrinter> printers,
                                               std::optional<std::string> def = std::nullopt) {
        return InstallTestPrinters(std::move(printers), std::move(def));
    }
};

// Gives the message of the EPrinter that f throws, or an empty string if it returns normally.
// Other exception types pass through and fail the test.
template <typename F>
std::string ErrorOf(F&& f) {
    try {
        f();
    } catch (const EPrinter& e) {
        return e.Message();
    }
    return "";
}

TEST_F(PrinterTest, SelectionByIndexAndDefault) {
    Install({Named("one"), Named("two")}, "two");
    TPrinter printer;
    ASSERT_EQ(printer.Printers(), (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(printer.PrinterIndex(), -1);

    std::string device, driver, port;
    HGLOBAL dm = nullptr;
    printer.GetPrinter(device, driver, port, dm);
    EXPECT_EQ(device, "two");  // -1 is the system's default
    EXPECT_EQ(driver, "Test Driver");
    EXPECT_NE(dm, nullptr);

    printer.SetPrinterIndex(0);
    printer.GetPrinter(device, driver, port, dm);
    EXPECT_EQ(device, "one");
    EXPECT_EQ(printer.PrinterIndex(), 0);
}

TEST_F(PrinterTest, RefusedSelectionsKeepThePrinter) {
    Install({Named("one"), Named("two")});
    TPrinter printer;
    printer.SetPrinterIndex(1);
    // With two printers 0 and 1 are valid; -2 lies just below the -1 that stands for the default,
    // and 2 just past the end.
    for (int32_t bad : {-2, 2, 1000}) {
        EXPECT_EQ(ErrorOf([&] { printer.SetPrinterIndex(bad); }), kPrinterIndexOutOfRange) << bad;
    }
    EXPECT_EQ(ErrorOf([&] { printer.SetPrinter("absent", "", "", nullptr); }), kPrinterNotValid);
    EXPECT_EQ(printer.PrinterIndex(), 1);

    // An open job locks the selection and also refuses a second BeginDoc; the refused calls leave
    // the job intact, so EndDoc still succeeds.
    printer.BeginDoc();
    EXPECT_EQ(ErrorOf([&] { printer.SetPrinterIndex(0); }), kPrintingInProgress);
    EXPECT_EQ(ErrorOf([&] { printer.SetPrinter("one", "", "", nullptr); }), kPrintingInProgress);
    EXPECT_EQ(ErrorOf([&] { printer.BeginDoc(); }), kPrintingInProgress);
    printer.EndDoc();
    EXPECT_EQ(printer.PrinterIndex(), 1);
    EXPECT_EQ(ErrorOf([&] { printer.NewPage(); }), kNotPrinting);
}

TEST_F(PrinterTest, NoDefaultPrinterIsAnErrorOnUse) {
    Install({Named("one")}, "");
    TPrinter printer;
    EXPECT_EQ(printer.Printers().size(), 1u);
    std::string device, driver, port;
    HGLOBAL dm = nullptr;
    EXPECT_EQ(ErrorOf([&] { printer.GetPrinter(device, driver, port, dm); }), kNoDefaultPrinter);
    EXPECT_EQ(ErrorOf([&] { printer.Handle(); }), kNoDefaultPrinter);
    EXPECT_EQ(ErrorOf([&] { printer.BeginDoc(); }), kNoDefaultPrinter);
}

TEST_F(PrinterTest, SettingWithoutDeviceModeRestoresTheDriverDefaults) {
    ScriptedPrinter p = Named("one");
    p.DefaultCopies = 2;
    Install({p});
    TPrinter printer;
    std::string device, driver, port;
    HGLOBAL handle = nullptr;
    printer.GetPrinter(device, driver, port, handle);
    // This lock is held until the end of the test because view is read again after the defaults
    // come back.
    DEVMODE* view = GlobalLock(handle);
    ASSERT_NE(view, nullptr);
    view->dmCopies = 9;
    view->dmPaperSize = DMPAPER_LETTER;

    // Handing the block back keeps the changes.
    printer.SetPrinter(device, driver, port, handle);
    printer.GetPrinter(device, driver, port, handle);
    EXPECT_EQ(GlobalLock(handle)->dmCopies, 9);
    GlobalUnlock(handle);

    // No block: fresh defaults, and the earlier view still shows the printer's block.
    printer.SetPrinter(device, driver, port, nullptr);
    HGLOBAL fresh = nullptr;
    printer.GetPrinter(device, driver, port, fresh);
    const DEVMODE* now = GlobalLock(fresh);
    EXPECT_EQ(now->dmCopies, 2);
    EXPECT_EQ(now->dmPaperSize, DMPAPER_A4);
    // The last value written through view was 9, so reading 2 shows that the defaults went into
    // the same block in place.
    EXPECT_EQ(view->dmCopies, 2);
    EXPECT_TRUE(GlobalUnlock(fresh));  // the printer keeps its own lock
    GlobalUnlock(handle);
}

TEST_F(PrinterTest, DeviceModeOfAnotherPrinterObjectIsCopied) {
    Install({Named("one")});
    TPrinter a, b;
    std::string device, driver, port;
    HGLOBAL ha = nullptr, hb = nullptr;
    a.GetPrinter(device, driver, port, ha);
    GlobalLock(ha)->dmCopies = 5;
    GlobalUnlock(ha);
    // b takes the contents, not the handle: it reports 5 copies from a block of its own, so the
    // two printers do not share settings.
    b.SetPrinter(device, driver, port, ha);
    b.GetPrinter(device, driver, port, hb);
    EXPECT_NE(hb, ha);
    EXPECT_EQ(GlobalLock(hb)->dmCopies, 5);
    GlobalUnlock(hb);
}

TEST(GlobalLockTest, NullHandle) {
    EXPECT_EQ(GlobalLock(nullptr), nullptr);
    EXPECT_FALSE(GlobalUnlock(nullptr));
}

TEST_F(PrinterTest, DeviceCapsFollowTheOrientation) {
    ScriptedPrinter p = Named("one");
    // The axes differ in every value so that a swap shows. The sheet is 2550 / 300 = 8.5 by 6600 /
    // 600 = 11 inches, and the printable size plus both margins fills it: 2500 + 2 * 25 = 2550.
    p.DpiX = 300;
    p.DpiY = 600;
    p.PhysicalWidth = 2550;
    p.PhysicalHeight = 6600;
    p.OffsetX = 25;
    p.OffsetY = 60;
    p.PrintableWidth = 2500;
    p.PrintableHeight = 6480;
    Install({p});
    TPrinter printer;
    HDC dc = printer.Handle();
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 300);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 600);
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), 2550);
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALHEIGHT), 6600);
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETX), 25);
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETY), 60);
    EXPECT_EQ(printer.PageWidth(), 2500);
    EXPECT_EQ(printer.PageHeight(), 6480);
    EXPECT_EQ(GetDeviceCaps(dc, 12345), 0);
    EXPECT_EQ(GetDeviceCaps(nullptr, LOGPIXELSX), 0);

    std::string device, driver, port;
    HGLOBAL handle = nullptr;
    printer.GetPrinter(device, driver, port, handle);
    GlobalLock(handle)->dmOrientation = DMORIENT_LANDSCAPE;
    GlobalUnlock(handle);
    // Asked for again after the edit; the orientation is picked up from the block without a call
    // to SetPrinter.
    dc = printer.Handle();
    // Landscape swaps the axes together with their resolutions: 6600 pixels at 600 per inch are
    // still 11 inches.
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), 6600);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 600);
    EXPECT_EQ(printer.PageWidth(), 6480);
}

TEST_F(PrinterTest, PaperListThroughDeviceCapabilities) {
    ScriptedPrinter p = Named("one");
    p.Papers = {DMPAPER_A4, DMPAPER_LETTER, 300};
    Install({p});
    EXPECT_EQ(DeviceCapabilitiesA("one", "", DC_PAPERS, nullptr, nullptr), 3);
    // Three papers of two bytes each, low byte first; the null buffer above asked only for the
    // count.
    char out[6] = {};
    EXPECT_EQ(DeviceCapabilitiesA("one", "", DC_PAPERS, out, nullptr), 3);
    EXPECT_EQ(out[0], 9);
    EXPECT_EQ(out[2], 1);
    // 300 is 0x012C: 0x2C + (1 << 8) = 44 + 256. The casts keep a signed char from extending its
    // sign into the result.
    EXPECT_EQ(static_cast<uint8_t>(out[4]) | (static_cast<uint8_t>(out[5]) << 8), 300);

    // A bounded call never writes past its buffer.
    char small[4] = {0, 0, 0x7F, 0x7F};
    // The limit counts bytes: 2 bytes hold one paper, so 1 is returned and the marker bytes after
    // it stay.
    EXPECT_EQ(DeviceCapabilitiesA("one", "", DC_PAPERS, small, nullptr, 2), 1);
    EXPECT_EQ(small[2], 0x7F);

    // -1 marks an unknown printer, an unsupported capability and a null device name.
    EXPECT_EQ(DeviceCapabilitiesA("absent", "", DC_PAPERS, nullptr, nullptr), -1);
    EXPECT_EQ(DeviceCapabilitiesA("one", "", 3, nullptr, nullptr), -1);
    EXPECT_EQ(DeviceCapabilitiesA(nullptr, "", DC_PAPERS, nullptr, nullptr), -1);
}

TEST_F(PrinterTest, JobIsLoggedWithTitleDeviceModeAndPages) {
    ScriptedPrinter p = Named("one");
    p.PrintableWidth = 300;  // 1 inch at 300 dpi; 30 pixels at the render resolution
    p.PrintableHeight = 600;
    auto driver = Install({p});
    TPrinter printer;
    std::string device, drv, port;
    HGLOBAL handle = nullptr;
    printer.GetPrinter(device, drv, port, handle);
    GlobalLock(handle)->dmCopies = 3;
    GlobalUnlock(handle);

    printer.Title = "Monthly report";
    printer.BeginDoc();
    EXPECT_TRUE(printer.Printing());
    TCanvas* canvas = printer.Canvas();
    // Left half of page 1 black, in device pixels.
    canvas->Painter()->fillRect(0, 0, 150, 600, Qt::black);
    printer.NewPage();
    EXPECT_EQ(printer.Canvas(), canvas);  // one canvas for the whole job
    canvas->Painter()->fillRect(150, 0, 150, 600, Qt::black);
    printer.EndDoc();
    EXPECT_FALSE(printer.Printing());
    EXPECT_FALSE(printer.Aborted());

    ASSERT_EQ(driver->Jobs().size(), 1u);
    const PrintedJob& job = driver->Jobs()[0];
    EXPECT_EQ(job.Title, "Monthly report");
    EXPECT_EQ(job.DevMode.dmCopies, 3);
    EXPECT_TRUE(job.Ended);
    ASSERT_EQ(job.Pages.size(), 2u);
    const QImage& one = job.Pages[0];
    ASSERT_EQ(one.width(), 30);
    ASSERT_EQ(one.height(), 60);
    // The render scale is 1 to 10: column 5 is device column 50 in the left half, column 25 is 250
    // in the right half. Page 2 is the mirror image, so nothing carries over from page 1.
    EXPECT_EQ(QColor(one.pixel(5, 30)), QColor(Qt::black));
    EXPECT_EQ(QColor(one.pixel(25, 30)), QColor(Qt::white));
    EXPECT_EQ(QColor(job.Pages[1].pixel(5, 30)), QColor(Qt::white));
    EXPECT_EQ(QColor(job.Pages[1].pixel(25, 30)), QColor(Qt::black));
}

TEST_F(PrinterTest, AbortCancelsTheJob) {
    auto driver = Install({Named("one")});
    TPrinter printer;
    printer.BeginDoc();
    printer.NewPage();
    printer.Abort();
    EXPECT_FALSE(printer.Printing());
    EXPECT_TRUE(printer.Aborted());
    ASSERT_EQ(driver->Jobs().size(), 1u);
    EXPECT_TRUE(driver->Jobs()[0].Aborted);
    EXPECT_FALSE(driver->Jobs()[0].Ended);
    // Only the page that NewPage completed is counted; the one open at Abort is not.
    EXPECT_EQ(driver->Jobs()[0].Pages.size(), 1u);
    EXPECT_EQ(ErrorOf([&] { printer.EndDoc(); }), kNotPrinting);

    printer.BeginDoc();
    EXPECT_FALSE(printer.Aborted());
    printer.EndDoc();
}

TEST_F(PrinterTest, DestroyingAPrintingPrinterAbortsItsJob) {
    auto driver = Install({Named("one")});
    {
        // The inner scope runs the destructor while the job is still open.
        TPrinter printer;
        printer.BeginDoc();
    }
    ASSERT_EQ(driver->Jobs().size(), 1u);
    EXPECT_TRUE(driver->Jobs()[0].Aborted);
}

TEST_F(PrinterTest, FailingJobStartLeavesThePrinterIdle) {
    ScriptedPrinter p = Named("one");
    p.FailToStart = true;
    Install({p});
    TPrinter printer;
    EXPECT_EQ(ErrorOf([&] { printer.BeginDoc(); }), kPrinterNotValid);
    EXPECT_FALSE(printer.Printing());
}

TEST_F(PrinterTest, InstallingPrintersReachesExistingPrinterObjects) {
    Install({Named("one")});
    EXPECT_EQ(Printer().Printers().size(), 1u);
    Printer().SetPrinterIndex(0);
    Install({Named("a"), Named("b"), Named("c")});
    EXPECT_EQ(Printer().Printers().size(), 3u);
    // The selection is dropped with the old list, since index 0 would now name another printer.
    EXPECT_EQ(Printer().PrinterIndex(), -1);
    UseNoPrinters();
    EXPECT_TRUE(Printer().Printers().empty());
}

TEST(SystemPrintersTest, UnreachableServerGivesAnEmptyListAtOnce) {
    const char* old = std::getenv("CUPS_SERVER");
    // Copied because setenv may overwrite the storage that getenv points to; old itself is only
    // compared with null afterwards.
    const std::string saved = old != nullptr ? old : "";
    for (const char* server : {"/nonexistent/cups.sock", "127.0.0.1:9"}) {
        setenv("CUPS_SERVER", server, 1);
        UseSystemPrinters();
        const auto start = std::chrono::steady_clock::now();
        TPrinter printer;
        EXPECT_TRUE(printer.Printers().empty()) << server;
        // Covers building the printer and listing; a connection attempt that waits for a long
        // timeout would exceed it.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3)) << server;
        std::string device, driver, port;
        HGLOBAL dm = nullptr;
        EXPECT_EQ(ErrorOf([&] { printer.GetPrinter(device, driver, port, dm); }),
                  kNoDefaultPrinter);
    }
    // An unset variable is removed again, because an empty value is not the same as none.
    if (old != nullptr) {
        setenv("CUPS_SERVER", saved.c_str(), 1);
    } else {
        unsetenv("CUPS_SERVER");
    }
    UseNoPrinters();
}

}  // namespace
}  // namespace pelagon
