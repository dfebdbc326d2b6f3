// A record given its arrays builds its pick mesh when first read; the snapshot is the one built
// at once from the same arrays (vertices, index lists, trees, ray and frustum answers).
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <sstream>

#include "render/CollisionData3.h"
#include "vorn/core/Plane.h"
#include "vorn/core/Ray.h"

using namespace zel;
using VORN::Vector3;

namespace {

// Writes a float as its bit pattern, so 1.0 becomes 1065353216. Decimal output could round two
// different values to the same text, and it would hide what the comparison is meant to find: a
// difference in the last bit.
std::string bitsOf(float f)
{
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return std::to_string(b);
}

// Every answer of a record's current snapshot, in one text.
std::string describe(const CollisionData3& record, unsigned seed)
{
    std::ostringstream out;
    // Reading the mesh makes a waiting record build it, so describe() also ends the pending state.
    // The test has to check meshPending() before calling this.
    const auto m = record.mesh();
    out << "v";
    for (const Vector3& v : m->vertices)
        out << bitsOf(v.x) << ',' << bitsOf(v.y) << ',' << bitsOf(v.z) << ';';
    out << " l";
    for (int32_t i : m->lineIndices)
        out << i << ',';
    out << " t";
    for (int32_t i : m->triangleIndices)
        out << i << ',';
    out << " margin " << bitsOf(m->pickMargin) << " kind " << record.meshKind << " items "
        << record.lineTree.totalItems() << '/' << record.triangleTree.totalItems() << " counts "
        << record.vertices.size() << '/' << record.lineIndices.size() << '/' << record.triangleIndices.size();
    // The seed fixes the rays and the planes, so two records can be compared only when described
    // with the same seed.
    std::mt19937 rng(seed);
    // Half steps from -3 to 3, the same grid randomData uses for x and z, so rays often pass
    // exactly through vertices and edges.
    auto coord = [&] { return static_cast<float>(rng() % 13) * 0.5f - 3.0f; };
    for (int q = 0; q < 8; ++q) {
        const VORN::Ray ray(Vector3(coord(), 10.0f, coord()), Vector3(0, -1, 0));
        for (bool triangles : {false, true}) {
            std::vector<PrimitiveHit> hits;
            out << " ray " << record.queryRay(ray, 0.25f, hits, triangles);
            // Hits are written in the order returned, so a different order at equal distance also
            // counts as a difference.
            for (const PrimitiveHit& h : hits)
                out << ' ' << h.id << '@' << bitsOf(h.distance);
        }
    }
    const float x = coord(), z = coord();
    const VORN::Plane planes[6] = {
        VORN::Plane(Vector3(1, 0, 0), -(x - 1.5f)), VORN::Plane(Vector3(-1, 0, 0), x + 1.5f),
        VORN::Plane(Vector3(0, 1, 0), 10.0f),       VORN::Plane(Vector3(0, -1, 0), 10.0f),
        VORN::Plane(Vector3(0, 0, 1), -(z - 1.5f)), VORN::Plane(Vector3(0, 0, -1), z + 1.5f)};
    for (int flags = 0; flags < 4; ++flags)
        for (bool triangles : {false, true}) {
            std::vector<uint32_t> found;
            out << " box " << record.queryFrustum(planes, flags, found, triangles);
            for (uint32_t id : found)
                out << ' ' << id;
        }
    return out.str();
}

GeoMeshData randomData(std::mt19937& rng)
{
    // Gives 0 to n - 1. `n` must be above zero because of the modulo, hence the check on `n` and
    // the `f + 1` further down.
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    auto coord = [&] { return static_cast<float>(pick(13)) * 0.5f - 3.0f; };
    GeoMeshData d;
    const int shape = pick(8);
    if (shape != 0) {  // 0: no arrays at all
        // Apart from the single-vertex case the count may also be 0, which gives arrays that exist
        // but are empty.
        const int n = shape == 1 ? 1 : pick(30);
        d.linePositions = std::make_shared<Vector3Array>();
        for (int i = 0; i < n; ++i)
            d.linePositions->push_back(Vector3(coord(), coord() * 0.1f, coord()));
        d.lineIndices = std::make_shared<IndexArray>();
        const int segments = pick(40);
        // The condition draws from `rng` at each test, so rewriting it would change the data that
        // follows. The draw matters only at k = 2 * segments, where one time in five it lets a
        // single extra index in.
        for (int k = 0; k < 2 * segments + (pick(5) == 0 ? 1 : 0); ++k)  // sometimes an odd tail
            d.lineIndices->push_back(pick(6) == 0 ? n + pick(3) : (n ? pick(n) : 0));  // some past the end
    }
    if (pick(2)) {
        const int f = pick(20);
        // One time in three there are no face positions, so triangles must fall back to the line
        // positions, which may be missing as well.
        if (pick(3)) {
            d.meshPositions = std::make_shared<Vector3Array>();
            for (int i = 0; i < f; ++i)
                d.meshPositions->push_back(Vector3(coord(), coord() * 0.1f, coord()));
        }
        d.triangleIndices = std::make_shared<IndexArray>();
        const int triangles = pick(30);
        // Mixes in bad indices at both ends: -1 one time in eight, and `f`, just past the last
        // face vertex, among the others.
        for (int k = 0; k < 3 * triangles; ++k)
            d.triangleIndices->push_back(pick(8) == 0 ? -1 : pick(f + 1));
    }
    d.pickMargin = pick(3) * 0.25f;
    d.meshKind = pick(4);
    return d;
}

}  // namespace

TEST(PickMeshOnFirstRead, SameSnapshotAsBuiltAtOnce)
{
    std::mt19937 rng(17);
    for (unsigned round = 0; round < 300; ++round) {
        auto lazy = makeCollisionData();
        auto now = makeCollisionData();
        EXPECT_FALSE(lazy->meshPending());
        EXPECT_EQ(describe(*lazy, round), describe(*now, round));  // both empty
        // Several publications between reads, some read at once, some never.
        const int publications = 1 + static_cast<int>(rng() % 4);
        for (int p = 0; p < publications; ++p) {
            const GeoMeshData d = randomData(rng);
            // Both records get the same arrays; this one keeps them until it is read, the other
            // builds at once.
            lazy->publishMesh(d);
            now->publishMeshNow(d);
            EXPECT_TRUE(lazy->meshPending());
            // The kind must be right already while the mesh is still waiting.
            EXPECT_EQ(lazy->meshKind, now->meshKind);
            // In about half the cases nothing is read, so the next publication replaces arrays
            // that were never built.
            if (rng() % 2) {
                EXPECT_EQ(describe(*lazy, round), describe(*now, round)) << round << ' ' << p;
                EXPECT_FALSE(lazy->meshPending());
            }
        }
        EXPECT_EQ(describe(*lazy, round), describe(*now, round)) << round;
        // A snapshot published directly replaces one still waiting.
        if (rng() % 3 == 0) {
            lazy->publishMesh(randomData(rng));
            auto direct = buildPickMesh(nullptr, nullptr, nullptr);
            lazy->publish(direct);
            now->publish(direct);
            EXPECT_FALSE(lazy->meshPending());
            // Compares pointers: the arrays still waiting must not be built later over the
            // snapshot published directly.
            EXPECT_EQ(lazy->mesh(), direct);
        }
    }
}
