/*
 * Checks the memory and file streams: counted transfers that may come up short, exact ones that
 * raise, seeks, and the texts of their errors. File tests work in a directory made before and
 * removed after each test. The memory stream also serves as the model for the buffered file
 * stream: both get the same random operations and must agree on results, position and final
 * content. A last test watches one file through two streams to see that buffering delays no write
 * and hides none.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "platform/errors.h"
#include "platform/streams/file_stream.h"
#include "platform/streams/memory_stream.h"

namespace pelagon {
namespace {

TEST(MemoryStream, ReadWriteSeekAndSize) {
    TMemoryStream s;
    const char text[] = "abcdef";
    EXPECT_EQ(s.WriteBytes(text, 6), 6);
    EXPECT_EQ(s.Position(), 6);
    EXPECT_EQ(s.Size(), 6);
    EXPECT_EQ(s.Position(), 6) << "Size must put the position back";
    // From the end the offset is negative: 6 - 4 = 2, which leaves the four bytes "cdef" to read.
    // The zeroed buffer ends them as a string.
    EXPECT_EQ(s.SeekPosition(-4, soFromEnd), 2);
    char out[10] = {};
    EXPECT_EQ(s.ReadBytes(out, 10), 4);
    EXPECT_STREQ(out, "cdef");
    EXPECT_EQ(s.ReadBytes(out, 1), 0) << "at the end a read gives 0 bytes";
    // Moving past the end is allowed and is not an error in itself; only the read that follows
    // comes back empty.
    s.SetPosition(100);
    EXPECT_EQ(s.ReadBytes(out, 1), 0) << "past the end a read gives 0 bytes";
    s.SetPosition(2);
    // Writing in the middle replaces bytes 2 and 3 and must not cut off the "ef" behind them.
    s.WriteBytes("XY", 2);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(s.Memory()), 6), "abXYef");
}

TEST(MemoryStream, ExactOperationsRaiseTheSystemTexts) {
    TMemoryStream s;
    s.WriteInt32(-2);
    s.SetPosition(0);
    EXPECT_EQ(s.ReadInt32(), -2);
    try {
        // The first read used up the four bytes. Where ReadBytes would return 0, an exact read
        // raises.
        s.ReadInt32();
        FAIL();
    } catch (const EReadError& e) {
        EXPECT_STREQ(e.what(), "Stream read error");
    }
}

TEST(Stream, Seek64OutsideThirtyTwoBitsIsARangeError) {
    TMemoryStream s;
    // The two values are the nearest ones outside the signed 32-bit range: 2147483648 above and
    // -2147483649 below.
    EXPECT_THROW(s.Seek64(int64_t{1} << 31, soFromBeginning), ERangeError);
    EXPECT_THROW(s.Seek64(-(int64_t{1} << 31) - 1, soFromBeginning), ERangeError);
    try {
        s.Seek64(int64_t{1} << 40, soFromBeginning);
    } catch (const ERangeError& e) {
        EXPECT_STREQ(e.what(), "Range check error");
    }
}

class FileStreamTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name in the path keep test processes that run at the same time
        // out of each other's files.
        dir_ = std::filesystem::temp_directory_path() /
               ("pelagon-fs-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::filesystem::path dir_;
};

TEST_F(FileStreamTest, CreateEmptiesAndReadOnlyOpenReads) {
    const auto name = (dir_ / "a.bin").string();
    {
        // The unnamed stream is destroyed at the end of the statement, which puts the old content
        // in the file before Create opens it.
        std::ofstream(name) << "old content";
    }
    {
        TFileStream f(name, TFileMode::Create);
        EXPECT_EQ(f.Size(), 0) << "create mode empties an existing file";
        f.WriteBuffer("hello", 5);
    }
    TFileStream r(name, TFileMode::OpenRead);
    char buf[8] = {};
    EXPECT_EQ(r.ReadBytes(buf, 8), 5);
    EXPECT_STREQ(buf, "hello");
    EXPECT_THROW(r.WriteBuffer("x", 1), EWriteError) << "a read-only stream cannot write";
    // Others may still read and write the file while it is open for reading.
    TFileStream w(name, TFileMode::OpenReadWrite);
    w.WriteBuffer("J", 1);
}

TEST_F(FileStreamTest, FailuresCarryTheFullNameAndTheSystemText) {
    const auto missing = dir_ / "missing.prp";
    try {
        TFileStream f(missing.string(), TFileMode::OpenRead);
        FAIL();
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.Message(),
                  "Cannot open file \"" + missing.string() + "\". No such file or directory");
    }
    // Create makes the file but not the directories leading to it, so the missing parent is what
    // fails.
    const auto nowhere = dir_ / "no" / "such" / "dir.prp";
    try {
        TFileStream f(nowhere.string(), TFileMode::Create);
        FAIL();
    } catch (const EFCreateError& e) {
        EXPECT_EQ(e.Message(),
                  "Cannot create file \"" + nowhere.string() + "\". No such file or directory");
    }
    // A relative name is reported in full.
    std::filesystem::current_path(dir_);
    try {
        TFileStream f("rel.prp", TFileMode::OpenRead);
        FAIL();
    } catch (const EFOpenError& e) {
        EXPECT_NE(e.Message().find((dir_ / "rel.prp").string()), std::string::npos) << e.Message();
    }
}

}  // namespace
}  // namespace pelagon

namespace pelagon {
namespace {

// The file stream reads ahead; every mix of reads, writes and seeks must
// behave as a plain stream does.
TEST_F(FileStreamTest, BufferedOperationsAgreeWithAMemoryStream) {
    const auto name = (dir_ / "model.bin").string();
    TFileStream file(name, TFileMode::Create);
    TMemoryStream model;
    // A fixed seed gives the same operations on every run, so a reported step number can be
    // reached again.
    std::mt19937 random(20261219);
    // The longest transfer is 70000 + 8999 = 78999 bytes, well within these buffers.
    std::vector<uint8_t> data(200000);
    std::vector<uint8_t> got(200000), want(200000);
    for (int step = 0; step < 4000; ++step) {
        // Out of ten values, four write, four read, one seeks from the beginning, and one checks
        // the size and seeks from the end.
        const int op = static_cast<int>(random() % 10);
        // Mostly small transfers, now and then one larger than the buffer.
        const int32_t count = (random() % 50 == 0) ? 70000 + static_cast<int32_t>(random() % 9000)
                                                   : static_cast<int32_t>(random() % 40);
        if (op < 4) {
            for (int32_t i = 0; i < count; ++i) {
                data[i] = static_cast<uint8_t>(random());
            }
            ASSERT_EQ(file.WriteBytes(data.data(), count), model.WriteBytes(data.data(), count));
        } else if (op < 8) {
            const int32_t a = file.ReadBytes(got.data(), count);
            const int32_t b = model.ReadBytes(want.data(), count);
            ASSERT_EQ(a, b) << "step " << step;
            // Only the first a bytes count; what follows them is left over from earlier reads.
            ASSERT_TRUE(std::equal(got.begin(), got.begin() + a, want.begin())) << "step " << step;
        } else if (op == 8) {
            const int32_t size = model.Size();
            // The target may lie up to 9 bytes past the end, so a later write can leave a gap that
            // both streams must fill alike.
            const int32_t to = size > 0 ? static_cast<int32_t>(random() % (size + 10)) : 0;
            ASSERT_EQ(file.SeekPosition(to, soFromBeginning), model.SeekPosition(to, soFromBeginning));
        } else {
            ASSERT_EQ(file.Size(), model.Size()) << "step " << step;
            ASSERT_EQ(file.SeekPosition(-1, soFromEnd), model.SeekPosition(-1, soFromEnd));
        }
        // Compared after every step, because a position that has drifted would otherwise surface
        // only in some later transfer.
        ASSERT_EQ(file.Position(), model.Position()) << "step " << step;
    }
    file.FlushToDisk();
    std::ifstream in(name, std::ios::binary);
    std::vector<uint8_t> onDisk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(onDisk, model.Data());
}

TEST_F(FileStreamTest, WritesReachTheFileAtOnceAndRefreshWhatWasReadAhead) {
    const auto name = (dir_ / "shared.bin").string();
    TFileStream file(name, TFileMode::Create);
    file.WriteBuffer("abcdef", 6);
    TFileStream other(name, TFileMode::OpenRead);
    EXPECT_EQ(other.Size(), 6) << "a write is in the file when it returns";
    file.SetPosition(0);
    char c = 0;
    file.ReadBuffer(&c, 1);  // reads ahead the whole file
    // Byte 3 was already read ahead by the one-byte read, so this write changes data the buffer
    // holds a copy of.
    file.SetPosition(3);
    file.WriteBuffer("X", 1);
    file.SetPosition(3);
    file.ReadBuffer(&c, 1);
    EXPECT_EQ(c, 'X') << "the read-ahead must not hide a later write";
}

}  // namespace
}  // namespace pelagon
