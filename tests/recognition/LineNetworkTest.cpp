#include "recognition/LineNetwork.h"

#include <gtest/gtest.h>

#include <memory>

#include "recognition/SearchResult.h"

using namespace zel;
using Line = LineNetwork::Line;
using VORN::Vector3;

namespace {

// A centre line as the pair finder makes it; the key interval says which common line it lies on.
std::unique_ptr<Line> makeLine(Point2d start, Point2d dir, double length, double width, uint32_t group, uint64_t key)
{
    auto l = std::make_unique<Line>();
    l->start = start;
    l->setDirection(dir);
    l->length = length;
    l->width = width;
    l->dirGroup = group;
    l->keyMin = key;
    l->keyMax = key + 4;
    l->axisPos = group == 0 ? start.x : start.y;
    return l;
}

std::shared_ptr<SearchResult> outline(int kind, std::initializer_list<std::pair<float, float>> xz)
{
    auto r = std::make_shared<SearchResult>(kind);
    for (const auto& [x, z] : xz) r->recognisedOutline.push_back(Vector3(x, 0, z));
    return r;
}

void expectPoint(const Point2d& p, double x, double y)
{
    EXPECT_NEAR(p.x, x, 1e-4);
    EXPECT_NEAR(p.y, y, 1e-4);
}

}  // namespace

TEST(LineNetworkTest, ShortLinesAreNotTaken)
{
    auto a = makeLine({0, 0}, {1, 0}, 0.04, 0.2, 0, 0);  // below 0.05
    auto b = makeLine({0, 1}, {1, 0}, 0.09, 0.4, 0, 8);  // below a quarter of its width
    auto c = makeLine({0, 2}, {1, 0}, 0.06, 0.2, 0, 16);
    LineNetwork net;
    net.setLines({a.get(), b.get(), c.get()}, {}, {});
    ASSERT_EQ(net.lines.size(), 1u);
    EXPECT_EQ(net.lines[0], c.get());
}

// Two pieces of one wall 0.3 apart (below 2.2 x 0.2) with a wall crossing the second: merged
// into one line, then split where the other wall crosses, each end trimmed to its near side.
TEST(LineNetworkTest, CollinearPiecesMergeAndSplitAtACrossing)
{
    auto a = makeLine({0, 0}, {1, 0}, 2, 0.2, 0, 100);
    auto b = makeLine({2.3, 0}, {1, 0}, 2, 0.2, 0, 101);
    auto c = makeLine({3, -2}, {0, 1}, 4, 0.2, 1, 500);
    LineNetwork net;
    net.setLines({a.get(), b.get(), c.get()}, {}, {});
    net.connectEnds();
    ASSERT_EQ(net.lines.size(), 3u);
    EXPECT_TRUE(net.ownedLines.empty());
    // First piece: from the free start (0.01 added) to the crossing wall's near side + 0.01.
    expectPoint(a->start, -0.01, 0);
    EXPECT_NEAR(a->length, 2.92, 1e-6);
    EXPECT_EQ(a->endJoin, c.get());
    EXPECT_EQ(a->mergedInto, nullptr);
    // Second piece: from the far side of the crossing wall to the old end of the second piece.
    expectPoint(b->start, 3.09, 0);
    EXPECT_NEAR(b->end().x, 4.31, 1e-6);
    EXPECT_EQ(b->startJoin, c.get());
    EXPECT_EQ(b->mergedInto, nullptr);
    EXPECT_EQ(c->clusterRank, 0);  // the shorter span ranks first
    EXPECT_EQ(a->clusterRank, 1);
    expectPoint(c->start, 3, -2.01);
    EXPECT_NEAR(c->length, 4.02, 1e-6);
}

TEST(LineNetworkTest, PiecesStayApartWithoutACrossing)
{
    const struct {
        double gap, width2;
    } cases[] = {{0.3, 0.2}, {0.5, 0.2}, {0.3, 0.203}};
    for (const auto& cs : cases) {
        auto a = makeLine({0, 0}, {1, 0}, 2, 0.2, 0, 100);
        auto b = makeLine({2 + cs.gap, 0}, {1, 0}, 2, cs.width2, 0, 101);
        LineNetwork net;
        net.setLines({a.get(), b.get()}, {}, {});
        net.connectEnds();
        ASSERT_EQ(net.lines.size(), 2u);
        EXPECT_EQ(b->mergedInto, nullptr);
        EXPECT_NEAR(a->length, 2.02, 1e-9);  // only the free-end allowance
        EXPECT_NEAR(b->length, 2.02, 1e-9);
    }
}

