#pragma once
// The graphics objects an EMF creates and selects (LOGPEN, LOGPENEX, LOGBRUSH,
// LOGFONTW, LOGPALETTE), the stock objects, and the object table that holds
// them by index.
#include <QImage>
#include <QString>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "platform/emf/emf_records.h"
#include "platform/graphics/types.h"

namespace pelagon::emf {

struct TEmfPen {
    uint32_t Style = PS_SOLID;  // style, end cap, join and type bits
    int32_t Width = 0;          // logical units; 0 draws one device pixel
    TColor Color = clBlack;
    std::vector<uint32_t> UserStyle;  // PS_USERSTYLE dash and gap lengths
    bool Extended = false;            // from EXTCREATEPEN: caps, joins and geometric dashes apply
    uint32_t LineStyle() const { return Style & PS_STYLE_MASK; }
    bool Geometric() const { return Extended && (Style & PS_TYPE_MASK) == PS_GEOMETRIC; }
};

struct TEmfBrush {
    uint32_t Style = BS_SOLID;
    TColor Color = clWhite;
    uint32_t Hatch = HS_HORIZONTAL;
    QImage Pattern;  // BS_DIBPATTERNPT and BS_PATTERN: the pattern bitmap
};

struct TEmfFont {
    int32_t Height = 0;      // lfHeight: negative is the character height, positive the cell height
    int32_t Width = 0;       // lfWidth: average character width, 0 for the font's own
    int32_t Escapement = 0;  // tenths of a degree, counter-clockwise
    int32_t Orientation = 0;
    int32_t Weight = 400;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    uint8_t CharSet = 0;
    uint8_t PitchAndFamily = 0;
    QString FaceName;
};

struct TEmfPalette {
    std::vector<TColor> Entries;
};

using TEmfObject = std::variant<std::monostate, TEmfPen, TEmfBrush, TEmfFont, TEmfPalette>;

// The stock object at index (without the high bit); nothing outside the stock range.
std::optional<TEmfObject> StockObject(uint32_t index);

// Slots 1 .. nHandles - 1 (slot 0 is the metafile itself). Slots are allocated as
// they are first used, so a header that claims 65535 handles costs nothing.
class TEmfObjectTable {
public:
    explicit TEmfObjectTable(uint32_t handles) : handles_(handles) {}

    bool ValidIndex(uint32_t index) const { return index != 0 && index < handles_; }
    // Stores object at index, replacing (and freeing) what was there; false for a bad index.
    bool Create(uint32_t index, TEmfObject object);
    // The object at index, or null when the slot is empty or out of range.
    const TEmfObject* Lookup(uint32_t index) const;
    // A stock object (high bit set), kept in stock, or the table's object at index;
    // null when there is neither.
    const TEmfObject* Resolve(uint32_t index, std::optional<TEmfObject>& stock) const;
    bool Delete(uint32_t index);

private:
    uint32_t handles_;
    std::vector<TEmfObject> slots_;
};

}  // namespace pelagon::emf
