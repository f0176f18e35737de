#include "report_preview/pr_preview.h"

#include <QWidget>
#include <algorithm>
#include <exception>

#include "platform/app/guard.h"
#include "report_preview/preview_image.h"
#include "report_preview/zoom_arithmetic.h"
#include "report_printer/paper_tables.h"
#include "report_printer/pr_printer.h"

namespace pelagon {

namespace {

// Without a printer the preview shows a Letter sheet, one pixel per millimetre at zoom 100.
const PaperRow& SheetWithoutPrinter() {
    return PaperDimensions[Letter - 1];
}

uint32_t Low16(WPARAM value) {
    return static_cast<uint32_t>(value & 0xFFFFu);
}

}  // namespace

TPRPreview::TPRPreview(TComponent* owner) : TScrollBox(owner) {
    pageImage_ = new TPRPreviewImage(this);
    pageImage_->SetParent(this);
    pageImage_->SetTop(0);
    pageImage_->SetLeft(0);
    HorzScrollBar()->SetTracking(true);
    VertScrollBar()->SetTracking(true);
    // The view takes no keyboard focus: Qt's scroll area would also scroll by
    // the page keys that the window turns into page commands, and show the new
    // page from its middle.
    Widget()->setFocusPolicy(Qt::NoFocus);
    zoom_ = 100;
    reportPrinter_ = nullptr;
    zoomMode_ = pzFixed;
    OnResize = [this](TObject* sender) { RefitOnResize(sender); };
    SetMessageHandler(PRM_PROGRESS, [this](TMessage& message) { HandleProgress(message); });
    SetMessageHandler(PRM_PAGE_AVAILABLE,
                      [this](TMessage& message) { HandlePageAvailable(message); });
    SetHeight(250);
    SetWidth(250);
    pageNumber_ = 1;
}

TPRPreview::~TPRPreview() {
    if (reportPrinter_ == nullptr) {
        return;
    }
    // The printer's after-preview callback runs here and may raise; a
    // destructor must not let it out, so it goes to the error box instead.
    Guarded([this] { BindPrinter(nullptr); });
}

void TPRPreview::BindPrinter(TPRPrinter* printer) {
    // The old printer's after-preview callback may raise. The binding is
    // finished all the same and the error passed on afterwards: a control
    // left pointing at a printer that no longer names it as its client would
    // outlive that printer with a dangling pointer.
    std::exception_ptr unbindError;
    if (reportPrinter_ != nullptr && reportPrinter_->PreviewClient == this) {
        TPRPrinter* old = reportPrinter_;
        try {
            old->SetPreviewShown(false);
        } catch (...) {
            unbindError = std::current_exception();
        }
        old->PreviewClient = nullptr;
    }
    reportPrinter_ = printer;
    pageImage_->ReportPrinter = printer;
    if (printer != nullptr) {
        printer->PreviewClient = this;
        printer->SetPreviewShown(true);
    }
    ShowPage(1);
    pageImage_->LoadPage(1);
    Invalidate();
    pageImage_->OnClick = OnClick;
    pageImage_->OnDblClick = OnDblClick;
    pageImage_->OnDragDrop = OnDragDrop;
    pageImage_->OnDragOver = OnDragOver;
    pageImage_->OnEndDrag = OnEndDrag;
    pageImage_->OnMouseDown = OnMouseDown;
    pageImage_->OnMouseMove = OnMouseMove;
    pageImage_->OnMouseUp = OnMouseUp;
    if (unbindError) {
        std::rethrow_exception(unbindError);
    }
}

void TPRPreview::ShowPage(int32_t n) {
    if ((n == pageNumber_ && pageImage_->HasPage()) || n <= 0 || reportPrinter_ == nullptr ||
        n > reportPrinter_->PageTotal) {
        return;
    }
    pageImage_->LoadPage(n);
    pageNumber_ = n;
    VertScrollBar()->SetPosition(0);
    HorzScrollBar()->SetPosition(0);
}

void TPRPreview::ChangeZoom(int32_t percent) {
    if (!zoom::InRange(percent)) {
        return;
    }
    zoomMode_ = pzFixed;
    zoom_ = percent;
    ApplyZoom();
}

void TPRPreview::ApplyZoom() {
    if (reportPrinter_ != nullptr) {
        const long double z = zoom_;
        pageImage_->SetWidth(
            reportPrinter_->HorzPixels(reportPrinter_->PageWidthTenthsMm() / 100.0L * z) +
            zoom::kImageMargin);
        pageImage_->SetHeight(
            reportPrinter_->VertPixels(reportPrinter_->PageLengthTenthsMm() / 100.0L * z) +
            zoom::kImageMargin);
    } else {
        pageImage_->SetWidth(zoom::ImageExtentWithoutPrinter(SheetWithoutPrinter().Width, zoom_));
        pageImage_->SetHeight(zoom::ImageExtentWithoutPrinter(SheetWithoutPrinter().Length, zoom_));
    }
    pageImage_->SetLeft(zoom::CentredOffset(Width(), pageImage_->Width()));
    pageImage_->SetTop(zoom::CentredOffset(Height(), pageImage_->Height()));
    HorzScrollBar()->SetPosition(0);
    VertScrollBar()->SetPosition(0);
}

long double TPRPreview::PagePixelWidth() const {
    if (reportPrinter_ == nullptr) {
        return SheetWithoutPrinter().Width;
    }
    return reportPrinter_->HorzPixels(reportPrinter_->PageWidthTenthsMm());
}

long double TPRPreview::PagePixelLength() const {
    if (reportPrinter_ == nullptr) {
        return SheetWithoutPrinter().Length;
    }
    return reportPrinter_->VertPixels(reportPrinter_->PageLengthTenthsMm());
}

void TPRPreview::FitWholePage() {
    const auto a = zoom::FitZoom(Width(), PagePixelWidth(), zoom::kWholePageFill);
    const auto b = zoom::FitZoom(Height(), PagePixelLength(), zoom::kWholePageFill);
    // A page without extent has no fitting zoom: the zoom stays.
    if (a && b) {
        ChangeZoom(std::min(*a, *b));
    }
    zoomMode_ = pzWholePage;
}

void TPRPreview::FitPageWidth() {
    const int32_t fill = reportPrinter_ != nullptr ? zoom::kPageWidthFillWithPrinter
                                                   : zoom::kPageWidthFillWithoutPrinter;
    if (const auto z = zoom::FitZoom(Width(), PagePixelWidth(), fill)) {
        ChangeZoom(*z);
    }
    ApplyZoom();
    zoomMode_ = pzPageWidth;
}

void TPRPreview::RefitOnResize(TObject* /*sender*/) {
    if (zoomMode_ == pzWholePage) {
        FitWholePage();
    } else if (zoomMode_ == pzPageWidth) {
        FitPageWidth();
    }
    ApplyZoom();
}

void TPRPreview::HandleProgress(const TMessage& message) {
    if (OnProgressUpdate) {
        OnProgressUpdate(this, static_cast<int32_t>(Low16(message.WParam)));
    }
}

void TPRPreview::HandlePageAvailable(const TMessage& message) {
    const auto k = static_cast<int32_t>(Low16(message.WParam));
    if (k == pageNumber_) {
        RefreshWhenAvailable();
    }
    if (OnPageAvailable) {
        OnPageAvailable(this, k);
    }
}

void TPRPreview::RefreshWhenAvailable() {
    if (pageImage_->HasPage() || reportPrinter_ == nullptr ||
        pageImage_->ShownPage() > reportPrinter_->ReadyPageCount) {
        return;
    }
    FitPageWidth();
    pageImage_->LoadPage(pageImage_->ShownPage());
}

}  // namespace pelagon
