#pragma once
// Runs the program block in this process, with the user's steps played from
// inside its message loop once the preview window is up. A watchdog ends a
// program that does not end by itself, and fails the test.
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/forms/file_dialogs.h"

namespace pelagon {
class TPRStandardPreview;
}

namespace pelagon::test {

class ViewerSession {
public:
    using Step = std::function<void()>;

    // Steps run in order, each on a later turn of the loop than the one before,
    // so that messages posted by one step are handled before the next runs.
    ViewerSession& Then(Step step);
    // The program block; returns its exit status.
    int Run();
    // The program ended by itself, before the watchdog.
    bool EndedByItself() const { return !timedOut_; }
    // Steps that had not run when the program ended.
    size_t StepsLeft() const { return steps_.size() - next_; }

private:
    void Tick();

    std::vector<Step> steps_;
    size_t next_ = 0;
    int settled_ = 0;  // ticks in a row that found the preview loop running
    bool timedOut_ = false;
};

// Answers the file dialogs in place of the user while it lives: each dialog
// takes the next name, and its title is kept.
class FileDialogAnswers {
public:
    explicit FileDialogAnswers(std::deque<std::string> names);
    ~FileDialogAnswers();
    FileDialogAnswers(const FileDialogAnswers&) = delete;
    FileDialogAnswers& operator=(const FileDialogAnswers&) = delete;

    std::vector<std::string> titles;

private:
    std::deque<std::string> names_;
    TFileDialogHook previous_;
};

// The preview window the application owns, or null.
TPRStandardPreview* FindPreview();
// True while the application owns a print progress window.
bool HasProgressForm();

}  // namespace pelagon::test
