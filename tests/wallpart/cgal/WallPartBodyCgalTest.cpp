// Wall-part bodies over a table of walls (types 0-3, with and without an outer facing part, an
// outer layer standing 0 or 0.1 higher, with and without a free-form opening), written as STL:
// admesh and CGAL read them back, and the volume is the one computed by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "AdmeshFigures.h"
#include "../WallPartFixture.h"
#include "CgalOracle.h"
#include "TestSupport.h"
#include "geometry/MoveableMesh.h"
#include "geometry/MultiLine.h"
#include "wallpart/WallPartBodyMesh.h"
#include "wallpart/subwall_flat.h"

using namespace zel;

namespace {

using Mesh = cgaloracle::SurfaceMesh;

// The mesh's corners and triangles as a polygon soup, repaired (duplicate corners merged).
void cgalSoup(const MoveableMesh& m, std::vector<cgaloracle::Point>& points,
              std::vector<std::vector<size_t>>& faces)
{
    for (size_t i = 0; i < m.positions->size(); ++i) {
        const VORN::Vector3& v = (*m.positions)[i];
        points.push_back({v.x, v.y, v.z});
    }
    const auto& t = *m.triangles;
    // Three consecutive indices form one triangle; the bound k + 2 leaves out an incomplete group
    // at the end.
    for (size_t k = 0; k + 2 < t.size(); k += 3)
        faces.push_back({size_t(t[k]), size_t(t[k + 1]), size_t(t[k + 2])});
    // Triangles that use equal positions under different indices share no edge until the corners
    // are merged, and a closed body would then read as open.
    cgaloracle::repairPolygonSoup(points, faces);
}

// The mesh's triangles as a CGAL mesh; false (out left empty) when they do not form one, as
// when some triangles are turned against their neighbours.
bool orientedCgalMesh(const MoveableMesh& m, Mesh& out)
{
    std::vector<cgaloracle::Point> points;
    std::vector<std::vector<size_t>> faces;
    cgalSoup(m, points, faces);
    // A surface mesh cannot hold two triangles that run along a shared edge in the same direction,
    // so the soup is asked first and the caller gets a plain false to assert on.
    if (!cgaloracle::isPolygonSoupAPolygonMesh(faces))
        return false;
    out = Mesh(points, faces);
    return true;
}

// Builds the mesh without asking whether the soup can form one, unlike orientedCgalMesh, which
// suits bodies whose triangles are expected to agree in sense.
Mesh toCgal(const MoveableMesh& m)
{
    std::vector<cgaloracle::Point> points;
    std::vector<std::vector<size_t>> faces;
    cgalSoup(m, points, faces);
    return Mesh(points, faces);
}

// The figures start at -1, so a run that failed cannot pass as a body with 0 open and 0 backward
// edges.
struct AdmeshReport {
    double volume = -1;
    int openEdges = -1, backwards = -1;  // facets with a disconnected edge; edges of reversed facets
};

// Writes the mesh as a text STL file, runs admesh on it and picks the figures out of its printed
// report. The file stays in the caller's directory, so each call needs its own name.
AdmeshReport admesh(const MoveableMesh& mesh, const std::filesystem::path& file)
{
    std::ofstream out(file);
    // Nine significant digits bring a float back unchanged. With fewer, close but distinct corners
    // could print alike and exact edge matching would see another body.
    out.precision(9);
    out << "solid s\n";
    const auto& t = *mesh.triangles;
    const auto& p = *mesh.positions;
    for (size_t k = 0; k + 2 < t.size(); k += 3) {
        // The zero normal leaves the facet's sense to the order of its corners, which is what the
        // check for backward edges is about.
        out << "facet normal 0 0 0\nouter loop\n";
        for (size_t j = 0; j < 3; ++j) {
            const VORN::Vector3& v = p[size_t(t[k + j])];
            out << "vertex " << v.x << ' ' << v.y << ' ' << v.z << '\n';
        }
        out << "endloop\nendfacet\n";
    }
    out << "endsolid s\n";
    // Closing flushes the text to disk before another process opens the file by name.
    out.close();
    AdmeshReport r;
    std::string report;
    // Exact edge matching only, no repair.
    if (testsupport::runProgram({"/usr/bin/admesh", "--exact", "-v", file.string()},
                                &report) != 0)
        return r;
    const testsupport::AdmeshFigures figures = testsupport::admeshFigures(report);
    r.volume = figures.volume;
    r.openEdges = figures.disconnected;
    r.backwards = figures.backwards;
    return r;
}

// Signed volume as the sum of a . (b x c) / 6, the tetrahedra between the origin and each
// triangle. For the corners (1,0,0), (0,1,0), (0,0,1) the triangle adds 1/6. The sum is positive
// when triangles face outwards, negative when the body is inside out, and independent of the
// origin only if the mesh is closed.
double partBodyVolume(const MoveableMesh& m)
{
    double v = 0;
    const auto& t = *m.triangles;
    const auto& p = *m.positions;
    for (size_t k = 0; k + 2 < t.size(); k += 3) {
        const VORN::Vector3 &a = p[size_t(t[k])], &b = p[size_t(t[k + 1])], &c = p[size_t(t[k + 2])];
        // The factors are widened to double before multiplying, since large terms of opposite sign
        // cancel in the sum and float products would lose the small remainder.
        v += (double(a.x) * (double(b.y) * c.z - double(b.z) * c.y) - double(a.y) * (double(b.x) * c.z - double(b.z) * c.x) +
              double(a.z) * (double(b.x) * c.y - double(b.y) * c.x)) /
             6.0;
    }
    return v;
}

// Counter-clockwise rectangle when x0 < x1 and y0 < y1. The closed flag stands for the last edge,
// so the first corner is not repeated.
SingleLine rectOutline(float x0, float y0, float x1, float y1, int32_t kind)
{
    SingleLine l;
    l.vertices = {SingleLine::Vertex(VORN::Vector3(x0, y0, 0)), SingleLine::Vertex(VORN::Vector3(x1, y0, 0)),
                  SingleLine::Vertex(VORN::Vector3(x1, y1, 0)), SingleLine::Vertex(VORN::Vector3(x0, y1, 0))};
    l.closed = true;
    l.kind = kind;
    return l;
}

}  // namespace

