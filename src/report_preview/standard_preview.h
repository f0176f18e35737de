#pragma once
// TPRStandardPreview: the window in which a report printer shows its pages. A
// tool bar carries the commands, a status bar the progress and the page text,
// and a TPRPreview fills the rest. The window draws nothing itself: it turns
// buttons and keys into calls on its preview control and its printer.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/forms/form.h"
#include "report_preview/preview_commands.h"

namespace pelagon {

class TImageList;
class TPRPreview;
class TPRPrinter;
class TSpeedButton;
class TStatusBar;
class TToolBar;
class TToolButton;

class TPRStandardPreview : public TForm {
public:
    // Built hidden and maximised, its preview control bound to the printer
    // (never null). The owner frees the window unless it frees itself on close.
    TPRStandardPreview(TComponent* owner, TPRPrinter* printer);
    ~TPRStandardPreview() override;

    // Shows the window without modality, in front, and writes the page text.
    void ShowWithStatus();
    void UpdateStatusText();

    // The handlers, as the components and the form fire them.
    void FormClose(TObject* sender, TCloseAction& action);
    void ZoomToFitClick(TObject* sender);
    void ZoomTo100Click(TObject* sender);
    void ZoomToWidthClick(TObject* sender);
    void FirstPageClick(TObject* sender);
    void PrevPageClick(TObject* sender);
    void NextPageClick(TObject* sender);
    void LastPageClick(TObject* sender);
    void PrintClick(TObject* sender);
    void ExitClick(TObject* sender);
    void FormResize(TObject* sender);
    void FormKeyDown(TObject* sender, uint16_t& key, TShiftState shift);
    void SaveClick(TObject* sender);
    void PrintSetupClick(TObject* sender);
    void LoadClick(TObject* sender);
    void PRPreviewPageAvailable(TObject* sender, int32_t pageNum);
    void PRPreviewProgressUpdate(TObject* sender, int32_t progress);
    void FormCreate(TObject* sender);

    // The components, owned by the window.
    TStatusBar* StatusBar = nullptr;
    TToolBar* ToolBar1 = nullptr;
    TToolButton* ZoomFit = nullptr;
    TToolButton* Zoom100 = nullptr;
    TToolButton* ZoomToWidth = nullptr;
    TToolButton* Separator1 = nullptr;
    TToolButton* FirstPage = nullptr;
    TToolButton* PreviousPage = nullptr;
    TToolButton* ToolButton2 = nullptr;  // next page
    TToolButton* LastPage = nullptr;
    TToolButton* Separator2 = nullptr;
    TToolButton* PrintSetup = nullptr;
    TToolButton* Print = nullptr;
    TToolButton* Separator3 = nullptr;
    TToolButton* SaveReport = nullptr;
    TToolButton* LoadReport = nullptr;
    TToolButton* Separator4 = nullptr;
    TImageList* Images = nullptr;
    TToolButton* ToolButton1 = nullptr;  // divider at the left end
    TSpeedButton* ExitButton = nullptr;
    TPRPreview* PRPreview = nullptr;

    // Not owned; set once by the constructor.
    TPRPrinter* ReportPrinter = nullptr;
    int32_t LastShownProgress() const { return progressText_.LastShownProgress(); }
    // The window has told its printer that it is closing: from then on the
    // printer may be gone, and notifications still on their way leave it alone.
    bool ClosingNotified() const { return closingNotified_; }

private:
    void BuildComponents();
    void BuildToolBar();
    TToolButton* AddToolButton(const char* hint, int32_t imageIndex, TNotifyEvent onClick);
    TToolButton* AddDivider();
    void RunCommand(TPreviewCommand command);
    // Lets the application handle what is pending; false when that freed the window.
    bool HandlePendingMessages();
    void LoadFile(const std::string& fileName);

    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    TProgressPanelText progressText_;
    bool closingNotified_ = false;
    bool printing_ = false;
    bool closeAfterPrint_ = false;
};

}  // namespace pelagon
