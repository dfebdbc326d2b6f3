// The workflow guide without a display, driven by a scripted frame clock: which hints the
// condition flags show, their chains half a second apart, closing and fading, the frames
// shrinking onto their targets, one overlay per GUI root, pooled item windows, and the help links.
#include <CEGUI/CEGUI.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "GuiTestFixture.h"
#include "RecordingConsole.h"
#include "dialogs/GUI_TutorialManager.h"
#include "foundation/Settings.h"

namespace zel {
namespace {

// Each test drives the guide by hand: setFlags picks the condition bits and run advances the
// clock, so no real time or input is involved. The two target windows, a and b, have different
// places so that a test can tell which step's targets an item carries.
class WorkflowGuide : public testsupport::GuiTestFixture {
protected:
    void SetUp() override
    {
        GuiTestFixture::SetUp();
        guide = std::make_unique<GUI_TutorialManager>();
        ASSERT_NE(guide->rootWindow(), nullptr);
        mRoot->addChild(guide->rootWindow());
        a = make("DefaultWindow", 100, 100, 50, 20);
        b = make("DefaultWindow", 300, 200, 40, 40);
        for (uint32_t id : {0x10000u, 0x20000u, 0x20001u, 0x20002u, 0x20003u, 0x20004u, 0x20005u, 0x20006u, 0x20007u})
            guide->setStepTargets(id, {a});
        // Overrides the target given in the loop. Only this step points at b, which is how the
        // shared-title test recognises it.
        guide->setStepTargets(0x20000, {b});
        guide->setActive(true);
        guide->setVisible(true);
    }
    void TearDown() override
    {
        // The guide goes first, while the window system set up by the base fixture still exists.
        guide.reset();
        GuiTestFixture::TearDown();
    }
    // Runs frames of 0.05 s for that many seconds.
    void run(double seconds)
    {
        // Rounds instead of truncating, because a quotient just below a whole number would lose a
        // frame. run(0.55) makes 11 updates and run(0) makes none.
        for (int i = 0; i < int(std::lround(seconds / 0.05)); ++i)
            guide->update(0.05);
    }
    // Titles in display order. Items that are fading out are held in another list and do not
    // appear here.
    std::vector<std::string> shownTitles() const
    {
        std::vector<std::string> out;
        for (const auto& item : guide->shownItems)
            out.push_back(item->title);
        return out;
    }
    // Writes the condition bits directly and evaluates the steps at once. No time passes, so a
    // first hint can be checked straight away, while chained ones still need run.
    void setFlags(uint32_t flags)
    {
        guide->mode = flags;
        guide->updateSteps();
    }

