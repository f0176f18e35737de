/*
 * Checks a page stream that starts in memory and moves to a temporary file once its data outgrows
 * a threshold. The tests that spill first point TMPDIR at a scratch folder, so the spill file's
 * place, content and removal show up in that folder's entries. They write known byte patterns and
 * compare the stream's content and position, and the spill file itself, with a buffer built
 * alongside. Other tests cover copying out in blocks, reading an existing file in place, and the
 * errors raised when a file cannot be opened, fully written or addressed. The redirect has to
 * stand before the write that spills.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <cstdlib>
#include <filesystem>
#include <thread>

#include "page_fixtures.h"
#include "page_store/pr_stream.h"
#include "platform/errors.h"
#include "platform/system/temp_files.h"

namespace pelagon {
namespace {

using testing::Bytes;

// Byte i is i * 7 + salt, cut to 8 bits. Since 7 is odd the sequence repeats only after 256 bytes,
// so shifted or lost data shows in a comparison. A salt of 1 gives 1, 8, 15 and so on.
Bytes Pattern(size_t n, uint8_t salt = 0) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) {
        b[i] = static_cast<uint8_t>(i * 7 + salt);
    }
    return b;
}

// Points the temporary folder at a scratch folder for the test's lifetime.
class ScopedTmpdir {
public:
    explicit ScopedTmpdir(const std::string& folder) {
        const char* old = std::getenv("TMPDIR");
        had_ = old != nullptr;
        if (had_) {
            // Copied before setenv runs, because changing the environment may invalidate the
            // pointer that getenv returned.
            old_ = old;
        }
        ::setenv("TMPDIR", folder.c_str(), 1);
    }
    ~ScopedTmpdir() {
        if (had_) {
            ::setenv("TMPDIR", old_.c_str(), 1);
        } else {
            ::unsetenv("TMPDIR");
        }
    }

private:
    // Tells an unset variable from an empty one, so that the destructor can unset it again instead
    // of leaving an empty string behind.
    bool had_ = false;
    std::string old_;
};

struct SpillCase {
    const char* name;
    // The largest size that is still held in memory; a spill needs more than this, so 0 keeps an
    // empty stream in memory and -1 does not.
    int32_t threshold;
    std::vector<int32_t> writes;  // sizes, written one after the other
    bool spilledAfter;            // after the last write
};

class SpillThreshold : public ::testing::TestWithParam<SpillCase> {};

// Runs one row of the table: writes the chunks in turn, checks where the data lives, then destroys
// the stream while the scratch folder still exists so that the file's removal can be seen.
TEST_P(SpillThreshold, SpillsOnlyWhenTheDataExceedsTheThreshold) {
    const SpillCase& c = GetParam();
    testing::TScratchFolder tmp;
    ScopedTmpdir redirect(tmp.Path());
    auto stream = TPRStream::CreateInMemory(c.threshold);
    Bytes expected;
    for (size_t i = 0; i < c.writes.size(); ++i) {
        // The write's index is the salt, so chunk 0 starts with 0 and chunk 1 with 1; swapped or
        // repeated chunks would not match.
        const Bytes chunk = Pattern(static_cast<size_t>(c.writes[i]), static_cast<uint8_t>(i));
        EXPECT_EQ(stream->WriteBytes(chunk.data(), c.writes[i]), c.writes[i]);
        expected.insert(expected.end(), chunk.begin(), chunk.end());
        // The last write is left out here because the outcome after it is what spilledAfter
        // states.
        if (i + 1 < c.writes.size()) {
            EXPECT_TRUE(stream->IsHeldInMemory()) << "spilled early, after write " << i;
        }
    }
    EXPECT_EQ(!stream->IsHeldInMemory(), c.spilledAfter);
    EXPECT_EQ(stream->Position(), static_cast<int32_t>(expected.size()))
        << "the spill must not move the position";
    if (c.spilledAfter) {
        const std::string file = stream->GetSpillFileName();
        EXPECT_EQ(std::filesystem::path(file).parent_path(), std::filesystem::path(tmp.Path()));
        // Read through the file system, not the stream, to show that the bytes have reached the
        // file while the stream is still open.
        EXPECT_EQ(testing::ReadFileBytes(file), expected) << "the spill file holds the data";
        EXPECT_EQ(tmp.Entries().size(), 1u);
    } else {
        EXPECT_TRUE(stream->GetSpillFileName().empty());
        EXPECT_TRUE(tmp.Entries().empty()) << "a stream in memory touches no file";
    }
    EXPECT_EQ(testing::ContentOf(*stream), expected);
    stream.reset();
    EXPECT_TRUE(tmp.Entries().empty()) << "destroying the stream deletes its spill file";
}

// The rows sit on both sides of the limit: 60000 + 40000 is exactly 100000 and stays, one more
// byte spills. An empty write also runs the check: 0 does not exceed 0, but it exceeds -1.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpillThreshold,
    ::testing::Values(SpillCase{"exactly_at_threshold", 100000, {60000, 40000}, false},
                      SpillCase{"one_past_threshold", 100000, {60000, 40000, 1}, true},
                      SpillCase{"one_big_write_past", 100000, {100001}, true},
                      SpillCase{"zero_threshold_empty_write", 0, {0}, false},
                      SpillCase{"zero_threshold_one_byte", 0, {1}, true},
                      SpillCase{"negative_threshold_empty_write", -1, {0}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Eleven bytes against a threshold of 10 force the spill at once. The later writes replace bytes 2
// and 3 and append one at 11, so the file ends with 12 bytes.
TEST(PageStream, AfterTheSpillWritesGoToTheFileAndOverwriteInside) {
    testing::TScratchFolder tmp;
    ScopedTmpdir redirect(tmp.Path());
    auto stream = TPRStream::CreateInMemory(10);
    const Bytes first = Pattern(11);
    stream->WriteBuffer(first.data(), 11);
    ASSERT_FALSE(stream->IsHeldInMemory());
    stream->SetPosition(2);
    stream->WriteBuffer("AB", 2);
    stream->SeekPosition(0, soFromEnd);
    stream->WriteBuffer("Z", 1);
    Bytes expected = first;
    expected[2] = 'A';
    expected[3] = 'B';
    expected.push_back('Z');
    EXPECT_EQ(testing::ReadFileBytes(stream->GetSpillFileName()), expected);
    // The end is at 12, so four back is 8.
    EXPECT_EQ(stream->SeekPosition(-4, soFromEnd), 8);
    // A seek past the end succeeds and reports the position asked for; it is the read there that
    // comes back empty.
    EXPECT_EQ(stream->SeekPosition(100, soFromBeginning), 100);
    uint8_t b;
    EXPECT_EQ(stream->ReadBytes(&b, 1), 0) << "a read past the end gives 0 bytes";
}

TEST(PageStream, FailedSpillKeepsTheDataInMemoryAndLeavesNoFile) {
    testing::TScratchFolder tmp;
    // A temporary folder that does not exist yet: no spill file can be made.
    const std::string later = tmp.File("later");
    ScopedTmpdir redirect(later);
    auto stream = TPRStream::CreateInMemory(4);
    const Bytes data = Pattern(6);
    // Six bytes exceed the threshold of 4, so the write tries to spill and raises when the file
    // cannot be created.
    EXPECT_THROW(stream->WriteBytes(data.data(), 6), EFCreateError);
    EXPECT_TRUE(stream->IsHeldInMemory());
    EXPECT_TRUE(stream->GetSpillFileName().empty());
    EXPECT_EQ(testing::ContentOf(*stream), data) << "the failed write's bytes stay in memory";

    // Once the folder exists, the next write retries the spill, from wherever
    // it writes, and the position stays with it.
    std::filesystem::create_directory(later);
    // Offset 1 lies inside the data, so the next write does not make it grow. The 6 bytes already
    // held are over the threshold, and that alone is enough to spill.
    stream->SetPosition(1);
    EXPECT_EQ(stream->WriteBytes("x", 1), 1);
    EXPECT_FALSE(stream->IsHeldInMemory());
    EXPECT_EQ(stream->Position(), 2);
    Bytes expected = data;
    expected[1] = 'x';
    EXPECT_EQ(testing::ReadFileBytes(stream->GetSpillFileName()), expected);
    // The stream goes first, since its spill file stays in the folder for as long as it lives.
    stream.reset();
    EXPECT_TRUE(std::filesystem::is_empty(later));
}

// A file size limit makes the spill's write fail halfway, as a full disk would.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        // SIGXFSZ ends the process by default. Ignored, it lets the write past the limit fail with
        // an error that the stream can report, so this has to come before the limit is lowered.
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        // Only the soft limit changes; the hard limit stays, so the old value can be set again
        // without special rights.
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Undoes the constructor in reverse: the limit is lifted before the signal gets its old
    // handler back, so no write meets the limit with the default action in place.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

// The 5000 bytes exceed the threshold of 1000, so a spill starts, and they exceed the file limit
// of 4096, so it breaks off after the file has been created.
TEST(PageStream, SpillThatCannotWriteEverythingRaisesAndRemovesItsFile) {
    testing::TScratchFolder tmp;
    ScopedTmpdir redirect(tmp.Path());
    auto stream = TPRStream::CreateInMemory(1000);
    const Bytes data = Pattern(5000);
    {
        // Kept to an inner block because the limit holds for the whole process; it is gone before
        // the checks below.
        FileSizeLimit limit(4096);
        EXPECT_THROW(stream->WriteBytes(data.data(), 5000), EWriteError);
    }
    EXPECT_TRUE(stream->IsHeldInMemory());
    EXPECT_TRUE(tmp.Entries().empty()) << "no half-written spill file stays behind";
    EXPECT_EQ(testing::ContentOf(*stream), data);
}

// Records the size of each write it receives and gathers the bytes, so a test can see how a copy
// was cut into blocks. It can also play a destination that stops accepting data.
class CountingDestination : public TStream {
public:
    int32_t ReadBytes(void*, int32_t) override { return 0; }
    int32_t WriteBytes(const void* buffer, int32_t count) override {
        writes.push_back(count);
        const auto* p = static_cast<const uint8_t*>(buffer);
        data.insert(data.end(), p, p + count);
        // The bytes are recorded even when the write is refused. With a limit of 15000, a first
        // block of 10240 is accepted, and a second brings the total to 20480 and reports 0.
        return limit < 0 || static_cast<int32_t>(data.size()) <= limit ? count : 0;
    }
    int32_t SeekPosition(int32_t, uint16_t) override { return static_cast<int32_t>(data.size()); }
    std::vector<int32_t> writes;
    Bytes data;
    // A negative value means that no write is refused.
    int32_t limit = -1;
};

// Copies each size from memory and again with a threshold of 100, where the non-empty ones come
// from a spill file. 25000 bytes make two full blocks of 10240 and a rest of 4520; an exact
// multiple has no empty block after it, and an empty stream causes no write.
TEST(PageStream, CopyAllToMovesBlocksOf10240FromOffsetZero) {
    struct Case {
        int32_t size;
        std::vector<int32_t> blocks;
    };
    for (const Case& c : {Case{0, {}}, Case{25000, {10240, 10240, 4520}}, Case{10240, {10240}},
                          Case{10241, {10240, 1}}}) {
        for (const int32_t threshold : {INT32_MAX, 100}) {
            testing::TScratchFolder tmp;
            ScopedTmpdir redirect(tmp.Path());
            auto stream = TPRStream::CreateInMemory(threshold);
            const Bytes data = Pattern(static_cast<size_t>(c.size));
            stream->WriteBuffer(data.data(), c.size);
            // Starts from the middle, so a copy that began at the current position would lose the
            // first half.
            stream->SetPosition(c.size / 2);
            CountingDestination out;
            stream->CopyAllTo(out);
            EXPECT_EQ(out.writes, c.blocks) << c.size << " bytes, threshold " << threshold;
            EXPECT_EQ(out.data, data);
            EXPECT_EQ(stream->Position(), c.size) << "left at the end of the data";
        }
    }
}

TEST(PageStream, CopyAllToRaisesWhenTheDestinationTakesLess) {
    auto stream = TPRStream::CreateInMemory(INT32_MAX);
    const Bytes data = Pattern(30000);
    stream->WriteBuffer(data.data(), 30000);
    CountingDestination out;
    out.limit = 15000;
    EXPECT_THROW(stream->CopyAllTo(out), EWriteError);
    // The lock is released on the way out: another thread can take it.
    bool tookIt = false;
    // A second thread is needed because a lock that its holder may take again would hide a missing
    // release. If the lock were still held, the join would not return.
    std::thread([&] {
        stream->Position();
        tookIt = true;
    }).join();
    EXPECT_TRUE(tookIt);
}

TEST(PageStream, OnAnExistingFileReadsInPlaceWritesNothingAndKeepsTheFile) {
    testing::TScratchFolder tmp;
    const std::string name = tmp.File("report.prp");
    const Bytes data = Pattern(300);
    testing::WriteFileBytes(name, data);
    {
        auto stream = TPRStream::CreateOnFile(name);
        EXPECT_FALSE(stream->IsHeldInMemory());
        EXPECT_EQ(stream->GetSpillThreshold(), 0);
        EXPECT_TRUE(stream->GetSpillFileName().empty());
        EXPECT_EQ(stream->Position(), 0);
        EXPECT_EQ(stream->Size(), 300);
        EXPECT_EQ(testing::ContentOf(*stream), data);
        // A single byte is enough: the stream refuses to write instead of changing the file it was
        // opened on.
        EXPECT_THROW(stream->WriteBuffer("x", 1), EWriteError);
    }
    EXPECT_EQ(testing::ReadFileBytes(name), data) << "the file stays, unchanged";
}

TEST(PageStream, OnAFileThatCannotBeOpenedRaisesWithTheFullName) {
    testing::TScratchFolder tmp;
    const std::string missing = tmp.File("missing.prp");
    // Caught by hand because the message is checked too: it carries the full path and the system's
    // text for the failure.
    try {
        TPRStream::CreateOnFile(missing);
        FAIL() << "no error";
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.Message(), "Cannot open file \"" + missing + "\". No such file or directory");
    }
    // A name that exists but is no file to read.
    EXPECT_THROW(TPRStream::CreateOnFile(tmp.Path()), EFOpenError);
}

TEST(PageStream, SpillFileNamesAreNewEmptyFilesBeginningWithPRP) {
    testing::TScratchFolder tmp;
    ScopedTmpdir redirect(tmp.Path());
    const std::string a = MakeSpillFileName();
    const std::string b = MakeSpillFileName();
    EXPECT_NE(a, b);
    for (const auto& name : {a, b}) {
        const std::filesystem::path p(name);
        EXPECT_EQ(p.parent_path(), std::filesystem::path(tmp.Path()));
        // Searching backwards from position 0 can only match at the start, so this tests the
        // beginning of the name.
        EXPECT_EQ(p.filename().string().rfind("PRP", 0), 0u) << name;
        struct stat st {};
        ASSERT_EQ(::stat(name.c_str(), &st), 0);
        EXPECT_EQ(st.st_size, 0);
        // Read and write for the owner, nothing for group or others.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
}

TEST(PageStream, SeekWithAnOffsetBeyond32BitsRaisesRangeError) {
    auto stream = TPRStream::CreateInMemory(INT32_MAX);
    // 2147483648 is one more than the largest 32-bit offset. The seek has to raise instead of
    // wrapping to a negative number, and it leaves the position alone.
    EXPECT_THROW(stream->Seek64(int64_t{1} << 31, soFromBeginning), ERangeError);
    EXPECT_EQ(stream->Position(), 0);
}

}  // namespace
}  // namespace pelagon
