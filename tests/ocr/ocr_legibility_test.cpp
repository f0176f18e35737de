// Every text-bearing page of the shared corpus with a trusted reference, played
// at the reference's size and read back with tesseract: our rendering must score
// recall and placement at least as high as the reference image does, less 0.02.
// Pages that fall short are listed with their reason.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <cctype>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "../platform/emf_support/emf_test_support.h"

namespace pelagon::emf::testing {
namespace {

const QString kShared = QStringLiteral(PELAGON_SHARED_DIR);
const QString kCorpus = kShared + "/emf-corpus";
constexpr double kSlack = 0.02;
// The standard glyph order puts glyph g at character g + 29 for ASCII.
constexpr int kStandardGlyphOffset = 29;

struct TPage {
    std::string Group;
    std::string File;
    int Width = 0;
    int Height = 0;
    std::string Name() const { return Group + "/" + File; }
    QString Stem() const {
        // Drops the last four characters, the length of ".emf": office/test-098.emf becomes
        // office/test-098, to which the test adds ".png" for the reference image.
        return QString::fromStdString(Group + "/" + File.substr(0, File.size() - 4));
    }
};

// gtest finds this by argument-dependent lookup and prints the page's name in its messages instead
// of the raw bytes of the struct.
void PrintTo(const TPage& p, std::ostream* os) {
    *os << p.Name();
}

// Runs while gtest registers the parameterized tests, before any test body, so it cannot assert: a
// manifest that does not open gives an empty list. Rows are kept in manifest order, and only those
// marked trusted "yes" and text "1".
std::vector<TPage> TrustedTextPages() {
    std::vector<TPage> pages;
    QFile manifest(kCorpus + "/manifest.tsv");
    if (!manifest.open(QIODevice::ReadOnly)) {
        return pages;
    }
    QTextStream in(&manifest);
    const QStringList header = in.readLine().split('\t');
    // Columns are found by their header names, so the manifest may reorder them or gain new ones.
    // A missing name gives -1, which must not happen for the six used below.
    const auto column = [&header](const char* name) { return header.indexOf(QLatin1String(name)); };
    const int group = column("group"), file = column("file"), w = column("ref_w_px"),
              h = column("ref_h_px"), trusted = column("trusted"), text = column("text");
    while (!in.atEnd()) {
        const QStringList f = in.readLine().split('\t');
        // The length test must come first: a short or blank row would otherwise be indexed past
        // its end.
        if (f.size() < header.size() || f[trusted] != "yes" || f[text] != "1") {
            continue;
        }
        pages.push_back(
            TPage{f[group].toStdString(), f[file].toStdString(), f[w].toInt(), f[h].toInt()});
    }
    return pages;
}

// Pages where our rendering reads worse than the reference, and why.
const std::map<std::string, std::string>& KnownShortfalls() {
    static const std::string kHairlines =
        "pens under a pixel wide are drawn one pixel wide, as GDI draws them; at this page's "
        "0.128 scale the dotted grid circles and axes run dark through the compass labels "
        "(NORTH, EAST, SOUTH, WEST) and tesseract loses them; the reference's faint "
        "antialiased hairlines leave them readable";
    static const std::string kCrowdedLabels =
        "a scatter chart whose labels the file draws over one another and over the markers; "
        "every label is drawn where its record puts it, and tesseract's count of the crowded "
        "ones moves by two or three words with the shade of the grid lines behind them";
    // Keys must equal TPage::Name(), the group, a slash and the file name. A listed page is still
    // rendered and scored; its entry only turns a shortfall from a failure into a printed note.
    static const std::map<std::string, std::string> known = {
        {"office/test-098.emf",
         "the file's dx advances were rounded at screen resolution (7, 8, 9 px a glyph), "
         "tighter than Arial's own; the glyphs are drawn at their normal width (lfWidth 88 is "
         "Arial's average width) and touch as they do on Windows, and tesseract misreads the "
         "tight capitals beside the axis ticks; the reference narrows every glyph (its lfWidth "
         "fault) and so leaves gaps"},
        {"office/test-031.emf",
         "one word of 7: the bold title's 'Distance' at 10 px with its dx spacing is read as "
         "'stance'; the glyphs are all drawn where the dx puts them"},
        {"office/test-080.emf",
         "one word of 40: a 7-px label beside a bar is misread; the page's text is all drawn "
         "and in place"},
        {"ea/EA-test-file-101.emf",
         "the 7-px labels sit inside boxes whose outlines we draw at the file's pen width, "
         "darker than the reference's, and tesseract reads two words fewer"},
        {"ea/EA-test-file-102.emf",
         "a dual file: EMF+ draws its boxes and connectors antialiased, as its SetAntiAliasMode "
         "asks and GDI+ draws them, and GDI draws the text after GetDC exactly as before; "
         "tesseract reads that text worse beside grey-edged lines (recall 0.66 when the same "
         "page is drawn without antialiasing)"},
        {"office/test-056.emf", kCrowdedLabels},
        {"office/test-069.emf", kCrowdedLabels},
        {"office/test-156.emf", kHairlines},
        {"office/test-157.emf", kHairlines},
        {"office/test-158.emf", kHairlines},
        {"office/test-159.emf", kHairlines + "; it also joins the legend's ranges across their "
                                             "hyphens ('0.51 - 1.80' as one word)"},
    };
    return known;
}

// Recall and Placed are empty when the script failed or printed no such number, which is different
// from a score of 0. Line holds the script's output, or its error text after a failure, for use in
// messages.
struct TScore {
    std::optional<double> Recall;
    std::optional<double> Placed;
    bool GlyphIndex = false;
    QString Line;
};

// Leaves the reading and scoring to the Python script and picks the numbers out of its output. The
// same emf is passed whichever image is scored, so both images are measured against the same text.
TScore Score(const QString& image, const QString& emf, std::optional<int> glyphOffset) {
    QStringList args = {kShared + "/tools/ocr_score.py", image, emf, "--place"};
    if (glyphOffset) {
        args << "--glyph-offset" << QString::number(*glyphOffset);
    }
    QProcess process;
    process.start(QStringLiteral("python3"), args);
    TScore score;
    // Allows two minutes. The exit code is looked at only once the process has finished, and on
    // failure both numbers stay empty.
    if (!process.waitForFinished(120000) || process.exitCode() != 0) {
        score.Line = QString::fromUtf8(process.readAllStandardError());
        return score;
    }
    score.Line = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    // Finds a key followed by an equals sign and digits anywhere in the output: "recall=0.95"
    // gives 0.95. A key without a number after it counts as absent.
    const auto value = [&](const char* key) -> std::optional<double> {
        const QRegularExpressionMatch m =
            QRegularExpression(QLatin1String(key) + "=([0-9.]+)").match(score.Line);
        if (!m.hasMatch()) {
            return std::nullopt;
        }
        return m.captured(1).toDouble();
    };
    score.Recall = value("recall");
    score.Placed = value("placed");
    score.GlyphIndex = score.Line.contains(QLatin1String("status=glyph-index"));
    return score;
}

class OcrLegibility : public ::testing::TestWithParam<TPage> {};

TEST_P(OcrLegibility, ReadsAtLeastAsWellAsTheReference) {
    const TPage& page = GetParam();
    const QString emfPath = kCorpus + "/files/" + QString::fromStdString(page.Name());
    const QString refPath = kCorpus + "/ref/" + page.Stem() + ".png";
    QFile file(emfPath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The span only points into bytes, which must therefore stay alive and unchanged until Render
    // returns.
    const std::span<const uint8_t> emf(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                       static_cast<size_t>(bytes.size()));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString ours = dir.filePath(QStringLiteral("ours.png"));
    ASSERT_TRUE(Render(emf, page.Width, page.Height).save(ours));

    std::optional<int> offset;
    TScore ref = Score(refPath, emfPath, offset);
    // The script reports glyph-index for text stored as glyph numbers, and the reference is then
    // scored again with the offset: glyph 36 becomes 36 + 29 = 65, the letter A. The offset stays
    // set for our own image below, so the two scores remain comparable.
    if (ref.GlyphIndex) {
        offset = kStandardGlyphOffset;
        ref = Score(refPath, emfPath, offset);
    }
    // The reference sets the bar; without its recall there is nothing to compare, so the page is
    // skipped before our image is scored.
    if (!ref.Recall) {
        GTEST_SKIP() << "no words to read: " << ref.Line.toStdString();
    }
    const TScore mine = Score(ours, emfPath, offset);
    // All three values are dereferenced below, so a missing one must stop the test here.
    ASSERT_TRUE(mine.Recall && mine.Placed && ref.Placed) << mine.Line.toStdString();
    // Recall and placement are judged apart, and falling short in one is enough. With a reference
    // of 0.95 a score of 0.94 passes and 0.92 does not.
    const bool shortRecall = *mine.Recall < *ref.Recall - kSlack;
    const bool shortPlaced = *mine.Placed < *ref.Placed - kSlack;
    const std::string scores =
        "ours: " + mine.Line.toStdString() + " | reference: " + ref.Line.toStdString();
    const auto known = KnownShortfalls().find(page.Name());
    // Comes before the use of the known list, so a listed page that now reads well enough simply
    // passes.
    if (!shortRecall && !shortPlaced) {
        RecordProperty("scores", scores);
        return;
    }
    // The test still passes here; the scores and the reason go to the output so that the shortfall
    // stays visible in every run.
    if (known != KnownShortfalls().end()) {
        std::cout << "[ shortfall ] " << page.Name() << ": " << scores << "\n  because "
                  << known->second << "\n";
        return;
    }
    ADD_FAILURE() << page.Name() << " reads worse than its reference without a known reason; "
                  << scores;
}

// gtest allows only letters, digits and underscores in these names, and they must be unique:
// office/test-098.emf becomes office_test_098_emf. The cast is needed because isalnum is undefined
// for negative char values.
INSTANTIATE_TEST_SUITE_P(Corpus, OcrLegibility, ::testing::ValuesIn(TrustedTextPages()),
                         [](const ::testing::TestParamInfo<TPage>& info) {
                             std::string name = info.param.Name();
                             for (char& c : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(c))) {
                                     c = '_';
                                 }
                             }
                             return name;
                         });

}  // namespace
}  // namespace pelagon::emf::testing
