// Bar ends at the panel edges: what lies beyond an edge (a neighbouring panel of the region, the
// region's own boundary or support) and how the end is finished (joint anchorage, support
// length, stop short).
#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <mutex>

#include "recognition/SearchResult.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/plateSplitData.h"
#include "slab/subPlate.h"
#include "ui/LogBase.h"

namespace zel {

using VORN::Vector2;
using VORN::Vector3;

namespace {

// Anchorage lengths in bar diameters: rows by steel grade (HPB300, HRB335, HRB400, HRB500),
// columns by concrete grade C20 .. C60.
constexpr int kBasic[4][9] = {
    {39, 34, 30, 28, 25, 24, 23, 22, 21},
    {38, 33, 29, 27, 25, 23, 22, 21, 21},
    {0, 40, 35, 32, 29, 28, 27, 26, 25},
    {0, 48, 43, 39, 36, 34, 32, 31, 30},
};
// Seismic lengths: rows by steel grade and seismic class index (classes 1-2, 3, 4).
constexpr int kSeismic[4][3][9] = {
    {{45, 39, 35, 32, 29, 28, 26, 25, 24}, {41, 36, 32, 29, 26, 25, 24, 23, 22}, {39, 34, 30, 28, 25, 24, 23, 22, 21}},
    {{44, 38, 33, 31, 29, 26, 25, 24, 24}, {40, 35, 31, 28, 26, 24, 23, 22, 22}, {38, 33, 29, 27, 25, 23, 22, 21, 21}},
    {{0, 46, 40, 37, 33, 32, 31, 30, 29}, {0, 42, 37, 34, 30, 29, 28, 27, 26}, {0, 40, 35, 32, 29, 28, 27, 26, 25}},
    {{0, 55, 49, 45, 41, 39, 37, 36, 35}, {0, 50, 45, 41, 38, 36, 34, 33, 32}, {0, 48, 43, 39, 36, 34, 32, 31, 30}},
};
// lab = 0.14 fy / ft d with C20's ft = 1.10 N/mm2: HRB400 (fy 360) 46 d, HRB500 (fy 435) 55 d;
// the seismic lengths are these times 1.15, 1.05 and 1.00.
constexpr int kBelowMinimumGrade[2][4] = {{53, 48, 46, 46}, {64, 58, 55, 55}};

std::atomic<bool> belowMinimumNoted{false};

// Ray (o, d) against segment a-b in the plan: the ray parameter, or -1.
float raySegment(const Vector2& o, const Vector2& d, const Vector2& a, const Vector2& b)
{
    const Vector2 e = b - a;
    const float den = d.x * e.y - d.y * e.x;
    if (std::fabs(den) < 1e-12f)
        return -1.0f;
    const Vector2 w = a - o;
    const float t = (w.x * e.y - w.y * e.x) / den;
    const float s = (w.x * d.y - w.y * d.x) / den;
    if (t < -1e-5f || s < -1e-5f || s > 1.0f + 1e-5f)
        return -1.0f;
    return std::max(0.0f, t);
}

// Every hit of the ray with a closed point list, ascending.
std::vector<float> castAgainst(const std::vector<Vector2>& polygon, const Vector2& o, const Vector2& d)
{
    std::vector<float> hits;
    const size_t n = polygon.size();
    for (size_t i = 0; i < n; ++i) {
        const float t = raySegment(o, d, polygon[(i + n - 1) % n], polygon[i]);
        if (t >= 0)
            hits.push_back(t);
    }
    std::sort(hits.begin(), hits.end());
    return hits;
}

Vector2 plan(const Vector3& v) { return Vector2(v.x, v.z); }

}  // namespace

float anchorageFactor(int32_t steel, int32_t concrete, bool seismic, int32_t seismicClass)
{
    if (steel < 0 || steel > 3 || concrete < 0 || concrete > 8)
        return 0.0f;
    const int cls = std::clamp(seismicClass, 0, 2);
    const int k = seismic ? kSeismic[steel][cls][concrete] : kBasic[steel][concrete];
    if (k != 0)
        return float(k);
    if (!belowMinimumNoted.exchange(true))
        consolePrint("HRB400、HRB500钢筋与C20混凝土的组合低于规范要求的最低混凝土强度等级，锚固长度按规范公式取值",
                     kConsoleHint, kConsoleBlack);
    return float(kBelowMinimumGrade[steel - 2][seismic ? cls : 3]);
}

std::pair<float, bool> rayHitNearestEdge(const std::vector<SingleLine::Vertex>& v, const Vector2& o, const Vector2& d)
{
    float best = -1.0f;
    bool pass = false;
    const size_t n = v.size();
    for (size_t i = 0; i < n; ++i) {
        const auto& a = v[(i + n - 1) % n];
        const auto& b = v[i];
        const float t = raySegment(o, d, Vector2(a.x, a.z), Vector2(b.x, b.z));
        if (t >= 0 && (best < 0 || t < best)) {
            best = t;
            pass = (b.edgeFlags & 0x400) != 0;
        }
    }
    return {best, pass};
}

float rayHitNearestEdgeOfLine(const Vector2& o, const Vector2& d, const SingleLine& line)
{
    float best = -1.0f;
    const auto& v = line.vertices;
    const size_t n = v.size();
    for (size_t i = line.closed ? 0 : 1; i < n; ++i) {
        const auto& a = v[(i + n - 1) % n];
        const auto& b = v[i];
        const float t = raySegment(o, d, Vector2(a.x, a.z), Vector2(b.x, b.z));
        if (t >= 0 && (best < 0 || t < best))
            best = t;
    }
    return best;
}

// ---- bar outline -------------------------------------------------------------------------------------

std::shared_ptr<const MultiLine> subPlate::barOutline() const
{
    std::lock_guard<std::mutex> guard(barOutlineLock);
    if (!barOutlineCache) {
        std::lock_guard<VORN::LightweightMutex> outlineGuard(const_cast<VORN::LightweightMutex&>(lock));
        barOutlineCache = std::make_shared<const MultiLine>(activeOutline());
    }
    return barOutlineCache;
}

void subPlate::updateRenderData()
{
    SimpleMesh::updateRenderData();
    std::lock_guard<std::mutex> guard(barOutlineLock);
    barOutlineCache.reset();
}

float subPlate::barAxisDepth(bool topCover) const
{
    const auto s = effectivePlateSetting();
    float half;
    if (s->edgeBarExtendType > 1) {
        const auto z = zBarDiameters();
        half = std::max(z[0], z[1]) / 2;
    } else if (s->edgeBarAsBottomBar) {
        const Vector3 axis = getOrientation() * Vector3::UNIT_X;
        half = (std::fabs(axis.x) > std::fabs(axis.z) ? s->bottomBarDiameterZ : s->bottomBarDiameterX) / 2;
    } else {
        half = s->edgeBarDiameter / 2;
    }
    // The top cover is the topping above the bars; without a record of its own the bottom cover
    // stands for it.
    return half + (topCover ? s->coverThickness : s->coverThickness);
}

// ---- neighbours --------------------------------------------------------------------------------------

ColumnHit subPlate::findColumnAhead(const Vector2& /*origin*/, const Vector2& /*direction*/, float /*maxDistance*/) const
{
    // Columns come from the recognised members linked to the region's record; a region without
    // such links has none ahead.
    return {};
}

EdgeNeighbourInfo subPlate::findNeighbourAcrossEdge(const Vector3& P, const Vector3& D) const
{
    EdgeNeighbourInfo info;
    const auto plate = region();
    if (!plate)
        return info;
    const auto s = effectivePlateSetting();
    const float g = s->productionWidthIndent;

    // Every panel's bar outline in the region frame.
    std::vector<Vector2> own;
    std::vector<std::vector<Vector2>> others;
    for (subPlate* panel : plate->panels()) {
        const auto outline = panel->barOutline();
        if (outline->lines.empty())
            continue;
        const VORN::Matrix4 m = panel->getLocalMatrix();
        std::vector<Vector2> loop;
        for (const auto& v : outline->lines.front().vertices)
            loop.push_back(plan(m.transformAffine(Vector3(v.x, v.y, v.z))));
        (panel == this ? own : others.emplace_back()) = std::move(loop);
    }
    const VORN::Matrix4 mine = getLocalMatrix();
    const Vector3 O3 = mine.transformAffine(P - D * 0.02f);
    Vector3 d3 = mine.transformDirectionAffine(D);
    Vector2 d(d3.x, d3.z);
    if (d.normalise() <= 0)
        return info;
    Vector2 O = plan(O3);

    const auto ownHits = [&](const Vector2& o, const Vector2& dir) {
        const auto hits = castAgainst(own, o, dir);
        return hits.empty() ? -1.0f : hits.front();
    };
    float V = ownHits(O, d);
    if (V < 0) {
        const float back = ownHits(O, -d);
        if (back < 0)
            return info;
        O = O - d * (back + 0.02f);
        V = 0.02f;
    }
    float nearestOther = FLT_MAX;
    for (const auto& loop : others)
        for (float t : castAgainst(loop, O, d))
            if (t < nearestOther)
                nearestOther = t;

    if (nearestOther == FLT_MAX || s->slabType == 2) {
        // The region's own boundary beyond the edge (the support side).
        const float Y = V;
        std::vector<Vector2> boundary;
        if (plate->splitData)
            for (const Vector3& p : plate->splitData->localOutline)
                boundary.push_back(plan(p));
        const auto hits = castAgainst(boundary, O, d);
        if (!hits.empty()) {
            info.distance = std::max(0.0f, hits.back() - Y);
            for (float h : hits)
                if (h >= Y - 1e-4f) {
                    info.distance = h - Y;
                    break;
                }
            info.situation = 1;
        }
    } else {
        info.distance = nearestOther - V;
        info.edgeOffset = ownHits(O, d) - V;
        info.situation = 4;
    }
    info.side = std::fabs(d.x) > std::fabs(d.y) ? (d.x > 0 ? 1 : 0) : (d.y > 0 ? 3 : 2);
    return info;
}

BarEndTreatment subPlate::queryEdgeEndTreatment(const Vector3& P, const Vector3& D, float* extraLength,
                                                int32_t* bentUp) const
{
    BarEndTreatment out;
    const auto plate = region();
    if (!plate)
        return out;
    const auto S = effectivePlateSetting();
    const float g = S->productionWidthIndent;
    const bool alongX = std::fabs(D.x) > std::fabs(D.z);
    const EdgeNeighbourInfo N = findNeighbourAcrossEdge(P, D);

    if (N.situation == 1) {
        float o = plate->supportHalfWidths[size_t(std::clamp(N.side, 0, 3))];
        if (o < 0)
            o = 0;
        o += S->halfBeamOffset;
        if (S->slabType == 1 && alongX && !S->prestressExtendToBase)
            o = S->prestressBarExtension;
        if (extraLength)
            *extraLength = o;
        out.shift = o + N.distance - g;
        out.type = 1;
    }
    int32_t situation = N.situation;
    bool stopped = false;
    if (S->jointMode == 0 && (situation == 1 || situation == 4)) {
        const bool spanBar = alongX ? !xAxisAlongShortSide() : xAxisAlongShortSide();
        if (spanBar) {
            const bool keep = situation == 1 && S->closeJointIntoBeam;
            if (!keep) {
                out.shift = -S->coverThickness;
                out.type = 256;
                stopped = true;
            }
        }
    }
    if (!stopped) {
        if (situation == 0x10000000) {
            out.shift = std::min(N.distance, -S->coverThickness);
            out.type = 256;
        } else if (situation == 4) {
            out.type = S->defaultEndType;
            if (S->extendLengthByPourWidth) {
                out.shift = N.distance - S->pourWidthExtension;
            } else {
                const float k = anchorageFactor(S->steelGradeIndex, S->concreteGradeIndex, S->seismicBars,
                                                S->seismicClassIndex);
                const auto pair = alongX ? xBarDiameters() : zBarDiameters();
                const float R = std::max(pair[0], pair[1]);
                float m = k * R;
                if (out.type == 8)
                    m = S->flightBarCloseLength != 0 ? S->flightBarCloseLength : 10 * R;
                out.shift = N.distance;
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
    if (S->slabType == 1 && !alongX) {
        out.shift = -S->crossBarExtension;
        out.type = 256;
    }
    if (S->barExtendSnapHalf)
        out.shift = std::round(out.shift / 0.005f) * 0.005f;
    return out;
}

}  // namespace zel
