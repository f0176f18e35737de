/*
 * Records drawing calls as EMF records instead of painting them. The figure methods share one
 * path: leave early when there is nothing to draw, select the pen, brush or font, append the
 * figure's record and widen the picture's bounds. Selection has to come first, because playback
 * draws a figure with the objects selected at that point. The destructor closes the recording and
 * loads it into the TMetafile, which is held by reference and must outlive the canvas.
 */
#include "platform/graphics/metafile_canvas.h"

#include <algorithm>
#include <limits>

#include "platform/graphics/canvas_style.h"
#include "platform/graphics/emf_record_builder.h"
#include "platform/graphics/emf_record_types.h"
#include "platform/graphics/metafile_recording.h"
#include "platform/graphics/screen.h"
#include "platform/metafile/metafile.h"

namespace pelagon {

namespace {

constexpr uint32_t TA_TOP_LEFT = 0;

// How far a pen's outline reaches beyond the figure's own pixels.
int64_t Reach(const TPen& pen) {
    // A clear pen draws nothing and an inside-frame pen stays within the figure. Otherwise half
    // the width lies outside: a pen of 5 reaches 2 pixels, a pen of 1 none.
    return pen.Style == TPenStyle::psClear || pen.Style == TPenStyle::psInsideFrame
               ? 0
               : PenPixels(pen) / 2;
}

bool FitsInt16(std::span<const TPoint> points) {
    return std::all_of(points.begin(), points.end(), [](const TPoint& p) {
        return p.X >= std::numeric_limits<int16_t>::min() &&
               p.X <= std::numeric_limits<int16_t>::max() &&
               p.Y >= std::numeric_limits<int16_t>::min() &&
               p.Y <= std::numeric_limits<int16_t>::max();
    });
}

// EMR_POLYLINE16/EMR_POLYGON16, or the 32-bit form when a point does not fit.
std::vector<uint8_t> PolyRecord(uint32_t type16, uint32_t type32, std::span<const TPoint> points,
                                int64_t reach, TEmfRecorder& emf) {
    // Needs at least one point; Polyline and Polygon return before this call when they have fewer
    // than two.
    int64_t l = points[0].X, t = points[0].Y, r = l, b = t;
    for (const TPoint& p : points) {
        l = std::min<int64_t>(l, p.X), t = std::min<int64_t>(t, p.Y);
        r = std::max<int64_t>(r, p.X), b = std::max<int64_t>(b, p.Y);
    }
    emf.IncludeBounds(l - reach, t - reach, r + reach, b + reach);
    // One flag decides both the record type and the point width, which must agree. A single
    // coordinate outside -32768..32767 moves the whole record to 32 bits.
    const bool narrow = FitsInt16(points);
    TEmfRecordBuilder rec(narrow ? type16 : type32);
    // The record's own box covers the bare points; the pen's reach goes only into the picture's
    // bounds.
    rec.Rect(static_cast<int32_t>(l), static_cast<int32_t>(t), static_cast<int32_t>(r),
             static_cast<int32_t>(b));
    rec.U32(static_cast<uint32_t>(points.size()));
    for (const TPoint& p : points) {
        if (narrow) {
            rec.I16(static_cast<int16_t>(p.X)).I16(static_cast<int16_t>(p.Y));
        } else {
            rec.I32(p.X).I32(p.Y);
        }
    }
    return rec.Finish();
}

}  // namespace

TMetafileCanvas::TMetafileCanvas(TMetafile& metafile, const void* /*referenceDevice*/)
    : recorder_(
          std::make_unique<Recorder>(metafile.Width(), metafile.Height(), Screen().PixelsPerInch)),
      metafile_(metafile) {
    // Text and hatches leave the background alone, as on the painting canvas.
    recorder_->Emf.Append(TEmfRecordBuilder(emr::EMR_SETBKMODE).U32(emr::TRANSPARENT).Finish());
    // Makes the point given to TextOut the top left corner of the text.
    recorder_->Emf.Append(TEmfRecordBuilder(emr::EMR_SETTEXTALIGN).U32(TA_TOP_LEFT).Finish());
}

TMetafileCanvas::~TMetafileCanvas() {
    try {
        // Has to run before Finish, which writes EMR_EOF and leaves the recorder spent. An
        // exception from either call must be caught here, since one that leaves a destructor ends
        // the program.
        ReleaseObjects(*recorder_);
        metafile_.LoadFromBytes(recorder_->Emf.Finish());
    } catch (...) {
        // A destructor cannot report; the picture is left without the broken page
        // rather than with a truncated one.
        metafile_.Clear();
    }
}

void TMetafileCanvas::MoveTo(int32_t x, int32_t y) {
    recorder_->Emf.Append(TEmfRecordBuilder(emr::EMR_MOVETOEX).I32(x).I32(y).Finish());
    // Moving draws nothing and leaves the bounds alone, but LineTo needs this position as the
    // start of its line.
    penPos_ = {x, y};
}

void TMetafileCanvas::LineTo(int32_t x, int32_t y) {
    UsePen(*recorder_, pen_);
    recorder_->Emf.Append(TEmfRecordBuilder(emr::EMR_LINETO).I32(x).I32(y).Finish());
    const int64_t reach = Reach(pen_);
    // The minimum and maximum make the direction irrelevant. A line from (10, 20) to (50, 5) with
    // a pen of 3 has reach 1 and gives the box 9, 4, 51, 21.
    recorder_->Emf.IncludeBounds(std::min(penPos_.X, x) - reach, std::min(penPos_.Y, y) - reach,
                                 std::max(penPos_.X, x) + reach, std::max(penPos_.Y, y) + reach);
    penPos_ = {x, y};
}

void TMetafileCanvas::RecordBoxShape(uint32_t type, int32_t left, int32_t top, int32_t right,
                                     int32_t bottom) {
    UsePen(*recorder_, pen_);
    UseBrush(*recorder_, brush_);
    recorder_->Emf.Append(TEmfRecordBuilder(type).Rect(left, top, right, bottom).Finish());
    const int64_t reach = Reach(pen_);
    // The corners may come in either order, so they are sorted for the bounds, while the record
    // keeps them as given. The far edge counts as exclusive: 0 to 10 with a pen of 3 gives -1 to
    // 10.
    recorder_->Emf.IncludeBounds(std::min(left, right) - reach, std::min(top, bottom) - reach,
                                 std::max(left, right) - 1 + reach,
                                 std::max(top, bottom) - 1 + reach);
}

void TMetafileCanvas::Rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    RecordBoxShape(emr::EMR_RECTANGLE, left, top, right, bottom);
}

