#pragma once
// One page of a report printer as the preview shows it: a white sheet with the
// page's picture stretched over the whole image, a one-pixel black frame and a
// two-pixel black shadow along the right and bottom edges.
#include <cstdint>
#include <memory>

#include "platform/controls/graphic_control.h"

namespace pelagon {

class TCanvas;
class TMetafile;
class TPRPrinter;

class TPRPreviewImage : public TGraphicControl {
public:
    explicit TPRPreviewImage(TComponent* owner);
    ~TPRPreviewImage() override;

    // Makes page n the shown page: frees the old picture, fetches the new one
    // from the bound printer (nothing for a page it does not have) and draws.
    // An error of the page store passes on with the old picture freed and
    // no page held.
    void LoadPage(int32_t n);
    // Draws the image's state on its own canvas.
    void DrawPage();
    // The drawing itself, on any canvas of the image's size.
    void DrawPageOn(TCanvas& canvas) const;

    int32_t ShownPage() const { return shownPage_; }
    bool HasPage() const { return hasPage_; }
    const TMetafile* PageMetafile() const { return pageMetafile_.get(); }

    // Not owned; written by the preview control together with its own.
    TPRPrinter* ReportPrinter = nullptr;

protected:
    void Paint() override;

private:
    int32_t shownPage_ = 1;
    std::unique_ptr<TMetafile> pageMetafile_;
    bool hasPage_ = false;
};

}  // namespace pelagon
