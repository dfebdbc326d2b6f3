// The region pieces, now made in place in their list, against the form that built each piece
// apart and copied it in, over random regions and panels (rectangles, L shapes, concave and
// self-crossing loops, loops without area, turned and moved regions).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <sstream>
#include <utility>

#include "geometry/MultiLine.h"
#include "geometry/OutlineCleanup.h"
#include "geometry/SingleLine.h"
#include "geometry/cgal/PolygonSetClip.h"
#include "slab/Plate.h"

namespace zel {
namespace {

using VORN::Vector3;

// Shoelace formula over the ring, with the modulo supplying the closing edge: a 2 x 3 rectangle
// sums to 12 and gives 6. The absolute value makes the walking direction irrelevant, which suits
// outer rings and holes alike. An empty ring gives 0.
double ringAreaOf(const cgal::RingD& ring)
{
    double sum = 0;
    for (size_t i = 0, n = ring.size(); i < n; ++i) {
        const cgal::PointD& a = ring[i];
        const cgal::PointD& b = ring[(i + 1) % n];
        sum += a.x * b.y - b.x * a.y;
    }
    return 0.5 * std::fabs(sum);
}

// Decides whether a loop can be cut out as it stands. The corners must all turn the same way, and
// the turning angles must add up to a single round: a rectangle gives four quarter turns, 2 pi,
// while a square walked twice gives 4 pi and fails the limit of 3 pi.
bool convexLoop(const std::vector<Vector3>& loop)
{
    std::vector<std::pair<double, double>> edges;
    for (size_t i = 0, n = loop.size(); i < n; ++i) {
        const Vector3& a = loop[i];
        const Vector3& b = loop[(i + 1) % n];
        const double dx = double(b.x) - a.x, dz = double(b.z) - a.z;
        // Repeated points give edges of no length. If kept, such an edge would have a zero cross
        // product with both neighbours and hide the real corner between them.
        if (dx != 0 || dz != 0)
            edges.emplace_back(dx, dz);
    }
    const size_t n = edges.size();
    int sign = 0;
    double total = 0;
    for (size_t i = 0; i < n; ++i) {
        const auto [ax, az] = edges[i];
        const auto [bx, bz] = edges[(i + 1) % n];
        const double turn = ax * bz - az * bx;
        const double ahead = ax * bx + az * bz;
        // Edges in line are accepted when they run on, as with an extra point on a straight side,
        // but an edge that turns straight back makes the loop not convex.
        if (turn == 0) {
            if (ahead < 0)
                return false;
            continue;
        }
        const int s = turn > 0 ? 1 : -1;
        if (sign != 0 && s != sign)
            return false;
        sign = s;
        total += std::atan2(turn, ahead);
    }
    return sign != 0 && std::fabs(total) < 3 * std::numbers::pi;
}

// The ring's y is the plan's z. Coordinates narrow from double to float here, and the height is 0.
SingleLine loopOf(const cgal::RingD& ring)
{
    SingleLine loop;
    for (const cgal::PointD& p : ring)
        loop.vertices.push_back(SingleLine::Vertex(Vector3(float(p.x), 0, float(p.y)), 0));
    loop.closed = true;
    return loop;
}

// The earlier form: each piece built on its own, then copied into the list.
std::vector<MultiLine> piecesCopiedIn(const Plate::PiecesInput& input)
{
    std::vector<MultiLine> pieces;
    if (input.reference.size() < 3)
        return pieces;
    std::vector<cgal::ClipStep> steps;
    cgal::ClipStep region;
    // The reference comes in world coordinates, so the region's position is subtracted first and
    // the turn undone second. The panel loops are already in the region's frame and are used
    // unchanged.
    const VORN::Quaternion inverse = input.orientation.Inverse();
    for (const Vector3& q : input.reference) {
        const Vector3 p = inverse * (q - input.position);
        region.ring.push_back({double(p.x), double(p.z)});
    }
    steps.push_back(std::move(region));
    for (const auto& panel : input.panels) {
        if (panel.size() < 3)
            continue;
        cgal::ClipStep cut;
        cut.op = cgal::ClipOp::Subtract;
        // A convex loop is cut with its own points. Any other loop, self-crossing or without area
        // included, is first replaced by its enclosing outline.
        if (convexLoop(panel)) {
            for (const Vector3& p : panel)
                cut.ring.push_back({double(p.x), double(p.z)});
        } else {
            const VORN::FastArray<Vector3> points(panel.begin(), panel.end());
            for (const Vector3& p : enclosingOutlineXZ(points, 0.1f))
                cut.ring.push_back({double(p.x), double(p.z)});
        }
        steps.push_back(std::move(cut));
    }
    std::vector<cgal::PolygonWithHolesD> uncovered;
    cgal::runClipSteps(steps, uncovered);
    for (const cgal::PolygonWithHolesD& polygon : uncovered) {
        // The area is that of the outer ring alone, before its edges are extended, and holes are
        // not deducted. A 0.1 x 0.2 sliver, 0.02, is dropped, while 0.1 x 0.3, 0.03, stays.
        if (ringAreaOf(polygon.outer) < 0.025)
            continue;
        MultiLine piece;
        SingleLine outer = loopOf(polygon.outer);
        // The index from the first call is passed to the second, which works on the loop already
        // changed, so the two calls depend on their order.
        const int32_t first = extendLongestEdge(outer, input.indent, -1);
        extendLongestEdge(outer, input.indent, first);
        // The outer loop must be the first line, with the holes after it: the test below counts
        // holes as the lines beyond the first.
        piece.lines.push_back(std::move(outer));
        for (const cgal::RingD& hole : polygon.holes)
            if (ringAreaOf(hole) >= 0.025)
                piece.lines.push_back(loopOf(hole));
        pieces.push_back(std::move(piece));
    }
    return pieces;
}

// Every line of every piece, each vertex field by its bits.
std::string describe(const std::vector<MultiLine>& pieces)
{
    std::ostringstream out;
    // Nine significant digits tell any two different floats apart, so equal text means equal
    // coordinates.
    out.precision(9);
    for (const MultiLine& piece : pieces) {
        out << "piece " << piece.lines.size() << '\n';
        for (const SingleLine& line : piece.lines) {
            out << " line " << line.closed << ' ' << line.vertices.size() << ':';
            for (const SingleLine::Vertex& v : line.vertices)
                out << ' ' << v.x << ',' << v.y << ',' << v.z << ',' << v.arcValue << ',' << v.segmentsPerCircle
                    << ',' << v.runtimeWord << ',' << v.edgeValue << ',' << v.edgeFlags << ',' << v.edgeExtraA << ','
                    << v.edgeExtraB;
            out << '\n';
        }
    }
    return out.str();
}

std::vector<Vector3> rect(float x0, float z0, float x1, float z1)
{
    return {Vector3(x0, 0, z0), Vector3(x1, 0, z0), Vector3(x1, 0, z1), Vector3(x0, 0, z1)};
}

TEST(RegionPiecesForms, PiecesMadeInPlaceMatchPiecesCopiedIn)
{
    std::mt19937 rng(1251);
    std::uniform_real_distribution<float> unit(0, 1);
    // Half steps from 0 to (n - 1) / 2: grid(16) runs from 0 to 7.5, so x lies between 2 and 9.5.
    // Such coarse steps make shared edges and meeting corners frequent.
    auto grid = [&](int n) { return float(int(rng() % unsigned(n))) / 2; };
    size_t pieces = 0, holes = 0;
    for (int round = 0; round < 600; ++round) {
        Plate::PiecesInput in;
        const float x = 2 + grid(16), z = 2 + grid(12);
        switch (round % 5) {
        case 0: in.reference = rect(0, 0, x, z); break;
        case 1:
            in.reference = {Vector3(0, 0, 0), Vector3(x, 0, 0), Vector3(x, 0, z), Vector3(x / 2, 0, z),
                            Vector3(x / 2, 0, z + 1), Vector3(0, 0, z + 1)};
            break;
        case 2: in.reference = {Vector3(0, 0, 0), Vector3(x, 0, z), Vector3(x, 0, 0), Vector3(0, 0, z)}; break;
        case 3:
            // Nought to three points, so the early return for fewer than three is reached too.
            for (int k = int(rng() % 4); k > 0; --k)
                in.reference.push_back(Vector3(grid(10), 0, grid(10)));
            break;
        default:
            in.reference = rect(0, 0, x, z);
            in.reference.push_back(in.reference.front());  // closed by a repeat
            break;
        }
        // Since 5 and 7 share no factor, all five kinds of reference come up with a moved and
        // turned region.
        if (round % 7 == 0) {
            in.position = Vector3(grid(20), grid(4), grid(20));
            in.orientation.FromAngleAxis(VORN::Radian(unit(rng) * 6.28f), Vector3::UNIT_Y);
        }
        in.indent = unit(rng) < 0.3f ? 0 : 0.01f * float(1 + rng() % 3);
        for (int p = int(rng() % 5); p > 0; --p) {
            // For x = 4 the left edge runs from -1 to 3.5, so panels can hang over the region's
            // edge or overlap one another.
            const float x0 = grid(2 * int(x) + 2) - 1, z0 = grid(2 * int(z) + 2) - 1;
            const float w = 0.5f + grid(8), h = 0.5f + grid(8);
            const int kind = int(rng() % 6);
            if (kind < 3)
                in.panels.push_back(rect(x0, z0, x0 + w, z0 + h));
            else if (kind == 3)
                in.panels.push_back({Vector3(x0, 0, z0), Vector3(x0 + w, 0, z0), Vector3(x0 + w, 0, z0 + 1),
                                     Vector3(x0 + 1, 0, z0 + 1), Vector3(x0 + 1, 0, z0 + h), Vector3(x0, 0, z0 + h)});
            else if (kind == 4)
                in.panels.push_back({Vector3(x0, 0, z0), Vector3(x0 + w, 0, z0), Vector3(x0 + 2 * w, 0, z0)});
            else
                in.panels.push_back({Vector3(x0, 0, z0), Vector3(x0 + w, 0, z0 + h), Vector3(x0 + w, 0, z0),
                                     Vector3(x0, 0, z0 + h)});
        }
        const std::vector<MultiLine> made = Plate::buildRegionPieces(in);
        ASSERT_EQ(describe(made), describe(piecesCopiedIn(in))) << "round " << round;
        pieces += made.size();
        for (const MultiLine& m : made)
            holes += m.lines.size() - 1;
    }
    // Two empty lists would also compare equal, so these lower bounds make sure that the rounds
    // really yield pieces and holes.
    EXPECT_GT(pieces, 300u);
    EXPECT_GT(holes, 10u);
}

TEST(RegionPiecesForms, PanelsOfEveryShapeMatchPiecesCopiedIn)
{
    // The convexity of panel loops, now read without a list of edges and with square corners
    // taken without atan2, against the first form (convexLoop): turned rectangles (nothing
    // ahead only nearly), loops with repeated points (edges of no length), many-cornered
    // round and notched loops past the short-loop room, squares walked twice, loops of one
    // or two points.
    std::mt19937 rng(3307);
    std::uniform_real_distribution<float> unit(0, 1);
    auto grid = [&](int n) { return float(int(rng() % unsigned(n))) / 2; };
    size_t pieces = 0;
    for (int round = 0; round < 400; ++round) {
        Plate::PiecesInput in;
        const float x = 4 + grid(12), z = 3 + grid(8);
        in.reference = rect(0, 0, x, z);
        in.indent = 0.01f * float(rng() % 3);
        for (int p = 1 + int(rng() % 4); p > 0; --p) {
            const float cx = grid(2 * int(x)), cz = grid(2 * int(z));
            const float w = 0.5f + grid(6), h = 0.5f + grid(6);
            std::vector<Vector3> loop;
            switch (rng() % 7) {
            case 0: {
                const float a = unit(rng) * 6.28f, c = std::cos(a), s = std::sin(a);
                for (const auto& [u, v] : {std::pair{-w, -h}, {w, -h}, {w, h}, {-w, h}})
                    loop.push_back(Vector3(cx + c * u - s * v, 0, cz + s * u + c * v));
                break;
            }
            case 1:
                loop = rect(cx, cz, cx + w, cz + h);
                // Copies one of the corners to a place after the first. Beside its twin the copy
                // gives an edge of no length; elsewhere it makes the loop double back or cross.
                loop.insert(loop.begin() + 1 + int(rng() % 3), loop[rng() % 4]);
                loop.push_back(loop.front());
                break;
            case 2:
            case 3: {
                // The loop has 12 to 31 corners. When notched, every fifth one is pulled in to
                // half the radius, which breaks convexity; otherwise the loop stays convex.
                const int n = 12 + int(rng() % 20);
                const bool notched = rng() % 2 == 0;
                for (int k = 0; k < n; ++k) {
                    const float a = 6.2831853f * float(k) / float(n), r = notched && k % 5 == 0 ? w / 2 : w;
                    loop.push_back(Vector3(cx + r * std::cos(a), 0, cz + r * std::sin(a)));
                }
                break;
            }
            case 4:
                loop = rect(cx, cz, cx + w, cz + w);
                loop.insert(loop.end(), loop.begin(), loop.end());
                break;
            case 5: loop = {Vector3(cx, 0, cz), Vector3(cx + w, 0, cz)}; break;
            default: loop = rect(cx, cz, cx + w, cz + h); break;
            }
            // Reversing flips the sign of the turns, and the convexity verdict must not depend on
            // it.
            if (rng() % 2) std::reverse(loop.begin(), loop.end());
            in.panels.push_back(std::move(loop));
        }
        const std::vector<MultiLine> made = Plate::buildRegionPieces(in);
        ASSERT_EQ(describe(made), describe(piecesCopiedIn(in))) << "round " << round;
        pieces += made.size();
    }
    EXPECT_GT(pieces, 400u);
}

}  // namespace
}  // namespace zel
