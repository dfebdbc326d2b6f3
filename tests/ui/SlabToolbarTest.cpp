// The slab bar, the format brush and the cable-box reset on the main window with the program's
// ribbon: enabled states by work phase, isolation and selection, the brush's phase rule and the
// slab settings panel, and the reset button acting once per click as one undo step.
#include <gtest/gtest.h>

#include <CEGUI/CEGUI.h>

#include <memory>
#include <string>
#include <vector>

#include "MainWindowFixture.h"
#include "app/GraphicsSystem.h"
#include "command/CommandManager.h"
#include "command/Command_AddObjectManager.h"
#include "command/MainWindowCommandHost.h"
#include "dialogs/GUI_PlateSettings.h"
#include "rebar/RebarBatch.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/plateSplitData.h"
#include "slab/subPlate.h"
#include "ui/ToolBarManager.h"
#include "ui/ToolBar_CableBoxReset.h"
#include "ui/Toolbar_FormatBrush.h"
#include "ui/Toolbar_Plate.h"

namespace zel {
namespace {

using mainwindowtest::MainWindowFixture;

class SlabBar : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // The manager belongs to the fixture, so TearDown takes this pointer out again before the
        // base class is torn down.
        commands.addObjectManager = &addObjects;
        main->runCommand = [this](const std::string& text) { sent.push_back(text); };
        graphics.workPhase = 2;
    }
    void TearDown() override
    {
        commands.addObjectManager = nullptr;
        MainWindowFixture::TearDown();
    }

    // Both helpers below dereference the result unchecked, so a path has to name an existing
    // window of the ribbon.
    CEGUI::Window* control(const char* path) { return main->toolBarManager->findWindow(path); }
    bool enabled(const char* path) { return !control(path)->isDisabled(); }
    void click(const char* path)
    {
        // The event is fired straight at the control, which spares the test any mouse position or
        // hit testing.
        CEGUI::WindowEventArgs args(control(path));
        control(path)->fireEvent(CEGUI::PushButton::EventClicked, args);
    }
    void select(const std::vector<std::shared_ptr<BaseObject>>& list)
    {
        SelectionSet s;
        s.objects = list;
        s.normalise();
        main->setSelection(s, nullptr, true, false);
    }

    GraphicsSystem graphics;
    // Declared before commands, whose initialiser takes its address; members are destroyed in
    // reverse order, so the host also outlives the command manager.
    MainWindowCommandHost host;
    CommandManager commands{&host};
    Command_AddObjectManager addObjects;
    std::vector<std::string> sent;
};

// Buttons that share one rule: they are enabled together while a panel is opened and disabled
// together otherwise.
const char* const kAddButtons[] = {"plate/add_rebar",     "plate/add_walking",   "plate/add_lift",
                                   "plate/add_ring",      "plate/add_cablebox",  "plate/add_waterstop",
                                   "plate/add_stiffener", "plate/drawRebar",     "plate/add_line_stiffener",
                                   "plate/add_hole",      "plate/plateoutline"};

