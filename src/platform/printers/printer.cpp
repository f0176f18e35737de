/*
 * Runs printer selection, device mode and print jobs on top of a replaceable back end. Selection
 * is lazy: setting an index only records it, and the device name and its default mode are looked
 * up when a caller needs them. Outside a job, calls first synchronise with the installed back end,
 * which may discard the selection; during a job everything stays on the back end that started it.
 * BeginDoc must come before NewPage, EndDoc or Abort, and the last two both end the job.
 */
#include "platform/printers/printer.h"

#include <algorithm>
#include <optional>

#include "platform/graphics/canvas.h"
#include "platform/printers/device_context.h"
#include "platform/printers/device_mode.h"
#include "platform/printers/printer_backend.h"

namespace pelagon {

// The job pointer doubles as the printing state. The block and the context are members, so the
// pointers handed out to them keep their address while their contents are refilled.
struct TPrinter::Impl {
    std::shared_ptr<PrinterBackend> backend;
    uint64_t generation = 0;
    std::vector<std::string> printers;
    bool listLoaded = false;
    int32_t index = -1;
    std::string device;  // empty until the selection is resolved
    DevModeBlock block;
    bool devModeLoaded = false;
    bool hasDevMode = false;
    DeviceContext dc;
    std::unique_ptr<PrintJob> job;
    TCanvas canvas;
    bool aborted = false;

    bool Printing() const { return job != nullptr; }

    void CheckNotPrinting() const {
        if (Printing()) {
            throw EPrinter(kPrintingInProgress);
        }
    }

    void CheckPrinting() const {
        if (!Printing()) {
            throw EPrinter(kNotPrinting);
        }
    }

    // A newly installed printing system replaces the list and the selection;
    // a running job keeps the system it started on.
    void Sync() {
        if (Printing()) {
            return;
        }
        // The generation is compared rather than the back end pointer; the null check covers the
        // very first use, when both generations may still be 0.
        if (backend != nullptr && generation == PrinterBackendGeneration()) {
            return;
        }
        backend = ActivePrinterBackend();
        generation = PrinterBackendGeneration();
        printers.clear();
        listLoaded = false;
        index = -1;
        device.clear();
        devModeLoaded = false;
    }

    const std::vector<std::string>& List() {
        Sync();
        if (!listLoaded) {
            printers = backend->PrinterNames();
            listLoaded = true;
        }
        return printers;
    }

    std::optional<int32_t> Find(const std::string& name) {
        const auto& list = List();
        const auto it = std::find(list.begin(), list.end(), name);
        if (it == list.end()) {
            return std::nullopt;
        }
        return static_cast<int32_t>(it - list.begin());
    }

    // Turns the selection into a device name. With index -1 the system default is used, but only
    // if it also appears in the list; the index itself stays -1.
    const std::string& ResolveDevice() {
        List();
        if (device.empty()) {
            if (index >= 0) {
                // In range because SetPrinterIndex and SetPrinter take the index from this same
                // list, and Sync resets both together.
                device = printers[static_cast<size_t>(index)];
            } else {
                const std::optional<std::string> name = backend->DefaultPrinterName();
                if (!name || name->empty() || !Find(*name)) {
                    throw EPrinter(kNoDefaultPrinter);
                }
                device = *name;
            }
            devModeLoaded = false;
        }
        return device;
    }

    // Needs a resolved device. When the driver offers no defaults, the block is blanked and
    // hasDevMode stays false, so callers and the back end get null instead of the blank record.
    void LoadDefaults() {
        const std::optional<DEVMODE> defaults = backend->DefaultDevMode(device);
        hasDevMode = defaults.has_value();
        block.DevMode = defaults.value_or(DEVMODE{});
        devModeLoaded = true;
    }

    void EnsureDevMode() {
        ResolveDevice();
        // Loads only once per selection, so changes a caller makes through a locked view of the
        // block survive later calls.
        if (!devModeLoaded) {
            LoadDefaults();
        }
    }

