// The object manager's clash checks on a generated building placed in floor layers with linked
// component groups: the whole-building check floor by floor gives the entries of one processor
// run over the whole building, finds every clash between the building's real neighbours, keeps
// to a clip volume and prints its timing once when asked; the periodic check takes only the
// regions of the shown floor whose panels are flagged; the "CheckTool" setting reads as C's atoi.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "../rebar/ClashSignature.h"
#include "TestSupport.h"
#include "rebar/CheckToolSetting.h"
#include "floor/FloorLayer.h"
#include "foundation/CurrentUser.h"
#include "foundation/LogBase.h"
#include "foundation/Settings.h"
#include "foundation/StartupFolder.h"
#include "model/ObjectManager.h"
#include "recognition/SearchResult.h"
#include "vorn/core/Plane.h"

namespace zel {
namespace {

using namespace clashtest;
using V = VORN::Vector3;

constexpr int kColumnsPerFloor = 9, kBeamsPerFloor = 12, kPanelsPerFloor = 4;

// A member's local box from the points of its bars, so that the neighbour walk's box tests see it.
void boundFromBars(BaseObject& member)
{
    VORN::Aabb box = VORN::Aabb::BOX_NULL;
    for (RebarBatch* g : RebarConflictProcessor::collectClashGroups(member))
        for (const auto& bar : g->copyRebarList(true))
            for (const SingleLine& line : bar->shape.lines)
                for (const auto& v : line.vertices)
                    box.merge(v.position());
    member.localBounds = box;
}

class ObjectManagerClashTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = startupFolder;
        setStartupFolderForTesting(dir_.str());
        setCurrentUserName("tester");
        userSettings.clear();
        setRebarAvoidDistance(0.010f);
        for (int i = 0; i < 6; ++i)
            processor.setTypePair(true, i);
        processor.setWorkerCount(3);
        manager.reset();
    }
    void TearDown() override
    {
        manager.clear();
        userSettings.clear();
        setStartupFolderForTesting(saved_);
    }

    // The generated building in floor layers of the current building record: per floor its
    // slab region, beams and columns, with component groups linked as recognition links them
    // (each beam with its two columns, the region with the beams of its floor).
    void placeInFloors(int floors)
    {
        for (int f = 0; f < floors; ++f) {
            auto floor = manager.currentBuilding().addFloor(1);
            auto regionGroup = std::make_shared<SearchResult>(4);
            groups.push_back(regionGroup);
            auto region = b.regions[size_t(f)];
            region->linkReference(regionGroup);
            floor->addChild(region);
            for (int i = 0; i < kBeamsPerFloor; ++i)
                floor->addChild(b.beams[size_t(f * kBeamsPerFloor + i)]);
            for (int i = 0; i < kColumnsPerFloor; ++i) {
                auto column = b.columns[size_t(f * kColumnsPerFloor + i)];
                auto g = std::make_shared<SearchResult>(1);
                groups.push_back(g);
                column->linkReference(g);
                floor->addChild(column);
            }
            for (int i = 0; i < kBeamsPerFloor; ++i) {
                auto beam = b.beams[size_t(f * kBeamsPerFloor + i)];
                auto g = std::make_shared<SearchResult>(3);
                groups.push_back(g);
                beam->linkReference(g);
                link(g, regionGroup);
            }
        }
        for (const auto& [a, c] : b.neighbours)
            if (a->getTypeFlag() == RebarConflictProcessor::kBeamFlag &&
                c->getTypeFlag() == RebarConflictProcessor::kColumnFlag)
                link(sharedGroup(*a), sharedGroup(*c));
        for (const auto* list : {&b.panels, &b.beams, &b.columns})
            for (const auto& m : *list)
                boundFromBars(*m);
    }
    static void link(const std::shared_ptr<SearchResult>& x, const std::shared_ptr<SearchResult>& y)
    {
        x->addLink(y);
        y->addLink(x);
    }
    std::shared_ptr<SearchResult> sharedGroup(const BaseObject& m) const
    {
        for (const auto& g : groups)
            if (g.get() == m.getSearchResult())
                return g;
        return nullptr;
    }
    // Every clash entry of the building gone.
    void clearAll()
    {
        for (const auto& item : b.items())
            item->clashEntries.clear();
    }
    // Per item, the building indices of the items it clashes with.
    std::vector<std::set<int64_t>> partners(const std::vector<std::vector<EntryKey>>& s) const
    {
        std::vector<std::set<int64_t>> out(s.size());
        for (size_t i = 0; i < s.size(); ++i)
            for (const EntryKey& e : s[i])
                out[i].insert(std::get<0>(e));
        return out;
    }

    testsupport::TempDir dir_;
    std::string saved_;
    RebarConflictProcessor processor;
    ObjectManager manager;
    Building b;
    std::vector<std::shared_ptr<SearchResult>> groups;
};

