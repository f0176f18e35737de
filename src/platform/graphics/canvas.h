#pragma once
// A drawing surface with GDI's pixel rules, on a QPainter (a widget, a QImage,
// a printer page). TMetafileCanvas overrides the primitives to record EMF
// records instead.
#include <QString>
#include <cstdint>
#include <span>
#include <string>

#include "platform/graphics/types.h"

class QPainter;

namespace pelagon {

class TMetafile;

// Numbered as GDI's PS_ styles; the recorder writes them as they are.
enum class TPenStyle : uint8_t {
    psSolid,
    psDash,
    psDot,
    psDashDot,
    psDashDotDot,
    psClear,
    psInsideFrame
};
// The hatches follow GDI's HS_ order from bsHorizontal on.
enum class TBrushStyle : uint8_t {
    bsSolid,
    bsClear,
    bsHorizontal,
    bsVertical,
    bsFDiagonal,
    bsBDiagonal,
    bsCross,
    bsDiagCross
};

struct TFontStyles {
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;
    friend bool operator==(const TFontStyles&, const TFontStyles&) = default;
};

struct TPen {
    TColor Color = clBlack;
    int32_t Width = 1;
    TPenStyle Style = TPenStyle::psSolid;
};

struct TBrush {
    TColor Color = clWhite;
    TBrushStyle Style = TBrushStyle::bsSolid;
};

struct TFont {
    std::string Name = "Arial";
    // Negative: character height in pixels; positive: cell height (as LOGFONT lfHeight).
    int32_t Height = -13;
    TColor Color = clWindowText;
    TFontStyles Style;
};

class TCanvas {
public:
    TCanvas() = default;
    explicit TCanvas(QPainter* painter) : painter_(painter) {}
    virtual ~TCanvas() = default;
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    // The painter is borrowed; the canvas draws nothing while it has none.
    void SetPainter(QPainter* painter) { painter_ = painter; }
    QPainter* Painter() const { return painter_; }

    TPen& Pen() { return pen_; }
    TBrush& Brush() { return brush_; }
    TFont& Font() { return font_; }
    TPoint PenPos() const { return penPos_; }

    virtual void MoveTo(int32_t x, int32_t y);
    // Covers the start point and not the end point.
    virtual void LineTo(int32_t x, int32_t y);
    // Outline with the pen, inside with the brush; right and bottom exclusive.
    virtual void Rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom);
    // Fills with the brush only; right and bottom exclusive.
    virtual void FillRect(const TRect& rect);
    virtual void Ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom);
    virtual void Polyline(std::span<const TPoint> points);
    virtual void Polygon(std::span<const TPoint> points);
    virtual void TextOut(int32_t x, int32_t y, const QString& text);
    // Plays the picture with its frame mapped onto rect; a null or empty picture draws nothing.
    virtual void StretchDraw(const TRect& rect, const TMetafile* picture);
    // Selects the drawing objects anew on next use (after the device started a new page).
    virtual void Refresh() {}

    void Rectangle(const TRect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }

protected:
    TPen pen_;
    TBrush brush_;
    TFont font_;
    TPoint penPos_;

private:
    QPainter* painter_ = nullptr;
};

}  // namespace pelagon
