#pragma once
// How the canvas's pen, brush and font translate into Qt and into GDI's terms;
// shared by the painting canvas and the recording one.
#include <QBrush>
#include <QColor>
#include <QFont>
#include <cstdint>

#include "platform/graphics/canvas.h"
#include "platform/graphics/font_mapping.h"
#include "platform/graphics/pixel_lines.h"

namespace pelagon {

inline QColor ToQColor(TColor c) {
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// Pens of more than one pixel are geometric; their dash styles draw solid, as
// GDI's CreatePen makes them.
inline bool IsThinPen(const TPen& pen) {
    return pen.Width <= 1;
}
inline int32_t PenPixels(const TPen& pen) {
    return pen.Width <= 1 ? 1 : pen.Width;
}

// The cosmetic dash pattern of a style (empty when solid).
TDashPattern DashPatternOf(const TPen& pen);

// The Qt pattern of a brush; Qt::NoBrush for bsClear.
Qt::BrushStyle QtBrushStyle(TBrushStyle style);

// The GDI font a TFont asks for.
TFontRequest FontRequestOf(const TFont& font);

}  // namespace pelagon
