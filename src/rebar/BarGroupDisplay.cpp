/*
 * Turns the bars, plates and trusses of a bar group into tube arrays and hands them to the
 * renderables. RebarBatch::updateRenderData renews the arrays, then for each line pushes a run
 * record and appends points, frames and index pairs through appendTubeLine or appendPlateProfile.
 * Those two never touch the runs, so their callers must push runs covering exactly the points
 * appended, in the same order. The attach functions read the finished arrays, so they depend on a
 * build having run before them. A thread-local memo shares frames between equal lines of one
 * build, and updateLevelOfDetail changes the side count the tubes are made with.
 */
#include "rebar/BarGroupDisplay.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string_view>

#include "geometry/SingleLine.h"
#include "geometry/SweepFrames.h"
#include "rebar/AnchorPlate.h"
#include "model/ObjectRefresh.h"
#include "model/RenderablesShown.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/walkingReinforcement.h"
#include "render/CollisionData3.h"
#include "render/DynamicRenderable.h"
#include "vorn/core/VisibilityFlags.h"

namespace zel {

using VORN::Aabb;
using VORN::Matrix3;
using VORN::Vector3;

void BarDisplayArrays::renew()
{
    positions = std::make_shared<Vector3Array>();
    frames = std::make_shared<VORN::FastArray<Matrix3>>();
    runs = std::make_shared<VORN::FastArray<BarRunRecord>>();
    segmentIndices = std::make_shared<IndexArray>();
    pickIndices = std::make_shared<IndexArray>();
    endIndices = std::make_shared<IndexArray>();
}

// Picks the sides from the ratio of radius to distance, so a thick bar far off and a thin bar
// close by get the same count. Example: radius 0.005 at distance 0.1 gives 0.05, hence 16 sides;
// at distance 1 it gives 0.005, hence 6. A distance of zero with a positive radius is infinite and
// falls through to 26.
int32_t tubeSegmentsFor(float radius, float distance)
{
    const float q = radius / distance;
    // Written as a negated comparison so that an undefined ratio (0 / 0) lands here as well; a
    // plain q <= 0 test would let it through.
    if (!(q > 0.0f)) return 26;  // zero, negative, undefined
    if (q <= 0.01f) return 6;
    if (q <= 0.025f) return 8;
    if (q <= 0.04f) return 12;
    if (q <= 0.06f) return 16;
    if (q <= 0.09f) return 20;
    if (q <= 0.13f) return 24;
    return 26;
}

// Example: 16 sides give the sum 6 + ... + 15 = 105, so the word is 16 << 24 | 105 << 8 =
// 0x10006900. For 6 sides or fewer the sum is 0. Different counts within 0-255 give different
// words, which lets updateTessellationParameter detect a change by comparing words.
int32_t tubeTessellationWord(int32_t sides)
{
    int32_t sum = 0;
    for (int32_t k = 6; k < sides; ++k) sum += k;
    return int32_t((uint32_t(sides & 0xFF) << 24) | (uint32_t(sum & 0xFFFF) << 8));
}

namespace {

void pushPair(IndexArray& list, int32_t a, int32_t b)
{
    list.push_back(a);
    list.push_back(b);
}

// Frames of a tube along the points, one per point, scaled by the per-point radii. A line of a
// single point gets a plain frame of its radius so the arrays stay in step.
bool tubeFrames(const std::vector<Vector3>& points, bool closed, const std::vector<float>& radii,
                std::vector<Matrix3>& frames)
{
    // The radii are passed along so the frames come back already scaled. When no frames can be
    // computed the array is replaced by unturned ones, one per point, and the line counts as not
    // folded whatever the flag says.
    const auto [ok, folded] = computeSweepFrames(points, closed, frames, &radii);
    if (!ok) {
        frames.assign(points.size(), Matrix3());
        for (size_t i = 0; i < points.size(); ++i) frames[i] = Matrix3() * radii[i];
    }
    return ok && folded;
}

void extentOf(const std::vector<Vector3>& points, Vector3& lo, Vector3& hi)
{
    lo = hi = points.front();
    for (const Vector3& p : points) {
        lo.makeFloor(p);
        hi.makeCeil(p);
    }
}

// A hash of the bytes of the points, the radius and the closure.
uint64_t lineKey(const std::vector<Vector3>& points, bool closed, float radius)
{
    const std::string_view bytes(reinterpret_cast<const char*>(points.data()), points.size() * sizeof(Vector3));
    uint32_t r = 0;
    std::memcpy(&r, &radius, sizeof r);
    return uint64_t(std::hash<std::string_view>{}(bytes)) ^ (uint64_t(r) * 0x9E3779B97F4A7C15ull) ^ (closed ? 1u : 0u);
}

// Whether framing the points writes every frame: the frames start from the first step of the
// path (the closing one of a closed path included) no shorter than kSweepShortestStepSquared,
// and a path without one leaves the frames array as the line before left it.
bool framesAllWritten(const std::vector<Vector3>& points, bool closed)
{
    const size_t n = points.size();
    if (n < 2) return true;
    for (size_t i = 0; i < n; ++i) {
        // The first point has no step before it: a closed path takes the closing step there, an
        // open one its first step, which the next round then tests again.
        const Vector3 in = i > 0 ? points[i] - points[i - 1] : closed ? points[0] - points[n - 1] : points[1] - points[0];
        // The negated test lets a step with an undefined length count as long enough.
        if (!(in.squaredLength() < kSweepShortestStepSquared)) return true;
    }
    return false;
}

// Compares bytes and not values: 0.0 and -0.0 differ, which costs at most a second entry, while
// identical NaN bytes match. The empty case is split off because data() of an empty vector may be
// null, which memcmp must not be given.
bool sameBytes(const std::vector<Vector3>& a, const std::vector<Vector3>& b)
{
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(Vector3)) == 0);
}

}  // namespace

