#include <gtest/gtest.h>

#include <random>

#include "page_fixtures.h"
#include "page_store/pr_compress.h"
#include "platform/streams/memory_stream.h"

namespace pelagon {
namespace {

using testing::Bytes;

// Codes bytes with a fresh encoder; also reports what was written before Finish.
Bytes Encode(const Bytes& in, Bytes* beforeFinish = nullptr) {
    TMemoryStream out;
    TPRCompress coder(out, true);
    for (uint8_t b : in) {
        coder.EncodeByte(b);
    }
    if (beforeFinish != nullptr) {
        *beforeFinish = out.Data();
    }
    coder.Finish();
    return out.Data();
}

Bytes Decode(const Bytes& coded, size_t count, int32_t* bytesRead = nullptr) {
    TMemoryStream in;
    in.WriteBuffer(coded.data(), static_cast<int32_t>(coded.size()));
    in.SetPosition(0);
    TPRCompress coder(in, false);
    Bytes out(count);
    for (auto& b : out) {
        coder.DecodeByte(b);
    }
    if (bytesRead != nullptr) {
        *bytesRead = in.Position();
    }
    return out;
}

struct Vector {
    const char* name;
    Bytes plain;
    Bytes beforeFinish;  // written by EncodeByte
    Bytes coded;         // after Finish
};

class CoderVectors : public ::testing::TestWithParam<Vector> {};

TEST_P(CoderVectors, EncodeToTheBitAndDecodeReadingExactlyTheCodedBytes) {
    const Vector& v = GetParam();
    Bytes early;
    EXPECT_EQ(Encode(v.plain, &early), v.coded);
    EXPECT_EQ(early, v.beforeFinish);
    int32_t read = 0;
    EXPECT_EQ(Decode(v.coded, v.plain.size(), &read), v.plain);
    EXPECT_EQ(read, static_cast<int32_t>(v.coded.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Worked, CoderVectors,
    ::testing::Values(Vector{"nothing", {}, {}, {}}, Vector{"zero", {0x00}, {0x80}, {0x80}},
                      Vector{"abc", {'a', 'b', 'c'}, {0x46, 0x3D}, {0x46, 0x3D, 0x01}},
                      Vector{"aaaa", {'a', 'a', 'a', 'a'}, {0x46}, {0x46, 0x45}},
                      Vector{"ff", {0xFF}, {0x00}, {0x00, 0x00}}),
    [](const auto& info) { return std::string(info.param.name); });

// From a fresh tree the code of s is s + 257 in base 2 without its leading 1,
// root end first, packed from bit 0 upward.
TEST(Coder, InitialCodesFollowTheCompleteTree) {
    struct Code {
        uint8_t byte;
        std::vector<int> bits;
    };
    for (const Code& c :
         {Code{0, {0, 0, 0, 0, 0, 0, 0, 1}}, Code{65, {0, 1, 0, 0, 0, 0, 1, 0}},
          Code{254, {1, 1, 1, 1, 1, 1, 1, 1}}, Code{255, {0, 0, 0, 0, 0, 0, 0, 0, 0}}}) {
        Bytes expected((c.bits.size() + 7) / 8, 0);
        for (size_t i = 0; i < c.bits.size(); ++i) {
            expected[i / 8] |= static_cast<uint8_t>(c.bits[i] << (i % 8));
        }
        EXPECT_EQ(Encode({c.byte}), expected) << "byte " << int(c.byte);
    }
}

TEST(Coder, DecoderReadsItsFirstByteBeforeUsingAnyBit) {
    TMemoryStream in;
    in.WriteBuffer("\x46\x3D\x01", 3);
    in.SetPosition(0);
    TPRCompress coder(in, false);
    EXPECT_EQ(in.Position(), 0) << "making a decoder reads nothing";
    uint8_t b = 0;
    coder.DecodeByte(b);
    EXPECT_EQ(b, 'a');
    EXPECT_EQ(in.Position(), 1);
}

TEST(Coder, EveryByteSequenceComesBackUnchanged) {
    std::mt19937 random(20240611);
    const std::vector<size_t> lengths = {0, 1, 2, 7, 255, 256, 257, 4096, 65537, 1u << 20};
    for (size_t length : lengths) {
        for (const char* kind : {"random", "skewed", "runs"}) {
            Bytes plain(length);
            for (size_t i = 0; i < length; ++i) {
                const std::string k = kind;
                plain[i] = k == "random"   ? static_cast<uint8_t>(random())
                           : k == "skewed" ? static_cast<uint8_t>(random() % 5 == 0 ? random() : 0)
                                           : static_cast<uint8_t>((i / 100) % 256);
            }
            const Bytes coded = Encode(plain);
            int32_t read = 0;
            ASSERT_EQ(Decode(coded, length, &read), plain) << kind << " " << length;
            EXPECT_EQ(read, static_cast<int32_t>(coded.size())) << kind << " " << length;
        }
    }
}

TEST(Coder, AllByteValuesAndLeaf512SurviveDamagedInput) {
    // Every value once, twice: each shape of the tree the values lead to.
    Bytes plain;
    for (int round = 0; round < 2; ++round) {
        for (int v = 0; v < 256; ++v) {
            plain.push_back(static_cast<uint8_t>(round == 0 ? v : 255 - v));
        }
    }
    EXPECT_EQ(Decode(Encode(plain), plain.size()), plain);
    // Garbage, and nothing at all past the end, decode to some bytes without
    // leaving the tree (leaf 512 gives 0).
    Bytes garbage(64);
    std::mt19937 random(7);
    for (auto& b : garbage) {
        b = static_cast<uint8_t>(random());
    }
    EXPECT_EQ(Decode(garbage, 2000).size(), 2000u);
    EXPECT_EQ(Decode({}, 100).size(), 100u);
    // Leaf 512's path from a fresh tree is eight 0 bits then a 1: no byte's code.
    EXPECT_EQ(Decode({0x00, 0x01}, 1), Bytes{0x00});
}

}  // namespace
}  // namespace pelagon
