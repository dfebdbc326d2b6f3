// Merging and splitting cast-in-place walls: the union against Shapely's unary_union (area,
// polygon count, holes), the ring of four walls that cannot merge, pieces staying in their own
// group, the split pieces adding up to the wall, the thickness limits, and undo of both.
#include <cmath>
#include <random>
#include <sstream>

#include "../draw/DrawFixture.h"
#include "TestSupport.h"
#include "commands/Command_WallMerge.h"
#include "commands/Command_WallSplit.h"
#include "model/ObjectFactory.h"
#include "model/Wall.h"
#include "recognition/ElementSection.h"

using namespace zel;
using drawtest::DrawTest;
using drawtest::V;

namespace {

double planArea(const VORN::FastArray<V>& p)
{
    double a = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const V& s = p[i];
        const V& t = p[(i + 1) % p.size()];
        a += double(s.x) * t.z - double(t.x) * s.z;
    }
    return std::abs(a) / 2;
}

// Prints "count area holes" of the union of the polygons given one per line as x z pairs.
const char* kUnion = R"(
import sys
from shapely.geometry import Polygon
from shapely.ops import unary_union
polys = []
for row in sys.stdin:
    v = [float(x) for x in row.split()]
    polys.append(Polygon(list(zip(v[0::2], v[1::2]))))
u = unary_union(polys)
parts = list(u.geoms) if hasattr(u, 'geoms') else [u]
print(len(parts), '%.6f' % u.area, sum(len(p.interiors) for p in parts))
)";

class WallMergeSplitTest : public DrawTest {
protected:
    // A plain wall on the floor with its recognised outline.
    std::shared_ptr<BaseObject> plainWall(const std::vector<V>& outline)
    {
        auto wall = makeObjectByType(Wall::kTypeFlag);
        floor->addChild(wall);
        auto result = floor->search->createResult(kResultWall);
        for (const V& p : outline)
            result->recognisedOutline.push_back(p);
        wall->linkReference(result);
        return wall;
    }
    void select(const std::vector<std::shared_ptr<BaseObject>>& walls)
    {
        host.mainSelection.clear();
        for (const auto& w : walls)
            host.mainSelection.objects.push_back(w);
    }
    std::vector<BaseObject*> liveWalls() const
    {
        std::vector<BaseObject*> out;
        for (const auto& child : floor->getChildren())
            if (child->getTypeFlag() == Wall::kTypeFlag && !child->isRemoved())
                out.push_back(child.get());
        return out;
    }
    void merge(const std::vector<std::shared_ptr<BaseObject>>& walls)
    {
        select(walls);
        type("wallmerge");
        type("");
    }
};

TEST_F(WallMergeSplitTest, TwoOverlappingWallsBecomeOneAndUndoBringsBothBack)
{
    auto a = plainWall(drawtest::rectangle(0, 0, 4, 0.2f));
    auto b = plainWall(drawtest::rectangle(3.5f, 0, 8, 0.2f));
    const auto before = a->getSearchResult()->recognisedOutline;
    merge({a, b});
    EXPECT_TRUE(printed("已经将 2 个非预制墙合并成 1 个"));
    EXPECT_EQ(liveWalls().size(), 1u);
    EXPECT_TRUE(b->isRemoved());
    EXPECT_NEAR(planArea(a->getSearchResult()->recognisedOutline), 8 * 0.2, 1e-4);
    EXPECT_EQ(a->getSearchResult()->recognisedOutline.size(), 4u);
    undo.undo();
    EXPECT_FALSE(b->isRemoved());
    EXPECT_EQ(a->getSearchResult()->recognisedOutline.size(), before.size());
    EXPECT_NEAR(planArea(a->getSearchResult()->recognisedOutline), 4 * 0.2, 1e-4);
}