const TubeFrameMemo::Entry& TubeFrameMemo::framesFor(const std::vector<Vector3>& points, bool closed, float radius)
{
    const uint64_t key = lineKey(points, closed, radius);
    for (auto [at, end] = byKey.equal_range(key); at != end; ++at) {
        const Entry& e = *at->second;
        if (e.closed == closed && std::memcmp(&e.radius, &radius, sizeof radius) == 0 && sameBytes(e.points, points))
            return e;
    }
    // A deque keeps its elements in place when it grows at the end, so the pointers stored in
    // byKey and the references returned earlier stay valid; a vector would move them.
    Entry& e = entries.emplace_back();
    e.points = points;
    e.radius = radius;
    e.closed = closed;
    const std::vector<float> radii(points.size(), radius);
    e.folded = tubeFrames(points, closed, radii, e.frames);
    // The entry is indexed last, once its frames are complete, so a lookup can't find one whose
    // framing threw halfway.
    byKey.emplace(key, &e);
    return e;
}

// Example: an open line of 3 points appended when 10 positions exist adds segment pairs (10, 11),
// (11, 12), (12, 12), pick pairs (10, 11), (11, 12) and the end pair (10, 12). Closed, it adds
// (12, 10) to both the segment and the pick list and no end pair. Either way the segment list
// grows by one pair per point.
bool appendTubeLine(BarDisplayArrays& arrays, const SingleLine& line, float r, const Vector3& offset, Aabb& box,
                    TubeFrameMemo* memo)
{
    if (line.vertices.empty()) return false;
    // The arc caches have to be filled before the points are read. They belong to the line, hence
    // the cast on a line that is otherwise only read.
    const_cast<SingleLine&>(line).buildArcCaches();
    // A group draws many short lines one after another: the per-line scratch arrays keep their
    // storage between lines (and groups) of the same thread instead of being allocated each time.
    thread_local std::vector<Vector3> points;
    thread_local std::vector<float> radii;
    thread_local std::vector<Matrix3> frames;
    points = line.getTessellatedPoints(-1);
    bool folded = false;
    // A line whose framing would leave the scratch frames untouched must not go through the memo:
    // its result depends on the line drawn before it, not on its own data.
    if (memo && framesAllWritten(points, line.closed)) {
        // The scratch array is left as framing the line would leave it.
        const TubeFrameMemo::Entry& e = memo->framesFor(points, line.closed, r);
        folded = e.folded;
        frames = e.frames;
    } else {
        radii.assign(points.size(), r);
        folded = tubeFrames(points, line.closed, radii, frames);
    }
    arrays.frames->append(frames.begin(), frames.end());

    // Taken before the points go in, since the indices count from the start of the shared position
    // array and not from the start of the line.
    const auto first = int32_t(arrays.positions->size());
    for (size_t i = 0; i < points.size(); ++i) {
        arrays.positions->push_back(points[i] + offset);
        if (i > 0) {
            const int32_t cur = first + int32_t(i);
            pushPair(*arrays.segmentIndices, cur - 1, cur);
            pushPair(*arrays.pickIndices, cur - 1, cur);
        }
    }
    const int32_t last = first + int32_t(points.size()) - 1;
    if (line.closed) {
        pushPair(*arrays.segmentIndices, last, first);
        pushPair(*arrays.pickIndices, last, first);
    } else {
        pushPair(*arrays.segmentIndices, last, last);
        pushPair(*arrays.endIndices, first, last);
    }
    Vector3 lo, hi;
    extentOf(points, lo, hi);
    // The half size grows by the tube radius on every axis, so the box holds the tube and not just
    // its centre line. The extent is taken from the unmoved points, so the offset is added to the
    // centre.
    const Vector3 half = (hi - lo) * 0.5f + Vector3(r, r, r);
    box.merge(Aabb((lo + hi) * 0.5f + offset, half));
    return folded;
}

