/*
 * Checks what StartPreview on a printer does with the factory held in the global
 * PreviewInterfaceClass: whether a window opens, who owns it, and what is left afterwards. A test
 * either puts its own factory into that global or leaves the default, then starts a preview on a
 * recorded printer. Live counters in the substituted interfaces show that the temporary interface
 * object is gone once the call returns or throws. The fixture restores the global, so a replaced
 * factory does not reach the next test.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/app/application.h"
#include "platform/errors.h"
#include "platform/forms/status_bar.h"
#include "report_preview/pr_preview.h"
#include "report_preview/preview_interface.h"
#include "report_preview/standard_preview.h"
#include "report_printer/pr_printer.h"
#include "test_support.h"

namespace pelagon {
namespace {

// The standard interface, counting its live instances and what it opened.
class CountedInterface : public TPRStandardPreviewInterface {
public:
    explicit CountedInterface(TComponent* owner) : TPRStandardPreviewInterface(owner) { ++Live; }
    ~CountedInterface() override { --Live; }
    TForm* OpenPreview(TPRPrinter* printer) override {
        // Kept in a static because the interface that opened the window is already destroyed when
        // StartPreview returns.
        Opened = TPRStandardPreviewInterface::OpenPreview(printer);
        return Opened;
    }
    static inline int Live = 0;
    static inline TForm* Opened = nullptr;
};

// An interface whose window cannot be opened.
class FailingInterface : public TPRPreviewInterface {
public:
    explicit FailingInterface(TComponent* owner) : TPRPreviewInterface(owner) { ++Live; }
    ~FailingInterface() override { --Live; }
    TForm* OpenPreview(TPRPrinter* /*printer*/) override { throw Exception("no window"); }
    static inline int Live = 0;
};

class PreviewLaunch : public testing::Test {
protected:
    void SetUp() override { saved_ = PreviewInterfaceClass; }
    // Runs even when an ASSERT ends the test body early, so the global is restored on that road
    // too.
    void TearDown() override { PreviewInterfaceClass = saved_; }
    TPRPreviewInterfaceClass saved_ = nullptr;
};

TEST_F(PreviewLaunch, StandardRouteOpensABoundWindowOwnedByTheApplication) {
    // Checked before the replacement below, so it pins the default factory itself.
    ASSERT_EQ(PreviewInterfaceClass, &MakePreviewInterface<TPRStandardPreviewInterface>);
    PreviewInterfaceClass = &MakePreviewInterface<CountedInterface>;
    auto printer = RecordedPrinter(2);
    printer->StartPreview();
    EXPECT_EQ(CountedInterface::Live, 0) << "the interface lives for the call only";
    auto* window = dynamic_cast<TPRStandardPreview*>(CountedInterface::Opened);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Owner(), &Application());
    EXPECT_TRUE(window->Visible());
    EXPECT_EQ(printer->PreviewClient, window->PRPreview);
    EXPECT_TRUE(printer->PreviewShown());
    EXPECT_EQ(window->StatusBar->Panels(1).Text(), "Page 1 of 2") << "written on showing";
    // The printer outlives the window here, so it must drop its PreviewClient pointer or it would
    // be left dangling.
    delete window;
    EXPECT_EQ(printer->PreviewClient, nullptr);
}

TEST_F(PreviewLaunch, RequestHandlerTakesThePlaceOfTheWindow) {
    auto printer = RecordedPrinter(1);
    std::vector<TObject*> senders;
    printer->PreviewRequestHandler = [&](TObject* sender) { senders.push_back(sender); };
    // A preview window would be owned by the application and raise this count, so an equal count
    // afterwards means that none was made.
    const int32_t owned = Application().ComponentCount();
    printer->StartPreview();
    EXPECT_EQ(senders, std::vector<TObject*>{printer.get()});
    EXPECT_EQ(Application().ComponentCount(), owned);
    EXPECT_FALSE(printer->PreviewShown());
    EXPECT_EQ(printer->PreviewClient, nullptr);
}

TEST_F(PreviewLaunch, BaseInterfaceOpensNothing) {
    PreviewInterfaceClass = &MakePreviewInterface<TPRPreviewInterface>;
    auto printer = RecordedPrinter(1);
    const int32_t owned = Application().ComponentCount();
    printer->StartPreview();
    EXPECT_EQ(Application().ComponentCount(), owned);
    EXPECT_FALSE(printer->PreviewShown());
}

TEST_F(PreviewLaunch, FailureToOpenPassesOutAfterTheInterfaceIsFreed) {
    PreviewInterfaceClass = &MakePreviewInterface<FailingInterface>;
    auto printer = RecordedPrinter(1);
    EXPECT_THROW(printer->StartPreview(), Exception);
    // OpenPreview threw, yet the count is back at zero: the interface is freed while the exception
    // unwinds.
    EXPECT_EQ(FailingInterface::Live, 0);
}

}  // namespace
}  // namespace pelagon
