#pragma once
// Shared by the GUI test programs: one application for the whole program,
// and a recorder that answers message boxes in place of the user.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/app/application.h"
#include "platform/forms/message_box.h"

namespace pelagon::test {

class ApplicationEnvironment : public ::testing::Environment {
public:
    void SetUp() override { Application().Initialize(); }
    void TearDown() override { Application().Shutdown(); }
};

inline ::testing::Environment* const kApplicationEnvironment =
    ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

// Records every box while it lives; no real box opens.
class MessageBoxRecorder {
public:
    MessageBoxRecorder()
        : previous_(
              SetMessageBoxHook([this](const TMessageBoxRequest& r) { shown.push_back(r); })) {}
    ~MessageBoxRecorder() { SetMessageBoxHook(previous_); }
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const auto& r : shown) {
            texts.push_back(r.Text);
        }
        return texts;
    }

    std::vector<TMessageBoxRequest> shown;

private:
    TMessageBoxHook previous_;
};

}  // namespace pelagon::test
