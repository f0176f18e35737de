/*
 * Plays a printing system from scripts: answers come from the script of the printer with the given
 * name, and each job that starts leaves a record in a log. StartJob() checks the script, works out
 * the metrics and appends the record; the job then paints every page into an image and adds it to
 * that record when the page is finished. Driver and jobs share the log, so a job can go on writing
 * to it after the driver is gone.
 */
#include "platform/printers/test_printer_driver.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace pelagon {

namespace {

// Landscape takes both a request and a script that honours DM_ORIENTATION; without that bit the
// page stays portrait whatever the device mode asks.
bool Landscape(const ScriptedPrinter& p, const DEVMODE* devMode) {
    return devMode != nullptr && (p.Honours & DM_ORIENTATION) != 0 &&
           devMode->dmOrientation == DMORIENT_LANDSCAPE;
}

// Renders each page into an image of the printable area, scaled down to the
// script's render resolution; the painter still works in device pixels.
class TestPrintJob : public PrintJob {
public:
    TestPrintJob(std::shared_ptr<std::vector<PrintedJob>> log, size_t entry,
                 const ScriptedPrinter& p, const DeviceMetrics& m)
        : log_(std::move(log)), entry_(entry) {
        const long double render = std::max<int32_t>(1, p.RenderDpi);
        // At 300 dpi and a RenderDpi of 30 the scale is 0.1, so 2380 x 3408 device pixels need an
        // image of 238 x 341; 340.8 is rounded up to keep the last row. StartJob() has already
        // turned away a zero resolution, by which these lines divide.
        scaleX_ = static_cast<double>(render / m.DpiX);
        scaleY_ = static_cast<double>(render / m.DpiY);
        width_ = std::max(1, static_cast<int>(std::ceil(m.PrintableWidth * scaleX_)));
        height_ = std::max(1, static_cast<int>(std::ceil(m.PrintableHeight * scaleY_)));
        StartPage();
    }

    ~TestPrintJob() override {
        if (painter_.isActive()) {
            painter_.end();
        }
    }

    QPainter* Painter() override { return &painter_; }

    void NewPage() override {
        FinishPage();
        StartPage();
    }

    void End() override {
        // The current page is recorded even if nothing was painted on it, so an empty job logs one
        // blank page.
        FinishPage();
        Entry().Ended = true;
    }

    void Abort() override {
        // The page in progress is dropped, while pages finished earlier stay in the record.
        painter_.end();
        Entry().Aborted = true;
    }

private:
    // Looked up by index on each use, because a later job can grow the vector and move its
    // elements.
    PrintedJob& Entry() { return (*log_)[entry_]; }

    void StartPage() {
        // A new image leaves the page already logged untouched. Its pixels start undefined, hence
        // the fill, and begin() resets the transform, so the scale is set again for every page.
        page_ = QImage(width_, height_, QImage::Format_RGB32);
        page_.fill(Qt::white);
        painter_.begin(&page_);
        painter_.scale(scaleX_, scaleY_);
    }

    void FinishPage() {
        painter_.end();
        Entry().Pages.push_back(page_);
    }

    std::shared_ptr<std::vector<PrintedJob>> log_;
    size_t entry_;
    double scaleX_ = 1.0;
    double scaleY_ = 1.0;
    int width_ = 1;
    int height_ = 1;
    QImage page_;
    QPainter painter_;
};

}  // namespace

TestPrinterDriver::TestPrinterDriver(std::vector<ScriptedPrinter> printers,
                                     std::optional<std::string> defaultPrinter)
    : printers_(std::move(printers)),
      default_(std::move(defaultPrinter)),
      jobs_(std::make_shared<std::vector<PrintedJob>>()) {
    if (!default_ && !printers_.empty()) {
        default_ = printers_.front().Name;
    }
}

// The pointer leads into printers_ and holds only until that vector is changed, which Scripts()
// allows. Among equal names the first wins.
const ScriptedPrinter* TestPrinterDriver::Find(const std::string& device) const {
    for (const ScriptedPrinter& p : printers_) {
        if (p.Name == device) {
            return &p;
        }
    }
    return nullptr;
}

std::vector<std::string> TestPrinterDriver::PrinterNames() {
    std::vector<std::string> names;
    for (const ScriptedPrinter& p : printers_) {
        names.push_back(p.Name);
    }
    return names;
}

