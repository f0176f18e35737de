#pragma once
// TPRPrinterSettings: a report's print settings with their defaults, held by the
// report component, filled from its form description and read when it prepares
// a report printer.
#include <cstdint>

#include "platform/object.h"
#include "platform/printers/printer.h"
#include "report_printer/paper_tables.h"

namespace pelagon {

class TPRPrinterSettings : public TPersistent {
public:
    TPRPrinterSettings() = default;

    int32_t Copies = 1;
    bool Duplex = false;
    TPrinterOrientation Orientation = poPortrait;
    TPRBin OutputBin = Auto;
    TPRPaperSize PaperSize = Letter;
    int32_t PrinterNumber = -1;  // the system's default printer
    int32_t FirstPage = 0;       // from the first page
    int32_t LastPage = 0;        // to the last page
};

}  // namespace pelagon