    std::unique_ptr<GUI_TutorialManager> guide;
    CEGUI::Window* a = nullptr;
    CEGUI::Window* b = nullptr;
    ::testsupport::RecordingConsole console;
};

TEST_F(WorkflowGuide, MethodChosenWithoutDrawingShowsTheChainAndClosesAfterSixSeconds)
{
    setFlags(0x1 | 0x10);
    run(0.05);
    EXPECT_EQ(shownTitles(), (std::vector<std::string>{"建模方式"}));
    run(0.5);
    EXPECT_EQ(shownTitles(), (std::vector<std::string>{"建模方式", "导入图纸"}));
    // The clock now stands at 6.05 s. The first hint has passed its six seconds; the second
    // started about half a second later and is still up.
    run(5.5);
    EXPECT_EQ(shownTitles(), (std::vector<std::string>{"导入图纸"}));
    ASSERT_EQ(guide->fadingItems.size(), 1u);
    EXPECT_EQ(guide->fadingItems[0]->title, "建模方式");
    // The survivor is number 1 now.
    run(0.05);
    EXPECT_EQ(std::string(guide->shownItems[0]->ui->frame->getText().c_str()), "1");
    // With the frame before it, this makes 0.4 s since the closing was seen. The fade is over by
    // then and the item's windows have moved to the pool.
    run(0.35);
    EXPECT_TRUE(guide->fadingItems.empty());
    EXPECT_EQ(guide->pool.size(), 1u);
}

TEST_F(WorkflowGuide, NoMethodChosenYetShowsTheMethodStepUntilOneIs)
{
    // A new project in phase 0: the first step stays until a method is chosen.
    setFlags(0x1);
    // Well past six seconds: with no method chosen, this hint does not time out.
    run(10);
    EXPECT_EQ(shownTitles(), (std::vector<std::string>{"建模方式"}));
    setFlags(0x1);
    // Still 1 after the second evaluation, so the same flags did not show the step again.
    EXPECT_EQ(guide->steps[0x20001].shownCount, 1);
    // Choosing the construction-drawing method goes on with the drawing import.
    setFlags(0x1 | 0x10);
    run(0.55);
    EXPECT_EQ(shownTitles(), (std::vector<std::string>{"建模方式", "导入图纸"}));
    // Other phases do not show it.
    guide->clearItems();
    // Items and marks are both reset, so the empty list below results from the new flags and not
    // from a step already marked as shown.
    guide->resetStepMarks();
    setFlags(0x4);
    EXPECT_TRUE(shownTitles().empty());
}

TEST_F(WorkflowGuide, RequiredLayersWithoutFloorsChainTheOptionalSteps)
{
    setFlags(0x1 | 0x10 | 0x40);
    EXPECT_EQ(shownTitles(), (std::vector<std::string>{"必设图层"}));
    // The added bit ends the required-layers hint, which moves to the fading list, and starts the
    // optional chain in the same call.
    setFlags(0x1 | 0x10 | 0x40 | 0x10000);
    EXPECT_EQ(shownTitles(), (std::vector<std::string>{"可选图层1"}));
    ASSERT_EQ(guide->fadingItems.size(), 1u);
    EXPECT_EQ(guide->fadingItems[0]->title, "必设图层");
    // Two links of half a second each: the second hint is up by 0.55 s and the third by 1.05 s.
    run(0.55);
    run(0.5);
    EXPECT_EQ(shownTitles(), (std::vector<std::string>{"可选图层1", "可选图层2", "楼层组装"}));
    // One more frame, so that the numbers on the frames include the item added last.
    run(0.05);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(std::string(guide->shownItems[i]->ui->frame->getText().c_str()), std::to_string(i + 1));
    // The list entries are numbered titles.
    EXPECT_EQ(std::string(guide->shownItems[2]->ui->titleLabel->getText().c_str()), "[colour='FFC10000']3. 楼层组装");
}

TEST_F(WorkflowGuide, SameFlagsAgainShowOnlyTheRepeatedSteps)
{
    setFlags(0x1 | 0x10 | 0x40);
    setFlags(0x1 | 0x10 | 0x40);
    EXPECT_EQ(guide->steps[0x10000].shownCount, 1);
    setFlags(0x1 | 0x10);
    setFlags(0x1 | 0x10);
    // Unlike the step above, this one counts both calls, and so does 0x20007 below.
    EXPECT_EQ(guide->steps[0x20001].shownCount, 2);
    setFlags(0x1 | 0x10 | 0x40 | 0x200);
    setFlags(0x1 | 0x10 | 0x40 | 0x200);
    EXPECT_EQ(guide->steps[0x20007].shownCount, 2);
    // Showing a step twice leaves a single entry, and the hints of the earlier flags are gone.
    EXPECT_EQ(shownTitles(), (std::vector<std::string>{"平面图识别"}));
}

TEST_F(WorkflowGuide, SharedTitleRestartsTheShownItemWithTheNewTargets)
{
    setFlags(0x1 | 0x10 | 0x40);
    // Lets elapsed grow above zero, so that the check for 0 below proves a restart.
    run(0.3);
    auto item = guide->shownItems.at(0);
    const std::string text = item->text;
    setFlags(0x1 | 0x20 | 0x40);
    ASSERT_EQ(guide->shownItems.size(), 1u);
    // The same item is kept rather than replaced. It takes the new targets and starts its time
    // again, but keeps its old text.
    EXPECT_EQ(guide->shownItems[0], item);
    EXPECT_EQ(item->targets, (std::vector<CEGUI::Window*>{b}));
    EXPECT_EQ(item->elapsed, 0.0f);
    EXPECT_EQ(item->text, text);
}

TEST_F(WorkflowGuide, FrameShrinksFromTheOverlayOntoItsTargets)
{
    guide->showStep("t", "x", {a}, 0);
    // Sides are left, bottom, right, top; the target box is a's grown by 4 px.
    const std::array<float, 4> target{96, 124, 154, 96};
    const std::array<float, 4> overlay{0, 600, 800, 0};
    struct Case {
        double at;
        float w;
    };
    double now = 0;
    // The weights fit a cubic curve over half a second: at 0.25 s, half way, 0.5 cubed is 0.125.
    // The left side is then 96 * 0.125 = 12 and the bottom 600 - 476 * 0.125 = 540.5.
    for (const Case& c : {Case{0, 0}, Case{0.25, 0.125f}, Case{0.5, 1}}) {
        SCOPED_TRACE(c.at);
        run(c.at - now);
        // The frame is computed from the time reached before this step is added, so the extra
        // update shows the state at c.at. That is why now ends 0.05 s later.
        guide->update(0.05);
        now = c.at + 0.05;
        const auto& f = guide->shownItems[0]->frame;
        for (size_t i = 0; i < 4; ++i)
            EXPECT_NEAR(f[i], overlay[i] + (target[i] - overlay[i]) * c.w, 0.01f) << i;
    }
    // Nothing moves any more: the update stops marking the guide dirty.
    run(0.1);
    EXPECT_FALSE(guide->dirty);
    // A moved target is followed.
    a->setPosition(CEGUI::UVector2(CEGUI::UDim(0, 200), CEGUI::UDim(0, 100)));
    // Marked by hand so that the next update computes the frame again. The left side becomes 200 -
    // 4 = 196.
    guide->dirty = true;
    guide->update(0.05);
    EXPECT_NEAR(guide->shownItems[0]->frame[0], 196, 0.5f);
    const CEGUI::Window* frame = guide->shownItems[0]->ui->frame;
    EXPECT_NEAR(frame->getXPosition().d_offset, 196, 0.5f);
}

TEST_F(WorkflowGuide, OneOverlayPerGuiRootAndFramesInTheirOwnRoot)
{
    // A floating dialog's window tree has a root of its own.
    CEGUI::Window* floatingRoot = wm().createWindow("DefaultWindow", "floating");
    floatingRoot->setArea(CEGUI::URect(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0), CEGUI::UDim(0, 400), CEGUI::UDim(0, 300)));
    CEGUI::Window* inside = wm().createWindow("DefaultWindow");
    inside->setArea(CEGUI::URect(CEGUI::UDim(0, 10), CEGUI::UDim(0, 10), CEGUI::UDim(0, 60), CEGUI::UDim(0, 40)));
    floatingRoot->addChild(inside);
    guide->showStep("main", "x", {a}, 0);
    guide->showStep("float", "x", {inside}, 0);
    guide->showStep("again", "x", {b}, 0);
    run(0.1);
    // Three items but two roots: the first and third share the overlay of the main root.
    EXPECT_EQ(guide->overlays.size(), 2u);
    EXPECT_EQ(guide->shownItems[1]->overlay->getParent(), floatingRoot);
    EXPECT_EQ(guide->shownItems[1]->ui->frame->getParent(), guide->shownItems[1]->overlay);
    EXPECT_EQ(guide->shownItems[0]->overlay, guide->shownItems[2]->overlay);
    EXPECT_TRUE(guide->shownItems[0]->overlay->isMousePassThroughEnabled());
    guide->clearItems();
    // Longer than a fade, so the items are finished before the floating tree is destroyed. CEGUI
    // by default destroys attached children together with their parent.
    run(0.5);
    wm().destroyWindow(floatingRoot);
}

TEST_F(WorkflowGuide, PooledWindowsAreReusedAndStepsWithoutTargetsShowNothing)
{
    guide->showStep("one", "x", {a}, 0);
    run(0.05);
    CEGUI::Window* frame = guide->shownItems[0]->ui->frame;
    guide->hideStep("one");
    run(0.4);
    ASSERT_EQ(guide->pool.size(), 1u);
    guide->showStep("two", "x", {b}, 0);
    run(0.05);
    // The same window pointer as for the first hint, and an empty pool, show that the windows were
    // taken from the pool and not created again.
    EXPECT_EQ(guide->shownItems[0]->ui->frame, frame);
    EXPECT_TRUE(guide->pool.empty());
    guide->setStepTargets(0x2000b, {});
    guide->clearItems();
    setFlags(0x2);
    // The step counts as shown although it has no window to point at and so produces no item.
    EXPECT_EQ(guide->steps[0x2000b].shownCount, 1);
    EXPECT_TRUE(guide->shownItems.empty());
}

TEST_F(WorkflowGuide, HidingFadesTheFramesAndReopeningStartsAnew)
{
    setFlags(0x1 | 0x10 | 0x40);
    run(0.1);
    guide->setVisible(false);
    EXPECT_FALSE(guide->isActive());
    EXPECT_TRUE(guide->shownItems.empty());
    EXPECT_EQ(guide->fadingItems.size(), 1u);
    // Hiding also clears the counts, so a reopened guide can show its steps from the beginning.
    EXPECT_EQ(guide->steps[0x10000].shownCount, 0);
    run(0.4);
    EXPECT_TRUE(guide->fadingItems.empty());
    // Inactive: no hint at all.
    guide->updateSteps();
    EXPECT_TRUE(guide->shownItems.empty());
}

TEST_F(WorkflowGuide, LongTextsWrapAndTheBoxGrowsPerLine)
{
    guide->showStep("t", "短", {a}, 0);
    // One long word without spaces, so the wrapping has to break inside it.
    guide->showStep("u", std::string(400, 'W'), {a}, 0);
    run(0.05);
    const float one = guide->shownItems[0]->ui->textBox->getPixelSize().d_height;
    CEGUI::Window* label = guide->shownItems[1]->ui->textLabel;
    std::string wrapped = std::string(400, 'W');
    // Puts the line breaks into the string passed in and returns the number of lines.
    const int lines = GUI_TutorialManager::wrapTextToWidth(label, wrapped, label->getPixelSize().d_width);
    EXPECT_GT(lines, 2);
    // Every line fits the label.
    size_t start = 0;
    // Walks the pieces between line breaks. After the last one find returns npos, and start is set
    // to the string's size, which ends the loop.
    for (size_t end = wrapped.find('\n'); start < wrapped.size(); end = wrapped.find('\n', start)) {
        const std::string line = wrapped.substr(start, end == std::string::npos ? std::string::npos : end - start);
        EXPECT_LE(label->getFont()->getTextExtent(line.c_str()), label->getPixelSize().d_width);
        start = end == std::string::npos ? wrapped.size() : end + 1;
    }
    const float many = guide->shownItems[1]->ui->textBox->getPixelSize().d_height;
    // The box has 8 px of fixed height plus an equal share per line. If one line gave 28 px, five
    // would give 5 * 20 + 8 = 108. The tolerance allows 1 px of rounding per line.
    EXPECT_NEAR(many - 8, (one - 8) * float(lines), float(lines));
}

TEST(GuideHelpLinks, OnlyWebAddressesWithTheSitesOwnQuery)
{
    struct Case {
        const char* base;
        bool video;
        const char* address;  // "" refused
    };
    // A missing final slash is added and an existing one is not doubled; the video flag selects
    // the query. Other schemes, a base containing a space, one with its own query and an empty one
    // all give an empty string.
    for (const Case& c : {Case{"https://help.example.com", true, "https://help.example.com/?video_22/"},
                          Case{"http://help.example.com/", false, "http://help.example.com/?company/85.html"},
                          Case{"file:///etc/passwd", true, ""}, Case{"javascript:alert(1)", false, ""},
                          Case{"https://help.example.com --new-window", true, ""},
                          Case{"https://evil.example/?x=", true, ""}, Case{"", true, ""}}) {
        SCOPED_TRACE(c.base);
        EXPECT_EQ(GUI_TutorialManager::helpLinkAddress(c.base, c.video), c.address);
    }
}

TEST(GuideHelpLinks, EmptyBaseOnlyHintsAndAGoodOneReachesTheOpener)
{
    ::testsupport::RecordingConsole console;
    GUI_TutorialManager guide;
    std::vector<std::string> opened;
    // Takes the place of the real opener, so no browser starts and each address passed on is
    // recorded.
    guide.openUrl = [&](const std::string& url) {
        opened.push_back(url);
        return true;
    };
    setGlobalSettingValue(GUI_TutorialManager::kHelpBaseKey, "");
    EXPECT_FALSE(guide.openHelpLink(true));
    EXPECT_EQ(console.count(kConsoleHint), 1);
    setGlobalSettingValue(GUI_TutorialManager::kHelpBaseKey, "ftp://files.example.com");
    EXPECT_FALSE(guide.openHelpLink(true));
    EXPECT_EQ(console.count(kConsoleError), 1);
    setGlobalSettingValue(GUI_TutorialManager::kHelpBaseKey, "https://help.example.com");
    EXPECT_TRUE(guide.openHelpLink(false));
    // Exactly one entry: the two refused calls above never reached the opener.
    EXPECT_EQ(opened, (std::vector<std::string>{"https://help.example.com/?company/85.html"}));
    // The setting is global, so it is emptied again for tests that run later in the same process.
    setGlobalSettingValue(GUI_TutorialManager::kHelpBaseKey, "");
}

}  // namespace
}  // namespace zel
