// Figures of the overview tables against independent references: the panel areas of the
// statistics table against Shapely's for the three hole options (the 0.3 m rule included), and
// the single bar weights of the bar cut table and the wall batching list against the nominal unit
// masses of GB/T 1499.2.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "../../wall/builtin/BuiltInFixtures.h"
#include "OverviewFixtures.h"
#include "TestSupport.h"
#include "catalogue/PropertyLibrary.h"
#include "dxf/DXF_IO.h"
#include "dxf/ExportDxfParm.h"
#include "rebar/RebarData.h"
#include "rebar/RebarGroupRecord.h"
#include "statistics/SlabOverviewTables.h"
#include "statistics/WallOverviewTables.h"
#include "wall/Wall_prefab3D.h"

namespace zel {
namespace {

using namespace overviewtest;

std::map<std::string, double> shapelyAreas(const std::vector<std::vector<std::pair<float, float>>>& rings)
{
    std::ostringstream json;
    json << "[";
    for (size_t i = 0; i < rings.size(); ++i) {
        json << (i ? "," : "") << "[";
        for (size_t k = 0; k < rings[i].size(); ++k)
            json << (k ? "," : "") << "[" << rings[i][k].first << "," << rings[i][k].second << "]";
        json << "]";
    }
    json << "]";
    std::string out;
    const std::string script = std::string(KVTA_SOURCE_DIR) + "/tests/drawing/statistics/panel_area.py";
    std::map<std::string, double> areas;
    if (testsupport::runProgram({testsupport::debianPython(), script, json.str()}, &out) != 0)
        return areas;
    std::istringstream in(out);
    for (std::string key; std::getline(in, key, '\t');) {
        std::string value;
        std::getline(in, value);
        areas[key] = std::stod(value);
    }
    return areas;
}

std::vector<std::pair<float, float>> box(float x0, float z0, float x1, float z1)
{
    return {{x0, z0}, {x1, z0}, {x1, z1}, {x0, z1}};
}

TEST(OverviewFigures, PanelAreasMatchShapelyForEveryHoleOption)
{
    // A 3.0 x 1.2 panel with a 0.2 x 0.2 opening, a 0.4 x 0.25 one, a 0.1 x 0.35 one (0.35 across in
    // z) and an 86 x 86 mm cable box.
    const std::vector<std::vector<std::pair<float, float>>> rings = {
        box(0, 0, 3.0f, 1.2f), box(0.3f, 0.3f, 0.5f, 0.5f), box(1.0f, 0.4f, 1.4f, 0.65f),
        box(2.0f, 0.2f, 2.1f, 0.55f), box(2.5f, 0.8f, 2.586f, 0.886f)};
    const std::map<std::string, double> expected = shapelyAreas(rings);
    ASSERT_EQ(expected.size(), 3u);
    auto floor = floorNumbered(1);
    plateSetting s;
    auto panel = pipeline::rectangle(3.0f, 1.2f, s);
    panel->thickness = 0.06f;
    panel->baseOutline.lines.front().updateOrientation();
    const int kinds[] = {1, 1, 1, 3};
    for (size_t i = 1; i < rings.size(); ++i)
        panel->baseOutline.lines.push_back(slabtest::rectangleLine(rings[i][0].first, rings[i][0].second,
                                                                   rings[i][2].first, rings[i][2].second,
                                                                   kinds[i - 1], kinds[i - 1] == 3 ? "XH" : ""));
    panel->markRenderDataDirty();
    panel->rebuildMeshFromOutlines();
    auto region = pipeline::inRegion(panel);
    floor->addChild(region);
    struct Case {
        bool includeHoles, largeOnly;
        const char* key;
    };
    for (const Case& c : {Case{true, false, "gross"}, Case{true, true, "gross"}, Case{false, false, "net"},
                          Case{false, true, "large"}}) {
        SCOPED_TRACE(c.key);
        ExportDxfParm options;
        options.areaVolumeIncludeHole = c.includeHoles;
        options.volumeExceptHole300 = c.largeOnly;
        std::vector<std::shared_ptr<DxfTable>> tables;
        makeSlabStatisticsTables({groupOf({panel})}, tables, &options, "");
        ASSERT_EQ(tables.size(), 1u);
        EXPECT_NEAR(std::stod(textAt(*tables[0], 5, 2)), expected.at(c.key), 0.0006);
        EXPECT_NEAR(std::stod(textAt(*tables[0], 6, 2)), expected.at(c.key) * 0.06, 0.0006);
    }
    EXPECT_GT(expected.at("large"), expected.at("net"));
    EXPECT_GT(expected.at("gross"), expected.at("large"));
    getPropertyLibrary(kPropertyCableBox).clear();
}

// Nominal unit masses (kg/m) of GB/T 1499.2 by diameter (mm).
const std::pair<int, double> kUnitMasses[] = {{6, 0.222},  {8, 0.395},  {10, 0.617}, {12, 0.888}, {14, 1.21},
                                              {16, 1.58},  {18, 2.00},  {20, 2.47},  {22, 2.98},  {25, 3.85},
                                              {28, 4.83},  {32, 6.31},  {36, 7.99},  {40, 9.87}};

TEST(OverviewFigures, SingleBarWeightsWithinHalfAPercentOfTheStandardMasses)
{
    // One metre of every diameter: on a panel for the cut table, on a wall for the batching list.
    auto floor = floorNumbered(1);
    auto panel = panelOn(*floor, "1");
    panel->rxBars->editRebars().clear();
    panel->rzBars->editRebars().clear();
    auto wall = builtintest::makeWall(3.0f, 2.9f, 0.2f);
    floor->addChild(wall);
    int number = 0;
    for (const auto& [d, mass] : kUnitMasses) {
        pipeline::xBar(*panel->rxBars, 0.1f + 0.01f * float(d), 0.5f, 1.5f, float(d) * 0.0005f);
        RebarGroupRecord r;
        r.legendCode = std::to_string(++number);
        r.count = 1;
        r.bar = std::make_shared<RebarData>(nullptr, RebarKind::Plain);
        r.bar->assignRadius(float(d) * 0.0005f);
        r.bar->editShape().addPoint(VORN::Vector3(0, 0, 0));
        r.bar->editShape().addPoint(VORN::Vector3(0, 1.0f, 0));
        wall->statistics.barRows.push_back(r);
    }
    DXF_IO doc;
    ASSERT_TRUE(doc.newDocument("unused.dxf", false));
    std::vector<std::shared_ptr<DxfTable>> cut, batching;
    VORN::Vector3 at(0, 0, 0);
    makeSlabBarCutTables({floor.get()}, cut, doc, at, {}, "");
    makeWallBatchingListTables({wall.get()}, batching, doc, at, "");
    ASSERT_EQ(cut.size(), 1u);
    ASSERT_EQ(batching.size(), 1u);
    for (size_t i = 0; i < std::size(kUnitMasses); ++i) {
        const auto& [d, mass] = kUnitMasses[i];
        SCOPED_TRACE(d);
        // Cut rows in the order the bars were met; wall rows by number.
        EXPECT_EQ(textAt(*cut[0], 1, int(i) + 2), std::to_string(d));
        EXPECT_NEAR(std::stod(textAt(*cut[0], 7, int(i) + 2)), mass, mass * 0.005);
        EXPECT_NEAR(std::stod(textAt(*batching[0], 8, int(i) + 3)), mass, mass * 0.005);
        EXPECT_EQ(textAt(*batching[0], 5, int(i) + 3), "1000");
    }
    getPropertyLibrary(kPropertyCableBox).clear();
}

}  // namespace
}  // namespace zel
