#include "viewer_app/form1_resource.h"

#include "viewer_app/UnPelagon.h"

namespace pelagon {

namespace {

// The form's colour (button face) and its design-time values (font
// "MS Sans Serif" at height -11, 96 pixels per inch, text height 13, no
// rescaling) are what our forms have anyway; nothing needs setting for them.
void LoadForm(TForm1& form) {
    form.SetName("Form1");
    form.SetBounds(282, 237, 696, 480);
    form.SetCaption("Form1");
    form.SetWindowState(wsMaximized);
    form.OnShow = [&form](TObject* sender) { form.FormShow(sender); };
}

void LoadReport(TForm1& form) {
    TPRReport& report = *form.PRReport1;
    report.SetName("PRReport1");
    report.SetParent(&form);
    report.SetBounds(2, 0, 794, 1123);
    report.Frame = TPRFrame{clBlack, false, false, false, false};
    report.AfterPreview = [&form](TObject* sender) { form.PRReport1AfterPreview(sender); };
    report.Font = TFont{"Arial", -13, clWindowText, {}};
    report.Functions = {{"PAGENUMBER", "0"}, {"COLUMNNUMBER", "0"}, {"REPORTTITLE", "''"}};
    report.Options = TPRReportOptions{true, true, false};
    report.Page.Columns = 1;
    report.Page.Orientation = poPortrait;
    report.Page.PaperSize = A4;
    report.Page.BottomMargin = 100;
    report.Page.Length = 2970;
    report.Page.TopMargin = 100;
    report.Page.Width = 2100;
    report.Page.LeftMargin = 100;
    report.Page.RightMargin = 100;
    report.Page.ColumnSpace = 0;
    TPRReportPrinterSettings& settings = *report.PrinterSettings;
    settings.Copies = 1;
    settings.Duplex = false;
    settings.FirstPage = 0;
    settings.LastPage = 0;
    settings.OutputBin = Auto;
    report.PrintIfEmpty = true;
    report.SnapToGrid = true;
    report.Units = MM;
    report.Zoom = 100;
}

}  // namespace

void LoadForm1Resource(TForm1& form) {
    LoadForm(form);
    LoadReport(form);
}

}  // namespace pelagon