// Appends one point per profile vertex without tessellating arcs, because the arc value serves as
// the tube radius at that vertex. Runs are left to the caller; RebarBatch pushes one run of a
// single point per vertex to match.
void appendPlateProfile(BarDisplayArrays& arrays, AnchorPlate* plate, float& maxRadius, Aabb& box)
{
    if (!plate || plate->removed) return;
    const MultiLine* profile = plate->getShapeRecord();
    if (!profile) return;
    const float outer = plate->getOuterRadius();
    maxRadius = std::max({maxRadius, outer, 0.005f});
    Matrix3 turn;
    plate->orientation.ToRotationMatrix(turn);
    bool any = false;
    Vector3 lo, hi;
    for (const SingleLine& line : profile->lines) {
        if (line.vertices.empty()) continue;
        std::vector<Vector3> points;
        std::vector<float> radii;
        for (const auto& v : line.vertices) {
            points.push_back(v.position());
            radii.push_back(v.arcValue);
        }
        std::vector<Matrix3> frames;
        tubeFrames(points, line.closed, radii, frames);
        // The frames were made in the plate's own axes, so they need the same turn as the points;
        // the plate's position has no effect on them.
        for (const Matrix3& f : frames) arrays.frames->push_back(turn * f);
        const auto first = int32_t(arrays.positions->size());
        for (size_t i = 0; i < points.size(); ++i) {
            const Vector3 p = plate->orientation * points[i] + plate->position;
            if (!any) lo = hi = p;
            any = true;
            lo.makeFloor(p);
            hi.makeCeil(p);
            arrays.positions->push_back(p);
            if (i > 0) {
                const int32_t cur = first + int32_t(i);
                pushPair(*arrays.segmentIndices, cur - 1, cur);
                pushPair(*arrays.pickIndices, cur - 1, cur);
            }
        }
        // The closed flag reaches only the frames. A closed profile line gets the same (last,
        // last) and end pair as an open one, with no segment back to its first point.
        const int32_t last = first + int32_t(points.size()) - 1;
        pushPair(*arrays.segmentIndices, last, last);
        pushPair(*arrays.endIndices, first, last);
    }
    if (any) {
        const Vector3 grow(outer, outer, outer);
        box.merge(Aabb::newFromExtents(lo - grow, hi + grow));
    }
}

