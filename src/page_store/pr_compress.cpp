#include "page_store/pr_compress.h"

namespace pelagon {

namespace {

constexpr uint8_t BitMask[8] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80};

}  // namespace

TPRCompress::TPRCompress(TStream& stream, bool encoding)
    : BitIndex(encoding ? 0 : 7), Encoding(encoding), CodedStream(&stream) {
    ResetTree();
}

// The complete tree, numbered level by level: from it the code of byte s is
// s + 257 in base 2 without its leading 1.
void TPRCompress::ResetTree() {
    ParentNode[0] = 0;
    for (int j = 1; j < kNodes; ++j) {
        ParentNode[j] = static_cast<uint8_t>((j - 1) / 2);
    }
    for (int i = 0; i < kInnerNodes; ++i) {
        LeftChild[i] = static_cast<uint16_t>(2 * i + 1);
        RightChild[i] = static_cast<uint16_t>(2 * i + 2);
    }
}

// Climbs two levels per pass: the node trades places with its parent's
// sibling, and the walk goes on from the old grandparent.
void TPRCompress::SemiSplay(uint16_t s) {
    uint16_t a = static_cast<uint16_t>(s + kFirstLeaf);
    for (;;) {
        const uint16_t c = ParentNode[a];
        if (c == 0) {
            return;
        }
        const uint16_t d = ParentNode[c];
        uint16_t b = LeftChild[d];
        if (b == c) {
            b = RightChild[d];
            RightChild[d] = a;
        } else {
            LeftChild[d] = a;
        }
        if (LeftChild[c] == a) {
            LeftChild[c] = b;
        } else {
            RightChild[c] = b;
        }
        ParentNode[a] = static_cast<uint8_t>(d);
        ParentNode[b] = static_cast<uint8_t>(c);
        a = d;
        if (a == 0) {
            return;
        }
    }
}

// A coded byte that does not reach the stream (a full disk) would leave a
// corrupt page behind an append that looked successful: write it exactly.
void TPRCompress::PutCodedByte() {
    const uint8_t out = static_cast<uint8_t>(OutputBits & 0xFF);
    CodedStream->WriteBuffer(&out, 1);
}

void TPRCompress::EncodeByte(uint16_t b) {
    // A path passes each inner node at most once: at most 256 bits.
    bool bits[kInnerNodes];
    int count = 0;
    for (uint16_t a = static_cast<uint16_t>((b & 0xFF) + kFirstLeaf); a != 0;) {
        const uint16_t parent = ParentNode[a];
        bits[count++] = RightChild[parent] == a;
        a = parent;
    }
    // Root end first; bits fill each coded byte from bit 0 upward.
    while (count > 0) {
        if (bits[--count]) {
            OutputBits |= BitMask[BitIndex];
        }
        if (BitIndex == 7) {
            PutCodedByte();
            BitIndex = 0;
            OutputBits = 0;
        } else {
            ++BitIndex;
        }
    }
    SemiSplay(static_cast<uint16_t>(b & 0xFF));
}

// Past the end of the coded data the missing bits read as zeros; callers bound
// how many bytes they decode.
uint8_t TPRCompress::NextCodedByte() {
    uint8_t in = 0;
    if (CodedStream->ReadBytes(&in, 1) != 1) {
        in = 0;
    }
    return in;
}

void TPRCompress::DecodeByte(uint8_t& b) {
    uint16_t node = 0;
    do {
        if (BitIndex == 7) {
            InputBits = NextCodedByte();
            BitIndex = 0;
        } else {
            ++BitIndex;
        }
        node = (InputBits & BitMask[BitIndex]) != 0 ? RightChild[node] : LeftChild[node];
    } while (node < kFirstLeaf);
    // Leaf 512 belongs to no byte; a damaged body may reach it and gives 0.
    const uint16_t s = static_cast<uint16_t>(node - kFirstLeaf);
    SemiSplay(s);
    b = static_cast<uint8_t>(s);
}

void TPRCompress::Finish() {
    if (Encoding && !Finished && BitIndex != 0) {
        PutCodedByte();
    }
    Finished = true;
}

}  // namespace pelagon