TEST_F(WallMergeSplitTest, PiecesStayWithTheWallsOfTheirOwnGroup)
{
    // Two walls 0.0005 apart (one group, two pieces) listed between two overlapping ones: each
    // piece goes to a wall of its own group, never into a wall of the other group.
    auto x1 = plainWall(drawtest::rectangle(20, 0, 24, 0.2f));
    auto m1 = plainWall(drawtest::rectangle(0, 0, 4, 0.2f));
    auto x2 = plainWall(drawtest::rectangle(24.0005f, 0, 28, 0.2f));
    auto m2 = plainWall(drawtest::rectangle(3.9f, 0, 8, 0.2f));
    merge({x1, m1, x2, m2});
    EXPECT_TRUE(printed("已经将 4 个非预制墙合并成 3 个"));
    for (const auto& w : {x1, x2, m1}) {
        EXPECT_FALSE(w->isRemoved());
    }
    EXPECT_TRUE(m2->isRemoved());
    const auto minX = [](const std::shared_ptr<BaseObject>& w) {
        float x = 1e9f;
        for (const V& p : w->getSearchResult()->recognisedOutline)
            x = std::min(x, p.x);
        return x;
    };
    EXPECT_NEAR(planArea(x1->getSearchResult()->recognisedOutline), 4 * 0.2, 1e-4);
    EXPECT_NEAR(minX(x1), 20.0f, 1e-4f);
    EXPECT_NEAR(minX(x2), 24.0005f, 1e-4f);
    EXPECT_NEAR(planArea(m1->getSearchResult()->recognisedOutline), 8 * 0.2, 1e-4);
    undo.undo();
    EXPECT_FALSE(m2->isRemoved());
    EXPECT_NEAR(planArea(m1->getSearchResult()->recognisedOutline), 4 * 0.2, 1e-4);
}

TEST_F(WallMergeSplitTest, WhatCannotMergeChangesNothing)
{
    struct Case {
        const char* name;
        std::vector<std::vector<V>> outlines;
    };
    const Case cases[] = {
        // Four walls round a room: the union encloses a hole.
        {"ring",
         {drawtest::rectangle(0, 0, 4, 0.2f), drawtest::rectangle(3.8f, 0, 4, 4), drawtest::rectangle(0, 3.8f, 4, 4),
          drawtest::rectangle(0, 0, 0.2f, 4)}},
        // 0.0005 apart: one group, still two polygons.
        {"apart", {drawtest::rectangle(0, 0, 4, 0.2f), drawtest::rectangle(4.0005f, 0, 8, 0.2f)}},
    };
    for (const Case& c : cases) {
        freshFloor();
        undo.clear();
        console.lines.clear();
        std::vector<std::shared_ptr<BaseObject>> walls;
        for (const auto& o : c.outlines)
            walls.push_back(plainWall(o));
        merge(walls);
        EXPECT_TRUE(printed("无法将所选择的非预制墙合并")) << c.name;
        EXPECT_EQ(liveWalls().size(), c.outlines.size()) << c.name;
        EXPECT_EQ(undoCount(), 0u) << c.name;
    }
}

TEST_F(WallMergeSplitTest, TheUnionAgreesWithShapely)
{
    for (unsigned seed = 1; seed <= 5; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };
        std::vector<ElementSection> sections;
        std::ostringstream input;
        for (int i = 0; i < 8; ++i) {
            const float x = uniform(0, 10), z = uniform(0, 10), t = uniform(0.15f, 0.35f), l = uniform(1, 5);
            const bool along = random() % 2;
            const auto r = along ? drawtest::rectangle(x, z, x + l, z + t) : drawtest::rectangle(x, z, x + t, z + l);
            ElementSection s;
            for (const V& p : r) {
                s.outline.push_back(VORN::Vector2(p.x, p.z));
                input << p.x << ' ' << p.z << ' ';
            }
            input << '\n';
            sections.push_back(std::move(s));
        }
        auto groups = groupSectionsByBounds(sections);
        size_t count = 0, holes = 0;
        double area = 0;
        for (const SectionGroup& g : *groups) {
            std::vector<ElementSection> out;
            uniteSectionGroup(g, out);
            count += out.size();
            for (const ElementSection& s : out) {
                VORN::FastArray<V> outer;
                for (const VORN::Vector2& p : s.outline)
                    outer.push_back(V(p.x, 0, p.y));
                area += planArea(outer);
                for (const auto& h : s.holes) {
                    VORN::FastArray<V> hole;
                    for (const VORN::Vector2& p : h)
                        hole.push_back(V(p.x, 0, p.y));
                    area -= planArea(hole);
                }
                holes += s.holes.size();
            }
        }
        std::string out;
        ASSERT_EQ(testsupport::runProgram({"/usr/bin/python3", "-c", kUnion}, &out, input.str()), 0) << out;
        std::istringstream reply(out);
        size_t shapelyCount = 0, shapelyHoles = 0;
        double shapelyArea = 0;
        reply >> shapelyCount >> shapelyArea >> shapelyHoles;
        EXPECT_EQ(count, shapelyCount);
        EXPECT_NEAR(area, shapelyArea, 1e-3);
        EXPECT_EQ(holes, shapelyHoles);
    }
}

