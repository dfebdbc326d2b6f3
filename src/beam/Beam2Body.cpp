// The beam's body: section profiles at stations along the axis (haunches, top groove), swept by
// the SimpleMesh into `bodyMesh`; lap notches from the beams resting on this one and the spans
// between them. The copy before the shear keys is `bodyMeshWithoutKeys`; what the keys add is
// listed in `keyIndices` and `keyLoops`.
#include <algorithm>
#include <bit>
#include <cmath>

#include "beam/Beam2.h"
#include "beam/beamSetting2.h"
#include "catalogue/Beam2D_Data.h"
#include "foundation/LogBase.h"
#include "geometry/IntervalLists.h"
#include "geometry/MoveableMesh.h"
#include "geometry/MultiLine.h"
#include "geometry/PlaneClassification.h"
#include "recognition/SearchResult.h"
#include "vorn/core/Quaternion.h"

namespace zel {

using VORN::Vector2;
using VORN::Vector3;

namespace {

// Builds the beam's solid from cross-sections placed along its axis. buildBodyMesh drives the
// work: buildSectionProfiles finds the crossing beams, turns the stretches between notches into
// spans and writes a profile for each station on the sweep path, after which
// rebuildMeshFromOutlines makes the mesh. Only a detailed body then gets gaps, special ends,
// strips and keys. The order matters, since computeSpans reads the breaks that collectLappingBeams
// stores, and gapTypeAt reads both spans and breaks.
std::vector<float> sidesOf(const BeamBreak& b)
{
    std::vector<float> out;
    // The values are float bit patterns, as collectLappingBeams stores them. A numeric conversion
    // would turn 0.1f into 1036831949.
    for (uint32_t v : b.values)
        out.push_back(std::bit_cast<float>(v));
    return out;
}

}  // namespace

bool Beam2::tooLargeForDetail() const
{
    // Without a search result there is nothing to measure, and the beam counts as small enough.
    const SearchResult* result = getSearchResult();
    if (!result)
        return false;
    // The resolved width needs a setting; otherwise the recognised bounding box stands in. The
    // casts are there because the resolving methods are not const.
    const float w = const_cast<Beam2*>(this)->findDrawingSetting() ? const_cast<Beam2*>(this)->resolveWidth()
                                                                    : result->boundingBox().width;
    float diagonal = 0.0f;
    if (!result->outline().empty()) {
        // The diagonal joins the extreme corners of the outline. A 40 by 30 outline gives exactly
        // 50 and still passes, since the comparison is strict.
        Vector3 lo = result->outline()[0], hi = lo;
        for (const auto& p : result->outline()) {
            lo.makeFloor(p);
            hi.makeCeil(p);
        }
        diagonal = (hi - lo).length();
    }
    return w > 1.0f || diagonal > 50.0f;
}

// A non-zero height from the setting wins. Otherwise it is what remains between the beam's top and
// the resolved level: 3.0 - 2.4 - 0.5 = 0.1. Without a setting the result is 0.
float Beam2::castInPlaceHeight() const
{
    auto* self = const_cast<Beam2*>(this);
    if (!self->findDrawingSetting())
        return 0.0f;
    const float h1 = self->resolveHeightOnsite_1();
    if (h1 != 0.0f)
        return h1;
    return self->resolveOffset_y() - getPosition().y - height;
}

// Gives the slanted edge of haunch i as two points in (x, offset), or nothing. Indices 0 to 2
// belong to the -L/2 end and 3 to 5 to the other; within each three come the negative side, the
// positive side and the bottom. x lengthens the line outwards, s shortens its inner end.
std::vector<Vector2> Beam2::haunchLine(int i, float x, float s) const
{
    const auto& hs = setting->haunches;
    if (i < 0 || i > 5)
        return {};
    const BeamHaunchBlock& rec = hs[size_t(i)];
    // A bottom haunch replaces both side haunches at the same end, so 2 switches off 0 and 1, and
    // 5 switches off 3 and 4.
    if (!rec.AxillData_Create || (i <= 1 && hs[2].AxillData_Create) ||
        ((i == 3 || i == 4) && hs[5].AxillData_Create))
        return {};
    const float L = length, l = rec.mAxillData_length, w = rec.mAxillData_width;
    const bool startEnd = i <= 2;
    // Full offset at the beam end, zero where the haunch runs out. The half width is added only
    // after clipping, so that lines of both ends are compared from the same zero.
    Vector2 p0(startEnd ? -L / 2 : L / 2, (i == 1 || i == 4) ? w : -w);
    Vector2 p1(startEnd ? -L / 2 + l : L / 2 - l, 0.0f);
    // The other end's haunches clip the line.
    const float X = startEnd ? L / 2 : -L / 2;
    const float inward = startEnd ? -1.0f : 1.0f;
    const BeamHaunchBlock& v = hs[startEnd ? 5 : 2];
    const BeamHaunchBlock& h = hs[startEnd ? 4 : 1];
    const BeamHaunchBlock& u = hs[startEnd ? 3 : 0];
    Vector2 q0, q1(X, 0.0f);
    bool applied = false;
    if (v.AxillData_Create && v.mAxillData_length >= 0) {
        q1 = Vector2(X + inward * v.mAxillData_length, 0.0f);
        q0 = Vector2(X, -v.mAxillData_width);
        applied = true;
    } else if (!v.AxillData_Create) {
        if (h.AxillData_Create && h.mAxillData_length >= 0) {
            q1 = Vector2(X + inward * h.mAxillData_length, 0.0f);
            q0 = Vector2(X, h.mAxillData_width);
            applied = true;
        }
        if (u.AxillData_Create) {
            const float ux = X + inward * u.mAxillData_length;
            if (inward * (ux - q1.x) >= 0) {
                q0 = Vector2(X, -u.mAxillData_width);
                applied = true;
            }
        }
    }
    // With no haunch opposite, a vertical line at the far end limits this one. For L = 2 and l = 3
    // the inner point moves from x = 2 back to x = 1, where a third of the offset is left.
    if (!applied) {
        q0 = Vector2(X, -10.0f);
        q1 = Vector2(X, 10.0f);
    }
    const SegmentIntersection2D cross = segmentIntersection2D(p0, p1, q0, q1);
    if (cross.kind == 1)
        p1 = cross.point;
    // Side haunches move out to the side faces; the bottom haunch stays an offset from the
    // underside.
    if (i == 1 || i == 4) {
        p0.y += width / 2;
        p1.y += width / 2;
    } else if (i == 0 || i == 3) {
        p0.y -= width / 2;
        p1.y -= width / 2;
    }
    // Extends the outer point along the same slope so the haunch also covers the support
    // extension: a run of 0.5 with x = 0.1 is scaled by 1.2 to 0.6. A vertical line has no run to
    // divide by and is left alone.
    if (x != 0 && std::fabs(p0.x - p1.x) > 0) {
        const float k = x / std::fabs(p0.x - p1.x) + 1.0f;
        p0 = p1 + (p0 - p1) * k;
    }
    // Pulls the inner point back until the line's rise is s smaller. buildSectionProfiles passes
    // 0, which skips this.
    if (s != 0 && std::fabs(p0.y - p1.y) > 0) {
        const float k = 1.0f - s / std::fabs(p0.y - p1.y);
        p1 = p0 + (p1 - p0) * k;
    }
    // Points are returned with the smaller x first; addSpanProfiles relies on it to find the inner
    // end and to interpolate.
    if (startEnd)
        return {p0, p1};
    return {p1, p0};
}

// Adds the sections of one span from a to b. Each station gets a profile and a sweep point, kept
// parallel by adding both in the same pass.
void Beam2::addSpanProfiles(float a, float b, const std::array<std::vector<Vector2>, 3>& left,
                            const std::array<std::vector<Vector2>, 3>& right, float c)
{
    if (!sweepPath)
        sweepPath = std::make_shared<MultiLine>();
    const float d = width / 2, H = height;
    // Between stations the section changes linearly, so besides the span's ends only the points
    // where a haunch runs out need one.
    std::vector<float> stations{a, b};
    for (const auto& line : left)
        if (line.size() == 2 && line[1].x > a + 0.001f && line[1].x < b - 0.001f)
            stations.push_back(line[1].x);
    for (const auto& line : right)
        if (line.size() == 2 && line[0].x > a + 0.001f && line[0].x < b - 0.001f)
            stations.push_back(line[0].x);
    std::sort(stations.begin(), stations.end());
    std::vector<float> kept;
    // Stations within 0.001 of the last kept one are dropped, which avoids slivers of almost no
    // length.
    for (float t : stations)
        if (kept.empty() || t - kept.back() > 0.001f)
            kept.push_back(t);
    // Leaves the value alone when t is outside the line, so the defaults describe the plain
    // rectangle. The clamp stops the 0.001 tolerance from extrapolating past the line's ends.
    auto at = [](const std::vector<Vector2>& line, float t, float& value) {
        if (line.size() != 2 || !(line[0].x < t + 0.001f && line[1].x > t - 0.001f))
            return;
        const float span = line[1].x - line[0].x;
        const float f = std::fabs(span) > 1e-9f ? (t - line[0].x) / span : 0.0f;
        value = line[0].y + (line[1].y - line[0].y) * std::clamp(f, 0.0f, 1.0f);
    };
    // Each span starts a new line in the path, so that the sweep does not bridge the gap between
    // two spans.
    sweepPath->currentLine = -1;
    for (float t : kept) {
        float sPlus = -d, sMinus = d, e = 0.0f;
        at(left[0], t, sPlus);
        at(right[0], t, sPlus);
        at(left[1], t, sMinus);
        at(right[1], t, sMinus);
        at(left[2], t, e);
        at(right[2], t, e);
        // the bottom haunch lines hold negative offsets below the bottom
        auto profile = std::make_shared<MultiLine>();
        profile->addPoint(Vector3(-sMinus, H, 0));
        profile->addPoint(Vector3(-sMinus, e, 0));
        profile->addPoint(Vector3(-sPlus, e, 0));
        profile->addPoint(Vector3(-sPlus, H, 0));
        // A non-zero c cuts a groove into the top. With a middle height of 0.15 and c = 0.1 it is
        // 0.05 deep; a half width n of 0.1 at the top and an angle whose tangent is 1 leave 0.05
        // at its floor.
        if (c != 0.0f) {
            const float g = setting->mOnsite_Height_Middle - c;
            const float n = std::min(d - setting->mTopKeyHole_Margin_Left,
                                     d - std::max(0.0f, setting->mExtension_Into_Support_Length) - 0.01f);
            const float k = std::tan(setting->mTopKeyHole_EdgeAngle);
            profile->addPoint(Vector3(n, H, 0));
            profile->addPoint(Vector3(n - k * g, H - g, 0));
            profile->addPoint(Vector3(-(n - k * g), H - g, 0));
            profile->addPoint(Vector3(-n, H, 0));
        }
        profile->closeCurrentLine(true);
        // The running size serves as the key, which therefore equals the number of the section,
        // counted across all spans.
        profiles[int(profiles.size())] = profile;
        sweepPath->addPoint(Vector3(t, 0, 0));
    }
    sweepPath->currentLine = -1;
}

// Finds the beams that cross this one and stores their notches, merged where they nearly touch, in
// derivedBreaks.
void Beam2::collectLappingBeams()
{
    derivedBreaks.clear();
    lowerLappingBeam = 0;
    const SearchResult* own = getSearchResult();
    if (!own)
        return;
    const float m = width / 2, o = m + 0.05f, L = length, H = height;
    const Vector3 p = getPosition();
    const VORN::Quaternion qi = getOrientation().Inverse();
    struct Candidate {
        float position, level, width;
        float side;
    };
    std::vector<Candidate> candidates;
    for (const auto& linked : own->linkedResults()) {
        if (linked->kind != 3)
            continue;
        for (const auto& model : linked->liveModels()) {
            auto* other = dynamic_cast<Beam2*>(model.get());
            if (!other || other == this)
                continue;
            const Vector3 op = other->getPosition();
            const VORN::Quaternion oq = other->getOrientation();
            // Both ends of the other beam in this beam's frame: x along the axis, z across it.
            const Vector3 P1 = qi * (op + oq * Vector3(-other->length / 2, 0, 0) - p);
            const Vector3 P2 = qi * (op + oq * Vector3(other->length / 2, 0, 0) - p);
            const float b = other->width / 2;
            Vector2 dir(P1.x - P2.x, P1.z - P2.z);
            const float zSpan = std::fabs(P1.z - P2.z);
            // A beam with no length in plan has no direction and cannot be intersected.
            if (dir.normalise() <= 0)
                continue;
            // The ray starts well beyond P2, so a beam that ends inside this one's width can still
            // reach the side face. The second component holds z.
            const Vector2 origin = Vector2(P2.x, P2.z) - dir * (4 * o);
            const float z = std::fabs(std::min(P1.z, origin.y)) > std::fabs(std::max(P1.z, origin.y)) ? -m : m;
            const RayHit2D hit = rayHitSegment2D(origin, dir, Vector2(-L / 2, z), Vector2(L / 2, z), 1e-5f);
            if (hit.kind != 1)
                continue;
            const float hx = origin.x + hit.t * dir.x;
            const float F = op.y - p.y;
            // A beam sitting at or above the top, less 0.01, cuts no notch.
            if (!(H - 0.01f > F))
                continue;
            // Both ends are tested, so one beam may be listed twice at the same position; the
            // merge below joins the two.
            for (const Vector3& end : {P1, P2}) {
                if (end.x < b - L / 2 || end.x > L / 2 - b || !(std::fabs(end.z) < b * zSpan + o))
                    continue;
                // Records where the beam crosses: the full width for both sides, otherwise a value
                // whose sign names the side. gapTypeAt decodes these.
                float side = 0.0f;
                if (std::min(P1.z, P2.z) <= -b && std::max(P1.z, P2.z) >= b)
                    side = width;
                else if ((P1.z + P2.z) / 2 >= b)
                    side = 0.1f;
                else if ((P1.z + P2.z) / 2 <= -b)
                    side = -0.1f;
                candidates.push_back({hx, F, other->width, side});
                if (p.y > op.y + 0.001f)
                    lowerLappingBeam = 1;
            }
        }
    }
    // In order of position, a candidate needs comparing only with the last break.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& x, const Candidate& y) { return x.position < y.position; });
    const float a = setting->mExpandDistanceAtBrakePoint;
    for (const Candidate& c : candidates) {
        // With a = 0.02, beams 0.2 wide at 1.0 and 1.28 are joined, since 1.18 - 0.05 does not
        // exceed 1.1 + 0.04. The break then runs from 0.9 to 1.38.
        if (derivedBreaks.empty() ||
            c.position - c.width / 2 - 0.05f > derivedBreaks.back().x + derivedBreaks.back().width / 2 + 2 * a) {
            derivedBreaks.push_back({c.position, c.level, c.width, {std::bit_cast<uint32_t>(c.side)}});
            continue;
        }
        BeamBreak& last = derivedBreaks.back();
        const float lo = std::min(last.x - last.width / 2, c.position - c.width / 2);
        const float hi = std::max(last.x + last.width / 2, c.position + c.width / 2);
        last.x = (lo + hi) / 2;
        last.width = hi - lo;
        // The lowest level decides the depth of a joined notch, while the side values of all its
        // beams are kept.
        last.depth = std::min(last.depth, c.level);
        last.values.push_back(std::bit_cast<uint32_t>(c.side));
    }
    // Widened only after merging, because the comparison above already allows for the margin on
    // both breaks.
    for (BeamBreak& n : derivedBreaks)
        n.width += 2 * a;
}

void Beam2::computeSpans()
{
    // With mThrough the tolerance is so large that notches less than 10 deep leave no step.
    notchStepTolerance = setting->mThrough ? 10.0f : 0.05f;
    spans.clear();
    IntervalList autoRanges, userRanges;
    for (const BeamBreak& n : derivedBreaks)
        autoRanges.push_back({n.x - n.width / 2, n.x + n.width / 2});
    for (const BeamBreak& n : breaks)
        userRanges.push_back({n.x - n.width / 2, n.x + n.width / 2});
    auto byMin = [](const Interval& x, const Interval& y) { return x.min < y.min; };
    std::sort(autoRanges.begin(), autoRanges.end(), byMin);
    std::sort(userRanges.begin(), userRanges.end(), byMin);
    IntervalList united = unionIntervalLists(mergeIntervals(autoRanges, 0.0f), mergeIntervals(userRanges, 0.0f), 0.0f);
    std::sort(united.begin(), united.end(), byMin);
    // The body to be divided includes the support extensions. From -3 to 3 with a break from 0.9
    // to 1.38, the spans are -3 to 0.9 and 1.38 to 3.
    const IntervalList body{{-length / 2 - setting->mExtension_Into_Support_Length,
                             length / 2 + setting->mExtension_Into_Support_Length_right}};
    for (const Interval& r : subtractIntervals(body, united))
        spans.push_back({r.min, 0.0f, r.max, 0.0f});
    const float bottom = setting->mExpandDistanceAtBrakePoint_bottom;
    for (const auto* list : {&derivedBreaks, &breaks})
        for (const BeamBreak& n : *list) {
            // Only a notch whose floor is clearly above the underside leaves a step. A depth of
            // 0.3 with a bottom margin of 0.02 gives a step of 0.28.
            if (!(n.depth > bottom + notchStepTolerance + 1e-4f))
                continue;
            // The first span starting at or after the break's centre lies on its right, the one
            // before it on its left. If several breaks share a gap the last one written wins, and
            // `breaks` comes after `derivedBreaks`.
            for (size_t k = 0; k < spans.size(); ++k)
                if (spans[k].startX >= n.x) {
                    spans[k].startStep = n.depth - bottom;
                    if (k > 0)
                        spans[k - 1].endStep = n.depth - bottom;
                    break;
                }
        }
}

// Classifies the gap containing x: 1 or 2 for one side, 3 or 4 for both, and -1 when there is no
// gap, no break in it or NotThrough is off.
int Beam2::gapTypeAt(float x) const
{
    if (!setting->NotThrough)
        return -1;
    for (size_t k = 0; k + 1 < spans.size(); ++k) {
        const float g0 = spans[k].endX, g1 = spans[k + 1].startX;
        if (!(g0 <= x && x <= g1))
            continue;
        std::vector<float> sides;
        for (const auto* list : {&derivedBreaks, &breaks})
            for (const BeamBreak& n : *list)
                if (n.x > g0 && n.x < g1)
                    for (float s : sidesOf(n))
                        sides.push_back(s);
        if (sides.empty())
            return -1;
        std::sort(sides.begin(), sides.end());
        const float laps = 2 * setting->EditBoxLapLength + 0.1f;
        // A full-width crossing counts as both sides. With a lap length of 0.1 the limit is 0.3,
        // so a width of 0.25 gives 4 and one of 0.4 gives 3.
        if (std::fabs(sides.back() - width) <= 1.1920929e-7f)
            return width <= laps ? 4 : 3;
        int bits = 0;
        for (float s : sides)
            bits |= s > 0 ? 1 : 2;
        // Separate beams on opposite sides are treated like one that crosses fully.
        if (bits == 3)
            return width <= laps ? 4 : 3;
        return bits;
    }
    return -1;
}

bool Beam2::buildSectionProfiles()
{
    SearchResult* result = getSearchResult();
    if (!result)
        return false;
    // A beam this wide or this large is shown simplified; its detail flag stays, so its
    // detailing is kept in the file.
    const bool tooLarge = tooLargeForDetail();
    // Still compares with the previous state, so the hint appears on the change and not on every
    // rebuild; the assignment has to follow.
    if (tooLarge && !renderSimplified && isPrecast())
        consolePrint("梁 " + getName() + " 宽度超过 1 m 或轮廓对角线超过 50 m，按简化形体显示", kConsoleHint);
    renderSimplified = tooLarge;
    if (!outline)
        outline = std::make_shared<MultiLine>();
    outline->clear();
    if (sweepPath)
        sweepPath->clear();
    profiles.clear();
    const Vector3 p(getPosition().x, 0.0f, getPosition().z);
    const VORN::Quaternion qi = getOrientation().Inverse();
    const bool detailed = isPrecast() && !tooLarge && findDrawingSetting();
    std::array<std::vector<Vector2>, 3> left, right;
    if (detailed) {
        collectLappingBeams();
        computeSpans();
        // Must be known before the profiles, which take the groove depth from it.
        float c = castInPlaceHeight();
        for (int i = 0; i < 3; ++i) {
            left[size_t(i)] = haunchLine(i, setting->mExtension_Into_Support_Length, 0);
            right[size_t(i)] = haunchLine(i + 3, setting->mExtension_Into_Support_Length_right, 0);
        }
        // Once c reaches the middle height no depth is left for a groove, and 0 turns it off.
        if (c >= setting->mOnsite_Height_Middle)
            c = 0;
        for (const BeamSpan& span : spans)
            addSpanProfiles(span.startX, span.endX, left, right, c);
    } else {
        // The simplified body is swept as one piece and only if a haunch exists; otherwise no
        // profiles are added and the outline alone describes it.
        bool any = false;
        for (int i = 0; i < 3; ++i) {
            left[size_t(i)] = haunchLine(i, 0, 0);
            right[size_t(i)] = haunchLine(i + 3, 0, 0);
            any = any || !left[size_t(i)].empty() || !right[size_t(i)].empty();
        }
        if (any)
            addSpanProfiles(-length / 2, length / 2, left, right, 0);
    }
    // The outline is stored in the beam's own axes, relative to its plan position; only the
    // rotation affects the height values.
    for (const Vector3& point : result->outline())
        outline->addPoint(qi * (point - p));
    outline->closeCurrentLine(true);
    outline->currentLine = -1;
    return detailed;
}

void Beam2::buildBodyMesh()
{
    const bool detailed = buildSectionProfiles();
    thickness = height;
    dirtyFlags[2] = 1;
    // On failure the old body is dropped, so it does not outlive the outlines it came from.
    if (!rebuildMeshFromOutlines() || !mesh) {
        bodyMesh.reset();
        return;
    }
    bodyMesh = mesh;
    // Emptied before the early return, so a simplified body keeps no key lists from a detailed
    // one.
    keyIndices.clear();
    keyLoops.clear();
    // The sweep leaves both end caps facing the same way: every face is turned outwards.
    if (!detailed) {
        updateConsolidatePlates();
        bodyMeshWithoutKeys.reset();
        bodyMesh->updatePolygonNormals();
        bodyMesh->orientPolygonsOutward();
        return;
    }
    bodyMesh->updatePolygonNormals();
    // The spans are separate solids: their coincident corners become shared before the gaps.
    bodyMesh->weldVertices();
    cutLapGaps();
    buildSpecialEnds();
    buildHangingStrips();
    // The steps above may leave coincident and unused vertices. This has to happen before the copy
    // is taken, because later code compares the two meshes by index.
    bodyMesh->weldVertices();
    bodyMesh->removeUnusedVertices();
    bodyMesh->updatePolygonNormals();
    bodyMesh->orientPolygonsOutward();
    if (!bodyMeshWithoutKeys)
        bodyMeshWithoutKeys = std::make_shared<MoveableMesh>();
    // Taken before the keys are cut; its element counts mark where the additions begin.
    bodyMeshWithoutKeys->clear();
    bodyMeshWithoutKeys->append(*bodyMesh);
    // No welding or removal may follow: it would renumber the elements and break the comparison
    // with the copy.
    cutShearKeys();
    bodyMesh->updatePolygonNormals();
    bodyMesh->orientPolygonsOutward();
    // Carries moved corners over to the copy, limited to the vertices both meshes hold.
    if (setting->mCreateAngleEdgeAtBreak) {
        const size_t n = std::min(bodyMeshWithoutKeys->positions->size(), bodyMesh->positions->size());
        for (size_t i = 0; i < n; ++i)
            (*bodyMeshWithoutKeys->positions)[i] = (*bodyMesh->positions)[i];
    }
    updateConsolidatePlates();
    if (bodyMesh->polygons->size() > bodyMeshWithoutKeys->polygons->size()) {
        for (size_t i = bodyMeshWithoutKeys->edges->size(); i < bodyMesh->edges->size(); ++i)
            keyIndices.push_back(uint32_t((*bodyMesh->edges)[i]));
        // One polygon entry per triangle index: three indices make a triangle.
        const auto& tris = *bodyMesh->triangles;
        const auto& owners = *bodyMesh->trianglePolygons;
        // Owners numbered at or past the copy's polygon count belong to the keys: with 40 polygons
        // in the copy, polygon 40 is the first such one.
        for (size_t t = 0; t + 2 < tris.size() && t < owners.size(); t += 3)
            if (size_t(owners[t]) >= bodyMeshWithoutKeys->polygons->size())
                for (size_t k = 0; k < 3; ++k)
                    keyLoops.push_back(uint32_t(tris[t + k]));
    }
}

}  // namespace zel
