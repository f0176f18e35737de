#pragma once
// The platform's printer object and the GDI / spooler / kernel calls that the
// report printer makes on it, with their Windows names and values. The
// implementation sits on Qt Print Support (CUPS) or on a scripted test driver.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/errors.h"

namespace pelagon {

class TCanvas;

enum TPrinterOrientation : uint8_t { poPortrait, poLandscape };

// The printer object's errors, worded as users see them.
class EPrinter : public Exception {
public:
    using Exception::Exception;
};
inline constexpr const char* kPrinterIndexOutOfRange = "Printer index out of range";
inline constexpr const char* kPrintingInProgress = "Printing in progress";
inline constexpr const char* kNoDefaultPrinter = "There is no default printer currently selected";
inline constexpr const char* kPrinterNotValid = "Printer selected is not valid";
inline constexpr const char* kNotPrinting = "Printer is not currently printing";

// dmFields flags.
inline constexpr uint32_t DM_ORIENTATION = 0x00000001;
inline constexpr uint32_t DM_PAPERSIZE = 0x00000002;
inline constexpr uint32_t DM_PAPERLENGTH = 0x00000004;
inline constexpr uint32_t DM_PAPERWIDTH = 0x00000008;
inline constexpr uint32_t DM_COPIES = 0x00000100;
inline constexpr uint32_t DM_DEFAULTSOURCE = 0x00000200;
inline constexpr uint32_t DM_PRINTQUALITY = 0x00000400;
inline constexpr uint32_t DM_DUPLEX = 0x00001000;
inline constexpr uint32_t DM_YRESOLUTION = 0x00002000;

inline constexpr int16_t DMORIENT_PORTRAIT = 1;
inline constexpr int16_t DMORIENT_LANDSCAPE = 2;
inline constexpr int16_t DMDUP_SIMPLEX = 1;
inline constexpr int16_t DMDUP_VERTICAL = 2;
inline constexpr int16_t DMDUP_HORIZONTAL = 3;

inline constexpr int16_t DMPAPER_LETTER = 1;
inline constexpr int16_t DMPAPER_LETTERSMALL = 2;
inline constexpr int16_t DMPAPER_TABLOID = 3;
inline constexpr int16_t DMPAPER_LEDGER = 4;
inline constexpr int16_t DMPAPER_LEGAL = 5;
inline constexpr int16_t DMPAPER_STATEMENT = 6;
inline constexpr int16_t DMPAPER_EXECUTIVE = 7;
inline constexpr int16_t DMPAPER_A3 = 8;
inline constexpr int16_t DMPAPER_A4 = 9;
inline constexpr int16_t DMPAPER_A4SMALL = 10;
inline constexpr int16_t DMPAPER_A5 = 11;
inline constexpr int16_t DMPAPER_B4 = 12;
inline constexpr int16_t DMPAPER_B5 = 13;
inline constexpr int16_t DMPAPER_FOLIO = 14;
inline constexpr int16_t DMPAPER_QUARTO = 15;
inline constexpr int16_t DMPAPER_10X14 = 16;
inline constexpr int16_t DMPAPER_11X17 = 17;
inline constexpr int16_t DMPAPER_NOTE = 18;
inline constexpr int16_t DMPAPER_ENV_9 = 19;
inline constexpr int16_t DMPAPER_ENV_10 = 20;
inline constexpr int16_t DMPAPER_ENV_11 = 21;
inline constexpr int16_t DMPAPER_ENV_12 = 22;
inline constexpr int16_t DMPAPER_ENV_14 = 23;
inline constexpr int16_t DMPAPER_CSHEET = 24;
inline constexpr int16_t DMPAPER_DSHEET = 25;
inline constexpr int16_t DMPAPER_ESHEET = 26;
inline constexpr int16_t DMPAPER_USER = 256;

inline constexpr int16_t DMBIN_UPPER = 1;
inline constexpr int16_t DMBIN_FIRST = 1;
inline constexpr int16_t DMBIN_LOWER = 2;
inline constexpr int16_t DMBIN_MIDDLE = 3;
inline constexpr int16_t DMBIN_MANUAL = 4;
inline constexpr int16_t DMBIN_ENVELOPE = 5;
inline constexpr int16_t DMBIN_ENVMANUAL = 6;
inline constexpr int16_t DMBIN_AUTO = 7;
inline constexpr int16_t DMBIN_TRACTOR = 8;
inline constexpr int16_t DMBIN_SMALLFMT = 9;
inline constexpr int16_t DMBIN_LARGEFMT = 10;
inline constexpr int16_t DMBIN_LARGECAPACITY = 11;
inline constexpr int16_t DMBIN_CASSETTE = 14;
inline constexpr int16_t DMBIN_LAST = 14;
inline constexpr int16_t DMBIN_FORMSOURCE = 15;
inline constexpr int16_t DMBIN_USER = 256;

// GetDeviceCaps indexes.
inline constexpr int32_t HORZRES = 8;
inline constexpr int32_t VERTRES = 10;
inline constexpr int32_t LOGPIXELSX = 88;
inline constexpr int32_t LOGPIXELSY = 90;
inline constexpr int32_t PHYSICALWIDTH = 110;
inline constexpr int32_t PHYSICALHEIGHT = 111;
inline constexpr int32_t PHYSICALOFFSETX = 112;
inline constexpr int32_t PHYSICALOFFSETY = 113;

// DeviceCapabilitiesA capabilities.
inline constexpr uint16_t DC_PAPERS = 2;

// Our own device-mode record: the fields the report printer reads and writes,
// plus what a back end needs to carry a job's settings.
struct DEVMODE {
    uint32_t dmFields = 0;
    int16_t dmOrientation = DMORIENT_PORTRAIT;
    int16_t dmPaperSize = 0;
    int16_t dmPaperLength = 0;  // 0.1 mm
    int16_t dmPaperWidth = 0;   // 0.1 mm
    int16_t dmCopies = 1;
    int16_t dmDefaultSource = 0;
    int16_t dmDuplex = DMDUP_SIMPLEX;
    int16_t dmPrintQuality = 0;
    int16_t dmYResolution = 0;
};

// A movable global-memory block holding a DEVMODE; 0 is no block.
struct DevModeBlock;
using HGLOBAL = DevModeBlock*;
// The view of the block (null for 0); each lock is matched by an unlock.
DEVMODE* GlobalLock(HGLOBAL handle);
// True while the block is still locked by someone (its owner keeps one lock).
bool GlobalUnlock(HGLOBAL handle);

// A printer's device context, for GetDeviceCaps.
struct DeviceContext;
using HDC = DeviceContext*;
int32_t GetDeviceCaps(HDC dc, int32_t index);

// DC_PAPERS: with output null, the number of papers; otherwise fills output
// (an array of 16-bit paper codes) and returns the count; -1 on failure.
int32_t DeviceCapabilitiesA(const char* device, const char* port, uint16_t capability, char* output,
                            const DEVMODE* devMode);
// The same, writing at most outputSize bytes.
int32_t DeviceCapabilitiesA(const char* device, const char* port, uint16_t capability, char* output,
                            const DEVMODE* devMode, size_t outputSize);

class TPrinter {
public:
    TPrinter();
    ~TPrinter();
    TPrinter(const TPrinter&) = delete;
    TPrinter& operator=(const TPrinter&) = delete;

