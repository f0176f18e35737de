/*
 * Both public calls end in ShowBox, which picks the first outlet that applies: the installed hook,
 * standard error, or a modal Qt box. The hook is one static object that SetMessageBoxHook swaps
 * and ShowBox reads on each call.
 */
#include "platform/forms/message_box.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdio>

#include "platform/app/application.h"

namespace pelagon {
namespace {

TMessageBoxHook& Hook() {
    static TMessageBoxHook hook;
    return hook;
}

void ShowBox(TMessageBoxKind kind, const std::string& text) {
    const TMessageBoxRequest request{kind, Application().Title(), text};
    if (Hook()) {
        TMessageBoxHook hook = Hook();  // the hook may replace itself
        hook(request);
        return;
    }
    // Widgets need a QApplication. With no application object, or a plain QCoreApplication, the
    // cast gives null and the text goes to stderr.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        std::fprintf(stderr, "%s: %s\n", request.Caption.c_str(), text.c_str());
        return;
    }
    QMessageBox box(kind == TMessageBoxKind::Error ? QMessageBox::Critical : QMessageBox::NoIcon,
                    QString::fromStdString(request.Caption), QString::fromStdString(text),
                    QMessageBox::Ok);
    box.exec();
}

}  // namespace

TMessageBoxHook SetMessageBoxHook(TMessageBoxHook hook) {
    // A moved-from std::function holds an unspecified value, so the assignment below must follow.
    TMessageBoxHook old = std::move(Hook());
    Hook() = std::move(hook);
    return old;
}

void MessageBox(const std::string& text) {
    ShowBox(TMessageBoxKind::Plain, text);
}

void ShowErrorBox(const std::string& text) {
    ShowBox(TMessageBoxKind::Error, text);
}

}  // namespace pelagon
