#include "report_preview/preview_image.h"

#include "platform/graphics/canvas.h"
#include "platform/metafile/metafile.h"
#include "report_printer/pr_printer.h"

namespace pelagon {

TPRPreviewImage::TPRPreviewImage(TComponent* owner) : TGraphicControl(owner) {
    SetHeight(50);
    SetWidth(100);
}

TPRPreviewImage::~TPRPreviewImage() = default;

void TPRPreviewImage::Paint() {
    DrawPage();
}

void TPRPreviewImage::DrawPage() {
    // Qt paints a widget only inside its paint event: outside it, ask for an
    // immediate repaint, which comes back here with the canvas ready.
    TCanvas* canvas = Canvas();
    if (canvas != nullptr && canvas->Painter() != nullptr) {
        DrawPageOn(*canvas);
    } else {
        Repaint();
    }
}

void TPRPreviewImage::DrawPageOn(TCanvas& canvas) const {
    const int32_t w = Width();
    const int32_t h = Height();
    if (hasPage_ || Designing()) {
        canvas.Brush().Color = clWhite;
        canvas.Pen().Color = clWhite;
        canvas.Rectangle(1, 1, w - 3, h - 3);
    }
    if (hasPage_) {
        canvas.StretchDraw(Rect(0, 0, w, h), pageMetafile_.get());
    }
    if (!hasPage_ && !Designing()) {
        return;
    }
    canvas.Pen().Color = clBlack;
    canvas.Pen().Width = 1;
    canvas.MoveTo(0, 0);
    canvas.LineTo(0, h - 3);
    canvas.LineTo(w - 3, h - 3);
    canvas.LineTo(w - 3, 0);
    canvas.LineTo(0, 0);
    canvas.Brush().Color = clBlack;
    canvas.Rectangle(w - 2, 2, w, h);
    canvas.Rectangle(2, h - 2, w, h);
}

void TPRPreviewImage::LoadPage(int32_t n) {
    shownPage_ = n;
    // At most one page picture at a time: the old one goes before the fetch.
    pageMetafile_.reset();
    if (ReportPrinter != nullptr) {
        // A page that fails to read leaves no page behind, so that showing
        // the current page again fetches it anew instead of being declined.
        try {
            pageMetafile_ = ReportPrinter->FetchPage(n);
        } catch (...) {
            hasPage_ = false;
            throw;
        }
    }
    hasPage_ = pageMetafile_ != nullptr;
    DrawPage();
}

}  // namespace pelagon