    // The names of the system's printers (CUPS queues, or the test driver's).
    const std::vector<std::string>& Printers();
    // -1 is the system's default printer. Other numbers outside the list raise
    // "Printer index out of range"; any change while printing "Printing in progress".
    int32_t PrinterIndex();
    void SetPrinterIndex(int32_t index);

    // The current device, driver and port names and the device-mode handle.
    void GetPrinter(std::string& device, std::string& driver, std::string& port, HGLOBAL& devMode);
    // Selects a device; devMode 0 makes the printer take a fresh device mode holding
    // the driver's defaults. The printer owns the blocks it hands out.
    void SetPrinter(const std::string& device, const std::string& driver, const std::string& port,
                    HGLOBAL devMode);

    std::string Title;
    void BeginDoc();
    void NewPage();
    void EndDoc();
    void Abort();
    bool Printing() const;
    bool Aborted() const;
    // The canvas of the page being printed; valid while printing. The same object
    // for the whole job.
    TCanvas* Canvas();
    // The printable area in device pixels.
    int32_t PageWidth();
    int32_t PageHeight();
    // "There is no default printer currently selected", "Printer selected is not valid".
    // The context follows the current device and device mode; it stays valid until
    // the printer object is destroyed.
    HDC Handle();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The application-wide printer object.
TPrinter& Printer();

}  // namespace pelagon
