// The bar-end query of a panel written out plainly, for the bar-end benchmark and the test that
// the panel's own query gives the same results: every panel's bar outline is moved into the region
// frame on every call; the neighbour searches are the recognition's own.
#pragma once

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <random>
#include <memory>
#include <vector>

#include "floor/FloorLayer.h"
#include "geometry/MultiLine.h"
#include "geometry/OutlineCleanup.h"
#include "geometry/PlaneClassification.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/plateSplitData.h"
#include "slab/subPlate.h"

namespace zel::barEndReference {

using VORN::Vector2;
using VORN::Vector3;

// Ray (o, d) against segment a-b in the plan: the ray parameter, or -1.
inline float raySegment(const Vector2& o, const Vector2& d, const Vector2& a, const Vector2& b)
{
    // Solves o + t*d = a + s*e with plan cross products. For o (0,0), d (1,0), a (2,-1), b (2,1):
    // e is (0,2), den 2, t = 4/2 = 2 and s = 1/2. The result counts in lengths of d, so it is a
    // distance only when d has unit length.
    const Vector2 e = b - a;
    const float den = d.x * e.y - d.y * e.x;
    // A parallel or zero-length edge would divide by almost zero. A ray running along an edge
    // therefore gets no hit from that edge, only from the edges meeting it.
    if (std::fabs(den) < 1e-12f)
        return -1.0f;
    const Vector2 w = a - o;
    const float t = (w.x * e.y - w.y * e.x) / den;
    const float s = (w.x * d.y - w.y * d.x) / den;
    // The small tolerance keeps a ray through a corner from slipping between two edges; the same
    // corner can then appear twice in a hit list. Values just below zero are clamped to 0, so a
    // negative result means a miss and nothing else.
    if (t < -1e-5f || s < -1e-5f || s > 1.0f + 1e-5f)
        return -1.0f;
    return std::max(0.0f, t);
}

// Every hit of the ray with a closed point list, ascending.
inline std::vector<float> castAgainst(const std::vector<Vector2>& polygon, const Vector2& o, const Vector2& d)
{
    std::vector<float> hits;
    const size_t n = polygon.size();
    for (size_t i = 0; i < n; ++i) {
        // Edge i runs from the point before it to point i, so i = 0 is the closing edge and the
        // list need not repeat its first point. With an empty list the loop body, and so the
        // modulo by n, is not reached.
        const float t = raySegment(o, d, polygon[(i + n - 1) % n], polygon[i]);
        if (t >= 0)
            hits.push_back(t);
    }
    std::sort(hits.begin(), hits.end());
    return hits;
}

// The y of every plan vector here is the z of the 3D point; height is dropped.
inline Vector2 plan(const Vector3& v) { return Vector2(v.x, v.z); }

// Nearest hit of the ray with a closed outline (x, z), or -1.
inline float nearestHit(const VORN::FastArray<Vector3>& polygon, const Vector2& o, const Vector2& d, size_t* count = nullptr)
{
    VORN::FastArray<float> hits;
    castRayAgainstPolygonXZ(o, d, polygon, hits, 0.0f);
    if (count)
        *count = hits.size();
    // The minimum is searched for, so nothing depends on the order in which the cast delivers its
    // hits. The count tells findColumnAhead whether the ray starts inside an outline.
    float best = -1.0f;
    for (float t : hits)
        if (best < 0 || t < best)
            best = t;
    return best;
}

// Works in the floor plan in two passes: first the nearest column on the ray, then the beams and
// walls that may hide it. O and w must be in the frame of the recognised outlines, and w of unit
// length, since ray parameters are compared with lengths.
inline ColumnHit findColumnAhead(const subPlate& self, const Vector2& O, const Vector2& w, float maxDistance)
{
    ColumnHit out;
    out.distance = -1.0f;
    const auto plate = self.region();
    const SearchResult* record = plate ? plate->getSearchResult() : nullptr;
    if (!record)
        return out;
    // Columns (kind 1, at most five outline points, not elongated) linked to the beams and walls
    // around the region; those beams and walls may hide a column behind them.
    std::vector<std::shared_ptr<SearchResult>> blockers, candidates;
    // Columns are reached over two links, record to beam or wall to column. A column linked
    // directly to the region's record alone is not considered.
    for (const auto& r : record->linkedResults()) {
        if (r->kind != 2 && r->kind != 3)
            continue;
        blockers.push_back(r);
        for (const auto& c : r->linkedResults()) {
            const auto& outline = c->outline();
            if (c->kind != 1 || outline.size() > 5 || outline.size() < 3)
                continue;
            float minX = FLT_MAX, maxX = -FLT_MAX, minZ = FLT_MAX, maxZ = -FLT_MAX;
            for (const Vector3& p : outline) {
                minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
                minZ = std::min(minZ, p.z), maxZ = std::max(maxZ, p.z);
            }
            const float a = maxX - minX, b = maxZ - minZ;
            const float shorter = std::min(a, b), longer = std::max(a, b);
            // The box ratio is tested in axis-aligned extents: 0.4 by 1.2 gives 3 and passes, 0.4
            // by 1.6 gives 4 and does not. Testing the shorter side first keeps a flat outline
            // from dividing by zero.
            if (shorter > 0 && longer / shorter < 3.5f)
                candidates.push_back(c);
        }
    }
    // A corner column is linked to both members meeting there and so is collected twice. Sorting
    // by pointer brings the copies together for unique; the resulting order does not matter,
    // because only the smallest distance is kept.
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());

