// Drawing views of a sheet: the slab outline with its openings (checked against python3-shapely's
// polygonize of the same merged and lengthened lines), the filter of openings, view kinds and
// truss boxes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>

#include "TestSupport.h"
#include "geometry/MultiLine.h"
#include "geometry/SingleLine.h"
#include "recognition/SegmentProcessor.h"
#include "reverse/DwgDraw_SingleSubPlate.h"

namespace zel {
namespace {

struct DrawnOutlines {
    std::vector<std::unique_ptr<SingleLine>> lines;

    const SingleLine* polyline(const std::vector<std::array<float, 2>>& points, bool closed)
    {
        auto l = std::make_unique<SingleLine>();
        for (const auto& p : points)
            l->addPoint(VORN::Vector3(p[0], 0, p[1]), 0);
        l->closed = closed;
        lines.push_back(std::move(l));
        return lines.back().get();
    }
    const SingleLine* line(float x0, float z0, float x1, float z1) { return polyline({{x0, z0}, {x1, z1}}, false); }
    const SingleLine* box(float x0, float z0, float x1, float z1)
    {
        return polyline({{x0, z0}, {x1, z0}, {x1, z1}, {x0, z1}}, true);
    }
    const SingleLine* regular(float cx, float cz, float r, int n, float sx = 1)
    {
        std::vector<std::array<float, 2>> pts;
        for (int i = 0; i < n; ++i) {
            const double a = 2 * std::numbers::pi * i / n + 0.1;
            pts.push_back({cx + sx * r * float(std::cos(a)), cz + r * float(std::sin(a))});
        }
        return polyline(pts, true);
    }
};

using Points = std::vector<std::array<double, 2>>;

double ringArea(const Points& ring)
{
    double a = 0;
    for (size_t i = 0; i < ring.size(); ++i) {
        const auto& p = ring[i];
        const auto& q = ring[(i + 1) % ring.size()];
        a += p[0] * q[1] - q[0] * p[1];
    }
    return std::fabs(a) / 2;
}

Points pointsOf(const SingleLine& line)
{
    Points out;
    for (const SingleLine::Vertex& v : line.vertices)
        out.push_back({v.x, v.z});
    return out;
}

// Every point of a has a point of b within tol, and the other way round.
bool sameVertexSet(const Points& a, const Points& b, double tol)
{
    const auto covered = [tol](const Points& x, const Points& y) {
        return std::all_of(x.begin(), x.end(), [&](const auto& p) {
            return std::any_of(y.begin(), y.end(),
                               [&](const auto& q) { return std::hypot(p[0] - q[0], p[1] - q[1]) <= tol; });
        });
    };
    return a.size() == b.size() && covered(a, b) && covered(b, a);
}

// The ring without points on the line through their neighbours (a ring may start mid-edge).
Points withoutCollinearPoints(Points ring)
{
    for (bool removed = true; removed && ring.size() > 3;) {
        removed = false;
        for (size_t i = 0; i < ring.size(); ++i) {
            const auto& a = ring[(i + ring.size() - 1) % ring.size()];
            const auto& p = ring[i];
            const auto& b = ring[(i + 1) % ring.size()];
            if (std::fabs((b[0] - a[0]) * (p[1] - a[1]) - (b[1] - a[1]) * (p[0] - a[0])) <= 1e-12) {
                ring.erase(ring.begin() + std::ptrdiff_t(i));
                removed = true;
                break;
            }
        }
    }
    return ring;
}

SheetView viewOf(const std::vector<const SingleLine*>& lines, SheetRect rect)
{
    SheetView v;
    v.outlineLines = lines;
    v.rect = rect;
    return v;
}

TEST(SheetViewOutline, OutlineWithOpeningsAgainstShapely)
{
    DrawnOutlines d;
    // A 3.6 x 2.0 slab: its top edge drawn in two pieces with a gap of 0.004, the other edges
    // drawn past the corners by 0.002 or short of them by 0.003.
    std::vector<const SingleLine*> lines = {
        d.line(0, 0, 1.5f, 0),         d.line(1.504f, 0, 3.6f, 0),      d.line(3.6f, -0.002f, 3.6f, 2.002f),
        d.line(3.597f, 2.0f, 0.003f, 2.0f), d.line(0, 2.0f, 0, 0),
        // Openings: a rectangle (stays), a triangle (dropped), an octagon (stays), a long
        // hexagon (dropped).
        d.box(0.5f, 0.5f, 0.9f, 0.8f), d.regular(1.5f, 1.4f, 0.1f, 3), d.regular(2.2f, 1.0f, 0.15f, 8),
        d.regular(3.0f, 1.0f, 0.1f, 6, 3.0f)};
    SheetView view = viewOf(lines, {0, 2.0f, 3.6f, 0});
    findViewOutline(OutlineTolerances{}, view);
    ASSERT_TRUE(view.outline);
    ASSERT_EQ(view.outline->lines.size(), 3u);
    EXPECT_TRUE(sameVertexSet(pointsOf(view.outline->lines[0]), {{0, 0}, {3.6, 0}, {3.6, 2.0}, {0, 2.0}}, 1e-6));
    EXPECT_TRUE(sameVertexSet(pointsOf(view.outline->lines[1]), {{0.5, 0.5}, {0.9, 0.5}, {0.9, 0.8}, {0.5, 0.8}}, 1e-6) ||
                sameVertexSet(pointsOf(view.outline->lines[2]), {{0.5, 0.5}, {0.9, 0.5}, {0.9, 0.8}, {0.5, 0.8}}, 1e-6));

    // The same merged, lengthened lines polygonized by shapely: the face of the slab is the
    // largest polygon; its exterior and holes, without collinear points.
    SegmentProcessor processor;
    for (const SingleLine* l : lines)
        processor.addSingleLine(*l);
    processor.mergeCollinearSegments(0.008726535, 0.001);
    std::ostringstream segments;
    segments.precision(17);
    for (const SegmentProcessor::Segment* s : processor.mergedLines) {
        const VORN::Vector2 dir(float(s->dirX), float(s->dirY));
        const VORN::Vector2 a = VORN::Vector2(float(s->x0), float(s->y0)) - dir * 0.005f;
        const VORN::Vector2 b = VORN::Vector2(float(s->x1), float(s->y1)) + dir * 0.005f;
        segments << a.x << ' ' << a.y << ' ' << b.x << ' ' << b.y << '\n';
    }
    const std::string script = R"(
import sys
from shapely.geometry import LineString
from shapely.ops import unary_union, polygonize
segs = [list(map(float, l.split())) for l in sys.stdin if l.strip()]
merged = unary_union([LineString([(a, b), (c, d)]) for a, b, c, d in segs])
face = max(polygonize(merged), key=lambda p: p.area).simplify(0)
def ring(tag, r):
    pts = list(r.coords)[:-1]
    print(tag, repr(abs(__import__('shapely.geometry', fromlist=['Polygon']).Polygon(r).area)),
          ' '.join('%r %r' % p for p in pts))
ring('EXT', face.exterior)
for h in face.interiors:
    ring('HOLE', h)
)";
    std::string out;
    ASSERT_EQ(testsupport::runProgram({testsupport::debianPython(), "-c", script}, &out, segments.str()), 0) << out;
    std::vector<std::pair<double, Points>> holes;
    std::pair<double, Points> exterior;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        std::istringstream l(line);
        std::string tag;
        double area = 0;
        l >> tag >> area;
        Points pts;
        for (double x, z; l >> x >> z;)
            pts.push_back({x, z});
        pts = withoutCollinearPoints(pts);
        (tag == "EXT" ? exterior : holes.emplace_back()) = {area, pts};
    }
    const Points ours = pointsOf(view.outline->lines[0]);
    EXPECT_TRUE(sameVertexSet(ours, exterior.second, 1e-6)) << out;
    EXPECT_NEAR(ringArea(ours), exterior.first, 1e-9);
    // Shapely keeps every hole; each of ours is one of them, with the same area.
    ASSERT_EQ(holes.size(), 4u) << out;
    for (size_t i = 1; i < view.outline->lines.size(); ++i) {
        const Points hole = pointsOf(view.outline->lines[i]);
        const auto match = std::find_if(holes.begin(), holes.end(),
                                        [&](const auto& h) { return sameVertexSet(hole, h.second, 1e-6); });
        ASSERT_NE(match, holes.end()) << "opening " << i;
        // The outline keeps 32-bit vertices: a corner made by two lengthened edges crossing is
        // rounded by up to 1.2e-7 m, which moves a small opening's area by a few 1e-9 m².
        EXPECT_NEAR(ringArea(hole), match->first, 1e-8);
    }
}

