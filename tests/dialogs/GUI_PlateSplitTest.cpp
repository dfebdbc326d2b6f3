// The slab split tab of the selection property panel on the null renderer: the side buttons
// from the selected regions, the count and width boxes, the message boxes, the split of one
// region with undo and the confirmed split of several regions, which empties the undo history;
// the manual split with its seams, its refusals and every way out of it.
#include <gtest/gtest.h>

#include <CEGUI/CEGUI.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "../ui/MainWindowFixture.h"
#include "app/GraphicsSystem.h"
#include "dialogs/GUI_PlateSplit.h"
#include "floor/FloorLayer.h"
#include "model/ObjectManagerServices.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/plateSplitData.h"
#include "slab/subPlate.h"
#include "dialogs/GUI_PlateSettings.h"
#include "ui/GUI_SelectionProperty.h"

namespace zel {
namespace {

using mainwindowtest::MainWindowFixture;

// Message boxes and questions answered by the test; the group jobs run at once.
class ScriptedServices : public ObjectManagerServices {
public:
    void messageBox(const std::string& title, const std::string& text) override { boxes.push_back(title + ":" + text); }
    bool askYesNo(const std::string& title, const std::string& text) override
    {
        boxes.push_back(title + ":" + text);
        return answer;
    }
    void runGroupThenReport(std::vector<std::function<void()>> jobs, std::function<void()> report) override
    {
        for (auto& job : jobs)
            job();
        report();
    }
    void clearUndoLists() override {}
    std::vector<std::string> boxes;
    bool answer = true;
};

class PlateSplitTab : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        graphics.workPhase = 2;
        services = std::make_shared<ScriptedServices>();
        objects.serviceOverride = services;
        main->selectionProperty->setVisible(true);
        tab = main->selectionProperty->plateSplit();
        ASSERT_NE(tab, nullptr);
        ASSERT_NE(tab->rootWindow(), nullptr);
    }
    void TearDown() override
    {
        objects.serviceOverride.reset();
        MainWindowFixture::TearDown();
    }
    // A precast region of that length and 3 m wide, laid out into two panels along the side asked.
    std::shared_ptr<Plate> region(bool longSide = true, float length = 6.0f)
    {
        auto plate = makeObject<Plate>();
        floor->addChild(plate);
        if (!floor->search)
            floor->search = std::make_shared<BPCSearch>();
        auto result = floor->search->createResult(4);
        for (auto [x, z] : {std::pair{0.f, 0.f}, {length, 0.f}, {length, 3.f}, {0.f, 3.f}})
            result->recognisedOutline.push_back({x, 0, z});
        plate->linkReference(result);
        plate->setOwnSetting(plateSetting());
        plate->splitData = std::make_shared<plateSplitData>(result);
        plate->layerColours = 1;
        plate->splitAlongLongSide = longSide;
        plate->splitEvenly(2);
        return plate;
    }
    void select(const std::vector<std::shared_ptr<BaseObject>>& list)
    {
        SelectionSet s;
        s.objects = list;
        s.normalise();
        main->setSelection(s, nullptr, true, false);
        tab->refreshFromSelection();
    }
    CEGUI::Window* w(const char* name) { return tab->window(name); }
    bool on(const char* name) { return static_cast<CEGUI::ToggleButton*>(w(name))->isSelected(); }
    void click(const char* name)
    {
        CEGUI::WindowEventArgs args(w(name));
        w(name)->fireEvent(CEGUI::PushButton::EventClicked, args, CEGUI::PushButton::EventNamespace);
    }
    void type(const char* name, const std::string& text)
    {
        CEGUI::Window* box = w(name);
        box->activate();
        box->setText(text);
        CEGUI::WindowEventArgs args(box);
        box->fireEvent(CEGUI::Editbox::EventTextAccepted, args, CEGUI::Editbox::EventNamespace);
    }
    size_t printed(const std::string& text) const
    {
        size_t n = 0;
        for (const auto& e : console.entries())
            n += e.text == text ? 1 : 0;
        return n;
    }
    std::string buttonText() const { return tab->window("ButtonManualSplit")->getText().c_str(); }
    size_t secondListSize()
    {
        UndoStack& undo = UndoStack::getSingleton();
        const bool second = undo.secondListActive();
        undo.useSecondList();
        const size_t n = undo.activeRecords().size();
        if (!second)
            undo.useMainList();
        return n;
    }
    // Panel starts and ends along the region's X, in whole millimetres.
    static std::vector<int> spans(const Plate& region)
    {
        std::vector<VORN::Vector3> along, across;
        region.splitPositions(along, across, false);
        std::vector<int> out;
        for (const auto& p : along)
            out.push_back(int(std::lround(p.x * 1000.0f)));
        return out;
    }
    // Starts the manual split of the region, the only selected object.
    void startManual(const std::shared_ptr<Plate>& plate)
    {
        select({plate});
        click("ButtonManualSplit");
        ASSERT_TRUE(tab->manualSplitActive);
    }
    GraphicsSystem graphics;
    std::shared_ptr<ScriptedServices> services;
    GUI_PlateSplit* tab = nullptr;
};

