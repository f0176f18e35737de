/*
 * Holds the process-wide choice of printing back end and a generation number that rises with each
 * installation. Printer objects compare that number with the one they saw last to notice a
 * replacement.
 */
#include "platform/printers/printer_backend.h"

#include "platform/printers/test_printer_driver.h"

namespace pelagon {

namespace {

struct Registry {
    std::shared_ptr<PrinterBackend> backend;
    uint64_t generation = 0;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

}  // namespace

std::shared_ptr<PrinterBackend> ActivePrinterBackend() {
    Registry& r = TheRegistry();
    if (r.backend == nullptr) {
        // Creating the default on demand leaves the generation unchanged, as nothing was replaced.
        r.backend = MakeQtPrinterBackend();
    }
    return r.backend;
}

uint64_t PrinterBackendGeneration() {
    return TheRegistry().generation;
}

void InstallPrinterBackend(std::shared_ptr<PrinterBackend> backend) {
    Registry& r = TheRegistry();
    r.backend = std::move(backend);
    ++r.generation;
}

void UseSystemPrinters() {
    InstallPrinterBackend(MakeQtPrinterBackend());
}

void UseNoPrinters() {
    // A test driver with an empty script stands for a system without printers.
    InstallPrinterBackend(std::make_shared<TestPrinterDriver>(std::vector<ScriptedPrinter>{}));
}

}  // namespace pelagon
