// The wall's reinforcement cut sections: plan and vertical cuts of the worked wall with the
// concrete cut, bars on their layers and the caption; a cut that meets no part still gets its
// caption and finite sizes; the wall is left as it was. Read back by ezdxf.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "WallTestWalls.h"
#include "dxf/DXF_IO.h"
#include "foundation/ArchiveWriter.h"

using namespace zel;
using namespace zel::walltest;

namespace {

struct CutRun {
    VORN::Vector2 size{0, 0};
    std::set<std::string> texts, layers;
    std::string raw;
    bool audited = false;
};

CutRun drawCut(Wall_prefab3D& wall, const VORN::Vector3& a, const VORN::Vector3& b, int number, int flags)
{
    testsupport::TempDir dir;
    const std::string path = (dir.path() / "cut.dxf").string();
    auto doc = std::make_shared<DXF_IO>();
    EXPECT_TRUE(doc->newDocument(path, false));
    CutRun run;
    run.size = wall.drawCutSection(doc, VORN::Vector3(3, 3, 0), a, b, number, flags, true);
    EXPECT_TRUE(doc->save());
    const ReadBack back = readBackDxf(path, run.raw);
    run.audited = back.count("audit") && back.find("audit")->second.at(0) == "0";
    for (const char* key : {"mtext", "text"})
        for (auto [it, end] = back.equal_range(key); it != end; ++it)
            run.texts.insert(it->second[1]);
    for (auto [it, end] = back.equal_range("line"); it != end; ++it)
        run.layers.insert(it->second[5]);
    for (auto [it, end] = back.equal_range("circle"); it != end; ++it)
        run.layers.insert(it->second[4]);
    // Bar sections come as blocks inserted on their bar layer.
    for (auto [it, end] = back.equal_range("insert"); it != end; ++it)
        if (it->second[0] == "*model")
            run.layers.insert(it->second[5]);
    return run;
}

std::string record(const Wall_prefab3D& wall)
{
    ArchiveWriter out;
    wall.save(out);
    return out.bytes();
}

}  // namespace

TEST(WallCutSectionTest, PlanAndVerticalCutsAndACutThatMeetsNothing)
{
    auto wall = windowWall(true);
    wall->collectRebarStatistics(false);
    wall->drawingScaleA = 40.0f;
    wall->drawingScaleB = 0.1f;
    wall->drawingScaleC = 1.6f;
    const std::string before = record(*wall);

    const CutRun plan = drawCut(*wall, {-0.1f, 1.5f, 0}, {6.1f, 1.5f, 0}, 1, 0x2500);
    EXPECT_TRUE(plan.audited) << plan.raw;
    EXPECT_TRUE(plan.texts.count("1-1"));
    EXPECT_TRUE(plan.layers.count("墙主体"));
    EXPECT_TRUE(plan.layers.count("PC-纵筋"));  // vertical bars pierce a plan cut
    EXPECT_TRUE(plan.layers.count("PC-箍筋"));  // hoops lie in it
    EXPECT_GT(plan.size.x, 6.0f);

    const CutRun vertical = drawCut(*wall, {1.8f, -0.1f, 0}, {1.8f, 3.0f, 0}, 2, 0x600 | 7);
    EXPECT_TRUE(vertical.audited) << vertical.raw;
    EXPECT_TRUE(vertical.texts.count("2-2"));
    EXPECT_TRUE(vertical.layers.count("PC-纵筋"));
    EXPECT_GT(vertical.size.y, 2.9f);

    const CutRun nothing = drawCut(*wall, {-0.1f, 10.0f, 0}, {6.1f, 10.0f, 0}, 3, 0x100);
    EXPECT_TRUE(nothing.audited) << nothing.raw;
    EXPECT_TRUE(nothing.texts.count("3-3"));
    EXPECT_TRUE(std::isfinite(nothing.size.x) && std::isfinite(nothing.size.y));
    EXPECT_LT(nothing.size.x, 1.0f);

    EXPECT_TRUE(record(*wall) == before);
}
