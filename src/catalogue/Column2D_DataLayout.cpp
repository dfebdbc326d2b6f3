// Column section settings: bar layout, hoops, bar groups of the column and the reinforcement text.
#include <algorithm>
#include <cmath>
#include <numeric>

#include "catalogue/Column2D_Data.h"
#include "foundation/RebarGrades.h"

namespace zel {

namespace {

using Point = Column2D_Data::Point;
using PointList = Column2D_Data::PointList;

constexpr float kTwoPi = 6.28318530717958647692f;
constexpr float kCos45 = 0.7071068f;

struct V2 {
    double x = 0.0;
    double y = 0.0;
};

V2 operator+(V2 a, V2 b) { return {a.x + b.x, a.y + b.y}; }
V2 operator-(V2 a, V2 b) { return {a.x - b.x, a.y - b.y}; }
V2 operator*(double s, V2 a) { return {s * a.x, s * a.y}; }
double dot(V2 a, V2 b) { return a.x * b.x + a.y * b.y; }
double cross(V2 a, V2 b) { return a.x * b.y - a.y * b.x; }
double length(V2 a) { return std::sqrt(dot(a, a)); }
// A zero vector stays zero instead of dividing by zero, so two coincident bars give a zero
// direction, not NaN.
V2 unit(V2 a)
{
    const double l = length(a);
    return l > 0.0 ? V2{a.x / l, a.y / l} : V2{};
}
// Turns counter-clockwise: (1, 0) becomes (0, 1). Along a counter-clockwise polygon the result
// points inward, which is why hoopShape() negates it to get outward normals.
V2 turn90(V2 u) { return {-u.y, u.x}; }
V2 turn45(V2 u) { return {kCos45 * u.x - kCos45 * u.y, kCos45 * u.x + kCos45 * u.y}; }
V2 turnMinus45(V2 u) { return {kCos45 * u.x + kCos45 * u.y, -kCos45 * u.x + kCos45 * u.y}; }

V2 toV2(const Point& p) { return {p.x, p.y}; }

// Counter-clockwise convex hull (monotone chain) of the points, as indices into them, without
// collinear points; starts at the lowest x (then lowest y).
std::vector<size_t> convexHull(const std::vector<V2>& points)
{
    std::vector<size_t> order(points.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return points[a].x != points[b].x ? points[a].x < points[b].x : points[a].y < points[b].y;
    });
    order.erase(std::unique(order.begin(), order.end(),
                            [&](size_t a, size_t b) { return points[a].x == points[b].x && points[a].y == points[b].y; }),
                order.end());
    // One or two distinct points are no polygon; they are returned sorted by x, and addHoop()
    // decides whether they make a tie.
    if (order.size() < 3)
        return order;
    std::vector<size_t> hull(2 * order.size());
    size_t k = 0;
    for (size_t i : order) {
        // A cross product of zero is popped as well, so of (0,0), (1,0), (2,0) only the two ends
        // remain.
        while (k >= 2 && cross(points[hull[k - 1]] - points[hull[k - 2]], points[i] - points[hull[k - 2]]) <= 0.0)
            --k;
        hull[k++] = i;
    }
    // The upper chain runs back from the second last point; the bound k + 1 keeps it from popping
    // points of the finished lower chain.
    for (size_t j = order.size() - 1, lower = k + 1; j-- > 0;) {
        const size_t i = order[j];
        while (k >= lower && cross(points[hull[k - 1]] - points[hull[k - 2]], points[i] - points[hull[k - 2]]) <= 0.0)
            --k;
        hull[k++] = i;
    }
    // The way back pushes the starting point a second time, so the last entry is dropped. Points
    // that all lie on one line leave exactly their two ends.
    hull.resize(k - 1);
    return hull;
}

// Positive for counter-clockwise order, negative for clockwise; callers use the sign to fix the
// direction.
double signedArea(const std::vector<V2>& polygon)
{
    double area = 0.0;
    for (size_t i = 0; i < polygon.size(); ++i)
        area += cross(polygon[i], polygon[(i + 1) % polygon.size()]);
    return area * 0.5;
}

// The section's y becomes the vertex's z, and the vertex's y is the height. In the shapes built
// here a nonzero arc is the radius of the piece that arrives at this vertex, and 0 means that
// piece is straight.
HoopVertex vertexAt(V2 p, double arc, float height = 0.0f)
{
    return {static_cast<float>(p.x), height, static_cast<float>(p.y), static_cast<float>(arc)};
}

// Moves v by d toward zero without stopping there: 0.10 moved by 0.15 ends at -0.05. A zero counts
// as positive and becomes -d.
float towardCentre(float v, float d)
{
    return v < 0.0f ? v + d : v - d;
}

int32_t roundMm(double metres)
{
    return static_cast<int32_t>(std::lround(metres * 1000.0));
}

bool near(float a, float b, float tolerance)
{
    return std::fabs(a - b) <= tolerance;
}

}  // namespace

