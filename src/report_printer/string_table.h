#pragma once
// The report printer's string table: the English texts that the printer and
// the preview window load by name.

namespace pelagon::strings {

inline constexpr const char* SPage = "Page";
inline constexpr const char* SOf = "of";
inline constexpr const char* SLoadReport = "Load report";
inline constexpr const char* SSaveReport = "Save report";
inline constexpr const char* SPreparedReportFile = "Prepared report file";
inline constexpr const char* SFileDoesNotExist = "File does not exist";
inline constexpr const char* SIllegalNewPage = "Illegal call to NewPage";
inline constexpr const char* SPrinterNotReady = "PRPrinter not ready";

}  // namespace pelagon::strings
