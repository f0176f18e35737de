// ETO_GLYPH_INDEX text: ids of a face in the standard glyph order drawn with its
// Liberation substitute, ids of the installed face used as they are, ids of an
// unknown order left blank.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFont>
#include <QRawFont>
#include <map>

#include "fidelity_support.h"
#include "platform/emf/emf_glyph_index.h"

namespace pelagon::emf::testing {
namespace {

QImage DrawRun(const QString& face, const std::vector<uint16_t>& units, uint32_t options) {
    TEmfBuilder b(200, 60);
    TransparentBlackText(b);
    CreateAndSelectFont(b, 1, TFontSpec{face, -30});
    TextOut(b, TTextSpec{10, 10, units, options, {}, {}});
    return Render(b.Finish(), 200, 60);
}

struct TGlyphCase {
    const char* Face;
    std::vector<uint16_t> Ids;  // in the standard order
    const char16_t* Text;       // what they stand for
};

void PrintTo(const TGlyphCase& c, std::ostream* os) {
    *os << c.Face << " " << QString::fromUtf16(c.Text).toStdString();
}

class StandardOrderIds : public ::testing::TestWithParam<TGlyphCase> {};

TEST_P(StandardOrderIds, DrawTheSameGlyphsAsTheirCharacters) {
    const TGlyphCase& c = GetParam();
    const QImage byIds = DrawRun(c.Face, c.Ids, ETO_GLYPH_INDEX);
    const QImage byChars = DrawRun(c.Face, Units(QString::fromUtf16(c.Text)), 0);
    EXPECT_FALSE(InkBounds(byChars).isNull());
    EXPECT_TRUE(byIds == byChars);
}

INSTANTIATE_TEST_SUITE_P(
    Faces, StandardOrderIds,
    ::testing::Values(
        // Up to glyph 97 Liberation keeps the order, so these would pass unmapped too.
        TGlyphCase{"Arial", {43, 72, 79, 79, 82, 15}, u"Hello,"},
        // From 98 on Liberation follows Unicode order instead.
        TGlyphCase{"Arial", {98, 99, 100, 112, 137, 140}, u"ÄÅÇéß™"},
        TGlyphCase{"Times New Roman", {144, 171, 175, 179, 192}, u"Æ…Õ—ﬁ"},
        TGlyphCase{"Courier New", {139, 211, 215, 249, 257}, u"©Òığđ"}));

TEST(GlyphIndexes, OfTheInstalledFaceAreItsOwn) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(30);
    const QRawFont raw = QRawFont::fromFont(font);
    ASSERT_EQ(raw.familyName(), QStringLiteral("DejaVu Sans"));
    std::vector<uint16_t> ids;
    for (quint32 g : raw.glyphIndexesForString(QStringLiteral("Ωµx"))) {
        ids.push_back(static_cast<uint16_t>(g));
    }
    EXPECT_TRUE(DrawRun("DejaVu Sans", ids, ETO_GLYPH_INDEX) ==
                DrawRun("DejaVu Sans", Units(QStringLiteral("Ωµx")), 0));
}

TEST(GlyphIndexes, OfAnUnknownOrderOrPastTheStandardOrderAreLeftBlank) {
    // A Hebrew face that is not installed: its ids say nothing about the substitute's glyphs.
    EXPECT_TRUE(InkBounds(DrawRun("David", {167, 159, 166, 179}, ETO_GLYPH_INDEX)).isNull());
    // Arial's glyphs past the standard order (Hebrew among them) are not known either.
    EXPECT_TRUE(InkBounds(DrawRun("Arial", {672, 673, 0xFFFF}, ETO_GLYPH_INDEX)).isNull());
    // Known ids beside them are still drawn, each at its own place.
    const QImage mixed = DrawRun("Arial", {672, 43, 0xFFFF}, ETO_GLYPH_INDEX);
    EXPECT_FALSE(InkBounds(mixed).isNull());
}

// The standard order by glyph name, as a 'post' table of format 2 numbers them.
const char* const kStandardNames[258] = {
    ".notdef",
    ".null",
    "nonmarkingreturn",
    "space",
    "exclam",
    "quotedbl",
    "numbersign",
    "dollar",
    "percent",
    "ampersand",
    "quotesingle",
    "parenleft",
    "parenright",
    "asterisk",
    "plus",
    "comma",
    "hyphen",
    "period",
    "slash",
    "zero",
    "one",
    "two",
    "three",
    "four",
    "five",
    "six",
    "seven",
    "eight",
    "nine",
    "colon",
    "semicolon",
    "less",
    "equal",
    "greater",
    "question",
    "at",
    "A",
    "B",
    "C",
    "D",
    "E",
    "F",
    "G",
    "H",
    "I",
    "J",
    "K",
    "L",
    "M",
    "N",
    "O",
    "P",
    "Q",
    "R",
    "S",
    "T",
    "U",
    "V",
    "W",
    "X",
    "Y",
    "Z",
    "bracketleft",
    "backslash",
    "bracketright",
    "asciicircum",
    "underscore",
    "grave",
    "a",
    "b",
    "c",
    "d",
    "e",
    "f",
    "g",
    "h",
    "i",
    "j",
    "k",
    "l",
    "m",
    "n",
    "o",
    "p",
    "q",
    "r",
    "s",
    "t",
    "u",
    "v",
    "w",
    "x",
    "y",
    "z",
    "braceleft",
    "bar",
    "braceright",
    "asciitilde",
    "Adieresis",
    "Aring",
    "Ccedilla",
    "Eacute",
    "Ntilde",
    "Odieresis",
    "Udieresis",
    "aacute",
    "agrave",
    "acircumflex",
    "adieresis",
    "atilde",
    "aring",
    "ccedilla",
    "eacute",
    "egrave",
    "ecircumflex",
    "edieresis",
    "iacute",
    "igrave",
    "icircumflex",
    "idieresis",
    "ntilde",
    "oacute",
    "ograve",
    "ocircumflex",
    "odieresis",
    "otilde",
    "uacute",
    "ugrave",
    "ucircumflex",
    "udieresis",
    "dagger",
    "degree",
    "cent",
    "sterling",
    "section",
    "bullet",
    "paragraph",
    "germandbls",
    "registered",
    "copyright",
    "trademark",
    "acute",
    "dieresis",
    "notequal",
    "AE",
    "Oslash",
    "infinity",
    "plusminus",
    "lessequal",
    "greaterequal",
    "yen",
    "mu",
    "partialdiff",
    "summation",
    "product",
    "pi",
    "integral",
    "ordfeminine",
    "ordmasculine",
    "Omega",
    "ae",
    "oslash",
    "questiondown",
    "exclamdown",
    "logicalnot",
    "radical",
    "florin",
    "approxequal",
    "Delta",
    "guillemotleft",
    "guillemotright",
    "ellipsis",
    "nonbreakingspace",
    "Agrave",
    "Atilde",
    "Otilde",
    "OE",
    "oe",
    "endash",
    "emdash",
    "quotedblleft",
    "quotedblright",
    "quoteleft",
    "quoteright",
    "divide",
    "lozenge",
    "ydieresis",
    "Ydieresis",
    "fraction",
    "currency",
    "guilsinglleft",
    "guilsinglright",
    "fi",
    "fl",
    "daggerdbl",
    "periodcentered",
    "quotesinglbase",
    "quotedblbase",
    "perthousand",
    "Acircumflex",
    "Ecircumflex",
    "Aacute",
    "Edieresis",
    "Egrave",
    "Iacute",
    "Icircumflex",
    "Idieresis",
    "Igrave",
    "Oacute",
    "Ocircumflex",
    "apple",
    "Ograve",
    "Uacute",
    "Ucircumflex",
    "Ugrave",
    "dotlessi",
    "circumflex",
    "tilde",
    "macron",
    "breve",
    "dotaccent",
    "ring",
    "cedilla",
    "hungarumlaut",
    "ogonek",
    "caron",
    "Lslash",
    "lslash",
    "Scaron",
    "scaron",
    "Zcaron",
    "zcaron",
    "brokenbar",
    "Eth",
    "eth",
    "Yacute",
    "yacute",
    "Thorn",
    "thorn",
    "minus",
    "multiply",
    "onesuperior",
    "twosuperior",
    "threesuperior",
    "onehalf",
    "onequarter",
    "threequarters",
    "franc",
    "Gbreve",
    "gbreve",
    "Idotaccent",
    "Scedilla",
    "scedilla",
    "Cacute",
    "cacute",
    "Ccaron",
    "ccaron",
    "dcroat",
};

uint16_t Be16(const QByteArray& d, qsizetype at) {
    return static_cast<uint16_t>((static_cast<uint8_t>(d[at]) << 8) |
                                 static_cast<uint8_t>(d[at + 1]));
}

// Glyph names of a format 2 'post' table; empty for any other format.
std::vector<std::string> PostNames(const QByteArray& post) {
    std::vector<std::string> names;
    if (post.size() < 34 || Be16(post, 0) != 2 || Be16(post, 2) != 0) {
        return names;
    }
    const uint16_t count = Be16(post, 32);
    std::vector<std::string> extra;
    for (qsizetype at = 34 + 2 * qsizetype{count}; at < post.size();) {
        const int length = static_cast<uint8_t>(post[at]);
        extra.push_back(post.mid(at + 1, length).toStdString());
        at += 1 + length;
    }
    for (uint16_t i = 0; i < count; ++i) {
        const uint16_t index = Be16(post, 34 + 2 * i);
        names.push_back(index < 258 ? kStandardNames[index]
                                    : (index - 258u < extra.size() ? extra[index - 258] : ""));
    }
    return names;
}

TEST(GlyphIndexes, MapToTheSubstituteGlyphOfTheSameName) {
    // Every id whose standard name the substitute also uses must land on that glyph.
    for (const char* family : {"Liberation Sans", "Liberation Serif", "Liberation Mono"}) {
        QFont font(QString::fromLatin1(family));
        font.setPixelSize(20);
        const QRawFont raw = QRawFont::fromFont(font);
        ASSERT_EQ(raw.familyName(), QString::fromLatin1(family));
        const std::vector<std::string> names = PostNames(raw.fontTable("post"));
        ASSERT_GT(names.size(), 258u) << family;
        std::map<std::string, quint32> byName;
        for (size_t g = 0; g < names.size(); ++g) {
            byName.emplace(names[g], static_cast<quint32>(g));
        }
        QString ids;
        for (char16_t id = 3; id < 258; ++id) {
            ids.append(QChar(id));
        }
        const TGlyphIndexRun run = MapGlyphIndexes(QStringLiteral("Arial"), raw, ids);
        int checked = 0;
        for (char16_t id = 3; id < 258; ++id) {
            // Liberation gives "mu" and "Delta" to the Greek letters; in the standard
            // order they are the micro and increment signs, which look the same.
            const auto named = byName.find(kStandardNames[id]);
            if (named != byName.end() && id != 151 && id != 168) {
                EXPECT_EQ(run.Glyphs[id - 3], named->second) << family << " id " << int{id};
                ++checked;
            }
        }
        EXPECT_GT(checked, 230) << family;
    }
}

}  // namespace
}  // namespace pelagon::emf::testing
