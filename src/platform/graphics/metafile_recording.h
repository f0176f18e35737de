#pragma once
// The recording state behind TMetafileCanvas: the records so far and the
// drawing objects selected in them, so that an object is created only when
// the canvas's pen, brush or font has changed since it was last used.
#include <QString>
#include <optional>

#include "platform/graphics/emf_recorder.h"
#include "platform/graphics/metafile_canvas.h"

namespace pelagon {

struct TMetafileCanvas::Recorder {
    Recorder(int32_t width, int32_t height, int32_t ppi) : Emf(width, height, ppi) {}
    TEmfRecorder Emf;
    std::optional<TPen> Pen;
    uint32_t PenHandle = 0;
    std::optional<TBrush> Brush;
    uint32_t BrushHandle = 0;
    std::optional<TFont> Font;
    uint32_t FontHandle = 0;
    std::optional<TColor> TextColor;
};

using TRecording = TMetafileCanvas::Recorder;

// Make the canvas's object the selected one, recording it when it changed.
void UsePen(TRecording& rec, const TPen& pen);
void UseBrush(TRecording& rec, const TBrush& brush);
void UseFont(TRecording& rec, const TFont& font);
// Selects the stock objects back and deletes ours, before EMR_EOF.
void ReleaseObjects(TRecording& rec);

// EMR_EXTTEXTOUTW with the advances of the mapped font; the point is the top left.
void RecordText(TRecording& rec, int32_t x, int32_t y, const QString& text, const TFont& font);

// The records of picture, between EMR_SAVEDC and EMR_RESTOREDC, with its frame
// mapped onto rect and its object indexes moved to free slots.
void RecordEmbeddedPicture(TRecording& rec, const TRect& rect, const TMetafile& picture);

}  // namespace pelagon
