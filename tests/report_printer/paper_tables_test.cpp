/*
 * Checks the paper and bin tables against fixed values, from sizes to dimensions and between
 * enumerators and numeric codes in both directions. Lookups from a code return an empty optional
 * for an unknown code, while lookups from an enumerator throw ERangeError when it has no entry.
 * The cases sit mostly at the edges of the valid ranges, where an index slip would show.
 */
#include "report_printer/paper_tables.h"

#include <gtest/gtest.h>

#include "platform/errors.h"

namespace pelagon {
namespace {

struct Tenths {
    TPRPaperSize Size;
    int32_t Width;
    int32_t Length;
};

// Every row, as the settings read it in tenths of a millimetre.
TEST(PaperTablesTest, EveryRowInTenthsOfAMillimetre) {
    const Tenths rows[] = {
        {Letter, 2159, 2794},    {LetterSmall, 2159, 2794}, {Tabloid, 2794, 4318},
        {Ledger, 4318, 2794},    {Legal, 2159, 3556},       {Statement, 1397, 2159},
        {Executive, 1905, 2540}, {A3, 2970, 4200},          {A4, 2100, 2970},
        {A4Small, 2100, 2970},   {A5, 1480, 2100},          {B4, 2500, 3540},
        {B5, 1820, 2570},        {Folio, 2159, 3302},       {Quarto, 2150, 2750},
        {pr10X14, 2540, 3556},   {pr11X17, 2794, 4318},     {Note, 2159, 2790},
        {Env9, 984, 2254},       {Env10, 1048, 2413},       {Env11, 1143, 2635},
        {Env12, 1016, 2794},     {Env14, 1270, 2921},       {CSheet, 1000, 1000},
        {DSheet, 1000, 1000},    {ESheet, 1000, 1000},
    };
    // Stops before the loop if the table gains or loses a row, so a new size cannot go in without
    // its expected dimensions here.
    ASSERT_EQ(std::size(rows), PaperDimensions.size());
    for (const Tenths& r : rows) {
        EXPECT_EQ(PaperWidthTenthsMm(r.Size), r.Width) << int(r.Size);
        EXPECT_EQ(PaperLengthTenthsMm(r.Size), r.Length) << int(r.Size);
    }
}

TEST(PaperTablesTest, SharedAndExchangedRows) {
    const auto same = [](TPRPaperSize a, TPRPaperSize b) {
        return PaperRowOf(a).Width == PaperRowOf(b).Width &&
               PaperRowOf(a).Length == PaperRowOf(b).Length;
    };
    EXPECT_TRUE(same(Letter, LetterSmall));
    EXPECT_TRUE(same(A4, A4Small));
    EXPECT_TRUE(same(Tabloid, pr11X17));
    EXPECT_TRUE(same(CSheet, DSheet));
    EXPECT_TRUE(same(DSheet, ESheet));
    // The two share their width and differ by only 0.4 mm in length, 2794 against 2790 tenths, so
    // they must not be merged.
    EXPECT_FALSE(same(Letter, Note));
    // Ledger is Tabloid turned on its side: 4318 x 2794 against 2794 x 4318.
    EXPECT_EQ(PaperRowOf(Ledger).Width, PaperRowOf(Tabloid).Length);
    EXPECT_EQ(PaperRowOf(Ledger).Length, PaperRowOf(Tabloid).Width);
}

TEST(PaperTablesTest, SizesWithoutARowAreRefused) {
    // Default and Custom are valid enumerators but carry no dimensions, so callers must test
    // HasPaperRow or expect the exception.
    EXPECT_FALSE(HasPaperRow(Default));
    EXPECT_FALSE(HasPaperRow(Custom));
    EXPECT_TRUE(HasPaperRow(Letter));
    EXPECT_TRUE(HasPaperRow(ESheet));
    EXPECT_THROW(PaperRowOf(Default), ERangeError);
    EXPECT_THROW(PaperRowOf(Custom), ERangeError);
    // The cast makes a value outside the enumeration, which must be refused before it is used as
    // an index.
    EXPECT_THROW(PaperWidthTenthsMm(static_cast<TPRPaperSize>(200)), ERangeError);
}

TEST(PaperTablesTest, PaperOfCode) {
    // Codes 1 to 26 name sizes with a row, while 0 and 256 stand for Default and Custom. The codes
    // 27, 255 and 257 test the gap between them and the far side; -1 and 32767 lie well outside.
    const struct {
        int32_t Code;
        std::optional<TPRPaperSize> Size;
    } cases[] = {
        {0, Default},        {1, Letter},         {9, A4},
        {26, ESheet},        {256, Custom},       {27, std::nullopt},
        {255, std::nullopt}, {257, std::nullopt}, {32767, std::nullopt},
        {-1, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PaperSizeOfCode(c.Code), c.Size) << c.Code;
    }
}

TEST(PaperTablesTest, BinOfCode) {
    // The codes have a gap: 11 and 14 are bins, but 12 and 13 between them are not, so a plain
    // range check would accept too much.
    const struct {
        int32_t Code;
        std::optional<TPRBin> Bin;
    } cases[] = {
        {1, First},         {2, Lower},          {7, Auto},          {11, LargeCapacity},
        {14, Cassette},     {0, std::nullopt},   {12, std::nullopt}, {13, std::nullopt},
        {15, std::nullopt}, {256, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BinOfCode(c.Code), c.Bin) << c.Code;
    }
}

TEST(PaperTablesTest, CodesOfSizesAndBins) {
    EXPECT_EQ(PaperCodeOf(Default), 0);
    EXPECT_EQ(PaperCodeOf(A4), 9);
    EXPECT_EQ(PaperCodeOf(ESheet), 26);
    EXPECT_EQ(PaperCodeOf(Custom), 256);
    // First and Upper share code 1, as Last and Cassette share 14, so a code does not tell which
    // of the two names was used.
    EXPECT_EQ(BinCodeOf(First), 1);
    EXPECT_EQ(BinCodeOf(Upper), 1);
    EXPECT_EQ(BinCodeOf(Cassette), 14);
    EXPECT_EQ(BinCodeOf(Last), 14);
    EXPECT_EQ(BinCodeOf(Auto), 7);
    EXPECT_THROW(PaperCodeOf(static_cast<TPRPaperSize>(28)), ERangeError);
    // The cast takes an enumerator position, not a code: position 14 is refused although 14 is the
    // code of Cassette.
    EXPECT_THROW(BinCodeOf(static_cast<TPRBin>(14)), ERangeError);
}

}  // namespace
}  // namespace pelagon
