// The closed shells the IFC export makes of member meshes: turned outward by the volume they
// enclose, and a piece that encloses none told rather than given a sense by default.
#include <gtest/gtest.h>

#include <vector>

#include "IfcFixture.h"
#include "exchange/IFC_IO.h"
#include "geometry/MoveableMesh.h"
#include "geometry/PolygonData.h"

using namespace zel;
using namespace ifctest;

namespace {

// The signed volume of the mesh's loops (positive when every face looks outward).
double signedVolume(const MoveableMesh& mesh)
{
    double volume = 0;
    const auto& p = *mesh.positions;
    for (const PolygonData& polygon : *mesh.polygons)
        for (const auto& loop : polygon.loops) {
            Vector3 n(0, 0, 0);
            for (size_t i = 0; i < loop.size(); ++i) {
                const Vector3& a = p[size_t(loop[i])];
                const Vector3& b = p[size_t(loop[(i + 1) % loop.size()])];
                n += a.crossProduct(b);
            }
            volume += double(p[size_t(loop.front())].dotProduct(n)) / 6.0;
        }
    return volume;
}

void turnEveryFace(MoveableMesh& mesh)
{
    for (PolygonData& polygon : *mesh.polygons)
        for (auto& loop : polygon.loops)
            std::reverse(loop.begin(), loop.end());
}

// A square of side 1 in the plane y = level, one face.
void addSquare(MoveableMesh& mesh, float level)
{
    auto& p = *mesh.positions;
    const int first = int(p.size());
    for (const auto& [x, z] : std::vector<std::pair<float, float>>{{0, 0}, {1, 0}, {1, 1}, {0, 1}})
        p.push_back(Vector3(x + 5.0f, level, z));
    PolygonData square;
    square.loops.push_back({first, first + 1, first + 2, first + 3});
    mesh.polygons->push_back(std::move(square));
}

}  // namespace

TEST(IfcShellTest, PiecesAreTurnedByTheirVolumeAndAPieceWithoutOneIsTold)
{
    const struct {
        const char* what;
        bool inward;      // the box's faces all turned in
        int squares;      // flat pieces beside the box
        int undecided;
    } cases[] = {{"outward box", false, 0, 0}, {"inward box", true, 0, 0}, {"inward box and a sheet", true, 1, 1},
                 {"box and two sheets", false, 2, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MoveableMesh mesh;
        mesh.assign(*boxBody(1.0f, 2.0f, 3.0f));
        if (c.inward)
            turnEveryFace(mesh);
        // The sheets' share of the loops' volume as they are given (an open sheet's share
        // depends on where it lies, not on an inside it does not have).
        MoveableMesh sheets;
        for (int k = 0; k < c.squares; ++k) {
            addSquare(mesh, float(k + 1) * 2.0f);
            addSquare(sheets, float(k + 1) * 2.0f);
        }
        EXPECT_EQ(orientShellForExport(mesh), c.undecided);
        // The box outward, the sheets as they were given.
        EXPECT_NEAR(signedVolume(mesh), 6.0 + signedVolume(sheets), 1e-4);
    }
}
