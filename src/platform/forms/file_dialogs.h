#pragma once
// TOpenDialog and TSaveDialog: the common file dialogs on Qt's own (not the
// desktop's native) file dialog. Tests answer them through a hook.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/controls/component.h"

namespace pelagon {

enum class TFileDialogKind : uint8_t { Open, Save };

struct TFileDialogRequest {
    TFileDialogKind Kind = TFileDialogKind::Open;
    std::string Title;
    std::string Filter;
    int32_t FilterIndex = 1;
    std::string DefaultExt;
    std::string FileName;
};

struct TFileDialogAnswer {
    bool Accepted = false;
    std::string FileName;     // as the user typed it
    int32_t FilterIndex = 0;  // 0 keeps the dialog's
};

using TFileDialogHook = std::function<TFileDialogAnswer(const TFileDialogRequest& request)>;

// Installs the hook (empty: the real dialogs again) and returns the one before.
TFileDialogHook SetFileDialogHook(TFileDialogHook hook);

class TFileDialog : public TComponent {
public:
    const std::string& Title() const { return title_; }
    void SetTitle(const std::string& title) { title_ = title; }
    // Pairs of description and pattern, all separated by '|':
    // "Prepared report file (*.PRP)|*.PRP". Patterns may list several, by ';'.
    const std::string& Filter() const { return filter_; }
    void SetFilter(const std::string& filter) { filter_ = filter; }
    // 1-based; after Execute, the filter the user chose.
    int32_t FilterIndex() const { return filterIndex_; }
    void SetFilterIndex(int32_t index) { filterIndex_ = index; }
    // Added, after a dot, to a chosen name that has no extension; empty: none.
    const std::string& DefaultExt() const { return defaultExt_; }
    void SetDefaultExt(const std::string& ext) { defaultExt_ = ext; }
    const std::string& FileName() const { return fileName_; }
    void SetFileName(const std::string& name) { fileName_ = name; }

    // Runs the dialog modally; true when the user chose a file.
    bool Execute();

protected:
    TFileDialog(TComponent* owner, TFileDialogKind kind) : TComponent(owner), kind_(kind) {}

private:
    TFileDialogAnswer RunQtDialog(const TFileDialogRequest& request) const;

    TFileDialogKind kind_;
    std::string title_;
    std::string filter_;
    std::string defaultExt_;
    std::string fileName_;
    int32_t filterIndex_ = 1;
};

// The file need not exist: the caller decides what a missing file means.
class TOpenDialog : public TFileDialog {
public:
    explicit TOpenDialog(TComponent* owner) : TFileDialog(owner, TFileDialogKind::Open) {}
};

// An existing file is replaced without a question.
class TSaveDialog : public TFileDialog {
public:
    explicit TSaveDialog(TComponent* owner) : TFileDialog(owner, TFileDialogKind::Save) {}
};

// The dialog's name with the default extension added when it has none.
std::string WithDefaultExtension(const std::string& fileName, const std::string& defaultExt);
// The filter text as Qt name filters, one per pair, matching letters in either case.
std::vector<std::string> QtNameFilters(const std::string& filter);

}  // namespace pelagon