    const DEVMODE* DevMode() const { return hasDevMode ? &block.DevMode : nullptr; }
};

TPrinter::TPrinter() : impl_(std::make_unique<Impl>()) {}

TPrinter::~TPrinter() {
    // A job that was never ended is incomplete; it must not reach the printer.
    if (impl_->Printing()) {
        impl_->job->Abort();
    }
}

const std::vector<std::string>& TPrinter::Printers() {
    return impl_->List();
}

int32_t TPrinter::PrinterIndex() {
    impl_->Sync();
    return impl_->index;
}

void TPrinter::SetPrinterIndex(int32_t index) {
    impl_->CheckNotPrinting();
    const auto count = static_cast<int32_t>(impl_->List().size());
    // With three printers, -1 to 2 are accepted.
    if (index < -1 || index >= count) {
        throw EPrinter(kPrinterIndexOutOfRange);
    }
    impl_->index = index;
    // Clearing the name forces the next use to resolve the new index and reload the defaults.
    impl_->device.clear();
    impl_->devModeLoaded = false;
}

void TPrinter::GetPrinter(std::string& device, std::string& driver, std::string& port,
                          HGLOBAL& devMode) {
    impl_->EnsureDevMode();
    const PrinterDriverInfo info = impl_->backend->DriverInfo(impl_->device);
    device = impl_->device;
    driver = info.Driver;
    port = info.Port;
    devMode = impl_->hasDevMode ? &impl_->block : nullptr;
}

void TPrinter::SetPrinter(const std::string& device, const std::string&, const std::string&,
                          HGLOBAL devMode) {
    impl_->CheckNotPrinting();
    // Find synchronises first, so the name is checked against the current back end's list.
    const std::optional<int32_t> found = impl_->Find(device);
    if (!found) {
        throw EPrinter(kPrinterNotValid);
    }
    impl_->index = *found;
    impl_->device = device;
    if (devMode == nullptr) {
        impl_->LoadDefaults();
    } else if (devMode != &impl_->block) {
        // Another printer object's block: take a copy, never the block itself.
        impl_->block.DevMode = devMode->DevMode;
        impl_->hasDevMode = true;
        impl_->devModeLoaded = true;
    } else {
        // Marking it loaded keeps EnsureDevMode from overwriting the caller's edits with driver
        // defaults.
        impl_->devModeLoaded = true;  // its own block, as the caller left it
    }
}

void TPrinter::BeginDoc() {
    impl_->CheckNotPrinting();
    impl_->Sync();
    impl_->EnsureDevMode();
    impl_->dc.Metrics = impl_->backend->Metrics(impl_->device, impl_->DevMode());
    // The job is stored only once StartJob returns, so an exception here or above leaves the
    // object not printing.
    impl_->job = impl_->backend->StartJob(impl_->device, impl_->DevMode(), Title);
    impl_->aborted = false;
    impl_->canvas.SetPainter(impl_->job->Painter());
    impl_->canvas.Refresh();
}

void TPrinter::NewPage() {
    impl_->CheckPrinting();
    impl_->job->NewPage();
    // The painter is fetched again for each page, and the canvas refreshed, because the canvas is
    // shared by the whole job.
    impl_->canvas.SetPainter(impl_->job->Painter());
    impl_->canvas.Refresh();
}

void TPrinter::EndDoc() {
    impl_->CheckPrinting();
    // Taking the job out first means Printing() is already false if End throws, and the canvas
    // lets go of the painter before the job that supplied it is destroyed.
    std::unique_ptr<PrintJob> job = std::move(impl_->job);
    impl_->canvas.SetPainter(nullptr);
    job->End();
}

void TPrinter::Abort() {
    impl_->CheckPrinting();
    std::unique_ptr<PrintJob> job = std::move(impl_->job);
    impl_->canvas.SetPainter(nullptr);
    // Stays true after the job is gone, until the next BeginDoc starts a job successfully.
    impl_->aborted = true;
    job->Abort();
}

bool TPrinter::Printing() const {
    return impl_->Printing();
}

bool TPrinter::Aborted() const {
    return impl_->aborted;
}

TCanvas* TPrinter::Canvas() {
    return &impl_->canvas;
}

int32_t TPrinter::PageWidth() {
    return GetDeviceCaps(Handle(), HORZRES);
}

int32_t TPrinter::PageHeight() {
    return GetDeviceCaps(Handle(), VERTRES);
}

HDC TPrinter::Handle() {
    // During a job the metrics set by BeginDoc are kept; otherwise they are recomputed on each
    // call, so edits to the device mode show up at once.
    if (!impl_->Printing()) {
        impl_->Sync();
        impl_->EnsureDevMode();
        const DeviceMetrics metrics = impl_->backend->Metrics(impl_->device, impl_->DevMode());
        // Checked on a local copy, so unusable metrics never replace those in the shared context.
        if (metrics.DpiX <= 0 || metrics.DpiY <= 0) {
            throw EPrinter(kPrinterNotValid);
        }
        impl_->dc.Metrics = metrics;
    }
    return &impl_->dc;
}

TPrinter& Printer() {
    static TPrinter printer;
    return printer;
}

}  // namespace pelagon
