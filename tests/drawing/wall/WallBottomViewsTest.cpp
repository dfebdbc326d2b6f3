// The wall's bottom view with its grout sleeves and the outer-leaf reinforcement view of a
// sandwich wall; read back by ezdxf.
#include <gtest/gtest.h>

#include <set>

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
    return run;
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
    auto sandwich = makeObject<Wall_prefab3D>();
    sandwich->size = {6, 2.9f, 0.2f};
    sandwich->mainSetting->haveOutsideComponent = 1;
    sandwich->mainSetting->haveWarmComponent = 1;
    sandwich->addOpening(sandwich->clampOpening({2, 2, 3, 0.9f, 0}, -1));
    sandwich->layoutSegments(true);
    sandwich->regenerate();
    if (!sandwich->outerLeafPart)
        GTEST_SKIP() << "the layout made no outer leaf";
    sandwich->collectRebarStatistics(false);
    sandwich->drawingScaleA = 40.0f;
    sandwich->drawingScaleB = 0.1f;
    sandwich->drawingScaleC = 1.6f;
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