TEST(WallPartBodyCgal, BodiesAreClosedWithTheVolumeByHand)
{
    const float L = 2.0f, H = 2.5f, T = 0.2f, p = 0.06f, oy0 = 0.8f, oy1 = 1.6f;
    // No opening, one inside the part, one crossing its end (cut by the wall's polygon services).
    const float openingX[3][2] = {{0, 0}, {0.5f, 1.0f}, {1.8f, 2.3f}};
    const testsupport::TempDir scratch("wallpart-body");
    const auto& dir = scratch.path();
    int n = 0;
    for (int type = 0; type < 4; ++type)
        for (bool outside : {false, true})
            for (float hd : {0.0f, 0.1f})
                for (int openingCase = 0; openingCase < 3; ++openingCase) {
                    const bool withOpening = openingCase != 0;
                    const float ox0 = openingX[openingCase][0], ox1 = openingX[openingCase][1];
                    // Only the share of the opening inside the part counts. The case 1.8 to 2.3 is
                    // cut at L = 2.0 and gives 0.2 * 0.8 = 0.16, the one inside gives 0.5 * 0.8 =
                    // 0.4, and the row of zeros gives 0.
                    const float opening = (std::min(ox1, L) - ox0) * (oy1 - oy0);
                    // Each combination gets a new wall, so settings and openings of one case do
                    // not reach the next.
                    auto wall = wallfixture::makeWall(type);
                    wall->mainSetting->outsidePanelThickness = p;
                    wall->mainSetting->haveOutsideComponent = outside ? 1 : 0;
                    wall->mainSetting->outSidePanelHeightDifference = hd;
                    if (withOpening)
                        wall->openingOutlines.push_back(rectOutline(ox0, oy0, ox1, oy1, 0x30));
                    auto part = wallfixture::addPart<subwall_flat>(*wall);
                    part->setSize(VORN::Vector3(L, H, T));
                    part->updateRenderData();
                    const MoveableMesh& mesh = *part->bodyMesh;
                    const std::string name = "type " + std::to_string(type) + (outside ? " facing" : "") +
                                             " hd " + std::to_string(hd) + (withOpening ? " opening " + std::to_string(openingCase) : "");
                    // Types 1 and 3 consist of two skins of thickness p with a cavity between
                    // them, so their volume does not depend on T.
                    const bool doubleSkin = type == 1 || type == 3;
                    // Tells whether the outer layer's extra height and the opening enter the
                    // expected volume. A double-skin wall with a facing part is the exception:
                    // neither of them changes it.
                    const bool layered = (withOpening || hd != 0) && !(doubleSkin && outside);
                    double expected;
                    if (doubleSkin) {
                        // With a facing part one skin is left: 2.0 * 2.5 * 0.06 = 0.3, against 0.6
                        // for both.
                        const double skins = outside ? 1 : 2;
                        if (layered)  // the outer skin stands higher by hd
                            expected = double(L) * (H + hd) * p + double(L) * H * p;
                        else
                            expected = skins * L * H * p;
                        // The opening goes through both skins; the one inside the part removes 2 *
                        // 0.4 * 0.06 = 0.048.
                        if (withOpening && layered)
                            expected -= 2.0 * opening * p;
                    } else {
                        // A solid wall splits into an outer layer p thick and the remaining T - p.
                        // With hd = 0.1 that is 2.0 * 2.6 * 0.06 + 2.0 * 2.5 * 0.14 = 1.012,
                        // against 1.0 for the plain box; with hd = 0 both formulas agree.
                        expected = layered ? double(L) * (H + hd) * p + double(L) * H * (T - p) : double(L) * H * T;
                        if (withOpening)
                            expected -= double(opening) * T;
                    }
                    // Compared with its sign, so a body turned inside out fails here although the
                    // two outside readers below are compared by magnitude.
                    EXPECT_NEAR(partBodyVolume(mesh), expected, 1e-5) << name;
                    const AdmeshReport r = admesh(mesh, dir / ("b" + std::to_string(n++) + ".stl"));
                    EXPECT_NEAR(std::fabs(r.volume), expected, 1e-4) << name;
                    {
                        EXPECT_EQ(r.backwards, 0) << name;
                        EXPECT_EQ(r.openEdges, 0) << name;
                        Mesh cg = toCgal(mesh);
                        EXPECT_TRUE(cg.isClosed()) << name;
                        EXPECT_NEAR(std::fabs(cg.volume()), expected, 1e-5) << name;
                    }
                }
}

