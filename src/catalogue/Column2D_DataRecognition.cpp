// Column section settings recognised from a column detail of an imported drawing.
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>

#include "catalogue/Column2D_Data.h"

namespace zel {

namespace {

using Point = Column2D_Data::Point;

// A bar circle measured from the centre of the section. row and column count in units of the
// largest circle size from the first circle, not in bars; they only tell the step search which
// circles lie further along.
struct Circle {
    double x = 0.0;
    double y = 0.0;
    double size = 0.0;
    long row = 0;
    long column = 0;
};

// Starts inverted, so empty() is true until the first add(); a single point makes a box of no size
// that is not empty.
struct Box {
    double minX = std::numeric_limits<double>::max(), maxX = -std::numeric_limits<double>::max();
    double minY = std::numeric_limits<double>::max(), maxY = -std::numeric_limits<double>::max();
    void add(double x, double y)
    {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    bool empty() const { return minX > maxX; }
};

// Sorts by a key compared with a tolerance without breaking the sort's ordering rules: the
// items are sorted by the key, cut into bands where neighbours differ by less than the
// tolerance, and each band is then sorted exactly by the second key.
template <class T>
void bandSort(std::vector<T>& items, const std::function<double(const T&)>& key, double tolerance,
              const std::function<double(const T&)>& second)
{
    std::stable_sort(items.begin(), items.end(), [&](const T& a, const T& b) { return key(a) < key(b); });
    size_t begin = 0;
    while (begin < items.size()) {
        size_t end = begin + 1;
        // Each item is compared with its neighbour, not with the start of the band, so keys 0, 0.9
        // and 1.8 with tolerance 1 form one band.
        while (end < items.size() && key(items[end]) - key(items[end - 1]) < tolerance)
            ++end;
        std::stable_sort(items.begin() + static_cast<std::ptrdiff_t>(begin), items.begin() + static_cast<std::ptrdiff_t>(end),
                         [&](const T& a, const T& b) { return second(a) < second(b); });
        begin = end;
    }
}

// Tests that each edge is nearly perpendicular to the line from the centre to its midpoint, as on
// a regular polygon around that centre.
bool isRoundOutline(const std::vector<VORN::Vector3>& outline, double cx, double cy)
{
    const size_t n = outline.size();
    if (n < 13)
        return false;
    // The limit is a cosine: 0.0174 allows about 1 degree off the right angle, 0.1274 about 7
    // degrees.
    const double limit = n == 24 ? 0.1274 : 0.0174;
    for (size_t k = 1; k < n; ++k) {
        const double ex = outline[k].x - outline[k - 1].x;
        const double ey = outline[k].z - outline[k - 1].z;
        const double mx = (outline[k].x + outline[k - 1].x) / 2.0 - cx;
        const double my = (outline[k].z + outline[k - 1].z) / 2.0 - cy;
        const double le = std::hypot(ex, ey);
        const double lm = std::hypot(mx, my);
        // A repeated point or an edge through the centre has no angle to test and rules out a
        // round outline.
        if (le == 0.0 || lm == 0.0)
            return false;
        if (std::fabs((ex * mx + ey * my) / (le * lm)) > limit)
            return false;
    }
    return true;
}

// Counter-clockwise hull of 2D points (monotone chain, collinear points dropped).
std::vector<Point> hullOf(std::vector<Point> points)
{
    std::sort(points.begin(), points.end(), [](const Point& a, const Point& b) {
        return a.x != b.x ? a.x < b.x : a.y < b.y;
    });
    points.erase(std::unique(points.begin(), points.end()), points.end());
    // Fewer than three distinct points come back as they are; the caller checks the size before
    // using the result as a polygon.
    if (points.size() < 3)
        return points;
    auto cross = [](const Point& o, const Point& a, const Point& b) {
        return (static_cast<double>(a.x) - o.x) * (static_cast<double>(b.y) - o.y)
             - (static_cast<double>(a.y) - o.y) * (static_cast<double>(b.x) - o.x);
    };
    std::vector<Point> hull(2 * points.size());
    size_t k = 0;
    for (const Point& p : points) {
        // Zero is popped too, so points along a straight side vanish and neighbouring hull corners
        // are never parallel continuations of each other.
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], p) <= 0.0)
            --k;
        hull[k++] = p;
    }
    for (size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && cross(hull[k - 2], hull[k - 1], points[i]) <= 0.0)
            --k;
        hull[k++] = points[i];
    }
    // Drops the starting point, which the way back has added again.
    hull.resize(k - 1);
    return hull;
}

