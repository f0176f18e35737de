/*
 * Tests the settings object that stands between the report printer and a printer driver. Attaching
 * a printer queries its driver for resolution, margins, copies, bin, duplex, paper and the list of
 * papers, unless no printer is installed. Writes change only the settings, and ApplyToDriver then
 * carries them into the device mode that the next job gets. The DM_ flags in that device mode
 * decide which values are read and which writes are accepted. Most tests change one part of a
 * scripted printer, attach it and compare what the settings report or what the device mode holds
 * afterwards.
 */
#include "report_printer/printer_settings.h"

#include <gtest/gtest.h>

#include "platform/errors.h"
#include "platform/printers/test_printer_driver.h"
#include "platform/system/pending_messages.h"
#include "report_printer/pr_printer_settings.h"

namespace pelagon {
namespace {

// The hook is a free function, so its count is kept at file scope. The test sets it to zero before
// it attaches.
int pumped = 0;
void CountPump() {
    ++pumped;
}

// Holds a scripted driver, a printer object and the settings attached to it. The installed
// printers and the message hook belong to the whole program, so both are taken back after each
// test.
class PrinterSettingsTest : public ::testing::Test {
protected:
    void TearDown() override {
        UseNoPrinters();
        SetPendingMessagesHook(nullptr);
    }

    // Installs one scripted printer and attaches fresh settings to a printer object.
    void Attach(const ScriptedPrinter& script) {
        // A test may call this repeatedly. Printer and settings are built anew each time, so
        // nothing written under an earlier script carries over.
        driver = InstallTestPrinters({script});
        printer = std::make_unique<TPrinter>();
        settings = std::make_unique<TPrinterSettings>();
        // Attaching already runs the query, so the script must be complete before this call; later
        // changes to it need another query.
        settings->AttachPrinter(printer.get());
    }

    // The printer object's device mode as the next job would get it.
    DEVMODE DriverDevMode() {
        // Use this only with a printer that has a device mode, because the locked block is read
        // without a check.
        std::string device, drv, port;
        HGLOBAL handle = nullptr;
        printer->GetPrinter(device, drv, port, handle);
        // The block is copied while locked, as the pointer holds only until the unlock. The handle
        // stays with the printer object and is not freed here.
        const DEVMODE copy = *GlobalLock(handle);
        GlobalUnlock(handle);
        return copy;
    }

