// The box tree over pick-mesh items, and the renderable that keeps its last geometry.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

#include "render/CollisionData3.h"
#include "render/DynamicRenderable.h"

using namespace zel;

namespace {

// Items are boxes of a table.
class BoxTree : public KDTreeBase {
public:
    explicit BoxTree(const std::vector<VORN::Aabb>* b) : boxes(b) {}
    VORN::Aabb itemBounds(int32_t item) const override { return (*boxes)[static_cast<size_t>(item)]; }
    const std::vector<VORN::Aabb>* boxes;

protected:
    std::unique_ptr<KDTreeBase> makeChild() const override { return std::make_unique<BoxTree>(boxes); }
};

VORN::Aabb unitAt(float x, float y, float z)
{
    return VORN::Aabb::newFromExtents(VORN::Vector3(x, y, z), VORN::Vector3(x + 0.01f, y + 0.01f, z + 0.01f));
}

// Every node's items lie in its box, are ascending, and each item sits in exactly one node.
void checkTree(const KDTreeBase& node, const std::vector<VORN::Aabb>& boxes, std::vector<int>& seen, int depthLimit)
{
    EXPECT_TRUE(std::is_sorted(node.items.begin(), node.items.end()));
    EXPECT_LE(node.depth, depthLimit);
    for (int32_t item : node.items) {
        EXPECT_TRUE(node.box.contains(boxes[static_cast<size_t>(item)])) << item;
        ++seen[static_cast<size_t>(item)];
    }
    for (const auto& c : node.children)
        if (c)
            checkTree(*c, boxes, seen, depthLimit);
}

}  // namespace

TEST(KDTreeBase, SplitsLargeNodesAndKeepsEveryItemOnce)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(0, 10);
    std::vector<VORN::Aabb> boxes;
    for (int i = 0; i < 500; ++i)
        boxes.push_back(unitAt(u(rng), u(rng), u(rng)));
    boxes.push_back(VORN::Aabb::newFromExtents(VORN::Vector3(0, 0, 0), VORN::Vector3(10, 10, 10)));  // straddles
    BoxTree tree(&boxes);
    std::vector<int32_t> items(boxes.size());
    for (size_t i = 0; i < items.size(); ++i)
        items[i] = static_cast<int32_t>(items.size() - 1 - i);
    tree.build(items, 5, 32, true);
    ASSERT_TRUE(tree.children[0] || tree.children[1]);
    EXPECT_NE(std::find(tree.items.begin(), tree.items.end(), 500), tree.items.end());
    std::vector<int> seen(boxes.size());
    checkTree(tree, boxes, seen, 5);
    EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](int n) { return n == 1; }));
}

TEST(KDTreeBase, SmallOrFewItemsStayInOneNode)
{
    std::vector<VORN::Aabb> boxes;
    for (int i = 0; i < 40; ++i)
        boxes.push_back(unitAt(0.001f * static_cast<float>(i), 0, 0));  // half size far below 0.1
    BoxTree tree(&boxes);
    std::vector<int32_t> items(40);
    for (int i = 0; i < 40; ++i)
        items[static_cast<size_t>(i)] = i;
    tree.build(items, 5, 32, true);
    EXPECT_FALSE(tree.children[0] || tree.children[1]);
    EXPECT_EQ(tree.items.size(), 40u);

    std::vector<VORN::Aabb> spread;
    for (int i = 0; i < 40; ++i)
        spread.push_back(unitAt(static_cast<float>(i), 0, 0));
    BoxTree few(&spread);
    few.build(std::vector<int32_t>(items.begin(), items.begin() + 32), 5, 32, true);  // not more than 32
    EXPECT_FALSE(few.children[0] || few.children[1]);
    // 40 spread items split 20/20: both halves have fewer than 32 and give their items back.
    BoxTree back(&spread);
    back.build(items, 5, 32, true);
    EXPECT_FALSE(back.children[0] || back.children[1]);
    EXPECT_EQ(back.items.size(), 40u);
}

TEST(DynamicRenderable, TrianglesShareVerticesByIndexPair)
{
    DynamicRenderable r(1, nullptr, nullptr);
    auto p = std::make_shared<Vector3Array>(4, VORN::Vector3::ZERO);
    auto n = std::make_shared<Vector3Array>(2, VORN::Vector3::UNIT_Y);
    auto pi = std::make_shared<IndexArray>();
    auto ni = std::make_shared<IndexArray>();
    for (int32_t i : {0, 1, 2, 0, 2, 3})
        pi->push_back(i);
    for (int32_t i : {0, 0, 0, 1, 0, 1})  // position 0 twice with two normals
        ni->push_back(i);
    const VORN::Aabb box = VORN::Aabb::newFromExtents(VORN::Vector3(0, 0, 0), VORN::Vector3(1, 1, 1));
    EXPECT_TRUE(r.setTriangles(p, n, pi, ni, box));
    EXPECT_EQ(r.vertexCount(), 5u);
    EXPECT_EQ(r.getLocalAabb(), box);
    ni->pop_back();
    EXPECT_FALSE(r.setTriangles(p, n, pi, ni, box));
    EXPECT_FALSE(r.hasGeometry());
    EXPECT_TRUE(r.getLocalAabb().isNull());
    r.setLines(p, pi, box);
    EXPECT_EQ(r.colourSC(), (std::array<float, 4>{1, 1, 1, 0}));
    EXPECT_EQ(r.colourEC(), 1);
    r.setLines(p, std::make_shared<IndexArray>(), box);
    EXPECT_FALSE(r.hasGeometry());
}
