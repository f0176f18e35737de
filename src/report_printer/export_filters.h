#pragma once
// The export filters that the save dialog offers besides the prepared-report
// format. Nothing in this program registers one, so the dialog lists the PRP
// entry alone; the library and the filter base still build the dialog's text.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/object.h"

namespace pelagon {

class TPRPrinter;
class TCustomPRReport;
struct TFont;

class TPRExportFilterBase : public TObject {
public:
    TPRExportFilterBase() = default;
    ~TPRExportFilterBase() override = default;

    // What the report engine calls while it generates a report into the filter.
    // True: the report takes the printer's whole sheet length as the room on a page.
    virtual bool UsesWholeSheetLength() { return false; }
    // Page width and length in 0.1 mm, as whole numbers, and the report's font.
    virtual void Start(int32_t /*pageWidth*/, int32_t /*pageLength*/, const TFont& /*font*/) {}
    virtual void EndPage() {}
    virtual void Finish() {}
    virtual void NewPage() {}
    virtual void TextLine(const std::string& /*line*/) {}

    TPRPrinter* ReportPrinter = nullptr;
    bool AlreadyStarted = false;
    std::string TargetFileName;
    TCustomPRReport* ExportingReport = nullptr;
};

// A filter class: makes a new instance of one TPRExportFilterBase descendant.
using TPRExportFilterClass = std::unique_ptr<TPRExportFilterBase> (*)();

// An instance of the class, its base part set for the target file.
std::unique_ptr<TPRExportFilterBase> CreateExportFilter(TPRExportFilterClass filterClass,
                                                        const std::string& fileName);

struct ExportFilterEntry : public TObject {
    TPRExportFilterClass FilterClass = nullptr;
    std::string FilterDescription;
    std::string FilterExtension;  // without the dot
};

class TPRExportFilterLibrary : public TObject {
public:
    TPRExportFilterLibrary() = default;
    ~TPRExportFilterLibrary() override;

    // The file dialog's filter text, the prepared-report entry first.
    std::string BuildSaveFilter() const;

    std::vector<std::unique_ptr<ExportFilterEntry>> Filters;
};

// The one library of the program, from InitPrinterUnit to FinalizePrinterUnit.
extern TPRExportFilterLibrary* ExportFilters;

// The start and the end of the report printer's unit: the export filter
// library and the preview interface class.
void InitPrinterUnit();
void FinalizePrinterUnit();

}  // namespace pelagon