    // Members are destroyed in reverse order, so the settings go before the printer object they
    // point to.
    std::shared_ptr<TestPrinterDriver> driver;
    std::unique_ptr<TPrinter> printer;
    std::unique_ptr<TPrinterSettings> settings;
};

TEST_F(PrinterSettingsTest, WithoutPrintersTheDefaultsStayAndWritesAreDropped) {
    UseNoPrinters();
    TPrinter none;
    TPrinterSettings s;
    s.AttachPrinter(&none);  // empty list: no query
    EXPECT_EQ(s.AttachedPrinter(), &none);
    EXPECT_EQ(s.ReadPaperSize(), A4);
    EXPECT_EQ(s.ReadSheetWidth(), 2100);
    EXPECT_EQ(s.ReadSheetLength(), 2970);
    EXPECT_EQ(s.ReadOffsetTop(), 0);
    EXPECT_EQ(s.ReadOffsetLeft(), 0);
    EXPECT_EQ(s.ReadDotsPerInchX(), 0);
    EXPECT_EQ(s.ReadOrientation(), poPortrait);
    EXPECT_EQ(s.ReadOutputBin(), First);
    EXPECT_FALSE(s.ReadDuplex());

    s.WriteCopies(3);
    s.WriteOrientation(poLandscape);
    s.WriteOutputBin(Manual);
    s.WritePaperSize(Custom);
    s.WriteSheetWidth(1500);
    // With no driver there are no copies to report: the count stays 0 here, while a printer that
    // lacks the copies field gives 1.
    EXPECT_EQ(s.ReadCopies(), 0);
    EXPECT_EQ(s.ReadOrientation(), poPortrait);
    EXPECT_EQ(s.ReadOutputBin(), First);
    EXPECT_EQ(s.ReadPaperSize(), A4);
    EXPECT_EQ(s.ReadSheetWidth(), 2100);
    // Default is accepted even without a printer, whereas Custom was refused just before.
    s.WritePaperSize(Default);
    EXPECT_EQ(s.ReadPaperSize(), Default);

    // Asked anyway, the printer object's own error passes out.
    EXPECT_THROW(s.QueryDriver(), EPrinter);
    TPrinterSettings unattached;
    unattached.QueryDriver();
    unattached.ApplyToDriver();
    // Even an empty set of flags is not honoured when there is no printer attached to ask.
    EXPECT_FALSE(unattached.DriverHonours(0));
}

TEST_F(PrinterSettingsTest, QueryReadsTheDriver) {
    ScriptedPrinter p;
    p.DefaultCopies = 2;
    p.DefaultSource = DMBIN_MANUAL;
    p.DefaultPaper = DMPAPER_LETTER;
    p.DpiX = 300;
    p.DpiY = 600;
    // The hook has to be in place before Attach, because the query happens inside it.
    SetPendingMessagesHook(&CountPump);
    pumped = 0;
    Attach(p);
    EXPECT_EQ(pumped, 1);  // the application got its turn before the driver was read
    EXPECT_EQ(settings->DeviceName(), "Test Printer");
    EXPECT_EQ(settings->DriverName(), "Test Driver");
    EXPECT_EQ(settings->PortName(), "test:");
    ASSERT_NE(settings->DevModeData(), nullptr);
    // Different values for the two axes show that neither is read in place of the other.
    EXPECT_EQ(settings->ReadDotsPerInchX(), 300);
    EXPECT_EQ(settings->ReadDotsPerInchY(), 600);
    EXPECT_EQ(settings->ReadCopies(), 2);
    EXPECT_EQ(settings->ReadOutputBin(), Manual);
    EXPECT_FALSE(settings->ReadDuplex());
    EXPECT_EQ(settings->ReadPaperSize(), Letter);
    EXPECT_TRUE(settings->ReadPaperAvailable(Letter));
    EXPECT_TRUE(settings->ReadPaperAvailable(A4));
    // Custom is available although no driver list names it, and Default never counts as available.
    EXPECT_TRUE(settings->ReadPaperAvailable(Custom));
    EXPECT_FALSE(settings->ReadPaperAvailable(Legal));
    EXPECT_FALSE(settings->ReadPaperAvailable(Default));
}

TEST(DeviceUnitsTest, DividedFirstThenTimes254RoundedHalvesToEven) {
    // The rows over 508 land on halves, as 508 is twice 254: 1, 3 and 5 units give 0.5, 1.5 and
    // 2.5 and round to 0, 2 and 2. A resolution of 0 or below gives 0 instead of a division.
    const struct {
        int32_t Units;
        int32_t Dpi;
        int32_t Tenths;
    } cases[] = {
        {50, 300, 42},                   // 42.333
        {5100, 600, 2159},               // 2159.0
        {1, 508, 0},                     // 0.5
        {3, 508, 2},                     // 1.5
        {5, 508, 2},                     // 2.5
        {-3, 508, -2},                   // -1.5
        {0, 300, 0},       {100, 0, 0},  // no device reports a resolution of 0
        {100, -300, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DeviceUnitsToTenthsMm(c.Units, c.Dpi), c.Tenths) << c.Units << "/" << c.Dpi;
    }
}

TEST_F(PrinterSettingsTest, OffsetsAndPhysicalSizeInTenths) {
    ScriptedPrinter p;
    // Offsets and page sizes are chosen so that both axes come to the same result only with their
    // own resolution: 2550 / 300 * 254 and 5100 / 600 * 254 are both 2159, while 2550 / 600 * 254
    // would be about 1080.
    p.DpiX = 300;
    p.DpiY = 600;
    p.OffsetX = 50;
    p.OffsetY = 100;
    p.PhysicalWidth = 2550;
    p.PhysicalHeight = 5100;
    p.DefaultPaper = 27;  // no paper size: the sheet reads give the physical page
    Attach(p);
    EXPECT_EQ(settings->ReadOffsetLeft(), 42);
    EXPECT_EQ(settings->ReadOffsetTop(), 42);
    EXPECT_EQ(settings->ReadPaperSize(), Default);
    EXPECT_EQ(settings->ReadSheetWidth(), 2159);
    EXPECT_EQ(settings->ReadSheetLength(), 2159);
}

TEST_F(PrinterSettingsTest, PaperSizeOfTheDriver) {
    // The driver's code counts only if the driver honours the paper field: 9 gives A4 with the
    // flag and Default without it. 256 is Custom, and codes without a paper size of their own,
    // here 0, 27, 70 and 300, become Default.
    const struct {
        bool Honoured;
        int16_t Code;
        TPRPaperSize Size;
    } cases[] = {
        {true, 9, A4},        {true, 256, Custom}, {true, 27, Default}, {true, 70, Default},
        {true, 300, Default}, {true, 0, Default},  {false, 9, Default}, {false, 1, Default},
    };
    for (const auto& c : cases) {
        ScriptedPrinter p;
        p.PhysicalWidth = 2400;  // 203.2 mm at 300 dpi
        // 3000 dots at 300 dpi are 2540 tenths, the length expected below.
        p.PhysicalHeight = 3000;
        if (!c.Honoured) {
            p.Honours &= ~DM_PAPERSIZE;
        }
        p.DefaultPaper = c.Code;
        Attach(p);
        EXPECT_EQ(settings->ReadPaperSize(), c.Size) << c.Code;
        // Default and Custom have no fixed size, so their sheet reads give the physical page. A
        // named paper such as A4 uses its own size instead.
        if (c.Size == Default || c.Size == Custom) {
            EXPECT_EQ(settings->ReadSheetWidth(), 2032) << c.Code;
            EXPECT_EQ(settings->ReadSheetLength(), 2540) << c.Code;
        }
    }
}

TEST_F(PrinterSettingsTest, BinOfTheDriver) {
    // Codes with no bin of their own, 15 and 260 here, read as First. Without the source flag the
    // code is ignored, so 7 gives First and not Auto.
    const struct {
        bool Honoured;
        int16_t Code;
        TPRBin Bin;
    } cases[] = {
        {true, 1, First},   {true, 2, Lower}, {true, 14, Cassette}, {true, 15, First},
        {true, 260, First}, {true, 7, Auto},  {false, 7, First},
    };
    for (const auto& c : cases) {
        ScriptedPrinter p;
        if (!c.Honoured) {
            p.Honours &= ~DM_DEFAULTSOURCE;
        }
        p.DefaultSource = c.Code;
        Attach(p);
        EXPECT_EQ(settings->ReadOutputBin(), c.Bin) << c.Code;
    }
}

TEST_F(PrinterSettingsTest, CopiesNotHonouredAreOneAndStillWritten) {
    ScriptedPrinter p;
    p.Honours &= ~DM_COPIES;
    p.DefaultCopies = 4;
    Attach(p);
    // The driver's 4 is ignored because it does not honour the field, and the write of 3 is
    // dropped for the same reason.
    EXPECT_EQ(settings->ReadCopies(), 1);
    settings->WriteCopies(3);
    EXPECT_EQ(settings->ReadCopies(), 1);
    settings->ApplyToDriver();
    const DEVMODE dm = DriverDevMode();
    // Copies are written back in any case: the field is now marked and set to 1, replacing the
    // driver's 4.
    EXPECT_NE(dm.dmFields & DM_COPIES, 0u);
    EXPECT_EQ(dm.dmCopies, 1);
}

TEST_F(PrinterSettingsTest, HonouredWritesReachTheJob) {
    Attach(ScriptedPrinter{});
    settings->WriteCopies(2);
    settings->WriteOrientation(poLandscape);
    settings->WriteOutputBin(Manual);
    settings->WritePaperSize(Letter);
    // The four writes lie only in the settings until now, so this has to come before BeginDoc for
    // the job to get them.
    settings->ApplyToDriver();
    printer->Title = "t";
    printer->BeginDoc();
    printer->EndDoc();
    ASSERT_EQ(driver->Jobs().size(), 1u);
    // The driver keeps the device mode each job was started with, which shows what printing really
    // used.
    const DEVMODE& dm = driver->Jobs()[0].DevMode;
    EXPECT_EQ(dm.dmCopies, 2);
    EXPECT_EQ(dm.dmOrientation, DMORIENT_LANDSCAPE);
    EXPECT_EQ(dm.dmDefaultSource, DMBIN_MANUAL);
    EXPECT_EQ(dm.dmPaperSize, DMPAPER_LETTER);
}

TEST_F(PrinterSettingsTest, DuplexOfTheDriver) {
    const struct {
        bool Honoured;
        int16_t Mode;
        bool Duplex;
        // The setting is only on or off, so a driver set to vertical duplex gets horizontal back.
        // When the setting is off, the mode is left as it was.
        int16_t Written;
    } cases[] = {
        {true, DMDUP_VERTICAL, true, DMDUP_HORIZONTAL},
        {true, DMDUP_HORIZONTAL, true, DMDUP_HORIZONTAL},
        {true, DMDUP_SIMPLEX, false, DMDUP_SIMPLEX},
        {false, DMDUP_VERTICAL, false, DMDUP_VERTICAL},  // untouched when false
    };
    for (const auto& c : cases) {
        ScriptedPrinter p;
        if (!c.Honoured) {
            p.Honours &= ~DM_DUPLEX;
        }
        p.DefaultDuplex = c.Mode;
        Attach(p);
        EXPECT_EQ(settings->ReadDuplex(), c.Duplex) << c.Mode;
        settings->ApplyToDriver();
        EXPECT_EQ(DriverDevMode().dmDuplex, c.Written) << c.Mode;
        // The field is marked when the driver had it or when duplex is on. In the last row neither
        // holds, so it stays unmarked.
        EXPECT_EQ((DriverDevMode().dmFields & DM_DUPLEX) != 0, c.Honoured || c.Duplex) << c.Mode;
    }
}

TEST_F(PrinterSettingsTest, DriverDefinedSourceBitSurvives) {
    // Only the low part of the code is replaced by 7 for Auto, and bit 256 is kept: 257 and 256
    // both become 256 + 7 = 263, while 15 has no such bit and becomes 7.
    for (const auto& [old, written] :
         {std::pair<int16_t, int16_t>{257, 263}, {15, 7}, {256, 263}}) {
        ScriptedPrinter p;
        p.DefaultSource = old;
        Attach(p);
        settings->WriteOutputBin(Auto);
        settings->ApplyToDriver();
        EXPECT_EQ(DriverDevMode().dmDefaultSource, written) << old;
    }
}

TEST_F(PrinterSettingsTest, DefaultPaperLeavesTheDriversPaper) {
    ScriptedPrinter p;
    p.DefaultPaper = 70;
    Attach(p);
    ASSERT_EQ(settings->ReadPaperSize(), Default);
    settings->ApplyToDriver();
    // Default means the paper is not written at all, so a driver paper with no counterpart here,
    // such as code 70, survives the round trip.
    EXPECT_EQ(DriverDevMode().dmPaperSize, 70);
    EXPECT_EQ(settings->ReadSheetWidth(), DeviceUnitsToTenthsMm(p.PhysicalWidth, p.DpiX));
}

TEST_F(PrinterSettingsTest, CustomPaperIsWrittenWhereHonoured) {
    const struct {
        // The flags taken from the driver for this row; the values after it are what the device
        // mode should then hold. Each of width, length and paper code is written by its own flag
        // alone, so the last row still gets the width while the code stays at A4.
        uint32_t Removed;
        int16_t Width, Length, Paper;
    } cases[] = {
        {0, 1500, 2000, DMPAPER_USER},
        {DM_PAPERWIDTH, 0, 2000, DMPAPER_USER},
        {DM_PAPERLENGTH | DM_PAPERSIZE, 1500, 0, DMPAPER_A4},
    };
    for (const auto& c : cases) {
        ScriptedPrinter p;
        p.Honours &= ~c.Removed;
        Attach(p);
        settings->WritePaperSize(Custom);
        settings->WriteSheetWidth(1500);
        settings->WriteSheetLength(2000);
        // The setting keeps 1500 even where the driver takes no width; the flag matters only when
        // the values are applied.
        EXPECT_EQ(settings->ReadSheetWidth(), 1500);
        settings->ApplyToDriver();
        const DEVMODE dm = DriverDevMode();
        EXPECT_EQ(dm.dmPaperWidth, c.Width) << c.Removed;
        EXPECT_EQ(dm.dmPaperLength, c.Length) << c.Removed;
        EXPECT_EQ(dm.dmPaperSize, c.Paper) << c.Removed;
        EXPECT_EQ(dm.dmFields & c.Removed, 0u) << "a field the driver lacks is not marked";
    }
}

TEST_F(PrinterSettingsTest, SheetWritesOnlyForCustom) {
    ScriptedPrinter p;
    p.DefaultPaper = DMPAPER_A4;
    Attach(p);
    // Dropped, because the paper is A4 and its width comes from the paper size.
    settings->WriteSheetWidth(1234);
    EXPECT_EQ(settings->ReadSheetWidth(), 2100);
    settings->WritePaperSize(Custom);
    // The stored width is still the physical page's from the query.
    EXPECT_EQ(settings->ReadSheetWidth(), DeviceUnitsToTenthsMm(p.PhysicalWidth, p.DpiX));
    settings->WriteSheetWidth(1234);
    EXPECT_EQ(settings->ReadSheetWidth(), 1234);
}

TEST_F(PrinterSettingsTest, PaperWritesFollowTheDriversList) {
    ScriptedPrinter p;
    // 0 and 300 match no paper size, so they are skipped and cause no error.
    p.Papers = {DMPAPER_A4, 0, 300};
    p.DefaultPaper = DMPAPER_A4;
    Attach(p);
    settings->WritePaperSize(Legal);
    // Legal is not in the driver's list, so the write is dropped and the earlier paper stays.
    EXPECT_EQ(settings->ReadPaperSize(), A4);
    settings->WritePaperSize(Custom);
    EXPECT_EQ(settings->ReadPaperSize(), Custom);
    settings->WritePaperSize(Default);
    EXPECT_EQ(settings->ReadPaperSize(), Default);
    // A number outside the enumeration is refused too and must not be used to look up an
    // availability flag.
    settings->WritePaperSize(static_cast<TPRPaperSize>(99));
    EXPECT_EQ(settings->ReadPaperSize(), Default);

    p.Papers = {};
    Attach(p);
    // With an empty list each named paper is unavailable, and only Custom is left.
    for (int s = Letter; s < Custom; ++s) {
        EXPECT_FALSE(settings->ReadPaperAvailable(static_cast<TPRPaperSize>(s))) << s;
    }
    EXPECT_TRUE(settings->ReadPaperAvailable(Custom));
}

TEST_F(PrinterSettingsTest, OrientationIsNotReadFromTheDriver) {
    ScriptedPrinter p;
    p.DefaultOrientation = DMORIENT_LANDSCAPE;
    Attach(p);
    EXPECT_EQ(settings->ReadOrientation(), poPortrait);
    settings->ApplyToDriver();
    // The driver's landscape is not only ignored on reading but also replaced by the setting's
    // portrait when applied.
    EXPECT_EQ(DriverDevMode().dmOrientation, DMORIENT_PORTRAIT);

    settings->WriteOrientation(poLandscape);
    // A second query leaves the orientation alone, which is why choosing another printer in
    // TPRPrinter keeps it.
    settings->QueryDriver();
    EXPECT_EQ(settings->ReadOrientation(), poLandscape);

    p.Honours &= ~DM_ORIENTATION;
    Attach(p);
    settings->WriteOrientation(poLandscape);
    // Without the orientation flag the write is dropped, as with the other fields a driver does
    // not honour.
    EXPECT_EQ(settings->ReadOrientation(), poPortrait);
}

TEST_F(PrinterSettingsTest, DriverHonoursEveryFlagAskedFor) {
    ScriptedPrinter p;
    p.Honours = DM_COPIES | DM_ORIENTATION;
    Attach(p);
    EXPECT_TRUE(settings->DriverHonours(DM_COPIES));
    EXPECT_TRUE(settings->DriverHonours(DM_COPIES | DM_ORIENTATION));
    // One missing flag is enough for a no, even though copies are honoured.
    EXPECT_FALSE(settings->DriverHonours(DM_COPIES | DM_DUPLEX));
    // Marking sets the flag in the same device mode that DriverHonours looks at, so the answer
    // changes at once.
    settings->MarkField(DM_DUPLEX);
    EXPECT_TRUE(settings->DriverHonours(DM_COPIES | DM_DUPLEX));
}

TEST_F(PrinterSettingsTest, FailingPaperListKeepsTheOldFlags) {
    ScriptedPrinter p;
    p.Papers = {DMPAPER_LEGAL};
    Attach(p);
    ASSERT_TRUE(settings->ReadPaperAvailable(Legal));

    // The count fails only after a good query, so the flags from that query are at stake: Legal
    // available and A4 not.
    driver->Scripts()[0].PaperCountOverride = -1;
    driver->Scripts()[0].DpiX = 600;
    driver->Scripts()[0].DefaultCopies = 5;
    // Selecting the printer again without a device mode makes the printer object fetch a new one,
    // or the changed default of 5 copies would not be seen.
    printer->SetPrinter(settings->DeviceName(), "", "", nullptr);
    EXPECT_THROW(settings->QueryDriver(), ERangeError);
    EXPECT_EQ(settings->ReadDotsPerInchX(), 600);  // read before the list
    EXPECT_EQ(settings->ReadCopies(), 5);
    // The paper flags are replaced only once the list has been read. After the error the settings
    // are therefore mixed: new resolution and copies, but the old papers.
    EXPECT_TRUE(settings->ReadPaperAvailable(Legal));
    EXPECT_FALSE(settings->ReadPaperAvailable(A4));

    driver->Scripts()[0].PaperCountOverride = 1 << 30;  // never sizes an allocation
    EXPECT_THROW(settings->QueryDriver(), ERangeError);
}

TEST_F(PrinterSettingsTest, ShortPaperListIsReadToItsCount) {
    ScriptedPrinter p;
    p.Papers = {DMPAPER_LEGAL, DMPAPER_A3};
    // The driver reports 1 paper while the script holds 2. The count decides, so A3 in second
    // place is not taken.
    p.PaperCountOverride = 1;
    Attach(p);
    EXPECT_TRUE(settings->ReadPaperAvailable(Legal));
    EXPECT_FALSE(settings->ReadPaperAvailable(A3));
}

TEST_F(PrinterSettingsTest, LongDeviceNamesAreKeptWhole) {
    ScriptedPrinter p;
    // The names are far longer than the 32 characters a device mode has for one, so they have to
    // come from the printer object.
    p.Name = std::string(200, 'n') + "-end";
    p.Driver = std::string(300, 'd');
    p.Port = std::string(128, 'p');
    Attach(p);
    EXPECT_EQ(settings->DeviceName(), p.Name);
    EXPECT_EQ(settings->DriverName(), p.Driver);
    EXPECT_EQ(settings->PortName(), p.Port);
    settings->WriteCopies(2);
    settings->ApplyToDriver();  // hands the whole name back, or the printer would refuse it
    printer->BeginDoc();
    printer->EndDoc();
    ASSERT_EQ(driver->Jobs().size(), 1u);
    // The job went to the printer by its whole name; a shortened one would match no installed
    // printer.
    EXPECT_EQ(driver->Jobs()[0].Printer, p.Name);
    EXPECT_EQ(driver->Jobs()[0].DevMode.dmCopies, 2);
}

TEST_F(PrinterSettingsTest, PrinterWithoutDeviceModeKeepsTheDefaults) {
    ScriptedPrinter p;
    p.HasDevMode = false;
    p.Papers = {DMPAPER_A4};
    // A missing device mode is not an error on attaching. Handle and data are null, and no field
    // counts as honoured.
    Attach(p);
    EXPECT_EQ(settings->DevModeHandle(), nullptr);
    EXPECT_EQ(settings->DevModeData(), nullptr);
    EXPECT_FALSE(settings->DriverHonours(DM_COPIES));
    // Copies, bin, duplex and paper depend on the device mode, so they fall back to the values
    // used for fields that are not honoured.
    EXPECT_EQ(settings->ReadCopies(), 1);
    EXPECT_EQ(settings->ReadOutputBin(), First);
    EXPECT_FALSE(settings->ReadDuplex());
    EXPECT_EQ(settings->ReadPaperSize(), Default);
    // Resolution, margins and the paper list are asked of the driver separately, so they are still
    // read.
    EXPECT_EQ(settings->ReadDotsPerInchX(), 300);
    EXPECT_EQ(settings->ReadOffsetLeft(), 42);
    EXPECT_TRUE(settings->ReadPaperAvailable(A4));
    // With nothing to mark or write to, both calls do nothing, and the job below starts without a
    // device mode.
    settings->MarkField(DM_COPIES);
    settings->ApplyToDriver();
    printer->BeginDoc();
    printer->EndDoc();
    EXPECT_FALSE(driver->Jobs().at(0).HadDevMode);
}

TEST_F(PrinterSettingsTest, PrinterErrorsPassOut) {
    driver = InstallTestPrinters({ScriptedPrinter{}}, "");
    TPrinter noDefault;
    TPrinterSettings s;
    try {
        // The list is not empty, so attaching runs the query, and the printer object's error comes
        // out unchanged for the caller to handle.
        s.AttachPrinter(&noDefault);
        FAIL() << "no error";
    } catch (const EPrinter& e) {
        EXPECT_EQ(e.Message(), kNoDefaultPrinter);
    }
}

// TPRPrinterSettings is a separate, plain set of values and not the class tested above. Its
// defaults differ as well: Letter and Auto here, but A4 and First there when no printer is
// installed.
TEST(PRPrinterSettingsTest, Defaults) {
    const TPRPrinterSettings s;
    EXPECT_EQ(s.Copies, 1);
    EXPECT_FALSE(s.Duplex);
    EXPECT_EQ(s.Orientation, poPortrait);
    EXPECT_EQ(s.OutputBin, Auto);
    EXPECT_EQ(s.PaperSize, Letter);
    EXPECT_EQ(s.PrinterNumber, -1);
    // 0 to 0 is the range for which TPRPrinter prints all pages.
    EXPECT_EQ(s.FirstPage, 0);
    EXPECT_EQ(s.LastPage, 0);
}

}  // namespace
}  // namespace pelagon
