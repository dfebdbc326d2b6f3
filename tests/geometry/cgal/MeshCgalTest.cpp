// Our meshes checked by tools nobody here wrote: CGAL's own validity, orientation,
// self-intersection and volume tests on a surface mesh made from our triangles, ADMesh on STL
// dumps of closed sweeps, and CGAL's corefinement called directly (tests/support_cgal) as referee
// of intersectMeshes.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "CgalOracle.h"
#include "TestRegex.h"
#include "TestSupport.h"
#include "geometry/MeshSolids.h"
#include "geometry/MultiLine.h"
#include "geometry/SweptMesh.h"

using namespace zel;
using VORN::Vector2;
using VORN::Vector3;

namespace {

using Mesh = cgaloracle::SurfaceMesh;

SingleLine closedLine(const std::vector<Vector2>& pts)
{
    SingleLine line;
    for (const Vector2& p : pts) line.addPoint({p.x, p.y, 0});
    line.closed = true;
    return line;
}

std::vector<Vector2> rect(float w, float h) { return {{-w / 2, -h / 2}, {w / 2, -h / 2}, {w / 2, h / 2}, {-w / 2, h / 2}}; }

std::vector<Vector2> regular(int n, float r)
{
    std::vector<Vector2> pts;
    for (int k = 0; k < n; ++k) pts.push_back({r * std::cos(float(k) * 2 * float(M_PI) / float(n)), r * std::sin(float(k) * 2 * float(M_PI) / float(n))});
    return pts;
}

MultiLine section(std::initializer_list<std::vector<Vector2>> loops)
{
    MultiLine m;
    for (const auto& l : loops) m.addLine(closedLine(l));
    return m;
}

MultiLine path(std::initializer_list<Vector3> points, bool closed = false)
{
    SingleLine line;
    for (const Vector3& p : points) line.addPoint(p);
    line.closed = closed;
    MultiLine m;
    m.addLine(line);
    return m;
}

// Welded, compacted, triangulated and turned outward, as members leave their solids.
void finish(MoveableMesh& mesh)
{
    mesh.weldVertices();
    mesh.removeUnusedVertices();
    mesh.updatePolygonNormals();
    mesh.orientPolygonsOutward();
}

// A CGAL surface mesh straight from our positions and triangles.
Mesh surfaceFromTriangles(const MoveableMesh& mesh)
{
    std::vector<cgaloracle::Point> points;
    for (const Vector3& v : *mesh.positions) points.push_back({v.x, v.y, v.z});
    std::vector<cgaloracle::Face> faces;
    const auto& t = *mesh.triangles;
    for (size_t k = 0; k + 2 < t.size(); k += 3) faces.push_back({size_t(t[k]), size_t(t[k + 1]), size_t(t[k + 2])});
    if (!cgaloracle::isPolygonSoupAPolygonMesh(faces)) {
        ADD_FAILURE() << "our triangles do not form a polygon mesh";
        return Mesh();
    }
    return Mesh(points, faces);
}

void writeStl(const MoveableMesh& mesh, const std::filesystem::path& file)
{
    std::ofstream out(file);
    out.precision(9);
    out << "solid kvta\n";
    const auto& t = *mesh.triangles;
    const auto& p = *mesh.positions;
    for (size_t k = 0; k + 2 < t.size(); k += 3) {
        out << "facet normal 0 0 0\nouter loop\n";
        for (size_t j = 0; j < 3; ++j) {
            const Vector3& v = p[size_t(t[k + j])];
            out << "vertex " << v.x << ' ' << v.y << ' ' << v.z << '\n';
        }
        out << "endloop\nendfacet\n";
    }
    out << "endsolid kvta\n";
}

double admeshNumber(const std::string& report, const std::string& label)
{
    const auto m = testsupport::Regex(label + R"(\s*:\s*(-?[0-9.]+))").search(report);
    if (!m) return -1e9;
    return std::stod((*m)[1]);
}

struct SweepCase {
    const char* name;
    std::function<std::unique_ptr<MoveableMesh>()> build;
    double volume;
};

std::vector<SweepCase> sweepCases()
{
    static MultiLine box = section({rect(0.4f, 0.2f)});
    static MultiLine hollow = section({rect(1, 1), rect(0.5f, 0.5f)});
    static MultiLine round = section({regular(24, 0.3f)});
    static MultiLine large = section({rect(1, 1)}), small = section({rect(0.5f, 0.5f)});
    static MultiLine four = section({rect(0.6f, 0.6f)}), eight = section({regular(8, 0.5f)});
    const double polygon24 = 0.5 * 24 * 0.09 * std::sin(2 * M_PI / 24);
    return {
        {"straight box", [] { return buildExtrudedMesh(&box, path({{0, 0, 0}, {0, 0, 3}}), 3, false, 12); }, 0.24},
        {"bent box",
         [] { return buildExtrudedMesh(&box, path({{0, 0, 0}, {0, 0, 2}, {2, 0, 2}}), 3, false, 12); }, 0.32},
        {"square ring",
         [] { return buildExtrudedMesh(&box, path({{0, 0, 0}, {4, 0, 0}, {4, 0, 4}, {0, 0, 4}}, true), 3, false, 12); },
         1.28},
        {"hollow section", [] { return buildExtrudedMesh(&hollow, path({{0, 0, 0}, {0, 2, 0}}), 3, false, 12); }, 1.5},
        {"24-gon rod", [] { return buildExtrudedMesh(&round, path({{0, 0, 0}, {1, 1, 0}}), 3, false, 12); },
         polygon24 * std::sqrt(2.0)},
        {"step",
         [] { return buildSweptMesh({{1, &large}, {2, &small}}, path({{0, 0, 0}, {0, 0, 1}, {0, 0, 1}, {0, 0, 2}}), 3, false, 12); },
         1.25},
        {"taper four to eight",
         [] { return buildSweptMesh({{0, &four}, {1, &eight}}, path({{0, 0, 0}, {0, 0, 1}}), 3, false, 12); }, -1},
    };
}

}  // namespace