TEST_F(PlateSplitTab, SideButtonsFollowTheRegions)
{
    auto a = region(true), b = region(true), c = region(false), c2 = region(false);
    auto single = region(true);
    single->splitEvenly(1);
    EXPECT_EQ(a->panels().size(), 2u);
    EXPECT_EQ(a->panelRowOverlap(), 1);
    EXPECT_EQ(c->panelRowOverlap(), -1);
    EXPECT_EQ(single->panelRowOverlap(), 0);
    struct Case {
        std::vector<std::shared_ptr<BaseObject>> selection;
        bool long0, short1, undetermined;
    };
    const Case cases[] = {
        {{c}, true, false, false},  // one object: the long side, whatever the region's split
        {{a, b}, true, false, false},
        {{c, c2}, false, true, false},
        {{a, c}, false, false, true},
        {{a, single}, false, false, true},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        select(cases[i].selection);
        EXPECT_EQ(on("RadiobuttonMulti0"), cases[i].long0) << i;
        EXPECT_EQ(on("RadiobuttonMulti1"), cases[i].short1) << i;
        EXPECT_EQ(tab->splitSideUndetermined, cases[i].undetermined) << i;
    }
    // With the side undetermined a split asks for the side first and splits nothing.
    select({a, c});
    click("mButtonSplitAverage");
    ASSERT_EQ(services->boxes.size(), 1u);
    EXPECT_EQ(services->boxes.back(), std::string("提示:") + GUI_PlateSplit::kChooseSideText);
    EXPECT_EQ(a->panels().size(), 2u);
}

TEST_F(PlateSplitTab, CountAndWidthBoxes)
{
    for (const char* bad : {"0", "9"}) {
        type("mSplitAverageCount", bad);
        EXPECT_EQ(std::string(w("mSplitAverageCount")->getText().c_str()), "1") << bad;
    }
    type("mSplitAverageCount", "3");
    EXPECT_EQ(tab->averageCount, 3);
    type("mSplitAverageCount", "");
    EXPECT_EQ(std::string(w("mSplitAverageCount")->getText().c_str()), "3");
    const char* texts[] = {"1200", "", "0", "900", ""};
    for (int i = 0; i < 5; ++i)
        w(("Split" + std::to_string(i + 1)).c_str())->setText(texts[i]);
    EXPECT_EQ(tab->presetWidths(), (std::vector<float>{0.9f, 1.2f}));
    // The second split method shows the width boxes instead of the count.
    auto* type = static_cast<CEGUI::Combobox*>(w("mSplitType"));
    type->clearAllSelections();
    type->setItemSelectState(size_t(1), true);
    CEGUI::WindowEventArgs args(type);
    type->fireEvent(CEGUI::Combobox::EventListSelectionAccepted, args, CEGUI::Combobox::EventNamespace);
    EXPECT_TRUE(w("Split1")->getParent()->isVisible());
    EXPECT_FALSE(w("mSplitAverageCount")->getParent()->isVisible());
}

