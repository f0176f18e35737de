#pragma once
// A printing system for tests: printers whose capabilities a test scripts, and a
// log of every job (title, device mode at BeginDoc, each page as an image).
// InstallTestPrinters() makes it the system's printers; UseSystemPrinters()
// undoes that.
#include <QImage>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/printers/printer_backend.h"

namespace pelagon {

struct ScriptedPrinter {
    std::string Name = "Test Printer";
    std::string Driver = "Test Driver";
    std::string Port = "test:";
    // The DM_ fields the driver honours: the dmFields of its default device mode.
    uint32_t Honours = DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_COPIES |
                       DM_DEFAULTSOURCE | DM_DUPLEX;
    // False: the driver keeps no device mode at all.
    bool HasDevMode = true;
    int16_t DefaultPaper = DMPAPER_A4;
    int16_t DefaultPaperWidth = 0;   // 0.1 mm
    int16_t DefaultPaperLength = 0;  // 0.1 mm
    int16_t DefaultOrientation = DMORIENT_PORTRAIT;
    int16_t DefaultCopies = 1;
    int16_t DefaultSource = DMBIN_AUTO;
    int16_t DefaultDuplex = DMDUP_SIMPLEX;
    std::vector<uint16_t> Papers = {DMPAPER_LETTER, DMPAPER_A4, DMPAPER_USER};
    // Replaces the paper count that DC_PAPERS reports (a failing driver reports -1).
    std::optional<int32_t> PaperCountOverride;
    // Portrait geometry in device pixels; landscape exchanges the axes.
    int32_t DpiX = 300;
    int32_t DpiY = 300;
    int32_t PhysicalWidth = 2480;  // A4 at 300 dpi
    int32_t PhysicalHeight = 3508;
    int32_t OffsetX = 50;
    int32_t OffsetY = 50;
    int32_t PrintableWidth = 2380;
    int32_t PrintableHeight = 3408;
    // Pages are kept at this resolution to keep the images small.
    int32_t RenderDpi = 30;
    // StartJob fails with "Printer selected is not valid".
    bool FailToStart = false;
};

struct PrintedJob {
    std::string Printer;
    std::string Title;
    DEVMODE DevMode;  // as the job began
    bool HadDevMode = false;
    DeviceMetrics Metrics;
    std::vector<QImage> Pages;  // the printable area at RenderDpi
    bool Ended = false;
    bool Aborted = false;
};

class TestPrinterDriver : public PrinterBackend {
public:
    explicit TestPrinterDriver(std::vector<ScriptedPrinter> printers,
                               std::optional<std::string> defaultPrinter = std::nullopt);

    std::vector<ScriptedPrinter>& Scripts() { return printers_; }
    // Every job started so far, in order; a running job is the last one.
    const std::vector<PrintedJob>& Jobs() const { return *jobs_; }

    std::vector<std::string> PrinterNames() override;
    std::optional<std::string> DefaultPrinterName() override;
    PrinterDriverInfo DriverInfo(const std::string& device) override;
    std::optional<DEVMODE> DefaultDevMode(const std::string& device) override;
    int32_t PaperCount(const std::string& device) override;
    std::vector<uint16_t> PaperList(const std::string& device) override;
    DeviceMetrics Metrics(const std::string& device, const DEVMODE* devMode) override;
    std::unique_ptr<PrintJob> StartJob(const std::string& device, const DEVMODE* devMode,
                                       const std::string& title) override;

private:
    const ScriptedPrinter* Find(const std::string& device) const;

    std::vector<ScriptedPrinter> printers_;
    std::optional<std::string> default_;
    // Shared with running jobs, which may outlive the driver's installation.
    std::shared_ptr<std::vector<PrintedJob>> jobs_;
};

// Installs a test driver as the system's printers; the first printer is the
// default unless defaultPrinter names another (an empty string: no default).
std::shared_ptr<TestPrinterDriver> InstallTestPrinters(
    std::vector<ScriptedPrinter> printers,
    std::optional<std::string> defaultPrinter = std::nullopt);

}  // namespace pelagon
