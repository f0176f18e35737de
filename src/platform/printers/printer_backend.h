#pragma once
// What TPrinter needs from a printing system: the queues, each queue's driver
// defaults and capabilities, its page metrics for a device mode, and print jobs.
// Two back ends exist: the system's printers through Qt Print Support (CUPS) and
// a scripted test driver. Installing a back end replaces the system's printers
// for every printer object, the application-wide one included.
#include <QPainter>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/printers/printer.h"

namespace pelagon {

// A page's geometry in device pixels at the printer's resolution, as GetDeviceCaps
// reports it.
struct DeviceMetrics {
    int32_t DpiX = 0;
    int32_t DpiY = 0;
    int32_t PhysicalWidth = 0;
    int32_t PhysicalHeight = 0;
    int32_t OffsetX = 0;
    int32_t OffsetY = 0;
    int32_t PrintableWidth = 0;   // HORZRES
    int32_t PrintableHeight = 0;  // VERTRES
};

struct PrinterDriverInfo {
    std::string Driver;
    std::string Port;
};

// One running print job. Painting happens on Painter() in device pixels with the
// origin at the corner of the printable area.
class PrintJob {
public:
    virtual ~PrintJob() = default;
    virtual QPainter* Painter() = 0;
    // Ends the page and starts the next; the painter may change.
    virtual void NewPage() = 0;
    // Ends the last page and hands the job to the printer.
    virtual void End() = 0;
    // Cancels the job: nothing reaches the printer.
    virtual void Abort() = 0;
};

class PrinterBackend {
public:
    virtual ~PrinterBackend() = default;
    // The queue names, in a stable order.
    virtual std::vector<std::string> PrinterNames() = 0;
    // The system's default queue, if it names one.
    virtual std::optional<std::string> DefaultPrinterName() = 0;
    virtual PrinterDriverInfo DriverInfo(const std::string& device) = 0;
    // The driver's default device mode; none when the driver keeps no device mode.
    virtual std::optional<DEVMODE> DefaultDevMode(const std::string& device) = 0;
    // The driver's paper codes (DC_PAPERS); a negative count is a failure.
    virtual int32_t PaperCount(const std::string& device) = 0;
    virtual std::vector<uint16_t> PaperList(const std::string& device) = 0;
    // devMode null: the driver's defaults.
    virtual DeviceMetrics Metrics(const std::string& device, const DEVMODE* devMode) = 0;
    // Raises EPrinter when the job cannot start.
    virtual std::unique_ptr<PrintJob> StartJob(const std::string& device, const DEVMODE* devMode,
                                               const std::string& title) = 0;
};

// The back end in use; the system's printers unless a test installed another.
std::shared_ptr<PrinterBackend> ActivePrinterBackend();
// Counts installations, so that printer objects notice a change of system.
uint64_t PrinterBackendGeneration();
void InstallPrinterBackend(std::shared_ptr<PrinterBackend> backend);
// Back to the system's printers.
void UseSystemPrinters();
// A system without any printer.
void UseNoPrinters();

// The system's printers through Qt Print Support.
std::shared_ptr<PrinterBackend> MakeQtPrinterBackend();

}  // namespace pelagon