    float h = FLT_MAX;
    for (const auto& c : candidates) {
        size_t count = 0;
        float nearest = nearestHit(c->recognisedOutline, O, w, &count);
        float m;
        if (count == 1) {
            // The origin lies inside the column: measure from a metre back.
            nearest = nearestHit(c->recognisedOutline, O - w, w, &count);
            // With the column's near face 0.2 behind the origin, the second cast gives 0.8 and m
            // becomes -0.2, so the column is passed over. Only a face that proves to lie ahead of
            // the origin is accepted here.
            if (count < 2)
                continue;
            m = nearest - 1.0f;
            if (!(m > 0 && m < h))
                continue;
        } else if (count >= 2) {
            m = nearest;
            if (!(m < h))
                continue;
        } else {
            continue;
        }
        out.found = true;
        h = m;
    }
    if (!out.found)
        return out;
    for (const auto& b : blockers) {
        // A member whose point test does not give 1 hides the column when the ray meets it before
        // h. For the others no ray is cast; there the column only has to lie within maxDistance,
        // which is consulted nowhere else.
        if (pointInPolygon2D(O, b->recognisedOutline, 1) != 1) {
            const float t = nearestHit(b->recognisedOutline, O, w);
            if (t >= 0 && t < h) {
                out.found = false;
                break;
            }
        } else if (h > maxDistance + 0.0001f) {
            out.found = false;
            break;
        }
    }
    // The distance is filled in even when a blocker has cleared found, so callers have to test
    // found before using it.
    out.distance = h;
    return out;
}

