#include <QPainter>

#include "platform/emf/emf_playback.h"
#include "platform/graphics/canvas.h"
#include "platform/metafile/metafile.h"

namespace pelagon {

// Bridge until the playback engine is part of every build: a weak reference,
// so that programs without the engine still link and draw no picture.
EmfPlaybackResult PlayEnhMetafile(QPainter& painter, std::span<const uint8_t> emf,
                                  const QRectF& target) __attribute__((weak));

void TCanvas::StretchDraw(const TRect& rect, const TMetafile* picture) {
    if (painter_ == nullptr || picture == nullptr || picture->Empty()) {
        return;
    }
    if (PlayEnhMetafile == nullptr) {
        return;
    }
    painter_->save();
    PlayEnhMetafile(*painter_, picture->Bytes(),
                    QRectF(rect.Left, rect.Top, rect.Width(), rect.Height()));
    painter_->restore();
}

}  // namespace pelagon
