/*
 * Walks the EMF+ records packed in one GDI comment and hands each to the handler for its type.
 * PlayComment trusts a record's own size to reach the next one, so a damaged record costs only
 * itself, while a bad size ends the comment. Play keeps no state beyond switching the player on
 * and off and the antialias mode; handlers throw EEmfBadRecord to give a record up. What happened
 * is gathered in flags that decide whether the GDI records after the comment are played.
 */
#include "platform/emf/emfplus/emfplus_player.h"

#include "platform/emf/emf_player.h"
#include "platform/emf/emfplus/emfplus_records.h"

namespace pelagon::emf::plus {

namespace {

// Type and flags take 2 bytes each, the record size and the data size 4 each: 12 in all.
constexpr uint32_t kRecordHeader = 12;

// Little-endian: bytes 1C 00 00 00 give 28. Each byte is widened to unsigned before the shift,
// since a top byte of 0x80 or more would not fit a signed int. The caller makes sure that four
// bytes are there.
uint32_t U32At(std::span<const uint8_t> d, size_t at) {
    return static_cast<uint32_t>(d[at]) | (static_cast<uint32_t>(d[at + 1]) << 8) |
           (static_cast<uint32_t>(d[at + 2]) << 16) | (static_cast<uint32_t>(d[at + 3]) << 24);
}

}  // namespace

TEmfPlusPlayer::TEmfPlusPlayer(TEmfBackEnd& backEnd, TEmfPlayer& gdi)
    : backEnd_(backEnd), gdi_(gdi) {}

void TEmfPlusPlayer::PlayComment(std::span<const uint8_t> records) {
    drew_ = false;
    failed_ = false;
    prepared_ = false;
    size_t pos = 0;
    while (records.size() - pos >= kRecordHeader) {
        const uint16_t type = static_cast<uint16_t>(records[pos] | (records[pos + 1] << 8));
        const uint16_t flags = static_cast<uint16_t>(records[pos + 2] | (records[pos + 3] << 8));
        const uint32_t size = U32At(records, pos + 4);
        const uint32_t dataSize = U32At(records, pos + 8);
        if (size < kRecordHeader || size % 4 != 0 || size > records.size() - pos) {
            break;  // the framing is lost: the rest of the comment cannot be found
        }
        // Advanced before the data size is checked, so that the continue below still moves on to
        // the next record.
        pos += size;
        if (dataSize > size - kRecordHeader) {
            continue;  // sizes that disagree: the record is skipped
        }
        gdi_.ChargeWork(1);
        // Set anew by each record that gets this far, so GetDC lets GDI draw only until the next
        // such EMF+ record.
        gdiDraws_ = type == kGetDC;
        // pos is already past the record, so its size is taken off again. A record of 28 bytes at
        // 0 has its data from 12, at most 16 bytes.
        const TEmfRecordReader reader(type, records.subspan(pos - size + kRecordHeader, dataSize));
        try {
            Play(type, flags, reader);
        } catch (const EEmfBadRecord&) {
            // A damaged record is skipped; the next one is found by its size.
            failed_ = failed_ || type >= kFillRects;
        } catch (const std::bad_alloc&) {
            failed_ = true;
        }
    }
    // One successful drawing is enough to keep GDI quiet, as playing its records too would draw
    // that part twice.
    gdiFallback_ = failed_ && !drew_;
    if (prepared_ && state_.Antialias) {
        backEnd_.SetAntialiasing(false);  // GDI draws without it
    }
}

void TEmfPlusPlayer::Play(uint16_t type, uint16_t flags, const TEmfRecordReader& r) {
    if (!active_ && type != kHeader) {
        return;  // nothing plays before the header
    }
    switch (type) {
        case kHeader:
            Header(r);
            return;
        case kEndOfFile:
            active_ = false;
            return;
        case kObject:
            Object(flags, r);
            return;
        case kSave:
            SaveState(r.U32(0), state_);
            return;
        case kRestore:
        case kEndContainer:
            RestoreState(r.U32(0));
            return;
        case kBeginContainer:
            BeginContainer(flags, r);
            return;
        case kBeginContainerNoParams:
            SaveState(r.U32(0), state_);
            return;
        case kSetWorldTransform:
        case kResetWorldTransform:
        case kMultiplyWorldTransform:
        case kTranslateWorldTransform:
        case kScaleWorldTransform:
        case kRotateWorldTransform:
        case kSetPageTransform:
            Transform(type, flags, r);
            return;
        case kResetClip:
        case kSetClipRect:
        case kSetClipPath:
        case kSetClipRegion:
        case kOffsetClip:
            Clip(type, flags, r);
            return;
        case kSetAntiAliasMode:
            state_.Antialias = (flags & 1) != 0;
            prepared_ = false;
            return;
        case kFillRects:
        case kDrawRects:
            Rects(type, flags, r);
            return;
        case kFillPolygon:
        case kDrawLines:
        case kDrawBeziers:
            Polygons(type, flags, r);
            return;
        case kFillEllipse:
        case kDrawEllipse:
        case kFillPie:
        case kDrawPie:
        case kDrawArc:
            Ellipses(type, flags, r);
            return;
        case kFillPath:
        case kDrawPath:
            Paths(type, flags, r);
            return;
        case kDrawImage:
        case kDrawImagePoints:
            Image(type, flags, r);
            return;
        case kDrawString:
            DrawString(flags, r);
            return;
        case kDrawDriverString:
            DrawDriverString(flags, r);
            return;
        default:
            return;  // SetTextRenderingHint, GetDC, comments and the rest change nothing we draw
    }
}

}  // namespace pelagon::emf::plus
