// The per-floor overview tables are readers of the model: eight export threads build the slab
// statistics, accessory, bar cut and batching tables and the wall tables of their own floors at
// the same time, each into its own document, while every panel names a cable box the library
// lacks. The library ends with one record of that name and the panels stay as they were.
#include <gtest/gtest.h>

#include <thread>

#include "../statistics/OverviewFixtures.h"
#include "../../wall/builtin/BuiltInFixtures.h"
#include "catalogue/PropertyLibrary.h"
#include "dxf/DXF_IO.h"
#include "rebar/RebarData.h"
#include "rebar/RebarGroupRecord.h"
#include "statistics/SlabOverviewTables.h"
#include "statistics/WallOverviewTables.h"
#include "wall/Wall_prefab3D.h"

namespace zel {
namespace {

using namespace overviewtest;

TEST(OverviewTablesThreads, EightFloorsAtOnceWithAMissingCableBox)
{
    constexpr int kFloors = 8;
    std::vector<std::shared_ptr<FloorLayer>> floors;
    std::vector<std::shared_ptr<subPlate>> panels;
    std::vector<std::shared_ptr<Wall_prefab3D>> walls;
    std::vector<std::string> before;
    for (int i = 0; i < kFloors; ++i) {
        floors.push_back(floorNumbered(i + 1));
        for (int k = 0; k < 2; ++k) {
            auto panel = panelOn(*floors.back(), std::to_string(k + 1));
            panel->baseOutline.lines.push_back(slabtest::rectangleLine(1.0f, 0.5f, 1.086f, 0.586f, 3, "新线盒"));
            panels.push_back(panel);
            before.push_back(slabtest::panelDigest(*panel));
        }
        auto wall = builtintest::makeWall(3.0f, 2.9f, 0.2f);
        floors.back()->addChild(wall);
        wall->name = "Q" + std::to_string(i + 1);
        wall->verbatimName = 1;
        RebarGroupRecord r;
        r.legendCode = "1";
        r.count = 2;
        r.bar = std::make_shared<RebarData>(nullptr, RebarKind::Plain);
        r.bar->assignRadius(0.006f);
        r.bar->editShape().addPoint(VORN::Vector3(0, 0, 0));
        r.bar->editShape().addPoint(VORN::Vector3(0, 2.4f, 0));
        wall->statistics.barRows = {r};
        walls.push_back(wall);
    }
    // The walls of every floor share the bar of the first (the tables copy it before sketching).
    for (auto& wall : walls)
        wall->statistics.barRows.front().bar = walls.front()->statistics.barRows.front().bar;
    ASSERT_LT(getPropertyLibrary(kPropertyCableBox).indexOf("新线盒"), 0);

    std::vector<size_t> counts(kFloors, 0);
    std::vector<std::thread> threads;
    for (int i = 0; i < kFloors; ++i)
        threads.emplace_back([&, i] {
            DXF_IO doc;
            if (!doc.newDocument("unused.dxf", false))
                return;
            const std::string suffix = "(第" + std::to_string(i + 1) + "层)";
            std::vector<std::shared_ptr<DxfTable>> tables;
            const std::vector<std::shared_ptr<subPlate>> mine{panels[size_t(2 * i)], panels[size_t(2 * i + 1)]};
            makeSlabStatisticsTables({groupOf(mine)}, tables, nullptr, suffix);
            makeSlabAccessoryTables({groupOf(mine)}, tables, nullptr, suffix);
            VORN::Vector3 at(0, 0, 0);
            const std::vector<FloorLayer*> floor{floors[size_t(i)].get()};
            makeSlabBarCutTables(floor, tables, doc, at, makeSlabLiftingPointBars(floor), suffix);
            makeSlabBatchingListTables({mine[0].get(), mine[1].get()}, tables, doc, at, suffix);
            baseExportDataSet wallSet;
            wallSet.members = {walls[size_t(i)]};
            makeWallStatisticsTables({wallSet}, tables, suffix);
            makeWallBatchingListTables({walls[size_t(i)].get()}, tables, doc, at, suffix);
            counts[size_t(i)] = tables.size();
        });
    for (auto& t : threads)
        t.join();

    for (size_t n : counts)
        EXPECT_EQ(n, 6u);
    int records = 0;
    for (const auto& record : getPropertyLibrary(kPropertyCableBox).snapshot())
        records += record && record->name == "新线盒";
    EXPECT_EQ(records, 1);
    for (size_t i = 0; i < panels.size(); ++i)
        EXPECT_EQ(slabtest::panelDigest(*panels[i]), before[i]) << i;
    getPropertyLibrary(kPropertyCableBox).clear();
}

}  // namespace
}  // namespace zel
