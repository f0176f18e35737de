/*
 * Maps the pen, brush and font values of a canvas to what the drawing code consumes: a dash array,
 * a Qt brush pattern and a font request. The three functions are independent, keep no state and
 * depend only on their argument. A style without a mapping ends in an empty dash pattern or in
 * Qt::NoBrush, not in an error.
 */
#include "platform/graphics/canvas_style.h"

namespace pelagon {

namespace {

// Cosmetic on/off lengths in pixels, as GDI styles one-pixel pens.
constexpr uint8_t kDash[] = {18, 6};
constexpr uint8_t kDot[] = {3, 3};
constexpr uint8_t kDashDot[] = {9, 6, 3, 6};
constexpr uint8_t kDashDotDot[] = {9, 3, 3, 3, 3, 3};

}  // namespace

TDashPattern DashPatternOf(const TPen& pen) {
    // A width of 0 counts as thin and keeps its dashes; a psDash pen of width 2 gets the empty
    // pattern and so draws solid.
    if (!IsThinPen(pen)) {
        return {};
    }
    switch (pen.Style) {
        case TPenStyle::psDash:
            return kDash;
        case TPenStyle::psDot:
            return kDot;
        case TPenStyle::psDashDot:
            return kDashDot;
        case TPenStyle::psDashDotDot:
            return kDashDotDot;
        default:
            return {};
    }
}

Qt::BrushStyle QtBrushStyle(TBrushStyle style) {
    switch (style) {
        case TBrushStyle::bsSolid:
            return Qt::SolidPattern;
        case TBrushStyle::bsClear:
            return Qt::NoBrush;
        case TBrushStyle::bsHorizontal:
            return Qt::HorPattern;
        case TBrushStyle::bsVertical:
            return Qt::VerPattern;
        case TBrushStyle::bsFDiagonal:
            return Qt::FDiagPattern;
        case TBrushStyle::bsBDiagonal:
            return Qt::BDiagPattern;
        case TBrushStyle::bsCross:
            return Qt::CrossPattern;
        case TBrushStyle::bsDiagCross:
            return Qt::DiagCrossPattern;
    }
    // The switch has no default, so a style it does not name ends here and fills nothing.
    return Qt::NoBrush;
}

TFontRequest FontRequestOf(const TFont& font) {
    TFontRequest request;
    request.FaceName = QString::fromStdString(font.Name);
    // The sign must survive the copy: CreateMappedFont reads -16 as an em height and 16 as a cell
    // height.
    request.Height = font.Height;
    request.Weight = font.Style.Bold ? 700 : 400;
    request.Italic = font.Style.Italic;
    request.Underline = font.Style.Underline;
    request.StrikeOut = font.Style.StrikeOut;
    return request;
}

}  // namespace pelagon
