// Re-layout of slab regions by settings group: which regions form a group, which panels the
// layout search counts against, a failing search or application, and the split planner by
// outline against by settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <stdexcept>

#include "../../model/PostLoadTestFakes.h"
#include "../../support/RecordingConsole.h"
#include "export/PanelRegeneration.h"
#include "floor/FloorLayer.h"
#include "model/ObjectManager.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/plateSplitData.h"
#include "slab/subPlate.h"

using namespace zel;

namespace {

// One recorded call of the layout search. Outlines and panel groups are kept as raw pointers
// because the tests compare identity, not content, so the regions that own them must outlive the
// record.
struct SearchCall {
    std::vector<const SearchResult*> outlines;
    bool byOutline = false;
    std::set<const PanelGroup*> context;
    // Element 1 of the layout key, counted from 0, not its first element.
    uint32_t firstKeyValue = 0;
};

// A building whose layout search is replaced by a recorder. The recorder returns no layouts, so a
// run leaves the regions' split data in place and the same regions can be searched again under
// another mode.
struct RelayoutModel {
    ObjectManager manager;
    std::shared_ptr<modeltest::RecordingServices> services = std::make_shared<modeltest::RecordingServices>();
    std::vector<SearchCall> calls;
    RelayoutModel()
    {
        manager.serviceOverride = services;
        manager.postLoadOverride = std::make_shared<PostLoadSteps>();
        // The hook is shared by the whole program and captures this, so the model must stay at its
        // address while the hook is set.
        setSlabLayoutSearch([this](const std::vector<std::shared_ptr<SearchResult>>& outlines,
                                   const plateSetting& setting, bool byOutline,
                                   const std::vector<const PanelGroup*>& context) {
            SearchCall call;
            for (const auto& o : outlines)
                call.outlines.push_back(o.get());
            call.byOutline = byOutline;
            call.context.insert(context.begin(), context.end());
            call.firstKeyValue = slabLayoutKey(setting)[1];
            calls.push_back(call);
            return std::vector<std::shared_ptr<plateSplitData>>{};
        });
    }
    // Drops the hook before calls is destroyed; a later search would otherwise write into a dead
    // model.
    ~RelayoutModel() { setSlabLayoutSearch(nullptr); }

    // A region with a recognised outline and, when given, current split data of one group.
    std::shared_ptr<Plate> region(FloorLayer& floor, bool withSplit, float maxWidth = 2.4f)
    {
        // The plate joins the floor before its thickness is set, since the thickness is taken from
        // the child count: 0.051 with one child, 0.052 with two. Regions of one floor thus differ
        // in a value that must not split a group.
        auto plate = makeObject<Plate>();
        floor.addChild(plate);
        auto result = floor.search->createResult(4);
        for (auto [x, z] : {std::pair{0.f, 0.f}, {3.f, 0.f}, {3.f, 4.f}, {0.f, 4.f}})
            result->recognisedOutline.push_back({x, 0, z});
        plate->linkReference(result);
        plate->ownSetting = std::make_shared<plateSetting>();
        plate->ownSetting->maxPanelWidthLaterPour = maxWidth;
        plate->ownSetting->panelThickness = 0.05f + 0.001f * float(floor.children.size());  // outside the key
        if (withSplit) {
            plate->splitData = std::make_shared<plateSplitData>();
            // A default group is enough here, as only its address is looked for in the search
            // context.
            plate->splitData->panelGroups.push_back(PanelGroup{});
        }
        return plate;
    }
};

// Addresses of the groups as they lie in the regions' split data. Each region needs split data,
// which is not checked, and the addresses hold only until a group is added or the split data is
// replaced.
std::set<const PanelGroup*> groupsOf(const std::vector<std::shared_ptr<Plate>>& regions)
{
    std::set<const PanelGroup*> out;
    for (const auto& r : regions)
        for (const PanelGroup& g : r->splitData->panelGroups)
            out.insert(&g);
    return out;
}

}  // namespace

