// Every non-corrupted file of the shared corpus, played at its reference's
// size and compared with the trusted references on reduced grey images.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTextStream>
#include <map>
#include <string>
#include <vector>

#include "../emf_support/emf_test_support.h"
#include "../emf_support/image_compare.h"

namespace pelagon::emf::testing {
namespace {

const QString kCorpus = QStringLiteral(PELAGON_SHARED_DIR "/emf-corpus");

// ReadManifest fills this as an aggregate, by position, so the order of the fields matters.
struct TCorpusFile {
    std::string Group;
    std::string File;
    int RefWidth = 0;
    int RefHeight = 0;
    bool Trusted = false;
    // The path below the corpus's files directory, and also the key looked up in KnownDifferences.
    std::string Name() const { return Group + "/" + File; }
};

// gtest finds this by argument-dependent lookup and prints the name in place of the object's raw
// bytes.
void PrintTo(const TCorpusFile& f, std::ostream* os) {
    *os << f.Name();
}

// A manifest that can't be opened gives an empty list, and with it no corpus cases.
std::vector<TCorpusFile> ReadManifest() {
    std::vector<TCorpusFile> files;
    QFile manifest(kCorpus + "/manifest.tsv");
    if (!manifest.open(QIODevice::ReadOnly)) {
        return files;
    }
    QTextStream in(&manifest);
    const QStringList header = in.readLine().split('\t');
    // Columns are found by their header names, so the manifest may reorder them or gain others.
    // The five names asked for here must be present.
    const auto column = [&header](const char* name) { return header.indexOf(QLatin1String(name)); };
    const int group = column("group"), file = column("file"), w = column("ref_w_px"),
              h = column("ref_h_px"), trusted = column("trusted");
    while (!in.atEnd()) {
        const QStringList f = in.readLine().split('\t');
        // Blank and short lines are passed over, which keeps the column indexes below within
        // range.
        if (f.size() < header.size()) {
            continue;
        }
        files.push_back(TCorpusFile{f[group].toStdString(), f[file].toStdString(), f[w].toInt(),
                                    f[h].toInt(), f[trusted] == "yes"});
    }
    return files;
}

// Trusted references our rendering is known to differ from, and why.
const std::map<std::string, std::string>& KnownDifferences() {
    // Pens thinner than a pixel on the target are drawn one pixel wide, as GDI
    // draws them; the reference draws them as faint antialiased hairlines.
    static const char* kHairlines =
        "pens under a pixel wide drawn one pixel wide, as GDI does; the reference draws "
        "faint hairlines";
    // Keys are spelled as Name() builds them. An entry waives only the score: the file must still
    // play, and its reference must still load and match in size.
    static const std::map<std::string, std::string> known = {
        {"office/test-025.emf", kHairlines},
        {"office/test-026.emf", kHairlines},
        {"office/test-028.emf", kHairlines},
        {"ea/EA-test-file-101.emf", kHairlines},
        {"ea/EA-test-file-102.emf", kHairlines},
        {"office/test-124.emf",
         "a small picture (157 x 111) of one star: its aliased one-pixel outline is lighter "
         "than the reference's antialiased one"},
    };
    return known;
}

// An unreadable file and an empty one both come back as an empty vector, which the test rejects
// before playing.
std::vector<uint8_t> ReadBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray all = f.readAll();
    return std::vector<uint8_t>(all.begin(), all.end());
}

class CorpusTest : public ::testing::TestWithParam<TCorpusFile> {};

TEST_P(CorpusTest, PlaysAndMatchesTheTrustedReference) {
    const TCorpusFile& c = GetParam();
    const std::vector<uint8_t> bytes =
        ReadBytes(kCorpus + "/files/" + QString::fromStdString(c.Name()));
    ASSERT_FALSE(bytes.empty());
    EmfPlaybackResult result;
    // Playing at the reference's own size makes the two images comparable pixel for pixel, with no
    // rescaling of either.
    const QImage ours = Render(bytes, c.RefWidth, c.RefHeight, &result);
    EXPECT_TRUE(result.HeaderValid);
    EXPECT_FALSE(result.LimitReached);
    // Dropping four characters removes the ".emf" extension, so group/test.emf is compared with
    // ref/group/test.png.
    const QString refPath = kCorpus + "/ref/" + QString::fromStdString(c.Group) + "/" +
                            QString::fromStdString(c.File).chopped(4) + ".png";
    // The dump comes before the reference is loaded, so our picture is written even when the
    // reference is missing or of another size. The group's directory is made first because saving
    // an image doesn't create it.
    if (const char* dump = std::getenv("PELAGON_EMF_DUMP")) {
        QDir().mkpath(QString::fromUtf8(dump) + "/" + QString::fromStdString(c.Group));
        ours.save(QString::fromUtf8(dump) + "/" + QString::fromStdString(c.Name()).chopped(4) +
                  ".png");
    }
    const QImage ref(refPath);
    ASSERT_FALSE(ref.isNull());
    ASSERT_EQ(ref.size(), ours.size());
    const double score = NormalisedDifference(Reduce(ours), Reduce(ref));
    // The score is recorded before the trust check, so untrusted files report one too, although it
    // can't fail them.
    RecordProperty("nrmse", std::to_string(score));
    if (!c.Trusted) {
        return;
    }
    const auto known = KnownDifferences().find(c.Name());
    if (known != KnownDifferences().end()) {
        // The skip comes after scoring so that its message can show how large the known difference
        // is now.
        GTEST_SKIP() << "known difference: " << known->second << " (score " << score << ")";
    }
    EXPECT_LT(score, 0.25) << c.Name();
}

// Untrusted files stay in the list: they are still played and checked for a valid header and for
// limits.
std::vector<TCorpusFile> PlayableFiles() {
    std::vector<TCorpusFile> files;
    for (const TCorpusFile& f : ReadManifest()) {
        if (f.Group != "corrupted") {
            files.push_back(f);
        }
    }
    return files;
}

std::string NameOf(const ::testing::TestParamInfo<TCorpusFile>& info) {
    std::string name =
        info.param.Group + "_" + info.param.File.substr(0, info.param.File.size() - 4);
    // gtest accepts only letters, digits and underscores in parameter names, and they must be
    // unique. Thus office/test-025.emf becomes office_test_025, and two files differing only in
    // punctuation would clash. The cast matters because isalnum is undefined for negative values.
    for (char& ch : name) {
        if (!isalnum(static_cast<unsigned char>(ch))) {
            ch = '_';
        }
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusTest, ::testing::ValuesIn(PlayableFiles()), NameOf);

}  // namespace
}  // namespace pelagon::emf::testing