// Rebuilds bars and innerBars from the counts and sizes. Existing hoops are left alone, and they
// hold indices into bars, so a caller that changes the number or order of the bars must clear or
// rewrite them.
void Column2D_Data::relayout()
{
    // The cover is 5 cm scaled by drawn radius over real radius: equal radii give 0.05, a bar
    // drawn at twice its size gives 0.10. A zero corner radius yields infinity or NaN, and the
    // check below catches both.
    float cover = barDrawRadius * 0.05f / rbRadius_Conner;
    if (!std::isfinite(cover))
        cover = 0.05f;  // a corner bar of no size: the plain 5 cm cover
    if (isCycle && !evenBarLayout && !bars.empty()) {
        // The stored bars stay on their ring when it leaves a real cover.
        const double ring = std::hypot(bars.front().x, bars.front().y);
        // The ring radius is read from the first bar only, and the cover is rounded to whole
        // millimetres. With size_x 0.6 and a bar 0.26 from the centre it is 0.04; below 0.03 the
        // scaled cover stays.
        const double c = std::round((size_x / 2.0 - ring) * 1000.0) * 0.001;
        if (c >= 0.03)
            cover = static_cast<float>(c);
    }
    // Has to be read before bars is replaced, since it decides whether this is a first layout that
    // still needs its surrounding hoop.
    const bool hadNoBars = bars.empty();
    auto [outer, inner] = layoutBars(cover, 3.0f * barDrawRadius);
    bars = std::move(outer);
    innerBars = std::move(inner);
    if (hadNoBars)
        addHoopAroundBars(true);
}