// The first two regions are passed in; the other two exist only to be counted or left out. Mode 1
// counts groups across floors, mode 2 only those on the floor of the given regions, modes 0 and 3
// none, and mode 3 alone searches by outline.
TEST(PanelRelayoutTest, ModesChooseTheContextOfTheSearch)
{
    RelayoutModel m;
    auto& f0 = *m.manager.currentBuilding().addFloor(1);
    auto& f1 = *m.manager.currentBuilding().addFloor(1);
    auto a = m.region(f0, true);
    auto sameKey = m.region(f0, true);
    auto otherOnFloor = m.region(f0, true);
    auto otherFloor = m.region(f1, true);
    struct Case {
        int mode;
        std::set<const PanelGroup*> context;
        bool byOutline;
    };
    // The expected addresses are taken once for the four runs, which works because the recorder
    // never causes a group to be replaced.
    const Case cases[] = {
        {0, {}, false},
        {1, groupsOf({otherOnFloor, otherFloor}), false},
        {2, groupsOf({otherOnFloor}), false},
        {3, {}, true},
    };
    for (const Case& c : cases) {
        // Cleared for each mode, so that the size check below counts the searches of this run
        // alone.
        m.calls.clear();
        testsupport::RecordingConsole console;
        // Two regions whose settings differ only outside the layout key: one group, one search.
        EXPECT_EQ(regeneratePanelsBySetting(m.manager.currentBuilding(), {a, sameKey}, c.mode), kPanelsRegenerated);
        ASSERT_EQ(m.calls.size(), 1u) << c.mode;
        EXPECT_EQ(m.calls[0].outlines.size(), 2u) << c.mode;
        EXPECT_EQ(m.calls[0].context, c.context) << c.mode;  // the given regions never count
        EXPECT_EQ(m.calls[0].byOutline, c.byOutline) << c.mode;
        EXPECT_TRUE(console.lines.empty()) << c.mode;
    }
}

// The regions are passed as wide, narrow, wideToo. The groups come back ordered by key, while the
// regions inside a group keep the order in which they were passed.
TEST(PanelRelayoutTest, GroupsFollowTheLayoutKey)
{
    RelayoutModel m;
    auto& f0 = *m.manager.currentBuilding().addFloor(1);
    auto narrow = m.region(f0, false, 2.0f);
    auto wide = m.region(f0, false, 2.4f);
    auto wideToo = m.region(f0, false, 2.4f);
    EXPECT_EQ(regeneratePanelsBySetting(m.manager.currentBuilding(), {wide, narrow, wideToo}, 1), kPanelsRegenerated);
    ASSERT_EQ(m.calls.size(), 2u);
    // Groups in key order: the narrower maximum width first.
    EXPECT_EQ(m.calls[0].outlines, std::vector<const SearchResult*>{narrow->getSearchResult()});
    EXPECT_EQ(m.calls[1].outlines,
              (std::vector<const SearchResult*>{wide->getSearchResult(), wideToo->getSearchResult()}));
    // The 2.0 m width stands as 2000 in the upper 16 bits, giving 131073200. A width of 2.4 m
    // gives at least 2400 * 65536 = 157286400, so it sorts later whatever the lower half holds.
    EXPECT_EQ(m.calls[0].firstKeyValue, 2000u * 65536u + 1200u);

    m.calls.clear();
    // An empty list counts as success without a search, unlike a list whose regions are all
    // removed, which yields kNoRegionGroup below.
    EXPECT_EQ(regeneratePanelsBySetting(m.manager.currentBuilding(), {}, 1), kPanelsRegenerated);
    EXPECT_TRUE(m.calls.empty());
    narrow->setRemoved(true, false, false);
    EXPECT_EQ(regeneratePanelsBySetting(m.manager.currentBuilding(), {narrow}, 1), kNoRegionGroup);
    // The region is live here, so the result comes from mode 4, which is outside the modes 0 to 3.
    EXPECT_EQ(regeneratePanelsBySetting(m.manager.currentBuilding(), {wide}, 4), kNothingToRegenerate);
}

