#pragma once
// TPRPreview: the scrolling, zooming view of one report printer's pages. It
// owns its page image, sizes and centres it for the zoom and the paper, refits
// on resize in a fit mode, and turns the printer's progress and page-available
// messages into its two events.
#include <cstdint>
#include <functional>

#include "platform/controls/scroll_box.h"
#include "platform/controls/win_control.h"
#include "platform/messages/messages.h"

namespace pelagon {

class TPRPrinter;
class TPRPreviewImage;

enum TPRPreviewZoomMode : uint8_t { pzWholePage = 0, pzPageWidth = 1, pzFixed = 2 };

// PageNum: the printer's count of finished pages.
using TPRPageAvailableEvent = std::function<void(TObject* sender, int32_t pageNum)>;
// Progress: a percentage.
using TPRProgressUpdateEvent = std::function<void(TObject* sender, int32_t progress)>;

class TPRPreview : public TScrollBox {
public:
    explicit TPRPreview(TComponent* owner);
    ~TPRPreview() override;

    // Binds a printer, or unbinds with null, and loads page 1.
    void BindPrinter(TPRPrinter* printer);
    // Shows page n when the printer has it and it is not shown already.
    void ShowPage(int32_t n);
    // A fixed zoom from 2 to 2000; other values change nothing.
    void ChangeZoom(int32_t percent);
    void FitWholePage();
    void FitPageWidth();
    // Sizes and places the image for the current zoom.
    void ApplyZoom();

    int32_t PageNumber() const { return pageNumber_; }
    int32_t Zoom() const { return zoom_; }
    TPRPreviewZoomMode ZoomMode() const { return zoomMode_; }
    TPRPrinter* ReportPrinter() const { return reportPrinter_; }
    TPRPreviewImage* PageImage() const { return pageImage_; }

    TPRPageAvailableEvent OnPageAvailable;
    TPRProgressUpdateEvent OnProgressUpdate;

private:
    void RefitOnResize(TObject* sender);
    void HandleProgress(const TMessage& message);
    void HandlePageAvailable(const TMessage& message);
    void RefreshWhenAvailable();
    // The page's extents in pixels at zoom 100, for the fits.
    long double PagePixelWidth() const;
    long double PagePixelLength() const;

    TPRPreviewImage* pageImage_ = nullptr;  // owned as a component
    int32_t pageNumber_ = 1;
    TPRPrinter* reportPrinter_ = nullptr;
    int32_t zoom_ = 100;
    TPRPreviewZoomMode zoomMode_ = pzFixed;
};

}  // namespace pelagon