// Returns the outer bars and the bars of the deeper layers, centred on the origin. A rectangular
// border is listed row by row from the lowest y, each row by rising x; innerLayers(),
// barGroupsForColumn() and the indices in hoops depend on that order.
std::pair<PointList, PointList> Column2D_Data::layoutBars(float cover, float layerSpacing) const
{
    PointList outer;
    PointList inner;
    if (isCycle) {
        const int32_t n = rbCount_Cycle;
        if (n <= 0)
            return {outer, inner};
        const float step = kTwoPi / static_cast<float>(n);
        std::vector<float> angles;
        // Eight bars stand 45 degrees apart, starting at angle 0 or, when rotated, at 22.5
        // degrees.
        float angle = rotateCycleStartRb ? step / 2.0f : 0.0f;
        for (int32_t i = 0; i < n; ++i, angle += step)
            angles.push_back(angle);
        float r = size_x / 2.0f - cover;
        for (float a : angles)
            outer.push_back({r * std::cos(a), r * std::sin(a)});
        // Counting starts at 1 because the outer ring is already placed; each further ring reuses
        // the same angles on a smaller radius.
        for (int32_t ring = 1; ring < rbCountEachPosition_Cycle; ++ring) {
            r -= layerSpacing;
            for (float a : angles)
                inner.push_back({r * std::cos(a), r * std::sin(a)});
        }
        return {outer, inner};
    }

    // At least two bars per side keep the divisors nx - 1 and ny - 1 from becoming zero.
    const int32_t nx = std::max(rbCount_BSide, 2);
    const int32_t ny = std::max(rbCount_HSide, 2);
    const float gx = size_x / 2.0f - cover;
    const float gy = size_y / 2.0f - cover;
    // With size_x 0.5, cover 0.05 and three bars, gx is 0.2 and the step 0.2, giving x = -0.2, 0
    // and 0.2.
    const float stepX = 2.0f * gx / static_cast<float>(nx - 1);
    const float stepY = 2.0f * gy / static_cast<float>(ny - 1);
    float y = -gy;
    for (int32_t i = 0; i < ny; ++i, y += stepY) {
        float x = -gx;
        // The border is tested by index, not by coordinate, because x and y are running sums and
        // may miss the far edge by a rounding error.
        for (int32_t j = 0; j < nx; ++j, x += stepX)
            if (i == 0 || i == ny - 1 || j == 0 || j == nx - 1)
                outer.push_back({x, y});
    }
    inner = innerLayers(layerSpacing, outer);
    return {outer, inner};
}

// Copies the outer border once per deeper layer and moves it inward. The list must be in
// layoutBars() order, since a bar's row and column are derived from its place in it.
PointList Column2D_Data::innerLayers(float layerSpacing, const PointList& outer) const
{
    PointList inner;
    // The largest of the three layer counts applies to every position, so counts of 1, 2 and 1
    // give one inner layer with as many bars as the whole border.
    const int32_t layers = std::max({rbCountEachPosition_BSide, rbCountEachPosition_HSide, rbCountEachPosition_Conner});
    const int32_t nx = std::max(rbCount_BSide, 2);
    const int32_t ny = std::max(rbCount_HSide, 2);
    float d = 0.0f;
    for (int32_t k = 1; k < layers; ++k) {
        d += layerSpacing;
        size_t next = 0;
        // Grid border positions in layout order; a stored list shorter than the border ends it.
        for (int32_t i = 0; i < ny && next < outer.size(); ++i) {
            for (int32_t j = 0; j < nx && next < outer.size(); ++j) {
                const bool rowEdge = i == 0 || i == ny - 1;
                const bool columnEdge = j == 0 || j == nx - 1;
                if (!rowEdge && !columnEdge)
                    continue;
                // A corner is on a row edge and a column edge, so it moves diagonally: (-0.2,
                // -0.2) with d = 0.03 becomes (-0.17, -0.17), while (0, -0.2) becomes (0, -0.17).
                Point p = outer[next++];
                if (rowEdge)
                    p.y = towardCentre(p.y, d);
                if (columnEdge)
                    p.x = towardCentre(p.x, d);
                inner.push_back(p);
            }
        }
    }
    return inner;
}

void Column2D_Data::scale(float sx, float sy)
{
    // Zero, negative and tiny factors are ignored, so the section cannot collapse or flip.
    if (sx < 0.01f || sy < 0.01f)
        return;
    // A factor of practically 1 returns before relayout(), which leaves bars at their stored
    // places instead of moving them to the regular layout.
    if (std::fabs(sx - 1.0f) <= 1e-4f && std::fabs(sy - 1.0f) <= 1e-4f)
        return;
    size_x *= sx;
    size_y *= sy;
    // The smaller factor keeps the bar round and in proportion to the tighter side: factors 2 and
    // 1.5 scale it by 1.5.
    barDrawRadius *= std::min(sx, sy);
    relayout();
}