TEST_F(PlateSplitTab, OneRegionIsSplitWithUndo)
{
    auto plate = region(true);
    select({plate});
    type("mSplitAverageCount", "3");
    const size_t records = UndoStack::getSingleton().activeRecords().size();
    click("mButtonSplitAverage");
    EXPECT_EQ(plate->panels().size(), 3u);
    EXPECT_EQ(UndoStack::getSingleton().activeRecords().size(), records + 1);
    ASSERT_EQ(main->selection.objects.size(), 1u);
    EXPECT_EQ(main->selection.objects.front(), plate);
    UndoStack::getSingleton().undo();
    EXPECT_EQ(plate->panels().size(), 2u);
    // By widths: no width typed is refused with a box.
    click("mButtonSplit");
    EXPECT_EQ(services->boxes.back(), std::string("错误:") + GUI_PlateSplit::kBadWidthsText);
    EXPECT_EQ(plate->panels().size(), 2u);
    // 7 m in 2.4 m and 1.2 m modules with 0.3 m later-pour joints.
    auto longer = region(true, 7.0f);
    select({longer});
    w("Split1")->setText("1200");
    w("Split3")->setText("2400");
    click("mButtonSplit");
    // Modules of the typed widths with the remainder on the last strip, over the whole length.
    float total = 0;
    const auto& strips = longer->splitData->panelGroups;
    ASSERT_GE(strips.size(), 2u);
    for (size_t i = 0; i < strips.size(); ++i) {
        total += strips[i].width + (i + 1 < strips.size() ? strips[i].joint : 0.0f);
        if (i + 1 < strips.size()) {
            EXPECT_TRUE(std::fabs(strips[i].width - 1.2f) < 1e-4f || std::fabs(strips[i].width - 2.4f) < 1e-4f) << i;
        }
    }
    EXPECT_NEAR(total, 7.0f, 1e-3f);
    EXPECT_EQ(longer->panels().size(), strips.size());
}

TEST_F(PlateSplitTab, SeveralRegionsAfterAConfirmation)
{
    auto a = region(true), b = region(true);
    auto castInPlace = region(true);
    castInPlace->layerColours = 0;
    select({a, b, castInPlace});
    type("mSplitAverageCount", "3");
    services->answer = false;
    click("mButtonSplitAverage");
    EXPECT_EQ(services->boxes.back(), std::string("请确认:") + GUI_PlateSplit::kConfirmText);
    EXPECT_EQ(a->panels().size(), 2u);
    services->answer = true;
    click("mButtonSplitAverage");
    EXPECT_EQ(a->panels().size(), 3u);
    EXPECT_EQ(b->panels().size(), 3u);
    EXPECT_EQ(castInPlace->panels().size(), 2u) << "only precast regions are split";
    EXPECT_TRUE(UndoStack::getSingleton().activeRecords().empty());
    EXPECT_FALSE(tab->batchRunning);
    EXPECT_EQ(main->selection.objects.size(), 3u);
}

