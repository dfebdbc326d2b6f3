// The wall's top view: face marks, lifting parts with their codes, the dashed embedded-item lines
// drawn from a selection (the item group untouched), bars only when the export asks for them.
#include <gtest/gtest.h>

#include <set>

#include "WallTestWalls.h"
#include "dxf/DXF_IO.h"
#include "dxf/ExportDxfParm.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "wallpart/subwall_mainSetting.h"

using namespace zel;
using namespace zel::walltest;

namespace {

// Draws the wall's top view twice, without and with bars, and compares what the DXF readback finds
// with the wall's own bar groups. One helper draws, saves and reads back a fresh document per run
// and gathers the block names, texts and line layers found. Those are multisets because the test
// counts how often a mark or label occurs, not just whether it does. A second helper condenses a
// bar group into numbers, taken before the first drawing and compared after each one.
struct TopRun {
    VORN::Vector2 size{0, 0};
    std::multiset<std::string> inserts, texts, lineLayers;
    std::string raw;
};

TopRun drawTop(Wall_prefab3D& wall, bool bars)
{
    testsupport::TempDir dir;
    const std::string path = (dir.path() / "top.dxf").string();
    auto doc = std::make_shared<DXF_IO>();
    EXPECT_TRUE(doc->newDocument(path, false));
    doc->exportOptions = std::make_shared<ExportDxfParm>();
    doc->exportOptions->drawRebarAtWallMain = bars;
    TopRun run;
    run.size = wall.drawTopView(doc, VORN::Vector3(5, 5, 0));
    EXPECT_TRUE(doc->save());
    const ReadBack back = readBackDxf(path, run.raw);
    EXPECT_FALSE(back.empty()) << run.raw;
    // The expectation above does not stop a helper that returns a value, so the audit row is
    // looked up only when it exists.
    if (back.count("audit")) {
        EXPECT_EQ(back.find("audit")->second.at(0), "0") << run.raw;
    }
    // Inserts nested inside other blocks are left out, as they would upset the exact counts.
    for (auto [it, end] = back.equal_range("insert"); it != end; ++it)
        if (it->second[0] == "*model")
            run.inserts.insert(it->second[1]);
    for (const char* key : {"mtext", "text"})
        for (auto [it, end] = back.equal_range(key); it != end; ++it)
            run.texts.insert(it->second[1]);
    for (auto [it, end] = back.equal_range("line"); it != end; ++it)
        run.lineLayers.insert(it->second[5]);
    return run;
}

// Gives four floats per bar, in list order, so an added, removed, moved or reordered bar changes
// the result. A null group gives an empty list.
std::vector<float> barDigest(const RebarBatch* group)
{
    std::vector<float> out;
    if (group)
        for (const auto& bar : group->copyRebarList(true)) {
            out.push_back(float(bar->kindFlag));
            out.insert(out.end(), {bar->offset.x, bar->offset.y, bar->offset.z});
        }
    return out;
}

}  // namespace

TEST(WallTopViewTest, MarksLiftingPartsItemLinesAndBars)
{
    auto wall = windowWall(false);
    // The tube is added before the wall is regenerated, so that the item group compared below is
    // built with it.
    wall->addFreeTube({0.5f, 0.5f}, 1, {0.5f, 2.0f}, 1, 0.0125f);
    wall->regenerate();
    wall->collectRebarStatistics(false);
    wall->drawingScaleB = 0.1f;
    wall->drawingScaleC = 1.6f;
    const std::vector<float> items = barDigest(wall->barGroupH);

    TopRun run = drawTop(*wall, false);
    EXPECT_TRUE(run.texts.count("俯视图"));
    for (const char* mark : {"mian_c_3", "mian_c_1", "mian_m_2", "mian_hach_2", "mian_m_0"})
        EXPECT_EQ(run.inserts.count(mark), 1u) << mark;
    EXPECT_EQ(run.inserts.count("mian_c_2"), 0u);
    // The expected count comes from the model, so the test holds for whatever number of lifting
    // parts the wall gets.
    const size_t lifting = wall->barGroupA->copyRebarList(true).size();
    ASSERT_GT(lifting, 0u);
    EXPECT_EQ(run.inserts.count("mj_Lift"), lifting);
    EXPECT_EQ(run.texts.count("MJ1-A"), lifting);
    EXPECT_FALSE(run.lineLayers.count("PC-纵筋"));
    EXPECT_TRUE(run.lineLayers.count("墙主体"));
    EXPECT_TRUE(run.lineLayers.count("预埋件"));  // the free tube, dashed
    EXPECT_EQ(barDigest(wall->barGroupH), items);

    // Bars when the export asks; a cavity wall's code and inner rough faces.
    wall->mainSetting->wallPrefabType = 1;
    // The wall is not regenerated after the type change, so the lifting count taken earlier still
    // applies, and the new document keeps the first run's inserts out of the counts.
    run = drawTop(*wall, true);
    EXPECT_TRUE(run.lineLayers.count("PC-纵筋") || run.lineLayers.count("PC-箍筋"));
    EXPECT_EQ(run.texts.count("MJ-SA"), lifting);
    EXPECT_EQ(run.inserts.count("mian_c_2"), 1u);
    EXPECT_EQ(run.inserts.count("mian_c_0"), 1u);
    EXPECT_EQ(barDigest(wall->barGroupH), items);
}