// Returns true only if the count was changed. All hoops, including ones added by hand, are then
// replaced by the single hoop around every bar.
bool Column2D_Data::setBSideCount(int32_t count)
{
    if (count == rbCount_BSide || count < 2)
        return false;
    rbCount_BSide = count;
    // The old indices would point to other bars: with three rows, going from 4 to 5 bars per row
    // moves the first bar of the second row from index 4 to 5.
    hoops.clear();
    relayout();
    // After a first layout relayout() has already added this hoop; addHoop() drops the duplicate.
    addHoopAroundBars(true);
    return true;
}

bool Column2D_Data::setHSideCount(int32_t count)
{
    if (count == rbCount_HSide || count < 2)
        return false;
    rbCount_HSide = count;
    // The rows above the first renumber when the row count changes, so the old hoops cannot be
    // kept here either.
    hoops.clear();
    relayout();
    addHoopAroundBars(true);
    return true;
}

// Reduces the given bars to the corners of their convex hull, or to two ends for a tie, and stores
// the indices. Indices outside bars are skipped, and nothing is stored when fewer than two
// distinct places remain.
void Column2D_Data::addHoop(const std::vector<int32_t>& barIndices)
{
    std::vector<int32_t> listed;
    std::vector<V2> points;
    for (int32_t index : barIndices) {
        if (index < 0 || static_cast<size_t>(index) >= bars.size())
            continue;
        // listed and points grow together, so a position in the hull leads back to the bar index.
        listed.push_back(index);
        points.push_back(toV2(bars[static_cast<size_t>(index)]));
    }
    std::vector<size_t> hull = convexHull(points);
    if (hull.size() >= 3) {
        double minX = points[hull[0]].x, maxX = minX, minY = points[hull[0]].y, maxY = minY;
        for (size_t h : hull) {
            minX = std::min(minX, points[h].x);
            maxX = std::max(maxX, points[h].x);
            minY = std::min(minY, points[h].y);
            maxY = std::max(maxY, points[h].y);
        }
        const double ex = maxX - minX;
        const double ey = maxY - minY;
        // Bars spread 0.4 by 0.015 count as a line, since 0.4 exceeds 20 * 0.015 = 0.3; spread 0.4
        // by 0.03 they remain a polygon.
        if (std::max(ex, ey) > 20.0 * std::min(ex, ey)) {
            // Nearly on a line: a tie between the two ends.
            const bool alongX = ex >= ey;
            auto along = [&](size_t h) { return alongX ? points[h].x : points[h].y; };
            auto across = [&](size_t h) { return alongX ? points[h].y : points[h].x; };
            size_t lowEnd = hull[0];
            size_t highEnd = hull[0];
            for (size_t h : hull) {
                // An end moves outward only to a bar less than 5 cm off sideways, so the tie stays
                // close to the direction of the line.
                if (along(h) < along(lowEnd) && std::fabs(across(h) - across(lowEnd)) < 0.05)
                    lowEnd = h;
                if (along(h) > along(highEnd) && std::fabs(across(h) - across(highEnd)) < 0.05)
                    highEnd = h;
            }
            if (lowEnd == highEnd)
                return;
            hull = {lowEnd, highEnd};
        }
    }
    if (hull.size() < 2)
        return;
    std::vector<int32_t> hoop;
    for (size_t h : hull)
        hoop.push_back(listed[h]);
    // Starting at the smallest index gives each hoop one spelling, so {5, 7, 2} is stored as {2,
    // 5, 7} and the search below finds repeats. Rotating keeps the counter-clockwise direction.
    std::rotate(hoop.begin(), std::min_element(hoop.begin(), hoop.end()), hoop.end());
    if (std::find(hoops.begin(), hoops.end(), hoop) == hoops.end())
        hoops.push_back(std::move(hoop));
}

void Column2D_Data::addHoopAroundBars(bool all, const std::vector<int32_t>& selected)
{
    if (bars.empty())
        return;
    if (all) {
        std::vector<int32_t> every(bars.size());
        std::iota(every.begin(), every.end(), 0);
        addHoop(every);
        return;
    }
    std::vector<int32_t> chosen = selected;
    std::sort(chosen.begin(), chosen.end());
    addHoop(chosen);
}

