#pragma once
// Plays an EMF byte image onto a QPainter, its frame mapped onto target, as
// PlayEnhMetaFile does. Any bytes terminate with bounded memory; records that
// are damaged or unknown are skipped and counted.
#include <QRectF>
#include <cstdint>
#include <span>

class QPainter;

namespace pelagon {

struct EmfPlaybackResult {
    bool HeaderValid = false;  // false: nothing was drawn, the picture is not valid
    uint32_t RecordsPlayed = 0;
    uint32_t RecordsSkipped = 0;  // damaged records
    uint32_t RecordsUnknown = 0;  // types the engine does not know
    bool LimitReached = false;    // the work cap ended playback early
};

EmfPlaybackResult PlayEnhMetafile(QPainter& painter, std::span<const uint8_t> emf,
                                  const QRectF& target);

}  // namespace pelagon
