// Face regions of wall parts (the part's rectangle less the wall's openings of one face) and the
// step faces between the two layers, against Shapely's difference and symmetric_difference:
// areas and hole counts.
#include <gtest/gtest.h>

#include <sstream>

#include "TestSupport.h"
#include "WallPartFixture.h"
#include "geometry/MoveableMesh.h"
#include "geometry/MultiLine.h"
#include "wallpart/WallPartBodyMesh.h"
#include "wallpart/subwall_flat.h"

using namespace zel;

namespace {

// Shoelace sum over neighbouring corners; the absolute value makes the winding direction
// irrelevant, so boundaries and holes can be passed alike. The 2 by 2.5 rectangle gives the cross
// products 0, 0, 5 and 5, hence 10 / 2 = 5.
double ringArea(const std::vector<VORN::Vector2>& r)
{
    double a = 0;
    // j trails i by one and starts at the last corner, which closes the ring without a repeated
    // point. For an empty ring the size minus one wraps around, but the body never runs and the
    // area is 0.
    for (size_t i = 0, j = r.size() - 1; i < r.size(); j = i++)
        a += double(r[j].x) * r[i].y - double(r[i].x) * r[j].y;
    return std::fabs(a) / 2;
}

std::vector<VORN::Vector2> ringOf(const SingleLine& line)
{
    std::vector<VORN::Vector2> r;
    for (const auto& v : line.vertices)
        r.emplace_back(v.x, v.y);
    return r;
}

// Area (boundaries less holes) and hole count of an outline set.
std::pair<double, int> measure(const std::vector<std::shared_ptr<MultiLine>>& regions)
{
    double area = 0;
    int holes = 0;
    for (const auto& region : regions) {
        for (size_t i = 0; i < region->lines.size(); ++i) {
            const double a = ringArea(ringOf(region->lines[i]));
            area += i == 0 ? a : -a;
        }
        // Counts on at least one line per region: a region without lines would lower the total by
        // one.
        holes += int(region->lines.size()) - 1;
    }
    return {area, holes};
}

// Same measure for a mesh, whose loops hold indices into the shared positions. z is dropped, so
// the result is a true area only for faces parallel to the xy plane.
std::pair<double, int> measure(const MoveableMesh& mesh)
{
    double area = 0;
    int holes = 0;
    for (size_t k = 0; k < mesh.polygons->size(); ++k) {
        const auto& polygon = (*mesh.polygons)[k];
        for (size_t i = 0; i < polygon.loops.size(); ++i) {
            std::vector<VORN::Vector2> r;
            for (int idx : polygon.loops[i])
                r.emplace_back((*mesh.positions)[size_t(idx)].x, (*mesh.positions)[size_t(idx)].y);
            area += i == 0 ? ringArea(r) : -ringArea(r);
        }
        holes += int(polygon.loops.size()) - 1;
    }
    return {area, holes};
}

// An opening as two opposite corners. The kind is a bit mask: 0x10 cuts the region asked for with
// 16, 0x20 the one asked for with 32, and 0x30 cuts both.
struct Opening {
    float x0, y0, x1, y1;
    int32_t kind;
};

}  // namespace