// Returns the hoop's bar centres, counter-clockwise from three points up. An unknown hoop gives an
// empty list, and indices that no longer match a bar are left out, so the result can be shorter
// than the stored hoop.
PointList Column2D_Data::hoopPoints(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= hoops.size())
        return {};
    PointList points;
    for (int32_t bar : hoops[static_cast<size_t>(index)])
        if (bar >= 0 && static_cast<size_t>(bar) < bars.size())
            points.push_back(bars[static_cast<size_t>(bar)]);
    if (points.size() >= 3) {
        std::vector<V2> polygon;
        for (const Point& p : points)
            polygon.push_back(toV2(p));
        // recognise() rewrites hoops bar by bar, so the stored order is not relied on for the
        // direction.
        if (signedArea(polygon) < 0.0)
            std::reverse(points.begin(), points.end());
    }
    return points;
}

// Builds the hoop as one open path from the tip of the first hook to the tip of the second. Four
// axis-parallel edges, two bars and all other polygons take separate branches; only the last one
// reaches the height shift at the end.
std::vector<HoopVertex> Column2D_Data::hoopShape(const PointList& polygon, bool extend, float offset, float r,
                                                 float f) const
{
    std::vector<HoopVertex> shape;
    // Distance from the bar centres to the hoop's centre line.
    const double l = static_cast<double>(r) + offset;
    std::vector<V2> q;
    for (const Point& p : polygon)
        q.push_back(toV2(p));
    if (q.size() < 2)
        return shape;

    // A rectangle of axis-parallel edges: the rectangular hoop around its box.
    if (q.size() == 4) {
        bool axisParallel = true;
        for (size_t i = 0; i < 4; ++i) {
            const V2 e = q[(i + 1) % 4] - q[i];
            // An edge counts as axis-parallel when it deviates by at most 1 mm in x or in y.
            axisParallel = axisParallel && (std::fabs(e.x) <= 0.001 || std::fabs(e.y) <= 0.001);
        }
        if (axisParallel) {
            double minX = q[0].x, maxX = q[0].x, minY = q[0].y, maxY = q[0].y;
            for (const V2& p : q) {
                minX = std::min(minX, p.x);
                maxX = std::max(maxX, p.x);
                minY = std::min(minY, p.y);
                maxY = std::max(maxY, p.y);
            }
            // The rectangle's points are taken as offsets from the centre of the box. For bars 0.4
            // apart and l = 0.015 its width is 0.43.
            const V2 centre{(minX + maxX) / 2.0, (minY + maxY) / 2.0};
            const auto rect = makeRectHoopShape(static_cast<float>(maxX - minX + 2.0 * l),
                                                static_cast<float>(maxY - minY + 2.0 * l), r, 6, f, -1, -1, -1);
            for (const HoopVertex& v : rect)
                shape.push_back(vertexAt(centre + V2{v.x, v.y}, v.arc));
            return shape;
        }
    }

    // A zero f selects a bend radius of 2.5 r, for example 0.01 for r = 0.004.
    const double bend = f == 0.0f ? 2.5 * r : static_cast<double>(f);
    if (q.size() == 2) {
        // A tie: the straight part beside the two bars, a 135-degree hook at each end.
        const V2 side = l * turn90(unit(q[1] - q[0]));
        const V2 s0 = q[0] + side;
        const V2 s1 = q[1] + side;
        const V2 u = unit(s0 - s1);
        // u points from the second end to the first, so n points from the straight part back
        // toward the bars, and both hooks curl around them.
        const V2 n = turn90(u);
        const double e = extend ? l : 0.0;
        const V2 a = s0 + e * u;
        const V2 b = s1 - e * u;
        const double t = 10.0 * r;
        // The bend's centre is a + bend * n. Seen from there, a lies along -n and p1 along u
        // turned by 45 degrees, which makes 135 degrees between them; p0 continues along the
        // tangent.
        const V2 p1 = a + bend * (turn45(u) + n);
        const V2 p0 = p1 + t * turn90(turn45(u));
        const V2 p4 = b + bend * (n - turnMinus45(u));
        const V2 p5 = p4 + t * turn45(u);
        shape = {vertexAt(p0, 0), vertexAt(p1, 0), vertexAt(a, -bend), vertexAt(b, 0), vertexAt(p4, -bend),
                 vertexAt(p5, 0)};
        return shape;
    }

    // A closed hoop: the bar polygon offset outward by l (a counter-clockwise convex polygon).
    if (signedArea(q) < 0.0)
        std::reverse(q.begin(), q.end());
    const size_t count = q.size();
    std::vector<V2> o(count);
    for (size_t i = 0; i < count; ++i) {
        const V2 prev = q[(i + count - 1) % count];
        const V2 next = q[(i + 1) % count];
        const V2 n1 = -1.0 * turn90(unit(q[i] - prev));  // right normals point outward
        const V2 n2 = -1.0 * turn90(unit(next - q[i]));
        const double denominator = 1.0 + dot(n1, n2);
        // Shifts both adjoining edges outward by l and takes their intersection. At a right angle
        // the normals' product is 0, so (0.2, 0.2) with l = 0.015 becomes (0.215, 0.215). Opposite
        // normals have no usable intersection and fall back to one normal.
        o[i] = denominator > 1e-9 ? q[i] + (l / denominator) * (n1 + n2) : q[i] + l * n1;
    }
    const double hook = 20.0 * r;
    const V2 u1 = unit(o[1] - o[0]);
    const V2 u2 = unit(o[count - 1] - o[0]);
    const double w = dot(u1, unit(u1 + u2));
    // w is the cosine of half the corner angle, so m = l / tan(half angle) is how far from the
    // corner the first bar's centre projects onto each edge. At a right angle m equals l.
    const double m = w < 1.0 ? l * w / std::sqrt(1.0 - w * w) : 0.0;
    const V2 a1 = o[0] + m * u1;
    const V2 a2 = o[0] + m * u2;

    const V2 p1 = a1 + bend * (turn90(u1) - turnMinus45(u1));
    const V2 p0 = p1 + hook * turn45(u1);
    shape.push_back(vertexAt(p0, 0));
    shape.push_back(vertexAt(p1, 0));
    shape.push_back(vertexAt(a1, -bend));
    // The open line A1, o1 ... ok, A2 with its inner corners rounded.
    std::vector<V2> line{a1};
    line.insert(line.end(), o.begin() + 1, o.end());
    line.push_back(a2);
    for (size_t i = 1; i + 1 < line.size(); ++i) {
        const V2 in = unit(line[i] - line[i - 1]);
        const V2 out = unit(line[i + 1] - line[i]);
        const double cosTurn = std::clamp(dot(in, out), -1.0, 1.0);
        const double turnAngle = std::acos(cosTurn);
        if (turnAngle < 1e-6) {
            shape.push_back(vertexAt(line[i], 0));
            continue;
        }
        // Distance from the corner to where the bend starts and ends; for a right angle tan(45
        // degrees) makes it equal to the bend radius.
        const double tangent = bend * std::tan(turnAngle / 2.0);
        shape.push_back(vertexAt(line[i] - tangent * in, 0));
        shape.push_back(vertexAt(line[i] + tangent * out, cross(in, out) > 0.0 ? -bend : bend));
    }
    shape.push_back(vertexAt(a2, 0));
    const V2 e1 = a2 + bend * (-1.0 * turn90(u2) - turn45(u2));
    shape.push_back(vertexAt(e1, -bend));
    shape.push_back(vertexAt(e1 + hook * turnMinus45(u2), 0));
    // A round section's hoop through all its bars follows the ring: the hooks and their bends,
    // two points of the ring between them, and arcs of the ring radius.
    if (isCycle && !bars.empty() && polygon.size() >= bars.size() && shape.size() > 8) {
        const size_t bodyBegin = 3;
        const size_t bodyEnd = shape.size() - 3;  // A2 and the second hook follow
        const size_t bodyCount = bodyEnd - bodyBegin;
        const HoopVertex third = shape[bodyBegin + bodyCount / 3];
        const HoopVertex mirrored = shape[bodyEnd - 1 - bodyCount / 3];
        const float ring = std::hypot(shape[2].x, shape[2].z);
        std::vector<HoopVertex> round(shape.begin(), shape.begin() + 3);
        round.push_back(third);
        round.push_back(mirrored);
        round.insert(round.end(), shape.end() - 3, shape.end());
        // Entries 3 to 5 are the two ring points and A2, so the three pieces from A1 to A2 all
        // become arcs.
        for (size_t i = 3; i < 6; ++i)
            round[i].arc = -ring;
        shape = std::move(round);
    }
    // The first hook clears the other end of the hoop by one hoop diameter.
    for (size_t i = 0; i < 3 && i < shape.size(); ++i)
        shape[i].y = 2.0f * r;
    return shape;
}

