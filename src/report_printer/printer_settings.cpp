/*
 * Copies a printer driver's device mode and device metrics into member fields, and later writes
 * the chosen ones back. Attaching a printer runs the queries in a fixed order while the device
 * mode block is locked. The Write methods change fields alone; ApplyToDriver is the step that
 * fetches the handle again, fills the block and hands it over. Lengths are held in tenths of a
 * millimetre, converted from device units with the queried resolution.
 */
#include "report_printer/printer_settings.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/errors.h"
#include "platform/system/pending_messages.h"

namespace pelagon {

namespace {

// No driver lists more papers than a 16-bit count; a larger answer is as
// unusable as a negative one and must not size an allocation.
constexpr int32_t kMaxPaperCount = 32767;

// Keeps the low 32 bits of a rounded value, so 4294967298 gives 2 instead of saturating. The limit
// lies just under 2^63, because converting a larger floating value to int64_t is undefined; NaN
// and infinities give 0 too.
int32_t LowBits32(long double rounded) {
    if (!std::isfinite(rounded) || std::fabs(rounded) >= 9.2e18L) {
        return 0;
    }
    return static_cast<int32_t>(static_cast<int64_t>(rounded));
}

}  // namespace

int32_t DeviceUnitsToTenthsMm(int32_t units, int32_t dotsPerInch) {
    if (dotsPerInch <= 0) {
        return 0;
    }
    // 4960 units at 600 dots per inch are 8.2667 inches; times 254 that is 2099.73, which rounds
    // to 2100.
    const long double inches = static_cast<long double>(units) / dotsPerInch;
    return LowBits32(std::nearbyint(inches * 254.0L));
}

void TPrinterSettings::AttachPrinter(TPrinter* printer) {
    attachedPrinter_ = printer;
    if (printer != nullptr && !printer->Printers().empty()) {
        QueryDriver();
    }
}

void TPrinterSettings::QueryDriver() {
    if (attachedPrinter_ == nullptr) {
        return;
    }
    // QueryDevice comes first since the queries below read the block it locks. The resolution
    // comes next because the offsets and the paper dimensions divide by it.
    QueryDevice();
    // The lock is released on every way out, also when a query fails.
    struct Unlock {
        HGLOBAL handle;
        ~Unlock() { GlobalUnlock(handle); }
    } unlock{devModeHandle_};
    QueryResolution();
    QueryCopies();
    QueryBin();
    QueryDuplex();
    QueryOffsets();
    QueryPaperSize();
    QueryPaperDimensions();
    QueryPaperList();
}

void TPrinterSettings::ReadDeviceNames() {
    attachedPrinter_->GetPrinter(deviceName_, driverName_, portName_, devModeHandle_);
}

void TPrinterSettings::QueryDevice() {
    ProcessPendingMessages();
    ReadDeviceNames();
    // One more try is made; if there is still no device mode after that, DriverHonours is false
    // and the queries that depend on it fall back to their defaults.
    if (devModeHandle_ == nullptr) {
        ReadDeviceNames();
    }
    devModeData_ = GlobalLock(devModeHandle_);
}

void TPrinterSettings::QueryResolution() {
    HDC dc = attachedPrinter_->Handle();
    dotsPerInchX_ = GetDeviceCaps(dc, LOGPIXELSX);
    dotsPerInchY_ = GetDeviceCaps(dc, LOGPIXELSY);
}

void TPrinterSettings::QueryCopies() {
    copies_ = DriverHonours(DM_COPIES) ? devModeData_->dmCopies : 1;
}

void TPrinterSettings::QueryBin() {
    // Set first, so that a driver without the flag, or a source code that BinOfCode does not know,
    // leaves First.
    outputBin_ = First;
    if (DriverHonours(DM_DEFAULTSOURCE)) {
        if (const std::optional<TPRBin> bin = BinOfCode(devModeData_->dmDefaultSource)) {
            outputBin_ = *bin;
        }
    }
}

void TPrinterSettings::QueryDuplex() {
    duplex_ = DriverHonours(DM_DUPLEX) && devModeData_->dmDuplex != DMDUP_SIMPLEX;
}

void TPrinterSettings::QueryOffsets() {
    HDC dc = attachedPrinter_->Handle();
    offsetLeft_ = DeviceUnitsToTenthsMm(GetDeviceCaps(dc, PHYSICALOFFSETX), dotsPerInchX_);
    offsetTop_ = DeviceUnitsToTenthsMm(GetDeviceCaps(dc, PHYSICALOFFSETY), dotsPerInchY_);
}

void TPrinterSettings::QueryPaperSize() {
    paperSize_ = Default;
    if (DriverHonours(DM_PAPERSIZE)) {
        if (const std::optional<TPRPaperSize> size = PaperSizeOfCode(devModeData_->dmPaperSize)) {
            paperSize_ = *size;
        }
    }
}

void TPrinterSettings::QueryPaperDimensions() {
    HDC dc = attachedPrinter_->Handle();
    sheetWidth_ = DeviceUnitsToTenthsMm(GetDeviceCaps(dc, PHYSICALWIDTH), dotsPerInchX_);
    sheetLength_ = DeviceUnitsToTenthsMm(GetDeviceCaps(dc, PHYSICALHEIGHT), dotsPerInchY_);
}

void TPrinterSettings::QueryPaperList() {
    const int32_t n = DeviceCapabilitiesA(deviceName_.c_str(), portName_.c_str(), DC_PAPERS,
                                          nullptr, devModeData_);
    // Checked before anything is allocated or cleared, so a throw here leaves paperAvailable_ as
    // it was.
    if (n < 0 || n > kMaxPaperCount) {
        throw ERangeError();
    }
    std::vector<char> codes(static_cast<size_t>(n) * sizeof(uint16_t), 0);
    paperAvailable_.fill(false);
    const int32_t got = DeviceCapabilitiesA(deviceName_.c_str(), portName_.c_str(), DC_PAPERS,
                                            codes.data(), devModeData_, codes.size());
    // The second answer may differ from the first: with n = 5, a result of 7 is cut to 5 and -1
    // becomes 0, so the loop stays inside the buffer.
    const int32_t count = std::min(std::max(got, 0), n);
    for (int32_t i = 0; i < count; ++i) {
        uint16_t code = 0;
        std::memcpy(&code, codes.data() + static_cast<size_t>(i) * sizeof code, sizeof code);
        const std::optional<TPRPaperSize> size = PaperSizeOfCode(code);
        if (size && *size != Default) {
            paperAvailable_[*size - 1] = true;
        }
    }
    paperAvailable_[Custom - 1] = true;
}

void TPrinterSettings::ApplyToDriver() {
    if (attachedPrinter_ == nullptr) {
        return;
    }
    // Refreshes the names and the handle, so the block written below is the one the printer object
    // reports now.
    ReadDeviceNames();
    devModeData_ = GlobalLock(devModeHandle_);
    // A driver without a device mode has nothing to write into.
    if (devModeData_ != nullptr) {
        DEVMODE& dm = *devModeData_;
        if (paperSize_ == Custom) {
            if (DriverHonours(DM_PAPERLENGTH)) {
                MarkField(DM_PAPERLENGTH);
                dm.dmPaperLength = static_cast<int16_t>(sheetLength_);
            }
            if (DriverHonours(DM_PAPERWIDTH)) {
                MarkField(DM_PAPERWIDTH);
                dm.dmPaperWidth = static_cast<int16_t>(sheetWidth_);
            }
        }
        if (duplex_) {
            MarkField(DM_DUPLEX);
            dm.dmDuplex = DMDUP_HORIZONTAL;
        }
        // Custom passes this test as well, so its code goes out beside the length and width above.
        if (DriverHonours(DM_PAPERSIZE) && paperSize_ != Default) {
            MarkField(DM_PAPERSIZE);
            dm.dmPaperSize = PaperCodeOf(paperSize_);
        }
        MarkField(DM_COPIES);
        dm.dmCopies = static_cast<int16_t>(copies_);
        MarkField(DM_DEFAULTSOURCE);
        // Bit 256 of the old source survives the change: an old value of 258 with a new bin code
        // of 4 gives 260.
        dm.dmDefaultSource =
            static_cast<int16_t>(BinCodeOf(outputBin_) | (dm.dmDefaultSource & 256));
        MarkField(DM_ORIENTATION);
        dm.dmOrientation = orientation_ == poLandscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    }
    attachedPrinter_->SetPrinter(deviceName_, driverName_, portName_, devModeHandle_);
    GlobalUnlock(devModeHandle_);
}

// A null device mode answers false, so callers may read devModeData_ after a true result without
// checking it.
bool TPrinterSettings::DriverHonours(uint32_t fields) const {
    return attachedPrinter_ != nullptr && devModeData_ != nullptr &&
           (devModeData_->dmFields & fields) == fields;
}

void TPrinterSettings::MarkField(uint32_t fields) {
    if (devModeData_ != nullptr) {
        devModeData_->dmFields |= fields;
    }
}

bool TPrinterSettings::ReadPaperAvailable(TPRPaperSize size) const {
    // The range test runs first and guards the index, since Default would fall below the array.
    return size >= Letter && size <= Custom && paperAvailable_[size - 1];
}

int32_t TPrinterSettings::ReadSheetWidth() const {
    return HasPaperRow(paperSize_) ? PaperWidthTenthsMm(paperSize_) : sheetWidth_;
}

int32_t TPrinterSettings::ReadSheetLength() const {
    return HasPaperRow(paperSize_) ? PaperLengthTenthsMm(paperSize_) : sheetLength_;
}

void TPrinterSettings::WriteCopies(int32_t value) {
    if (DriverHonours(DM_COPIES)) {
        copies_ = value;
    }
}

void TPrinterSettings::WriteOrientation(TPrinterOrientation value) {
    if (DriverHonours(DM_ORIENTATION) && (value == poPortrait || value == poLandscape)) {
        orientation_ = value;
    }
}

void TPrinterSettings::WriteOutputBin(TPRBin value) {
    if (DriverHonours(DM_DEFAULTSOURCE) && value < kBinCount) {
        outputBin_ = value;
    }
}

void TPrinterSettings::WritePaperSize(TPRPaperSize value) {
    // Before the first paper query the list is all false, so only Default gets through.
    if (value == Default || ReadPaperAvailable(value)) {
        paperSize_ = value;
    }
}

void TPrinterSettings::WriteSheetWidth(int32_t value) {
    // WritePaperSize(Custom) has to come first, or the width is dropped.
    if (paperSize_ == Custom) {
        sheetWidth_ = value;
    }
}

void TPrinterSettings::WriteSheetLength(int32_t value) {
    if (paperSize_ == Custom) {
        sheetLength_ = value;
    }
}

}  // namespace pelagon