TEST_F(PlateSplitTab, ManualSeamsAreUndoneOneByOneAndTheFinishLaysTheRegionOut)
{
    auto plate = region(true, 5.0f);
    auto neighbour = region(true);
    GUI_PlateSettings& settings = *main->plateSettings;
    const size_t mainRecords = UndoStack::getSingleton().activeRecords().size();
    ASSERT_NO_FATAL_FAILURE(startManual(plate));
    EXPECT_EQ(buttonText(), "确定");
    EXPECT_EQ(printed(GUI_PlateSplit::kManualStartText), 1u);
    EXPECT_TRUE(UndoStack::getSingleton().secondListActive());
    EXPECT_EQ(main->mode, GUI_Main::kModeSlabSplit);
    EXPECT_EQ(main->slabBeingSplit, plate);
    EXPECT_TRUE(neighbour->isGhosted()) << "the rest of the floor is ghosted";
    EXPECT_FALSE(plate->isGhosted());
    for (subPlate* panel : plate->panels())
        EXPECT_FALSE(panel->isDisplayed()) << "the panels stand behind the preview";
    EXPECT_TRUE(settings.groupWindow("SpliceSetting")->isDisabled());
    // A refresh of the settings panel keeps its groups disabled while the mode is on.
    settings.refresh();
    EXPECT_TRUE(settings.groupWindow("SpliceSetting")->isDisabled());
    // Three seams, the first at 1.2344 m, kept to whole millimetres; one undo takes the last
    // one back.
    for (float x : {1.2344f, 3.9f, 2.8f})
        EXPECT_TRUE(plate->addSplitPoint({x, 0, 1.5f})) << x;
    ASSERT_EQ(plate->splitPointsValue().size(), 3u);
    EXPECT_FLOAT_EQ(plate->splitPointsValue().front().x, 1.234f);
    EXPECT_EQ(secondListSize(), 3u);
    UndoStack::getSingleton().undo();
    ASSERT_EQ(plate->splitPointsValue().size(), 2u);
    EXPECT_FLOAT_EQ(plate->splitPointsValue().back().x, 3.9f);
    tab->checkManualSplit();
    EXPECT_TRUE(tab->manualSplitActive) << "an undo of a seam keeps the mode";
    click("ButtonManualSplit");
    EXPECT_FALSE(tab->manualSplitActive);
    EXPECT_EQ(printed(GUI_PlateSplit::kManualFinishText), 1u);
    EXPECT_EQ(buttonText(), "手动切分");
    // Two seams of the least later-pour width (0.3 m) centred on 1.234 and 3.9 m; the outer
    // panels gain half a seam, and the layout keeps panel sizes on the 5 mm grid.
    EXPECT_EQ(spans(*plate), (std::vector<int>{0, 1085, 1385, 3750, 4050, 5000}));
    EXPECT_EQ(plate->panels().size(), 3u);
    EXPECT_FALSE(UndoStack::getSingleton().secondListActive());
    EXPECT_EQ(secondListSize(), 0u) << "the seam records are gone";
    EXPECT_EQ(UndoStack::getSingleton().activeRecords().size(), mainRecords + 1);
    EXPECT_EQ(main->mode, 0u);
    EXPECT_EQ(main->slabBeingSplit, nullptr);
    ASSERT_EQ(main->selection.objects.size(), 1u);
    EXPECT_EQ(main->selection.objects.front(), plate);
    EXPECT_FALSE(neighbour->isGhosted());
    EXPECT_FALSE(settings.groupWindow("SpliceSetting")->isDisabled());
    // The split is one step of the main history.
    UndoStack::getSingleton().undo();
    EXPECT_EQ(plate->panels().size(), 2u);
}

TEST_F(PlateSplitTab, SeamsTooCloseAndPanelsTooNarrowOrWideAreRefused)
{
    auto plate = region(true);
    // 0.3 m least panel width and a 0.3 m seam: 0.45 m from the ends, 0.6 m between seams.
    struct Case {
        float x;
        bool accepted;
    };
    const Case cases[] = {{0.449f, false}, {0.45f, true}, {1.049f, false}, {1.05f, true}, {5.551f, false}, {5.55f, true}};
    ASSERT_NO_FATAL_FAILURE(startManual(plate));
    for (const Case& c : cases)
        EXPECT_EQ(plate->addSplitPoint({c.x, 0, 1.5f}), c.accepted) << c.x;
    EXPECT_EQ(plate->splitPointsValue().size(), 3u);
    // The finish refuses a panel narrower than the least width and stays in the mode.
    plate->ownSetting->minPanelWidth = 1.0f;
    click("ButtonManualSplit");
    EXPECT_TRUE(tab->manualSplitActive);
    EXPECT_EQ(printed(GUI_PlateSplit::kTooNarrowText), 1u);
    EXPECT_EQ(plate->splitPointsValue().size(), 3u);
    EXPECT_TRUE(UndoStack::getSingleton().secondListActive());
    // Without seams the one panel is 3 m wide, more than the 2.4 m of later-pour panels.
    plate->ownSetting->minPanelWidth = 0.3f;
    for (int i = 0; i < 3; ++i)
        UndoStack::getSingleton().undo();
    EXPECT_TRUE(plate->splitPointsValue().empty());
    click("ButtonManualSplit");
    EXPECT_TRUE(tab->manualSplitActive);
    EXPECT_EQ(printed(GUI_PlateSplit::kTooWideText), 1u);
    EXPECT_EQ(plate->panels().size(), 2u);
}

