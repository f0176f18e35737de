/*
 * Plays a metafile picture through the canvas's painter, fitted to a rectangle.
 */
#include <QPainter>

#include "platform/emf/emf_playback.h"
#include "platform/graphics/canvas.h"
#include "platform/metafile/metafile.h"

namespace pelagon {

void TCanvas::StretchDraw(const TRect& rect, const TMetafile* picture) {
    if (painter_ == nullptr || picture == nullptr || picture->Empty()) {
        return;
    }
    // Saving and restoring keeps state changes made during playback from reaching the painter's
    // owner.
    painter_->save();
    PlayEnhMetafile(*painter_, picture->Bytes(),
                    QRectF(rect.Left, rect.Top, rect.Width(), rect.Height()));
    painter_->restore();
}

}  // namespace pelagon