TEST(FaceRegionShapely, RegionsAndStepFacesAgainstShapely)
{
    // The openings lie inside, cross an edge, overlap or cut one layer only. In the fifth case the
    // inner region is 5 - 0.4 = 4.6 with one hole, the outer is 2 * 2.6 = 5.2, and the steps are
    // the top strip plus the opening, 0.2 + 0.4 = 0.6.
    struct Case {
        float hd;
        std::vector<Opening> openings;
    } cases[] = {
        {0.0f, {}},
        {0.1f, {}},
        {0.1f, {{0.5f, 0.8f, 1.0f, 1.6f, 0x30}}},
        {0.0f, {{1.8f, 0.8f, 2.3f, 1.6f, 0x30}}},
        {0.1f, {{0.5f, 0.8f, 1.0f, 1.6f, 0x10}}},
        {0.1f, {{0.5f, 0.8f, 1.0f, 1.6f, 0x20}, {1.3f, 0.4f, 1.6f, 2.7f, 0x30}}},
        {0.15f, {{0.2f, 0.3f, 0.6f, 0.9f, 0x30}, {0.5f, 0.6f, 1.2f, 1.1f, 0x30}}},
        {0.1f, {{-0.3f, 2.2f, 0.7f, 2.8f, 0x20}}},
    };
    const float L = 2.0f, H = 2.5f;
    std::ostringstream input, got;
    input << std::size(cases) << "\n";
    for (const Case& c : cases) {
        auto wall = wallfixture::makeWall(0);
        wall->mainSetting->outSidePanelHeightDifference = c.hd;
        for (const Opening& o : c.openings) {
            SingleLine l;
            l.vertices = {SingleLine::Vertex(VORN::Vector3(o.x0, o.y0, 0)), SingleLine::Vertex(VORN::Vector3(o.x1, o.y0, 0)),
                          SingleLine::Vertex(VORN::Vector3(o.x1, o.y1, 0)), SingleLine::Vertex(VORN::Vector3(o.x0, o.y1, 0))};
            l.closed = true;
            l.kind = o.kind;
            wall->openingOutlines.push_back(l);
        }
        auto part = wallfixture::addPart<subwall_flat>(*wall);
        part->setSize(VORN::Vector3(L, H, 0.2f));
        // The region for 16 is expected to end at H, the one for 32 at H + hd; the script builds
        // its rectangles the same way.
        const auto r16 = wallPartFaceRegion(*part, 16, false);
        const auto r32 = wallPartFaceRegion(*part, 32, true);
        MoveableMesh steps;
        addLayerStepFaces(steps, r32, r16, 0.0f);
        const auto a16 = measure(r16), a32 = measure(r32), as = measure(steps);
        // Six figures per case, in the order in which the script takes them back: inner, outer,
        // step, each as area then hole count.
        got << a16.first << " " << a16.second << " " << a32.first << " " << a32.second << " " << as.first << " "
            << as.second << "\n";
        input << L << " " << H << " " << c.hd << " " << c.openings.size() << "\n";
        for (const Opening& o : c.openings)
            input << o.x0 << " " << o.y0 << " " << o.x1 << " " << o.y1 << " " << o.kind << "\n";
    }
    // The results follow after the last case, because the script reads the whole case list before
    // it compares.
    input << got.str();
    // The stream prints six significant digits by default, so the script compares with a tolerance
    // of 1e-4 instead of exactly.
    const std::string script = R"PY(
import sys
from shapely.geometry import box
from shapely.ops import unary_union
t = sys.stdin.read().split()
pos = 0
def take():
    global pos
    pos += 1
    return t[pos - 1]
n = int(take())
cases = []
for _ in range(n):
    L, H, hd = float(take()), float(take()), float(take())
    ops = []
    for _ in range(int(take())):
        x0, y0, x1, y1, kind = float(take()), float(take()), float(take()), float(take()), int(take())
        ops.append((box(x0, y0, x1, y1), kind))
    cases.append((L, H, hd, ops))
def holes(g):
    parts = [g] if g.geom_type == 'Polygon' else list(getattr(g, 'geoms', []))
    return sum(len(p.interiors) for p in parts if p.geom_type == 'Polygon')
problems = []
for i, (L, H, hd, ops) in enumerate(cases):
    def region(mask, top):
        cut = [b for b, k in ops if k & mask]
        r = box(0, 0, L, top)
        return r.difference(unary_union(cut)) if cut else r
    r16 = region(16, H)
    r32 = region(32, H + hd)
    step = r32.symmetric_difference(r16)
    got = [float(take()), int(take()), float(take()), int(take()), float(take()), int(take())]
    want = [r16.area, holes(r16), r32.area, holes(r32), step.area, holes(step)]
    for k, name in enumerate(['inner area', 'inner holes', 'outer area', 'outer holes', 'step area', 'step holes']):
        if abs(got[k] - want[k]) > 1e-4:
            problems.append("case %d %s: %s, Shapely %s" % (i, name, got[k], want[k]))
print("\n".join(problems) if problems else "OK")
)PY";
    std::string out;
    const int rc = testsupport::runProgram({testsupport::debianPython(), "-c", script}, &out, input.str());
    // A mismatch still ends the script with code 0 and shows up in the text compared below;
    // another code means that Python itself failed, for instance because Shapely could not be
    // imported.
    ASSERT_EQ(rc, 0) << out;
    EXPECT_EQ(out, "OK\n");
}