TEST(WallPartBodyCgal, CavityPartSkinsAndTinyParts)
{
    auto wall = wallfixture::makeWall(1);
    wall->mainSetting->outsidePanelThickness = 0.06f;
    auto part = wallfixture::addPart<subwall_flat>(*wall);
    part->setSize(VORN::Vector3(1, 1, 0.3f));
    part->updateRenderData();
    part->bodyMesh->computeBounds();
    // The body is centred on the part's middle plane: a thickness of 0.3 reaches from -0.15 to
    // 0.15.
    EXPECT_NEAR(part->bodyMesh->bounds.getMinimum().z, -0.15f, 1e-6f);
    EXPECT_NEAR(part->bodyMesh->bounds.getMaximum().z, 0.15f, 1e-6f);
    // Two skins of 1 x 1 x 0.06 make 0.12; a filled part would give 0.3.
    EXPECT_NEAR(partBodyVolume(*part->bodyMesh), 2 * 0.06, 1e-6);
    wall->mainSetting->haveOutsideComponent = 1;
    // Writing the setting does not mark the part, and updateRenderData leaves an unmarked part as
    // it is, so the mark has to come first.
    part->markRenderDataDirty();
    part->updateRenderData();
    part->bodyMesh->computeBounds();
    // With the facing part only the skin on the positive side remains, and its inner face lies at
    // 0.15 - 0.06 = 0.09.
    EXPECT_NEAR(part->bodyMesh->bounds.getMinimum().z, 0.09f, 1e-6f);

    auto tiny = wallfixture::addPart<subwall_flat>(*wall);
    tiny->setSize(VORN::Vector3(0.0049f, 1, 0.2f));
    tiny->updateRenderData();
    // A part this short yields an empty body instead of a sliver.
    EXPECT_EQ(tiny->bodyMesh->positions->size(), 0u);
    // A second build without a new dirty mark changes nothing.
    part->bodyMesh->clear();
    // The mesh was emptied by hand so that a rebuild would show: positions would come back if the
    // update ran again.
    part->updateRenderData();
    EXPECT_EQ(part->bodyMesh->positions->size(), 0u);
}

