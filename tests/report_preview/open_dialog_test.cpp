#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include "platform/forms/status_bar.h"
#include "report_preview/standard_preview.h"
#include "report_printer/pr_printer.h"
#include "test_support.h"

namespace pelagon {
namespace {

TEST(PreviewOpenDialog, TypedNameInTheRealDialogLoadsTheReport) {
    ForgetFileDialogAnswers();  // the real dialog, not an answer from the hook
    const std::string file = TestFolder("dialog") + "/typed.PRP";
    WriteReportFile(file, 6);
    auto printer = RecordedPrinter(1);
    auto* window = new TPRStandardPreview(nullptr, printer.get());
    window->ShowWithStatus();

    std::string title;
    bool typed = false;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        // Keys go where the user's would once the dialog has the focus.
        if (dialog == nullptr || !dialog->isActiveWindow()) {
            return;
        }
        poll.stop();
        title = dialog->windowTitle().toStdString();
        auto* field = dialog->findChild<QLineEdit*>("fileNameEdit");
        if (field != nullptr) {
            field->setFocus();
            field->clear();
            QTest::keyClicks(field, QString::fromStdString(file));
            QTest::keyClick(field, Qt::Key_Return);
            typed = true;
        }
        if (dialog->isVisible()) {
            dialog->reject();  // never hang the test
        }
    });
    poll.start(20);
    window->LoadClick(window);

    EXPECT_TRUE(typed);
    EXPECT_EQ(title, "Load report");
    EXPECT_EQ(window->StatusBar->Panels(1).Text(), "Page 1 of 6");
    EXPECT_TRUE(printer->LoadedFromFile);
    delete window;
}

}  // namespace
}  // namespace pelagon
