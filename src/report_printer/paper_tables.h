#pragma once
// The report printer's paper sizes and bins, and the tables that tie them to the
// driver's device-mode codes and to physical sizes.
#include <array>
#include <cstdint>
#include <optional>

namespace pelagon {

enum TPRPaperSize : uint8_t {
    Default,
    Letter,
    LetterSmall,
    Tabloid,
    Ledger,
    Legal,
    Statement,
    Executive,
    A3,
    A4,
    A4Small,
    A5,
    B4,
    B5,
    Folio,
    Quarto,
    pr10X14,
    pr11X17,
    Note,
    Env9,
    Env10,
    Env11,
    Env12,
    Env14,
    CSheet,
    DSheet,
    ESheet,
    Custom
};

enum TPRBin : uint8_t {
    First,
    Upper,
    Lower,
    Middle,
    Manual,
    Envelope,
    EnvManual,
    Auto,
    Tractor,
    SmallFormat,
    LargeFormat,
    LargeCapacity,
    Cassette,
    Last
};

inline constexpr int kPaperSizeCount = Custom + 1;  // 28
inline constexpr int kBinCount = Last + 1;          // 14

// Width and length in millimetres.
struct PaperRow {
    long double Width;
    long double Length;
};

// Row s - 1 holds paper size s, Letter to ESheet; Default and Custom have no row.
inline constexpr std::array<PaperRow, 26> PaperDimensions = {{
    {215.9L, 279.4L},  // Letter
    {215.9L, 279.4L},  // LetterSmall
    {279.4L, 431.8L},  // Tabloid
    {431.8L, 279.4L},  // Ledger, stored landscape-shaped
    {215.9L, 355.6L},  // Legal
    {139.7L, 215.9L},  // Statement
    {190.5L, 254.0L},  // Executive
    {297.0L, 420.0L},  // A3
    {210.0L, 297.0L},  // A4
    {210.0L, 297.0L},  // A4Small
    {148.0L, 210.0L},  // A5
    {250.0L, 354.0L},  // B4
    {182.0L, 257.0L},  // B5
    {215.9L, 330.2L},  // Folio
    {215.0L, 275.0L},  // Quarto
    {254.0L, 355.6L},  // pr10X14
    {279.4L, 431.8L},  // pr11X17
    {215.9L, 279.0L},  // Note: 279.0, not 279.4
    {98.43L, 225.4L},  // Env9
    {104.8L, 241.3L},  // Env10
    {114.3L, 263.5L},  // Env11
    {101.6L, 279.4L},  // Env12
    {127.0L, 292.1L},  // Env14
    {100.0L, 100.0L},  // CSheet
    {100.0L, 100.0L},  // DSheet
    {100.0L, 100.0L},  // ESheet
}};

// dmPaperSize of each paper size, by ordinal.
inline constexpr std::array<int32_t, kPaperSizeCount> PaperCodes = {
    0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,
    14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 256};

// dmDefaultSource of each bin, by ordinal.
inline constexpr std::array<int32_t, kBinCount> BinCodes = {1, 1, 2, 3,  4,  5,  6,
                                                            7, 8, 9, 10, 11, 14, 14};

// True for Letter to ESheet, the sizes with a PaperDimensions row.
bool HasPaperRow(TPRPaperSize size);
// The size's row; ERangeError for Default, Custom or a value outside the enumeration.
const PaperRow& PaperRowOf(TPRPaperSize size);
// The row's width and length in tenths of a millimetre, rounded halves to even.
int32_t PaperWidthTenthsMm(TPRPaperSize size);
int32_t PaperLengthTenthsMm(TPRPaperSize size);

// The low 16 bits of the table entry, as a device-mode field holds it;
// ERangeError outside the enumeration.
int16_t PaperCodeOf(TPRPaperSize size);
int16_t BinCodeOf(TPRBin bin);

// Reverse lookups: the first ordinal whose entry equals the code, if any.
std::optional<TPRPaperSize> PaperSizeOfCode(int32_t code);
std::optional<TPRBin> BinOfCode(int32_t code);

}  // namespace pelagon