TEST(MeshCgal, SweepsAreValidClosedOutwardSolids)
{
    for (const SweepCase& c : sweepCases()) {
        auto mesh = c.build();
        finish(*mesh);
        SCOPED_TRACE(c.name);
        const Mesh sm = surfaceFromTriangles(*mesh);
        EXPECT_TRUE(sm.isValid()) << c.name;
        EXPECT_TRUE(sm.isClosed()) << c.name;
        EXPECT_FALSE(sm.doesSelfIntersect()) << c.name;
        EXPECT_TRUE(sm.isOutwardOriented()) << c.name;
        const double v = sm.volume();
        if (c.volume > 0) {
            EXPECT_NEAR(v, c.volume, 1e-5 * std::max(1.0, c.volume)) << c.name;
        } else {
            EXPECT_GT(v, 0) << c.name;
        }
    }
}

TEST(MeshCgal, AdmeshFindsOnePartAndNoBackwardsEdges)
{
    testsupport::TempDir dir;
    for (const SweepCase& c : sweepCases()) {
        auto mesh = c.build();
        finish(*mesh);
        const auto file = dir.path() / "sweep.stl";
        writeStl(*mesh, file);
        std::string report;
        ASSERT_EQ(testsupport::runProgram({"/usr/bin/admesh", "-e", "-d", "-v", file.string()}, &report), 0) << c.name;
        EXPECT_EQ(admeshNumber(report, "Number of parts"), 1) << c.name << "\n" << report;
        EXPECT_EQ(admeshNumber(report, "Backwards edges"), 0) << c.name;
        EXPECT_EQ(admeshNumber(report, "Facets reversed"), 0) << c.name;
        EXPECT_EQ(admeshNumber(report, "Total disconnected facets"), 0) << c.name;
        if (c.volume > 0) {
            EXPECT_NEAR(admeshNumber(report, "Volume"), c.volume, 1e-3 * std::max(1.0, c.volume)) << c.name;
        }
    }
}

TEST(MeshCgal, IntersectionAgreesWithCorefinementCalledDirectly)
{
    static MultiLine box = section({rect(1, 1)});
    static MultiLine round = section({regular(24, 0.4f)});
    struct Pair {
        const char* name;
        std::function<std::unique_ptr<MoveableMesh>()> a, b;
        double volume;  // analytic when known
    } pairs[] = {
        {"boxes", [] { return buildExtrudedMesh(&box, path({{0, 0, 0}, {0, 0, 2}}), 3, false, 12); },
         [] { return buildExtrudedMesh(&box, path({{0.5f, 0.5f, 1}, {0.5f, 0.5f, 3}}), 3, false, 12); }, 0.25},
        {"box and rod", [] { return buildExtrudedMesh(&box, path({{0, 0, 0}, {0, 0, 2}}), 3, false, 12); },
         [] { return buildExtrudedMesh(&round, path({{-1, 0.1f, 1}, {1, 0.1f, 1}}), 3, false, 12); }, -1},
        {"crossed rods", [] { return buildExtrudedMesh(&round, path({{0, 0, -1}, {0, 0, 1}}), 3, false, 12); },
         [] { return buildExtrudedMesh(&round, path({{-1, 0, 0}, {1, 0, 0}}), 3, false, 12); }, -1},
    };
    for (const Pair& p : pairs) {
        SCOPED_TRACE(p.name);
        auto a = p.a(), b = p.b();
        finish(*a);
        finish(*b);
        // The referee works on its own copies, straight from our triangles.
        Mesh ra = surfaceFromTriangles(*a), rb = surfaceFromTriangles(*b), rout;
        ASSERT_TRUE(cgaloracle::corefineAndComputeIntersection(ra, rb, rout)) << p.name;
        const double expected = rout.volume();

        const MeshIntersection cut = intersectMeshes(*a, *b);
        ASSERT_TRUE(cut.ok) << p.name;
        MoveableMesh& m = *cut.mesh;
        EXPECT_EQ(m.positions->size(), rout.numberOfVertices()) << p.name;
        EXPECT_EQ(m.polygons->size(), rout.numberOfFaces()) << p.name;
        // The corefinement's vertices are kept as they are (welding at 0.1 mm would fold
        // slivers); triangles and orientation only.
        m.updatePolygonNormals();
        m.orientPolygonsOutward();
        const Mesh ours = surfaceFromTriangles(m);
        EXPECT_TRUE(ours.isClosed()) << p.name;
        EXPECT_NEAR(ours.volume(), expected, 1e-5) << p.name;
        if (p.volume > 0) {
            EXPECT_NEAR(expected, p.volume, 1e-5) << p.name;
        }
    }
}