TEST_F(ObjectManagerClashTest, WholeBuildingCheckGivesTheEntriesOfOneDirectRun)
{
    BuildingSpec spec;
    spec.floors = 2;
    spec.seed = 17;
    b = makeBuilding(spec);
    placeInFloors(spec.floors);

    // Straight through the processor: every member of both floors queued as the check queues
    // them, one run.
    processor.checkWithinGroup = true;
    for (const auto& floor : manager.currentBuilding().floors)
        for (uint32_t flag : {RebarConflictProcessor::kRegionFlag, RebarConflictProcessor::kBeamFlag,
                              RebarConflictProcessor::kColumnFlag})
            for (const auto& m : floor->getChildren())
                if (m->getTypeFlag() == flag) {
                    processor.addNeighbourPairs(m, true);
                    processor.addSelfCheckObject(m, true);
                }
    processor.run(true, 1);
    const auto direct = signature(b);

    // Stale entries the check must drop, and state it must set and reset.
    b.items().front()->clashEntries.push_back(ClashEntry{});
    processor.checkWithinGroup = false;
    setCurrentUserSettingValue("CheckTool", "1");
    manager.checkBuildingClashes(false, true, true, nullptr);
    const auto viaManager = signature(b);
    EXPECT_EQ(viaManager, direct);
    EXPECT_TRUE(processor.checkWithinGroup);
    EXPECT_FALSE(processor.clipActive);
    EXPECT_FALSE(processor.usedGpu);
    EXPECT_TRUE(processor.selfObjects.empty());
    EXPECT_TRUE(processor.objectPairs.empty());

    // Both floors have clashes.
    std::map<const ConflicData_Base*, int> floorOfItem;
    for (int f = 0; f < spec.floors; ++f)
        for (const auto& member : manager.currentBuilding().floors[size_t(f)]->getChildren())
            for (const auto& m : member->getTypeFlag() == RebarConflictProcessor::kRegionFlag ? member->getChildren()
                                                                                               : std::vector{member})
                for (RebarBatch* g : RebarConflictProcessor::collectClashGroups(*m))
                    for (const auto& bar : g->copyRebarList(true))
                        floorOfItem[bar.get()] = f;
    const auto items = b.items();
    std::set<int> floorsWithEntries;
    for (size_t i = 0; i < items.size(); ++i)
        if (!viaManager[i].empty() && floorOfItem.count(items[i].get()))
            floorsWithEntries.insert(floorOfItem[items[i].get()]);
    EXPECT_EQ(floorsWithEntries, (std::set<int>{0, 1}));
    EXPECT_GT(entryCount(viaManager), 200u);

    // Every clash between the building's real neighbours is among them: the checks reached
    // every pair through the group links.
    clearAll();
    processor.checkWithinGroup = true;
    b.queue(processor);
    processor.run(true, 1);
    const auto neighbours = partners(signature(b));
    const auto found = partners(viaManager);
    size_t covered = 0;
    for (size_t i = 0; i < neighbours.size(); ++i)
        for (int64_t other : neighbours[i]) {
            EXPECT_TRUE(found[i].count(other)) << "item " << i << " with " << other;
            ++covered;
        }
    EXPECT_GT(covered, 100u);
}

TEST_F(ObjectManagerClashTest, ClipVolumeKeepsTheCheckInsideAndEndsInactive)
{
    BuildingSpec spec;
    spec.floors = 2;
    spec.seed = 17;
    b = makeBuilding(spec);
    placeInFloors(spec.floors);
    // x <= 5, z <= 5 and y <= 4: a corner of the first floor.
    // Laid out as a view's selection box seen from above: near plane y <= 4 (the far plane plays
    // no part), sides x >= -100, x <= 5, z >= -100, z <= 5; inside where normal . p + d >= 0.
    std::array<VORN::Plane, 6> clip = {VORN::Plane(V(0, -1, 0), 4.0f),   VORN::Plane(V(0, 0, 0), -1.0f),
                                       VORN::Plane(V(1, 0, 0), 100.0f),   VORN::Plane(V(-1, 0, 0), 5.0f),
                                       VORN::Plane(V(0, 0, 1), 100.0f),   VORN::Plane(V(0, 0, -1), 5.0f)};
    manager.checkBuildingClashes(false, true, true, &clip);
    EXPECT_FALSE(processor.clipActive);
    size_t inside = 0;
    for (const auto& item : b.items())
        for (const ClashEntry& e : item->clashEntries) {
            ++inside;
            if (!e.other.lock())
                continue;  // a panel's bars meet its own outline wherever the panel reaches in
            // Both items of a hit reach into the volume: none across the building.
            EXPECT_LT(e.point.x, 6.5f);
            EXPECT_LT(e.point.z, 6.5f);
            EXPECT_LT(e.point.y, 4.5f);
        }
    EXPECT_GT(inside, 0u);
    // Without the volume the whole building is checked again.
    manager.checkBuildingClashes(false, true, true, nullptr);
    size_t all = 0;
    for (const auto& item : b.items())
        all += item->clashEntries.size();
    EXPECT_GT(all, inside);
}