// The return value stays kPanelsRegenerated even when the search throws; the failure shows only as
// a console message, and the region keeps its split data.
TEST(PanelRelayoutTest, FailingSearchIsReportedAndKeepsThePanels)
{
    RelayoutModel m;
    auto& f0 = *m.manager.currentBuilding().addFloor(1);
    auto a = m.region(f0, true);
    // Holding the pointer keeps the old split data alive, so an equal address later really means
    // the same object.
    const auto splitBefore = a->splitData;
    // The return type is spelled out because a body that only throws would be deduced as void,
    // which does not fit the hook.
    setSlabLayoutSearch([](const auto&, const plateSetting&, bool, const auto&) -> std::vector<std::shared_ptr<plateSplitData>> {
        throw std::runtime_error("search failed");
    });
    {
        testsupport::RecordingConsole console;
        EXPECT_EQ(regeneratePanelsBySetting(m.manager.currentBuilding(), {a}, 1), kPanelsRegenerated);
        ASSERT_EQ(console.lines.size(), 1u);
        EXPECT_EQ(console.lines[0].text, "重新切分失败!");
        EXPECT_EQ(console.lines[0].level, 2);
        EXPECT_EQ(console.lines[0].colour, "FF000000");
        EXPECT_EQ(a->splitData, splitBefore);
    }

    // A layout whose outline has no live region is skipped without a message.
    auto orphan = f0.search->createResult(4);
    // The layout names a result that was never linked to a plate, so no region can be found for
    // it.
    setSlabLayoutSearch([orphan](const auto&, const plateSetting&, bool, const auto&) {
        auto layout = std::make_shared<plateSplitData>();
        layout->source = orphan;
        return std::vector<std::shared_ptr<plateSplitData>>{layout};
    });
    testsupport::RecordingConsole quiet;
    EXPECT_EQ(regeneratePanelsBySetting(m.manager.currentBuilding(), {a}, 0), kPanelsRegenerated);
    EXPECT_TRUE(quiet.lines.empty());
    EXPECT_EQ(a->splitData, splitBefore);
}

namespace {

// A region whose layout application fails.
class FailingLayoutPlate : public Plate {
public:
    // The split planner still succeeds for this region; the exception comes only when its layout
    // is applied, a different path from a failing search.
    bool layoutPanels(const std::shared_ptr<plateSplitData>&, bool) override
    {
        throw std::runtime_error("layout failed");
    }
};

// A 6 m x 3 m slab outline on the floor with a split line across it at x = 2.5 and a region
// made from it.
std::shared_ptr<Plate> regionWithSplitLine(FloorLayer& floor, std::shared_ptr<Plate> plate)
{
    // The caller passes the plate in, so the same outline serves both a plain region and one that
    // fails.
    floor.addChild(plate);
    auto result = floor.search->createResult(4);
    for (auto [x, z] : {std::pair{0.f, 0.f}, {6.f, 0.f}, {6.f, 3.f}, {0.f, 3.f}})
        result->recognisedOutline.push_back({x, 0, z});
    // The two points are the ends of one line across the full 3 m depth.
    result->directionSegments.push_back({2.5f, 0, 0});
    result->directionSegments.push_back({2.5f, 0, 3.0f});
    plate->linkReference(result);
    plate->ownSetting = std::make_shared<plateSetting>();
    plate->ownSetting->outlineInset = 0.0f;  // the search sees the outline as drawn
    return plate;
}

// Writes out each group count times, so a group of width 1.8 and count 3 gives 1800, 1800, 1800.
// Rounding matters because a float product may fall just under the whole millimetre. A region
// without split data gives an empty list.
std::vector<int32_t> panelWidthsInMillimetres(const Plate& region)
{
    std::vector<int32_t> widths;
    if (region.splitData)
        for (const PanelGroup& g : region.splitData->panelGroups)
            for (int32_t i = 0; i < g.count; ++i)
                widths.push_back(int32_t(std::lround(g.width * 1000.0f)));
    return widths;
}

}  // namespace

TEST(PanelRelayoutTest, ByOutlineTheSplitLinesCutThePanelsOtherwiseTheSettings)
{
    ObjectManager manager;
    manager.serviceOverride = std::make_shared<modeltest::RecordingServices>();
    manager.postLoadOverride = std::make_shared<PostLoadSteps>();
    setSlabLayoutSearch(nullptr);  // the split planner itself
    auto& floor = *manager.currentBuilding().addFloor(1);
    auto region = regionWithSplitLine(floor, makeObject<Plate>());
    struct Case {
        int mode;
        std::vector<int32_t> widths;  // panel widths along the region, mm
        bool floorQueued;             // for the per-frame panel refresh
    };
    // By outline the joint (0.3 m) is centred on the line; by settings the 6 m run takes three
    // even panels of at most 2.4 m.
    const Case cases[] = {
        {3, {2350, 3350}, false},
        {0, {1800, 1800, 1800}, true},
        {3, {2350, 3350}, false},
        {1, {1800, 1800, 1800}, true},
    };
    for (const Case& c : cases) {
        // Emptied before each run, so that the count below reflects this run and not the setup or
        // an earlier case.
        manager.relinkFloors.clear();
        testsupport::RecordingConsole console;
        EXPECT_EQ(regeneratePanelsBySetting(manager.currentBuilding(), {region}, c.mode), kPanelsRegenerated);
        EXPECT_TRUE(console.lines.empty()) << c.mode;
        EXPECT_EQ(panelWidthsInMillimetres(*region), c.widths) << c.mode;
        EXPECT_EQ(region->panels().size(), c.widths.size()) << c.mode;
        EXPECT_EQ(manager.relinkFloors.count(floor.floorId), c.floorQueued ? 1u : 0u) << c.mode;
    }
    manager.clear();
}