// A convex counter-clockwise polygon moved outward by d.
std::vector<Point> offsetOutward(const std::vector<Point>& polygon, double d)
{
    const size_t n = polygon.size();
    std::vector<Point> out(n);
    for (size_t i = 0; i < n; ++i) {
        const Point& prev = polygon[(i + n - 1) % n];
        const Point& p = polygon[i];
        const Point& next = polygon[(i + 1) % n];
        auto rightNormal = [](const Point& a, const Point& b) {
            const double dx = b.x - a.x, dy = b.y - a.y;
            const double l = std::hypot(dx, dy);
            return std::pair<double, double>{dy / l, -dx / l};
        };
        const auto [n1x, n1y] = rightNormal(prev, p);
        const auto [n2x, n2y] = rightNormal(p, next);
        const double denominator = 1.0 + n1x * n2x + n1y * n2y;
        // Scales the sum of the normals so that both edges move by d; at a right angle the divisor
        // is 1 and the corner moves by d along each normal.
        const double s = denominator > 1e-9 ? d / denominator : d;
        out[i] = {static_cast<float>(p.x + s * (n1x + n2x)), static_cast<float>(p.y + s * (n1y + n2y))};
    }
    return out;
}

// Inside or on the border of a convex counter-clockwise polygon.
bool insideConvex(const std::vector<Point>& polygon, const Point& p)
{
    const size_t n = polygon.size();
    for (size_t i = 0; i < n; ++i) {
        const Point& a = polygon[i];
        const Point& b = polygon[(i + 1) % n];
        // Positive when p is left of the edge, which is the inner side in counter-clockwise order.
        // The small negative limit keeps points on the border inside despite rounding.
        const double c = (static_cast<double>(b.x) - a.x) * (static_cast<double>(p.y) - a.y)
                       - (static_cast<double>(b.y) - a.y) * (static_cast<double>(p.x) - a.x);
        if (c < -1e-9)
            return false;
    }
    return true;
}

}  // namespace

// Finds the bars a drawn hoop line belongs to and passes them to addHoop(). The bars must be set
// already, and the line must use the same centred coordinates.
void Column2D_Data::addHoopFromLine(const SingleLine& line, float barSize)
{
    const auto& vertices = line.vertices;
    if (vertices.size() < 2)
        return;
    std::vector<int32_t> found;
    if (vertices.size() > 2) {
        std::vector<Point> points;
        for (const auto& v : vertices)
            points.push_back({v.x, v.z});
        std::vector<Point> hull = hullOf(points);
        if (hull.size() >= 3) {
            // Widening the outline by barSize also takes in bars whose centres lie on the drawn
            // line or slightly outside it.
            if (barSize != 0.0f)
                hull = offsetOutward(hull, barSize);
            for (size_t i = 0; i < bars.size(); ++i)
                if (insideConvex(hull, bars[i]))
                    found.push_back(static_cast<int32_t>(i));
        }
    }
    // Reached by lines of two points and by outlines that hold fewer than two bars; both are
    // treated as a tie.
    if (found.size() < 2) {
        found.clear();
        // The two bars nearest the line through the longest edge.
        const size_t edges = line.closed ? vertices.size() : vertices.size() - 1;
        double longest = -1.0;
        Point a, b;
        for (size_t i = 0; i < edges; ++i) {
            const auto& p = vertices[i];
            const auto& q = vertices[(i + 1) % vertices.size()];
            const double l = std::hypot(q.x - p.x, q.z - p.z);
            if (l > longest) {
                longest = l;
                a = {p.x, p.z};
                b = {q.x, q.z};
            }
        }
        // All points coincide, so there is no direction to measure from.
        if (longest <= 0.0)
            return;
        // Perpendicular distance to the endless line through a and b, not to the piece between
        // them. For an extremely short edge the direction is unreliable, and the distance to a is
        // used.
        auto distance = [&](const Point& p) {
            if (longest < 4e-5)
                return std::hypot(static_cast<double>(p.x) - a.x, static_cast<double>(p.y) - a.y);
            return std::fabs((static_cast<double>(p.x) - a.x) * (static_cast<double>(b.y) - a.y)
                             - (static_cast<double>(p.y) - a.y) * (static_cast<double>(b.x) - a.x))
                 / longest;
        };
        std::vector<int32_t> order(bars.size());
        for (size_t i = 0; i < bars.size(); ++i)
            order[i] = static_cast<int32_t>(i);
        // The stable sort lets the bar with the lower index win among equally distant ones.
        std::stable_sort(order.begin(), order.end(), [&](int32_t i, int32_t j) {
            return distance(bars[static_cast<size_t>(i)]) < distance(bars[static_cast<size_t>(j)]);
        });
        order.resize(std::min<size_t>(order.size(), 2));
        found = order;
    }
    addHoop(found);
}