// Takes P and D in the panel's own frame, compares panels in the region frame and recognised
// members in the floor plan. The distance returned is measured from the panel's own edge.
// Situation 1 stands for the region's boundary or support, 4 for another panel ahead, 0x10000000
// for a column; the early returns leave the result as constructed.
inline EdgeNeighbourInfo findNeighbourAcrossEdge(const subPlate& self, const Vector3& P, const Vector3& D)
{
    EdgeNeighbourInfo info;
    const auto plate = self.region();
    if (!plate)
        return info;
    const auto s = self.effectivePlateSetting();
    const float g = s->productionWidthIndent;

    // Every panel's bar outline in the region frame.
    std::vector<Vector2> own;
    std::vector<std::vector<Vector2>> others;
    for (subPlate* panel : plate->panels()) {
        const auto outline = panel->outlineWithoutColumns();
        // Panels without an outline are left out. If that is the queried panel itself, own stays
        // empty, both own casts miss and the function returns without a situation.
        if (outline->lines.empty())
            continue;
        const VORN::Matrix4 m = panel->getLocalMatrix();
        std::vector<Vector2> loop;
        for (const auto& v : outline->lines.front().vertices)
            loop.push_back(plan(m.transformAffine(Vector3(v.x, v.y, v.z))));
        (panel == &self ? own : others.emplace_back()) = std::move(loop);
    }
    const VORN::Matrix4 mine = self.getLocalMatrix();
    // The start is drawn back 0.02 against D so that a point lying on the edge gives a ray that
    // still crosses this edge, normally with V = 0.02.
    const Vector3 O3 = mine.transformAffine(P - D * 0.02f);
    Vector3 d3 = mine.transformDirectionAffine(D);
    Vector2 d(d3.x, d3.z);
    // Distances below are ray parameters, so the direction must have unit length in the plan; one
    // without any plan component ends the query.
    if (d.normalise() <= 0)
        return info;
    Vector2 O = plan(O3);

    const auto ownHits = [&](const Vector2& o, const Vector2& dir) {
        const auto hits = castAgainst(own, o, dir);
        return hits.empty() ? -1.0f : hits.front();
    };
    float V = ownHits(O, d);
    if (V < 0) {
        // No own edge ahead means that the point lies beyond the outline. With P 0.05 outside, O
        // is 0.03 outside and back is 0.03; moving O by 0.05 puts it 0.02 inside, which is why V
        // can be set without another cast.
        const float back = ownHits(O, -d);
        if (back < 0)
            return info;
        O = O - d * (back + 0.02f);
        V = 0.02f;
    }
    // FLT_MAX survives only if no other panel is met, and the branch below tests for exactly that
    // value.
    float nearestOther = FLT_MAX;
    for (const auto& loop : others)
        for (float t : castAgainst(loop, O, d))
            if (t < nearestOther)
                nearestOther = t;

    // The search point of the recognised data: the region-frame origin in the floor plan.
    const VORN::Matrix4 regionMatrix = plate->getLocalMatrix();
    Vector3 w3 = regionMatrix.transformDirectionAffine(Vector3(d.x, 0, d.y));
    Vector2 w(w3.x, w3.z);
    if (w.normalise() <= 0)
        w = d;
    // S lies g further back than the ray start, so every distance measured from S has g subtracted
    // before it is compared with V or Y. With g = 0.05, a hit at 0.35 from S counts as 0.30.
    const Vector2 S = plan(regionMatrix.transformAffine(O3)) - w * g;
    const int32_t mode = s->bottomBarExtendType;
    const SearchResult* record = plate->getSearchResult();

    // Slab type 2 takes the support branch even when another panel lies ahead.
    if (nearestOther == FLT_MAX || s->slabType == 2) {
        ColumnHit column;
        float X = 0.0f;
        if (mode == 1 || mode == 2) {
            column = findColumnAhead(self, S, w, V + g);
            if (column.found)
                X = column.distance - g;
        }
        // The own edge the ray leaves by, the closing edge first.
        float Y = 0.0f;
        for (size_t i = 0, n = own.size(); i < n; ++i) {
            const float t = raySegment(O, d, own[(i + n - 1) % n], own[i]);
            if (t >= 0) {
                Y = t;
                break;
            }
        }
        // This comparison applies to mode 1 only. Once it holds, the recognised outline is not
        // consulted any more: with fewer than three boundary points or no hit, the situation stays
        // unset.
        if (column.found && mode == 1 && std::fabs(X - Y) < g + 0.0001f) {
            // The column stands at the edge: measure to the region outline with its pockets closed.
            VORN::FastArray<Vector3> points;
            if (plate->splitData)
                for (const Vector3& p : plate->splitData->localOutline)
                    points.push_back(Vector3(p.x, 0, p.z));
            if (points.size() >= 3) {
                const float t = nearestHit(enclosingOutlineXZ(points, 0.1f), O, d);
                if (t >= 0) {
                    info.distance = t - Y;
                    info.situation = 1;
                }
            }
        } else if (record) {
            // The offset is set on a local result instead of the region's record. If it yields no
            // display outline, the plain outline serves. With hit 0.17, g 0.05 and Y 0.02, the
            // distance becomes 0.10.
            SearchResult work;
            work.recognisedOutline = record->outline();
            work.setDisplayOffset(g);
            const auto& boundary = work.displayOutline.empty() ? work.outline() : work.displayOutline;
            const float hit = nearestHit(boundary, S, w);
            if (hit >= 0) {
                if (column.found && mode == 2) {
                    // X + g is the column distance as measured from S. If it agrees with Y within
                    // the cover, the bar stops one cover short of its own edge; otherwise it runs
                    // to one cover before the column. With X 0.30, Y 0.02 and cover 0.02 that is
                    // 0.26.
                    info.distance = std::fabs(Y - (X + g)) <= s->coverThickness ? -s->coverThickness
                                                                                 : X - Y - s->coverThickness;
                    info.situation = 0x10000000;
                } else {
                    info.distance = hit - g - Y;
                    info.situation = 1;
                }
            }
        } else {
            // No recognised outline: the region's own boundary beyond the edge.
            std::vector<Vector2> boundary;
            if (plate->splitData)
                for (const Vector3& p : plate->splitData->localOutline)
                    boundary.push_back(plan(p));
            const auto hits = castAgainst(boundary, O, d);
            if (!hits.empty()) {
                // The farthest hit is only a fallback. The first hit at or beyond the own edge
                // replaces it, so a panel edge lying on the region boundary (V = 0.02, hit 0.02)
                // gives 0 rather than the width of the region. The tolerance keeps rounding from
                // skipping that hit.
                info.distance = std::max(0.0f, hits.back() - V);
                for (float t : hits)
                    if (t >= V - 1e-4f) {
                        info.distance = t - V;
                        break;
                    }
                info.situation = 1;
            }
        }
    } else {
        const float Y = nearestOther;
        const ColumnHit column = mode == 2 ? findColumnAhead(self, S, w, V + g) : ColumnHit{};
        // A column standing before the next panel's edge, or level with it, takes precedence over
        // the panel, and the bar ends one cover before it.
        if (column.found && Y >= column.distance - g) {
            info.distance = (column.distance - g) - V - s->coverThickness;
            info.situation = 0x10000000;
        } else {
            info.distance = Y - V;
            // This is zero when O was not moved, since V came from the same cast. After a move it
            // is the deviation of the new cast from the assumed 0.02.
            info.edgeOffset = ownHits(O, d) - V;
            info.situation = 4;
        }
    }
    // The codes are 0 for -x, 1 for +x, 2 for -z and 3 for +z in the region frame; an exact
    // diagonal counts as z. queryEdgeEndTreatment uses the code as an index into
    // supportHalfWidths.
    info.side = std::fabs(d.x) > std::fabs(d.y) ? (d.x > 0 ? 1 : 0) : (d.y > 0 ? 3 : 2);
    return info;
}

