#pragma once
// Shared pieces of the preview tests: prepared reports made by a real
// recording, and the answers that tests give the window's dialogs.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/file_dialogs.h"
#include "platform/graphics/types.h"

namespace pelagon {

class TPRPrinter;
class TestPrinterDriver;

// The program's one printer: a scripted one that keeps its jobs as images.
TestPrinterDriver& TestPrinters();

// A printer without a preview, A4 portrait, holding a finished recording of
// `pages` pages: each filled with `ground`, page n with n black squares of
// 40 x 40 pixels down its left side.
std::unique_ptr<TPRPrinter> RecordedPrinter(int32_t pages, bool compress = false,
                                            TColor ground = clWhite);
// The same report saved as a PRP file at `path`.
void WriteReportFile(const std::string& path, int32_t pages, bool compress = false,
                     TColor ground = clWhite);
// A fresh folder for one test's files.
std::string TestFolder(const std::string& name);

// The next file dialog returns this name and filter index, or is cancelled.
void AnswerNextFileDialog(const std::string& fileName, int32_t filterIndex = 1);
void CancelNextFileDialog();
// Drops answers that no dialog took: the real dialogs run again.
void ForgetFileDialogAnswers();
// What the last answered dialog was asked to show.
TFileDialogRequest LastFileDialogRequest();
// The texts of the message boxes shown since the last call, which clears them.
std::vector<std::string> TakeShownMessages();

}  // namespace pelagon
