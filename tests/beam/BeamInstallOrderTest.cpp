#include "beam/BeamInstallOrder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "beam/Beam2.h"
#include "model/ObjectFactory.h"

namespace zel {
namespace {

using Node = BeamInstallOrder::Node;
using VORN::Vector2;

constexpr float kNone = 3.0e38f;

// A beam body from a to b (plan points), with bars protruding by the given lengths (0: none).
Node beamNode(Vector2 a, Vector2 b, float startOut, float endOut, float bodyLow, float startLow, float endLow,
              Beam2* beam = nullptr)
{
    Node n;
    n.beam = beam;
    n.width = 0.3f;
    Vector2 u = b - a;
    u.normalise();
    n.bodyStart = a;
    n.bodyEnd = b;
    n.startTip = a - u * startOut;
    n.endTip = b + u * endOut;
    n.startBars = startOut != 0;
    n.endBars = endOut != 0;
    n.bodyLow = bodyLow;
    n.startLow = startOut != 0 ? startLow : kNone;
    n.endLow = endOut != 0 ? endLow : kNone;
    return n;
}

TEST(BeamInstallOrder, EmptyFloorReportsNothing)
{
    BeamInstallOrder order;
    const auto result = order.buildFromNodes({});
    EXPECT_EQ(result.largestNumber, 0);
    EXPECT_EQ(result.conflicts, 0);
    EXPECT_EQ(BeamInstallOrder::reportText(0, result),
              "当前层共 0 个梁，最大安装序号 0，可能有 0 个循环冲突(紫色文字背景)");
}

TEST(BeamInstallOrder, InLineBeamsLowerBarsFirst)
{
    for (const bool firstLower : {true, false}) {
        auto a = makeObject<Beam2>(), b = makeObject<Beam2>();
        const float lowA = firstLower ? 0.10f : 0.30f, lowB = firstLower ? 0.20f : 0.05f;
        BeamInstallOrder order;
        const auto result = order.buildFromNodes(
            {beamNode({-3, 0}, {0, 0}, 0, 0.3f, 0.05f, 0, lowA, a.get()),
             beamNode({0, 0}, {3, 0}, 0.3f, 0, 0.05f, lowB, 0, b.get())});
        EXPECT_EQ(result.conflicts, 0);
        EXPECT_EQ(result.largestNumber, 2);
        const int32_t numberA = a->installOrder[0] / 4, numberB = b->installOrder[0] / 4;
        EXPECT_EQ(std::abs(numberA - numberB), 1);
        EXPECT_EQ(numberA < numberB, firstLower);
        // Heights above the floor's lowest bar (0.05) in millimetres; ends without bars store 0.
        EXPECT_EQ(a->installOrder[1], 0);
        EXPECT_EQ(a->installOrder[2], std::lround((lowA - 0.05) * 1000));
        EXPECT_EQ(b->installOrder[1], std::lround((lowB - 0.05) * 1000));
        EXPECT_EQ(b->installOrder[2], 0);
        EXPECT_EQ(a->labelDirty, 1);
    }
}

TEST(BeamInstallOrder, TJointBeamSitsOnTheBody)
{
    auto main = makeObject<Beam2>(), side = makeObject<Beam2>();
    BeamInstallOrder order;
    order.buildFromNodes({beamNode({-3, 0}, {3, 0}, 0, 0, 0.05f, 0, 0, main.get()),
                          beamNode({0, 0.2f}, {0, 3}, 0.3f, 0, 0.10f, 0.25f, 0, side.get())});
    EXPECT_EQ(main->installOrder[0], 4);
    EXPECT_EQ(side->installOrder[0], 8);
    EXPECT_EQ(BeamInstallOrder::relateBeamEnds(order.nodes()[1], order.nodes()[0]), std::make_pair(0, -1));
}

TEST(BeamInstallOrder, EndWithoutBarsRaisesNothing)
{
    // The second beam's start has no protruding bars: its chain item keeps number 0.
    BeamInstallOrder order;
    const auto result = order.buildFromNodes({beamNode({-3, 0}, {0, 0}, 0, 0.3f, 0.05f, 0, 0.10f),
                                              beamNode({0, 0}, {3, 0}, 0, 0, 0.05f, 0, 0)});
    EXPECT_EQ(order.nodes()[1].number, 0);
    EXPECT_EQ(result.largestNumber, 1);
}

TEST(BeamInstallOrder, TriangleOfContradictingJointsIsACycle)
{
    const Vector2 p[3] = {{0, 0}, {4, 0}, {2, 3.4641f}};
    // Bodies stop 0.2 short of the corners, bars reach 0.2 beyond them. At every corner the
    // arriving end lies lower than the leaving start of the next beam.
    std::vector<Node> nodes;
    for (int i = 0; i < 3; ++i) {
        const Vector2 a = p[i], b = p[(i + 1) % 3];
        const Vector2 u = (b - a) / (b - a).length();
        nodes.push_back(beamNode(a + u * 0.2f, b - u * 0.2f, 0.4f, 0.4f, 0.5f, 0.20f, 0.10f));
    }
    BeamInstallOrder order;
    const auto result = order.buildFromNodes(nodes);
    EXPECT_GE(result.conflicts, 1);
    // The plain raise that scans every chain gives the same numbers.
    BeamInstallOrder plain;
    plain.plainForm = true;
    plain.buildFromNodes(nodes);
    for (size_t i = 0; i < nodes.size(); ++i) {
        EXPECT_EQ(plain.nodes()[i].number, order.nodes()[i].number);
        EXPECT_EQ(plain.nodes()[i].conflict, order.nodes()[i].conflict);
    }
    bool marked = false;
    for (const auto& n : order.nodes())
        marked = marked || n.conflict;
    EXPECT_TRUE(marked);
    EXPECT_NE(BeamInstallOrder::reportText(3, result).find("可能有 " + std::to_string(result.conflicts) + " 个"),
              std::string::npos);
}

TEST(BeamInstallOrder, GapsAreClosed)
{
    std::vector<int32_t> numbers{0, 0, 3, 7};
    BeamInstallOrder::closeNumberGaps(numbers);
    EXPECT_EQ(numbers, (std::vector<int32_t>{0, 0, 1, 2}));
    std::vector<int32_t> shuffled{7, 0, 3, 0};
    BeamInstallOrder::closeNumberGaps(shuffled);
    EXPECT_EQ(shuffled, (std::vector<int32_t>{2, 0, 1, 0}));
}

// The indexed form relates only beams whose ends come near each other and indexes the chain
// places; on floors of grid, diagonal, crossing, short, wide and far-off beams it gives the
// numbers and conflicts of the plain form.
TEST(BeamInstallOrder, IndexedFormGivesThePlainNumbers)
{
    for (uint32_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        uint32_t state = seed;
        auto next = [&state](float lo, float hi) {
            state = state * 1664525u + 1013904223u;
            return lo + (hi - lo) * float(state >> 8) / float(1u << 24);
        };
        std::vector<Node> nodes;
        for (int row = 0; row < 5; ++row)
            for (int col = 0; col < 5; ++col) {
                const Vector2 p(6.0f * float(col), 6.0f * float(row));
                const Vector2 ends[] = {p + Vector2(6, 0), p + Vector2(0, 6), p + Vector2(6, 6)};
                for (const Vector2& q : ends) {
                    if (next(0, 1) < 0.25f)
                        continue;
                    const float out = next(0, 1) < 0.2f ? 0.0f : next(0.1f, 0.8f);
                    Node n = beamNode(p, q, out, next(0, 1) < 0.2f ? 0.0f : next(0.1f, 0.8f), next(0.3f, 0.6f),
                                      next(0.0f, 0.3f), next(0.0f, 0.3f));
                    n.width = next(0.2f, 0.6f);
                    nodes.push_back(n);
                }
            }
        // a short beam at a joint, a crossing one and one far off
        nodes.push_back(beamNode({6.1f, 6.0f}, {6.35f, 6.0f}, 0.2f, 0.2f, 0.4f, 0.1f, 0.2f));
        nodes.push_back(beamNode({3.0f, -1.0f}, {3.0f, 13.0f}, 0.5f, 0.5f, 0.2f, 0.05f, 0.15f));
        nodes.push_back(beamNode({5000.0f, 0.0f}, {5006.0f, 0.0f}, 0.4f, 0.4f, 0.4f, 0.1f, 0.1f));
        auto numbers = [&](bool plain) {
            BeamInstallOrder order;
            order.plainForm = plain;
            const auto result = order.buildFromNodes(nodes);
            std::vector<int32_t> out{result.largestNumber, result.conflicts};
            for (const Node& n : order.nodes())
                out.push_back(n.number * 2 + (n.conflict ? 1 : 0));
            return out;
        };
        EXPECT_EQ(numbers(false), numbers(true));
    }
}

// A beam of no usable width (a broken record) relates to every other one: the indexed form
// still gives the numbers of the plain form.
TEST(BeamInstallOrder, BeamOfUnusableWidthGivesThePlainNumbers)
{
    for (const float width : {std::numeric_limits<float>::infinity(), 3.0e38f, std::nanf("")}) {
        SCOPED_TRACE(width);
        std::vector<Node> nodes;
        nodes.push_back(beamNode({0, 0}, {4, 0}, 0.3f, 0.3f, 0.4f, 0.2f, 0.1f));
        nodes.push_back(beamNode({4, 0}, {4, 4}, 0.3f, 0.3f, 0.3f, 0.1f, 0.2f));
        nodes.push_back(beamNode({0, 4}, {4, 4}, 0.3f, 0.3f, 0.5f, 0.2f, 0.3f));
        nodes.back().width = width;
        auto numbers = [&](bool plain) {
            BeamInstallOrder order;
            order.plainForm = plain;
            const auto result = order.buildFromNodes(nodes);
            std::vector<int32_t> out{result.largestNumber, result.conflicts};
            for (const Node& n : order.nodes())
                out.push_back(n.number * 2 + (n.conflict ? 1 : 0));
            return out;
        };
        EXPECT_EQ(numbers(false), numbers(true));
    }
}

TEST(BeamInstallOrder, PartAtPoint)
{
    const Node n = beamNode({0, 0}, {4, 0}, 0.3f, 0.3f, 0, 0, 0);
    EXPECT_EQ(BeamInstallOrder::beamPartAtPoint({2, 0}, n), 0);
    EXPECT_EQ(BeamInstallOrder::beamPartAtPoint({-0.1f, 0}, n), 1);
    EXPECT_EQ(BeamInstallOrder::beamPartAtPoint({4.1f, 0}, n), 2);
}

}  // namespace
}  // namespace zel

#include "floor/FloorLayer.h"
#include "model/ObjectManager.h"
#include "model/PostLoad.h"

namespace zel {
namespace {

TEST(BeamInstallOrder, OlderProjectsGetOrdersSilentlyAfterLoading)
{
    BuildingRecord building;
    auto floor = building.addFloor(1);
    auto detailed = makeObject<Beam2>(), plain = makeObject<Beam2>();
    detailed->setDetailFlag(1);
    plain->setDetailFlag(0);
    floor->addChild(detailed);
    floor->addChild(plain);
    EXPECT_NE(versionRepairSteps(458).find('m'), std::string::npos);
    EXPECT_EQ(versionRepairSteps(459).find('m'), std::string::npos);
    PostLoadSteps steps;
    steps.versionRepair('m', building, 458);
    EXPECT_EQ(detailed->installOrder[0], 4);  // number 0 of a floor of one precast beam
    EXPECT_EQ(plain->installOrder[0], 0);
}

}  // namespace
}  // namespace zel