// The result is built in stages whose order matters, because later ones overwrite earlier ones:
// support shift, joint rule, end shape, cross bars of slab type 1, rounding. The output pointers
// may be null, and they are written only in some situations, so the caller has to initialise what
// they point to.
inline BarEndTreatment queryEdgeEndTreatment(const subPlate& self, const Vector3& P, const Vector3& D, float* extraLength,
                                                int32_t* bentUp)
{
    BarEndTreatment out;
    const auto plate = self.region();
    if (!plate)
        return out;
    const auto S = self.effectivePlateSetting();
    const float g = S->productionWidthIndent;
    const bool alongX = std::fabs(D.x) > std::fabs(D.z);
    const EdgeNeighbourInfo N = findNeighbourAcrossEdge(self, P, D);

    // World plan point and direction, the side of the bar outline box facing D, and the search
    // point a little inside the edge.
    const VORN::Matrix4 toWorld = plate->getLocalMatrix() * self.getLocalMatrix();
    const Vector2 Pw = plan(toWorld.transformAffine(P));
    Vector3 w3 = toWorld.transformDirectionAffine(Vector3(D.x, 0, D.z));
    Vector2 w(w3.x, w3.z);
    if (w.normalise() <= 0)
        w = Vector2(D.x, D.z);
    const Vector2 A = Pw - w * (g + 0.02f);

    if (N.situation == 1) {
        // A value of zero or less after the search means that no half width was found, which sends
        // the code to the region's stored widths.
        float o = -1.0f;
        const SearchResult* record = plate->getSearchResult();
        if (record) {
            // The neighbour searches are the recognition's own.
            const NeighbourHit along = findNeighbourResultAlongRay(*record, {3, 2, 8, 1}, A, w, false, false);
            const SearchResult* member = along.result;
            if (member && member->kind == 3) {
                const SearchResult::Box box = member->boundingBox();
                Vector2 axis = plan(box.second - box.first);
                if (axis.normalise() > 0) {
                    const float c = std::fabs(axis.dotProduct(w));
                    // Half the width is stretched by the slant of the crossing: width 0.3 gives
                    // 0.15 when crossed squarely and 0.15 / 0.8 = 0.1875 at c = 0.6. From about 45
                    // degrees towards the beam's axis no width is taken, which also keeps the
                    // divisor away from zero.
                    if (c < 0.7071f)
                        o = box.width * 0.5f / std::sqrt(1.0f - std::min(c * c, 1.0f));
                }
            } else if (member) {
                float minX = FLT_MAX, maxX = -FLT_MAX, minZ = FLT_MAX, maxZ = -FLT_MAX;
                if (const auto outline = self.outlineWithoutColumns(); !outline->lines.empty())
                    for (const auto& line : outline->lines) {
                        if (line.kind != 0)
                            continue;
                        for (const auto& v : line.vertices) {
                            minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
                            minZ = std::min(minZ, v.z), maxZ = std::max(maxZ, v.z);
                        }
                    }
                // Without a vertex on a line of kind 0 the limits keep their start values, and no
                // edge is searched.
                if (minX <= maxX) {
                    Vector3 c1, c2;
                    if (alongX) {
                        const float e = D.x > 0 ? maxX : minX;
                        c1 = Vector3(e, 0, minZ), c2 = Vector3(e, 0, maxZ);
                    } else {
                        const float e = D.z > 0 ? maxZ : minZ;
                        c1 = Vector3(minX, 0, e), c2 = Vector3(maxX, 0, e);
                    }
                    const NeighbourHit edge =
                        findNeighbourResultAlongEdge(*record, {member->kind}, plan(toWorld.transformAffine(c1)),
                                                     plan(toWorld.transformAffine(c2)), w, false);
                    const float t = along.width;
                    // The smaller of the two measured widths counts, provided the ray gave one:
                    // 0.4 and 0.3 lead to 0.15.
                    if (edge.result)
                        o = t > 0 ? 0.5f * std::min(t, edge.width) : 0.5f * edge.width;
                }
            }
        }
        bool addOffset = true;
        if (o <= 0) {
            // A negative entry means no support width on that side: o becomes 0 and the beam
            // offset is left out as well. An entry of exactly 0 still receives the offset.
            o = plate->supportHalfWidths[size_t(std::clamp(N.side, 0, 3))];
            if (o < 0)
                o = 0, addOffset = false;
        }
        if (addOffset)
            o += S->halfBeamOffset;
        if (S->slabType == 1 && alongX && !S->prestressExtendToBase)
            o = S->prestressBarExtension;
        // Reported after the slab type 1 override but before distance and indent enter. With o
        // 0.15, distance 0.10 and g 0.05, the caller gets 0.15 while the shift is 0.20.
        if (extraLength)
            *extraLength = o;
        out.shift = o + N.distance - g;
        out.type = 1;
    }
    int32_t situation = N.situation;
    bool stopped = false;
    if (S->jointMode == 0 && (situation == 1 || situation == 4)) {
        // The joint rule concerns only one of the two bar directions, chosen by how the panel's x
        // axis lies to its short side.
        const bool spanBar = alongX ? !self.xAxisAlongShortSide() : self.xAxisAlongShortSide();
        if (spanBar) {
            bool keep = false;
            if (situation == 1 && (S->closeJointIntoBeam || S->closeJointIntoColumn)) {
                keep = S->closeJointIntoBeam;
                if (const auto outline = self.outlineWithoutColumns(); !outline->lines.empty()) {
                    // Whether the support ahead is a column: measured from just inside the edge.
                    const auto& loop = outline->lines.front().vertices;
                    Vector2 O2(P.x - (g + 0.02f) * D.x, P.z - (g + 0.02f) * D.z);
                    Vector2 dir(D.x, D.z);
                    auto [t, pass] = rayHitNearestEdge(loop, O2, dir);
                    // The start may lie outside the loop. Depending on the flag of the backward
                    // hit, the start is moved inside or the ray is reversed, so that t and the
                    // hits below refer to an edge really met.
                    if (t < 0) {
                        const auto back = rayHitNearestEdge(loop, O2, -dir);
                        if (back.first >= 0 && back.second) {
                            O2 = O2 - dir * (back.first + 0.02f);
                            t = 0.02f;
                        } else if (back.first >= 0) {
                            dir = -dir;
                            t = back.first;
                        }
                    }
                    std::vector<Vector2> points;
                    for (const auto& v : loop)
                        points.emplace_back(v.x, v.z);
                    const auto hits = castAgainst(points, O2, dir);
                    const float f = hits.empty() ? 0.02f : hits.front();
                    const ColumnHit column = findColumnAhead(self, A, w, t);
                    // A column reached no later than the own edge hands the decision from the beam
                    // setting to the column setting.
                    if (column.found && f >= column.distance - 0.0001f)
                        keep = S->closeJointIntoColumn;
                }
            }
            // Situation 4 never sets keep, so with joint mode 0 these bars always stop one cover
            // short at a neighbouring panel.
            if (!keep) {
                out.shift = -S->coverThickness;
                out.type = 256;
                stopped = true;
            }
        }
    }
    if (!stopped) {
        if (situation == 0x10000000) {
            // The bar ends at least one cover inside the edge: with cover 0.02, a distance of 0.26
            // gives -0.02, while -0.05 stays.
            out.shift = std::min(N.distance, -S->coverThickness);
            out.type = 256;
        } else if (situation == 4) {
            out.type = S->defaultEndType;
            if (S->extendLengthByPourWidth) {
                out.shift = N.distance - S->pourWidthExtension;
            } else {
                const float k = anchorageFactor(S->steelGradeIndex, S->concreteGradeIndex, S->seismicBars,
                                                S->seismicClassIndex);
                const auto pair = alongX ? self.xBarDiameters() : self.zBarDiameters();
                const float R = std::max(pair[0], pair[1]);
                float m = k * R;
                if (out.type == 8)
                    m = S->flightBarCloseLength != 0 ? S->flightBarCloseLength : 10 * R;
                out.shift = N.distance;
                // If the lap m fits the gap, it is centred there. For a gap of 0.5, m 0.35 and no
                // edge offset the shift is 0.425; an equal bar from the other side overlaps it by
                // 0.425 + 0.425 - 0.5 = 0.35. Otherwise the bar runs up to the neighbour's edge.
                if (m <= N.distance - N.edgeOffset)
                    out.shift = (N.distance - N.edgeOffset - m) * 0.5f + m + N.edgeOffset;
            }
            if (out.type == 8) {
                out.valueA = S->flightBarHeight, out.length = S->flightBarAnchorLength, out.valueB = S->flightBarAngle;
            } else if (out.type == 9) {
                out.valueA = S->hoopBarHeight, out.valueB = S->hoopBarWidth;
            } else {
                out.length = S->defaultEndLength;
            }
        } else if (situation == 1) {
            // The type 1 and the shift set in the support stage stay in force here; only the
            // length is added.
            if (S->bentBar16) {
                out.length = S->defaultEndLengthBeam;
                if (bentUp)
                    *bentUp = 1;
            } else {
                out.type = S->defaultEndTypeBeam;
                if (out.type == 8) {
                    out.valueA = S->flightBarHeight, out.length = S->flightBarAnchorLength;
                    out.valueB = S->flightBarAngle;
                } else if (out.type == 9) {
                    out.valueA = S->flightBarHeight, out.valueB = S->flightBarAngle;
                } else {
                    out.length = S->defaultEndLengthBeam;
                }
                if (S->extendOnlyToPrestressed) {
                    out.shift = -S->coverThickness;
                    out.type = 256;
                }
            }
        } else {
            out.type = 0;
        }
    }
    // This overrides every earlier stage, the joint rule included, for bars not running along x.
    if (S->slabType == 1 && !alongX) {
        out.shift = -S->crossBarExtension;
        out.type = 256;
    }
    // Rounds to whole steps of 0.005, so 0.2013 becomes 0.200.
    if (S->barExtendSnapHalf)
        out.shift = std::round(out.shift / 0.005f) * 0.005f;
    return out;
}


