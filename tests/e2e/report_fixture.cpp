#include "report_fixture.h"

#include <QString>

#include "platform/graphics/canvas.h"
#include "report_printer/pr_printer.h"

namespace pelagon::e2e {

namespace {

// One page: a blue band down the left side whose width tells the page number
// (10 mm a page) wherever the view is scrolled, a red block, the page's title
// and a ruled grid, so that every page looks different and none is mostly white.
void DrawPage(TPRPrinter& printer, int32_t page) {
    TCanvas& canvas = *printer.ReadPageCanvas();
    canvas.Pen().Color = clBlack;
    canvas.Brush().Color = RGB(40, 90, 200);
    canvas.Rectangle(printer.HorzPixelPos(50), printer.VertPixelPos(100),
                     printer.HorzPixelPos(50 + 100 * page), printer.VertPixelPos(2870));
    canvas.Brush().Color = RGB(220, 60, 40);
    canvas.Rectangle(printer.HorzPixelPos(1300), printer.VertPixelPos(300),
                     printer.HorzPixelPos(2000), printer.VertPixelPos(1100));
    canvas.Brush().Color = clWhite;
    canvas.Font().Height = -printer.VertPixels(60);
    canvas.TextOut(printer.HorzPixelPos(1300), printer.VertPixelPos(1200),
                   QString("Page %1").arg(page));
    for (int32_t y = 1400; y <= 2800; y += 100) {
        canvas.MoveTo(printer.HorzPixelPos(1300), printer.VertPixelPos(y));
        canvas.LineTo(printer.HorzPixelPos(2000), printer.VertPixelPos(y));
    }
}

}  // namespace

void WriteReport(const std::string& fileName, int32_t pages, bool compressed) {
    std::unique_ptr<TPRPrinter> printer = TPRPrinter::CreatePRPrinter();
    printer->WriteOutputTarget(otPageList);
    printer->WritePaperSize(A4);
    printer->WriteOrientation(poPortrait);
    printer->SetCompressPages(compressed);
    printer->StartDocument();
    for (int32_t page = 1; page <= pages; ++page) {
        printer->BeginNextPage();
        DrawPage(*printer, page);
    }
    printer->FinishDocument();
    printer->SavePreparedReport(fileName);
}

}  // namespace pelagon::e2e
