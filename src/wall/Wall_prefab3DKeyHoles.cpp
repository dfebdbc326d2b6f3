// Shear-key pockets in the wall's end faces and top face, made anew from the settings on every
// run and cut where a run meets an opening, a joint band or a lifting device; and the position
// limiters shown on their own mesh.
#include <algorithm>
#include <atomic>
#include <cmath>

#include "foundation/LogBase.h"
#include "geometry/IntervalLists.h"
#include "geometry/PlaneClassification.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "wall/WallBuildIn_Mesh.h"
#include "wall/WallBuildIn_base.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_allMerged.h"
#include "wallpart/subwall_base.h"
#include "wallpart/subwall_beam.h"
#include "wallpart/subwall_mainSetting.h"

namespace zel {

using VORN::Vector2;
using VORN::Vector3;

namespace {

// 1 inside, 0 on the outline, -1 outside.
int classify(const Vector2& p, const Wall_prefab3D::KeepOut& polygon)
{
    VORN::FastArray<Vector2> points(polygon.begin(), polygon.end());
    return classifyPointToPolygon2D(p, points);
}

// The outline points of every opening outline whose box comes within 0.05 of an end zone of
// depth d.
std::vector<Wall_prefab3D::KeepOut> endKeepOuts(const SingleLineList& outlines, float L, float d)
{
    // Outlines are picked by x alone, and those of both ends share one list. With L = 4 and d =
    // 0.03, an outline starting at x = 0.06 is kept (0.06 < 0.08), one from 0.5 to 1.5 is not.
    std::vector<Wall_prefab3D::KeepOut> out;
    for (const SingleLine& line : outlines) {
        if (line.vertices.empty())
            continue;
        float x0 = line.vertices[0].x, x1 = x0;
        for (const LineVertex& v : line.vertices)
            x0 = std::min(x0, v.x), x1 = std::max(x1, v.x);
        if (x0 < d + 0.05f || x1 + 0.05f > L - d) {
            Wall_prefab3D::KeepOut polygon;
            for (const LineVertex& v : line.vertices)
                polygon.emplace_back(v.x, v.y);
            out.push_back(std::move(polygon));
        }
    }
    return out;
}

// The end adjustment of a run of three or more centres: the first and last move inwards by
// half the gap left over and grow by it.
void adjustRunEnds(std::vector<float>& centres, float pitch, float size, float& endSize)
{
    endSize = size;
    if (centres.size() < 3)
        return;
    // g is how far the first gap exceeds the pitch; the last gap is taken to be the same. With
    // size 0.2, pitch 0.3 and a gap of 0.36, g is 0.06: the end centre moves in by 0.03 and the
    // end size becomes 0.26. The outer edge stays put, and the clear space to the neighbour
    // returns to 0.1.
    const float g = centres[1] - centres[0] - pitch;
    centres.front() += g / 2;
    centres.back() -= g / 2;
    endSize = size + g;
}

}  // namespace

float Wall_prefab3D::precastTop() const
{
    const float b = mainSetting->onsiteHeight_bottom_main;
    return b + (size.y - mainSetting->onsiteHeight_upper_main - b);
}

// Cuts one pocket where keep-outs cover it and returns the pieces left, possibly none. centre and
// length run along y on faces 0 and 1 and along x on face 3. A test line is cut at the outlines it
// crosses, and each interval is kept or dropped by its midpoint.
std::vector<Wall_prefab3D::KeyHolePiece> Wall_prefab3D::splitKeyHole(int face, float faceCoordinate, float length,
                                                                     float centre, float depth,
                                                                     const std::vector<KeepOut>& keepOuts,
                                                                     float edgeAngle, bool shrink) const
{
    (void)faceCoordinate;
    std::vector<KeyHolePiece> pieces;
    if (keepOuts.empty()) {
        pieces.push_back({centre, length, edgeAngle, edgeAngle});
        return pieces;
    }
    const float L = size.x;
    // The test line runs parallel to the face, 0.05 beyond the pocket's depth.
    const float across = face == 0 ? depth + 0.05f : face == 1 ? L - depth - 0.05f : precastTop() - depth - 0.05f;
    // With shrink the line starts 0.05 longer at both ends and each interval later loses 0.05 at
    // both ends. An uncut pocket keeps its size, while a cut end stays 0.05 clear. Centre 1 and
    // length 0.4 give 0.75 to 1.25; a keep-out from 1.0 on leaves 0.8 to 0.95.
    const float grow = shrink ? 0.05f : 0.0f;
    const float t0 = centre - length / 2 - grow, t1 = centre + length / 2 + grow;
    const auto at = [&](float t) { return face == 3 ? Vector2(t, across) : Vector2(across, t); };
    const auto along = [&](const Vector2& p) { return face == 3 ? p.x : p.y; };
    const Vector2 a = at(t0), b = at(t1);

    for (const KeepOut& k : keepOuts)
        if (classify(a, k) >= 0 && classify(b, k) >= 0)
            return pieces;

    std::vector<float> ts{t0, t1};
    for (const KeepOut& k : keepOuts)
        for (size_t i = 0; i < k.size(); ++i) {
            const SegmentIntersection2D hit = segmentIntersection2D(a, b, k[i], k[(i + 1) % k.size()]);
            if (hit.kind == 1)
                ts.push_back(along(hit.point));
        }
    // Crossings arrive polygon by polygon, so they must be sorted before neighbours can form
    // intervals.
    std::sort(ts.begin(), ts.end());
    const auto outsideAll = [&](const Vector2& p) {
        for (const KeepOut& k : keepOuts)
            if (classify(p, k) == 1)
                return false;
        return true;
    };
    const bool startFree = outsideAll(a), endFree = outsideAll(b);
    for (size_t i = 0; i + 1 < ts.size(); ++i) {
        const float u = ts[i], v = ts[i + 1];
        // No outline is crossed between neighbouring values, so the midpoint speaks for the whole
        // interval. Being on an outline counts as outside here.
        if (!outsideAll(at((u + v) / 2)))
            continue;
        if (shrink) {
            const float s = u + 0.05f, e = v - 0.05f;
            if (e - s > 0.05f)
                pieces.push_back({(s + e) / 2, e - s, edgeAngle, edgeAngle});
        } else {
            // The taper stays only at an original end of the pocket that lies outside the
            // keep-outs; an end made by a cut is square.
            const float startAngle = i == 0 && startFree ? edgeAngle : 0.0f;
            const float endAngle = i + 2 == ts.size() && endFree ? edgeAngle : 0.0f;
            pieces.push_back({(u + v) / 2, v - u, startAngle, endAngle});
        }
    }
    return pieces;
}

// Adds the pockets of one run to itemMeshD without clearing it, so runs for several faces can
// follow each other. centres must be in order along the face, since the first and last get
// endSize; a lone centre counts as an end.
void Wall_prefab3D::makeKeyHoleRun(int face, float faceCoordinate, const std::vector<float>& centres,
                                   const std::vector<KeepOut>& keepOuts, float endSize, float middleSize,
                                   const Vector3& sizeTemplate, float depthPosition, float edgeAngle, bool shrink)
{
    WallBuildIn_Mesh* mesh = prepareItemMesh(itemMeshD);
    if (!mesh)
        return;
    const float depth = face == 3 ? sizeTemplate.y : sizeTemplate.x;
    for (size_t i = 0; i < centres.size(); ++i) {
        const float length = i == 0 || i + 1 == centres.size() ? endSize : middleSize;
        for (const KeyHolePiece& piece :
             splitKeyHole(face, faceCoordinate, length, centres[i], depth, keepOuts, edgeAngle, shrink)) {
            // The pocket tapers by the edge angle on both sides over its depth; a piece whose
            // floor would close up (or that has no length) would give a broken solid.
            const float floor = piece.length - depth * (std::tan(std::fabs(piece.startAngle)) +
                                                        std::tan(std::fabs(piece.endAngle)));
            // Written as negations so that a NaN is skipped too. At depth 0.03 and 45 degrees on
            // both ends, a length of 0.05 leaves a floor of -0.01 and is dropped.
            if (!(piece.length > 0) || !(floor >= 0.001f)) {
                consolePrint("键槽长度过小，已跳过", kConsoleHint);
                continue;
            }
            const Vector2 position =
                face == 3 ? Vector2(piece.centre, faceCoordinate) : Vector2(faceCoordinate, piece.centre);
            auto hole = makeWallBuildInKeyHole(position, face);
            hole->size = sizeTemplate;
            if (face == 3)
                hole->size.x = piece.length;
            else
                hole->size.y = piece.length;
            hole->angles[0] = hole->angles[1] = edgeAngle;
            // Entries 2 and 3 belong to the ends along the run, which a cut can make square.
            hole->angles[2] = piece.startAngle;
            hole->angles[3] = piece.endAngle;
            hole->depthPosition = depthPosition;
            mesh->items.push_back(hole);
        }
    }
    mesh->renderDirty = 1;
    mesh->markRenderDataDirty();
}

void Wall_prefab3D::addOpeningKeepOut(const SingleLine& outline, float testHeight,
                                      std::vector<KeepOut>& keepOuts) const
{
    if (outline.vertices.empty())
        return;
    float y0 = outline.vertices[0].y, y1 = y0;
    for (const LineVertex& v : outline.vertices)
        y0 = std::min(y0, v.y), y1 = std::max(y1, v.y);
    // Selects by height, where endKeepOuts selects by x: an outline counts if the test height
    // falls within its y range widened by 0.05.
    if (y0 - 0.05f <= testHeight && testHeight <= y1 + 0.05f) {
        KeepOut polygon;
        for (const LineVertex& v : outline.vertices)
            polygon.emplace_back(v.x, v.y);
        keepOuts.push_back(std::move(polygon));
    }
}

void Wall_prefab3D::generateKeyHoles()
{
    if (!takeRegenerationFlag(8))
        return;
    // The pockets are cleared before the type test, so a wall whose wallPrefabType has become 1
    // loses its old ones.
    if (WallBuildIn_Mesh* mesh = prepareItemMesh(itemMeshD))
        mesh->clearItems();
    const subwall_mainSetting& m = *mainSetting;
    if (m.wallPrefabType == 1)
        return;
    const float L = size.x, T = size.z;
    const float b = m.onsiteHeight_bottom_main, Pt = precastTop();

    if (m.createKeyHole_left || m.createKeyHole_right) {
        const float dk = m.keyHole_depth, wk = T - 2 * m.keyHoleMargin_left;
        if (dk < wk) {
            const std::vector<KeepOut> keepOuts = endKeepOuts(openingOutlines, L, dk);
            const bool beamHeight = m.createSideKeyHole_OnlyInBeamHeight && beamPart;
            float lo = beamHeight ? m.keyHoleMargin_bottom + beamPart->getPosition().y : b + m.keyHoleMargin_bottom;
            const float hi = Pt - m.keyHoleMargin_top;
            float bandLow = 0, tf = 0;
            if (m.createSideKeyHole_FullyHeight) {
                bandLow = b + m.fullHeightKeyHoleMargin_bottom;
                // The full-height band ends one space below the beam's run, or at the upper margin
                // when the run is not limited to the beam.
                tf = beamHeight ? lo - m.keyHole_space : Pt - m.fullHeightKeyHoleMargin_top;
            }
            lo = std::max(lo, tf + m.keyHole_size_y / 2);
            const auto runOnEnds = [&](const std::vector<float>& centres, const std::vector<KeepOut>& k, float endSize,
                                       float middleSize, bool shrink) {
                if (m.createKeyHole_left)
                    makeKeyHoleRun(0, 0, centres, k, endSize, middleSize, {dk, endSize, wk}, 0, m.keyHole_EdgeAngle,
                                   shrink);
                if (m.createKeyHole_right)
                    makeKeyHoleRun(1, L, centres, k, endSize, middleSize, {dk, endSize, wk}, 0, m.keyHole_EdgeAngle,
                                   shrink);
            };
            if (hi > lo) {
                const float s = m.keyHole_size_y, p = s + m.keyHole_space, E = hi - lo;
                std::vector<float> centres;
                float endSize = s;
                // Not enough height for two pockets at full pitch, so one pocket fills it: size
                // 0.2, space 0.1 and E = 0.25 give a single pocket of 0.25.
                if (E <= p + 0.0004f) {
                    centres = {(lo + hi) / 2};
                    endSize = E;
                } else {
                    centres = distributeBarPositions(lo + s / 2, hi - s / 2, p, 0, 0);
                    if (centres.size() > size_t(E / 0.005f) + 1) {
                        consolePrint("键槽间距过小，已按墙体可容纳数量截取", kConsoleHint);
                        centres.resize(size_t(E / 0.005f) + 1);
                    }
                    if (centres.size() == 2) {
                        // Two pockets share the height less one space: E = 0.44 and space 0.1 give
                        // 0.17 each, with their outer edges on lo and hi.
                        endSize = (E - m.keyHole_space) / 2;
                        centres = {lo + endSize / 2, hi - endSize / 2};
                    } else {
                        adjustRunEnds(centres, p, s, endSize);
                    }
                }
                runOnEnds(centres, keepOuts, endSize, s, true);
            }
            if (m.createSideKeyHole_FullyHeight && tf > bandLow) {
                std::vector<KeepOut> k = keepOuts;
                // Strips just below and above the precast height cut the band there if a negative
                // margin carries it past. shrink is off, so the cut falls on b or Pt itself.
                k.push_back({{0, b}, {L, b}, {L, b - 0.1f}, {0, b - 0.1f}});
                k.push_back({{0, Pt}, {L, Pt}, {L, Pt + 0.1f}, {0, Pt + 0.1f}});
                const float length = tf - bandLow;
                runOnEnds({(bandLow + tf) / 2}, k, length, length, false);
            }
        }
    }

    if (m.createKeyHole_Top && m.outSidePanelHeightDifference >= 0) {
        const float dt = m.topKeyHole_depth;
        float z0 = -T / 2 + m.topKeyHoleMargin_front, z1 = T / 2 - m.topKeyHoleMargin_front;
        // A taller outer panel takes up part of the top face, so the pocket must start behind it.
        // With T = 0.3, a 0.06 panel and a margin of 0.05, z0 moves from -0.1 to -0.09.
        if (m.outSidePanelHeightDifference > 0)
            z0 = std::max(z0, m.outsidePanelThickness - T / 2);
        const float wt = z1 - z0;
        const float zc = m.outSidePanelHeightDifference == 0 ? 0.0f : (z0 + z1) / 2;
        if (dt < wt) {
            const float sx = m.topKeyHole_size_x, pitch = sx + m.topKeyHole_space;
            const float lo = m.topKeyHoleMargin_left + sx / 2, hi = L - (sx / 2 + m.topKeyHoleMargin_right);
            std::vector<float> centres;
            float endSize = sx, middleSize = sx;
            if (hi - lo > 0.0004f - m.topKeyHole_space) {
                centres = distributeBarPositions(lo, hi, pitch, 0, 0);
                // hi - lo may be negative here, by almost the spacing; the clamp matters because
                // converting a negative float such as -5 to size_t is undefined.
                if (centres.size() > size_t(std::max(0.0f, hi - lo) / 0.005f) + 1) {
                    consolePrint("键槽间距过小，已按墙体可容纳数量截取", kConsoleHint);
                    centres.resize(size_t(std::max(0.0f, hi - lo) / 0.005f) + 1);
                }
                if (centres.size() == 2)
                    endSize = sx / 2;
                else
                    adjustRunEnds(centres, pitch, sx, endSize);
            }
            // A wall too short for one top key hole plus its margins gets none.
            std::vector<KeepOut> keepOuts;
            for (const SingleLine& outline : openingOutlines)
                addOpeningKeepOut(outline, Pt - dt, keepOuts);
            // Runs first so that barGroupA is read in its state after this call.
            generateHoisting();
            if (barGroupA) {
                std::vector<std::shared_ptr<RebarData>> bars;
                {
                    // The list is copied under the lock and walked after release; the shared
                    // pointers keep the bars alive meanwhile.
                    std::lock_guard lock(barGroupA->mutex);
                    bars = barGroupA->rebars;
                }
                const float factor = m.wall_Hoisting_Type == 0 ? 3.0f : m.wall_Hoisting_Type == 1 ? 4.0f : 1.0f;
                for (const auto& bar : bars) {
                    if (!bar || bar->removed)
                        continue;
                    // Each bar blocks a strip around its x: factor 3 and radius 0.01 block 0.03 to
                    // either side.
                    const float e = factor * bar->radius, x = bar->offset.x, y = bar->offset.y;
                    keepOuts.push_back({{x - e, y}, {x + e, y}, {x + e, y - 0.1f}, {x - e, y - 0.1f}});
                }
            }
            if (!centres.empty())
                makeKeyHoleRun(3, Pt, centres, keepOuts, endSize, middleSize, {sx, dt, wt}, zc,
                               m.topKeyHole_EdgeAngle, true);
        }
    }

    if (mergedPart)
        mergedPart->markRenderDataDirty();
    // The end faces belong to the first and last segment, which are marked only when they consist
    // of a single part. With one segment, both entries name it.
    for (const WallSegment* segment : {segments.empty() ? nullptr : segments.front().get(),
                                       segments.empty() ? nullptr : segments.back().get()})
        if (segment && segment->parts.size() == 1 && segment->parts.front())
            segment->parts.front()->markRenderDataDirty();
}

void Wall_prefab3D::generatePositionLimiters()
{
    if (!takeRegenerationFlag(10))
        return;
    WallBuildIn_Mesh* mesh = prepareItemMesh(itemMeshE);
    // Clearing comes before the setting is read, so switching createPositionLimter off empties the
    // mesh. The limiters themselves stay in derivedRecords; none are made here.
    if (mesh)
        mesh->clearItems();
    if (mesh && mainSetting->createPositionLimter)
        for (const auto& limiter : derivedRecords)
            if (limiter)
                mesh->items.push_back(limiter);
}

}  // namespace zel