TEST_F(PlateSplitTab, EveryWayOutOfTheManualSplitRestoresTheUndoListAndTheView)
{
    enum class Way { Escape, RegionDeleted, PhaseSwitch, SelectionLost, ProjectReset };
    for (Way way : {Way::Escape, Way::RegionDeleted, Way::PhaseSwitch, Way::SelectionLost, Way::ProjectReset}) {
        SCOPED_TRACE(int(way));
        graphics.workPhase = 2;
        auto plate = region(true);
        auto neighbour = region(true);
        const std::vector<int> before = spans(*plate);
        ASSERT_NO_FATAL_FAILURE(startManual(plate));
        EXPECT_TRUE(plate->addSplitPoint({3.0f, 0, 1.5f}));
        const size_t left = printed(GUI_PlateSplit::kManualLeftText);
        switch (way) {
        case Way::Escape: main->leaveMode(); break;
        case Way::RegionDeleted:
            plate->setRemoved(true, false, false);
            main->leaveMode();
            break;
        case Way::PhaseSwitch:
            graphics.workPhase = 1;
            tab->checkManualSplit();
            break;
        case Way::SelectionLost:
            main->clearSelection(nullptr, false, false);
            tab->checkManualSplit();
            break;
        case Way::ProjectReset: main->releaseModelReferences(); break;
        }
        EXPECT_FALSE(tab->manualSplitActive);
        EXPECT_EQ(printed(GUI_PlateSplit::kManualLeftText), left + 1);
        EXPECT_FALSE(UndoStack::getSingleton().secondListActive());
        EXPECT_EQ(secondListSize(), 0u);
        EXPECT_NE(main->mode, GUI_Main::kModeSlabSplit);
        EXPECT_EQ(main->slabBeingSplit, nullptr);
        EXPECT_FALSE(neighbour->isGhosted());
        EXPECT_FALSE(main->plateSettings->manualSplitLock);
        EXPECT_EQ(buttonText(), "手动切分");
        EXPECT_TRUE(plate->splitPointsValue().empty());
        if (way != Way::RegionDeleted)
            EXPECT_EQ(spans(*plate), before) << "the panels stay as they were";
        for (subPlate* panel : plate->panels())
            EXPECT_TRUE(panel->isDisplayed());
        // New edits go to the main history again.
        UndoBase* group = nullptr;
        neighbour->recordStateUndo(group);
        EXPECT_EQ(secondListSize(), 0u);
        plate->setRemoved(true, false, false);
        neighbour->setRemoved(true, false, false);
    }
}

TEST_F(PlateSplitTab, TheManualSplitButtonIsOfferedForOneRegionOnly)
{
    auto a = region(true), b = region(true);
    select({a});
    EXPECT_TRUE(w("ButtonManualSplit")->isVisible());
    select({a, b});
    EXPECT_FALSE(w("ButtonManualSplit")->isVisible());
    click("ButtonManualSplit");
    EXPECT_FALSE(tab->manualSplitActive);
    EXPECT_TRUE(services->boxes.empty());
    // A new project's undo stack records into its main list whatever the old one was doing.
    UndoStack::getSingleton().useSecondList();
    UndoStack::getSingleton().reset();
    EXPECT_FALSE(UndoStack::getSingleton().secondListActive());
}

}  // namespace
}  // namespace zel