// A seeded floor: 13 regions of five panels each (65 panels) on a grid, each region's recognition
// record linked to the beams along its long sides and the walls at its ends, columns at its
// corners linked to those, and further beams, walls and columns scattered over and around the
// floor: 250 recognised members in all. The regions' settings vary the support and joint rules.
struct SeededFloor {
    std::shared_ptr<FloorLayer> floor = makeObject<FloorLayer>();
    std::vector<std::shared_ptr<Plate>> regions;
    size_t members = 0;

    static void rectangle(SearchResult& r, float x0, float z0, float x1, float z1)
    {
        r.recognisedOutline.clear();
        for (const Vector3& p : {Vector3(x0, 0, z0), Vector3(x1, 0, z0), Vector3(x1, 0, z1), Vector3(x0, 0, z1)})
            r.recognisedOutline.push_back(p);
    }
    std::shared_ptr<SearchResult> member(int32_t kind, float x0, float z0, float x1, float z1)
    {
        auto r = floor->search->createResult(kind);
        rectangle(*r, x0, z0, x1, z1);
        ++members;
        return r;
    }

    explicit SeededFloor(unsigned seed = 29)
    {
        // All sizes and positions come from this one generator, so an added or removed draw
        // changes everything built after it.
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> half(0.1f, 0.2f), unit(0.0f, 1.0f);
        floor->search = std::make_shared<BPCSearch>();
        const float width = 2.4f, joint = 0.3f, depth = 3.0f;
        const float length = 5 * width + 4 * joint;
        for (int i = 0; i < 13; ++i) {
            // Three regions per row: each is 13.2 long, so region 4 starts at x = 14.0 and z =
            // 3.8.
            const float x = float(i % 3) * (length + 0.8f), z = float(i / 3) * (depth + 0.8f);
            auto region = makeObject<Plate>();
            floor->addChild(region);
            regions.push_back(region);
            region->setPosition(Vector3(x, 0, z), false, false);
            plateSetting s;
            s.minPanelWidthLaterPour = 0.3f;
            s.sizeSnapHalf = false;
            // The remainders mix the rules: joint mode 0 falls on regions 1, 5 and 9, of which 1
            // and 9 close into beams and 5 into columns.
            s.bottomBarExtendType = i % 3;
            s.jointMode = i % 4 == 1 ? 0 : 1;
            s.closeJointIntoBeam = i % 8 == 1;
            s.closeJointIntoColumn = i % 8 == 5;
            s.barExtendSnapHalf = i % 2 == 0;
            region->setOwnSetting(s);
            auto d = std::make_shared<plateSplitData>();
            d->extentX = length;
            d->extentZ = depth;
            d->localOutline = {Vector3(0, 0, 0), Vector3(length, 0, 0), Vector3(length, 0, depth), Vector3(0, 0, depth)};
            PanelGroup g;
            g.count = 5, g.width = width, g.length = depth, g.joint = joint;
            g.updateSizeKey();
            d->panelGroups = {g};
            region->layoutPanels(d, false);
            region->supportHalfWidths = {0.1f, 0.15f, -1.0f, 0.2f};
            auto record = floor->search->createResult(5);
            rectangle(*record, x, z, x + length, z + depth);
            region->linkReference(record);
            // Beams along the long sides, walls at the ends, columns at the corners.
            const float a = half(random), b = half(random), c = half(random), e = half(random);
            const std::shared_ptr<SearchResult> sides[4] = {
                member(3, x - 0.2f, z - 2 * a, x + length + 0.2f, z),
                member(3, x - 0.2f, z + depth, x + length + 0.2f, z + depth + 2 * b),
                member(2, x - 2 * c, z, x, z + depth),
                member(2, x + length, z, x + length + 2 * e, z + depth),
            };
            for (const auto& side : sides)
                record->addLink(side);
            for (int k = 0; k < 4; ++k) {
                const float cx = k % 2 ? x + length : x, cz = k / 2 ? z + depth : z;
                const float h = 0.15f + 0.1f * unit(random);
                auto column = member(1, cx - h, cz - h, cx + h, cz + h);
                // The order of sides matters here: k = 1 is the corner at the far x and near z,
                // linked to sides[0] and sides[3].
                sides[k / 2]->addLink(column);
                sides[2 + k % 2]->addLink(column);
            }
        }
        // Scattered members over the floor and around it.
        const float spanX = 3 * (length + 0.8f), spanZ = 5 * (depth + 0.8f);
        // The regions contribute 13 * 8 = 104 members, their own records not being counted, so 146
        // are scattered here.
        while (members < 250) {
            const int32_t kind = int32_t(members % 3) + 1;
            const float x = -4.0f + unit(random) * (spanX + 8.0f), z = -4.0f + unit(random) * (spanZ + 8.0f);
            if (kind == 1) {
                member(1, x, z, x + 0.4f, z + 0.4f);
            } else if (unit(random) < 0.5f) {
                member(kind, x, z, x + 1.0f + 4.0f * unit(random), z + 2 * half(random));
            } else {
                member(kind, x, z, x + 2 * half(random), z + 1.0f + 4.0f * unit(random));
            }
        }
    }

