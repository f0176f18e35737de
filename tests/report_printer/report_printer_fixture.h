#pragma once
// Shared pieces of the report printer's tests: the Qt application, a control
// that logs the messages it receives, page pictures of a given size, and
// scripted printers.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/controls/win_control.h"
#include "platform/metafile/metafile.h"
#include "platform/printers/test_printer_driver.h"
#include "report_printer/pr_printer.h"

namespace pelagon::testing {

// Receives the printer's messages and keeps them in order.
class MessageLog : public TWinControl {
public:
    MessageLog() : TWinControl(nullptr) {}
    void Dispatch(TMessage& message) override { Messages.push_back(message); }
    std::vector<TMessage> Messages;
};

// Handles everything posted so far.
void PumpMessages();

// A valid one-record-and-EOF picture whose frame gives width x height pixels at 96 ppi.
std::vector<uint8_t> EmfOfPixelSize(int32_t width, int32_t height);

// A printer that offers every paper and honours every setting.
ScriptedPrinter GenerousPrinter();

// A PRP file of pages recorded by a printer, each page with its number as text.
std::string RecordReportFile(const std::filesystem::path& folder, int32_t pages, bool compressed);

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace pelagon::testing
