#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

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
    EXPECT_EQ(s.SeekPosition(-4, soFromEnd), 2);
    char out[10] = {};
    EXPECT_EQ(s.ReadBytes(out, 10), 4);
    EXPECT_STREQ(out, "cdef");
    EXPECT_EQ(s.ReadBytes(out, 1), 0) << "at the end a read gives 0 bytes";
    s.SetPosition(100);
    EXPECT_EQ(s.ReadBytes(out, 1), 0) << "past the end a read gives 0 bytes";
    s.SetPosition(2);
    s.WriteBytes("XY", 2);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(s.Memory()), 6), "abXYef");
}

TEST(MemoryStream, ExactOperationsRaiseTheSystemTexts) {
    TMemoryStream s;
    s.WriteInt32(-2);
    s.SetPosition(0);
    EXPECT_EQ(s.ReadInt32(), -2);
    try {
        s.ReadInt32();
        FAIL();
    } catch (const EReadError& e) {
        EXPECT_STREQ(e.what(), "Stream read error");
    }
}

TEST(Stream, Seek64OutsideThirtyTwoBitsIsARangeError) {
    TMemoryStream s;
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
