// Grouping of line rectangles into clusters: touching within the tolerance, chains in any order,
// the small-cluster filter and the claims it leaves; checked against python3-shapely on random
// sets (rectangles grown by t / 2, unary_union, then parts whose bounds meet taken together, as
// clusters merge by their rectangles).
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iomanip>
#include <random>

#include "TestSupport.h"
#include "reverse/SheetGathering.h"

namespace zel {
namespace {

// Takes the corners as minimum and maximum but stores them in SheetRect order, with the larger z
// at index 1 and the smaller at index 3. box(0, 0, 2, 1) gives {0, 1, 2, 0}, which is how the
// expected rectangles below are written.
LineRect box(float minX, float minZ, float maxX, float maxZ)
{
    LineRect e;
    e.rect = {minX, maxZ, maxX, minZ};
    return e;
}

TEST(RectClustering, TouchingAndSmallClusters)
{
    struct Case {
        const char* what;
        std::vector<LineRect> items;
        float t;
        bool dropSmall;
        std::vector<SheetRect> expected;
    };
    // Gaps are compared inclusively: 1.5 - 1 equals t = 0.5 and joins, while the next float above
    // 1.5 does not. In the backwards chain the first three boxes are apart, so 3..4 and then 1..2
    // must each fuse clusters that already exist. The dropped 1 x 1 square has more area than the
    // kept 1.6 x 0.1 strip, so area is not what decides smallness.
    const std::vector<Case> cases = {
        {"nothing", {}, 0.5f, true, {}},
        {"exactly t apart touch", {box(0, 0, 1, 1), box(1.5f, 0, 2, 1)}, 0.5f, false, {{0, 1, 2, 0}}},
        {"a hair more than t apart", {box(0, 0, 1, 1), box(1.5000001f, 0, 2, 1)}, 0.5f, false,
         {{0, 1, 1, 0}, {1.5000001f, 1, 2, 0}}},
        {"corner touch within t", {box(0, 0, 1, 1), box(1.25f, 1.25f, 2, 2)}, 0.25f, false, {{0, 2, 2, 0}}},
        {"chain met backwards", {box(4, 0, 5, 1), box(2, 0, 3, 1), box(0, 0, 1, 1), box(3, 0, 4, 1), box(1, 0, 2, 1)},
         0.0f, false, {{0, 1, 5, 0}}},
        {"long thin cluster stays, small one goes", {box(0, 0, 10, 0.01f), box(20, 0, 21, 1), box(30, 0, 31.6f, 0.1f)},
         0.01f, true, {{0, 0.01f, 10, 0}, {30, 0.1f, 31.6f, 0}}},
        {"single cluster never dropped", {box(0, 0, 0.1f, 0.1f)}, 0.01f, true, {{0, 0.1f, 0.1f, 0}}},
    };
    for (const Case& c : cases) {
        // Clustering marks the entries it takes, so it works on a copy and the marks can be read
        // from it afterwards.
        std::vector<LineRect> items = c.items;
        const std::vector<RectCluster> clusters = clusterLineRects(items, c.t, c.dropSmall);
        std::vector<SheetRect> got;
        for (const RectCluster& cl : clusters)
            got.push_back(cl.rect);
        EXPECT_EQ(got, c.expected) << c.what;
        // Members of a dropped small cluster stay claimed too, such as the 1 x 1 square.
        for (const LineRect& e : items)
            EXPECT_TRUE(e.claimed()) << c.what;
    }
}

TEST(RectClustering, EntryInsideClusterJoinsWithoutChange)
{
    std::vector<RectCluster> clusters;
    const LineRect outer = box(0, 0, 4, 4), inner = box(1, 1, 2, 2), beside = box(5, 0, 6, 1);
    // The result tells whether the clusters changed: true for a new cluster, false for a box
    // already covered. The claim is set even through a const entry.
    EXPECT_TRUE(joinCluster(clusters, 0.1f, outer));
    EXPECT_FALSE(joinCluster(clusters, 0.1f, inner));
    EXPECT_TRUE(joinCluster(clusters, 0.1f, beside));
    ASSERT_EQ(clusters.size(), 2u);
    // The inner box leaves the rectangle as it was but is still recorded as a member.
    EXPECT_EQ(clusters[0].lines.size(), 2u);
    EXPECT_TRUE(inner.claimed());
    // Claimed entries are passed over by a later clustering.
    std::vector<LineRect> again = {outer, inner};
    // The copies keep the claims of outer and inner, so nothing is left to cluster.
    EXPECT_TRUE(clusterLineRects(again, 0.1f, false).empty());
}

TEST(RectClustering, AgreesWithShapelyOnRandomSets)
{
    if (testsupport::runProgram({testsupport::debianPython(), "-c", "import shapely"}) != 0)
        GTEST_SKIP() << "python3-shapely is not installed";
    std::mt19937 random(7);
    std::uniform_real_distribution<float> pos(0, 20), size(0.05f, 1.5f);
    const std::string input = (testsupport::programTempDir().string() + "/") + "/clusters_in.txt";
    const std::string output = (testsupport::programTempDir().string() + "/") + "/clusters_out.txt";
    for (int round = 0; round < 5; ++round) {
        const float t = round % 2 ? 0.05f : 0.001f;
        std::vector<LineRect> items;
        std::ofstream in(input);
        in << std::setprecision(9) << t << "\n";
        for (int i = 0; i < 120; ++i) {
            const float x = pos(random), z = pos(random);
            // The two size draws may be evaluated in either order, so the file is written from the
            // stored rectangle and both sides see the same input.
            items.push_back(box(x, z, x + size(random), z + size(random) * 0.2f));
            const SheetRect& r = items.back().rect;
            in << r[0] << " " << r[3] << " " << r[2] << " " << r[1] << "\n";
        }
        // Closing flushes the rectangles to disk before the script opens the file.
        in.close();
        // Mitred joins (join_style=2) keep grown corners square; round ones would miss some
        // diagonal neighbours. Merging restarts after each hit because the larger bounds may now
        // meet a part already passed over. The growth of t / 2 is taken off again on output.
        const std::string script =
            "import sys\n"
            "from shapely.geometry import box\n"
            "from shapely.ops import unary_union\n"
            "lines=open(sys.argv[1]).read().split('\\n')\n"
            "t=float(lines[0])\n"
            "rs=[box(*[float(v) for v in l.split()]).buffer(t/2, join_style=2) for l in lines[1:] if l.strip()]\n"
            "u=unary_union(rs)\n"
            "parts=list(u.geoms) if hasattr(u,'geoms') else [u]\n"
            "bs=[p.bounds for p in parts]\n"
            "merged=True\n"
            "while merged:\n"
            "  merged=False\n"
            "  for i in range(len(bs)):\n"
            "    for j in range(i+1,len(bs)):\n"
            "      a,b=bs[i],bs[j]\n"
            "      if a[0]<=b[2] and b[0]<=a[2] and a[1]<=b[3] and b[1]<=a[3]:\n"
            "        bs[i]=(min(a[0],b[0]),min(a[1],b[1]),max(a[2],b[2]),max(a[3],b[3])); del bs[j]; merged=True; break\n"
            "    if merged: break\n"
            "out=open(sys.argv[2],'w')\n"
            "for b in sorted(bs):\n"
            "  out.write('%.4f %.4f %.4f %.4f\\n'%(b[0]+t/2,b[1]+t/2,b[2]-t/2,b[3]-t/2))\n";
        std::string log;
        ASSERT_EQ(testsupport::runProgram({testsupport::debianPython(), "-c", script, input, output}, &log), 0) << log;
        std::vector<std::array<float, 4>> expected;
        std::ifstream out(output);
        for (std::array<float, 4> b; out >> b[0] >> b[1] >> b[2] >> b[3];)
            expected.push_back(b);
        // Reordered to minX, minZ, maxX, maxZ as the script prints them, with the small-cluster
        // filter off because the script has none.
        std::vector<std::array<float, 4>> got;
        for (const RectCluster& c : clusterLineRects(items, t, false))
            got.push_back({c.rect[0], c.rect[3], c.rect[2], c.rect[1]});
        // The script writes its bounds sorted, so the clusters are sorted the same way before they
        // are compared by index.
        std::sort(got.begin(), got.end());
        ASSERT_EQ(got.size(), expected.size()) << "round " << round;
        // The script prints four decimals, which alone can shift a value by 0.00005, hence the
        // tolerance.
        for (size_t i = 0; i < got.size(); ++i)
            for (size_t k = 0; k < 4; ++k)
                EXPECT_NEAR(got[i][k], expected[i][k], 2e-4) << "round " << round << " part " << i;
    }
}

}  // namespace
}  // namespace zel
