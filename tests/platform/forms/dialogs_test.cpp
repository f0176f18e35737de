/*
 * Checks file dialogs and message boxes, for the most part without opening a window: a hook
 * receives the request, records it and returns a prepared answer, after which the test looks at
 * both the request and the dialog's resulting state. Two helper functions, for default extensions
 * and for filter strings, are tested directly. The last test installs no hook and runs the real Qt
 * dialog, with a typist object entering the path.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../gui_test_support.h"
#include "platform/forms/file_dialogs.h"
#include "platform/forms/message_box.h"
#include "tests/support/file_dialog_typist.h"

namespace pelagon {
namespace {

// Answers every dialog as told and remembers what it was asked.
class DialogAnswerer {
public:
    // The hook captures this, so the object must stay where it is and outlive the dialogs it
    // answers. The asked vector is declared before previous_, so it exists before the hook that
    // fills it is installed.
    explicit DialogAnswerer(TFileDialogAnswer answer)
        : previous_(SetFileDialogHook([this, answer](const TFileDialogRequest& r) {
              asked.push_back(r);
              return answer;
          })) {}
    // Puts back the hook found at construction; nested answerers must therefore end in reverse
    // order.
    ~DialogAnswerer() { SetFileDialogHook(previous_); }
    std::vector<TFileDialogRequest> asked;

private:
    TFileDialogHook previous_;
};

TEST(FileDialogs, TheHookSeesTheSettingsAndSuppliesTheChoice) {
    DialogAnswerer answer({true, "/tmp/report", 1});
    TSaveDialog dialog(nullptr);
    dialog.SetTitle("Save report");
    dialog.SetFilter("Prepared report file(*.PRP)|*.PRP");
    dialog.SetDefaultExt("PRP");
    ASSERT_TRUE(dialog.Execute());
    ASSERT_EQ(answer.asked.size(), 1u);
    EXPECT_EQ(answer.asked[0].Kind, TFileDialogKind::Save);
    EXPECT_EQ(answer.asked[0].Title, "Save report");
    EXPECT_EQ(answer.asked[0].Filter, "Prepared report file(*.PRP)|*.PRP");
    EXPECT_EQ(answer.asked[0].FilterIndex, 1);
    // The answer had no extension, so the default one was added after the hook returned.
    EXPECT_EQ(dialog.FileName(), "/tmp/report.PRP");
}

TEST(FileDialogs, ACancelledDialogKeepsTheFileName) {
    // The refused answer still carries a name, which must not reach the dialog.
    DialogAnswerer answer({false, "/tmp/other", 0});
    TOpenDialog dialog(nullptr);
    dialog.SetFileName("/tmp/kept.PRP");
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(dialog.FileName(), "/tmp/kept.PRP");
    EXPECT_EQ(answer.asked[0].Kind, TFileDialogKind::Open);
}

TEST(FileDialogs, TheDefaultExtensionGoesOnlyOnANameWithoutOne) {
    struct Case {
        const char* typed;
        const char* ext;
        const char* chosen;
    };
    // An extension in another case or of another kind (.v1) is kept, a dot in a folder name does
    // not count as one, and an empty default adds nothing, not even a dot.
    for (const Case& c :
         {Case{"/tmp/a", "PRP", "/tmp/a.PRP"}, Case{"/tmp/a.prp", "PRP", "/tmp/a.prp"},
          Case{"/tmp/a.v1", "PRP", "/tmp/a.v1"}, Case{"/tmp/dir.d/a", "PRP", "/tmp/dir.d/a.PRP"},
          Case{"/tmp/a", "", "/tmp/a"}}) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(WithDefaultExtension(c.typed, c.ext), c.chosen);
    }
}

// Letters become bracket pairs, so *.a turns into *.[aA], and the semicolon between patterns
// becomes a space. Parentheses already in the description stay, which is why the first result has
// two groups.
TEST(FileDialogs, FilterPairsBecomeQtFiltersThatMatchEitherCase) {
    EXPECT_EQ(QtNameFilters("Prepared report file (*.PRP)|*.PRP"),
              (std::vector<std::string>{"Prepared report file (*.PRP) (*.[pP][rR][pP])"}));
    EXPECT_EQ(QtNameFilters("A|*.a;*.b|B|*.c"),
              (std::vector<std::string>{"A (*.[aA] *.[bB])", "B (*.[cC])"}));
    EXPECT_TRUE(QtNameFilters("").empty());
}

TEST(MessageBoxes, TheHookRecordsAPlainBoxWithTheApplicationTitle) {
    const std::string saved = Application().Title();
    Application().SetTitle("Pelagon");
    test::MessageBoxRecorder boxes;
    MessageBox("File does not exist");
    // Restored before the assertions, because a failing ASSERT leaves the test at once and would
    // pass the changed title on to later tests.
    Application().SetTitle(saved);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].Kind, TMessageBoxKind::Plain);
    EXPECT_EQ(boxes.shown[0].Caption, "Pelagon");
    EXPECT_EQ(boxes.shown[0].Text, "File does not exist");
}

TEST(FileDialogs, TheRealQtOpenDialogTakesATypedPath) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
    const std::string typed = (folder / "pelagon-dialog-test.PRP").string();
    // Must exist before Execute, which returns only when the dialog has been closed.
    testing::TFileDialogTypist typist(typed);
    TOpenDialog dialog(nullptr);
    dialog.SetTitle("Load report");
    dialog.SetFilter("Prepared report file (*.PRP)|*.PRP");
    const bool chosen = dialog.Execute();
    EXPECT_TRUE(typist.Typed());
    EXPECT_EQ(typist.Title(), "Load report");
    EXPECT_TRUE(chosen) << "a name that does not exist is still a choice";
    EXPECT_EQ(dialog.FileName(), typed);
    EXPECT_EQ(dialog.FilterIndex(), 1);
}

}  // namespace
}  // namespace pelagon