// Splits the bars into corner, B side and H side groups, one entry per layer from the outside in.
// With evenBarLayout the places are computed from the given cover, otherwise the stored bars are
// used, and a round section then gets no inner rings.
Column2D_Data::BarGroups Column2D_Data::barGroupsForColumn(float cover, float layerSpacing, float shiftB,
                                                           float shiftH) const
{
    PointList outer;
    PointList inner;
    if (evenBarLayout) {
        std::tie(outer, inner) = layoutBars(cover, layerSpacing);
    } else {
        outer = bars;
        inner = isCycle ? PointList{} : innerLayers(layerSpacing, outer);
    }
    BarGroups groups;
    auto addLayer = [&](const PointList& layer) {
        if (isCycle) {
            groups.corner.push_back(layer);
            return;
        }
        const size_t n = layer.size();
        const size_t nx = static_cast<size_t>(std::max(rbCount_BSide, 2));
        if (n < 2 * nx)
            return;  // not a whole grid border
        // In a border of 4 by 3 bars the ten entries have corners 0, 3, 6 and 9, B side bars 1, 2,
        // 7 and 8, and H side bars 4 and 5.
        const size_t c0 = 0, c1 = nx - 1, c2 = n - nx, c3 = n - 1;
        groups.corner.push_back({layer[c0], layer[c1], layer[c2], layer[c3]});
        PointList bSide;
        // A positive shiftB moves the lower row down and the upper row up, away from the centre;
        // shiftH does the same to the left and right.
        for (size_t i = c0 + 1; i < c1; ++i)
            bSide.push_back({layer[i].x, layer[i].y - shiftB});
        for (size_t i = c2 + 1; i < c3; ++i)
            bSide.push_back({layer[i].x, layer[i].y + shiftB});
        groups.bSide.push_back(std::move(bSide));
        PointList hSide;
        for (size_t i = c1 + 1; i < c2; ++i)
            hSide.push_back({layer[i].x < 0.0f ? layer[i].x - shiftH : layer[i].x + shiftH, layer[i].y});
        groups.hSide.push_back(std::move(hSide));
    };
    addLayer(outer);
    const size_t layerSize = outer.size();
    // The inner layers lie one after another, each as long as the outer one; an incomplete rest at
    // the end is not used.
    for (size_t start = 0; layerSize > 0 && start + layerSize <= inner.size(); start += layerSize)
        addLayer(PointList(inner.begin() + static_cast<std::ptrdiff_t>(start),
                           inner.begin() + static_cast<std::ptrdiff_t>(start + layerSize)));
    return groups;
}