    // The pointers do not own the panels, so the floor must outlive them and every query built
    // from them.
    std::vector<subPlate*> panels() const
    {
        std::vector<subPlate*> out;
        for (const auto& r : regions)
            for (subPlate* p : r->panels())
                out.push_back(p);
        return out;
    }
};

// A bar-end query: a panel, a point on its bar outline's edge and the outward direction.
struct BarEndQuery {
    subPlate* panel;
    Vector3 point, direction;
};

// Five points along each edge of every panel's bar outline box, pointing out of the edge.
inline std::vector<BarEndQuery> edgeQueries(const SeededFloor& f)
{
    std::vector<BarEndQuery> out;
    for (subPlate* panel : f.panels()) {
        const auto outline = panel->outlineWithoutColumns();
        if (outline->lines.empty())
            continue;
        float minX = FLT_MAX, maxX = -FLT_MAX, minZ = FLT_MAX, maxZ = -FLT_MAX;
        for (const auto& v : outline->lines.front().vertices) {
            minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
            minZ = std::min(minZ, v.z), maxZ = std::max(maxZ, v.z);
        }
        for (int k = 1; k <= 5; ++k) {
            // Sixths leave out both ends, so no query starts at a corner of the box, where the
            // edge to be crossed would be ambiguous.
            const float u = float(k) / 6;
            const float x = minX + u * (maxX - minX), z = minZ + u * (maxZ - minZ);
            out.push_back({panel, Vector3(minX, 0, z), Vector3::NEGATIVE_UNIT_X});
            out.push_back({panel, Vector3(maxX, 0, z), Vector3::UNIT_X});
            out.push_back({panel, Vector3(x, 0, minZ), Vector3::NEGATIVE_UNIT_Z});
            out.push_back({panel, Vector3(x, 0, maxZ), Vector3::UNIT_Z});
        }
    }
    return out;
}

}  // namespace zel::barEndReference
