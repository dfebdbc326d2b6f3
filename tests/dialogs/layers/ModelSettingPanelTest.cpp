// The model settings panel of work phase 1: its phase, the floor tree, the embedded panels the
// selection of recognised members shows, the prefabrication toggles and the checks before the
// model is generated.
#include "LayerPanelsFixture.h"

#include "../../ui/WidgetStateSnapshot.h"

#include "dialogs/GUI_BeamSetting.h"
#include "dialogs/GUI_Conflict.h"
#include "dialogs/GUI_PlateSettings.h"
#include "dialogs/GUI_SetPrefab.h"
#include "floor/FloorLayer.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "slab/plateSetting.h"
#include "ui/TreeView_Container.h"
#include "ui/TreeView_Item.h"
#include "ui/Widget_FoldWin.h"

#include <random>

namespace zel::layerpaneltest {
namespace {

// The panel is reached through a raw pointer whose owner is the main window, so model is usable
// between SetUp and TearDown only.
class ModelSettingPanel : public LayerPanelsFixture {
protected:
    void SetUp() override
    {
        LayerPanelsFixture::SetUp();
        // Set after the base SetUp, which puts the phase at 0; in the other order the panel would
        // refuse to show.
        graphics.workPhase = 1;
        model = main->modelSetting.get();
        ASSERT_NE(model, nullptr);
        ASSERT_NE(model->rootWindow(), nullptr);
        // CEGUI counts a window as effectively visible when its whole parent chain is shown, and
        // windowsOf further down filters on that, so the root and its ancestors are all switched
        // on.
        for (CEGUI::Window* x = model->rootWindow(); x; x = x->getParent())
            x->setVisible(true);
    }
    // A member made from a recognised group of that kind.
    std::shared_ptr<mainwindowtest::Member> member(FloorLayer& floor, int kind, bool prefabricated)
    {
        // Builds the group first and then the member that points to it. The prefabrication state
        // is written in both places, the group's flags and the member's detail flag, so that the
        // two agree whichever one a panel reads.
        auto r = floor.search->createResult(kind);
        r->prefab = r->prefabEnabled = prefabricated;
        auto m = makeObject<mainwindowtest::Member>(0x1000);
        m->searchResult = r;
        m->setDetailFlag(prefabricated ? 1 : 0);
        floor.addChild(m);
        results.push_back(r);
        return m;
    }
    GUI_ModelSetting* model = nullptr;
    // Holds a strong reference to the groups made by member(), so they live as long as the test
    // whatever the members themselves keep.
    std::vector<std::shared_ptr<SearchResult>> results;
};

// Calling setVisible(true) is a request that the panel grants by phase. Phase 1 comes last, so the
// panel must also show itself after two refusals.
TEST_F(ModelSettingPanel, ShownOnlyInWorkPhaseOne)
{
    for (int phase : {0, 2, 1}) {
        graphics.workPhase = phase;
        model->setVisible(true);
        EXPECT_EQ(model->isVisible(), phase == 1) << phase;
    }
}

TEST_F(ModelSettingPanel, TheFloorTreeListsTheStoreysAndSelectAllTakesEveryFloor)
{
    model->setVisible(true);
    EXPECT_TRUE(model->floorTree()->items.empty());
    EXPECT_TRUE(model->floorTree()->getSelectedIndices().empty());
    // Storeys of 1, 3 and 1 give the labels by running count: the first floor is 1F, the second
    // covers 2 to 4, and the third starts at 5.
    addFloor(1);
    addFloor(3);
    addFloor(1);
    model->fillFloorTree();
    ASSERT_EQ(model->floorTree()->items.size(), 3u);
    EXPECT_EQ(model->floorTree()->items[0]->text, "1F");
    EXPECT_EQ(model->floorTree()->items[1]->text, "2-4F");
    EXPECT_EQ(model->floorTree()->items[2]->text, "5F");
    // A fresh fill leaves the first row chosen, so the panel has a floor to work on without a
    // click.
    EXPECT_EQ(model->floorTree()->getSelectedIndices(), std::vector<int>{0});
    model->click(model->findWindow("selectAll"));
    EXPECT_EQ(model->floorTree()->getSelectedIndices(), (std::vector<int>{0, 1, 2}));
    model->selectFloor(2);
    EXPECT_EQ(model->floorTree()->getSelectedIndices(), std::vector<int>{2});
    // The rows are 0 to 2, so index 7 matches none and the earlier choice of row 2 must survive
    // instead of being cleared.
    model->selectFloor(7);
    EXPECT_EQ(model->floorTree()->getSelectedIndices(), std::vector<int>{2}) << "no such floor";

    // The first floor the user picks in the tree is the one chosen in the clash panel's tree
    // (top floor first there).
    GUI_Conflict& clashes = *main->conflict;
    // The clash tree has to list the same three floors before a pick in the other tree can be
    // mirrored in it.
    clashes.rebuild();
    ASSERT_EQ(clashes.tree()->items.size(), 3u);
    for (int floor : {0, 2}) {
        model->floorTree()->clearSelection(false);
        model->floorTree()->selectItem(floor);
        std::vector<int64_t> chosen;
        for (const auto& item : clashes.tree()->items)
            if (item->selected)
                chosen.push_back(item->userData);
        // Compares the items' userData, not their row, because the two trees run in opposite
        // orders: floor 0 is the last row of the clash tree but still carries 0. The exact vector
        // also proves that the previous choice was dropped.
        EXPECT_EQ(chosen, std::vector<int64_t>{floor});
    }
}

TEST_F(ModelSettingPanel, TheSelectionOfRecognisedMembersChoosesTheSettingsPanels)
{
    auto floor = addFloor();
    model->setVisible(true);
    auto slabA = member(*floor, 4, true);
    auto slabB = member(*floor, 4, true);
    auto slabN = member(*floor, 4, false);
    auto beam = member(*floor, 3, true);
    auto column = member(*floor, 1, false);
    // Has no recognised group, unlike the members made by member(), so nothing in it speaks for or
    // against slabs, beams or columns.
    auto plain = makeObject<mainwindowtest::Member>(0x1000);
    floor->addChild(plain);
    // A settings flag is expected when the selection is not empty and none of its members belongs
    // to a group of another kind. Slab with beam therefore shows none of the three, while the
    // member without a group shows all of them. The prefabrication state is judged separately:
    // slabA and slabN carry detail flags 1 and 0, which gives the mixed state 2, whereas slabA and
    // beam both carry 1 and give 1.
    struct Case {
        std::vector<std::shared_ptr<BaseObject>> selected;
        bool slabs, beams, columns;
        int prefabState;  // 0 "UnPrefab", 1 "Prefab", 2 "RBMultiple", 3 none
    } cases[] = {
        {{}, false, false, false, 3},
        {{slabA, slabB}, true, false, false, 1},
        {{slabA, beam}, false, false, false, 1},
        {{plain}, true, true, true, 1},  // its detail flag starts at 1
        {{column}, false, false, true, 0},
        {{slabA, slabN}, true, false, false, 2},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(index++);
        SelectionSet s;
        s.objects = c.selected;
        main->setSelection(s, nullptr, true, false);
        EXPECT_EQ(model->showsSlabs, c.slabs) << c.selected.size();
        EXPECT_EQ(model->showsBeams, c.beams) << c.selected.size();
        EXPECT_EQ(model->showsColumns, c.columns) << c.selected.size();
        EXPECT_EQ(main->setPrefab->prefabState, c.prefabState) << c.selected.size();
    }
    // One non-prefabricated slab group among the slabs disables the slab panel's content.
    SelectionSet s;
    s.objects = {slabA, slabN};
    main->setSelection(s, nullptr, true, false);
    ASSERT_NE(main->plateSettings->rootWindow(), nullptr);
    EXPECT_TRUE(main->plateSettings->rootWindow()->isDisabled());
    // Going back to two prefabricated slabs must enable the content again, so the disabled state
    // may not stick from the selection before.
    s.objects = {slabA, slabB};
    main->setSelection(s, nullptr, true, false);
    EXPECT_FALSE(main->plateSettings->rootWindow()->isDisabled());
}

// What the update leaves in the panel's scroll: the windows in order with their areas, shown
// and enabled states, the scroll's own windows, the panel's children in order and its choice.
struct HostedState {
    std::vector<const CEGUI::Window*> windows;
    std::vector<std::string> areas;
    std::vector<GUI_Base*> children;
    bool slabs = false, beams = false, columns = false;
    int prefabState = 0;
    bool operator==(const HostedState&) const = default;
};

// Writes scale and offset of the left, top, right and bottom edges, then the window's own flags,
// so a failed comparison reads as text. std::to_string gives six decimals, so smaller differences
// go unseen. isVisible is the window's own state and ignores hidden parents.
std::string areaText(const CEGUI::Window& w)
{
    const CEGUI::URect a = w.getArea();
    return std::to_string(a.d_min.d_x.d_scale) + "," + std::to_string(a.d_min.d_x.d_offset) + "," +
           std::to_string(a.d_min.d_y.d_scale) + "," + std::to_string(a.d_min.d_y.d_offset) + "," +
           std::to_string(a.d_max.d_x.d_scale) + "," + std::to_string(a.d_max.d_x.d_offset) + "," +
           std::to_string(a.d_max.d_y.d_scale) + "," + std::to_string(a.d_max.d_y.d_offset) +
           (w.isVisible() ? " shown" : " hidden") + (w.isDisabled() ? " disabled" : "");
}

// Checks the short path of updateEmbeddedPanels against the full one. For a random selection the
// state is taken after a normal update, then the scroll is disturbed to force full hosting, and
// the two states must match.
TEST_F(ModelSettingPanel, AnUpdateWithThePanelsInPlaceLeavesWhatHostingThemAgainLeaves)
{
    auto floor = addFloor();
    model->setVisible(true);
    // Eight kinds in both prefabrication states make 16 members, among them six slabs, four beams
    // and four columns, so random picks give pure as well as mixed selections.
    std::vector<std::shared_ptr<BaseObject>> pool;
    for (int kind : {4, 4, 4, 3, 3, 1, 1, 2})
        for (bool prefabricated : {true, false})
            pool.push_back(member(*floor, kind, prefabricated));
    auto state = [&] {
        HostedState out;
        // The scroll's content window is found through the slab panel's root, which hangs in it
        // once the panels have been hosted.
        const CEGUI::Window* content = main->plateSettings->rootWindow()->getParent();
        for (size_t i = 0; content && i < content->getChildCount(); ++i) {
            out.windows.push_back(content->getChildAtIdx(i));
            out.areas.push_back(areaText(*content->getChildAtIdx(i)));
        }
        // The scroll: its content's area and the strip beside it.
        for (const CEGUI::Window* scroll = content ? content->getParent() : nullptr; scroll;
             scroll = nullptr)
            for (size_t i = 0; i < scroll->getChildCount(); ++i)
                out.areas.push_back(areaText(*scroll->getChildAtIdx(i)));
        out.children = model->children();
        out.slabs = model->showsSlabs;
        out.beams = model->showsBeams;
        out.columns = model->showsColumns;
        out.prefabState = main->setPrefab->prefabState;
        return out;
    };
    // A fixed seed makes the steps the same on every run, so the traced step number is enough to
    // reproduce a failure.
    std::mt19937 random(7);
    main->setSelection(SelectionSet(), nullptr, true, false);
    model->updateEmbeddedPanels();  // hosts the panels
    for (int step = 0; step < 40; ++step) {
        SCOPED_TRACE(step);
        SelectionSet s;
        // Draws 0 to 4 members, so the empty selection is covered, and the same member can be
        // drawn twice before normalise runs.
        const size_t count = random() % 5;
        for (size_t k = 0; k < count; ++k)
            s.objects.push_back(pool[random() % pool.size()]);
        s.normalise();
        main->setSelection(s, nullptr, false, false);
        model->updateEmbeddedPanels();
        const HostedState inPlace = state();
        // A window taken out of the scroll makes the update host every panel again, as it
        // always did (emptying the scroll first).
        CEGUI::Window* content = main->plateSettings->rootWindow()->getParent();
        // removeChild detaches the window without destroying it, so the pointers already stored in
        // inPlace stay valid for the comparison.
        content->removeChild(content->getChildAtIdx(random() % content->getChildCount()));
        model->updateEmbeddedPanels();
        const HostedState hostedAgain = state();
        // Two empty lists would compare equal and prove nothing, so the hosted windows must be
        // there.
        ASSERT_FALSE(inPlace.windows.empty());
        // The separate checks name the part that differs; the whole comparison after them adds the
        // three flags and the prefabrication state.
        ASSERT_EQ(inPlace.windows, hostedAgain.windows);
        ASSERT_EQ(inPlace.areas, hostedAgain.areas);
        ASSERT_EQ(inPlace.children, hostedAgain.children);
        ASSERT_TRUE(inPlace == hostedAgain);
    }
}

// Every window of the slab settings the model settings panel hosts (the ten folds, laid out in its
// scroll) and every group that hangs in no fold: texts, states, chosen states and every property.
widgetsnapshot::Snapshot shownByModelPanel(GUI_PlateSettings& plates)
{
    widgetsnapshot::Snapshot out;
    // The fold's index goes in front of the key, since equal keys from two folds would otherwise
    // overwrite one another in the map: key "k" of fold 3 is stored as "3k".
    for (int i = 0; i < GUI_PlateSettings::kFoldCount; ++i)
        for (auto& [key, value] : widgetsnapshot::snapshot(plates.fold(i)->outer))
            out[std::to_string(i) + key] = value;
    // A group that has a parent is skipped because it is not hanging apart; a name that yields no
    // window is skipped too.
    for (const char* name : {"GeneralSetting", "SpliceSetting", "HoistSetting", "WalkingSetting1", "WalkingSetting2",
                             "BottomRebarSetting1", "BottomRebarSetting2", "BottomRebarSetting3", "AvoidSetting",
                             "mTCSetting", "mTCSettingSplit", "BandingRebarSetting", "EndpointSetting", "FlightSetting",
                             "HoopLikeSetting", "StiffenerSetting", "PKWalkingSetting", "PrestressRebarSetting",
                             "RingWindow", "LiftWindow", "LiftWindow2"})
        if (const CEGUI::Window* group = plates.groupWindow(name); group && !group->getParent())
            for (auto& [key, value] : widgetsnapshot::snapshot(group))
                out["(apart)" + key] = value;
    return out;
}

// Checks that leaving the slab settings as they stand gives the same picture as refreshing them.
// Each of 40 random steps disturbs the selection, floors, records or widgets, updates normally,
// takes a snapshot, then repeats the update with refreshing forced and compares.
TEST_F(ModelSettingPanel, UpdatesKeepingTheSlabSettingsShowWhatRefreshingThemShows)
{
    // A copy by value, because the steps write into the shared project default and the end of the
    // test puts it back.
    const plateSetting projectDefault = *projectDefaultPlateSetting();
    std::vector<std::shared_ptr<FloorLayer>> floors = {addFloor(), addFloor(2), addFloor()};
    model->setVisible(true);
    std::vector<std::shared_ptr<BaseObject>> pool;
    for (int kind : {4, 4, 4, 4, 3, 1, 2})
        for (bool prefabricated : {true, true, false})
            pool.push_back(member(*floors[size_t(pool.size() % 3)], kind, prefabricated));
    GUI_PlateSettings& plates = *main->plateSettings;
    std::mt19937 random(11);
    // n must be above zero because of the modulo, which is why callers test their lists for empty
    // first.
    auto pick = [&](size_t n) { return size_t(random() % n); };
    // Walks the folds with an explicit stack and collects windows a user could act on at this
    // moment: shown and enabled through all their parents. The result is gathered anew for each
    // use, as folding and locking change it.
    auto windowsOf = [&](auto isKind) {
        std::vector<CEGUI::Window*> out;
        std::vector<CEGUI::Window*> open;
        for (int i = 0; i < GUI_PlateSettings::kFoldCount; ++i)
            open.push_back(plates.fold(i)->outer);
        while (!open.empty()) {
            CEGUI::Window* w = open.back();
            open.pop_back();
            if (isKind(w) && w->isEffectiveVisible() && !w->isEffectiveDisabled())
                out.push_back(w);
            for (size_t i = 0; i < w->getChildCount(); ++i)
                open.push_back(w->getChildAtIdx(i));
        }
        return out;
    };
    auto slabSelection = [&] {
        SelectionSet set;
        const size_t count = 1 + pick(6);
        // The first eight pool entries are all of kind 4; indices 2 and 5 are the
        // non-prefabricated ones. Drawing 1 to 6 times may repeat a member.
        for (size_t k = 0; k < count; ++k)
            set.objects.push_back(pool[pick(8)]);  // slab members, one not prefabricated
        set.normalise();
        return set;
    };
    SelectionSet current = slabSelection();
    main->setSelection(current, nullptr, true, false);
    int kept = 0;
    for (int step = 0; step < 40; ++step) {
        SCOPED_TRACE(step);
        const int what = int(pick(12));
        SCOPED_TRACE(what);
        switch (what) {
        case 0:
        case 1:
            break;  // the same selection again
        case 2:
            // A second embedded-panel update in a row (the model changed, the mode was left).
            model->updateEmbeddedPanels();
            break;
        case 3:
            current = slabSelection();
            break;
        case 4: {
            // Any members: beams, columns, others, nothing.
            current = SelectionSet();
            for (size_t k = pick(4); k > 0; --k)
                current.objects.push_back(pool[pick(pool.size())]);
            current.normalise();
            break;
        }
        case 5: {
            // Other floors ticked in the tree (the slab settings refresh at once).
            model->floorTree()->clearSelection(false);
            // Each row is ticked by its own coin toss, so any subset can result, including no
            // floor at all.
            for (int row = 0; row < 3; ++row)
                if (random() % 2)
                    model->floorTree()->selectItem(row);
            break;
        }
        case 6:
        case 11: {
            // A record changed behind the panel: the project default or a ticked floor's own record.
            const std::vector<int> ticked = model->floorTree()->getSelectedIndices();
            std::shared_ptr<plateSetting> record = projectDefaultPlateSetting();
            if (!ticked.empty() && random() % 2) {
                auto& floor = floors[size_t(ticked[pick(ticked.size())])];
                // A floor without its own record gets a copy of the project default first, so the
                // change below touches that floor's record and not the shared one.
                if (!floor->ownSlabSettings)
                    floor->ownSlabSettings = std::make_shared<plateSetting>(*projectDefaultPlateSetting());
                record = floor->ownSlabSettings;
            }
            // The change goes straight into the record without telling the panel, so the next
            // update has to find out by itself that what it shows is stale.
            switch (pick(5)) {
            // Mixes tiny and large steps: the largest value is 0.06 + 0.0002 + 0.01 = 0.0702,
            // while neighbours such as 0.06 and 0.0601 are easily lost in a coarse comparison.
            case 0: record->panelThickness = 0.06f + 0.0001f * float(pick(3)) + 0.01f * float(pick(2)); break;
            case 1: record->slabType = int32_t(pick(3)); break;
            case 2: record->createHandRings = !record->createHandRings; break;
            // 0.0f == -0.0f holds although the two can print differently, so a plain comparison of
            // values would not notice this change.
            case 3: record->tcTrussLeftSpan = random() % 2 ? 0.0f : -0.0f; break;
            default: record->trussSpecName = random() % 2 ? std::string() : std::string("X"); break;
            }
            break;
        }
        case 7: {
            // Typed into a box without accepting it.
            auto boxes = windowsOf([](CEGUI::Window* w) { return dynamic_cast<CEGUI::Editbox*>(w) != nullptr; });
            // No accept event is fired, unlike in enter(), so the text differs from the record;
            // the normal update must treat such leftovers just as a refresh does.
            if (!boxes.empty())
                boxes[pick(boxes.size())]->setText("12" + std::to_string(pick(10)));
            break;
        }
        case 8: {
            // A check box clicked: the records of the ticked floors take it.
            auto checks = windowsOf([](CEGUI::Window* w) { return dynamic_cast<CEGUI::ToggleButton*>(w) != nullptr; });
            if (!checks.empty()) {
                auto* toggle = dynamic_cast<CEGUI::ToggleButton*>(checks[pick(checks.size())]);
                // setSelected raises the toggle's state-changed event, so the panel's handlers run
                // as they do for a click.
                toggle->setSelected(!toggle->isSelected());
            }
            break;
        }
        case 9: {
            Widget_FoldWin& fold = *plates.fold(int(pick(GUI_PlateSettings::kFoldCount)));
            if (random() % 2)
                fold.fold();
            else
                fold.unfold();
            break;
        }
        case 10:
            // A manual split holds the groups disabled, and lets them go.
            plates.manualSplitLock = !plates.manualSplitLock;
            plates.enableGroups(!plates.manualSplitLock);
            break;
        }
        // Counted before the update, while the panel still reflects the disturbed state: the slab
        // settings must be on show and already match the current settings.
        kept += plates.visible && model->showsSlabs && plates.showsCurrentSettings();
        main->setSelection(current, nullptr, true, false);
        model->updateEmbeddedPanels();
        const widgetsnapshot::Snapshot shown = shownByModelPanel(plates);
        {
            // The object's lifetime limits the forced refresh to this block. If it lived on, later
            // steps would refresh both times and the comparison would say nothing about keeping.
            const PlateSettingsAlwaysRefresh always;
            main->setSelection(current, nullptr, true, false);
            model->updateEmbeddedPanels();
        }
        const widgetsnapshot::Snapshot refreshed = shownByModelPanel(plates);
        ASSERT_TRUE(shown == refreshed) << widgetsnapshot::differences(shown, refreshed);
    }
    // Guards against an empty proof: at least 7 of the 40 steps must have met the conditions for
    // keeping.
    EXPECT_GT(kept, 6) << "the updates kept the slab settings as shown";
    *projectDefaultPlateSetting() = projectDefault;
    plates.manualSplitLock = false;
}

TEST_F(ModelSettingPanel, GenerationAsksOnceBeforeOverwritingAndStopsOnConflicts)
{
    auto first = addFloor();
    auto second = addFloor();
    model->setVisible(true);
    // No members yet: no question.
    EXPECT_TRUE(model->generateModel());
    EXPECT_TRUE(boxes.asked.empty());

    // Members on floor 2 only: one question; No changes nothing.
    auto column = makeObject<mainwindowtest::Member>(0x2000);
    second->addChild(column);
    auto beamOnFirst = makeObject<mainwindowtest::Member>(0x200);
    first->addChild(beamOnFirst);
    // The undo record count is taken before the refusal, to show that answering No adds no step.
    const size_t undoBefore = undo.activeRecords().size();
    boxes.answers = {os::MessageBoxAnswer::No};
    EXPECT_FALSE(model->generateModel());
    ASSERT_EQ(boxes.asked.size(), 1u);
    EXPECT_EQ(boxes.asked[0].text, "模型数据已存在,您确定要覆盖吗?");
    EXPECT_EQ(boxes.asked[0].caption, "提示");
    EXPECT_FALSE(beamOnFirst->isRemoved());
    EXPECT_EQ(undo.activeRecords().size(), undoBefore);

    // An open conflict stops generation even after Yes.
    auto a = first->search->createResult(3);
    auto b = first->search->createResult(3);
    for (auto* r : {a.get(), b.get()})
        for (const VORN::Vector3& p : {VORN::Vector3(0, 0, 0), VORN::Vector3(6, 0, 0), VORN::Vector3(6, 0, 0.3f),
                                       VORN::Vector3(0, 0, 0.3f)})
            r->recognisedOutline.push_back(p);
    a->setConflicts({{b, false}});
    b->setConflicts({{a, false}});
    ASSERT_TRUE(first->search->hasOpenConflict());
    // Drops the question from the first attempt, so the count below covers this call alone.
    boxes.asked.clear();
    boxes.answers = {os::MessageBoxAnswer::Yes};
    EXPECT_FALSE(model->generateModel());
    // The order matters: the overwrite question comes first, and after Yes the conflict message
    // follows as the second box.
    ASSERT_EQ(boxes.asked.size(), 2u);
    EXPECT_EQ(boxes.asked[1].text, "请处理所有冲突后才能生成3D模型!");
    EXPECT_FALSE(beamOnFirst->isRemoved()) << "the model is untouched";
    // The button must stay usable so that generation can be tried again once the conflicts are
    // settled.
    EXPECT_FALSE(model->findWindow("BtnModel3D")->isDisabled());
}

}  // namespace
}  // namespace zel::layerpaneltest
