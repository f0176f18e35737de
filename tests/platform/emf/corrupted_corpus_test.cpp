// The deliberately damaged files of the shared corpus: each either fails to
// load with the metafile error or plays to its end. Run under the sanitizers
// too, so that any read outside a file's bytes shows.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "../emf_support/emf_test_support.h"
#include "platform/errors.h"
#include "platform/metafile/metafile.h"

namespace pelagon::emf::testing {
namespace {

std::vector<std::string> CorruptedFiles() {
    const QDir dir(QStringLiteral(PELAGON_SHARED_DIR "/emf-corpus/files/corrupted"));
    std::vector<std::string> files;
    for (const QString& name : dir.entryList({QStringLiteral("*.emf")}, QDir::Files, QDir::Name)) {
        files.push_back(dir.filePath(name).toStdString());
    }
    return files;
}

class CorruptedFile : public ::testing::TestWithParam<std::string> {};

TEST_P(CorruptedFile, FailsCleanlyOrPlays) {
    QFile file(QString::fromStdString(GetParam()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray all = file.readAll();
    std::vector<uint8_t> bytes(all.begin(), all.end());
    TMetafile picture;
    try {
        picture.LoadFromBytes(bytes);
    } catch (const EInvalidGraphic& e) {
        EXPECT_STREQ(e.what(), "Metafile is not valid");
        return;
    }
    // Plays on the bytes as loaded (cut to nBytes), and on the raw file too.
    EmfPlaybackResult result;
    Render(picture.Bytes(), 160, 120, &result);
    EXPECT_TRUE(result.HeaderValid);
    Render(bytes, 160, 120, &result);
    EXPECT_TRUE(result.HeaderValid);
}

INSTANTIATE_TEST_SUITE_P(
    Corpus, CorruptedFile, ::testing::ValuesIn(CorruptedFiles()), [](const auto& info) {
        std::string name =
            QFileInfo(QString::fromStdString(info.param)).completeBaseName().toStdString();
        for (char& c : name) {
            if (!isalnum(static_cast<unsigned char>(c))) {
                c = '_';
            }
        }
        return name;
    });

TEST(CorruptedCorpus, IsPresent) {
    EXPECT_EQ(CorruptedFiles().size(), 21u);
}

}  // namespace
}  // namespace pelagon::emf::testing
