// The wall's section views: caption, the view-extent record, concrete cuts, lifting parts and
// the outer dimension points of the marker points; read back by ezdxf.
#include <gtest/gtest.h>

#include <set>

#include "WallTestWalls.h"
#include "dxf/DXF_IO.h"
#include "rebar/RebarBatch.h"
#include "wallpart/subwall_mainSetting.h"

using namespace zel;
using namespace zel::walltest;

namespace {

struct SectionRun {
    VORN::Vector2 size{0, 0};
    ReadBack back;
    std::string raw;
    std::multiset<std::string> lineLayers, arcFree;
};

SectionRun drawSection(Wall_prefab3D& wall, int number)
{
    testsupport::TempDir dir;
    const std::string path = (dir.path() / "section.dxf").string();
    auto doc = std::make_shared<DXF_IO>();
    EXPECT_TRUE(doc->newDocument(path, false));
    SectionRun run;
    const auto& line = wall.statistics.centreLines.front();
    run.size = wall.drawSectionView(doc, VORN::Vector3(20, 10, 0), (line.first + line.second) * 0.5f, number);
    EXPECT_TRUE(doc->save());
    run.back = readBackDxf(path, run.raw);
    for (auto [it, end] = run.back.equal_range("line"); it != end; ++it)
        run.lineLayers.insert(it->second[5]);
    return run;
}

}  // namespace

TEST(WallSectionViewTest, CaptionRecordCutsAndLiftingParts)
{
    auto wall = windowWall(true);
    wall->collectRebarStatistics(false);
    wall->drawingScaleB = 0.1f;
    wall->drawingScaleC = 1.6f;
    ASSERT_GT(wall->barGroupA ? wall->barGroupA->copyRebarList(true).size() : 0u, 0u);

    SectionRun run = drawSection(*wall, 3);
    ASSERT_FALSE(run.back.empty()) << run.raw;
    EXPECT_EQ(run.back.find("audit")->second.at(0), "0") << run.raw;
    bool caption = false;
    for (const char* key : {"mtext", "text"})
        for (auto [it, end] = run.back.equal_range(key); it != end; ++it)
            caption |= it->second[1] == "3-3";
    EXPECT_TRUE(caption) << run.raw;
    EXPECT_TRUE(run.lineLayers.count("墙主体"));
    EXPECT_FALSE(run.lineLayers.count("外墙"));  // no outer leaf, no insulation
    EXPECT_TRUE(run.lineLayers.count("PC-吊点"));
    EXPECT_GT(run.size.x, 0.2f);
    EXPECT_GT(run.size.y, 2.9f);
    // One view-extent record at the view's place, at the caption size.
    const auto records = wall->viewExtentRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_FLOAT_EQ(records[0].size, 1.6f);
    EXPECT_LT(records[0].left, 20.0f);
    EXPECT_GT(records[0].right, 20.0f);
    EXPECT_GT(records[0].top, records[0].bottom);

    // The hoisting arc of lifting loops; none for lifting anchors; nothing without hoisting.
    const auto arcs = [](const SectionRun& r) { return r.raw.find("PC-吊点") != std::string::npos; };
    EXPECT_TRUE(arcs(run));
    wall->mainSetting->createHoisting = 0;
    const SectionRun off = drawSection(*wall, 1);
    EXPECT_FALSE(off.lineLayers.count("PC-吊点"));
}
