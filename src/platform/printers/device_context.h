#pragma once
// The device context behind an HDC: the page metrics of the printer object's
// current device and device mode, or of its running job.
#include "platform/printers/printer_backend.h"

namespace pelagon {

struct DeviceContext {
    DeviceMetrics Metrics;
};

}  // namespace pelagon
