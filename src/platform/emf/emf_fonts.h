#pragma once
// Fonts for metafile text: LOGFONT face names mapped to installed families
// (fontconfig does the rest), resolved at a pixel size and cached.
#include <QRawFont>
#include <QString>

#include "platform/emf/emf_objects.h"

namespace pelagon::emf {

// The installed family to ask for, as the recording canvas maps it (Arial,
// Times New Roman and Courier New to their metric-compatible Liberation faces,
// MS Sans Serif and System to a sans face, other names to fontconfig); a face
// with no name goes by its pitch and family.
QString SubstituteFamily(const QString& faceName, uint8_t pitchAndFamily);

// The font of logfont at an em size of pixelSize target pixels. Thread-safe;
// results are shared through a small cache.
QRawFont ResolveRawFont(const TEmfFont& logfont, double pixelSize);

// A face with wide character coverage, for characters the chosen face lacks.
QRawFont FallbackRawFont(const TEmfFont& logfont, double pixelSize);

// The cell of a face as GDI measures it (usWinAscent, usWinDescent), per em.
struct TEmfCellPerEm {
    double Ascent = 0.9;
    double Descent = 0.2;
};
TEmfCellPerEm CellPerEm(const TEmfFont& logfont);

// The em size for LOGFONT lfHeight, in the units lfHeight is in: a negative
// height is the character height itself, a positive one the cell height.
double EmHeight(const TEmfFont& logfont);

}  // namespace pelagon::emf
