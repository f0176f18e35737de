#pragma once
// The page coder: an adaptive prefix code held in a binary tree that is
// semi-splayed after every byte. Encoder and decoder adapt in the same way and
// so stay in step without any table in the data. One object codes one page
// body in one direction.
#include <cstdint>

#include "platform/streams/stream.h"

namespace pelagon {

class TPRCompress {
public:
    static constexpr int kInnerNodes = 256;
    static constexpr int kNodes = 513;  // 256 inner nodes, 257 leaves
    static constexpr uint16_t kFirstLeaf = 256;

    // The stream is borrowed and must outlive the coder. An encoder writes
    // nothing before its first coded byte fills.
    TPRCompress(TStream& stream, bool encoding);
    // Writes nothing: an encoder's last byte is written by Finish.
    ~TPRCompress() = default;
    TPRCompress(const TPRCompress&) = delete;
    TPRCompress& operator=(const TPRCompress&) = delete;

    // Writes the code of b (0..255), one single-byte write per filled byte.
    void EncodeByte(uint16_t b);
    // Reads one code, one single-byte read per new coded byte.
    void DecodeByte(uint8_t& b);
    // Completes an encoder's body: writes the partly filled last byte, if
    // any (its unused high bits are 0). Does nothing for a decoder or when
    // called again. This is the coder's end of life; call it before the
    // object goes away whenever the body is to be complete.
    void Finish();

private:
    void ResetTree();
    // The longest path: it passes each inner node at most once.
    static constexpr int kMaxDepth = kInnerNodes;
    // Semi-splays for the leaf up[0], given its path up to the root
    // up[depth] and the side (1: right) of each up[j] under up[j + 1].
    void SemiSplay(const uint16_t* up, const uint8_t* sideUp, int depth);
    uint8_t NextCodedByte();
    void PutCodedByte();

    uint8_t BitIndex = 0;
    bool Encoding = false;
    bool Finished = false;
    uint16_t InputBits = 0;
    // Children[i][0] is the left child of inner node i, Children[i][1] its
    // right child: a code bit indexes it directly, without a branch.
    uint16_t Children[kInnerNodes][2];
    uint16_t OutputBits = 0;
    TStream* CodedStream;
    uint8_t ParentNode[kNodes];
};

}  // namespace pelagon