TEST_F(ObjectManagerClashTest, PeriodicCheckTakesFlaggedRegionsOfTheShownFloorOnly)
{
    BuildingSpec spec;
    spec.floors = 2;
    spec.seed = 17;
    b = makeBuilding(spec);
    placeInFloors(spec.floors);
    auto& floors = manager.currentBuilding().floors;
    floors[1]->displayFlags &= ~BaseObject::kVisible;  // the lower floor is the one shown
    for (const auto& panel : b.panels)
        static_cast<subPlate&>(*panel).clashPending = 0;
    auto panelEntries = [&](int floor) {
        size_t n = 0;
        for (int i = 0; i < kPanelsPerFloor; ++i)
            for (RebarBatch* g : RebarConflictProcessor::collectClashGroups(*b.panels[size_t(floor * kPanelsPerFloor + i)]))
                for (const auto& bar : g->copyRebarList(true))
                    n += bar->clashEntries.size();
        return n;
    };

    manager.runAutomaticClashCheck();
    EXPECT_EQ(panelEntries(0) + panelEntries(1), 0u);

    // A flag on a panel of the hidden floor changes nothing and stays.
    auto& hiddenPanel = static_cast<subPlate&>(*b.panels[kPanelsPerFloor]);
    hiddenPanel.clashPending = 1;
    manager.runAutomaticClashCheck();
    EXPECT_EQ(panelEntries(1), 0u);
    EXPECT_EQ(hiddenPanel.clashPending, 1);

    // A flag on the shown floor checks its region; every flag of that floor is cleared.
    static_cast<subPlate&>(*b.panels[2]).clashPending = 1;
    static_cast<subPlate&>(*b.panels[3]).clashPending = 1;
    processor.checkWithinGroup = true;
    manager.runAutomaticClashCheck();
    const size_t first = panelEntries(0);
    EXPECT_GT(first, 0u);
    EXPECT_EQ(panelEntries(1), 0u);
    for (int i = 0; i < kPanelsPerFloor; ++i)
        EXPECT_EQ(static_cast<subPlate&>(*b.panels[size_t(i)]).clashPending, 0) << i;

    // Checked again, the region's earlier results are dropped, not doubled.
    static_cast<subPlate&>(*b.panels[0]).clashPending = 1;
    manager.runAutomaticClashCheck();
    EXPECT_EQ(panelEntries(0), first);

    // Through the per-frame update: at most twice a second.
    static_cast<subPlate&>(*b.panels[0]).clashPending = 1;
    manager.update(0.6);
    EXPECT_EQ(static_cast<subPlate&>(*b.panels[0]).clashPending, 0);
    static_cast<subPlate&>(*b.panels[0]).clashPending = 1;
    manager.update(0.1);
    EXPECT_EQ(static_cast<subPlate&>(*b.panels[0]).clashPending, 1);
}

class RecordingLog : public LogBase {
public:
    bool isVisible() const override { return true; }
    void show() override {}
    void hide() override {}
    void setProgress(float) override {}
    void print(const std::string& text, int level, const std::string&) override
    {
        lines.push_back(std::to_string(level) + " " + text);
    }
    std::vector<std::string> lines;
};

TEST_F(ObjectManagerClashTest, ReportAskedForPrintsTheTimingOnceAfterAllFloors)
{
    BuildingSpec spec;
    spec.floors = 2;
    spec.seed = 17;
    b = makeBuilding(spec);
    placeInFloors(spec.floors);
    RecordingLog log;
    manager.checkBuildingClashes(false, true, true, nullptr);
    EXPECT_TRUE(log.lines.empty());
    manager.checkBuildingClashes(true, false, true, nullptr);
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(log.lines[0].rfind("4 prepare data spend ", 0), 0u) << log.lines[0];
    EXPECT_EQ(log.lines[1].rfind("3 全楼碰撞检测完成，耗时 ", 0), 0u) << log.lines[1];
    EXPECT_NE(log.lines[1].find(" 秒 ( CPU )"), std::string::npos) << log.lines[1];
}

TEST_F(ObjectManagerClashTest, CheckToolSettingReadsAsAtoi)
{
    struct Case {
        const char* text;
        int value;
    };
    for (const Case& c : {Case{"", 0}, Case{"1", 1}, Case{"2", 2}, Case{" 2", 2}, Case{"+1", 1}, Case{"2x", 2},
                          Case{"abc", 0}, Case{"-1", -1}, Case{"99999999999", 0}}) {
        userSettings.clear();
        if (*c.text)
            setCurrentUserSettingValue("CheckTool", c.text);
        EXPECT_EQ(readCheckToolSetting(), c.value) << '"' << c.text << '"';
    }
}

}  // namespace
}  // namespace zel
