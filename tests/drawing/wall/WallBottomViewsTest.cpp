// The wall's bottom view with its grout sleeves, the outer-leaf reinforcement view of a sandwich
// wall and the dimensions its views give its layers; read back by ezdxf.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "WallTestWalls.h"
#include "dxf/DXF_IO.h"
#include "dxf/ExportDxfParm.h"
#include "wallpart/subwall_mainSetting.h"

using namespace zel;
using namespace zel::walltest;

namespace {

struct ViewRun {
    VORN::Vector2 size{0, 0};
    std::multiset<std::string> texts, lineLayers, circleLayers;
    std::vector<double> dimensions;  // measurements, drawing millimetres
    std::string raw;
    bool audited = false;
};

template <typename Draw>
ViewRun drawView(Draw draw)
{
    testsupport::TempDir dir;
    const std::string path = (dir.path() / "view.dxf").string();
    auto doc = std::make_shared<DXF_IO>();
    EXPECT_TRUE(doc->newDocument(path, false));
    doc->exportOptions = std::make_shared<ExportDxfParm>();
    ViewRun run;
    run.size = draw(doc);
    EXPECT_TRUE(doc->save());
    const ReadBack back = readBackDxf(path, run.raw);
    run.audited = back.count("audit") && back.find("audit")->second.at(0) == "0";
    for (const char* key : {"mtext", "text"})
        for (auto [it, end] = back.equal_range(key); it != end; ++it)
            run.texts.insert(it->second[1]);
    for (auto [it, end] = back.equal_range("line"); it != end; ++it)
        run.lineLayers.insert(it->second[5]);
    for (auto [it, end] = back.equal_range("circle"); it != end; ++it)
        run.circleLayers.insert(it->second[4]);
    for (auto [it, end] = back.equal_range("dimension"); it != end; ++it)
        run.dimensions.push_back(std::stod(it->second[1]));
    return run;
}

// A wall with an outer leaf and insulation over a window opening, regenerated and measured.
std::shared_ptr<Wall_prefab3D> sandwichWall()
{
    auto sandwich = makeObject<Wall_prefab3D>();
    sandwich->size = {6, 2.9f, 0.2f};
    sandwich->mainSetting->haveOutsideComponent = 1;
    sandwich->mainSetting->haveWarmComponent = 1;
    sandwich->addOpening(sandwich->clampOpening({2, 2, 3, 0.9f, 0}, -1));
    sandwich->layoutSegments(true);
    sandwich->regenerate();
    sandwich->collectRebarStatistics(false);
    sandwich->drawingScaleA = 40.0f;
    sandwich->drawingScaleB = 0.1f;
    sandwich->drawingScaleC = 1.6f;
    return sandwich;
}

}  // namespace

TEST(WallBottomViewsTest, BottomViewWithSleevesAndOuterLeafView)
{
    auto wall = windowWall(true);
    wall->collectRebarStatistics(false);
    wall->drawingScaleA = 40.0f;
    wall->drawingScaleB = 0.1f;
    wall->drawingScaleC = 1.6f;

    const ViewRun bottom = drawView([&](const auto& doc) { return wall->drawBottomView(doc, {2, 2, 0}); });
    EXPECT_TRUE(bottom.audited) << bottom.raw;
    EXPECT_TRUE(bottom.texts.count("仰视图"));
    EXPECT_TRUE(bottom.lineLayers.count("墙主体"));
    // The half sleeves under the bold bars, seen end-on.
    EXPECT_GT(bottom.lineLayers.count("灌浆套筒") + bottom.circleLayers.count("灌浆套筒"), 0u);
    EXPECT_FALSE(bottom.lineLayers.count("PC-纵筋"));  // bars only when the export asks
    EXPECT_GT(bottom.size.x, 6.0f);

    // No outer leaf: no view and a zero size.
    const ViewRun none = drawView([&](const auto& doc) { return wall->drawOuterLeafRebarView(doc, {2, 2, 0}); });
    EXPECT_EQ(none.size.x, 0.0f);
    EXPECT_FALSE(none.texts.count("外页配筋图"));

    // A sandwich wall: the outer leaf's bars with their labels.
    auto sandwich = sandwichWall();
    if (!sandwich->outerLeafPart)
        GTEST_SKIP() << "the layout made no outer leaf";
    const ViewRun leaf = drawView([&](const auto& doc) { return sandwich->drawOuterLeafRebarView(doc, {2, 2, 0}); });
    EXPECT_TRUE(leaf.audited) << leaf.raw;
    EXPECT_TRUE(leaf.texts.count("外页配筋图"));
    EXPECT_TRUE(leaf.lineLayers.count("PC-下部钢筋"));
    EXPECT_GT(leaf.size.x, 6.0f);

    // The connector layout: the three concrete layers seen from the front.
    const ViewRun connectors =
        drawView([&](const auto& doc) { return sandwich->drawConnectorLayoutView(doc, {2, 2, 0}); });
    EXPECT_TRUE(connectors.audited) << connectors.raw;
    EXPECT_TRUE(connectors.texts.count("外墙/保温连接件布置图"));
    for (const char* layer : {"墙主体", "外墙", "墙保温层"})
        EXPECT_TRUE(connectors.lineLayers.count(layer)) << layer;
}


// The views of a sandwich wall dimension where its layers end: along the wall, the outer leaf's
// end to the insulation's and the insulation's to the body's; across it, the thicknesses of the
// outer leaf and the insulation, where the view shows them.
TEST(WallBottomViewsTest, SandwichViewsDimensionTheEndsOfTheOuterLeafAndInsulation)
{
    const auto wall = sandwichWall();
    const WallStatistics& s = wall->statistics;
    ASSERT_TRUE(s.hasOuterLeaf && s.hasInsulation);
    const double leafToInsulation = (s.insulationMin.x - s.outerLeafMin.x) * 1000.0;
    const double insulationToBody = (s.bodyMin.x - s.insulationMin.x) * 1000.0;
    const double leafThickness = (s.outerLeafMax.z - s.outerLeafMin.z) * 1000.0;
    const double insulationThickness = (s.insulationMax.z - s.insulationMin.z) * 1000.0;
    ASSERT_GT(leafToInsulation, 1.0);
    ASSERT_GT(insulationToBody, 1.0);

    using Draw = VORN::Vector2 (Wall_prefab3D::*)(const std::shared_ptr<DXF_IO>&, const VORN::Vector3&) const;
    const struct {
        const char* view;
        Draw draw;
        std::vector<double> spans;
    } cases[] = {
        {"connector layout", &Wall_prefab3D::drawConnectorLayoutView, {leafToInsulation, insulationToBody}},
        {"bottom", &Wall_prefab3D::drawBottomView,
         {leafToInsulation, insulationToBody, leafThickness, insulationThickness}},
        {"top", &Wall_prefab3D::drawTopView, {insulationToBody, insulationThickness}},
    };
    for (const auto& c : cases) {
        const ViewRun run = drawView([&](const auto& doc) { return ((*wall).*c.draw)(doc, {2, 2, 0}); });
        EXPECT_TRUE(run.audited) << c.view << "\n" << run.raw;
        for (const double span : c.spans)
            EXPECT_TRUE(std::any_of(run.dimensions.begin(), run.dimensions.end(),
                                    [&](double d) { return std::abs(d - span) < 0.01; }))
                << c.view << ": no dimension of " << span << " mm";
    }
}
