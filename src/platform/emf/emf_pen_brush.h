#pragma once
// GDI pens and brushes turned into Qt pens and brushes for the target.
#include <QBrush>
#include <QPainter>
#include <QPen>

#include "platform/emf/emf_objects.h"

namespace pelagon::emf {

// penScale: target pixels per logical unit along the pen's width.
QPen MakeTargetPen(const TEmfPen& pen, double penScale, float miterLimit, uint32_t rop2);

// bkOpaque and bkColor colour the gaps of hatches; textColor and bkColor colour
// monochrome patterns.
QBrush MakeTargetBrush(const TEmfBrush& brush, uint32_t rop2, bool bkOpaque, TColor bkColor,
                       TColor textColor);

// The composition that gives SETROP2's mode; R2_NOP draws nothing (false).
bool Rop2Composition(uint32_t rop2, QPainter::CompositionMode& mode);

QColor ToQColor(TColor color);

}  // namespace pelagon::emf