TEST_F(SlabBar, AddButtonsFollowTheOpenedPanel)
{
    // Real panels and bar groups: isolation draws their loop and bar markers.
    auto panel = makeObject<subPlate>();
    floor->addChild(panel);
    auto bars = makeObject<RebarBatch>();
    panel->addChild(bars);
    auto beam = addMember(0x200, 1);
    // At start nothing is opened.
    for (const char* path : kAddButtons)
        EXPECT_FALSE(enabled(path)) << path;
    EXPECT_TRUE(enabled("plate/structreinforcement"));
    struct Step {
        const char* what;
        GUI_Main::IsolationStack stack;
        bool editing, rebarLocation, structure;
    };
    // The steps run in order on one bar. Opening a beam disables the add buttons as well as the
    // reinforcement button, and the empty stack at the end brings back the state seen at the
    // start.
    const Step steps[] = {
        {"a panel opened", {{panel}}, true, false, false},
        {"a group with a bar group", {{panel, bars}}, true, true, false},
        {"a beam opened", {{beam}}, false, false, false},
        {"isolation ended", {}, false, false, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        main->setIsolationStack(s.stack);
        // Called directly, so the check does not depend on who else announces the changed
        // isolation.
        main->plateBar->onDisplayStateChanged();
        for (const char* path : kAddButtons)
            EXPECT_EQ(enabled(path), s.editing) << path;
        EXPECT_EQ(enabled("plate/structreinforcement"), s.structure);
        // The bar-location button needs a bar group among the opened objects; a panel alone is not
        // enough. Neither button is checked once isolation has ended.
        if (!s.stack.empty()) {
            EXPECT_FALSE(enabled("plate/rebarCorrect"));
            EXPECT_EQ(enabled("plate/rebarlocation"), s.rebarLocation);
        }
    }
    // Outside phase 2 the display state changes nothing.
    graphics.workPhase = 1;
    // The same stack enabled the add buttons in phase 2. Here they keep the disabled state left by
    // the last step.
    main->setIsolationStack({{panel}});
    main->plateBar->onDisplayStateChanged();
    EXPECT_FALSE(enabled("plate/add_rebar"));
}

TEST_F(SlabBar, RebuildAndResetButtonsFollowASlabOnlySelection)
{
    auto region = makeObject<Plate>();
    auto panel = makeObject<subPlate>();
    auto other = makeObject<subPlate>();
    for (const auto& slab : std::vector<std::shared_ptr<BaseObject>>{region, panel, other})
        floor->addChild(slab);
    auto beam = addMember(0x200);
    struct Case {
        const char* what;
        std::vector<std::shared_ptr<BaseObject>> objects;
        int phase;
        bool rebuild, reset;
    };
    // One beam among the slabs is enough to disable all the buttons. Phase 1 separates the two
    // rules: rebuilding stays available there, while the cable-box reset also asks for phase 2.
    const Case cases[] = {
        {"nothing", {}, 2, false, false},
        {"two panels", {panel, other}, 2, true, true},
        {"a region and a panel", {region, panel}, 2, true, true},
        {"a region and a beam", {region, beam}, 2, false, false},
        {"two panels in phase 1", {panel, other}, 1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The phase has to be set before selecting, because the selection is what updates the
        // buttons here; the other way round, the states would still belong to the previous case.
        graphics.workPhase = c.phase;
        select(c.objects);
        for (const char* path : {"plate/rebuild_rebar", "plate/rebuild_stiffener", "plate/rebuild_walking",
                                 "plate/rebarCorrect"})
            EXPECT_EQ(enabled(path), c.rebuild) << path;
        EXPECT_EQ(enabled("plate/cablebox_reset"), c.reset);
    }
}

TEST_F(SlabBar, ClicksActInTheirPhasesOnly)
{
    struct Case {
        const char* path;
        int phase;
        std::vector<std::string> sent;
    };
    control("plate/plateresetid")->setEnabled(true);
    // With no panel opened this button starts disabled, so it is enabled by hand to let the phase
    // alone decide what a click sends.
    control("plate/add_rebar")->setEnabled(true);
    // An empty list means that the click sends nothing. Adding bars works in phases 1 and 2 but
    // not in 3, while the format brush sends its word in phase 2 and stays silent in phase 1.
    const Case cases[] = {
        {"plate/add_rebar", 2, {"addrebar"}},       {"plate/add_rebar", 1, {"addrebar"}},
        {"plate/add_rebar", 3, {}},                 {"plate/mBtnMouldMatch", 2, {"MouldMatch"}},
        {"plate/holeproperty", 0, {}},              {"edit/format", 2, {"format"}},
        {"edit/format", 1, {}},                     {"plate/splitBrush", 2, {"splitformat"}},
        {"common/format", 2, {"format"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " in phase " + std::to_string(c.phase));
        graphics.workPhase = c.phase;
        sent.clear();
        click(c.path);
        EXPECT_EQ(sent, c.sent);
    }
    // The brush disables the slab settings panel until a command ends.
    graphics.workPhase = 2;
    // Enabled first, so that the disabled state found after the click can only come from the
    // brush.
    main->plateSettings->enable();
    click("edit/format");
    ASSERT_NE(main->plateSettings->rootWindow(), nullptr);
    EXPECT_TRUE(main->plateSettings->rootWindow()->isDisabled());
    // runCommand merely records the word, so no real command runs and ends; the test has to report
    // the end itself.
    main->formatBrushBar->onCommandFinished();
    EXPECT_FALSE(main->plateSettings->rootWindow()->isDisabled());
    // The bar-end correction with no slab selected reports no change.
    control("plate/rebarCorrect")->setEnabled(true);
    click("plate/rebarCorrect");
    EXPECT_EQ(lastMessage(), "共修改了 0 个板的钢筋");
}

TEST_F(SlabBar, ResetButtonActsOncePerClickAsOneUndoStep)
{
    auto region = makeObject<Plate>();
    floor->addChild(region);
    plateSetting s;
    s.minPanelWidthLaterPour = 0.3f;
    s.sizeSnapHalf = false;
    region->setOwnSetting(s);
    // The single group holds one panel of 2.4 x 2.0 without a joint, which fills the region's
    // outline exactly, so the panel at index 0 is the whole layout.
    auto d = std::make_shared<plateSplitData>();
    d->extentX = 2.4f;
    d->extentZ = 2.0f;
    d->localOutline = {VORN::Vector3(0, 0, 0), VORN::Vector3(2.4f, 0, 0), VORN::Vector3(2.4f, 0, 2),
                       VORN::Vector3(0, 0, 2)};
    PanelGroup a;
    a.count = 1, a.width = 2.4f, a.length = 2.0f, a.joint = 0;
    d->panelGroups = {a};
    // Has to succeed before going on, as the next line takes the first panel.
    ASSERT_TRUE(region->layoutPanels(d, false));
    subPlate& panel = *region->panels().at(0);
    SingleLine box;
    box.kind = 3;
    box.closed = true;
    for (auto [x, z] : {std::pair{0.5f, 0.5f}, {0.6f, 0.5f}, {0.6f, 0.6f}, {0.5f, 0.6f}})
        box.addPoint(VORN::Vector3(x, 0, z));
    // The square spans 0.5 to 0.6, so its middle is at 0.55 while centre says 0.5. A shift of
    // -0.05 brings the two together and takes the first corner from x = 0.5 to 0.45.
    box.centre = VORN::Vector3(0.5f, 0, 0.5f);
    panel.baseOutline.lines.push_back(box);
    select({region});
    ASSERT_TRUE(enabled("plate/cablebox_reset"));
    // Counted after laying out and selecting, so the difference below belongs to the click alone.
    // If the button acted twice, the corner would end at 0.40 rather than 0.45.
    const size_t records = undo.activeRecords().size();
    click("plate/cablebox_reset");
    // One subscription: one record, and the box moved by its offset once.
    EXPECT_EQ(undo.activeRecords().size(), records + 1);
    EXPECT_NEAR(panel.baseOutline.lines.back().vertices[0].x, 0.45f, 1e-5f);
    undo.undo();
    EXPECT_NEAR(panel.baseOutline.lines.back().vertices[0].x, 0.5f, 1e-5f);
}

}  // namespace
}  // namespace zel