void TMetafileCanvas::FillRect(const TRect& rect) {
    // Unlike the box shapes, an empty or reversed rectangle is dropped here and not sorted.
    if (brush_.Style == TBrushStyle::bsClear || rect.Right <= rect.Left ||
        rect.Bottom <= rect.Top) {
        return;
    }
    UseBrush(*recorder_, brush_);
    // A pattern blit with no source, as GDI records a filled rectangle.
    TEmfRecordBuilder b(emr::EMR_BITBLT);
    // The record's bounds are inclusive, hence the 1 taken off: a right edge of 30 is written as
    // 29. The destination that follows is an origin and a size and needs no such change.
    b.Rect(rect.Left, rect.Top, rect.Right - 1, rect.Bottom - 1);
    b.I32(rect.Left).I32(rect.Top).I32(rect.Width()).I32(rect.Height());
    b.U32(emr::PATCOPY).I32(0).I32(0);
    b.F32(1).F32(0).F32(0).F32(1).F32(0).F32(0);  // source transform: identity
    b.U32(0).U32(0);                              // background colour, colour usage
    b.U32(0).U32(0).U32(0).U32(0);                // no source bitmap
    recorder_->Emf.Append(b.Finish());
    recorder_->Emf.IncludeBounds(rect.Left, rect.Top, int64_t{rect.Right} - 1,
                                 int64_t{rect.Bottom} - 1);
}

void TMetafileCanvas::Ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    RecordBoxShape(emr::EMR_ELLIPSE, left, top, right, bottom);
}

void TMetafileCanvas::Polyline(std::span<const TPoint> points) {
    // One point makes no line, and this check also guarantees PolyRecord its first point. penPos_
    // stays as it is, because a polyline record does not move the current position.
    if (points.size() < 2) {
        return;
    }
    UsePen(*recorder_, pen_);
    recorder_->Emf.Append(
        PolyRecord(emr::EMR_POLYLINE16, emr::EMR_POLYLINE, points, Reach(pen_), recorder_->Emf));
}

void TMetafileCanvas::Polygon(std::span<const TPoint> points) {
    if (points.size() < 2) {
        return;
    }
    // The outline uses the pen and the inside the brush, so both are selected. Playback closes the
    // figure, so callers need not repeat the first point.
    UsePen(*recorder_, pen_);
    UseBrush(*recorder_, brush_);
    recorder_->Emf.Append(
        PolyRecord(emr::EMR_POLYGON16, emr::EMR_POLYGON, points, Reach(pen_), recorder_->Emf));
}

void TMetafileCanvas::TextOut(int32_t x, int32_t y, const QString& text) {
    if (text.isEmpty()) {
        return;
    }
    // The same font_ goes to both calls, so the text is recorded with the font that was just
    // selected.
    UseFont(*recorder_, font_);
    RecordText(*recorder_, x, y, text, font_);
}

void TMetafileCanvas::StretchDraw(const TRect& rect, const TMetafile* picture) {
    // A null or empty picture records nothing, and the check must precede the dereference below.
    if (picture == nullptr || picture->Empty()) {
        return;
    }
    RecordEmbeddedPicture(*recorder_, rect, *picture);
}

}  // namespace pelagon
