#include <QPainter>

#include "platform/emf/emf_playback.h"
#include "platform/graphics/canvas.h"
#include "platform/metafile/metafile.h"

// Until the playback engine's sources are part of the tree, its entry is only
// declared: a weak reference keeps every program linking, and pictures then
// draw nothing. Once the engine is there the call is an ordinary one, which
// also makes the linker take the engine into every program that draws.
#if !__has_include("platform/emf/emf_player.h")
namespace pelagon {
EmfPlaybackResult PlayEnhMetafile(QPainter& painter, std::span<const uint8_t> emf,
                                  const QRectF& target) __attribute__((weak));
}  // namespace pelagon
#define PELAGON_PLAYBACK_WEAK 1
#endif

namespace pelagon {

void TCanvas::StretchDraw(const TRect& rect, const TMetafile* picture) {
    if (painter_ == nullptr || picture == nullptr || picture->Empty()) {
        return;
    }
#ifdef PELAGON_PLAYBACK_WEAK
    if (PlayEnhMetafile == nullptr) {
        return;
    }
#endif
    painter_->save();
    PlayEnhMetafile(*painter_, picture->Bytes(),
                    QRectF(rect.Left, rect.Top, rect.Width(), rect.Height()));
    painter_->restore();
}

}  // namespace pelagon
