// Wall lines of a floor layer drawn from an outline and split where they pass through
// recognised columns and walls, and the removal of the beam under a new wall.
#include "floor/FloorLayer.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "beam/Beam2.h"
#include "geometry/GroundPlaneRelations.h"
#include "geometry/MultiLine.h"
#include "geometry/PlaneClassification.h"
#include "model/CreateUndo2.h"
#include "model/ObjectFactory.h"
#include "model/ObjectRefresh.h"
#include "model/Shape3D.h"
#include "model/UndoRecords.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "wall/Wall2D.h"

namespace zel {

// ---- Wall lines ---------------------------------------------------------------------------------

namespace {

// A plan segment with the bits of where it came from (1 existing wall line, 2 drawn outline).
struct OriginSegment {
    // Plan coordinates: the Vector2's y holds the world z, as addOutlineSegments fills it and
    // drawWallLines reads it back.
    VORN::Vector2 a, b;
    // Merging can turn this into 3, a drawn segment joined with an existing line. drawWallLines
    // skips 1, builds new walls for 2 and tries to move existing lines for 3.
    int origin = 0;
};

// Plan cross product. With a unit vector first it is the signed distance of the second vector's
// tip from the line along the first, which the offset test below relies on.
double cross(double ax, double ay, double bx, double by)
{
    return ax * by - ay * bx;
}

// Joins collinear segments that overlap or meet into one, the origin bits ORed, until no pair
// joins. Angle tolerance in radians (either direction), distance tolerance in metres.
std::vector<OriginSegment> mergeCollinearSegments(std::vector<OriginSegment> segments, double angleTolerance,
                                                  double distanceTolerance)
{
    // Each join restarts the scan from the first pair, because a segment that has grown may now
    // reach one it missed before. Every join also erases a segment, so the loop ends.
    bool joined = true;
    while (joined) {
        joined = false;
        for (size_t i = 0; i < segments.size() && !joined; ++i) {
            for (size_t j = i + 1; j < segments.size() && !joined; ++j) {
                OriginSegment& s = segments[i];
                const OriginSegment& t = segments[j];
                const double sx = double(s.b.x) - s.a.x, sy = double(s.b.y) - s.a.y;
                const double tx = double(t.b.x) - t.a.x, ty = double(t.b.y) - t.a.y;
                const double sl = std::hypot(sx, sy), tl = std::hypot(tx, ty);
                // A segment of no length has no direction and would divide by zero below; it is
                // left in the list unjoined.
                if (sl <= 0 || tl <= 0)
                    continue;
                // The absolute value makes opposite directions count as parallel. The cap at 1.0
                // below keeps a rounding excess from turning asin into NaN.
                const double sine = std::fabs(cross(sx, sy, tx, ty)) / (sl * tl);
                if (std::asin(std::min(1.0, sine)) > angleTolerance)
                    continue;
                // Both ends of t on the line of s.
                const double ux = sx / sl, uy = sy / sl;
                auto offset = [&](const VORN::Vector2& p) {
                    return std::fabs(cross(ux, uy, double(p.x) - s.a.x, double(p.y) - s.a.y));
                };
                if (offset(t.a) > distanceTolerance || offset(t.b) > distanceTolerance)
                    continue;
                // Position along s measured from s.a, so s itself covers 0 to sl.
                auto along = [&](const VORN::Vector2& p) { return (double(p.x) - s.a.x) * ux + (double(p.y) - s.a.y) * uy; };
                // t may run against s, so its two positions are put in order first.
                const double t0 = std::min(along(t.a), along(t.b)), t1 = std::max(along(t.a), along(t.b));
                // Gaps up to the tolerance still join. Example: s from (0,0) to (4,0) and t from
                // (6,0) to (3,0) give t0 = 3, t1 = 6, lo = 0, hi = 6, so s becomes (0,0) to (6,0)
                // and keeps its direction.
                if (t0 > sl + distanceTolerance || t1 < -distanceTolerance)
                    continue;
                const double lo = std::min(0.0, t0), hi = std::max(sl, t1);
                const VORN::Vector2 start(float(s.a.x + ux * lo), float(s.a.y + uy * lo));
                const VORN::Vector2 end(float(s.a.x + ux * hi), float(s.a.y + uy * hi));
                // An end that did not grow keeps its exact coordinates instead of recomputed ones.
                // Both new ends are worked out before s.a changes, since each is measured from it.
                s.a = lo == 0.0 ? s.a : start;
                s.b = hi == sl ? s.b : end;
                s.origin |= t.origin;
                // Since j is greater than i, s stays in place, but t no longer refers to the
                // joined segment. The joined flag ends both loops before t is used again.
                segments.erase(segments.begin() + std::ptrdiff_t(j));
                joined = true;
            }
        }
    }
    return segments;
}

void addOutlineSegments(const MultiLine& outline, int origin, std::vector<OriginSegment>& out)
{
    for (const SingleLine& line : outline.lines) {
        const size_t n = line.vertices.size();
        if (n < 2)
            continue;
        // A closed line has one more edge, from the last vertex back to the first: four vertices
        // give 4 edges closed and 3 open.
        const size_t edges = line.closed ? n : n - 1;
        for (size_t k = 0; k < edges; ++k) {
            const auto& p = line.vertices[k];
            const auto& q = line.vertices[(k + 1) % n];
            // Heights are ignored, so an edge that only rises has no plan length and is dropped
            // like a repeated vertex.
            if (p.x == q.x && p.z == q.z)
                continue;
            out.push_back({{p.x, p.z}, {q.x, q.z}, origin});
        }
    }
}

std::vector<std::shared_ptr<Wall2D>> liveWallLines(const BaseObject& floor)
{
    std::vector<std::shared_ptr<Wall2D>> out;
    for (const auto& child : floor.getChildren())
        if (child && child->getTypeFlag() == Wall2D::kTypeFlag && !child->isRemoved())
            if (auto wall = std::dynamic_pointer_cast<Wall2D>(child))
                out.push_back(wall);
    return out;
}

}  // namespace

std::shared_ptr<Wall2D> FloorLayer::createWallLine(const VORN::Vector3& start, const VORN::Vector3& end, int32_t kind)
{
    // The result of the factory is used only if it really is a Wall2D; otherwise the wall is made
    // directly.
    auto wall = std::dynamic_pointer_cast<Wall2D>(makeObjectByType(Wall2D::kTypeFlag));
    if (!wall)
        wall = makeObject<Wall2D>();
    addChild(wall);
    if (!wall->outline) {
        wall->outline = std::make_shared<MultiLine>();
        // The wall must be listening before notifyListeners below, or it would not hear of its new
        // points.
        wall->outline->addListener(wall.get());
    }
    wall->outline->addPoint(start, 0);
    wall->outline->addPoint(end, 0);
    wall->outline->notifyListeners();
    wall->setWallKind(kind);
    wall->markRenderDataDirty();
    return wall;
}

// Moves existing lines onto the pieces they touch and returns the pieces no line took, for which
// the caller makes walls. Only lines of kind 1 are candidates. The moved set belongs to the caller
// and must last over all calls of one edit.
std::vector<std::pair<VORN::Vector2, VORN::Vector2>> FloorLayer::filterPiecesOnWallLines(
    const std::vector<std::pair<VORN::Vector2, VORN::Vector2>>& pieces,
    const std::vector<std::shared_ptr<Wall2D>>& wallLines, std::set<const Wall2D*>& moved)
{
    std::vector<std::pair<VORN::Vector2, VORN::Vector2>> kept;
    for (const auto& [a, b] : pieces) {
        bool taken = false;
        for (const auto& wall : wallLines) {
            // A line moved onto one piece is not moved again: the next piece that touches it
            // (its former place) would otherwise take it away from the first.
            if (wall->wallKind != 1 || !wall->outline || wall->outline->lines.empty() || moved.count(wall.get()))
                continue;
            auto& vertices = wall->outline->lines.front().vertices;
            if (vertices.size() < 2)
                continue;
            const float tolerance = kPointTolerance;
            const int c0 = classifyPointToSegment2D(planXZ(vertices[0].position()), a, b, &tolerance);
            const int c1 = classifyPointToSegment2D(planXZ(vertices[1].position()), a, b, &tolerance);
            if (c0 == 0 || c1 == 0) {
                // The new piece extends this wall line: move the line onto it.
                vertices[0].x = a.x;
                // Plan y goes back to z; the vertex heights stay as they were.
                vertices[0].z = a.y;
                vertices[1].x = b.x;
                vertices[1].z = b.y;
                wall->outline->notifyListeners();
                wall->markRenderDataDirty();
                moved.insert(wall.get());
                taken = true;
                break;
            }
        }
        if (!taken)
            kept.push_back({a, b});
    }
    return kept;
}

void FloorLayer::drawWallLines(UndoBase*& chain, const Shape3D* drawn, bool outerWall, const float* thickness)
{
    if (!drawn || !drawn->outline || drawn->outline->lines.empty())
        return;

    // The floor must be held by a shared pointer. The undo actions capture this one, so the floor
    // stays alive as long as they do.
    std::shared_ptr<FloorLayer> self = std::static_pointer_cast<FloorLayer>(shared_from_this());
    // Without a chain from the caller this record becomes the chain; otherwise it is added as a
    // child, so the whole edit hangs on one chain.
    UndoBase* refresh = FillValueUndo2::create([self] { queueRefreshRecursive(self.get()); }, !chain);
    if (!chain)
        chain = refresh;
    else if (refresh)
        chain->addChild(refresh);
    if (refresh) {
        // The wall lines as they are before the edit.
        refresh->addChild(ModifyUndo2<std::string>::make([self] { return self->wallLinesState(); },
                                                         [self](const std::string& s) { self->setWallLinesState(s); },
                                                         std::string()));
    }

    // Taken before any wall is made, so walls created in the loop below are never candidates for
    // moving.
    const auto before = liveWallLines(*this);
    std::vector<OriginSegment> segments;
    for (const auto& wall : before)
        if (wall->outline)
            addOutlineSegments(*wall->outline, 1, segments);
    addOutlineSegments(*drawn->outline, 2, segments);
    // Half a degree and one millimetre.
    segments = mergeCollinearSegments(std::move(segments), 0.008726535, 0.001);

    std::vector<VORN::FastArray<VORN::Vector3>> obstacles;
    if (search)
        for (int kind : {1, 2, 8}) {
            auto it = search->results.find(kind);
            if (it == search->results.end())
                continue;
            for (const auto& result : it->second)
                if (result)
                    obstacles.push_back(result->recognisedOutline);
        }

    std::set<const Wall2D*> moved;
    const int insideKind = outerWall ? 1 : 3;
    const int outsideKind = outerWall ? 0 : 2;
    for (const OriginSegment& s : segments) {
        // Existing lines that no drawn segment joined stay as they are.
        if (s.origin == 1)
            continue;
        std::vector<VORN::Vector2> points;
        // Flat lists of index pairs into points: entries 0 and 1 are the first piece, 2 and 3 the
        // second.
        std::vector<int> outsideIndices, insideIndices;
        splitSegmentByPolygonsXZ(s.a, s.b, obstacles, points, outsideIndices, insideIndices);
        // The split tests each piece against the outline it ends on only, which misjudges pieces
        // where outlines overlap (a wall running into a column). Each piece is judged again
        // against every outline, and neighbouring pieces of the same side are joined.
        std::vector<std::pair<int, int>> order;
        for (const auto* list : {&outsideIndices, &insideIndices})
            for (size_t k = 0; k + 1 < list->size(); k += 2)
                order.push_back({(*list)[k], (*list)[k + 1]});
        // Sorting by start index mixes both lists into one run along the segment, which the
        // joining of neighbours below depends on.
        std::sort(order.begin(), order.end());
        std::vector<std::pair<VORN::Vector2, VORN::Vector2>> inside, outside;
        int lastSide = -1;
        for (const auto& [from, to] : order) {
            const VORN::Vector2 a = points[size_t(from)], b = points[size_t(to)];
            // The middle decides the side, because the ends of a piece can lie on an outline,
            // where the test would also accept them.
            const VORN::Vector2 mid = (a + b) * 0.5f;
            bool in = false;
            for (const auto& obstacle : obstacles)
                if (pointInPolygon2D(mid, obstacle, 1) >= 0) {
                    in = true;
                    break;
                }
            auto& list = in ? inside : outside;
            // Pieces judged out, in, in, out give two outside entries and one inside entry, whose
            // end is pushed to the end of the third piece.
            if (lastSide == int(in) && !list.empty())
                list.back().second = b;
            else
                list.push_back({a, b});
            lastSide = int(in);
        }
        auto piecesOf = [&](const std::vector<std::pair<VORN::Vector2, VORN::Vector2>>& pieces) {
            // A purely drawn segment touches no existing line, so all its pieces become new walls.
            return s.origin == 2 ? pieces : filterPiecesOnWallLines(pieces, before, moved);
        };
        auto make = [&](const std::vector<std::pair<VORN::Vector2, VORN::Vector2>>& pieces, int kind) {
            for (const auto& [a, b] : pieces) {
                auto wall = createWallLine({a.x, 0, a.y}, {b.x, 0, b.y}, kind);
                if (thickness)
                    wall->thickness = *thickness;
            }
        };
        // Inside pieces get the first choice of existing lines. Both sides are filtered before any
        // wall is made.
        const auto in = piecesOf(inside);
        const auto out = piecesOf(outside);
        make(in, insideKind);
        make(out, outsideKind);
    }
}

// ---- Beam under a wall ----------------------------------------------------------------------------

void FloorLayer::removeBeamUnderPoint(UndoBase*& chain, const VORN::Vector3& p, const VORN::Vector3& q, bool undo)
{
    // Middle of the wall in plan: p at x 0, z 2 and q at x 4, z 2 give (2, 2).
    const VORN::Vector2 m((p.x + q.x) * 0.5f, (p.z + q.z) * 0.5f);
    std::shared_ptr<BaseObject> beam;
    for (const auto& child : getChildren()) {
        if (!child || child->getTypeFlag() != Beam2::kTypeFlag || child->isRemoved())
            continue;
        const SearchResult* result = child->getSearchResult();
        // A beam without a search result has no outline to test and is never picked. A point on
        // the boundary counts as under the wall, and the first match ends the search.
        if (result && pointInPolygon2D(m, result->outline(), 1, &kPointTolerance) >= 0) {
            beam = child;
            break;
        }
    }
    if (!beam)
        return;
    if (undo) {
        // Held by the undo action itself, so marking does not go through the floor.
        std::shared_ptr<BPCSearch> store = search;
        UndoBase* mark = FillValueUndo2::create(
            [store] {
                if (store)
                    store->markDirty();
            },
            !chain);
        if (!chain)
            chain = mark;
        else if (mark)
            chain->addChild(mark);
        // The actions hold the beam weakly and do nothing once it is gone; the first one brings it
        // back, the second removes it again.
        std::weak_ptr<BaseObject> weak = beam;
        UndoBase* record = CreateUndo2::make(
            beam,
            [weak] {
                if (auto b = weak.lock())
                    b->setRemoved(false, true, false);
            },
            [weak] {
                if (auto b = weak.lock())
                    b->setRemoved(true, true, false);
            });
        // Reached without a chain only when the mark record could not be created; the beam record
        // then starts the chain itself.
        if (!chain)
            chain = pushIfAsked(record, true);
        else
            chain->addChild(record);
    }
    // Done with or without undo, by the same call as the redo action.
    beam->setRemoved(true, true, false);
    if (search)
        search->markDirty();
}

}  // namespace zel
