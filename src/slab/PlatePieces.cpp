// The region pieces: the parts of a slab region's reference outline that no panel covers, by
// an exact polygon set, with the production indent added to their long edges; and the
// quaternion form of the region record.
#include <array>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "geometry/MultiLine.h"
#include "geometry/OutlineCleanup.h"
#include "geometry/SingleLine.h"
#include "geometry/cgal/PolygonSetClip.h"
#include "recognition/SearchResult.h"
#include "render/SceneNodePool.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/plateSplitData.h"
#include "slab/subPlate.h"

namespace zel {

using VORN::Vector3;

namespace {

constexpr double kMinPieceArea = 0.025;
constexpr float kPocketFlank = 0.1f;
// atan2 of a positive turn with nothing ahead; minus it for a negative one.
const double kQuarterTurn = std::atan2(1.0, 0.0);

double ringArea(const cgal::RingD& ring)
{
    double sum = 0;
    for (size_t i = 0, n = ring.size(); i < n; ++i) {
        const cgal::PointD& a = ring[i];
        const cgal::PointD& b = ring[(i + 1) % n];
        sum += a.x * b.y - b.x * a.y;
    }
    return 0.5 * std::fabs(sum);
}

// Convex in the plan: every turn to the same side (straight runs allowed) and one full turn in
// all, so that a loop winding round more than once (a pentagram, a square walked twice) is not
// convex. The enclosing outline of a convex loop is the loop itself.
bool convexXZ(const std::vector<Vector3>& loop)
{
    // Edges of no length have no direction and are passed over. Panel loops are short: their
    // edges stay on the stack.
    std::array<std::pair<double, double>, 16> shortLoop;
    std::vector<std::pair<double, double>> longLoop;
    if (loop.size() > shortLoop.size())
        longLoop.resize(loop.size());
    std::pair<double, double>* const edges = longLoop.empty() ? shortLoop.data() : longLoop.data();
    size_t n = 0;
    for (size_t i = 0, count = loop.size(); i < count; ++i) {
        const Vector3& a = loop[i];
        const Vector3& b = loop[(i + 1) % count];
        const double dx = double(b.x) - a.x, dz = double(b.z) - a.z;
        if (dx != 0 || dz != 0)
            edges[n++] = {dx, dz};
    }
    int sign = 0;
    double total = 0;
    for (size_t i = 0; i < n; ++i) {
        const auto [ax, az] = edges[i];
        const auto [bx, bz] = edges[(i + 1) % n];
        const double turn = ax * bz - az * bx;
        const double ahead = ax * bx + az * bz;
        if (turn == 0) {
            // Straight on is allowed; turning back is not.
            if (ahead < 0)
                return false;
            continue;
        }
        const int s = turn > 0 ? 1 : -1;
        if (sign != 0 && s != sign)
            return false;
        sign = s;
        // A square corner turns a quarter turn, the value atan2 gives for it.
        total += ahead == 0 && !std::isnan(turn) ? (turn > 0 ? kQuarterTurn : -kQuarterTurn) : std::atan2(turn, ahead);
    }
    // With all turns to one side the total is a whole number of full turns.
    return sign != 0 && std::fabs(total) < 3 * std::numbers::pi;
}

// Fills a new (default) line with the ring as a closed loop.
void fillClosedLoop(SingleLine& loop, const cgal::RingD& ring)
{
    loop.vertices.reserve(ring.size());
    for (const cgal::PointD& p : ring)
        loop.vertices.push_back(SingleLine::Vertex(Vector3(float(p.x), 0, float(p.y)), 0));
    loop.closed = true;
}

}  // namespace

int32_t extendLongestEdge(SingleLine& loop, float indent, int32_t skip)
{
    const size_t n = loop.vertices.size();
    if (n < 2)
        return -1;
    int32_t best = -1;
    float longest = -1.0f;
    for (size_t i = 0; i < n; ++i) {
        if (int32_t(i) == skip)
            continue;
        const auto& to = loop.vertices[i];
        const auto& from = loop.vertices[i == 0 ? n - 1 : i - 1];
        const float length = Vector3(to.x - from.x, to.y - from.y, to.z - from.z).length();
        if (length > longest) {
            longest = length;
            best = int32_t(i);
        }
    }
    if (best < 0 || longest <= 0.0f)
        return best;
    auto& to = loop.vertices[size_t(best)];
    auto& from = loop.vertices[best == 0 ? n - 1 : size_t(best) - 1];
    const Vector3 d = Vector3(to.x - from.x, to.y - from.y, to.z - from.z) / longest;
    to.x += indent * d.x, to.y += indent * d.y, to.z += indent * d.z;
    from.x -= indent * d.x, from.y -= indent * d.y, from.z -= indent * d.z;
    return best;
}

Plate::PiecesInput Plate::piecesInput() const
{
    PiecesInput input;
    const std::shared_ptr<SearchResult> reference = searchResult.lock();
    if (!splitData || !reference)
        return input;
    for (const Vector3& q : reference->outline())
        input.reference.push_back(q);
    input.position = getPosition();
    input.orientation = getOrientation();
    input.indent = effectivePlateSetting()->productionWidthIndent;
    for (subPlate* panel : panels()) {
        std::vector<Vector3> loop;
        {
            std::lock_guard<VORN::LightweightMutex> guard(panel->lock);
            const MultiLine& shape = panel->activeOutline();
            if (shape.lines.empty())
                continue;
            for (const auto& v : shape.lines.front().vertices)
                loop.emplace_back(v.x, v.y, v.z);
        }
        const VORN::Quaternion turn = panel->getOrientation();
        const Vector3 at = panel->getPosition();
        for (Vector3& p : loop)
            p = turn * p + at;
        input.panels.push_back(std::move(loop));
    }
    return input;
}

std::vector<MultiLine> Plate::buildRegionPieces(const PiecesInput& input)
{
    std::vector<MultiLine> pieces;
    if (input.reference.size() < 3)
        return pieces;
    std::vector<cgal::ClipStep> steps;
    steps.reserve(input.panels.size() + 1);
    cgal::ClipStep region;
    region.ring.reserve(input.reference.size());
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
        cut.ring.reserve(panel.size());
        if (convexXZ(panel)) {
            for (const Vector3& p : panel)
                cut.ring.push_back({double(p.x), double(p.z)});
        } else {
            const VORN::FastArray<Vector3> points(panel.begin(), panel.end());
            for (const Vector3& p : enclosingOutlineXZ(points, kPocketFlank))
                cut.ring.push_back({double(p.x), double(p.z)});
        }
        steps.push_back(std::move(cut));
    }
    // A panel ring the set refuses is skipped by the sequence, so its area counts as uncovered.
    std::vector<cgal::PolygonWithHolesD> uncovered;
    cgal::runClipSteps(steps, uncovered);
    // The pieces are made in place: a region line list is copied, not moved.
    pieces.reserve(uncovered.size());
    for (const cgal::PolygonWithHolesD& polygon : uncovered) {
        // A sliver under the least area is no piece (its holes are smaller still).
        if (ringArea(polygon.outer) < kMinPieceArea)
            continue;
        MultiLine& piece = pieces.emplace_back();
        // The loops are made in place too, in room for every hole.
        piece.lines.reserve(1 + polygon.holes.size());
        SingleLine& outer = piece.lines.emplace_back();
        fillClosedLoop(outer, polygon.outer);
        const int32_t first = extendLongestEdge(outer, input.indent, -1);
        extendLongestEdge(outer, input.indent, first);
        for (const cgal::RingD& hole : polygon.holes)
            if (ringArea(hole) >= kMinPieceArea)
                fillClosedLoop(piece.lines.emplace_back(), hole);
    }
    return pieces;
}

std::vector<MultiLine> Plate::computeRegionPieces()
{
    // Only the application thread reads the model; it clears the flag before reading, so a
    // panel change made meanwhile asks for the next rebuild.
    if (onApplicationThread() && regionPiecesDirty.exchange(0)) {
        std::vector<MultiLine> built = buildRegionPieces(piecesInput());
        std::lock_guard<std::mutex> guard(regionPiecesMutex);
        regionPieces = std::move(built);
    }
    std::lock_guard<std::mutex> guard(regionPiecesMutex);
    return regionPieces;
}

void writeQuaternion(ArchiveWriter& writer, const VORN::Quaternion& q)
{
    writer.writeQuaternion(q);
}

bool readQuaternion(Loader& loader, VORN::Quaternion& q)
{
    float x, y, z, w;
    if (!loader.readFloat(x) || !loader.readFloat(y) || !loader.readFloat(z) || !loader.readFloat(w))
        return false;
    q.x = x, q.y = y, q.z = z, q.w = w;
    return true;
}

}  // namespace zel
