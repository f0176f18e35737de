/*
 * Appends pages to a prepared report's stream and writes or reads its header. AppendPage raises
 * the page count, has the first page write the header, then frames a plain or coded body between
 * OpenPageRecord and ClosePageRecord. The header's count is brought up to date by CompleteFile
 * once the appends are over.
 */
#include "page_store/page_list.h"

#include <limits>

#include "page_store/pr_compress.h"
#include "page_store/prp_format.h"
#include "platform/errors.h"
#include "platform/streams/memory_stream.h"
#include "platform/system/date_time.h"

namespace pelagon {

TPRPageList::~TPRPageList() {
    delete PageData;
    PageData = nullptr;
}

void TPRPageList::ForgetPages() {
    StoredPages = 0;
}

void TPRPageList::StoreHeader() {
    PageData->SetPosition(0);
    PreparedReportHeader header;
    header.PagesInFile = StoredPages;
    header.CreatedAt = LocalNowAsDays();
    header.CompressedPages = CompressPages ? 1 : 0;
    const THeaderRecord record = header.Encode();
    PageData->WriteBuffer(record.data(), PreparedReportHeader::kSize);
}

void TPRPageList::LoadHeader() {
    PageData->SetPosition(0);
    const int32_t size = ProbeHeaderSize(*PageData);
    THeaderRecord record{};
    PageData->ReadBuffer(record.data(), size);
    WidenLegacyHeader(*PageData, record);
    const PreparedReportHeader header = PreparedReportHeader::Decode(record);
    StoredPages = header.PagesInFile;
    // ReadPage picks its body decoder by this flag, so the file's own setting must replace the
    // list's.
    CompressPages = header.CompressedPages != 0;
}

void TPRPageList::CompleteFile() {
    StoreHeader();
}

void TPRPageList::OpenFile(const std::string& fileName) {
    delete PageData;
    // Cleared before the open: if that throws, the destructor must not delete the old stream
    // again.
    PageData = nullptr;
    PageData = TPRStream::CreateOnFile(fileName).release();
    LoadHeader();
}

TPRPageList::TRecordFrame TPRPageList::OpenPageRecord() {
    TRecordFrame frame;
    frame.start = static_cast<int32_t>(PageData->Seek64(0, soFromEnd));
    // A record needs room for its framing within the 32-bit offsets.
    if (static_cast<int64_t>(frame.start) + PageRecord::kFramingSize >
        std::numeric_limits<int32_t>::max()) {
        throw EWriteError();
    }
    PageData->WriteInt32(StoredPages);
    frame.linkPlace = frame.start + PageRecord::kNextRecordOffsetOffset;
    // Only a placeholder, since the body's length is still unknown; ClosePageRecord overwrites it.
    PageData->WriteInt32(frame.linkPlace);
    return frame;
}

// For a record at 1000 with a 50-byte body, 1000 is written at 1058 and the link at 1004 becomes
// 1062. The trailing start offset is what backward walks and GoToLastRecord read.
void TPRPageList::ClosePageRecord(const TRecordFrame& frame) {
    PageData->WriteInt32(frame.start);
    const int32_t end = PageData->Position();
    PageData->SetPosition(frame.linkPlace);
    PageData->WriteInt32(end);
    PageData->SetPosition(end);
}

void TPRPageList::AppendPlainBody(const TMetafile& page) {
    const TRecordFrame frame = OpenPageRecord();
    page.SaveToStream(*PageData);
    ClosePageRecord(frame);
}

void TPRPageList::AppendCodedBody(const TMetafile& page) {
    TMemoryStream image;
    page.SaveToStream(image);
    const TRecordFrame frame = OpenPageRecord();
    TPRCompress Coder(*PageData, true);
    image.SetPosition(0);
    // The codes carry no end mark, so the decoder needs this count to know when to stop.
    PageData->WriteInt32(image.DataSize());
    const uint8_t* bytes = image.Memory();
    for (int32_t i = 0, n = image.DataSize(); i < n; ++i) {
        Coder.EncodeByte(bytes[i]);
    }
    // Must precede ClosePageRecord, or the last partly filled byte would land behind the record's
    // trailing offset.
    Coder.Finish();
    ClosePageRecord(frame);
}

void TPRPageList::AppendPage(const TMetafile& page) {
    TLockHolder hold(Guard);
    if (StoredPages == std::numeric_limits<int32_t>::max()) {
        throw EWriteError();
    }
    // Raised before the record is opened, because OpenPageRecord writes StoredPages as the page's
    // number.
    ++StoredPages;
    if (StoredPages == 1) {
        StoreHeader();
    }
    if (CompressPages) {
        AppendCodedBody(page);
    } else {
        AppendPlainBody(page);
    }
}

}  // namespace pelagon
