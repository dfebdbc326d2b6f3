// Hooks, cranks, extensions and loops at bar ends, anchor plates placed by the end types, lateral
// end bends and the anchorage factor table.
#include <array>
#include <atomic>
#include <cmath>
#include <map>
#include <mutex>

#include "model/BaseObject.h"
#include "rebar/AnchorPlate.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "vorn/core/Math.h"

namespace zel {

using VORN::Vector3;

namespace {

// Sine and cosine of 45 degrees.
constexpr float kH = 0.70710677f;

using HookKey = std::array<int32_t, 6>;

// Process-wide cache of hook points, one map per end shape, guarded by one spin lock.
struct HookCache {
    // Held during the lookup, the computing of a missing entry and the copying of the result.
    std::atomic_flag busy = ATOMIC_FLAG_INIT;
    // Indexed directly by the shape code; hookPoints lets 3, 4, 6, 7, 8 and 9 through.
    std::map<HookKey, std::vector<Vector3>> maps[10];
};

HookCache& hookCache()
{
    static HookCache cache;
    return cache;
}

// Points run from the bar outwards to the tip, in the frame made by endFrame: origin at the bar's
// end, X into the bar, Y to the hook's side. The leg's centre at x = r keeps its outer face at the
// old bar end. For r = 0.01 and k = 4, shape 3 leaves the bar at (0.05, 0), ends its bend at
// (0.01, 0.04) and goes on straight for L.
std::vector<Vector3> computeHookPoints(float r, float k, int32_t shape, float A, float s, float L, float B)
{
    const float Rb = k * r, Rc = (k + 1) * r;
    switch (shape) {
    case 3: return {{Rc, 0, 0}, {r, Rb, 0}, {r, Rb + L, 0}};
    case 6: return {{Rc, 0, 0}, {r, -Rb, 0}, {r, -(Rb + L), 0}};
    // A turn of 135 degrees about (Rc, Rb), after which the leg runs back inwards at 45 degrees.
    case 4:
        return {{Rc, 0, 0}, {Rc - Rb * kH, Rb + Rb * kH, 0}, {Rc - Rb * kH + L * kH, Rb + Rb * kH + L * kH, 0}};
    // Crank: the end segment of length s shifts sideways by A, and the slope back to the bar's
    // line takes 6 * A beyond it. A = 0.02 and s = 0.5 give (0.62, 0), (0.5, 0.02), (0, 0.02).
    case 7: return {{s + 6 * A, 0, 0}, {s, A, 0}, {0, A, 0}};
    case 8: {
        // No angle means a straight extension by L. Returning here also keeps a zero sine out of
        // the division below.
        if (B == 0) return {{-L, 0, 0}};
        // (-1, 0, 0) turned by -B about Z.
        const Vector3 w(-std::cos(B), std::sin(B), 0);
        // Slanted length at which the sideways shift reaches A; the rest of L runs parallel to the
        // bar. With B = 30 degrees, A = 0.05 and L = 0.3, t is 0.1 and 0.2 stays parallel.
        const float t = A / std::fabs(std::sin(B));
        if (t >= L) return {{0, 0, 0}, w * L};
        return {{0, 0, 0}, w * t, w * t - Vector3(L - t, 0, 0)};
    }
    case 9: {
        // The outer sizes are raised to at least 12 * r, so 0.12 for r = 0.01. H is the height
        // between centre lines, hence 2 * r less.
        const float H = std::max(12 * r, A) - 2 * r, W = std::max(12 * r, B);
        // L of the return leg counts from the outer face at H + r. Its minimum, r + Rc, leaves a
        // straight piece of length r after the last bend.
        return {{Rc, 0, 0},         {r, Rb, 0},          {r, H - Rb, 0}, {Rc, H, 0}, {W - Rc, H, 0},
                {W - r, H - Rb, 0}, {W - r, H - std::max(r + Rc, L) + r, 0}};
    }
    default: return {};
    }
}

int32_t roundKey(double v) { return int32_t(std::lround(v)); }

// Frame of one end of the base lines: end vertex E, axes X (inwards), Y, Z and the segment length.
struct EndFrame {
    Vector3 E, X, Y, Z;
    float s = 0;
    bool valid = false;
};

// Walks inwards past vertices within 1 mm of the end in each coordinate, as they give no usable
// direction. The two cross products make Y the part of hookDirection at right angles to the bar.
// If no vertex is far enough away, valid stays false and rebuildWithHooks adds no hook at that
// end.
EndFrame endFrame(const SingleLineList& lines, bool atStart, const Vector3& hookDirection)
{
    EndFrame f;
    const auto& line = atStart ? lines.front() : lines.back();
    const auto& v = line.vertices;
    if (v.empty()) return f;
    f.E = atStart ? v.front().position() : v.back().position();
    const int n = int(v.size());
    for (int step = 1; step < n; ++step) {
        const Vector3 p = v[atStart ? step : n - 1 - step].position();
        const Vector3 d = p - f.E;
        if (std::fabs(d.x) > 0.001f || std::fabs(d.y) > 0.001f || std::fabs(d.z) > 0.001f) {
            f.s = d.length();
            f.X = d / f.s;
            f.Z = f.X.crossProduct(hookDirection).normalisedCopy();
            f.Y = f.Z.crossProduct(f.X).normalisedCopy();
            f.valid = true;
            break;
        }
    }
    return f;
}

void appendHookVertex(SingleLine& line, const Vector3& p)
{
    SingleLine::Vertex vertex(p, 0);
    vertex.segmentsPerCircle = 24;
    line.vertices.push_back(vertex);
}

void markArcs(SingleLine& line)
{
    line.markArcsStale();
}

}  // namespace

std::vector<Vector3> hookPoints(float radius, float bendFactor, int32_t shape, float a, float s, float length,
                                float b)
{
    // These codes have no points, and the test keeps shape within the array of maps.
    if (shape < 3 || shape > 9 || shape == 5) return {};
    // Rounding lets nearly equal inputs share an entry: radius to 0.5 mm, bend factor to 0.1,
    // lengths to 1 mm. Lengths 0.1001 and 0.1004 both become 100, and the points computed first
    // serve both. The shape is not in the key because it picks the map.
    const HookKey key{roundKey(double(radius) * 2000), roundKey(double(bendFactor) * 10), roundKey(double(length) * 1000),
                      roundKey(double(a) * 1000),      roundKey(double(s) * 1000),
                      roundKey((double(b) + VORN::Math::PI / 2) * 1800 / VORN::Math::PI)};
    HookCache& cache = hookCache();
    // Spins until the flag was clear. Acquire pairs with the release below, so this thread sees
    // the entries written by the previous holder.
    while (cache.busy.test_and_set(std::memory_order_acquire)) {
    }
    auto& map = cache.maps[shape];
    auto it = map.find(key);
    if (it == map.end()) it = map.emplace(key, computeHookPoints(radius, bendFactor, shape, a, s, length, b)).first;
    // Copied while the flag is held, so the caller gets points of its own and no reference into
    // the shared map.
    std::vector<Vector3> points = it->second;
    cache.busy.clear(std::memory_order_release);
    return points;
}

// Hooks are added to the hookless copy in baseLines, so repeated calls do not put hook upon hook.
// The result is collected in N as start line, middle lines and end line; a single base line can
// carry both hooks.
void RebarData::rebuildWithHooks(bool syncPlates, bool keepEqualLines)
{
    if (baseSwapped) {
        swapBaseShape();
        baseSwapped = false;
    }
    const bool startHook = endHasHook(endPoints[0].type), endHook = endHasHook(endPoints[1].type);
    // With no hook at either end baseLines is emptied, which undoEndBend and bendEnd take as the
    // sign to edit shape.lines directly.
    if (!startHook && !endHook) {
        swapBaseShape();
        if (!baseLines.empty()) editBaseLines().clear();
        baseSwapped = false;
        if (syncPlates) {
            std::lock_guard lock(mutex);
            syncEndPlates(shape.lines);
        }
        markOwnerDirty();
        return;
    }
    // For the first hook the present lines become the base; later calls find baseLines filled and
    // leave it.
    if (baseLines.empty()) {
        std::lock_guard lock(mutex);
        editBaseLines() = shape.lines;
    }
    if (baseLines.empty()) return;

    const float r = radius, k = bendFactor, Rb = k * r;
    // A hook length of 0 stands for 10 * r, so 0.1 for r = 0.01.
    auto effectiveLength = [&](const EndPointProperty& end) { return end.hookLength != 0 ? end.hookLength : 10 * r; };
    auto localToWorld = [](const EndFrame& f, const Vector3& p) { return f.E + p.x * f.X + p.y * f.Y + p.z * f.Z; };
    // Lists where bends end, for both point orders. A start line begins at the tip, so its bend
    // arrives at vertex 2; on an end line the tip is last and the bend arrives at the second
    // vertex from the back. Shape 9 has three bends, hence 4 and 6 too.
    auto arcVertices = [&](int32_t shapeCode, std::vector<int>& fromEnd) {
        fromEnd.clear();
        if (shapeCode == 7 || shapeCode == 8) return;
        fromEnd.push_back(2);
        if (shapeCode == 9) {
            fromEnd.push_back(4);
            fromEnd.push_back(6);
        }
    };

    SingleLineList N;
    const int baseCount = int(baseLines.size());
    std::vector<int> arcs;

    if (startHook) {
        const EndPointProperty& end = endPoints[0];
        const int32_t code = endShapeOf(end.type);
        const EndFrame f = endFrame(baseLines, true, end.hookDirection);
        SingleLine line;
        line.closed = false;
        std::vector<Vector3> pts =
            f.valid ? hookPoints(r, k, code, end.hookParamA, f.s, effectiveLength(end), end.hookParamB)
                    : std::vector<Vector3>{};
        // A start line begins at the hook's tip, so the points go in reversed, ahead of the base
        // vertices.
        for (auto it = pts.rbegin(); it != pts.rend(); ++it) appendHookVertex(line, localToWorld(f, *it));
        if (!pts.empty()) {
            arcVertices(code, arcs);
            for (int idx : arcs)
                if (idx < int(line.vertices.size())) line.vertices[idx].arcValue = -Rb;
        }
        const auto& first = baseLines.front().vertices;
        // Skips the base vertices the hook replaces, or none when no points came back.
        const size_t from = pts.empty() ? 0 : ((code == 7 || code == 8) ? 2 : 1);
        for (size_t i = from; i < first.size(); ++i) line.vertices.push_back(first[i]);
        markArcs(line);
        N.push_back(std::move(line));
    }
    // A start line is already in N and the last line is handled below, so this copies what lies
    // between. For a single base line the loop does not run.
    for (int i = startHook ? 1 : 0; i < baseCount - 1; ++i) N.push_back(baseLines[i]);
    if (!startHook && baseCount == 1) N.push_back(baseLines[0]);
    if (!endHook && baseCount >= 2) N.push_back(baseLines.back());
    if (endHook) {
        const EndPointProperty& end = endPoints[1];
        const int32_t code = endShapeOf(end.type);
        const EndFrame f = endFrame(baseLines, false, end.hookDirection);
        std::vector<Vector3> pts =
            f.valid ? hookPoints(r, k, code, end.hookParamA, f.s, effectiveLength(end), end.hookParamB)
                    : std::vector<Vector3>{};
        if (!pts.empty()) {
            const size_t drop = (code == 7 || code == 8) ? 2 : 1;
            if (baseCount >= 2) {
                SingleLine line;
                line.vertices = baseLines.back().vertices;
                N.push_back(std::move(line));
            }
            // With a single base line this is that line, perhaps already with its start hook, and
            // the end hook joins it. Otherwise it is the copy just pushed.
            SingleLine* target = &N.back();
            for (size_t d = 0; d < drop && !target->vertices.empty(); ++d) target->vertices.pop_back();
            // Marks where the hook begins, so that no kept vertex receives an arc value.
            const size_t before = target->vertices.size();
            for (const Vector3& p : pts) appendHookVertex(*target, localToWorld(f, p));
            arcVertices(code, arcs);
            const int total = int(target->vertices.size());
            for (int idx : arcs) {
                // Shape 3 on a line of 5 vertices: one is dropped, three are added, and 7 - 2
                // gives vertex 5, where the bend ends.
                const int at = total - idx;
                if (at >= int(before) && at >= 0) target->vertices[at].arcValue = -Rb;
            }
            markArcs(*target);
        } else if (baseCount >= 2) {
            // Without hook points the last line goes in unchanged; a single base line is in N by
            // now.
            N.push_back(baseLines.back());
        }
    }
    for (SingleLine& line : baseLines_) line.markArcsStale();
    // Works from N and not from baseLines, so a plate sits at the hook's tip.
    if (syncPlates) syncEndPlates(N);
    installRebuiltLines(N, keepEqualLines);
    markOwnerDirty();
}

// Bit 0x800 of an end's type decides whether that end has a plate. If the bit is set but the line
// has no vertices, a plate that exists is left as it stands.
void RebarData::syncEndPlates(const SingleLineList& lines)
{
    for (int i = 0; i < 2; ++i) {
        const bool atStart = i == 0;
        const EndPointProperty& end = endPoints[i];
        // Only a plate made or dropped here raises the count: a rebuild of an unchanged bar
        // leaves it.
        std::shared_ptr<AnchorPlate>& plate = atStart ? startPlate_ : endPlate_;
        if (!(end.type & 0x800)) {
            if (plate) {
                noteChanged();
                plate.reset();
            }
            continue;
        }
        if (lines.empty()) continue;
        const auto& v = atStart ? lines.front().vertices : lines.back().vertices;
        if (v.empty()) continue;
        if (!plate) {
            noteChanged();
            plate = makeAnchorPlate();
            attachPlate(*plate);
        }
        if (plate->removed) plate->setRemoved(false);
        // An end's plate radius of 0 means the bar's own radius.
        const float radiusHere = (atStart ? startPlateRadius : endPlateRadius) != 0
                                     ? (atStart ? startPlateRadius : endPlateRadius)
                                     : radius;
        // Catalogue index and lengths follow from type and radius, so they are renewed here and
        // again when the radius changes below.
        if (plate->type != end.plateType) {
            plate->type = end.plateType;
            plate->catalogueIndex = AnchorPlate::catalogueIndexFor(radiusHere, plate->type);
            plate->updateLengths();
            plate->markOwnerDirty();
        }
        plate->name = end.name;
        const Vector3 E = atStart ? v.front().position() : v.back().position();
        Vector3 direction = Vector3::ZERO;
        if (v.size() >= 2) direction = (atStart ? v[1].position() : v[v.size() - 2].position()) - E;
        // The direction points from the end into the bar; below 1 mm it is unusable and the plate
        // keeps its orientation.
        if (direction.length() > 0.001f) {
            // The chosen local axis is turned into the bar. With NEGATIVE_UNIT_X the plate's own
            // +X then points out of the bar, so a positive plateSetback moves the plate outwards;
            // with UNIT_X it moves inwards.
            const bool facingMinus = (plate->type != 0 && plate->forwardProfile) || (plate->type == 0 && !plate->forwardProfile);
            const Vector3 facing = facingMinus ? Vector3::NEGATIVE_UNIT_X : Vector3::UNIT_X;
            plate->orientation = facing.getRotationTo(direction.normalisedCopy());
            plate->markOwnerDirty();
        }
        // Line vertices do not include the bar's offset, so it is added here.
        Vector3 at = E + offset;
        if (end.plateSetback != 0) at += end.plateSetback * (plate->orientation * Vector3::UNIT_X);
        plate->setPosition(at);
        if (std::fabs(radiusHere - plate->barRadius) > 1e-4f) {
            plate->barRadius = radiusHere;
            plate->catalogueIndex = AnchorPlate::catalogueIndexFor(radiusHere, plate->type);
            plate->updateLengths();
            plate->markOwnerDirty();
        }
    }
}

namespace {

// A bar without an owner counts as not locked.
bool lockedChain(const RebarData& bar)
{
    return bar.owner && bar.owner->isLockedInHierarchy();
}

// Rotation-free frame: axis X = D, Y, Z; points are taken relative to the origin.
struct AxisFrame {
    // The axes must be perpendicular unit vectors, since toLocal relies on dot products to reverse
    // toWorld.
    Vector3 X, Y, Z;
    Vector3 toLocal(const Vector3& p) const { return {p.dotProduct(X), p.dotProduct(Y), p.dotProduct(Z)}; }
    Vector3 toWorld(const Vector3& p) const { return p.x * X + p.y * Y + p.z * Z; }
};

}  // namespace

void RebarData::undoEndBend(bool atStart)
{
    if (lockedChain(*this)) return;
    Vector3& stored = atStart ? startBend : endBend;
    if (stored == Vector3::ZERO) return;
    SingleLineList& work = baseLines.empty() ? editShape().lines : editBaseLines();
    if (work.empty()) return;
    auto& v = (atStart ? work.front() : work.back()).vertices;
    if (v.size() < 3) return;
    stored = Vector3::ZERO;
    // bendEnd leaves three vertices here: end, shifted axis point and return point. The last two
    // go, but in a line of just three the return point is also the far end, so only the middle one
    // goes.
    const size_t drop = v.size() == 3 ? 1 : 2;
    if (atStart)
        v.erase(v.begin() + 1, v.begin() + 1 + drop);
    else
        v.erase(v.end() - 1 - drop, v.end() - 1);
    const Vector3 D = (axisEnd - axisStart).normalisedCopy();
    if (D.isZeroLength()) return;
    SingleLine::Vertex& endVertex = atStart ? v.front() : v.back();
    // Keep the vertex's position along the axis and put it back on the axis line.
    const Vector3 p = endVertex.position();
    const float along = (p - axisStart).dotProduct(D);
    endVertex.setPosition(axisStart + along * D);
}

// Shifts one end sideways by the length of bend and leads it back to the axis on a slope of 1 in
// 6. False means that no new bend was made, though an earlier one may have been removed.
bool RebarData::bendEnd(const Vector3& bend, bool atStart, bool rebuildAfter)
{
    if (lockedChain(*this)) return false;
    SingleLineList& work = baseLines.empty() ? editShape().lines : editBaseLines();
    if (work.empty() || work.front().vertices.empty() || work.back().vertices.empty()) return false;
    const Vector3& stored = atStart ? startBend : endBend;
    if (bend.positionEquals(stored, 0.001f)) return false;
    const float span = (work.back().vertices.back().position() - work.front().vertices.front().position()).length();
    const float l = bend.length();
    // The shift may be at most a twelfth of the bar's span, so about 0.5 for a span of 6.
    if (l > span * 0.083333336f) return false;
    Vector3 D = (axisEnd - axisStart).normalisedCopy();
    Vector3 P = axisStart;
    // Reversed at the far end, so D points into the bar in both cases and the geometry below needs
    // one form.
    if (!atStart) {
        D = -D;
        P = axisEnd;
    }
    const Vector3 b = bend / l;
    const Vector3 M = b.crossProduct(D);
    // A zero bend makes b and M NaN, which the first comparison does not catch, hence the test of
    // l. A zero bend, or one along the bar, just removes the present one.
    if (M.length() < 1e-6f || !(l > 0)) {
        undoEndBend(atStart);
        if (rebuildAfter) rebuildWithHooks(true);
        return false;
    }
    // The old bend goes first, so the coordinates below are taken from the restored line.
    undoEndBend(atStart);
    AxisFrame frame;
    frame.X = D;
    frame.Y = M.normalisedCopy();
    // Z is the bend's direction across the bar: D = (1, 0, 0) and a bend along +Z give Y = (0, 1,
    // 0) and Z = (0, 0, 1).
    frame.Z = D.crossProduct(frame.Y).normalisedCopy();
    auto& v = (atStart ? work.front() : work.back()).vertices;
    const Vector3 E = frame.toLocal(atStart ? v.front().position() : v.back().position());
    const Vector3 F = frame.toLocal(atStart ? v.back().position() : v.front().position());
    const Vector3 Pl = frame.toLocal(P);
    if (Pl.x < E.x) return false;
    (atStart ? startBend : endBend) = bend;
    // Q0 to Q1 is the shifted end piece, and Q2 is back on the axis 6 * l further in, 0.3 for l =
    // 0.05.
    const Vector3 Q0(E.x, Pl.y, Pl.z + l), Q1(Pl.x, Pl.y, Pl.z + l);
    Vector3 Q2 = F.x <= Pl.x + 6 * l ? F : Vector3(Pl.x + 6 * l, Pl.y, Pl.z);
    // The line ends before the slope would, so its far vertex serves as Q2 and the whole line is
    // replaced.
    if (F.x <= Pl.x + 6 * l) {
        v.clear();
    } else if (atStart) {
        // Vertices up to Q2 are dropped, as the line would otherwise run back on itself.
        size_t n = 0;
        while (n < v.size() && frame.toLocal(v[n].position()).x <= Q2.x) ++n;
        v.erase(v.begin(), v.begin() + n);
    } else {
        while (!v.empty() && frame.toLocal(v.back().position()).x <= Q2.x) v.pop_back();
    }
    const SingleLine::Vertex q0(frame.toWorld(Q0)), q1(frame.toWorld(Q1)), q2(frame.toWorld(Q2));
    // q0 is outermost at either end, an order undoEndBend depends on.
    if (atStart)
        v.insert(v.begin(), {q0, q1, q2});
    else
        v.insert(v.end(), {q2, q1, q0});
    if (rebuildAfter) rebuildWithHooks(true);
    return true;
}

bool RebarData::bendEndForBeam(float y, float z, bool atStart, bool beamRule)
{
    if (lockedChain(*this)) return false;
    Vector3 bend(0, y, z);
    if (beamRule && owner) {
        auto member = owner->getOwner().lock();
        if (member && member->getTypeFlag() == 512) {
            // For type flag 512 the caller's signs are ignored: y becomes positive and z points
            // against offset.z. z = 0.03 with offset.z = 0.1 gives -0.03.
            bend.y = std::fabs(y);
            bend.z = offset.z > 0 ? -std::fabs(z) : std::fabs(z);
        }
    }
    // No rebuild happens for the new bend here, so that is left to the caller.
    return bendEnd(bend, atStart, false);
}

namespace {

// Anchorage lengths in bar diameters; rows: steel grade block x seismic row, columns: concrete
// grade x (diameter <= 25 mm, > 25 mm).
constexpr int8_t kAnchorage[12][18] = {
    {45, 45, 39, 39, 35, 35, 32, 32, 29, 29, 28, 28, 26, 26, 25, 25, 24, 24},
    {41, 41, 36, 36, 32, 32, 29, 29, 26, 26, 25, 25, 24, 24, 23, 23, 22, 22},
    {39, 39, 34, 34, 30, 30, 28, 28, 25, 25, 24, 24, 23, 23, 22, 22, 21, 21},
    {44, 44, 38, 38, 33, 33, 31, 31, 29, 29, 26, 26, 25, 25, 24, 24, 24, 24},
    {40, 40, 35, 35, 30, 30, 28, 28, 26, 26, 24, 24, 23, 23, 22, 22, 22, 22},
    {38, 38, 33, 33, 29, 29, 27, 27, 25, 25, 23, 23, 22, 22, 21, 21, 21, 21},
    {43, 43, 46, 51, 40, 45, 37, 40, 33, 37, 32, 36, 31, 35, 30, 33, 29, 32},
    {39, 39, 42, 46, 37, 41, 34, 37, 30, 34, 29, 33, 28, 32, 27, 30, 26, 29},
    {37, 37, 40, 44, 35, 39, 32, 35, 29, 32, 28, 31, 27, 30, 26, 29, 25, 28},
    {42, 42, 55, 61, 49, 54, 45, 49, 41, 46, 39, 43, 37, 40, 36, 39, 35, 38},
    {38, 38, 50, 56, 45, 49, 41, 45, 38, 42, 36, 39, 34, 37, 33, 36, 32, 35},
    {36, 36, 48, 53, 43, 47, 39, 43, 36, 40, 34, 37, 32, 35, 31, 34, 30, 33},
};

}  // namespace

// Concrete 2, steel 2, seismic 2 and diameter 0.028 give row 6 + 1 = 7 and column 4 + 1 = 5, hence
// 41 diameters.
int32_t RebarData::anchorageLengthFactor(int32_t concrete, int32_t steel, int32_t seismic, float diameter)
{
    // Each steel block has three seismic rows; other steel values use the first block and other
    // seismic values the first row of a block.
    int32_t row = steel == 1 ? 3 : steel == 2 ? 6 : steel == 3 ? 9 : 0;
    row += seismic == 2 ? 1 : seismic == 3 ? 2 : 0;
    // Grades outside C20..>=60 (the unset entry among them) take the nearest column.
    const int32_t grade = std::clamp(concrete, 0, 8);
    // Rounded to whole millimetres, because 0.025f times 1000 is slightly above 25 in double and
    // would land in the column for thicker bars.
    const int32_t column = grade * 2 + (std::lround(double(diameter) * 1000.0) > 25 ? 1 : 0);
    return kAnchorage[row][column];
}

}  // namespace zel
