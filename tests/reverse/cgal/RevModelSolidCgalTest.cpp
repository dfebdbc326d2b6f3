// The placeholder solids of reverse models refereed with CGAL: the swept mesh is a closed
// polygon mesh whose volume is the product of the three sides after the minimum sizes.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <vector>

#include "CgalOracle.h"
#include "geometry/MoveableMesh.h"
#include "model/ObjectFactory.h"
#include "reverse/VirtualRevModel.h"

using namespace zel;

namespace {

using Mesh = cgaloracle::SurfaceMesh;

// The mesh's triangles with corners within 1e-5 joined and slivers dropped, oriented.
bool surfaceOf(const MoveableMesh& m, Mesh& out)
{
    std::vector<cgaloracle::Point> points;
    std::map<std::array<long long, 3>, size_t> known;
    auto point = [&](int k) {
        const VORN::Vector3& v = (*m.positions)[size_t(k)];
        const std::array<long long, 3> key{std::llround(v.x * 1e5), std::llround(v.y * 1e5), std::llround(v.z * 1e5)};
        const auto [it, added] = known.emplace(key, points.size());
        if (added)
            points.push_back({v.x, v.y, v.z});
        return it->second;
    };
    std::vector<std::vector<size_t>> faces;
    const auto& t = *m.triangles;
    for (size_t k = 0; k + 2 < t.size(); k += 3) {
        const size_t a = point(t[k]), b = point(t[k + 1]), c = point(t[k + 2]);
        if (a != b && b != c && c != a)
            faces.push_back({a, b, c});
    }
    // The sweep writes both caps in the profile's own turning sense (the display draws both
    // sides); the soup is oriented before it is joined, which fails for a soup that cannot form
    // a manifold surface.
    if (!cgaloracle::orientPolygonSoup(points, faces) || !cgaloracle::isPolygonSoupAPolygonMesh(faces))
        return false;
    out = Mesh(points, faces);
    return true;
}

}  // namespace

TEST(RevModelSolidCgalTest, SolidsAreClosedWithTheVolumeOfTheirSides)
{
    struct Case {
        int32_t kind;
        VORN::Vector3 size;
        double volume;
    };
    const Case cases[] = {
        {0x100000, {3.0f, 0.06f, 1.2f}, 3.0 * 1.2 * 0.06},
        {0x100000, {3.0f, 0.02f, 1.2f}, 3.0 * 1.2 * 0.035},   // thickness at least 0.035
        {0x100000, {0.2f, 0.01f, 0.1f}, 0.4 * 0.4 * 0.035},   // sides at least 0.4
        {0x200, {0.5f, 0.2f, 0.05f}, 0.6 * 0.1 * 0.3},        // beam minimums
        {0x200, {6.0f, 0.5f, 0.3f}, 6.0 * 0.3 * 0.5},
        {0x2000, {0.4f, 0.4f, 1.0f}, 0.4 * 0.4 * 2.0},        // column height at least 2
        {0x2000, {0.5f, 3.2f, 0.6f}, 0.5 * 0.6 * 3.2},
        {0x8000, {2.5f, 2.9f, 0.2f}, 2.5 * 2.9 * 0.2},
        {0x8000, {2.5f, 1.0f, 0.05f}, 2.5 * 2.0 * 0.1},       // wall height 2, thickness 0.1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        auto m = std::dynamic_pointer_cast<VirtualRevModel>(makeObjectByType(VirtualRevModel::kTypeFlag));
        ASSERT_TRUE(m);
        m->setKind(c.kind);
        m->setSize(c.size);
        m->updateRenderData();
        ASSERT_TRUE(m->mesh);
        Mesh surface;
        ASSERT_TRUE(surfaceOf(*m->mesh, surface));
        EXPECT_TRUE(surface.isClosed());
        EXPECT_NEAR(std::fabs(surface.volume()), c.volume, 1e-5 + 1e-4 * c.volume);
        EXPECT_NEAR(m->volume, c.volume, 1e-5 + 1e-4 * c.volume);
    }
}
