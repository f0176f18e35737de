/*
 * Runs the open and save dialogs and turns their answer into the dialog object's state. Execute
 * packs its fields into a request and gives it to the installed hook or, without one, to a Qt
 * dialog. Either answer then takes the same path, so the default extension and the filter index
 * are treated alike.
 */
#include "platform/forms/file_dialogs.h"

#include <QFileDialog>
#include <QStringList>
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sstream>

namespace pelagon {
namespace {

TFileDialogHook& Hook() {
    static TFileDialogHook hook;
    return hook;
}

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator)) {
        parts.push_back(part);
    }
    return parts;
}

// Windows matches patterns in either case; Qt on Linux does not unless told.
std::string EitherCase(const std::string& pattern) {
    std::string out;
    for (char c : pattern) {
        // The cast matters: std::isalpha is undefined for negative char values.
        const auto u = static_cast<unsigned char>(c);
        if (std::isalpha(u)) {
            out += std::string("[") + static_cast<char>(std::tolower(u)) +
                   static_cast<char>(std::toupper(u)) + "]";
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

TFileDialogHook SetFileDialogHook(TFileDialogHook hook) {
    TFileDialogHook old = std::move(Hook());
    Hook() = std::move(hook);
    return old;
}

std::string WithDefaultExtension(const std::string& fileName, const std::string& defaultExt) {
    // With "prp", "report" becomes "report.prp", but "report.v2" stays, since ".v2" counts as an
    // extension. The default extension is given without its dot.
    if (defaultExt.empty() || fileName.empty() ||
        !std::filesystem::path(fileName).extension().empty()) {
        return fileName;
    }
    return fileName + "." + defaultExt;
}

std::vector<std::string> QtNameFilters(const std::string& filter) {
    const std::vector<std::string> parts = Split(filter, '|');
    std::vector<std::string> filters;
    // "Reports|*.PRP;*.txt" gives "Reports (*.[pP][rR][pP] *.[tT][xX][tT])". A last description
    // without a pattern is left out.
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        std::string patterns;
        for (const std::string& p : Split(parts[i + 1], ';')) {
            patterns += (patterns.empty() ? "" : " ") + EitherCase(p);
        }
        // The patterns go in parentheses, which Qt hides (the description
        // already shows them as the program wrote them).
        filters.push_back(parts[i] + " (" + patterns + ")");
    }
    return filters;
}

bool TFileDialog::Execute() {
    const TFileDialogRequest request{kind_, title_, filter_, filterIndex_, defaultExt_, fileName_};
    TFileDialogAnswer answer;
    if (Hook()) {
        // Calls a copy, so that a hook may install another one while it runs.
        TFileDialogHook hook = Hook();
        answer = hook(request);
    } else {
        answer = RunQtDialog(request);
    }
    // A cancelled dialog leaves the file name and filter index as they were.
    if (!answer.Accepted) {
        return false;
    }
    fileName_ = WithDefaultExtension(answer.FileName, defaultExt_);
    if (answer.FilterIndex > 0) {
        filterIndex_ = answer.FilterIndex;
    }
    return true;
}

TFileDialogAnswer TFileDialog::RunQtDialog(const TFileDialogRequest& request) const {
    QFileDialog dialog(nullptr, QString::fromStdString(request.Title));
    dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite |
                      QFileDialog::HideNameFilterDetails);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(request.Kind == TFileDialogKind::Save ? QFileDialog::AcceptSave
                                                               : QFileDialog::AcceptOpen);
    QStringList filters;
    for (const std::string& f : QtNameFilters(request.Filter)) {
        filters << QString::fromStdString(f);
    }
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // The index is 1-based and may be out of range: of two filters, 0 selects the first and 9
        // the second. The list must not be empty here, or the clamp's bounds would cross.
        const int index = std::clamp(request.FilterIndex, 1, static_cast<int>(filters.size()));
        dialog.selectNameFilter(filters[index - 1]);
    }
    if (!request.FileName.empty()) {
        dialog.selectFile(QString::fromStdString(request.FileName));
    }
    TFileDialogAnswer answer;
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return answer;
    }
    answer.Accepted = true;
    answer.FileName = dialog.selectedFiles().front().toStdString();
    // A filter that is not in the list gives -1 + 1 = 0, which Execute takes as no change.
    answer.FilterIndex = static_cast<int32_t>(filters.indexOf(dialog.selectedNameFilter())) + 1;
    return answer;
}

}  // namespace pelagon
