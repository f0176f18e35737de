/*
 * Builds stock objects on demand and keeps the objects made by records in a table that grows with
 * use. Resolve chooses between the two by the stock flag in the index, and Lookup is the shared
 * test for a filled slot. Pointers handed out refer to a table slot or to the caller's optional,
 * so a later Create, which may move or replace slots, can end their validity.
 */
#include "platform/emf/emf_objects.h"

namespace pelagon::emf {

namespace {

TEmfBrush SolidBrush(TColor color) {
    TEmfBrush brush;
    brush.Color = color;
    return brush;
}

// Width keeps its default of 0, so stock pens draw one device pixel at any scale.
TEmfPen SolidPen(uint32_t style, TColor color) {
    TEmfPen pen;
    pen.Style = style;
    pen.Color = color;
    return pen;
}

TEmfFont StockFont(const char* face, int32_t height, uint8_t pitchAndFamily) {
    TEmfFont font;
    font.Height = height;
    font.FaceName = QString::fromLatin1(face);
    font.PitchAndFamily = pitchAndFamily;
    return font;
}

constexpr uint8_t kFixedPitchModern = 0x31;  // FIXED_PITCH | FF_MODERN
constexpr uint8_t kVariableSwiss = 0x22;     // VARIABLE_PITCH | FF_SWISS

}  // namespace

std::optional<TEmfObject> StockObject(uint32_t index) {
    switch (index) {
        case WHITE_BRUSH:
            return SolidBrush(RGB(255, 255, 255));
        case LTGRAY_BRUSH:
            return SolidBrush(RGB(192, 192, 192));
        case GRAY_BRUSH:
            return SolidBrush(RGB(128, 128, 128));
        case DKGRAY_BRUSH:
            return SolidBrush(RGB(64, 64, 64));
        case BLACK_BRUSH:
            return SolidBrush(RGB(0, 0, 0));
        case NULL_BRUSH: {
            TEmfBrush brush;
            brush.Style = BS_NULL;
            return brush;
        }
        case DC_BRUSH:
            return SolidBrush(RGB(255, 255, 255));
        case WHITE_PEN:
            return SolidPen(PS_SOLID, RGB(255, 255, 255));
        case BLACK_PEN:
        case DC_PEN:
            return SolidPen(PS_SOLID, RGB(0, 0, 0));
        case NULL_PEN:
            return SolidPen(PS_NULL, RGB(0, 0, 0));
        case OEM_FIXED_FONT:
        case ANSI_FIXED_FONT:
        case SYSTEM_FIXED_FONT:
            // A positive height is the cell height, while the negative one below is the character
            // height.
            return StockFont("Courier New", 16, kFixedPitchModern);
        case ANSI_VAR_FONT:
        case DEFAULT_GUI_FONT:
            return StockFont("MS Sans Serif", -11, kVariableSwiss);
        case SYSTEM_FONT:
        case DEVICE_DEFAULT_FONT:
            return StockFont("System", 16, kVariableSwiss);
        case DEFAULT_PALETTE:
            // An empty palette still counts as an object, so resolving this index succeeds.
            return TEmfPalette{};
        default:
            return std::nullopt;
    }
}

bool TEmfObjectTable::Create(uint32_t index, TEmfObject object) {
    if (!ValidIndex(index)) {
        return false;
    }
    // Index 5 in an empty table makes six slots, with 0 to 4 left empty. ValidIndex has already
    // capped the index, which bounds this growth.
    if (index >= slots_.size()) {
        slots_.resize(static_cast<size_t>(index) + 1);
    }
    slots_[index] = std::move(object);
    return true;
}

const TEmfObject* TEmfObjectTable::Lookup(uint32_t index) const {
    // The size test must precede the slot access, because a valid index may lie beyond the slots
    // allocated so far.
    if (!ValidIndex(index) || index >= slots_.size() ||
        std::holds_alternative<std::monostate>(slots_[index])) {
        return nullptr;
    }
    return &slots_[index];
}

const TEmfObject* TEmfObjectTable::Resolve(uint32_t index,
                                           std::optional<TEmfObject>& stock) const {
    if ((index & kStockObjectFlag) == 0) {
        return Lookup(index);
    }
    stock = StockObject(index & ~kStockObjectFlag);
    return stock ? &*stock : nullptr;
}

bool TEmfObjectTable::Delete(uint32_t index) {
    if (Lookup(index) == nullptr) {
        return false;
    }
    // The slot is emptied but not removed, so other indexes stay put and this one can be filled
    // again.
    slots_[index] = std::monostate{};
    return true;
}

}  // namespace pelagon::emf
