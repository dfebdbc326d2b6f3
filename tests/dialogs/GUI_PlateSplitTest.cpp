// The slab split tab of the selection property panel on the null renderer: the side buttons
// from the selected regions, the count and width boxes, the message boxes, the split of one
// region with undo and the confirmed split of several regions, which empties the undo history.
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

}  // namespace
}  // namespace zel
