#pragma once
// TPrinterSettings: the driver-level settings of one platform printer object.
// It reads the driver's settings and capabilities into plain fields, lets its
// owner change them within what the driver honours (other writes are dropped
// silently), and writes them back into the driver's device mode before a job.
#include <array>
#include <cstdint>
#include <string>

#include "platform/object.h"
#include "platform/printers/printer.h"
#include "report_printer/paper_tables.h"

namespace pelagon {

class TPrinterSettings : public TObject {
public:
    TPrinterSettings() = default;
    ~TPrinterSettings() override = default;
    TPrinterSettings(const TPrinterSettings&) = delete;
    TPrinterSettings& operator=(const TPrinterSettings&) = delete;

    // Stores the printer (not owned; may be null) and queries its driver when the
    // printer list is not empty.
    void AttachPrinter(TPrinter* printer);
    // Reads the driver into the fields; nothing while no printer is attached.
    // Errors of the printer object pass out unchanged; a failing paper list raises
    // ERangeError after the fields before it have been read.
    void QueryDriver();
    // Writes the fields into the driver's device mode and hands it back to the
    // printer object; nothing while no printer is attached.
    void ApplyToDriver();
    // True when a printer is attached and its device mode has every flag in fields.
    bool DriverHonours(uint32_t fields) const;
    void MarkField(uint32_t fields);

    TPrinterOrientation ReadOrientation() const { return orientation_; }
    TPRBin ReadOutputBin() const { return outputBin_; }
    TPRPaperSize ReadPaperSize() const { return paperSize_; }
    // For Letter to Custom; false for anything else.
    bool ReadPaperAvailable(TPRPaperSize size) const;
    int32_t ReadDotsPerInchX() const { return dotsPerInchX_; }
    int32_t ReadDotsPerInchY() const { return dotsPerInchY_; }
    int32_t ReadOffsetTop() const { return offsetTop_; }
    int32_t ReadOffsetLeft() const { return offsetLeft_; }
    // The paper's row for standard sizes, the stored value for Default and Custom.
    int32_t ReadSheetWidth() const;
    int32_t ReadSheetLength() const;
    int32_t ReadCopies() const { return copies_; }
    bool ReadDuplex() const { return duplex_; }

    // Stored only when the driver honours DM_COPIES, DM_ORIENTATION, DM_DEFAULTSOURCE.
    void WriteCopies(int32_t value);
    void WriteOrientation(TPrinterOrientation value);
    void WriteOutputBin(TPRBin value);
    // Default always; another size only when the driver offers it.
    void WritePaperSize(TPRPaperSize value);
    // Stored only while the paper size is Custom.
    void WriteSheetWidth(int32_t value);
    void WriteSheetLength(int32_t value);

    // Names as the printer object reported them, whole whatever their length.
    const std::string& DeviceName() const { return deviceName_; }
    const std::string& DriverName() const { return driverName_; }
    const std::string& PortName() const { return portName_; }
    HGLOBAL DevModeHandle() const { return devModeHandle_; }
    // The printer object keeps its block locked while it holds it, so the view
    // stays valid after the settings' own lock is released.
    const DEVMODE* DevModeData() const { return devModeData_; }
    TPrinter* AttachedPrinter() const { return attachedPrinter_; }

private:
    void QueryDevice();
    void QueryResolution();
    void QueryCopies();
    void QueryBin();
    void QueryDuplex();
    void QueryOffsets();
    void QueryPaperSize();
    void QueryPaperDimensions();
    void QueryPaperList();
    void ReadDeviceNames();

    std::string deviceName_;
    std::string driverName_;
    std::string portName_;
    HGLOBAL devModeHandle_ = nullptr;
    DEVMODE* devModeData_ = nullptr;
    int32_t copies_ = 0;
    bool duplex_ = false;
    TPrinterOrientation orientation_ = poPortrait;
    TPRBin outputBin_ = First;
    TPRPaperSize paperSize_ = A4;
    std::array<bool, kPaperSizeCount - 1> paperAvailable_{};  // Letter to Custom
    int32_t sheetWidth_ = 0;
    int32_t sheetLength_ = 0;
    int32_t dotsPerInchX_ = 0;
    int32_t dotsPerInchY_ = 0;
    int32_t offsetTop_ = 0;
    int32_t offsetLeft_ = 0;
    TPrinter* attachedPrinter_ = nullptr;
};

// Device units to tenths of a millimetre: divided by the resolution first, then
// times 254, in extended precision, rounded halves to even. 0 for a resolution
// of 0 or less, which no device reports.
int32_t DeviceUnitsToTenthsMm(int32_t units, int32_t dotsPerInch);

}  // namespace pelagon
