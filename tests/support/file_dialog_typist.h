#pragma once
// Answers the next real Qt file dialog as a user would: waits until it has the
// focus, types a name into its file-name field and presses Return.
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QObject>
#include <QTimer>
#include <QtTest/QTest>
#include <string>

namespace pelagon::testing {

class TFileDialogTypist {
public:
    explicit TFileDialogTypist(std::string name) : name_(std::move(name)) {
        QObject::connect(&poll_, &QTimer::timeout, [this] { TryType(); });
        poll_.start(20);
    }

    bool Typed() const { return typed_; }
    const std::string& Title() const { return title_; }

private:
    void TryType() {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        // Keys go where the user's would once the dialog has the focus.
        if (dialog == nullptr || !dialog->isActiveWindow()) {
            return;
        }
        poll_.stop();
        title_ = dialog->windowTitle().toStdString();
        if (auto* field = dialog->findChild<QLineEdit*>("fileNameEdit")) {
            field->setFocus();
            field->clear();
            QTest::keyClicks(field, QString::fromStdString(name_));
            QTest::keyClick(field, Qt::Key_Return);
            typed_ = true;
        }
        if (dialog->isVisible()) {
            dialog->reject();  // never hang the test
        }
    }

    std::string name_;
    std::string title_;
    bool typed_ = false;
    QTimer poll_;
};

}  // namespace pelagon::testing
