/*
 * Runs the program's message loop on top of Qt and owns the forms. Quit requests and deferred
 * error texts are posted to a private Window, whose Dispatch changes the application's state when
 * the loop delivers them. Initialize comes before Run, and Shutdown takes things down in the
 * reverse order, forms before the Qt application.
 */
#include "platform/app/application.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>

#include "platform/forms/form.h"
#include "platform/forms/message_box.h"
#include "platform/system/pending_messages.h"

namespace pelagon {
namespace {

const uint32_t kShowPendingError = CM_BASE + 0x100;
// Not const, since argv wants pointers to writable characters.
char kProgramName[] = "pelagon";

}  // namespace

// The application's own message target: the quit request and deferred error
// boxes travel through the same queue as every other posted message.
class TApplication::Window : public TMessageTarget {
public:
    explicit Window(TApplication& app) : app_(app) {}
    void Dispatch(TMessage& message) override {
        if (message.Msg == WM_QUIT) {
            app_.terminated_ = true;
        } else if (message.Msg == kShowPendingError) {
            app_.ShowPendingError();
        }
    }

private:
    TApplication& app_;
};

TApplication::TApplication() : TComponent(nullptr), window_(std::make_unique<Window>(*this)) {}

TApplication::~TApplication() {
    // Done here while the members still live: a form destroyed later, by the base destructor,
    // would call FormDestroyed on members already gone.
    Shutdown();
}

void TApplication::Initialize() {
    argv_[0] = kProgramName;
    Initialize(1, argv_);
}

void TApplication::Initialize(int argc, char** argv) {
    if (QCoreApplication::instance() == nullptr) {
        // QApplication keeps a reference to the count and uses argv for its whole life, so the
        // count is a member and the caller's argv must last as long.
        argc_ = argc;
        ownApp_ = std::make_unique<QApplication>(argc_, argv);
    }
    // Windows come and go under our control; Qt must not end anything by itself.
    QApplication::setQuitOnLastWindowClosed(false);
    // Code below the application (the printer) pumps through this.
    SetPendingMessagesHook([] { Application().ProcessMessages(); });
    // Needs the Qt application made above. A title set earlier is kept; otherwise a program file
    // "viewer.exe" gives "viewer".
    if (title_.empty()) {
        title_ =
            QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName().toStdString();
    }
}

void TApplication::Shutdown() {
    SetPendingMessagesHook(nullptr);
    // Widgets must go before the QApplication, so the forms are destroyed ahead of ownApp_.
    DestroyComponents();
    mainForm_ = nullptr;
    pendingErrors_.clear();
    ownApp_.reset();
}

void TApplication::AdoptForm(TForm* form) {
    // Runs after the form's constructor, so a form created inside that constructor through
    // CreateForm is adopted first and becomes the main form.
    if (mainForm_ == nullptr) {
        mainForm_ = form;
    }
}

void TApplication::FormDestroyed(TForm* form) {
    if (mainForm_ == form) {
        mainForm_ = nullptr;
    }
}

void TApplication::Run() {
    if (mainForm_ != nullptr) {
        mainForm_->Show();
    }
    while (!terminated_) {
        HandleMessage();
    }
}

void TApplication::ProcessMessages() {
    if (QCoreApplication::instance() != nullptr) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

void TApplication::HandleMessage() {
    if (QCoreApplication::instance() != nullptr) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

void TApplication::Terminate() {
    if (!PostMessageA(window_->Handle(), WM_QUIT, 0, 0)) {
        terminated_ = true;  // no loop to reach a request
    }
}

void TApplication::HandleException(const std::exception& error) {
    ShowException(error.what());
}

void TApplication::ShowException(const std::string& text) {
    ShowErrorBox(text);
}

void TApplication::ShowExceptionLater(const std::string& text) {
    pendingErrors_.push_back(text);
    // One message is posted per text. If posting fails, the oldest waiting text is shown at once.
    if (!PostMessageA(window_->Handle(), kShowPendingError, 0, 0)) {
        ShowPendingError();
    }
}

void TApplication::ShowPendingError() {
    if (pendingErrors_.empty()) {
        return;
    }
    // Taken off the queue before the box opens, so a message handled meanwhile shows the next text
    // and not this one again.
    const std::string text = pendingErrors_.front();
    pendingErrors_.pop_front();
    ShowException(text);
}

TApplication& Application() {
    static TApplication application;
    return application;
}

}  // namespace pelagon
