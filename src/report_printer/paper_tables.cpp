/*
 * Looks up paper sizes and bins in the header's tables, forwards to dimensions and driver codes
 * and backwards from a code to an ordinal. Both dimension functions go through PaperRowOf and
 * share its range check. A forward lookup without an entry throws ERangeError, while a reverse
 * lookup without a match returns an empty optional.
 */
#include "report_printer/paper_tables.h"

#include <cmath>

#include "platform/errors.h"

namespace pelagon {

namespace {

int32_t RoundTenths(long double millimetres) {
    return static_cast<int32_t>(std::nearbyint(millimetres * 10.0L));
}

}  // namespace

bool HasPaperRow(TPRPaperSize size) {
    return size >= Letter && size <= ESheet;
}

const PaperRow& PaperRowOf(TPRPaperSize size) {
    if (!HasPaperRow(size)) {
        throw ERangeError();
    }
    // Letter has ordinal 1 and sits in row 0; Default would index before the table.
    return PaperDimensions[size - 1];
}

int32_t PaperWidthTenthsMm(TPRPaperSize size) {
    return RoundTenths(PaperRowOf(size).Width);
}

int32_t PaperLengthTenthsMm(TPRPaperSize size) {
    return RoundTenths(PaperRowOf(size).Length);
}

int16_t PaperCodeOf(TPRPaperSize size) {
    if (size >= kPaperSizeCount) {
        throw ERangeError();
    }
    return static_cast<int16_t>(PaperCodes[size]);
}

int16_t BinCodeOf(TPRBin bin) {
    if (bin >= kBinCount) {
        throw ERangeError();
    }
    return static_cast<int16_t>(BinCodes[bin]);
}

std::optional<TPRPaperSize> PaperSizeOfCode(int32_t code) {
    for (int i = 0; i < kPaperSizeCount; ++i) {
        if (PaperCodes[i] == code) {
            return static_cast<TPRPaperSize>(i);
        }
    }
    return std::nullopt;
}

// Two codes occur twice and the lowest ordinal wins: 1 gives First, not Upper, and 14 gives
// Cassette, not Last.
std::optional<TPRBin> BinOfCode(int32_t code) {
    for (int i = 0; i < kBinCount; ++i) {
        if (BinCodes[i] == code) {
            return static_cast<TPRBin>(i);
        }
    }
    return std::nullopt;
}

}  // namespace pelagon