TEST(SheetViewOutline, ViewsWithoutOutline)
{
    DrawnOutlines d;
    // Lines whose face does not match the view's box, a view of nothing but points, and one of
    // non-finite coordinates: no outline and no failure.
    SheetView off = viewOf({d.box(0, 0, 1, 1)}, {0, 2.0f, 2.0f, 0});
    findViewOutline(OutlineTolerances{}, off);
    EXPECT_FALSE(off.outline);
    SheetView dots = viewOf({d.line(1, 1, 1, 1), d.line(2, 2, 2.0001f, 2)}, {1, 2, 2, 1});
    findViewOutline(OutlineTolerances{}, dots);
    EXPECT_FALSE(dots.outline);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    SheetView broken = viewOf({d.line(0, 0, nan, 1), d.box(0, 0, 1, 1)}, {0, 1, 1, 0});
    findViewOutline(OutlineTolerances{}, broken);
    EXPECT_FALSE(broken.outline && broken.outline->lines.empty());
    EXPECT_TRUE(hasNoLongAxisEdge(off));
}

TEST(SheetViewOutline, ViewKindsAndTrussBoxes)
{
    DrawnOutlines d;
    const auto plan = [&](float x0, bool marks) {
        SheetView v = viewOf({d.box(x0, 0, x0 + 3.6f, 2.0f)}, {x0, 2.0f, x0 + 3.6f, 0});
        findViewOutline(OutlineTolerances{}, v);
        // Two truss girders along x, each drawn as three lines 0.08 apart.
        for (float z : {0.6f, 1.4f})
            for (float dz : {-0.04f, 0.0f, 0.04f})
                v.trussLines.push_back(d.line(x0 + 0.1f, z + dz, x0 + 3.5f, z + dz));
        if (marks)
            v.rebarMarks.emplace_back();
        return v;
    };
    DwgDraw_SingleSubPlate sheet;
    sheet.views.push_back(viewOf({d.box(10, 0, 13.6f, 0.13f)}, {10, 0.13f, 13.6f, 0}));  // a wide section
    sheet.views.push_back(plan(0, false));
    sheet.views.push_back(plan(5, true));
    sheet.views.push_back(viewOf({d.box(20, 0, 20.13f, 2.0f)}, {20, 2.0f, 20.13f, 0}));  // a tall section
    sheet.views.push_back(viewOf({}, {30, 1, 31, 0}));  // no outline: dropped with five views
    for (size_t i : {0u, 3u})
        findViewOutline(OutlineTolerances{}, sheet.views[i]);
    sheet.classifyViews();
    ASSERT_EQ(sheet.views.size(), 4u);
    std::vector<std::pair<float, int>> kinds;
    for (const SheetView& v : sheet.views)
        kinds.emplace_back(v.rect[0], v.kind);
    std::sort(kinds.begin(), kinds.end());
    // The plan with bar marks is the reinforcement plan.
    EXPECT_EQ(kinds, (std::vector<std::pair<float, int>>{{0, 0}, {5, 1}, {10, 2}, {20, 3}}));
    for (const SheetView& v : sheet.views) {
        if (v.kind > 1)
            continue;
        ASSERT_EQ(v.trussBoxes.size(), 2u);
        EXPECT_NEAR(v.trussBoxes[0][0], v.rect[0] + 0.1f, 1e-5);
        EXPECT_NEAR(v.trussBoxes[0][2], v.rect[0] + 3.5f, 1e-5);
        EXPECT_NEAR(v.trussBoxes[0][3], 0.56f, 1e-5);
        EXPECT_NEAR(v.trussBoxes[0][1], 0.64f, 1e-5);
        EXPECT_NEAR(v.trussBoxes[1][3], 1.36f, 1e-5);
    }
    // One view: nothing is classified.
    DwgDraw_SingleSubPlate single;
    single.views.push_back(plan(0, true));
    single.classifyViews();
    EXPECT_EQ(single.views[0].kind, 4);
    EXPECT_TRUE(single.views[0].trussBoxes.empty());
}

}  // namespace
}  // namespace zel
