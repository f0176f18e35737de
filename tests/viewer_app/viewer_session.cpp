#include "viewer_session.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <exception>

#include "platform/app/application.h"
#include "platform/report/progress_form.h"
#include "report_preview/standard_preview.h"
#include "viewer_app/UnPelagon.h"
#include "viewer_app/pelagon_program.h"

namespace pelagon::test {

namespace {

constexpr int kTickMs = 20;
constexpr int kWatchdogMs = 15000;

// One Qt application for the whole test program, made here rather than by the
// program block, so that the block's shutdown does not take it away.
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char name[] = "viewer_app_tests";
        static char* argv[] = {name, nullptr};
        app_ = new QApplication(argc, argv);
    }
    void TearDown() override {
        delete app_;
        app_ = nullptr;
    }

private:
    QApplication* app_ = nullptr;
};

::testing::Environment* const kQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace

ViewerSession& ViewerSession::Then(Step step) {
    steps_.push_back(std::move(step));
    return *this;
}

int ViewerSession::Run() {
    // A quit request left over from an earlier run must not end this one.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    Application().ClearTerminated();
    QTimer ticker;
    ticker.setInterval(kTickMs);
    QObject::connect(&ticker, &QTimer::timeout, [this] { Tick(); });
    ticker.start();
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [this] {
        timedOut_ = true;
        ADD_FAILURE() << "the program did not end by itself";
        Application().Terminate();
    });
    watchdog.start(kWatchdogMs);
    char name[] = "pelagon";
    char* argv[] = {name, nullptr};
    return Pelagon(1, argv);
}

// Steps wait for the report's own message loop: the preview window is up and
// the empty report recorded, and a tick has gone by since, so that the
// page-available message has been handled. A failing step ends the program.
void ViewerSession::Tick() {
    const bool previewing = Form1 != nullptr && FindPreview() != nullptr &&
                            !Form1->PRReport1->Generating() &&
                            Form1->PRReport1->CurrentPrinter() != nullptr;
    if (next_ == 0) {
        settled_ = previewing ? settled_ + 1 : 0;
        if (settled_ < 2) {
            return;
        }
    }
    if (next_ >= steps_.size()) {
        return;
    }
    const Step& step = steps_[next_++];
    try {
        step();
    } catch (const std::exception& error) {
        ADD_FAILURE() << "step " << next_ << " raised: " << error.what();
        Application().Terminate();
    }
}

FileDialogAnswers::FileDialogAnswers(std::deque<std::string> names) : names_(std::move(names)) {
    previous_ = SetFileDialogHook([this](const TFileDialogRequest& request) {
        titles.push_back(request.Title);
        if (names_.empty()) {
            return TFileDialogAnswer{false, {}, 0};
        }
        TFileDialogAnswer answer{true, names_.front(), 0};
        names_.pop_front();
        return answer;
    });
}

FileDialogAnswers::~FileDialogAnswers() {
    SetFileDialogHook(previous_);
}

TPRStandardPreview* FindPreview() {
    for (int32_t i = 0; i < Application().ComponentCount(); ++i) {
        if (auto* preview = dynamic_cast<TPRStandardPreview*>(Application().Components(i))) {
            return preview;
        }
    }
    return nullptr;
}

bool HasProgressForm() {
    for (int32_t i = 0; i < Application().ComponentCount(); ++i) {
        if (dynamic_cast<TPRProgressForm*>(Application().Components(i)) != nullptr) {
            return true;
        }
    }
    return false;
}

}  // namespace pelagon::test
