#pragma once
// A canvas that records what is drawn on it as EMF records. Freeing it writes
// EMR_EOF and the final EMR_HEADER and hands the finished picture to its
// TMetafile, whose pixel size (SetWidth/SetHeight) it records at.
#include <memory>

#include "platform/graphics/canvas.h"

namespace pelagon {

class TMetafile;

class TMetafileCanvas : public TCanvas {
public:
    // referenceDevice null: the screen is the reference, so the frame in 0.01 mm
    // follows from the picture's pixel size and the screen's metrics. Only the
    // screen is supported as reference.
    TMetafileCanvas(TMetafile& metafile, const void* referenceDevice);
    ~TMetafileCanvas() override;

    void MoveTo(int32_t x, int32_t y) override;
    void LineTo(int32_t x, int32_t y) override;
    void Rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    void FillRect(const TRect& rect) override;
    void Ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    void Polyline(std::span<const TPoint> points) override;
    void Polygon(std::span<const TPoint> points) override;
    void TextOut(int32_t x, int32_t y, const QString& text) override;
    // Embeds the picture's records, its frame mapped onto rect.
    void StretchDraw(const TRect& rect, const TMetafile* picture) override;

    struct Recorder;

private:
    // A shape given by its bounding box (rectangle, ellipse), with pen and brush.
    void RecordBoxShape(uint32_t type, int32_t left, int32_t top, int32_t right, int32_t bottom);

    std::unique_ptr<Recorder> recorder_;
    TMetafile& metafile_;
};

}  // namespace pelagon