std::optional<std::string> TestPrinterDriver::DefaultPrinterName() {
    if (!default_ || default_->empty()) {
        return std::nullopt;
    }
    return default_;
}

PrinterDriverInfo TestPrinterDriver::DriverInfo(const std::string& device) {
    const ScriptedPrinter* p = Find(device);
    if (p == nullptr) {
        throw EPrinter(kPrinterNotValid);
    }
    return {p->Driver, p->Port};
}

std::optional<DEVMODE> TestPrinterDriver::DefaultDevMode(const std::string& device) {
    const ScriptedPrinter* p = Find(device);
    if (p == nullptr || !p->HasDevMode) {
        return std::nullopt;
    }
    DEVMODE dm;
    dm.dmFields = p->Honours;
    dm.dmOrientation = p->DefaultOrientation;
    dm.dmPaperSize = p->DefaultPaper;
    dm.dmPaperWidth = p->DefaultPaperWidth;
    dm.dmPaperLength = p->DefaultPaperLength;
    dm.dmCopies = p->DefaultCopies;
    dm.dmDefaultSource = p->DefaultSource;
    dm.dmDuplex = p->DefaultDuplex;
    dm.dmPrintQuality = static_cast<int16_t>(p->DpiX);
    dm.dmYResolution = static_cast<int16_t>(p->DpiY);
    return dm;
}

int32_t TestPrinterDriver::PaperCount(const std::string& device) {
    const ScriptedPrinter* p = Find(device);
    if (p == nullptr) {
        return -1;
    }
    // The override changes the count alone; PaperList() still returns the scripted papers, so the
    // two can differ.
    return p->PaperCountOverride.value_or(static_cast<int32_t>(p->Papers.size()));
}

std::vector<uint16_t> TestPrinterDriver::PaperList(const std::string& device) {
    const ScriptedPrinter* p = Find(device);
    return p == nullptr ? std::vector<uint16_t>{} : p->Papers;
}

DeviceMetrics TestPrinterDriver::Metrics(const std::string& device, const DEVMODE* devMode) {
    const ScriptedPrinter* p = Find(device);
    if (p == nullptr) {
        throw EPrinter(kPrinterNotValid);
    }
    DeviceMetrics m{p->DpiX,    p->DpiY,    p->PhysicalWidth,  p->PhysicalHeight,
                    p->OffsetX, p->OffsetY, p->PrintableWidth, p->PrintableHeight};
    // The default 2480 x 3508 sheet becomes 3508 x 2480, and resolution and offsets follow their
    // axes.
    if (Landscape(*p, devMode)) {
        std::swap(m.DpiX, m.DpiY);
        std::swap(m.PhysicalWidth, m.PhysicalHeight);
        std::swap(m.OffsetX, m.OffsetY);
        std::swap(m.PrintableWidth, m.PrintableHeight);
    }
    return m;
}

std::unique_ptr<PrintJob> TestPrinterDriver::StartJob(const std::string& device,
                                                      const DEVMODE* devMode,
                                                      const std::string& title) {
    const ScriptedPrinter* p = Find(device);
    if (p == nullptr || p->FailToStart) {
        throw EPrinter(kPrinterNotValid);
    }
    const DeviceMetrics m = Metrics(device, devMode);
    // Checked before the record is added, so a start that fails leaves nothing in the log.
    if (m.DpiX <= 0 || m.DpiY <= 0) {
        throw EPrinter(kPrinterNotValid);
    }
    PrintedJob entry;
    entry.Printer = device;
    entry.Title = title;
    entry.HadDevMode = devMode != nullptr;
    entry.DevMode = devMode != nullptr ? *devMode : DEVMODE{};
    entry.Metrics = m;
    jobs_->push_back(std::move(entry));
    return std::make_unique<TestPrintJob>(jobs_, jobs_->size() - 1, *p, m);
}

std::shared_ptr<TestPrinterDriver> InstallTestPrinters(std::vector<ScriptedPrinter> printers,
                                                       std::optional<std::string> defaultPrinter) {
    auto driver =
        std::make_shared<TestPrinterDriver>(std::move(printers), std::move(defaultPrinter));
    // The installed object is also the one returned, so a test can change its scripts and read its
    // jobs while it is in use.
    InstallPrinterBackend(driver);
    return driver;
}

}  // namespace pelagon