// Right-angled L corner of two walls of width 0.2 with free ends: both reach the other's near
// side + 0.01 and join it; then the first line of the joint order is carried through the other's
// full width and the other, whose ray now meets it, is not.
TEST(LineNetworkTest, LCornerIsFilledOnce)
{
    auto w1 = makeLine({0, 0}, {1, 0}, 1.9, 0.2, 0, 100);
    auto w2 = makeLine({2, 0.1}, {0, 1}, 2, 0.2, 1, 500);
    LineNetwork net;
    net.setLines({w1.get(), w2.get()}, {}, {});
    net.connectEnds();
    EXPECT_EQ(w1->endJoin, w2.get());
    EXPECT_EQ(w2->startJoin, w1.get());
    EXPECT_EQ(w1->endSlope, 0);
    EXPECT_EQ(w2->startSlope, 0);
    EXPECT_NEAR(w1->endExtension, 0.2, 1e-9);
    EXPECT_NEAR(w1->end().x, 2.11, 1e-6);  // 1.91 at the near side, then through the width
    EXPECT_EQ(w2->startExtension, 0);
    expectPoint(w2->start, 2, 0.09);
}

// A wall ending inside a column attaches to it and is cut at the edge it points at, plus 0.01.
TEST(LineNetworkTest, EndInsideAColumnIsCutAtItsEdge)
{
    auto column = outline(1, {{4.8f, -0.2f}, {5.2f, -0.2f}, {5.2f, 0.2f}, {4.8f, 0.2f}});
    auto w = makeLine({0, 0}, {1, 0}, 4.9, 0.2, 0, 100);
    LineNetwork net;
    net.setLines({w.get()}, {column}, {});
    net.connectEnds();
    EXPECT_EQ(w->endOutline, column.get());
    EXPECT_EQ(w->startOutline, nullptr);
    EXPECT_NEAR(w->end().x, 4.81, 1e-5);
    EXPECT_EQ(w->endSlope, 0);

    // A slanted column face within one width beyond the end: the cut is mitred to it.
    auto slanted = outline(1, {{4.7f, -0.3f}, {5.3f, -0.3f}, {5.3f, 0.3f}, {4.9f, 0.3f}});
    auto v = makeLine({0, 0}, {1, 0}, 4.85, 0.2, 0, 100);
    LineNetwork net2;
    net2.setLines({v.get()}, {slanted}, {});
    net2.connectEnds();
    EXPECT_EQ(v->endOutline, slanted.get());
    EXPECT_NEAR(v->end().x, 4.81, 1e-5);
    EXPECT_NEAR(v->endSlope, -1.0 / 3, 1e-5);
}

// Both ends in one outline that is not of kind 2: the end farther from its centre searches
// again without it.
TEST(LineNetworkTest, SharedOutlineIsSearchedAgainAtTheFartherEnd)
{
    for (int kind : {1, 2}) {
        auto slab = outline(kind, {{-0.5f, -0.5f}, {5, -0.5f}, {5, 0.5f}, {-0.5f, 0.5f}});
        auto column = outline(1, {{-0.2f, -0.2f}, {0.2f, -0.2f}, {0.2f, 0.2f}, {-0.2f, 0.2f}});
        auto w = makeLine({0, 0}, {1, 0}, 3, 0.2, 0, 100);
        LineNetwork net;
        net.setLines({w.get()}, {slab, column}, {});
        net.connectEnds();
        EXPECT_EQ(w->endOutline, slab.get());
        EXPECT_EQ(w->startOutline, kind == 2 ? slab.get() : column.get()) << kind;
    }
}

// The lines a split creates belong to the network; when it goes, no caller's line may keep a
// pointer to them, unless the caller took them over first.
TEST(LineNetworkTest, NoPointerOutlivesTheNetworksLines)
{
    for (bool takeOver : {false, true}) {
        auto b = makeLine({2.5, 0}, {1, 0}, 2, 0.2, 0, 100);
        auto c = makeLine({3, -2}, {0, 1}, 4, 0.2, 1, 500);
        auto d = makeLine({3.25, 1}, {1, 0}, 1, 0.2, 0, 1000);  // starts next to C's upper piece
        std::vector<std::unique_ptr<Line>> kept;
        Line* upper = nullptr;
        {
            LineNetwork net;
            net.setLines({b.get(), c.get(), d.get()}, {}, {});
            net.connectEnds();
            ASSERT_EQ(net.ownedLines.size(), 1u);
            upper = net.ownedLines[0].get();
            expectPoint(upper->start, 3, 0.09);
            ASSERT_EQ(d->startJoin, upper);
            if (takeOver) kept = net.releaseOwnedLines();
        }
        if (takeOver) {
            ASSERT_EQ(kept.size(), 1u);
            EXPECT_EQ(d->startJoin, kept[0].get());
        } else {
            EXPECT_EQ(d->startJoin, nullptr);
            for (const Line* l : {b.get(), c.get(), d.get()}) {
                EXPECT_NE(l->startJoin, upper);
                EXPECT_NE(l->endJoin, upper);
                EXPECT_NE(l->mergedInto, upper);
            }
        }
    }
}
