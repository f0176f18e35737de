/*
 * Checks that a page list gives back the pages put into it, and how it finds them. Documents are
 * mostly built through one list and read by another, so the header, the record links and the
 * optional coding are tested together with the page bytes. Where the way matters and not just the
 * result, a recording stream is set as PageData and its log of calls is examined. The file tests
 * work in a scratch folder, and those that copy a document also check what the target holds
 * afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>

#include "page_fixtures.h"
#include "page_store/page_list.h"
#include "page_store/prp_format.h"
#include "platform/errors.h"

namespace pelagon {
namespace {

using testing::Bytes;

std::vector<Bytes> SomePages(int count, uint32_t seed) {
    std::vector<Bytes> pages;
    for (int i = 0; i < count; ++i) {
        // Content sizes run 20, 57, 94, 131 and so on, so the first four pages already cover each
        // amount of padding. The size starts again after eleven pages, but with other content.
        pages.push_back(testing::MakeEmf(seed + static_cast<uint32_t>(i), 20 + 37 * (i % 11)));
    }
    return pages;
}

// A list recording into a stream that notes every call.
struct RecordingList {
    TPRPageList list;
    testing::TRecordingStream* stream;
    explicit RecordingList(bool compress) {
        stream = new testing::TRecordingStream();
        // The list takes the stream over; the stream member is only a typed view of it, good as
        // long as the list keeps it.
        list.PageData = stream;
        list.CompressPages = compress;
    }
};

class PageListRoundTrip : public ::testing::TestWithParam<bool> {};

TEST_P(PageListRoundTrip, PagesComeBackByteForByteInAnyOrder) {
    const bool compress = GetParam();
    const std::vector<Bytes> pages = SomePages(40, 100);
    const Bytes doc = testing::BuildDocument(pages, compress);
    auto list = testing::ListOf(doc);
    ASSERT_EQ(list->StoredPages, 40);
    EXPECT_EQ(list->CompressPages, compress);

    // Forward, backward, then 200 jumps: each lookup starts where the one before left the stream,
    // so the order decides which links are followed.
    std::vector<int32_t> order;
    for (int32_t n = 1; n <= 40; ++n)
        order.push_back(n);
    for (int32_t n = 40; n >= 1; --n)
        order.push_back(n);
    std::mt19937 random(5);
    for (int i = 0; i < 200; ++i)
        order.push_back(static_cast<int32_t>(random() % 40) + 1);
    for (const int32_t n : order) {
        auto page = list->ReadPage(n);
        ASSERT_NE(page, nullptr) << "page " << n;
        ASSERT_EQ(page->Bytes(), pages[static_cast<size_t>(n - 1)]) << "page " << n;
    }
    const int32_t here = list->PageData->Position();
    EXPECT_EQ(list->ReadPage(41), nullptr);
    EXPECT_EQ(list->PageData->Position(), here) << "a page past the count moves nothing";
}

TEST_P(PageListRoundTrip, PagesReadWhileRecordingAndTheHeaderSaysOneUntilComplete) {
    RecordingList r(GetParam());
    const std::vector<Bytes> pages = SomePages(5, 7);
    for (size_t i = 0; i < pages.size(); ++i) {
        TMetafile page;
        page.LoadFromBytes(pages[i]);
        // From the second round on, the read below has moved the position away, so the append has
        // to find the end itself.
        r.list.AppendPage(page);
        EXPECT_EQ(r.list.PageData->Position(), r.list.PageData->Size()) << "appends end at the end";
        // The preview reads between two appends.
        auto back = r.list.ReadPage(static_cast<int32_t>(i / 2) + 1);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->Bytes(), pages[i / 2]);
    }
    const Bytes before = testing::ContentOf(*r.list.PageData);
    EXPECT_EQ(GetInt32LE(&before[8]), 1);
    EXPECT_EQ(r.list.StoredPages, 5);
    r.list.CompleteFile();
    const Bytes after = testing::ContentOf(*r.list.PageData);
    EXPECT_EQ(GetInt32LE(&after[8]), 5);
    // ContentOf put the position back, so this sees where CompleteFile left it: at record 1,
    // behind the 128-byte header.
    EXPECT_EQ(r.list.PageData->Position(), 128);
    EXPECT_EQ(testing::ListOf(after)->ReadPage(3)->Bytes(), pages[2]);
}

INSTANTIATE_TEST_SUITE_P(Compression, PageListRoundTrip, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "coded" : "plain"; });

TEST(PageList, StreamCallsHappenUnderTheListsGuard) {
    for (const bool compress : {false, true}) {
        RecordingList r(compress);
        // Set before the first append, so that writes are checked as well as reads and seeks.
        r.stream->requireListGuard = &r.list;
        const std::vector<Bytes> pages = SomePages(4, 1);
        for (const auto& bytes : pages) {
            TMetafile page;
            page.LoadFromBytes(bytes);
            r.list.AppendPage(page);
        }
        // From the end this goes back to 2, then to the last and the first page, then forward to
        // 3, so lookups in both directions are checked.
        for (const int32_t n : {2, 4, 1, 3}) {
            r.list.ReadPage(n);
        }
        EXPECT_EQ(r.stream->callsWithoutListGuard, 0);
        EXPECT_EQ(r.list.GuardDepthHeldByCaller(), 0) << "released afterwards";
    }
}

// Which links a lookup follows, seen in the reads of a five-page document.
struct WalkCase {
    const char* name;
    std::vector<int32_t> before;  // pages read first; empty: straight after opening
    bool afterAppend;             // start where appending left the stream
    int32_t page;
    int32_t forward;
    int32_t backward;
};

class PageWalk : public ::testing::TestWithParam<WalkCase> {};

TEST_P(PageWalk, FollowsOnlyTheLinksItNeeds) {
    const WalkCase& c = GetParam();
    const std::vector<Bytes> pages = SomePages(5, 30);
    const Bytes doc = testing::BuildDocument(pages, false);
    const auto spans = testing::RecordSpans(doc, 128);
    TPRPageList list;
    auto* stream = new testing::TRecordingStream();
    list.PageData = stream;
    // This leaves the stream at its end, as appending would. LoadHeader moves it to record 1, so
    // the append case sets the count by hand instead.
    stream->WriteBuffer(doc.data(), static_cast<int32_t>(doc.size()));
    if (!c.afterAppend) {
        list.LoadHeader();
    } else {
        list.StoredPages = 5;
    }
    for (const int32_t n : c.before) {
        ASSERT_NE(list.ReadPage(n), nullptr);
    }
    // Drops the calls made by opening and by the earlier reads, so only the last lookup is
    // counted.
    stream->calls.clear();
    auto page = list.ReadPage(c.page);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Bytes(), pages[static_cast<size_t>(c.page - 1)]);
    const auto links = testing::LinksFollowed(stream->calls, spans, c.page);
    EXPECT_EQ(links.forward, c.forward) << "NextRecordOffset links";
    EXPECT_EQ(links.backward, c.backward) << "RecordOffset links";
}

// A read leaves the stream at the next record, and the numbers count from there. After page 2 it
// stands at record 3, so page 4 takes one forward link, record 3's. After page 4 it stands at
// record 5, so page 2 takes the back links of records 4, 3 and 2. Page 1 costs a seek and no link.
// Page 5, the last, is found through the back link at the end of the stream, not by walking on
// from record 3.
INSTANTIATE_TEST_SUITE_P(Cases, PageWalk,
                         ::testing::Values(WalkCase{"first_after_open", {}, false, 1, 0, 0},
                                           WalkCase{"second_after_first", {1}, false, 2, 0, 0},
                                           WalkCase{"third_after_second", {1, 2}, false, 3, 0, 0},
                                           WalkCase{"second_after_open", {}, false, 2, 1, 0},
                                           WalkCase{"fourth_after_second", {2}, false, 4, 1, 0},
                                           WalkCase{"second_after_fourth", {4}, false, 2, 0, 3},
                                           WalkCase{"back_one_page", {3}, false, 3, 0, 1},
                                           WalkCase{"fourth_after_last", {5}, false, 4, 0, 2},
                                           WalkCase{"last_is_one_link", {2}, false, 5, 0, 1},
                                           WalkCase{"first_is_a_seek", {4}, false, 1, 0, 0},
                                           WalkCase{"middle_after_append", {}, true, 3, 0, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PageList, LegacyFileIsReadFromBehindIts124ByteHeader) {
    const std::vector<Bytes> pages = SomePages(3, 50);
    const Bytes modern = testing::BuildDocument(pages, false);
    // The same records behind a 124-byte header: every offset moves 4 down.
    Bytes legacy(124, 0);
    legacy[0] = 2;
    PutInt32LE(&legacy[8], 3);
    legacy[21] = 0;  // CompressedPages
    legacy[25] = 1;  // inside the legacy reserved bytes: must not count
    for (const auto& span : testing::RecordSpans(modern, 128)) {
        // Only the two links change: the one at offset 4 gives the next record's start and the one
        // in the last 4 bytes the record's own, so record 1's becomes 128 - 4 = 124.
        Bytes record(modern.begin() + span.start, modern.begin() + span.end);
        PutInt32LE(&record[4], span.end - 4);
        PutInt32LE(&record[record.size() - 4], span.start - 4);
        legacy.insert(legacy.end(), record.begin(), record.end());
    }
    // 124 for the header, 8 bytes before the metafile and 41 into it: the second byte of the
    // signature at offset 40. This confirms the layout before the list sees it.
    ASSERT_EQ(legacy[173], 'E');
    auto list = testing::ListOf(legacy);
    EXPECT_EQ(list->StoredPages, 3);
    EXPECT_FALSE(list->CompressPages);
    EXPECT_EQ(list->PageData->Position(), 124) << "record 1 at 124";
    // Takes a forward link to 2 and back links for 3 and the second 2, so both rewritten fields
    // are used.
    for (const int32_t n : {2, 1, 3, 2}) {
        ASSERT_EQ(list->ReadPage(n)->Bytes(), pages[static_cast<size_t>(n - 1)]) << n;
    }
}

TEST(PageList, OpensItsOwnFilesIncludingAReportWithoutPages) {
    testing::TScratchFolder tmp;
    for (const int count : {0, 1, 3}) {
        for (const bool compress : {false, true}) {
            const std::vector<Bytes> pages = SomePages(count, 9);
            const std::string name = tmp.File("r.prp");
            testing::WriteFileBytes(name, testing::BuildDocument(pages, compress));
            TPRPageList list;
            // Starts from the opposite value, so a flag that was not loaded from the header would
            // show.
            list.CompressPages = !compress;
            list.OpenFile(name);
            EXPECT_EQ(list.StoredPages, count);
            EXPECT_EQ(list.CompressPages, compress) << "the file's flag wins";
            for (int32_t n = count; n >= 1; --n) {
                EXPECT_EQ(list.ReadPage(n)->Bytes(), pages[static_cast<size_t>(n - 1)]);
            }
            EXPECT_EQ(list.ReadPage(count + 1), nullptr);
        }
    }
}

TEST(PageList, OpenFileFreesTheOldStreamAndFailsCleanly) {
    testing::TScratchFolder tmp;
    TPRPageList list;
    list.PageData = testing::StreamOf(testing::BuildDocument(SomePages(2, 3), false)).release();
    list.LoadHeader();
    EXPECT_THROW(list.OpenFile(tmp.File("missing.prp")), EFOpenError);
    EXPECT_EQ(list.PageData, nullptr);
    EXPECT_EQ(list.StoredPages, 2) << "the count keeps its value";
    // The count still allows page 1 here, so ReadPage has to look at the stream pointer too.
    EXPECT_EQ(list.ReadPage(1), nullptr) << "no stream, no page";

    const std::string shortFile = tmp.File("short.prp");
    // 100 bytes are fewer than either header length, 124 or 128, so the file opens but reading the
    // header fails.
    testing::WriteFileBytes(shortFile, Bytes(100, 0));
    try {
        list.OpenFile(shortFile);
        FAIL() << "no error";
    } catch (const EReadError& e) {
        EXPECT_STREQ(e.what(), "Stream read error");
    }
    EXPECT_NE(list.PageData, nullptr) << "the opened file is kept";
}

TEST(PageList, CopyToFileWritesTheStreamByteForByteAndLeavesItsPositionAtTheEnd) {
    testing::TScratchFolder tmp;
    // The metafiles alone are 140 + 180 + 216 + 252 + 288 + 328 = 1404 bytes, so the plain
    // document exceeds the threshold of 1000 set below.
    const std::vector<Bytes> pages = SomePages(6, 77);
    for (const bool compress : {false, true}) {
        TPRPageList list;
        // A small threshold: the copy also works from a spilled stream.
        list.PageData = TPRStream::CreateInMemory(1000).release();
        list.CompressPages = compress;
        for (const auto& bytes : pages) {
            TMetafile page;
            page.LoadFromBytes(bytes);
            list.AppendPage(page);
        }
        list.CompleteFile();
        const std::string target = tmp.File(compress ? "coded.prp" : "plain.prp");
        testing::WriteFileBytes(target, Bytes(5, 'x'));  // an older file to replace
        list.CopyToFile(target);
        EXPECT_EQ(testing::ReadFileBytes(target), testing::ContentOf(*list.PageData));
        EXPECT_EQ(list.PageData->Position(), list.PageData->Size());
        EXPECT_EQ(list.ReadPage(4)->Bytes(), pages[3]);
    }
    const auto entries = tmp.Entries();
    EXPECT_EQ(entries, (std::vector<std::string>{"coded.prp", "plain.prp"}))
        << "no temporary file left";
}

TEST(PageList, SavingOverTheLoadedFileKeepsBothIntact) {
    testing::TScratchFolder tmp;
    const std::vector<Bytes> pages = SomePages(8, 11);
    const std::string name = tmp.File("report.prp");
    const Bytes doc = testing::BuildDocument(pages, true);
    testing::WriteFileBytes(name, doc);
    TPRPageList list;
    list.OpenFile(name);
    // Moves the stream into the middle of the document, so the copy has to go back to 0 on its
    // own.
    ASSERT_EQ(list.ReadPage(5)->Bytes(), pages[4]);
    // The list's stream was opened on this same file, so replacing the file must not take the data
    // away from under it.
    list.CopyToFile(name);
    EXPECT_EQ(testing::ReadFileBytes(name), doc) << "the saved file is the stream";
    for (const int32_t n : {8, 2, 6, 1}) {
        EXPECT_EQ(list.ReadPage(n)->Bytes(), pages[static_cast<size_t>(n - 1)])
            << "the loaded stream still reads page " << n;
    }
    TPRPageList again;
    again.OpenFile(name);
    EXPECT_EQ(again.ReadPage(7)->Bytes(), pages[6]);
}

TEST(PageList, FailedCopyLeavesTheTargetUntouchedAndNoTemporaryFile) {
    testing::TScratchFolder tmp;
    const std::string target = tmp.File("keep.prp");
    const Bytes old(50, 'o');
    testing::WriteFileBytes(target, old);
    TPRPageList list;
    list.PageData = testing::StreamOf(testing::BuildDocument(SomePages(3, 1), false)).release();

    // The stream's reads fail halfway: the copy must not pass for a whole one.
    class FailingStream : public testing::TRecordingStream {
    public:
        int32_t ReadBytes(void* buffer, int32_t count) override {
            // The first read gives at most 64 bytes and later ones -1, so the copy gets the start
            // of the document and then an error.
            if (++reads > 1) {
                return -1;
            }
            return TRecordingStream::ReadBytes(buffer, count < 64 ? count : 64);
        }
        int reads = 0;
    };
    auto* failing = new FailingStream();
    const Bytes doc = testing::ContentOf(*list.PageData);
    failing->WriteBuffer(doc.data(), static_cast<int32_t>(doc.size()));
    // PageData is a raw pointer and assigning to it frees nothing, so the old stream is deleted
    // here, after its bytes were taken.
    delete list.PageData;
    list.PageData = failing;
    EXPECT_THROW(list.CopyToFile(target), EReadError);
    EXPECT_EQ(testing::ReadFileBytes(target), old);
    EXPECT_EQ(tmp.Entries(), std::vector<std::string>{"keep.prp"});

    // A folder that does not exist: "Cannot create file" with the target's name.
    const std::string nowhere = tmp.File("no/such/folder.prp");
    try {
        // The stream's reads all fail by now, so getting EFCreateError and not EReadError shows
        // that the file is created before anything is read.
        list.CopyToFile(nowhere);
        FAIL() << "no error";
    } catch (const EFCreateError& e) {
        EXPECT_EQ(e.Message(), "Cannot create file \"" + nowhere + "\". No such file or directory");
    }
}

}  // namespace
}  // namespace pelagon

namespace pelagon {
namespace {

// The fuzz target's seeds are whole, valid reports: each opens and gives
// every page it counts.
TEST(PageList, FuzzSeedsAreValidReports) {
    const std::filesystem::path seeds =
        std::filesystem::path(PELAGON_SOURCE_DIR) / "fuzz/corpus/prp_stream";
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(seeds)) {
        TPRPageList list;
        list.OpenFile(entry.path().string());
        // Counting down makes the lookups go through the back links rather than just read on from
        // page to page.
        for (int32_t n = list.StoredPages; n >= 1; --n) {
            EXPECT_NE(list.ReadPage(n), nullptr) << entry.path() << " page " << n;
        }
        ++files;
    }
    // A lower bound on the number of files, so the test cannot pass on an empty folder.
    EXPECT_GE(files, 5);
}

}  // namespace
}  // namespace pelagon
