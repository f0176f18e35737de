#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include "platform/controls/status_bar.h"
#include "report_preview/standard_preview.h"
#include "report_printer/pr_printer.h"
#include "test_support.h"

namespace pelagon {
namespace {

// Types the name into the open dialog's file-name field and accepts it, as a
// user would; retries until the dialog is up.
void TypeIntoFileDialog(const QString& path, int attemptsLeft, QString* title) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QFileDialog*>(widget);
        if (dialog == nullptr || !dialog->isVisible()) {
            continue;
        }
        auto* field = dialog->findChild<QLineEdit*>("fileNameEdit");
        if (field == nullptr) {
            break;
        }
        *title = dialog->windowTitle();
        field->setFocus();
        for (const QChar c : path) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(field, &press);
        }
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(field, &enter);
        return;
    }
    if (attemptsLeft > 0) {
        QTimer::singleShot(20, [=] { TypeIntoFileDialog(path, attemptsLeft - 1, title); });
    }
}

TEST(PreviewOpenDialog, TypedNameInTheRealDialogLoadsTheReport) {
    const std::string file = TestFolder("dialog") + "/typed.PRP";
    WriteReportFile(file, 6);
    auto printer = RecordedPrinter(1);
    auto* window = new TPRStandardPreview(nullptr, printer.get());
    window->ShowWithStatus();

    QString title;
    QTimer::singleShot(0, [&] { TypeIntoFileDialog(QString::fromStdString(file), 200, &title); });
    window->LoadClick(window);

    EXPECT_EQ(title, "Load report");
    EXPECT_EQ(window->StatusBar->Panel(1).Text, "Page 1 of 6");
    EXPECT_TRUE(printer->LoadedFromFile);
    delete window;
}

}  // namespace
}  // namespace pelagon