namespace {

// The renderer's frame: the two radius vectors across the axis, then the axis.
std::vector<BarFrame> barFramesOf(const BarDisplayArrays& arrays)
{
    std::vector<BarFrame> frames(arrays.frames->size());
    for (size_t i = 0; i < frames.size(); ++i) {
        const Matrix3& m = (*arrays.frames)[i];
        const Vector3 u = m * Vector3::UNIT_X, v = m * Vector3::UNIT_Y, w = m * Vector3::UNIT_Z;
        frames[i] = BarFrame{{u.x, u.y, u.z, v.x, v.y, v.z, w.x, w.y, w.z}};
    }
    return frames;
}

std::vector<BarRun> barRunsOf(const BarDisplayArrays& arrays)
{
    std::vector<BarRun> runs;
    runs.reserve(arrays.runs->size());
    for (const BarRunRecord& r : *arrays.runs) runs.push_back({r.pointCount, r.style, 0});
    return runs;
}

// Each position needs a frame, so arrays with fewer frames than positions are refused along with
// empty ones.
bool drawable(const BarDisplayArrays& arrays)
{
    return !arrays.empty() && arrays.frames && arrays.frames->size() >= arrays.positions->size();
}

}  // namespace

bool setTubesOn(DynamicRenderable& renderable, const BarDisplayArrays& arrays, int32_t tessellationWord,
                const Aabb& box, bool firstPair)
{
    if (!drawable(arrays)) {
        renderable.clearGeometry();
        return false;
    }
    const std::vector<BarFrame> frames = barFramesOf(arrays);
    const std::vector<BarRun> runs = barRunsOf(arrays);
    // The renderer builds its caps from the joints; the (last, last) pairs that close open runs
    // would only give it empty segments.
    const IndexArray& source = firstPair ? *arrays.segmentIndices : *arrays.pickIndices;
    IndexArray segments;
    segments.reserve(source.size());
    // Dropping the pairs of equal indices also means that a line of a single point contributes no
    // segment.
    for (size_t k = 0; k + 1 < source.size(); k += 2)
        if (source[k] != source[k + 1]) pushPair(segments, source[k], source[k + 1]);
    return renderable.setBarTubes(*arrays.positions, frames, runs, segments, *arrays.endIndices,
                                  uint32_t(tessellationWord), box, 1);
}


// ---- bar group ---------------------------------------------------------------------------------