TEST_F(WallMergeSplitTest, CutsAcrossOutlines)
{
    struct Case {
        const char* name;
        std::vector<V> outline;
        VORN::Vector2 click;
        bool cut;
    };
    const Case cases[] = {
        {"0.2 thick, 0.05 inside the face", drawtest::rectangle(0, 0, 6, 0.2f), {3, 0.05f}, true},
        {"0.45 thick", drawtest::rectangle(0, 0, 6, 0.45f), {3, 0.05f}, false},
        {"0.08 thick", drawtest::rectangle(0, 0, 6, 0.08f), {3, 0.02f}, false},
        {"far from any face", drawtest::rectangle(0, 0, 6, 0.2f), {3, 0.6f}, false},
        {"beyond the wall's end", drawtest::rectangle(0, 0, 6, 0.2f), {6.2f, 0.1f}, false},
    };
    for (const Case& c : cases) {
        VORN::FastArray<V> outline;
        for (const V& p : c.outline)
            outline.push_back(p);
        const auto cut = Command_WallSplit::findSplitAcrossOutline(c.click, outline);
        EXPECT_EQ(cut.farEdge >= 0, c.cut) << c.name;
        if (!c.cut || cut.farEdge < 0)
            continue;
        EXPECT_NEAR(cut.nearPoint.x, c.click.x, 1e-5f) << c.name;
        EXPECT_NEAR(std::fabs(cut.nearPoint.y - cut.farPoint.y), 0.2f, 1e-5f) << c.name;
        VORN::FastArray<V> one, two;
        Command_WallSplit::splitOutline(outline, cut, one, two);
        EXPECT_NEAR(planArea(one) + planArea(two), planArea(outline), 1e-5) << c.name;
        EXPECT_GT(planArea(one), 0.1) << c.name;
        EXPECT_GT(planArea(two), 0.1) << c.name;
    }
}

TEST_F(WallMergeSplitTest, ACutThroughTheClosingEdgeKeepsBothPiecesWhole)
{
    // Points start at the wall's top face middle so that edge 0 is a long face.
    VORN::FastArray<V> outline;
    for (const V& p : {V(3, 0, 0.2f), V(0, 0, 0.2f), V(0, 0, 0), V(6, 0, 0), V(6, 0, 0.2f)})
        outline.push_back(p);
    const auto cut = Command_WallSplit::findSplitAcrossOutline({4.5f, 0.15f}, outline);
    ASSERT_GE(cut.farEdge, 0);
    EXPECT_EQ(cut.nearEdge, 0);
    VORN::FastArray<V> one, two;
    Command_WallSplit::splitOutline(outline, cut, one, two);
    EXPECT_NEAR(planArea(one), 4.5 * 0.2, 1e-5);
    EXPECT_NEAR(planArea(two), 1.5 * 0.2, 1e-5);
}

TEST_F(WallMergeSplitTest, TheSplitCommandCutsAWallAndOneUndoJoinsItAgain)
{
    auto wall = plainWall(drawtest::rectangle(0, 0, 6, 0.2f));
    select({wall});
    type("wallsplit");
    click(9, 0, 9);
    EXPECT_TRUE(printed("没有选中有效的墙，请重新选择"));
    click(2, 0, 0.05f);
    ASSERT_EQ(liveWalls().size(), 2u);
    double total = 0;
    for (BaseObject* w : liveWalls())
        total += planArea(w->getSearchResult()->recognisedOutline);
    EXPECT_NEAR(total, 6 * 0.2, 1e-5);
    EXPECT_NEAR(planArea(wall->getSearchResult()->recognisedOutline), 2 * 0.2, 1e-5);
    // Still at the cutting step: a second cut.
    EXPECT_EQ(activeKeyword(), "WallSplit");
    click(4, 0, 0.15f);
    EXPECT_EQ(liveWalls().size(), 3u);
    manager->cancelAll();
    undo.undo();
    undo.undo();
    ASSERT_EQ(liveWalls().size(), 1u);
    EXPECT_NEAR(planArea(wall->getSearchResult()->recognisedOutline), 6 * 0.2, 1e-5);
}

}  // namespace