// Reads sizes, bars, layer counts and hoops from the drawing, then puts the bars into the regular
// layout. When it returns false, the hoops are already cleared and the sizes may already be those
// of the drawing.
bool Column2D_Data::recognise(const Detail& detail)
{
    hoops.clear();
    Box outline;
    for (const auto& p : detail.outline)
        outline.add(p.x, p.z);
    if (outline.empty())
        return false;
    size_x = static_cast<float>(outline.maxX - outline.minX);
    size_y = static_cast<float>(outline.maxY - outline.minY);
    const double cx = (outline.minX + outline.maxX) / 2.0;
    const double cy = (outline.minY + outline.maxY) / 2.0;
    const bool round = isRoundOutline(detail.outline, cx, cy);

    std::vector<Circle> circles;
    double k = 0.0;
    for (const SingleLine& line : detail.barCircles) {
        Box box;
        for (const auto& v : line.vertices)
            box.add(v.x, v.z);
        if (box.empty())
            continue;
        Circle c;
        c.size = std::max(box.maxX - box.minX, box.maxY - box.minY);
        c.x = (box.minX + box.maxX) / 2.0 - cx;
        c.y = (box.minY + box.maxY) / 2.0 - cy;
        // The largest circle sets the scale for all later tolerances, so they adapt to the size
        // the bars are drawn at.
        k = std::max(k, c.size);
        circles.push_back(c);
    }
    // At least five usable circles of some size are needed.
    if (circles.size() <= 4 || k <= 0.0)
        return false;

    std::vector<Point> recognised;
    if (round) {
        std::vector<std::pair<double, Circle>> byDistance;
        for (const Circle& c : circles)
            byDistance.emplace_back(std::hypot(c.x, c.y), c);
        std::stable_sort(byDistance.begin(), byDistance.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        const double largest = byDistance.front().first;
        size_t outer = 0;
        // Circles within 1.5 circle sizes of the farthest one form the outer ring; with k = 0.025
        // that is a band of 37.5 mm.
        while (outer < byDistance.size() && largest - byDistance[outer].first <= 1.5 * k)
            ++outer;
        for (size_t i = 0; i < outer; ++i)
            recognised.push_back({static_cast<float>(byDistance[i].second.x), static_cast<float>(byDistance[i].second.y)});
        isCycle = true;
        rbCount_Cycle = static_cast<int32_t>(outer);
        // A second ring is assumed when at least half as many circles remain inside: 12 outside
        // need 6. Otherwise the earlier setting stays.
        if (2 * (byDistance.size() - outer) >= outer)
            rbCountEachPosition_Cycle = 2;
    } else {
        // Rows: bands of centres less than K apart in y, each ordered by x.
        bandSort<Circle>(circles, [](const Circle& c) { return c.y; }, k, [](const Circle& c) { return c.x; });
        // After the sort the first circle is the leftmost of the lowest row, and it serves as the
        // origin for rows and columns.
        const double x0 = circles.front().x;
        const double y0 = circles.front().y;
        for (size_t i = 1; i < circles.size(); ++i) {
            circles[i].column = std::lround((circles[i].x - x0) / k);
            circles[i].row = std::lround((circles[i].y - y0) / k);
        }
        // Column and row steps; each walk with a lower threshold adds to what the last one found.
        int columnCount = 0, rowCount = 0;
        double columnSum = 0.0, rowSum = 0.0;
        double lastColumnX = x0, lastRowY = y0;
        long maxColumn = 0, maxRow = 0;
        double threshold = 3.0 * k;
        for (;;) {
            for (size_t i = 1; i < circles.size(); ++i) {
                const Circle& c = circles[i];
                // The circles come row by row, so x jumps back at each new row; maxColumn lets
                // only circles further right than all accepted ones count. With k = 0.02 and
                // columns at 0, 0.1 and 0.2, two steps of 0.1 pass the threshold of 0.06.
                if (c.column > maxColumn && c.x - lastColumnX > threshold) {
                    ++columnCount;
                    columnSum += c.x - lastColumnX;
                    lastColumnX = c.x;
                    maxColumn = c.column;
                }
                if (c.row > maxRow && c.y - lastRowY > threshold) {
                    ++rowCount;
                    rowSum += c.y - lastRowY;
                    lastRowY = c.y;
                    maxRow = c.row;
                }
            }
            // Two steps each way are enough for a mean step. With only five circles the first walk
            // has to do.
            if ((columnCount >= 2 && rowCount >= 2) || circles.size() < 6)
                break;
            threshold -= k;
            // A threshold of nothing would take every drawing inaccuracy for a step.
            if (threshold <= 0.0)
                return false;
        }
        if (columnCount == 0 || rowCount == 0)
            return false;
        const double s = columnSum / columnCount;
        const double t = rowSum / rowCount;
        // Each cell reaches half a step to both sides of its line, and values beyond the last line
        // fall into the last cell. With origin 0, step 0.1 and count 2, the value 0.19 lands in
        // cell 2.
        auto cellOf = [](double v, double origin, double step, int count) {
            int index = 0;
            while (index <= count && origin - step / 2.0 + index * step < v)
                ++index;
            return index - 1;
        };
        // The ordered maps are walked by rising row and column, so the recognised bars come out in
        // the same order as in layoutBars().
        std::map<int, std::map<int, std::vector<Point>>> cells;
        for (const Circle& c : circles) {
            const int row = cellOf(c.y, y0, t, rowCount);
            const int column = cellOf(c.x, x0, s, columnCount);
            cells[row][column].push_back({static_cast<float>(c.x), static_cast<float>(c.y)});
        }
        // The rightmost circle of the top row, used as the opposite corner to x0 and y0.
        const Circle& last = circles.back();
        const int bottomRow = cells.begin()->first;
        const int topRow = cells.rbegin()->first;
        auto byDistance = [](std::vector<Point>& points, const std::function<double(const Point&)>& primary,
                             const std::function<double(const Point&)>& secondary) {
            bandSort<Point>(points, primary, 0.01, secondary);
        };
        int cornerLayers = 1, bSideLayers = 1, hSideLayers = 1;
        size_t bottomCells = 0, topCells = 0;
        for (auto& [row, columns] : cells) {
            const bool edgeRow = row == bottomRow || row == topRow;
            const double rowLine = row == bottomRow ? y0 : last.y;
            const int firstColumn = columns.begin()->first;
            const int lastColumn = columns.rbegin()->first;
            for (auto& [column, points] : columns) {
                const bool firstCell = column == firstColumn;
                const bool lastCell = column == lastColumn;
                if (edgeRow) {
                    const double columnLine = x0 + column * s;
                    // Sorts the cell so that the circle nearest the edge row comes first, with
                    // distances closer than 1 cm decided by the column line. That first one is the
                    // outer bar.
                    byDistance(points, [&](const Point& p) { return std::fabs(p.y - rowLine); },
                               [&](const Point& p) { return std::fabs(p.x - columnLine); });
                    // Only the outer bar is set exactly onto the edge line; the others in the cell
                    // just count as layers.
                    points.front().y = static_cast<float>(rowLine);
                    if (firstCell)
                        points.front().x = static_cast<float>(x0);
                    else if (lastCell)
                        points.front().x = static_cast<float>(last.x);
                    // Two circles in a corner cell mean two corner layers; the largest number
                    // found in any corner applies to all.
                    const int layers = static_cast<int>(points.size());
                    if (firstCell || lastCell)
                        cornerLayers = std::max(cornerLayers, layers);
                    else
                        bSideLayers = std::max(bSideLayers, layers);
                } else {
                    // Between the edge rows only the first cell belongs to the left side; the
                    // others are measured against the right side.
                    const double sideLine = firstCell ? x0 : last.x;
                    byDistance(points, [&](const Point& p) { return std::fabs(p.x - sideLine); },
                               [&](const Point& p) { return std::fabs(p.y - rowLine); });
                    points.front().x = static_cast<float>(sideLine);
                    hSideLayers = std::max(hSideLayers, static_cast<int>(points.size()));
                }
                recognised.push_back(points.front());
            }
            if (row == bottomRow)
                bottomCells = columns.size();
            if (row == topRow)
                topCells = columns.size();
        }
        // The fuller of the two edge rows decides, and the minimum of 2 matches what layoutBars()
        // assumes.
        rbCount_BSide = std::max<int32_t>(static_cast<int32_t>(std::max(bottomCells, topCells)), 2);
        rbCount_HSide = std::max<int32_t>(static_cast<int32_t>(cells.size()), 2);
        rbCountEachPosition_Conner = cornerLayers;
        rbCountEachPosition_BSide = bSideLayers;
        rbCountEachPosition_HSide = hSideLayers;
    }

    barDrawRadius = static_cast<float>(k / 2.0);
    // Has to happen before the hoop lines are read, because addHoop() looks up its indices in
    // bars.
    bars = std::move(recognised);
    innerBars.clear();
    if (!bars.empty()) {
        for (const SingleLine& hoopLine : detail.hoopLines) {
            // The drawing is not changed; a copy is moved so that the section centre becomes the
            // origin, as for the bars.
            SingleLine moved = hoopLine;
            for (auto& v : moved.vertices) {
                v.x = static_cast<float>(v.x - cx);
                v.z = static_cast<float>(v.z - cy);
            }
            addHoopFromLine(moved, static_cast<float>(k));
        }
        // Hoops follow the bars to their places in the regular layout.
        const float cover = ((bars.front().x + size_x / 2.0f) + (bars.front().y + size_y / 2.0f)) / 2.0f;
        // Only the outer bars are used, so the layer spacing does not matter here.
        const auto layout = layoutBars(cover, 0.0f).first;
        std::vector<int32_t> matched(bars.size(), -1);
        std::vector<bool> taken(layout.size(), false);
        // Each bar in turn takes the nearest place still free, so no two bars share one. If there
        // are more bars than places, the rest keep -1 and drop out of their hoops.
        for (size_t i = 0; i < bars.size(); ++i) {
            double best = std::numeric_limits<double>::max();
            for (size_t j = 0; j < layout.size(); ++j) {
                if (taken[j])
                    continue;
                const double dx = static_cast<double>(layout[j].x) - bars[i].x;
                const double dy = static_cast<double>(layout[j].y) - bars[i].y;
                if (dx * dx + dy * dy < best) {
                    best = dx * dx + dy * dy;
                    matched[i] = static_cast<int32_t>(j);
                }
            }
            if (matched[i] >= 0)
                taken[static_cast<size_t>(matched[i])] = true;
        }
        std::vector<std::vector<int32_t>> rewritten;
        for (const auto& hoop : hoops) {
            std::vector<int32_t> indices;
            for (int32_t bar : hoop)
                if (bar >= 0 && static_cast<size_t>(bar) < matched.size() && matched[static_cast<size_t>(bar)] >= 0)
                    indices.push_back(matched[static_cast<size_t>(bar)]);
            if (!indices.empty())
                rewritten.push_back(std::move(indices));
        }
        // The hoops now hold layout indices, which become valid once relayout() replaces the bars.
        // Its cover may differ, but the same counts give the same order. As bars is not empty, it
        // adds no hoop of its own.
        hoops = std::move(rewritten);
        relayout();
    }
    return true;
}

}  // namespace zel