TEST(PanelRelayoutTest, AFailedApplicationIsReportedAndTheOtherGroupsAreStillApplied)
{
    ObjectManager manager;
    manager.serviceOverride = std::make_shared<modeltest::RecordingServices>();
    manager.postLoadOverride = std::make_shared<PostLoadSteps>();
    setSlabLayoutSearch(nullptr);
    auto& floor = *manager.currentBuilding().addFloor(1);
    auto failing = regionWithSplitLine(floor, makeObject<FailingLayoutPlate>());
    auto good = regionWithSplitLine(floor, makeObject<Plate>());
    // With equal keys both regions would share one group and one search, and the test could not
    // tell the groups apart.
    good->ownSetting->maxPanelWidthLaterPour = 2.0f;  // a group of its own
    testsupport::RecordingConsole console;
    EXPECT_EQ(regeneratePanelsBySetting(manager.currentBuilding(), {failing, good}, 0), kPanelsRegenerated);
    ASSERT_EQ(console.lines.size(), 1u);
    EXPECT_EQ(console.lines[0].text, "重新切分失败!");
    EXPECT_EQ(console.lines[0].level, 2);
    EXPECT_FALSE(good->panels().empty());
    EXPECT_TRUE(failing->panels().empty());
    manager.clear();
}

// Only the outline handed to the search is examined; the hook returns no layouts, so no panels are
// made.
TEST(PanelRelayoutTest, TheEdgeInsetShrinksTheOutlineTheSearchSees)
{
    ObjectManager manager;
    manager.serviceOverride = std::make_shared<modeltest::RecordingServices>();
    manager.postLoadOverride = std::make_shared<PostLoadSteps>();
    std::vector<std::array<float, 4>> seen;  // min x, max x, min z, max z of each outline searched
    setSlabLayoutSearch([&](const std::vector<std::shared_ptr<SearchResult>>& outlines, const plateSetting&, bool,
                            const std::vector<const PanelGroup*>&) {
        for (const auto& o : outlines) {
            // The minima start far above and the maxima far below any coordinate used, so the
            // first point replaces all four.
            std::array<float, 4> b{1e9f, -1e9f, 1e9f, -1e9f};
            for (const VORN::Vector3& p : o->outline())
                b = {std::min(b[0], p.x), std::max(b[1], p.x), std::min(b[2], p.z), std::max(b[3], p.z)};
            seen.push_back(b);
        }
        return std::vector<std::shared_ptr<plateSplitData>>{};
    });
    auto& floor = *manager.currentBuilding().addFloor(1);
    auto region = regionWithSplitLine(floor, makeObject<Plate>());
    // Two insets on one region show that each run starts from the drawn outline: the second must
    // give 0.03 to 5.97 along x, not 0.04 as it would if the insets added up.
    for (float inset : {0.01f, 0.03f}) {
        region->ownSetting->outlineInset = inset;
        seen.clear();
        regeneratePanelsBySetting(manager.currentBuilding(), {region}, 0);
        ASSERT_EQ(seen.size(), 1u) << inset;
        // The 6 m x 3 m outline lies the inset inside its drawn edges on every side.
        const std::array<float, 4> want{inset, 6.0f - inset, inset, 3.0f - inset};
        for (size_t i = 0; i < 4; ++i)
            EXPECT_NEAR(seen[0][i], want[i], 1e-4f) << inset << " side " << i;
    }
    // The hook refers to the local list seen, so it is removed before that list goes out of scope.
    setSlabLayoutSearch(nullptr);
    manager.clear();
}
