#pragma once
// The pages of one prepared report in a PRP stream: appending pages, the
// header, opening a file, finding and reading a page by number, and copying
// the whole stream to a file.
//
// Locks: AppendPage and ReadPage hold the list's Guard for their whole run;
// every single stream call inside takes the stream's own lock, so the list's
// lock is always taken first.
//
// Position invariant: between the list's operations PageData stands at the
// start of a record or at the end of the stream (the end of the header is the
// start of record 1). GoToPage walks from there.
#include <cstdint>
#include <memory>
#include <string>

#include "page_store/pr_stream.h"
#include "platform/metafile/metafile.h"
#include "platform/sync/recursive_lock.h"

namespace pelagon {

class TPRPageList {
public:
    TPRPageList() = default;
    // Frees PageData if it is still set.
    ~TPRPageList();
    TPRPageList(const TPRPageList&) = delete;
    TPRPageList& operator=(const TPRPageList&) = delete;

    // StoredPages := 0; nothing else changes.
    void ForgetPages();
    // Appends the page as the next record; the caller keeps the metafile.
    void AppendPage(const TMetafile& page);
    // Rewrites the header with the final page count.
    void CompleteFile();
    // Frees PageData, opens the named file read-only as the new PageData and
    // reads its header. PageData is null when the file cannot be opened.
    void OpenFile(const std::string& fileName);
    // Page n as a new metafile; null when n > StoredPages, n < 1 or there is
    // no PageData. A damaged stream raises EReadError (EInvalidGraphic for a
    // body that is no metafile); the position is then put back where it was.
    std::unique_ptr<TMetafile> ReadPage(int32_t n);
    // Writes the whole of PageData into the named file: into a new file in
    // the same folder that replaces the target once complete and flushed. On
    // failure the target is untouched and no temporary file remains.
    void CopyToFile(const std::string& fileName);

    void LoadHeader();
    void StoreHeader();
    void GoToFirstRecord();
    void GoToLastRecord();
    // Positions PageData at the start of page n's record. On a damaged stream
    // the walk ends (bounded by the stream's size over the smallest record)
    // with EReadError.
    void GoToPage(int32_t n);

    // How often the calling thread holds the list's Guard.
    int32_t GuardDepthHeldByCaller() const { return Guard.DepthHeldByCaller(); }

    // Open to the owning printer.
    bool CompressPages = false;
    int32_t StoredPages = 0;
    // Shared with the printer: freed by the printer's discard of its pages
    // (which sets this to null), by OpenFile, or by the destructor.
    TPRStream* PageData = nullptr;

private:
    struct TRecordFrame {
        int32_t start = 0;
        int32_t linkPlace = 0;
    };
    TRecordFrame OpenPageRecord();
    void ClosePageRecord(const TRecordFrame& frame);
    void AppendPlainBody(const TMetafile& page);
    void AppendCodedBody(const TMetafile& page);
    std::unique_ptr<TMetafile> ReadPageAtPosition(int32_t n);
    std::unique_ptr<TMetafile> ReadCodedBody(int32_t recordStart, int32_t nextRecord);

    TRecursiveLock Guard;
};

}  // namespace pelagon
