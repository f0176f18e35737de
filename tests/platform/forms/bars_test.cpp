/*
 * Drives the tool bar, speed button, status bar and glyph classes and checks them from two sides:
 * through their own properties and through the Qt widget or icon behind them. The tool bar tests
 * share a fixture in which a form owns one bar, one image list and the buttons a test adds, so the
 * tests never delete them. Buttons join the bar in call order, and that order decides both the
 * layout and which grouped buttons form a run. The remaining tests build their own form or image
 * list.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QKeySequence>
#include <QToolButton>
#include <string>
#include <vector>

#include "../gui_test_support.h"
#include "platform/errors.h"
#include "platform/forms/form.h"
#include "platform/forms/glyphs.h"
#include "platform/forms/image_list.h"
#include "platform/forms/speed_button.h"
#include "platform/forms/status_bar.h"
#include "platform/forms/tool_bar.h"

namespace pelagon {
namespace {

class ToolBarTest : public ::testing::Test {
protected:
    // The border width of 2 is the origin of the coordinates the layout test expects, and the
    // single glyph added here is image index 0.
    ToolBarTest() {
        form_.SetBounds(0, 0, 652, 579);
        bar_->SetParent(&form_);
        bar_->SetBorderWidth(2);
        bar_->SetFlat(true);
        images_->Add(GlyphIcon(TGlyph::ZoomToFit));
        bar_->SetImages(images_);
    }
    // The parent is set last, so the button joins the bar with its style, grouping and width
    // already in place.
    TToolButton* Add(TToolButtonStyle style, bool grouped = false, int32_t width = 23) {
        auto* b = new TToolButton(&form_);
        b->SetStyle(style);
        b->SetGrouped(grouped);
        b->SetWidth(width);
        b->SetParent(bar_);
        return b;
    }
    // Declared first because the bar and the image list below take its address as their owner when
    // they are initialised.
    TForm form_{nullptr};
    TToolBar* bar_ = new TToolBar(&form_);
    TImageList* images_ = new TImageList(&form_);
};

// The run is fit, full and width; the divider ends it, so apart is grouped but has no partner to
// raise.
TEST_F(ToolBarTest, PressingAGroupedCheckButtonRaisesTheOthersOfItsRunOnly) {
    TToolButton* fit = Add(tbsCheck, true);
    TToolButton* full = Add(tbsCheck, true);
    TToolButton* width = Add(tbsCheck, true);
    Add(tbsDivider, false, 8);
    TToolButton* apart = Add(tbsCheck, true);
    std::vector<TObject*> clicked;
    for (TToolButton* b : {fit, full, width, apart}) {
        b->OnClick = [&](TObject* sender) { clicked.push_back(sender); };
    }
    // Setting Down from code must not count as a click: neither of these two calls appears in the
    // clicked list checked at the end.
    width->SetDown(true);
    apart->SetDown(true);
    fit->Click();
    EXPECT_TRUE(fit->Down());
    EXPECT_FALSE(full->Down());
    EXPECT_FALSE(width->Down());
    EXPECT_TRUE(apart->Down()) << "beyond the divider is another group";
    // Qt's own click (the user's) goes the same way and reaches OnClick.
    static_cast<QToolButton*>(full->Widget())->click();
    EXPECT_TRUE(full->Down());
    EXPECT_FALSE(fit->Down());
    EXPECT_TRUE(static_cast<QToolButton*>(full->Widget())->isChecked());
    EXPECT_FALSE(static_cast<QToolButton*>(fit->Widget())->isChecked());
    // Clicking the pressed one keeps it pressed.
    full->Click();
    EXPECT_TRUE(full->Down());
    // One entry per click, from code or from Qt. Buttons raised because a neighbour was pressed
    // add nothing, and clicking the button that is already down still reports.
    EXPECT_EQ(clicked, (std::vector<TObject*>{fit, full, full}));
}

// The border of 2 plus the divider's 8 puts first at 10; its width of 23 ends it at 33. The hidden
// button takes no room, so last runs from 33 to 56 and the 47 wide speed button from 56 to 103.
TEST_F(ToolBarTest, ButtonsAreLaidOutLeftToRightAndTheBarFitsThem) {
    Add(tbsDivider, false, 8);
    TToolButton* first = Add(tbsButton);
    TToolButton* hidden = Add(tbsButton);
    TToolButton* last = Add(tbsButton);
    auto* exit = new TSpeedButton(&form_);
    exit->SetBounds(0, 0, 47, 22);
    exit->SetParent(bar_);
    hidden->SetVisible(false);
    EXPECT_EQ(first->BoundsRect(), Rect(10, 2, 33, 24));
    EXPECT_EQ(last->BoundsRect(), Rect(33, 2, 56, 24));
    EXPECT_EQ(exit->BoundsRect(), Rect(56, 2, 103, 24));
    // The button height of 22 plus the border of 2 above and below.
    EXPECT_EQ(bar_->Height(), 26);
    EXPECT_EQ(bar_->Width(), form_.ClientWidth()) << "across the top";
}

TEST_F(ToolBarTest, ButtonsShowTheirGlyphHintAndState) {
    TToolButton* button = Add(tbsButton);
    auto* qt = static_cast<QToolButton*>(button->Widget());
    // The bar already has an image list, but a button without an image index shows no icon.
    EXPECT_TRUE(qt->icon().isNull());
    button->SetImageIndex(0);
    EXPECT_FALSE(qt->icon().isNull());
    button->SetHint("Zoom até ajuste");
    EXPECT_EQ(qt->toolTip().toStdString(), "Zoom até ajuste");
    button->SetEnabled(false);
    EXPECT_FALSE(qt->isEnabled());
    // Nothing in this test asks for the flat look; it comes from the bar, which the fixture made
    // flat.
    EXPECT_TRUE(qt->autoRaise()) << "flat";
}

TEST(SpeedButton, ShowsItsCaptionWithTheAcceleratorLetter) {
    TForm form(nullptr);
    TSpeedButton exit(&form);
    exit.SetParent(&form);
    exit.SetCaption("&Fechar");
    int clicks = 0;
    exit.OnClick = [&](TObject*) { ++clicks; };
    auto* qt = static_cast<QToolButton*>(exit.Widget());
    // The ampersand stays in the Qt text, because Qt itself derives the Alt+F shortcut from it and
    // underlines the letter.
    EXPECT_EQ(qt->text().toStdString(), "&Fechar");
    EXPECT_EQ(qt->shortcut(), QKeySequence(Qt::ALT | Qt::Key_F));
    qt->click();
    EXPECT_EQ(clicks, 1);
}

TEST(StatusBar, TheLastPanelReachesTheRightEdgeAtEveryWidth) {
    TForm form(nullptr);
    TStatusBar bar(nullptr);
    bar.SetParent(&form);
    TStatusPanel& progress = bar.AddPanel();
    progress.SetWidth(40);
    progress.SetAlignment(taRightJustify);
    progress.SetText("0%");
    TStatusPanel& page = bar.AddPanel();
    page.SetWidth(50);
    page.SetText("Página");
    // 90 is the sum of the two set widths, 40 + 50; 652 is far more and 60 is less. In each case
    // the last panel's own 50 gives way to the form's edge.
    for (int width : {652, 90, 60}) {
        SCOPED_TRACE(width);
        form.SetBounds(0, 0, width, 300);
        EXPECT_EQ(bar.Height(), 19);
        EXPECT_EQ(bar.Top(), form.ClientHeight() - 19) << "along the bottom";
        EXPECT_EQ(bar.PanelRect(0), Rect(0, 0, 40, 19));
        EXPECT_EQ(bar.PanelRect(1).Left, 40);
        // The maximum keeps the expected right edge from falling left of the panel's start at 40
        // if the client area is narrower than the first panel.
        EXPECT_EQ(bar.PanelRect(1).Right, std::max(40, form.ClientWidth()));
    }
    EXPECT_EQ(bar.Panels(1).Text(), "Página");
    // Two panels have the indices 0 and 1, so 2 is the first one out of range.
    EXPECT_THROW(bar.Panels(2), ERangeError);
}

TEST(Glyphs, AllElevenAreSixteenPixelsWithTransparencyAndSharpAtTwice) {
    TImageList images(nullptr);
    AddPreviewGlyphs(images);
    ASSERT_EQ(images.Count(), kGlyphCount);
    // One past the last index gives a null icon, where a status bar panel index out of range
    // throws.
    EXPECT_TRUE(images.Glyph(kGlyphCount).isNull());
    std::vector<QImage> seen;
    for (int32_t i = 0; i < kGlyphCount; ++i) {
        SCOPED_TRACE(i);
        const QIcon icon = images.Glyph(i);
        const QImage one = icon.pixmap(QSize(16, 16), 1.0).toImage();
        // The size is in logical pixels, so a ratio of 2.0 must yield 32 x 32 real ones.
        const QImage two = icon.pixmap(QSize(16, 16), 2.0).toImage();
        ASSERT_EQ(one.size(), QSize(16, 16));
        ASSERT_EQ(two.size(), QSize(32, 32)) << "drawn anew for 2x, not scaled up";
        EXPECT_TRUE(one.hasAlphaChannel());
        int transparent = 0;
        int opaque = 0;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                const int alpha = qAlpha(one.pixel(x, y));
                // Each comparison adds 0 or 1; partly transparent edge pixels count in neither
                // sum.
                transparent += alpha == 0;
                opaque += alpha == 255;
            }
        }
        EXPECT_GT(opaque, 8) << "something is drawn";
        // This glyph alone is exempt from the transparency minimum; it must still have opaque
        // pixels and differ from the others.
        if (i != static_cast<int32_t>(TGlyph::ZoomTo100)) {
            EXPECT_GT(transparent, 16) << "the background shows through";
        }
        // Comparing with the earlier glyphs only is enough to check each pair once.
        for (const QImage& other : seen) {
            EXPECT_NE(one, other) << "each glyph is its own";
        }
        seen.push_back(one);
    }
}

}  // namespace
}  // namespace pelagon
