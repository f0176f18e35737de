#include "page_store/pr_compress.h"

namespace pelagon {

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
        Children[i][0] = static_cast<uint16_t>(2 * i + 1);
        Children[i][1] = static_cast<uint16_t>(2 * i + 2);
    }
}

// Climbs two levels per pass: the node trades places with its parent's
// sibling, and the walk goes on from the old grandparent. A pass changes
// only the parents of the two nodes it moves, so the rest of the path found
// by the code walk stays valid, and no pass waits on the loads of the one
// before it.
inline void TPRCompress::SemiSplay(const uint16_t* up, const uint8_t* sideUp, int depth) {
    for (int j = 0; j + 2 <= depth; j += 2) {
        const uint16_t a = up[j];
        const uint16_t c = up[j + 1];
        const uint16_t d = up[j + 2];
        // a takes the place of c's sibling b under d; b takes a's under c.
        const int siblingSide = sideUp[j + 1] ^ 1;
        const uint16_t b = Children[d][siblingSide];
        Children[d][siblingSide] = a;
        Children[c][sideUp[j]] = b;
        ParentNode[a] = static_cast<uint8_t>(d);
        ParentNode[b] = static_cast<uint8_t>(c);
    }
}

// A coded byte that does not reach the stream (a full disk) would leave a
// corrupt page behind an append that looked successful: write it exactly.
void TPRCompress::PutCodedByte() {
    const uint8_t out = static_cast<uint8_t>(OutputBits & 0xFF);
    CodedStream->WriteBuffer(&out, 1);
}

void TPRCompress::EncodeByte(uint16_t b) {
    uint16_t up[kMaxDepth + 1];
    uint8_t sideUp[kMaxDepth];
    int depth = 0;
    up[0] = static_cast<uint16_t>((b & 0xFF) + kFirstLeaf);
    while (up[depth] != 0) {
        const uint16_t parent = ParentNode[up[depth]];
        sideUp[depth] = Children[parent][1] == up[depth] ? 1 : 0;
        up[++depth] = parent;
    }
    // Root end first; bits fill each coded byte from bit 0 upward.
    for (int j = depth - 1; j >= 0; --j) {
        OutputBits = static_cast<uint16_t>(OutputBits | (sideUp[j] << BitIndex));
        if (BitIndex == 7) {
            PutCodedByte();
            BitIndex = 0;
            OutputBits = 0;
        } else {
            ++BitIndex;
        }
    }
    SemiSplay(up, sideUp, depth);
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
    // The path is stored from the top of the arrays down, so that it reads
    // upward from the leaf as SemiSplay wants it.
    uint16_t nodes[kMaxDepth + 1];
    uint8_t sides[kMaxDepth + 1];
    int at = kMaxDepth;
    uint16_t node = 0;
    nodes[at] = 0;
    // Locals: the stream call must not make the loop reload them.
    unsigned bitIndex = BitIndex;
    unsigned inputBits = InputBits;
    do {
        if (bitIndex == 7) {
            inputBits = NextCodedByte();
            bitIndex = 0;
        } else {
            ++bitIndex;
        }
        const unsigned bit = (inputBits >> bitIndex) & 1;
        node = Children[node][bit];
        --at;
        nodes[at] = node;
        sides[at] = static_cast<uint8_t>(bit);
    } while (node < kFirstLeaf);
    BitIndex = static_cast<uint8_t>(bitIndex);
    InputBits = static_cast<uint16_t>(inputBits);
    SemiSplay(&nodes[at], &sides[at], kMaxDepth - at);
    // Leaf 512 belongs to no byte; a damaged body may reach it and gives 0.
    b = static_cast<uint8_t>(node - kFirstLeaf);
}

void TPRCompress::Finish() {
    if (Encoding && !Finished && BitIndex != 0) {
        PutCodedByte();
    }
    Finished = true;
}

}  // namespace pelagon
