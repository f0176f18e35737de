/*
 * Answers the two capability queries of the printing interface. GetDeviceCaps reads the metrics
 * stored in the context it is given, so its values are as fresh as the last refill of that
 * context, while DeviceCapabilitiesA asks the active back end anew on every call and handles only
 * the paper list.
 */
#include <algorithm>
#include <cstring>
#include <limits>

#include "platform/printers/device_context.h"
#include "platform/printers/printer_backend.h"

namespace pelagon {

int32_t GetDeviceCaps(HDC dc, int32_t index) {
    if (dc == nullptr) {
        return 0;
    }
    const DeviceMetrics& m = dc->Metrics;
    switch (index) {
        case LOGPIXELSX:
            return m.DpiX;
        case LOGPIXELSY:
            return m.DpiY;
        case PHYSICALWIDTH:
            return m.PhysicalWidth;
        case PHYSICALHEIGHT:
            return m.PhysicalHeight;
        case PHYSICALOFFSETX:
            return m.OffsetX;
        case PHYSICALOFFSETY:
            return m.OffsetY;
        case HORZRES:
            return m.PrintableWidth;
        case VERTRES:
            return m.PrintableHeight;
        default:
            return 0;
    }
}

int32_t DeviceCapabilitiesA(const char* device, const char* port, uint16_t capability, char* output,
                            const DEVMODE* devMode) {
    // With the largest possible size, only the number of papers limits the write, so the caller's
    // buffer must hold the full count from an earlier call with null output.
    return DeviceCapabilitiesA(device, port, capability, output, devMode,
                               std::numeric_limits<size_t>::max());
}

int32_t DeviceCapabilitiesA(const char* device, const char*, uint16_t capability, char* output,
                            const DEVMODE*, size_t outputSize) {
    if (device == nullptr || capability != DC_PAPERS) {
        return -1;
    }
    const std::shared_ptr<PrinterBackend> backend = ActivePrinterBackend();
    const std::string name(device);
    const std::vector<std::string> names = backend->PrinterNames();
    if (std::find(names.begin(), names.end(), name) == names.end()) {
        return -1;
    }
    const int32_t count = backend->PaperCount(name);
    // A negative count from the back end is passed on as the failure result, even when output is
    // given.
    if (count < 0 || output == nullptr) {
        return count;
    }
    const std::vector<uint16_t> papers = backend->PaperList(name);
    size_t n = std::min(static_cast<size_t>(count), papers.size());
    // The smallest limit wins, in whole codes: a count of 5, 4 listed papers and 7 bytes of room
    // give 3.
    n = std::min(n, outputSize / sizeof(uint16_t));
    // Code 256 is written as the bytes 0 and 1.
    for (size_t i = 0; i < n; ++i) {
        // WORDs, little-endian as the device writes them.
        output[2 * i] = static_cast<char>(papers[i] & 0xFF);
        output[2 * i + 1] = static_cast<char>(papers[i] >> 8);
    }
    return static_cast<int32_t>(n);
}

}  // namespace pelagon