namespace {

bool contains(const std::vector<int32_t>& list, int32_t value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

// Returns the number of profile vertices and adds the non-empty profile lines to the caller's
// running count. A missing or removed plate, or one without a profile, counts as zero, as it does
// when drawn.
size_t profilePoints(AnchorPlate* plate, size_t& lines)
{
    if (!plate || plate->removed) return 0;
    const MultiLine* profile = plate->getShapeRecord();
    if (!profile) return 0;
    size_t n = 0;
    for (const SingleLine& line : profile->lines) {
        n += line.vertices.size();
        lines += line.vertices.empty() ? 0 : 1;
    }
    return n;
}

// The result becomes the point count of the line's run, so it has to equal the number of points
// appendTubeLine adds; both therefore tessellate with the same argument, -1.
size_t linePoints(SingleLine& line)
{
    line.buildArcCaches();
    return size_t(line.getTessellatedPointCount(-1));
}

// The frame memo of the group build under way on this thread, for its bar lines.
thread_local TubeFrameMemo* buildMemo = nullptr;

// Makes a memo current for the length of a scope and then puts back the previous one, so a build
// nested inside another on the same thread can't leave a dangling pointer, even when it ends by an
// exception.
class MemoScope {
public:
    explicit MemoScope(TubeFrameMemo& memo) : outer(buildMemo) { buildMemo = &memo; }
    ~MemoScope() { buildMemo = outer; }
    MemoScope(const MemoScope&) = delete;
    MemoScope& operator=(const MemoScope&) = delete;

private:
    TubeFrameMemo* outer;
};

}  // namespace

// Active wins over highlighted, and highlighted over selected; a clash or a fold adds 4 on top.
// Example: a selected line of a clashing bar gives 256 + 3 + 4 = 263. With bit 0x8 of colourFlags
// set, every line gets the plain 256 and clashes don't show either.
int32_t RebarBatch::barLineStyle(const RebarData& bar, int32_t line, bool folded) const
{
    if (colourFlags & 0x8) return kBarStyleBase;
    int32_t style = kBarStyleBase;
    if (line == bar.activeLine)
        style += 1;
    else if (contains(bar.highlightedLines(), line))
        style += 2;
    else if (contains(bar.selectedLines(), line))
        style += 3;
    if (!bar.clashEntries.empty() || folded) style += 4;
    return style;
}

void RebarBatch::updateRenderData()
{
    std::lock_guard<std::recursive_mutex> guard(displayLock);
    if (!dirtyFlags[2]) return;
    // Cleared before the work starts, so a change flagged during the build, for instance by a
    // bar's rebuild, isn't wiped out at its end.
    dirtyFlags[2] = 0;
    displayBounds = Aabb::BOX_NULL;
    display.renew();
    if (!collisionMesh) collisionMesh = std::make_shared<GeoMeshData>();
    // The mesh shares these two arrays with the display instead of copying them. As renew has just
    // replaced them, they must be assigned again on each build, and they fill up as the lines are
    // appended below.
    collisionMesh->linePositions = display.positions;
    collisionMesh->lineIndices = display.pickIndices;
    collisionMesh->pickMargin = 0.006f;
    if (!(stateFlags & 0x1)) collisionMesh->dirty = true;
    rebarLineIndex.clear();
    walkingLineIndex.clear();

    const auto bars = copyRebarList(true);
    const auto trusses = copyWalkingList();

    // Counting pass, so every array is sized once. The lines are read here and below with their
    // caches filled as needed (shapeCaches): drawing a bar leaves its change count.
    size_t runs = 0, points = 0, lines = 0;
    for (const auto& bar : bars) {
        if (bar->rebuildPending) {
            bar->rebuildPending = false;
            bar->rebuild();
        }
        for (SingleLine& line : bar->shapeCaches().lines) {
            points += linePoints(line);
            ++lines;
        }
        const auto countPlate = [&](AnchorPlate* plate) {
            const size_t n = profilePoints(plate, lines);
            runs += n;
            points += n;
        };
        countPlate(bar->startPlate.get());
        countPlate(bar->endPlate.get());
        for (const auto& extra : bar->extraPlates) countPlate(extra.get());
    }
    for (const auto& truss : trusses) {
        truss->updateGeometry();
        for (const auto& member : truss->bars)
            if (member && !member->removed)
                for (SingleLine& line : member->shapeCaches().lines) {
                    points += linePoints(line);
                    ++lines;
                }
    }
    // These sizes are only a forecast: the pipes hung on plates are not counted, and the arrays
    // grow past the reserve where needed. Plate vertices count as one run each, bar lines as one
    // run per line.
    display.runs->reserve(runs + lines);
    display.positions->reserve(points);
    display.frames->reserve(points);
    display.segmentIndices->reserve(2 * points);
    display.pickIndices->reserve(2 * points);
    display.endIndices->reserve(2 * lines);

    TubeFrameMemo memo;
    const MemoScope scope(memo);

    for (const auto& bar : bars) {
        const auto count = int32_t(bar->shape.lines.size());
        for (int32_t i = 0; i < count; ++i) {
            SingleLine& line = bar->shapeCaches().lines[size_t(i)];
            const float r = line.sweepRadius != 0.0f ? line.sweepRadius : bar->radius;
            const size_t run = display.runs->size();
            display.runs->push_back({r, kBarStyleBase, int32_t(linePoints(line))});
            // The key is the place in the pick list where the line's pairs begin, so it must be
            // stored before the line is appended. An open line of one point adds no pick pair, so
            // the next line stored can take over its key.
            rebarLineIndex[int32_t(display.pickIndices->size())] = {bar, i};
            const bool folded = appendBarLine(bar.get(), i);
            // The fold flag is known only once the line has been framed, so the run goes in with
            // the base style and is corrected here. It is reached by index because a reference
            // could dangle if the array moved.
            const int32_t style = barLineStyle(*bar, i, folded);
            (*display.runs)[run].style = style;
            // Plates take the style of the line they hang on: the start plate and the extra plates
            // that of the first line, the end plate that of the last. A bar with a single line
            // passes its style to all of them.
            if (i == 0) {
                appendAnchorPlateDisplay(bar->startPlate.get(), style);
                for (const auto& extra : bar->extraPlates) appendAnchorPlateDisplay(extra.get(), style);
            }
            if (i == count - 1) appendAnchorPlateDisplay(bar->endPlate.get(), style);
        }
    }
    for (const auto& truss : trusses) {
        truss->updateGeometry();
        const auto& top = truss->bars[0];
        if (!top) continue;
        // The first member sets how many lines the truss has. Line i of every live member that has
        // one is drawn under a single key and style, so the members are picked and coloured
        // together. Folds play no part in this style.
        for (int32_t i = 0; i < int32_t(top->shape.lines.size()); ++i) {
            walkingLineIndex[int32_t(display.pickIndices->size())] = {truss, i};
            int32_t style = kBarStyleBase;
            if (!(colourFlags & 0x8)) {
                if (i == truss->reservedIndex)
                    style += 1;
                else if (contains(truss->hoveredSegments, i))
                    style += 2;
                else if (contains(truss->selectedSegments, i))
                    style += 3;
                if (!truss->clashEntries.empty()) style += 4;
            }
            for (const auto& member : truss->bars) {
                if (!member || member->removed || i >= int32_t(member->shape.lines.size())) continue;
                SingleLine& line = member->shapeCaches().lines[size_t(i)];
                display.runs->push_back({member->radius, style, int32_t(linePoints(line))});
                appendBarLine(member.get(), i);
            }
        }
    }
    localBounds = displayBounds;
    if (display.empty()) queueObjectRefresh(this);
}

// A line's own sweep radius, when not zero, takes precedence over the bar's. maxBarRadius is only
// ever raised here, so it also carries values from earlier builds. Outside a build buildMemo is
// null and the line is framed directly.
bool RebarBatch::appendBarLine(RebarData* bar, int32_t line)
{
    if (!bar || bar->removed || line < 0 || line >= int32_t(bar->shape.lines.size())) return false;
    const SingleLine& l = bar->shape.lines[size_t(line)];
    const float r = l.sweepRadius != 0.0f ? l.sweepRadius : bar->radius;
    maxBarRadius = std::max({maxBarRadius, r, 0.005f});
    return appendTubeLine(display, l, r, bar->offset, displayBounds, buildMemo);
}

void RebarBatch::appendAnchorPlateDisplay(AnchorPlate* plate, int32_t style)
{
    if (!plate || plate->removed) return;
    // One run per vertex, since each vertex has its own radius. They go in before the shape and
    // the pipes so that runs and positions keep the same order.
    if (const MultiLine* profile = plate->getShapeRecord())
        for (const SingleLine& line : profile->lines)
            for (const auto& vertex : line.vertices) display.runs->push_back({vertex.arcValue, style, 1});
    appendAnchorPlateShape(plate);
    for (RebarData* pipe : {plate->farPipe.get(), plate->nearPipe.get()}) {
        if (!pipe) continue;
        for (int32_t j = 0; j < int32_t(pipe->shape.lines.size()); ++j) {
            SingleLine& line = pipe->shapeCaches().lines[size_t(j)];
            const size_t run = display.runs->size();
            display.runs->push_back({pipe->radius, style, int32_t(linePoints(line))});
            // A removed pipe draws nothing, so its run must not claim points.
            if (pipe->removed) display.runs->resize(run);
            appendBarLine(pipe, j);
        }
    }
}

void RebarBatch::appendAnchorPlateShape(AnchorPlate* plate)
{
    appendPlateProfile(display, plate, maxBarRadius, displayBounds);
}

void RebarBatch::attachMainRenderables()
{
    if (collisionMesh) collisionMesh->dirty = true;
    if (!drawable(display)) {
        if (lineRenderable) {
            lineRenderable->clearGeometry();
            highlightLineRenderable->clearGeometry();
        }
        needsRefresh = 1;
        queueObjectRefresh(this);
        return;
    }
    needsRefresh = 0;
    // The pick lines are built with the display arrays: the group's bars can be hovered and
    // picked one by one from now on.
    setMeshPending(false);
    BaseObject::attachToScene();
    createLineRenderables();
    if (!lineRenderable) return;  // no scene to show it in
    // Stored before the geometry is made, so the updateTessellationParameter call at the end finds
    // the word current and doesn't build the same tubes twice.
    tessellationWord = tubeTessellationWord(tubeSegments);
    if (useLowShaderForRebar())
        setTubesOn(*lineRenderable, display, tessellationWord, displayBounds, true);
    else
        lineRenderable->setBarLines(*display.positions, barFramesOf(display), barRunsOf(display),
                                    *display.segmentIndices, nullptr, displayBounds);
    highlightLineRenderable->copyGeometryFrom(*lineRenderable);
    updateVisibility();
    updateMaterials();
    updateColours();
    updateTessellationParameter();
}

// Differs from the main pair in drawing from the pick list with the end indices, and in not
// queueing a refresh when there is nothing to draw.
void RebarBatch::attachSecondRenderables()
{
    if (collisionMesh) collisionMesh->dirty = true;
    if (!drawable(display)) {
        // A batch with nothing to draw is refreshed every pass until its bars arrive: only a
        // pass that drops geometry or changes what is shown asks for a frame.
        bool dropped = false;
        if (faceRenderable) {
            dropped = faceRenderable->hasGeometry() || seeThroughFaceRenderable->hasGeometry();
            faceRenderable->clearGeometry();
            seeThroughFaceRenderable->clearGeometry();
        }
        if (dropped || !visibilityIsCurrent(*this))
            updateVisibility();
        displayBounds = Aabb::BOX_NULL;
        return;
    }
    BaseObject::attachToScene();
    createFaceRenderables();
    if (!faceRenderable) return;
    tessellationWord = tubeTessellationWord(tubeSegments);
    if (useLowShaderForRebar())
        setTubesOn(*faceRenderable, display, tessellationWord, displayBounds, false);
    else
        faceRenderable->setBarLines(*display.positions, barFramesOf(display), barRunsOf(display),
                                    *display.pickIndices, display.endIndices.get(), displayBounds);
    seeThroughFaceRenderable->copyGeometryFrom(*faceRenderable);
    updateVisibility();
    updateMaterials();
    updateColours();
    updateTessellationParameter();
}

// Returns at once while the word is unchanged. Otherwise the word is stored in either shader mode,
// but only CPU tubes that already hold geometry are rebuilt, and their highlight or see-through
// copies are then taken anew.
void RebarBatch::updateTessellationParameter()
{
    std::lock_guard<std::recursive_mutex> guard(displayLock);
    const int32_t word = tubeTessellationWord(tubeSegments);
    if (word == tessellationWord) return;
    tessellationWord = word;
    // The CPU tubes carry the sides in their vertices: they are built again with the new word.
    if (!useLowShaderForRebar() || !drawable(display)) return;
    if (lineRenderable && lineRenderable->hasGeometry()) {
        setTubesOn(*lineRenderable, display, word, displayBounds, true);
        highlightLineRenderable->copyGeometryFrom(*lineRenderable);
    }
    if (faceRenderable && faceRenderable->hasGeometry()) {
        setTubesOn(*faceRenderable, display, word, displayBounds, false);
        seeThroughFaceRenderable->copyGeometryFrom(*faceRenderable);
    }
}

void RebarBatch::updateLevelOfDetail(uint32_t viewMask, float distance, bool recurse)
{
    std::unique_lock<std::recursive_mutex> guard(displayLock);
    // The side count and the arc segments follow the distance only while the line renderable
    // shares a visibility bit with the view, so views that don't show it leave them alone.
    if (lineRenderable &&
        (viewMask & lineRenderable->getVisibilityFlags() & VORN::VisibilityFlags::RESERVED_VISIBILITY_FLAGS)) {
        const int32_t sides = tubeSegmentsFor(maxBarRadius, distance);
        if (sides != tubeSegments) {
            tubeSegments = sides;
            if (useLowShaderForRebar())
                markRenderDataDirty();
            else
                updateTessellationParameter();
        }
        for (const auto& bar : copyRebarList(false))
            if (bar->editShape().updateArcSegmentCounts(distance)) bar->markOwnerDirty();
        for (const auto& truss : copyWalkingList()) {
            bool changed = false;
            // Goes through all members without stopping at the first change, because each needs
            // its arc counts updated; the truss is then marked once.
            for (const auto& member : truss->bars)
                if (member && member->editShape().updateArcSegmentCounts(distance)) changed = true;
            if (changed) truss->markOwnerDirty();
        }
    }
    // Gives up this function's hold on the lock before the base class runs, so its work, including
    // any recursion, isn't done under it.
    guard.unlock();
    BaseObject::updateLevelOfDetail(viewMask, distance, recurse);
}

}  // namespace zel
