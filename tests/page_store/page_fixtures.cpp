/*
 * Makes the tests' data and observes what the page list does with it. A seed becomes a metafile's
 * bytes, BuildDocument appends such metafiles to a page list and takes the finished stream's
 * bytes, and ListOf opens those bytes again. RecordSpans maps a document's records so that
 * LinksFollowed can match them with the calls a TRecordingStream has logged. Pages are counted
 * from 1, spans are indexed from 0.
 */
#include "page_fixtures.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>

#include "page_store/prp_format.h"
#include "platform/system/temp_files.h"

namespace pelagon::testing {

namespace {

void Put32(Bytes& b, size_t at, uint32_t v) {
    PutInt32LE(&b[at], static_cast<int32_t>(v));
}

}  // namespace

Bytes MakeEmf(uint32_t seed, int32_t commentBytes) {
    // A comment record is 12 bytes of fields and its content padded to a multiple of 4: 57 bytes
    // of content give 12 + 60 = 72, and the whole file is 88 + 72 + 20 = 180 bytes.
    const int32_t commentSize = 12 + ((commentBytes + 3) / 4) * 4;
    const int32_t total = 88 + commentSize + 20;
    Bytes b(static_cast<size_t>(total), 0);
    Put32(b, 0, 1);      // EMR_HEADER
    Put32(b, 4, 88);     // record size
    Put32(b, 16, 2100);  // bounds right, bottom
    Put32(b, 20, 2970);
    Put32(b, 32, 21000);  // frame right, bottom in 0.01 mm
    Put32(b, 36, 29700);
    Put32(b, 40, 0x464D4520);
    Put32(b, 44, 0x10000);
    Put32(b, 48, static_cast<uint32_t>(total));
    Put32(b, 52, 3);     // nRecords
    b[56] = 1;           // nHandles
    Put32(b, 72, 2100);  // device size in pixels and millimetres
    Put32(b, 76, 2970);
    Put32(b, 80, 210);
    Put32(b, 84, 297);
    Put32(b, 88, 70);  // EMR_GDICOMMENT
    Put32(b, 92, static_cast<uint32_t>(commentSize));
    Put32(b, 96, static_cast<uint32_t>(commentBytes));
    // The standard fixes this generator's output, so a seed gives the same bytes on every platform
    // and tests can compare pages exactly.
    std::mt19937 random(seed);
    for (int32_t i = 0; i < commentBytes; ++i) {
        // Mostly small values, as drawing records are, with a few odd ones.
        b[static_cast<size_t>(100 + i)] =
            static_cast<uint8_t>(random() % 8 == 0 ? random() : random() % 16);
    }
    const size_t eof = static_cast<size_t>(88 + commentSize);
    Put32(b, eof, 14);  // EMR_EOF
    Put32(b, eof + 4, 20);
    Put32(b, eof + 12, 16);
    Put32(b, eof + 16, 20);
    return b;
}

TMetafile MakePage(uint32_t seed, int32_t commentBytes) {
    TMetafile page;
    page.LoadFromBytes(MakeEmf(seed, commentBytes));
    return page;
}

Bytes BuildDocument(const std::vector<Bytes>& pages, bool compress) {
    TPRPageList list;
    // release() hands the stream over to the list, whose raw PageData pointer is now the only one
    // to it.
    list.PageData = TPRStream::CreateInMemory(INT32_MAX).release();
    list.CompressPages = compress;
    for (const auto& bytes : pages) {
        TMetafile page;
        page.LoadFromBytes(bytes);
        list.AppendPage(page);
    }
    // Must come before the bytes are taken: until then the header holds a page count of 1.
    list.CompleteFile();
    return ContentOf(*list.PageData);
}

std::vector<TRecordSpan> RecordSpans(const Bytes& document, int32_t headerSize) {
    std::vector<TRecordSpan> spans;
    int32_t at = headerSize;
    // The last record's link equals the document's size, which ends the loop. Links have to go
    // strictly forward, or the loop might not end; a bare header gives no spans.
    while (static_cast<size_t>(at) + 8 <= document.size()) {
        const int32_t next = GetInt32LE(&document[static_cast<size_t>(at) + 4]);
        if (next <= at || static_cast<size_t>(next) > document.size()) {
            throw std::runtime_error("fixture document has a bad link");
        }
        spans.push_back({at, next});
        at = next;
    }
    return spans;
}

std::unique_ptr<TPRStream> StreamOf(const Bytes& bytes) {
    auto stream = TPRStream::CreateInMemory(INT32_MAX);
    stream->WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
    stream->SetPosition(0);
    return stream;
}

Bytes ContentOf(TStream& stream) {
    const int32_t here = stream.Position();
    Bytes out(static_cast<size_t>(stream.Size()));
    stream.SetPosition(0);
    stream.ReadBuffer(out.data(), static_cast<int32_t>(out.size()));
    stream.SetPosition(here);
    return out;
}

int32_t TRecordingStream::Here() {
    // The qualified call goes past the override below; through it, asking for the position would
    // log a seek and call Here() again without end.
    return TPRStream::SeekPosition(0, soFromCurrent);
}

void TRecordingStream::CheckLock() {
    if (requireListGuard != nullptr && requireListGuard->GuardDepthHeldByCaller() == 0) {
        ++callsWithoutListGuard;
    }
}

int32_t TRecordingStream::ReadBytes(void* buffer, int32_t count) {
    CheckLock();
    // Logged before the call is made, so the position is the one it starts from and a failing call
    // is seen too.
    calls.push_back({TStreamCall::Read, Here(), count, 0});
    return TPRStream::ReadBytes(buffer, count);
}

int32_t TRecordingStream::WriteBytes(const void* buffer, int32_t count) {
    CheckLock();
    calls.push_back({TStreamCall::Write, Here(), count, 0});
    return TPRStream::WriteBytes(buffer, count);
}

int32_t TRecordingStream::SeekPosition(int32_t offset, uint16_t origin) {
    CheckLock();
    calls.push_back({TStreamCall::Seek, Here(), offset, origin});
    return TPRStream::SeekPosition(offset, origin);
}

TLinksFollowed LinksFollowed(const std::vector<TStreamCall>& calls,
                             const std::vector<TRecordSpan>& records, int32_t foundPage) {
    TLinksFollowed links;
    for (const auto& call : calls) {
        if (call.kind != TStreamCall::Read || call.count != 4) {
            continue;
        }
        for (size_t i = 0; i < records.size(); ++i) {
            const bool found = static_cast<int32_t>(i) + 1 == foundPage;
            if (call.position == records[i].start + 4 && !found) {
                ++links.forward;
            }
            // Going back from behind page 4 to page 2 reads this field of records 4, 3 and 2, then
            // record 2's again behind its body: 4 reads, of which 3 count as links.
            if (call.position == records[i].end - 4) {
                ++links.backward;
            }
        }
    }
    // The found record's own RecordOffset is read once behind its body.
    links.backward = std::max(0, links.backward - 1);
    return links;
}

std::unique_ptr<TPRPageList> ListOf(const Bytes& bytes) {
    auto list = std::make_unique<TPRPageList>();
    list->PageData = StreamOf(bytes).release();
    list->LoadHeader();
    return list;
}

TScratchFolder::TScratchFolder() {
    std::string pattern = TemporaryFolder() + "pelagon-test-XXXXXX";
    // mkdtemp writes the chosen name over the X's, so pattern holds the real path afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a scratch folder");
    }
    path_ = pattern;
}

TScratchFolder::~TScratchFolder() {
    std::error_code ec;
    // A test may have taken rights away from the folder, and without them its entries could not be
    // removed. The error_code forms keep the destructor from throwing.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

std::vector<std::string> TScratchFolder::Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
        names.push_back(entry.path().filename().string());
    }
    // The iterator's order is unspecified; sorting lets tests compare with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

Bytes ReadFileBytes(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& fileName, const Bytes& bytes) {
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

}  // namespace pelagon::testing
