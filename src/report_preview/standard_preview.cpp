// The preview window's construction and layout, its status text, and its
// own handlers (create, resize, close).
#include "report_preview/standard_preview.h"

#include "platform/forms/glyphs.h"
#include "platform/forms/image_list.h"
#include "platform/forms/speed_button.h"
#include "platform/forms/status_bar.h"
#include "platform/forms/tool_bar.h"
#include "report_preview/pr_preview.h"
#include "report_printer/pr_printer.h"

namespace pelagon {

TPRStandardPreview::TPRStandardPreview(TComponent* owner, TPRPrinter* printer) : TForm(owner) {
    BuildComponents();
    DoCreate();
    ReportPrinter = printer;
    SetWindowState(wsMaximized);
    PRPreview->BindPrinter(printer);
    if (!printer->DocumentTitle.empty()) {
        SetCaption(printer->DocumentTitle);
    }
    ZoomToWidth->SetDown(true);
    if (printer->PrinterState == psComplete) {
        Print->SetEnabled(true);
    }
}

TPRStandardPreview::~TPRStandardPreview() {
    *alive_ = false;
}

void TPRStandardPreview::BuildComponents() {
    SetCaption("Visualizar");
    SetWidth(652);
    SetHeight(579);
    SetPosition(poScreenCenter);
    SetKeyPreview(true);
    SetShowHint(true);
    OnClose = [this](TObject* sender, TCloseAction& action) { FormClose(sender, action); };
    OnKeyDown = [this](TObject* sender, uint16_t& key, TShiftState shift) {
        FormKeyDown(sender, key, shift);
    };
    OnResize = [this](TObject* sender) { FormResize(sender); };
    OnCreate = [this](TObject* sender) { FormCreate(sender); };

    StatusBar = new TStatusBar(this);
    StatusBar->SetParent(this);
    StatusBar->SetAlign(alBottom);
    StatusBar->SetHeight(19);
    TStatusPanel& progress = StatusBar->AddPanel();
    progress.SetAlignment(taRightJustify);
    progress.SetText("0%");
    progress.SetWidth(40);
    TStatusPanel& page = StatusBar->AddPanel();
    page.SetText("Página");
    page.SetWidth(50);

    Images = new TImageList(this);
    AddPreviewGlyphs(*Images);
    BuildToolBar();

    PRPreview = new TPRPreview(this);
    PRPreview->SetParent(this);
    PRPreview->SetAlign(alClient);
    PRPreview->HorzScrollBar()->SetTracking(true);
    PRPreview->VertScrollBar()->SetTracking(true);
    PRPreview->ShowPage(1);
    PRPreview->ChangeZoom(100);
    PRPreview->OnPageAvailable = [this](TObject* sender, int32_t pageNum) {
        PRPreviewPageAvailable(sender, pageNum);
    };
    PRPreview->OnProgressUpdate = [this](TObject* sender, int32_t value) {
        PRPreviewProgressUpdate(sender, value);
    };
}

TToolButton* TPRStandardPreview::AddToolButton(const char* hint, int32_t imageIndex,
                                               TNotifyEvent onClick) {
    auto* button = new TToolButton(this);
    button->SetParent(ToolBar1);
    button->SetImageIndex(imageIndex);
    button->SetHint(hint);
    button->OnClick = std::move(onClick);
    return button;
}

TToolButton* TPRStandardPreview::AddDivider() {
    auto* divider = new TToolButton(this);
    divider->SetParent(ToolBar1);
    divider->SetStyle(tbsDivider);
    divider->SetWidth(8);
    return divider;
}

void TPRStandardPreview::BuildToolBar() {
    ToolBar1 = new TToolBar(this);
    ToolBar1->SetParent(this);
    // The bar fits its height to its buttons, which show glyphs only.
    ToolBar1->SetAlign(alTop);
    ToolBar1->SetBorderWidth(2);
    ToolBar1->SetFlat(true);
    ToolBar1->SetImages(Images);
    ToolBar1->SetButtonSize(23, 22);

    auto click = [this](void (TPRStandardPreview::*handler)(TObject*)) {
        return TNotifyEvent([this, handler](TObject* sender) { (this->*handler)(sender); });
    };
    // Left to right, as the buttons are added.
    ToolButton1 = AddDivider();
    ZoomFit = AddToolButton("Zoom até ajuste", 0, click(&TPRStandardPreview::ZoomToFitClick));
    Zoom100 = AddToolButton("100%", 1, click(&TPRStandardPreview::ZoomTo100Click));
    ZoomToWidth =
        AddToolButton("Zoom até largura", 2, click(&TPRStandardPreview::ZoomToWidthClick));
    for (TToolButton* zoomButton : {ZoomFit, Zoom100, ZoomToWidth}) {
        zoomButton->SetStyle(tbsCheck);
        zoomButton->SetGrouped(true);
    }
    Separator1 = AddDivider();
    FirstPage = AddToolButton("Primeira página", 3, click(&TPRStandardPreview::FirstPageClick));
    PreviousPage = AddToolButton("Página anterior", 4, click(&TPRStandardPreview::PrevPageClick));
    ToolButton2 = AddToolButton("Próxima página", 5, click(&TPRStandardPreview::NextPageClick));
    LastPage = AddToolButton("Última página", 6, click(&TPRStandardPreview::LastPageClick));
    Separator2 = AddDivider();
    PrintSetup =
        AddToolButton("Configurar impressora", 7, click(&TPRStandardPreview::PrintSetupClick));
    PrintSetup->SetEnabled(false);
    PrintSetup->SetVisible(false);
    Print = AddToolButton("Imprimir", 8, click(&TPRStandardPreview::PrintClick));
    Print->SetEnabled(false);
    Separator3 = AddDivider();
    SaveReport = AddToolButton("Salvar Relatório", 10, click(&TPRStandardPreview::SaveClick));
    LoadReport = AddToolButton("Carregar Relatório", 9, click(&TPRStandardPreview::LoadClick));
    Separator4 = AddDivider();
    ExitButton = new TSpeedButton(this);
    ExitButton->SetParent(ToolBar1);
    ExitButton->SetCaption("&Fechar");
    ExitButton->SetWidth(47);
    ExitButton->SetHeight(22);
    ExitButton->OnClick = click(&TPRStandardPreview::ExitClick);
}

void TPRStandardPreview::FormCreate(TObject* /*sender*/) {
    // The window itself does not scroll: its preview control does, and its
    // scroll bars follow the thumb already.
}

void TPRStandardPreview::ShowWithStatus() {
    // Showing a form raises and activates its window.
    Show();
    UpdateStatusText();
}

void TPRStandardPreview::UpdateStatusText() {
    const TPRPrinter* printer = PRPreview->ReportPrinter();
    // Unbound (the printer went while the window closes): nothing to count.
    if (printer == nullptr) {
        return;
    }
    StatusBar->Panels(1).SetText(PageStatusText(PRPreview->PageNumber(), printer->PageTotal));
}

void TPRStandardPreview::FormResize(TObject* /*sender*/) {
    PRPreview->ApplyZoom();
}

void TPRStandardPreview::FormClose(TObject* /*sender*/, TCloseAction& action) {
    // Closing would free the printer under its own print run: the run is
    // cancelled after its current page and the window closes when it ends.
    if (printing_) {
        ReportPrinter->RequestCancel();
        closeAfterPrint_ = true;
        action = caNone;
        return;
    }
    // Set first: the master may destroy the printer while it handles the
    // message, and anything that arrives after must not reach for it.
    // A second close before the window is freed must not reach it again.
    if (!closingNotified_) {
        closingNotified_ = true;
        ReportPrinter->NotifyPreviewClosed();
    }
    action = caFree;
}

void TPRStandardPreview::ExitClick(TObject* /*sender*/) {
    Close();
}

}  // namespace pelagon
