// The bars of the bay-window plates: longitudinal bars and closed-top stirrups of the bottom and
// top plates (with two head bars over the top plate), vertical bars and L-ties of the side plates.
#include <cmath>
#include <mutex>

#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/PlateBarHelpers.h"
#include "wallpart/WallBarPositions.h"
#include "wallpart/subwall_beamSetting2.h"
#include "wallpart/subwall_endpointSetting2.h"
#include "wallpart/subwall_flatHoopSetting.h"
#include "wallpart/subwall_mainSetting.h"
#include "wallpart/subwall_windowplate_base.h"

using VORN::Vector3;

namespace zel {

namespace {

constexpr float kStep = 0.2f;
constexpr float kBend = 0.015f;

// Positions first + step k for k = 1 .. n, n the whole steps in span. Sizes and settings read
// from a file may ask for more than a row holds (or be broken): then none.
std::vector<float> steps(float first, float span, float step)
{
    std::vector<float> out;
    if (!(std::fabs(double(span / step)) <= double(kMaxBarsPerRow))) {
        usableBarCount(-1);  // reports the broken row
        return out;
    }
    const int n = int(span / step);
    for (int k = 1; k <= n; ++k)
        out.push_back(first + step * float(k));
    return out;
}

}  // namespace

void subwall_windowplate_base::generateRebars()
{
    std::shared_ptr<Wall_prefab3D> wall = owningWall();
    if (!wall || !wall->mainSetting)
        return;
    if (size.x == 0 || size.y == 0 || size.z == 0) {
        // No plate: bars laid for an earlier size no longer apply.
        for (RebarBatch* batch : {plateBatch1, plateBatch2, plateBatch3, plateBatch4})
            if (batch)
                batch->clear();
        return;
    }
    if (kind == kWindowPlateSide)
        laySideBars(*wall, *wall->mainSetting);
    else
        layBottomOrTopBars(*wall, *wall->mainSetting);
}

void subwall_windowplate_base::layBottomOrTopBars(const Wall_prefab3D& constWall, const subwall_mainSetting& m)
{
    auto& wall = const_cast<Wall_prefab3D&>(constWall);
    const bool top = kind == kWindowPlateTop;
    RebarBatch* longitudinal = ensureClearedBatch(*this, plateBatch1);
    RebarBatch* stirrups = ensureClearedBatch(*this, plateBatch3);
    const float L = size.x, H = size.y, T = size.z;
    const float b = (m.haveOutsideComponent ? m.outsideComponentWidth : 0.0f) +
                    (m.haveWarmComponent ? m.warmComponentWidth : 0.0f);
    const float bulge = m.windowPlateBulgWidth;
    const float zOut = -T / 2 - bulge - b, zIn = T / 2;
    const float e = m.windowPlateEndLen, xs = -e, xe = L + e;
    const float yTop = H - 0.028f - 0.005f;
    const float ev = wall.firstEdgeMemberSetting().verticalRebarRadius;
    const float hr = wall.firstHoopSetting().hoopRadius;
    const float ed = (m.windowPlateWidth_left - 0.05f) + 0.005f + ev + 2 * hr;

    // Longitudinal bars near the top, from the outer face of the outer layers inwards.
    const float yL = yTop - (0.004f + 0.005f);
    const float z1 = zOut + bulge + b - 0.03f + 0.008f;
    const float z2 = zOut + 0.03f + 0.008f;
    std::vector<float> zs = steps(z2, (-T / 2 - 0.03f) - (zOut + 0.03f), kStep);
    evenLastGap(zs, z1);
    zs.insert(zs.begin(), {z1, z2});
    for (float z : zs)
        addPlainBar(*longitudinal, 0.008f, {{Vector3(xs + 0.015f, yL, z)}, {Vector3(xe - 0.015f, yL, z)}});

    // Stirrups across the depth.
    const auto [linkH, linkV] = linkDiameters();
    const float W = (zIn - zOut) - 0.03f - linkH - linkV - 0.01f;
    const float h1 = (H - 0.028f) - 0.038f - 0.005f;
    const float y0 = yTop - h1, z0 = zOut + 0.015f;
    const float h2 = top ? h1 + 0.15f : h1 - 0.15f;
    auto stirrup = [&](float x) {
        std::vector<BarPoint> points;
        if (y0 < y0 + h1 - kBend)
            points.push_back({Vector3(x, y0, z0)});
        points.push_back({Vector3(x, y0 + h1 - kBend, z0)});
        points.push_back({Vector3(x, y0 + h1, z0 + kBend), -kBend});
        points.push_back({Vector3(x, y0 + h1, z0 + W - kBend)});
        points.push_back({Vector3(x, top ? y0 + h1 + kBend : y0 + h1 - kBend, z0 + W), -kBend});
        points.push_back({Vector3(x, y0 + h2, z0 + W)});
        addPlainBar(*stirrups, 0.01f, points);
    };
    std::vector<float> xsList = steps(xs + ed, (xe - ed) - (xs + ed), kStep);
    evenLastGap(xsList, xe - ed);
    xsList.insert(xsList.begin(), {xe - ed, xs + ed});
    for (float x : xsList)
        stirrup(x);

    if (!top)
        return;
    // Two head bars resting on the stirrups' top run, one in their inner corner.
    RebarBatch* head = ensureClearedBatch(*this, plateBatch4);
    const float br = wall.beamSetting().bottomRebar_Radius;
    const float hl = (xe - xs) / 2 + 0.1f;
    const float y = h1 + 0.005f + br + y0;
    const float zFirst = z0 + W - 0.005f - br;
    for (float z : {zFirst, zFirst - 0.115f}) {
        std::shared_ptr<RebarData> bar = head->createRebarData(RebarKind::Bend);
        if (!bar)
            continue;
        {
            std::lock_guard lock(head->mutex);
            head->editRebars().push_back(bar);
        }
        head->markRenderDataDirty();
        bar->assignRadius(br);
        bar->rebuildPending = true;
        bar->setOffset(Vector3(L / 2, y, z));
        MultiLine& shape = bar->editShape();
        shape.addPoint(Vector3(hl, 0, 0));
        shape.addPoint(Vector3(-hl, 0, 0));
        shape.closeCurrentLine(false);
        bar->axisStart = Vector3(hl, 0, 0);
        bar->axisEnd = Vector3(-hl, 0, 0);
        bar->axisSet = true;
        bar->markOwnerDirty();
    }
}

void subwall_windowplate_base::laySideBars(const Wall_prefab3D& constWall, const subwall_mainSetting& m)
{
    auto& wall = const_cast<Wall_prefab3D&>(constWall);
    RebarBatch* verticals = ensureClearedBatch(*this, plateBatch2);
    RebarBatch* ties = ensureClearedBatch(*this, plateBatch3);
    const float H = size.y, T = size.z;
    const float b = (m.haveOutsideComponent ? m.outsideComponentWidth : 0.0f) +
                    (m.haveWarmComponent ? m.warmComponentWidth : 0.0f);
    const float bulge = m.windowPlateBulgWidth;
    const float zOut = -T / 2 - bulge - b, zIn = T / 2;
    const float HB = m.windowPlateHeight_bottom, HT = m.windowPlateHeight_top;
    const float ev = wall.firstEdgeMemberSetting().verticalRebarRadius;
    const float hr = wall.firstHoopSetting().hoopRadius;
    const bool right = side() == 1;
    const float xb = right ? (0.046f - ev) - 2 * hr : (ev - 0.046f) + 2 * hr;

    // Vertical bars through the height of the bottom and top plates as well.
    const float z1 = zOut + bulge + b - 0.03f, z2 = zOut + 0.03f;
    std::vector<float> zs = steps(z2, z1 - z2, kStep);
    evenLastGap(zs, z1);
    zs.insert(zs.begin(), {z1, z2});
    for (float z : zs)
        addPlainBar(*verticals, 0.008f,
                    {{Vector3(xb - 0.008f, -HB + 0.015f, z)}, {Vector3(xb - 0.008f, H + HT - 0.015f, z)}});

    // L-ties: a leg across the depth and a foot along the wall, bent away from the opening side.
    const auto [linkH, linkV] = linkDiameters();
    const float W = (zIn - zOut) - 0.03f - linkH - linkV - 0.008f;
    const float L2 = right ? xb + 0.12f : xb - 0.12f;
    const float z0 = zOut + 0.015f;
    const float u = right ? 1.0f : -1.0f;
    const float yT = (HT + H) - 0.03f;
    std::vector<float> ys = steps(yT, -(yT + 0.032f), -kStep);
    evenLastGap(ys, -0.032f, true);
    for (float y : ys)
        addPlainBar(*ties, 0.008f,
                    {{Vector3(xb, y, z0)},
                     {Vector3(xb, y, z0 + W - kBend)},
                     {Vector3(xb + u * kBend, y, z0 + W), -kBend},
                     {Vector3(xb + L2, y, z0 + W)}});
}

}  // namespace zel
