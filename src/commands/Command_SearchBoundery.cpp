/*
 * Finds the closed regions in plan around given seed points, using the edges of the members on the
 * current floor. A run starts in onInput(), which switches point capture and ortho off; a click
 * then searches from the cursor, and end() puts the switches back. searchBoundaries() does not
 * depend on the step: it merges and lengthens the edges in view, builds an arrangement from them
 * and takes the face that holds each seed. Seeds inside a member or an already found region are
 * passed over, with BoxIndex narrowing down the candidates.
 */
#include "commands/Command_SearchBoundery.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <set>
#include <unordered_map>

#include "command/CommandHost.h"
#include "command/CommandManager.h"
#include "commands/DrawingFloor.h"
#include "floor/FloorLayer.h"
#include "foundation/LogBase.h"
#include "geometry/OutlineCleanup.h"
#include "geometry/PlaneClassification.h"
#include "geometry/cgal/SegmentArrangement.h"
#include "model/BaseObject.h"
#include "recognition/SearchResult.h"
#include "recognition/SegmentProcessor.h"
#include "vorn/core/Quaternion.h"

namespace zel {

namespace {

constexpr uint32_t kBoundaryPointCapture = 0x400, kBoundaryOrtho = 0x800;
constexpr double kMergeAngle = 0.008726535;  // half a degree
constexpr double kMergeDistance = 0.001;
// Added at each end of a line, so two ends that face each other can close a gap of up to 0.04.
constexpr float kLengthening = 0.02f;
constexpr float kCollinearTolerance = 4e-5f;

bool isBoundaryRecordKind(int32_t kind)
{
    return kind == 1 || kind == 2 || kind == 3 || kind == 4 || kind == 8;
}

// The record an object of the floor stands for: its own, or for a wall part or slab panel the
// one of its owner.
SearchResult* boundaryRecordOf(const BaseObject& object)
{
    if (SearchResult* own = object.getSearchResult())
        return own;
    const uint32_t flag = object.getTypeFlag();
    // Parts of one owner lead to the same record here, so the caller has to sort out repeats. An
    // owner that is gone gives nullptr.
    if (flag == 0x1000 || flag == 0x100000)
        if (auto owner = object.getOwner().lock())
            return owner->getSearchResult();
    return nullptr;
}

void collectFloorObjects(const BaseObject& node, std::vector<const BaseObject*>& out)
{
    for (const auto& child : node.getChildren()) {
        // A removed child is skipped with its whole subtree.
        if (!child || child->isRemoved())
            continue;
        out.push_back(child.get());
        collectFloorObjects(*child, out);
    }
}

// Even-odd crossing test without tolerance: true only for points well inside, the quick answer
// for most seeds of a bay found already.
bool strictlyInside(const VORN::Vector2& p, const VORN::FastArray<VORN::Vector2>& polygon)
{
    bool inside = false;
    const size_t n = polygon.size();
    // j trails i by one, starting at the last point, so the closing edge is tested as well. For an
    // empty polygon the loop does not run, and the wrapped n - 1 is not used as an index.
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const VORN::Vector2& a = polygon[i];
        const VORN::Vector2& b = polygon[j];
        // The first test passes edges with one end above p.y and the other not, so the division by
        // b.y - a.y cannot be by 0. In a square from (0, 0) to (4, 4), the point (1, 1) has the
        // side x = 4 to its right and x = 0 to its left: one crossing, so inside.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

// Boxes in a grid of square cells: a point's cell lists the boxes that may hold it.
class BoxIndex {
public:
    struct Box {
        float minX, minY, maxX, maxY;
        bool holds(const VORN::Vector2& p) const { return p.x >= minX && p.x <= maxX && p.y >= minY && p.y <= maxY; }
    };
    template <class Points, class Plan>
    static Box boxOf(const Points& points, Plan plan)
    {
        // Starts inverted, so the first point sets all four sides. With no points minX stays above
        // maxX, which insert() takes as empty.
        Box b{FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX};
        for (const auto& p : points) {
            const VORN::Vector2 q = plan(p);
            b = {std::min(b.minX, q.x), std::min(b.minY, q.y), std::max(b.maxX, q.x), std::max(b.maxY, q.y)};
        }
        return b;
    }
    // The box grown by the margin within which the point tests count a point as on the edge.
    static Box grown(const Box& b) { return {b.minX - kMargin, b.minY - kMargin, b.maxX + kMargin, b.maxY + kMargin}; }
    // A box over more cells than this is listed apart and tested for every point.
    static constexpr int64_t kMostCells = 4096;

    void insert(const Box& box, size_t index)
    {
        if (box.minX > box.maxX)
            return;
        // A little margin, so that points on the edge within the tests' tolerance are listed.
        const int64_t x0 = cell(box.minX - kMargin), x1 = cell(box.maxX + kMargin);
        const int64_t y0 = cell(box.minY - kMargin), y1 = cell(box.maxY + kMargin);
        // A box of 100 by 50 from the origin covers 102 x 52 = 5304 cells with the margin and goes
        // to large_; one of 10 by 10 covers 144 and is entered in each of them.
        if ((x1 - x0 + 1) * (y1 - y0 + 1) > kMostCells) {
            large_.push_back(index);
            return;
        }
        for (int64_t x = x0; x <= x1; ++x)
            for (int64_t y = y0; y <= y1; ++y)
                cells_[key(x, y)].push_back(index);
    }
    // The boxes that may hold the point, in insertion order.
    const std::vector<size_t>& at(const VORN::Vector2& p)
    {
        const auto found = cells_.find(key(cell(p.x), cell(p.y)));
        // With no large boxes the cell's own list is returned, and large_ serves as the empty
        // list. The reference is good until the next at() or insert().
        if (large_.empty())
            return found != cells_.end() ? found->second : large_;
        result_ = large_;
        if (found != cells_.end()) {
            result_.insert(result_.end(), found->second.begin(), found->second.end());
            // Callers hand in rising indices, so sorting restores insertion order across the two
            // lists. A box is in large_ or in cells, not both, so no index appears twice.
            std::sort(result_.begin(), result_.end());
        }
        return result_;
    }

private:
    static constexpr float kCell = 1.0f, kMargin = 0.001f;
    // A plain cast would put -0.3 and 0.3 both in cell 0; with floor, -0.3 falls in cell -1.
    static int64_t cell(float v) { return static_cast<int64_t>(std::floor(v / kCell)); }
    // x fills the high 32 bits and y the low ones; the cast through uint32_t keeps the sign of a
    // negative y out of the x half.
    static uint64_t key(int64_t x, int64_t y) { return (uint64_t(uint32_t(x)) << 32) | uint32_t(y); }
    std::unordered_map<uint64_t, std::vector<size_t>> cells_;
    std::vector<size_t> large_;
    std::vector<size_t> result_;
};

}  // namespace

Command_SearchBoundery::Command_SearchBoundery()
{
    keyword = "SearchBoundery";
    title = "搜索闭合区域(只针对当前屏幕中的构件搜索边界，忽略底图)";
    prompts = {"请选择点  "};
}

bool Command_SearchBoundery::phaseAllowsRun() const
{
    return drawingPhaseAllows(allowedPhases);
}

void Command_SearchBoundery::suspendSnapping()
{
    CommandHost* host = commandHost();
    if (!host)
        return;
    const uint32_t flags = host->snapFlags();
    savedPointCapture = (flags & kBoundaryPointCapture) != 0;
    savedOrtho = (flags & kBoundaryOrtho) != 0;
    snappingSuspended = true;
    if (savedPointCapture) {
        host->setSnapFlags(host->snapFlags() & ~kBoundaryPointCapture);
        if ((flags & 0x300) == 0)
            host->clearCaptureList();
        host->appendPrompt(std::string("  < 抓点 ： ") + "关闭 >  ");
    }
    if (savedOrtho) {
        // The flags are read again: the copy taken at the start may still hold the point capture
        // bit and would switch it back on.
        host->setSnapFlags(host->snapFlags() & ~kBoundaryOrtho);
        if ((flags & 0x300) == 0)
            host->clearCaptureList();
        host->appendPrompt(std::string("  < 正交 ： ") + "关 >  ");
    }
}

void Command_SearchBoundery::restoreSnapping()
{
    CommandHost* host = commandHost();
    if (!host || !snappingSuspended)
        return;
    // Cleared before the switches are set, so a second call changes nothing.
    snappingSuspended = false;
    const uint32_t flags = host->snapFlags();
    // A switch is touched when it differs from the remembered value; one already set back during
    // the run causes no message.
    if (((flags & kBoundaryPointCapture) != 0) != savedPointCapture) {
        host->setSnapFlags(savedPointCapture ? host->snapFlags() | kBoundaryPointCapture : host->snapFlags() & ~kBoundaryPointCapture);
        host->appendPrompt(savedPointCapture ? "  < 抓点 ： 开启 >  " : "  < 抓点 ： 关闭 >  ");
    }
    if (((flags & kBoundaryOrtho) != 0) != savedOrtho) {
        host->setSnapFlags(savedOrtho ? host->snapFlags() | kBoundaryOrtho : host->snapFlags() & ~kBoundaryOrtho);
        host->appendPrompt(savedOrtho ? "  < 正交 ： 开 >  " : "  < 正交 ： 关 >  ");
    }
}

void Command_SearchBoundery::onInput(const std::string& /*text*/)
{
    if (!phaseAllowsRun()) {
        cancel();
        return;
    }
    // -1 is the state before the first step. Input during a run must not suspend again, or the
    // switched-off state would be remembered as the user's own.
    if (step != -1)
        return;
    suspendSnapping();
    nextStep();
}

void Command_SearchBoundery::prepareStep()
{
    if (CommandHost* host = commandHost())
        host->enterPointPick();
}

void Command_SearchBoundery::onClick()
{
    if (step != 0)
        return;
    CommandHost* host = commandHost();
    const VORN::Vector3 cursor = host ? host->cursorPoint() : VORN::Vector3(0, 0, 0);
    searchBoundaries({VORN::Vector2(cursor.x, cursor.z)});
    // With nothing found the step stays at 0, ready for another click.
    if (!boundaries.empty())
        nextStep();
}

void Command_SearchBoundery::end(bool completed)
{
    restoreSnapping();
    Command_Base::end(completed);
}

void Command_SearchBoundery::searchBoundaries(const std::vector<VORN::Vector2>& seeds)
{
    // Cleared before the floor is looked up, so without a floor the results are empty and a count
    // of 0 is reported.
    boundaries.clear();
    searchedSegments.clear();
    FloorLayer* floor = currentFloorLayer();
    CommandHost* host = commandHost();
    if (floor) {
        // Records hold their outlines in the floor's frame; seeds and results are world plan points.
        const VORN::Vector3 origin = floor->getPosition();
        const VORN::Quaternion turn = floor->getOrientation();
        const VORN::Quaternion back = turn.Inverse();
        auto toWorld = [&](const VORN::Vector3& local) { return origin + turn * local; };

        std::vector<const BaseObject*> objects;
        collectFloorObjects(*floor, objects);
        std::set<const SearchResult*> visitedSet;
        std::vector<const SearchResult*> visited;
        SegmentProcessor segments;
        for (const BaseObject* object : objects) {
            const SearchResult* record = boundaryRecordOf(*object);
            // The insert stands last, so it runs for records that passed the other tests, and it
            // turns away a record already reached through another object.
            if (!record || record->hidden || !isBoundaryRecordKind(record->kind) || !visitedSet.insert(record).second)
                continue;
            visited.push_back(record);
            const auto& outline = record->outline();
            const size_t n = outline.size();
            for (size_t i = 0; i < n; ++i) {
                // The previous index wraps round: for i = 0 and n = 4 it is 3, which gives the
                // edge that closes the outline.
                const VORN::Vector3 a = toWorld(outline[(i + n - 1) % n]);
                const VORN::Vector3 b = toWorld(outline[i]);
                // One end in view is enough to keep an edge; without a host none is dropped.
                if (host && host->isOutsideView(a) && host->isOutsideView(b))
                    continue;
                segments.addSegment(a.x, a.z, b.x, b.z, 0);
            }
        }
        // Merging comes before the lengthening, so collinear pieces joined into one line are
        // extended at its outer ends and not at every joint.
        segments.mergeCollinearSegments(kMergeAngle, kMergeDistance);

        cgal::SegmentArrangement arrangement;
        for (const SegmentProcessor::Segment* line : segments.mergedLines) {
            // Lengthened at both ends, so that members that nearly meet close the bay.
            const double ux = line->length > 0 ? line->dirX : 0, uy = line->length > 0 ? line->dirY : 0;
            // An edge from x = 0 to 3 becomes -0.02 to 3.02. A line of length 0 has no direction
            // and keeps its ends.
            const std::array<double, 4> s{line->x0 - ux * kLengthening, line->y0 - uy * kLengthening,
                                          line->x1 + ux * kLengthening, line->y1 + uy * kLengthening};
            arrangement.insertSegment({s[0], s[1]}, {s[2], s[3]});
            searchedSegments.push_back(s);
        }

        // Boxes first, found through a grid of cells: most seeds lie in no member and in no
        // boundary found before them.
        BoxIndex recordIndex, foundIndex;
        // Index i means the same record in visited, recordBoxes and recordIndex. These boxes are
        // in the floor's frame and are asked with the local seed, while foundIndex holds world
        // plan boxes and is asked with the seed itself.
        std::vector<BoxIndex::Box> recordBoxes;
        for (size_t i = 0; i < visited.size(); ++i) {
            recordBoxes.push_back(BoxIndex::grown(
                BoxIndex::boxOf(visited[i]->outline(), [](const VORN::Vector3& p) { return VORN::Vector2(p.x, p.z); })));
            recordIndex.insert(recordBoxes.back(), i);
        }
        std::vector<VORN::FastArray<VORN::Vector2>> found;

        for (const VORN::Vector2& seed : seeds) {
            // The inverse of toWorld: with the floor at (10, 0, 5) and not turned, the seed (12,
            // 6) becomes (2, 1).
            const VORN::Vector3 local3 = back * (VORN::Vector3(seed.x, 0, seed.y) - origin);
            const VORN::Vector2 local(local3.x, local3.z);
            bool skipped = false;
            for (size_t i : recordIndex.at(local))
                if (recordBoxes[i].holds(local) && visited[i]->containsPoint(local)) {
                    skipped = true;
                    break;
                }
            // A seed in a region found earlier would give the same outline again. -1 is the one
            // result treated as outside, so a seed on the edge is skipped too.
            if (!skipped)
                for (size_t i : foundIndex.at(seed))
                    if (strictlyInside(seed, found[i]) || classifyPointToPolygon2D(seed, found[i]) != -1) {
                        skipped = true;
                        break;
                    }
            if (skipped)
                continue;
            const auto& loops = arrangement.faceLoopsAt({seed.x, seed.y});
            // With the default of 1, a face with one hole has two loops and is refused.
            if (loops.empty() || static_cast<int>(loops.size()) != requiredCycleCount)
                continue;
            // Each loop is copied, since the list is const here and the clean-up alters it. When
            // more than one cycle is asked for, every loop is handled as a boundary of its own.
            for (auto loop : loops) {
                // Lengthened ends that reach into the bay leave spikes in its loop.
                cgal::SegmentArrangement::removeAntennas(loop);
                VORN::FastArray<VORN::Vector2> points;
                for (const auto& p : loop)
                    points.push_back(VORN::Vector2(static_cast<float>(p.x), static_cast<float>(p.y)));
                // Cutting off a spike can leave a point in the middle of a straight side, so this
                // comes second. The size test then counts real corners, and a triangle is refused.
                removeCollinearPoints2D(points, kCollinearTolerance);
                if (points.size() < 4)
                    continue;
                // found.size() is the index the polygon is about to get. The copy into boundaries
                // has to precede the move, which empties points.
                foundIndex.insert(BoxIndex::boxOf(points, [](const VORN::Vector2& p) { return p; }), found.size());
                boundaries.emplace_back(points.begin(), points.end());
                found.push_back(std::move(points));
            }
        }
    }
    const std::string count = std::to_string(boundaries.size());
    if (boundaries.empty())
        consolePrint("共搜索到 " + count + " 个符合要求的边界" + "，请重新尝试", kConsoleError, kConsoleBlack);
    else
        consolePrint("共搜索到 " + count + " 个符合要求的边界", kConsoleHint, kConsoleBlack);
}

}  // namespace zel
