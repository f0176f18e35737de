#pragma once
// Small fixtures for the page store's tests: EMF byte images made by hand, PRP
// documents built through the page list, and a page stream that records the
// calls made on it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "page_store/page_list.h"
#include "page_store/pr_stream.h"
#include "platform/metafile/metafile.h"

namespace pelagon::testing {

using Bytes = std::vector<uint8_t>;

// A valid EMF: header record, one comment record of commentBytes bytes of
// content that depends on seed, and the EOF record; nBytes is exact.
Bytes MakeEmf(uint32_t seed, int32_t commentBytes);
TMetafile MakePage(uint32_t seed, int32_t commentBytes);

// Builds a document of pages through a page list, completed, and returns the
// stream's bytes.
Bytes BuildDocument(const std::vector<Bytes>& pages, bool compress);
// Record i (0-based) of a document: [start, end).
struct TRecordSpan {
    int32_t start;
    int32_t end;
};
std::vector<TRecordSpan> RecordSpans(const Bytes& document, int32_t headerSize);

// A page stream in memory, never spilling, holding the bytes; position 0.
std::unique_ptr<TPRStream> StreamOf(const Bytes& bytes);
// All bytes of a stream; its position is kept.
Bytes ContentOf(TStream& stream);

// One call seen by TRecordingStream.
struct TStreamCall {
    enum Kind { Read, Write, Seek } kind;
    int32_t position;  // before the call
    int32_t count;     // bytes asked, or the seek's offset
    uint16_t origin;
};

// A page stream held in memory that records every read, write and seek, and
// lets a test see whether its caller holds another lock at that moment.
class TRecordingStream : public TPRStream {
public:
    explicit TRecordingStream(int32_t threshold = INT32_MAX) : TPRStream(InMemory{threshold}) {}

    int32_t ReadBytes(void* buffer, int32_t count) override;
    int32_t WriteBytes(const void* buffer, int32_t count) override;
    int32_t SeekPosition(int32_t offset, uint16_t origin) override;

    std::vector<TStreamCall> calls;
    // When set, every call checks that this list's Guard is held.
    const TPRPageList* requireListGuard = nullptr;
    int32_t callsWithoutListGuard = 0;

private:
    int32_t Here();
    void CheckLock();
};

// The links a lookup followed, seen in the stream's reads: NextRecordOffset
// fields read forward and RecordOffset fields read going back, without the
// reads of the found record's own fields.
struct TLinksFollowed {
    int32_t forward = 0;
    int32_t backward = 0;
};
TLinksFollowed LinksFollowed(const std::vector<TStreamCall>& calls,
                             const std::vector<TRecordSpan>& records, int32_t foundPage);

// A list whose PageData is a copy of the bytes, header loaded.
std::unique_ptr<TPRPageList> ListOf(const Bytes& bytes);

// A folder of its own under the temporary folder, removed with the object.
class TScratchFolder {
public:
    TScratchFolder();
    ~TScratchFolder();
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    std::vector<std::string> Entries() const;

private:
    std::string path_;
};

Bytes ReadFileBytes(const std::string& fileName);
void WriteFileBytes(const std::string& fileName, const Bytes& bytes);

}  // namespace pelagon::testing