// The link and window-plate bodies are finished by finishBodyMesh. A face whose loop starts at a
// concave corner must still get its triangles turned outwards: L- and U-shaped prisms, every
// starting corner of the loop and both turning senses, the L also with a hole.
TEST(WallPartBodyCgal, FinishedBodiesFaceOutwardsWhateverCornerTheLoopStartsAt)
{
    struct Shape {
        const char* name;
        std::vector<VORN::Vector2> outline;  // counter-clockwise
        std::vector<VORN::Vector2> hole;     // clockwise, inside the outline
        // Net area, with the hole taken off: the L is 4 - 1 = 3, the U is 6 - 1 = 5, and the hole
        // is 0.4 * 0.4 = 0.16.
        double area;
    };
    const std::vector<Shape> shapes = {
        {"L", {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, {}, 3.0},
        {"U", {{0, 0}, {3, 0}, {3, 2}, {2, 2}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, {}, 5.0},
        {"L with a hole", {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}},
         {{0.2f, 0.2f}, {0.2f, 0.6f}, {0.6f, 0.6f}, {0.6f, 0.2f}}, 3.0 - 0.16},
    };
    const float z0 = -0.1f, z1 = 0.15f;
    for (const Shape& shape : shapes)
        for (bool reversed : {false, true})
            for (size_t start = 0; start < shape.outline.size(); ++start) {
                // Rotates the outline so that it begins at corner start. For the L, start 3 begins
                // at (1, 1), its concave corner.
                std::vector<VORN::Vector2> loop(shape.outline.begin() + long(start), shape.outline.end());
                loop.insert(loop.end(), shape.outline.begin(), shape.outline.begin() + long(start));
                // The reversed loop begins with the corner before start, or with the last one for
                // start 0, so the loop over start still reaches every corner.
                if (reversed)
                    std::reverse(loop.begin(), loop.end());
                auto profile = std::make_shared<MultiLine>();
                for (const VORN::Vector2& v : loop)
                    profile->addPoint(VORN::Vector3(v.x, v.y, 0));
                profile->closeCurrentLine(true);
                // The hole keeps its sense when the outline is reversed, so the cases cover loops
                // that turn against each other and loops that turn the same way.
                if (!shape.hole.empty()) {
                    SingleLine hole;
                    for (const VORN::Vector2& v : shape.hole)
                        hole.vertices.emplace_back(VORN::Vector3(v.x, v.y, 0));
                    hole.closed = true;
                    profile->addLine(hole);
                }
                MoveableMesh body;
                bool first = true;
                // The shift in x and y moves the prism off the origin, which must not change the
                // volume of a closed body.
                addBodyPrism(body, first, profile, VORN::Vector3(0.5f, -0.25f, 0), z0, z1, 3);
                finishBodyMesh(body);
                const std::string name = std::string(shape.name) + (reversed ? " clockwise" : "") + " from corner " +
                                         std::to_string(start);
                // The prism is 0.25 high, so the plain L has a volume of 0.75.
                const double expected = shape.area * double(z1 - z0);
                EXPECT_NEAR(partBodyVolume(body), expected, 1e-5) << name;
                Mesh cg;
                // Asserted rather than expected, since cg stays empty on failure and the checks
                // below would say nothing about the body.
                ASSERT_TRUE(orientedCgalMesh(body, cg)) << name << ": triangles turned against their neighbours";
                ASSERT_TRUE(cg.isClosed()) << name;
                EXPECT_TRUE(cg.isOutwardOriented()) << name;
                EXPECT_NEAR(cg.volume(), expected, 1e-5) << name;
            }
}