std::string Column2D_Data::reinforcementText(bool sizeLine) const
{
    std::string text;
    auto number = [](int64_t v) { return std::to_string(v); };
    if (sizeLine)
        text += number(roundMm(size_x)) + "*" + number(roundMm(isCycle ? size_x : size_y)) + "\n";
    // The value 4 for the vertical bars ends the text here, so the hoop line is omitted too.
    if (rebarIntensity_vertical == 4)
        return text;
    const std::string vertical = rebarGradeSymbolScene(rebarIntensity_vertical);
    if (isCycle) {
        // Radii are in metres, so times 2000 gives the diameter in millimetres: 0.0125 becomes 25.
        if (rbCount_Cycle != 0)
            text += number(rbCount_Cycle) + vertical + number(std::lround(rbRadius_Conner * 2000.0)) + "\n";
    } else if (rbCountEachPosition_Conner != 0) {
        text += number(4 * static_cast<int64_t>(rbCountEachPosition_Conner)) + vertical
              + number(std::lround(rbRadius_Conner * 2000.0)) + "\n";
    }
    if (rebarIntensity_hoop != 4) {
        const int32_t dense = roundMm(hoopSpace1);
        const int32_t normal = roundMm(hoopSpace2);
        text += rebarGradeSymbolScene(rebarIntensity_hoop) + number(std::lround(hoopRadius * 2000.0)) + "@" + number(dense);
        // The spacings are compared after rounding to millimetres: 0.1 and 0.2 give "@100/200",
        // two equal ones just "@100".
        if (dense != normal)
            text += "/" + number(normal);
        text += "\n";
    }
    if (!isCycle) {
        // The two corner bars are taken off and both opposite sides counted: five bars per side in
        // one layer give (5 - 2) * 1 * 2 = 6.
        text += number(static_cast<int64_t>(rbCount_BSide - 2) * rbCountEachPosition_BSide * 2) + vertical
              + number(std::lround(rbRadius_BSide * 2000.0)) + "\n";
        text += number(static_cast<int64_t>(rbCount_HSide - 2) * rbCountEachPosition_HSide * 2) + vertical
              + number(std::lround(rbRadius_HSide * 2000.0));
    }
    return text;
}

