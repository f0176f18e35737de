#pragma once
// The state of a GDI device context while a metafile plays: mapping, world
// transform, selected objects, text and drawing modes, clipping and the current
// position. SAVEDC copies all of it; RESTOREDC brings a copy back.
#include <QPointF>
#include <QRegion>
#include <QSizeF>
#include <QTransform>
#include <cstdint>
#include <optional>

#include "platform/emf/emf_objects.h"

namespace pelagon::emf {

struct TEmfDeviceContext {
    uint32_t MapMode = MM_TEXT;
    uint32_t Layout = 0;  // LAYOUT_RTL, LAYOUT_BITMAPORIENTATIONPRESERVED
    QPointF WindowOrg{0, 0};
    QSizeF WindowExt{1, 1};
    QPointF ViewportOrg{0, 0};
    QSizeF ViewportExt{1, 1};
    QTransform World;  // world space to page space

    TEmfPen Pen;      // the default BLACK_PEN
    TEmfBrush Brush;  // the default WHITE_BRUSH
    TEmfFont Font;    // the default SYSTEM_FONT (set by the player)

    TColor TextColor = clBlack;
    TColor BkColor = clWhite;
    uint32_t BkMode = OPAQUE;
    uint32_t TextAlign = TA_LEFT | TA_TOP;
    uint32_t PolyFillMode = ALTERNATE;
    uint32_t Rop2 = R2_COPYPEN;
    uint32_t StretchMode = BLACKONWHITE;
    uint32_t ArcDirection = AD_COUNTERCLOCKWISE;
    float MiterLimit = 10;
    QPointF BrushOrg{0, 0};
    QPointF CurrentPosition{0, 0};  // logical units

    // Device pixels of the reference device; nothing means no clipping.
    std::optional<QRegion> Clip;
    std::optional<QRegion> MetaClip;
};

}  // namespace pelagon::emf
