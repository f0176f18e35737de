/*
 * Pins down how keys become preview commands, how the page status is worded and when the progress
 * panel changes its text. The progress object keeps a mark of the last value shown, and its
 * Update() returns a text only when the panel has to be rewritten. No window is involved.
 */
#include "report_preview/preview_commands.h"

#include <gtest/gtest.h>

namespace pelagon {
namespace {

TEST(PreviewKeys, TableOfKeysAndModifiers) {
    using C = TPreviewCommand;
    using namespace preview_keys;
    struct Case {
        uint16_t key;
        bool exactlyCtrl;
        C command;
    };
    // Ctrl matters only for PageUp and PageDown, which then jump to the first or last page instead
    // of moving by one.
    const Case cases[] = {
        {kEscape, false, C::Exit},
        {kEscape, true, C::Exit},
        {kPageUp, false, C::PreviousPage},
        {kPageUp, true, C::FirstPage},
        {kPageDown, false, C::NextPage},
        {kPageDown, true, C::LastPage},
        {kEnd, false, C::LastPage},
        {kEnd, true, C::LastPage},
        {kHome, false, C::FirstPage},
        {kHome, true, C::FirstPage},
        {13, false, C::None},
        {37, true, C::None},
        {0, false, C::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << (c.exactlyCtrl ? " ctrl" : ""));
        EXPECT_EQ(PreviewCommandForKey(c.key, c.exactlyCtrl), c.command);
    }
}

TEST(PreviewStatus, PageOfTotalWithSingleBlanks) {
    EXPECT_EQ(PageStatusText(3, 12), "Page 3 of 12");
    EXPECT_EQ(PageStatusText(1, 0), "Page 1 of 0");
}

TEST(PreviewProgress, ShowsStepsOfFiveAndClearsAtBothEnds) {
    TProgressPanelText panel;
    // Starts non-empty so that the first Update(0) has to clear it.
    std::string shown = "0%";
    const std::pair<int32_t, const char*> sequence[] = {
        {0, ""},
        {3, ""},
        {5, "5%"},
        {7, "5%"},
        {12, "12%"},
        {100, ""},
        // Nothing after 100 writes again, except 0 and 100, which empty the panel.
        {50, ""},
        {104, ""},
        {105, "105%"},
        {0, ""},
    };
    for (const auto& [value, expected] : sequence) {
        SCOPED_TRACE(value);
        if (const auto text = panel.Update(value)) {
            shown = *text;
        }
        EXPECT_EQ(shown, expected);
    }
    // The closing 0 emptied the panel but left the mark at 105.
    EXPECT_EQ(panel.LastShownProgress(), 105);
}

TEST(PreviewProgress, LastShownValueIsNeverLowered) {
    TProgressPanelText panel;
    EXPECT_EQ(panel.Update(40), "40%");
    EXPECT_EQ(panel.Update(20), std::nullopt);
    EXPECT_EQ(panel.Update(44), std::nullopt);
    // 5 above the last shown 40; 44 was only 4 above.
    EXPECT_EQ(panel.Update(45), "45%");
}

}  // namespace
}  // namespace pelagon
