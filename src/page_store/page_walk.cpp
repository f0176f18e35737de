// Finding and reading a page. The walk starts from wherever the last
// operation left PageData (a record's start or the stream's end) and follows
// the records' links one record per step. On a damaged stream every step is
// checked to stay inside the stream and to move the right way, and the number
// of steps is bounded by the stream's size over the smallest record, so the
// walk always ends.
#include <limits>

#include "page_store/page_errors.h"
#include "page_store/page_list.h"
#include "page_store/pr_compress.h"
#include "page_store/prp_format.h"
#include "platform/streams/memory_stream.h"

namespace pelagon {

namespace {

// Records start behind the smaller of the two headers at the least.
constexpr int64_t kFirstRecordAtLeast = 124;

// Whether a whole record of the smallest size fits at offset in a stream of size.
bool RecordFits(int64_t offset, int64_t size) {
    return offset >= kFirstRecordAtLeast && offset + PageRecord::kFramingSize <= size;
}

class TWalkBudget {
public:
    explicit TWalkBudget(int32_t streamSize) : left_(streamSize / PageRecord::kFramingSize + 1) {}
    void Step() {
        if (--left_ < 0) {
            RaiseDamagedPageRecords();
        }
    }

private:
    int64_t left_;
};

}  // namespace

void TPRPageList::GoToFirstRecord() {
    PageData->SetPosition(ProbeHeaderSize(*PageData));
}

void TPRPageList::GoToLastRecord() {
    const int64_t linkAt = PageData->Seek64(-4, soFromEnd);
    if (linkAt < kFirstRecordAtLeast + PageRecord::kFramingSize - 4) {
        RaiseDamagedPageRecords();
    }
    const int32_t last = PageData->ReadInt32();
    if (!RecordFits(last, linkAt + 4)) {
        RaiseDamagedPageRecords();
    }
    PageData->SetPosition(last);
}

void TPRPageList::GoToPage(int32_t n) {
    if (n == 1) {
        GoToFirstRecord();
        return;
    }
    if (n == StoredPages) {
        GoToLastRecord();
        return;
    }
    const int32_t size = PageData->Size();
    int64_t at = PageData->Position();
    if (at == size) {
        GoToLastRecord();
        at = PageData->Position();
    } else if (!RecordFits(at, size)) {
        // Not on a record: only a damaged stream leaves the position so.
        GoToFirstRecord();
        at = PageData->Position();
    }
    if (!RecordFits(at, size)) {
        RaiseDamagedPageRecords();
    }
    const int32_t current = PageData->ReadInt32();
    PageData->Seek64(-4, soFromCurrent);
    TWalkBudget budget(size);
    if (n > current) {
        for (;;) {
            budget.Step();
            const int32_t pageNo = PageData->ReadInt32();
            if (pageNo == n) {
                break;
            }
            // Numbers rise going forward: one above n means n never comes.
            if (pageNo > n) {
                RaiseDamagedPageRecords();
            }
            const int32_t next = PageData->ReadInt32();
            if (next < at + PageRecord::kFramingSize || !RecordFits(next, size)) {
                RaiseDamagedPageRecords();
            }
            PageData->SetPosition(next);
            at = next;
        }
    } else if (n < current) {
        for (;;) {
            budget.Step();
            const int32_t pageNo = PageData->ReadInt32();
            if (pageNo == n) {
                break;
            }
            if (pageNo < n || at < kFirstRecordAtLeast + PageRecord::kFramingSize) {
                RaiseDamagedPageRecords();
            }
            PageData->Seek64(-8, soFromCurrent);
            const int32_t previous = PageData->ReadInt32();
            if (previous < kFirstRecordAtLeast ||
                static_cast<int64_t>(previous) + PageRecord::kFramingSize > at) {
                RaiseDamagedPageRecords();
            }
            PageData->SetPosition(previous);
            at = previous;
        }
    } else {
        return;
    }
    PageData->Seek64(-4, soFromCurrent);
}

// The coded bytes lie between the body's UncompressedSize and the record's
// RecordOffset; each byte holds at most 8 codes, so a larger size is damage,
// caught before anything is allocated for it.
std::unique_ptr<TMetafile> TPRPageList::ReadCodedBody(int32_t recordStart, int32_t nextRecord) {
    const int32_t uncompressedSize = PageData->ReadInt32();
    const int64_t codedStart = static_cast<int64_t>(recordStart) + PageRecord::kBodyOffset + 4;
    const int64_t codedBytes = static_cast<int64_t>(nextRecord) - 4 - codedStart;
    if (uncompressedSize < 0 || codedBytes < 0 || nextRecord > PageData->Size() ||
        static_cast<int64_t>(uncompressedSize) > 8 * codedBytes) {
        RaiseDamagedCodedBody();
    }
    TMemoryStream image;
    image.SetSize(uncompressedSize);
    uint8_t* out = image.Memory();
    TPRCompress Coder(*PageData, false);
    for (int32_t i = 0; i < uncompressedSize; ++i) {
        Coder.DecodeByte(out[i]);
    }
    image.SetPosition(0);
    auto page = std::make_unique<TMetafile>();
    page->LoadFromStream(image);
    return page;
}

std::unique_ptr<TMetafile> TPRPageList::ReadPageAtPosition(int32_t n) {
    GoToPage(n);
    const int32_t recordStart = PageData->Position();
    // The shortcuts to the first and last record read no number on the way;
    // a damaged stream must not hand out another page under n's number.
    if (PageData->ReadInt32() != n) {
        RaiseDamagedPageRecords();
    }
    const int32_t nextRecord = PageData->ReadInt32();
    std::unique_ptr<TMetafile> page;
    if (CompressPages) {
        page = ReadCodedBody(recordStart, nextRecord);
    } else {
        page = std::make_unique<TMetafile>();
        page->LoadFromStream(*PageData);
    }
    PageData->ReadInt32();  // RecordOffset: the position is now at the next record
    return page;
}

std::unique_ptr<TMetafile> TPRPageList::ReadPage(int32_t n) {
    if (n > StoredPages || n < 1 || PageData == nullptr) {
        return nullptr;
    }
    TLockHolder hold(Guard);
    const int32_t entry = PageData->Position();
    try {
        return ReadPageAtPosition(n);
    } catch (...) {
        // Keep the position invariant for the next lookup.
        try {
            PageData->SetPosition(entry);
        } catch (...) {
        }
        throw;
    }
}

}  // namespace pelagon
