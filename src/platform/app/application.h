#pragma once
// TApplication: the program's Qt application, its message loop, its quit
// request, and the error box that shows what a handler raised.
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <string>

#include "platform/controls/component.h"
#include "platform/messages/messages.h"

class QApplication;

namespace pelagon {

class TForm;

class TApplication : public TComponent {
public:
    TApplication();
    ~TApplication() override;

    // Makes the Qt application when there is none yet (tests may have one).
    void Initialize();
    void Initialize(int argc, char** argv);
    // Frees the forms and other components the application owns, then the Qt
    // application if Initialize made it. The object can be initialised again.
    void Shutdown();

    // A new form owned by the application; the first one made becomes the main form.
    template <class T>
    T* CreateForm() {
        T* form = new T(this);
        AdoptForm(form);
        return form;
    }
    TForm* MainForm() const { return mainForm_; }

    // Shows the main form, then handles messages until the quit request is reached.
    void Run();
    // Handles the messages pending now, without waiting.
    void ProcessMessages();
    // Handles what is pending, or waits for the next message when nothing is.
    // A loop of these runs until a condition holds.
    void HandleMessage();
    // Posts the quit request; Terminated turns true when a loop reaches it.
    void Terminate();
    bool Terminated() const { return terminated_; }
    // Lets the loop run again after a quit request was reached (tests).
    void ClearTerminated() { terminated_ = false; }

    // The error box: the exception's text, with Title as caption.
    void HandleException(const std::exception& error);
    void ShowException(const std::string& text);
    // The same on the next turn of the loop, for errors met while painting.
    void ShowExceptionLater(const std::string& text);

    const std::string& Title() const { return title_; }
    void SetTitle(const std::string& title) { title_ = title; }

    // Called by a form that goes, so that the main form is never a dangling one.
    void FormDestroyed(TForm* form);

private:
    class Window;
    void AdoptForm(TForm* form);
    void ShowPendingError();

    std::unique_ptr<Window> window_;
    std::unique_ptr<QApplication> ownApp_;
    int argc_ = 1;
    char* argv_[2] = {nullptr, nullptr};
    TForm* mainForm_ = nullptr;
    std::deque<std::string> pendingErrors_;
    std::string title_;
    bool terminated_ = false;
};

TApplication& Application();

}  // namespace pelagon