// Lengths may differ by 0.4 mm; counts, flags and hoops must match exactly, including the order of
// the hoops. The bar positions and barDrawRadius are not compared.
bool Column2D_Data::sameParameters(const Column2D_Data& other) const
{
    constexpr float kTolerance = 4e-4f;
    return near(size_x, other.size_x, kTolerance) && near(size_y, other.size_y, kTolerance)
        && rbCount_BSide == other.rbCount_BSide && rbCountEachPosition_BSide == other.rbCountEachPosition_BSide
        && rbCount_HSide == other.rbCount_HSide && rbCountEachPosition_HSide == other.rbCountEachPosition_HSide
        && rbCountEachPosition_Conner == other.rbCountEachPosition_Conner && rbCount_Cycle == other.rbCount_Cycle
        && rbCountEachPosition_Cycle == other.rbCountEachPosition_Cycle
        && near(rbRadius_BSide, other.rbRadius_BSide, kTolerance) && near(rbRadius_HSide, other.rbRadius_HSide, kTolerance)
        && near(rbRadius_Conner, other.rbRadius_Conner, kTolerance) && near(hoopRadius, other.hoopRadius, kTolerance)
        && near(hoopSpace1, other.hoopSpace1, kTolerance) && near(hoopSpace2, other.hoopSpace2, kTolerance)
        && rebarIntensity_vertical == other.rebarIntensity_vertical && rebarIntensity_hoop == other.rebarIntensity_hoop
        && evenBarLayout == other.evenBarLayout && autoSizeByPlane == other.autoSizeByPlane && isCycle == other.isCycle
        && rotateCycleStartRb == other.rotateCycleStartRb && hoops == other.hoops;
}

}  // namespace zel
