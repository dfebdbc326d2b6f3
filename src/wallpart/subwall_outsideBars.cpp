// The bar mesh of the outer facing: one layer of vertical and one of horizontal bars that stop
// short of every opening (widened by its bay-window plates), and two diagonal bars at each corner
// of each opening.
#include <algorithm>
#include <cmath>
#include <mutex>

#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/PlateBarHelpers.h"
#include "wallpart/WallBarPositions.h"
#include "wallpart/subwall_mainSetting.h"
#include "wallpart/subwall_outside.h"
#include "wallpart/subwall_outsideSetting2.h"

using VORN::Vector3;

namespace zel {

namespace {

// Distance that break lines keep from the facing's edges and from the outside of each opening
// zone.
constexpr float kBreakInset = 0.025f;
constexpr double kSqrt2 = 1.4142135;

// Adds one bar made of several separate straight pieces, so a bar interrupted by an opening
// remains a single RebarData. Closing the line after each pair of points keeps the pieces from
// being joined across the gap. The batch mutex is held just for the list insertion.
void addMeshBar(RebarBatch& batch, float radius, const std::vector<std::pair<Vector3, Vector3>>& lines)
{
    std::shared_ptr<RebarData> bar = batch.createRebarData(RebarKind::WallPart);
    if (!bar)
        return;
    {
        std::lock_guard lock(batch.mutex);
        batch.editRebars().push_back(bar);
    }
    batch.markRenderDataDirty();
    bar->assignRadius(radius);
    bar->rebuildPending = true;
    MultiLine& shape = bar->editShape();
    for (const auto& [a, b] : lines) {
        shape.addPoint(a);
        shape.addPoint(b);
        shape.closeCurrentLine(false);
    }
    bar->markOwnerDirty();
}

}  // namespace

// Plates of a segment widen every opening in it. With x0 = 1.0, x1 = 2.2, side plates 0.1 wide and
// the facing at x = 0.05, the zone runs from 0.85 to 2.25. Without a bottom or top plate the
// opening's own height limits apply. A facing without a wall gives an empty list, just like a wall
// without openings.
std::vector<subwall_outside::Zone> subwall_outside::openingZones() const
{
    std::vector<Zone> zones;
    std::shared_ptr<Wall_prefab3D> wall = owningWall();
    if (!wall)
        return zones;
    const VORN::Vector3 at = getPosition();
    for (const auto& segment : wall->segments) {
        const auto& [leftPlate, rightPlate] = segment->sidePlates[1];
        const subwall_base* bottomPlate = nullptr;
        const subwall_base* topPlate = nullptr;
        for (const subwall_base* part : segment->parts) {
            if (part && part->kind == kWindowPlateBottom)
                bottomPlate = part;
            if (part && part->kind == kWindowPlateTop)
                topPlate = part;
        }
        for (const auto& [key, o] : segment->openings) {
            Zone z;
            z.left = o.x0 - (leftPlate ? leftPlate->size.x : 0.0f) - at.x;
            z.right = o.x1 + (rightPlate ? rightPlate->size.x : 0.0f) - at.x;
            z.bottom = (bottomPlate ? bottomPlate->getPosition().y : o.bottom) - at.y;
            z.top = (topPlate ? topPlate->getPosition().y + topPlate->size.y : o.top) - at.y;
            zones.push_back(z);
        }
    }
    return zones;
}

// Splits the line at the zone edges that lie strictly between low and high, then tests the
// midpoint of each piece, so overlapping zones need no merging. For a vertical line from 0 to 3
// through a zone from 1 to 2 the midpoints are 0.5, 1.5 and 2.5, and the result is (0, 1) and (2,
// 3). Pieces shorter than 0.001 are dropped.
std::vector<std::pair<float, float>> subwall_outside::freeIntervals(const std::vector<Zone>& zones, float c,
                                                                    bool vertical, float low, float high)
{
    std::vector<float> points{low};
    std::vector<const Zone*> crossed;
    for (const Zone& z : zones) {
        const bool crosses = vertical ? (z.left <= c && c <= z.right) : (z.bottom <= c && c <= z.top);
        if (!crosses)
            continue;
        bool contributed = false;
        for (float edge : vertical ? std::array<float, 2>{z.bottom, z.top} : std::array<float, 2>{z.left, z.right})
            if (edge > low && edge < high) {
                points.push_back(edge);
                contributed = true;
            }
        if (contributed)
            crossed.push_back(&z);
    }
    points.push_back(high);
    std::sort(points.begin(), points.end());
    std::vector<std::pair<float, float>> out;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const float p = points[i], q = points[i + 1], mid = (p + q) / 2;
        const bool inside = std::any_of(crossed.begin(), crossed.end(), [&](const Zone* z) {
            return vertical ? (z->bottom <= mid && mid <= z->top) : (z->left <= mid && mid <= z->right);
        });
        if (!inside && std::fabs(q - p) >= 0.001f)
            out.emplace_back(p, q);
    }
    return out;
}

// The breaks themselves are returned too, as bar positions. A gap of 0.9 at spacing 0.2 gives n =
// 5 and m = 4, with bars at 0.15, 0.35, 0.55 and 0.75 from the break and 0.15 left at both ends.
// Subtracting 0.001 keeps a gap of exactly 1.0 at four inner bars instead of five. A spacing of
// zero or less adds no inner bars.
std::vector<float> subwall_outside::distribute(const std::vector<float>& breaks, float s)
{
    std::vector<float> out;
    if (breaks.empty())
        return out;
    out.push_back(breaks[0]);
    for (size_t i = 1; i < breaks.size(); ++i) {
        const float a = breaks[i - 1], d = breaks[i] - a;
        // A spacing (or gap) that would ask for more bars than a row holds is broken: no bars.
        const double q = s > 0 ? (double(d) + double(s) - 0.001) / double(s) : 0.0;
        // Written as a negated comparison so that a NaN quotient is caught as well, before the
        // conversion to int.
        if (!(std::fabs(q) <= double(kMaxBarsPerRow))) {
            usableBarCount(-1);  // reports the broken row
            return {};
        }
        const int n = s > 0 ? int((d + s - 0.001f) / s) : 0;
        const int m = n - 1;
        if (m > 0) {
            float x = a + ((d - float(m) * s) + s) / 2;
            out.push_back(x);
            for (int k = 1; k < m; ++k) {
                x += s;
                out.push_back(x);
            }
        }
        out.push_back(breaks[i]);
    }
    return out;
}

// Lays a bar centred on (x, y) at 45 degrees: direction 0 rises to the right, 1 to the left. A
// length of 0.8 gives q = 0.4 / 1.4142 = 0.283. The batch re must exist, which generateRebars
// ensures before calling.
void subwall_outside::addCornerBar(float x, float y, int direction, float zc)
{
    std::shared_ptr<RebarData> bar = re->addRebar(RebarKind::Plain);
    if (!bar)
        return;
    bar->assignRadius(outsideSetting->conRebea_Radius);
    bar->rebuildPending = true;
    const float q = float((outsideSetting->conRebea_Len / 2) / kSqrt2);
    const float qx = direction == 0 ? q : -q;
    MultiLine& shape = bar->editShape();
    shape.addPoint(Vector3(qx, q, zc));
    shape.addPoint(Vector3(-qx, -q, zc));
    shape.closeCurrentLine(false);
    bar->setOffset(Vector3(x, y, 0));
    bar->markOwnerDirty();
}

void subwall_outside::generateRebars()
{
    std::shared_ptr<Wall_prefab3D> wall = owningWall();
    if (!wall)
        return;
    // The batches are emptied before the size test, so a facing reduced to zero size keeps no old
    // bars.
    ensureClearedBatch(*this, ve);
    ensureClearedBatch(*this, hor);
    ensureClearedBatch(*this, re);
    const float L = size.x, H = size.y, T = size.z;
    if (L == 0 || H == 0 || T == 0)
        return;
    subwall_outsideSetting2& s = *outsideSetting;
    const float dv = 2 * s.verticalRebar_outside_Radius, sv = s.verticalRebar_outside_Spacing;
    const float dh = 2 * s.horizonRebar_outside_Radius, sh = s.horizonRebar_outside_Spacing;
    const float dc = 2 * s.conRebea_Radius;
    const float k = wall->mainSetting ? wall->mainSetting->outSideWall_mKeyPointHeight : 0.0f;
    const float cover = wall->mainSetting ? wall->mainSetting->protection_Layer_Thickness : 0.0f;
    // The upper joint lowers the outer edge by k, so the bars end at that height.
    const float Htop = H - k;

    const std::vector<Zone> zones = openingZones();
    std::vector<float> xBreaks{kBreakInset};
    for (const Zone& z : zones) {
        xBreaks.push_back(z.left - kBreakInset);
        xBreaks.push_back(z.right + kBreakInset);
    }
    xBreaks.push_back(L - kBreakInset);
    std::vector<float> yRaw{kBreakInset};
    for (const Zone& z : zones) {
        // An opening that starts at the floor gets no break below it.
        if (z.bottom - kBreakInset > kBreakInset)
            yRaw.push_back(z.bottom - kBreakInset);
        yRaw.push_back(z.top + kBreakInset);
    }
    yRaw.push_back(Htop - kBreakInset);
    std::sort(yRaw.begin(), yRaw.end());
    std::vector<float> yBreaks;
    // Breaks within two bar diameters of the last kept one are merged: with dh = 0.008, 2.985 is
    // dropped after 2.975.
    for (float y : yRaw)
        if (yBreaks.empty() || !(std::fabs(y - yBreaks.back()) <= 2 * dh))
            yBreaks.push_back(y);

    // The three layers touch without overlapping, horizontals on the outer side of the verticals
    // and corner bars on the inner side. With openings and diameters of 0.008, 0.008 and 0.016,
    // the centres are zv = 0, zh = -0.008 and zc = 0.012.
    const float zv = zones.empty() ? dv / 2 : 0.0f;
    const float zh = zv - (dv + dh) / 2;
    const float zc = zv + (dc + dv) / 2;
    for (float x : distribute(xBreaks, sv)) {
        std::vector<std::pair<Vector3, Vector3>> lines;
        for (const auto& [a, b] : freeIntervals(zones, x, true, 0, Htop))
            lines.emplace_back(Vector3(x, a + cover, zv), Vector3(x, b - cover, zv));
        if (!lines.empty())
            addMeshBar(*ve, dv / 2, lines);
    }
    for (float y : distribute(yBreaks, sh)) {
        std::vector<std::pair<Vector3, Vector3>> lines;
        for (const auto& [a, b] : freeIntervals(zones, y, false, 0, L))
            lines.emplace_back(Vector3(a + cover, y, zh), Vector3(b - cover, y, zh));
        if (!lines.empty())
            addMeshBar(*hor, dh / 2, lines);
    }

    // Corner bars shorten until their extent fits between the opening and the facing's edge.
    for (const Zone& z : zones) {
        // For a length of 0.8 and a cover of 0.02 the limit is 0.666; a margin of 0.45 is below it
        // and gives 2 * 0.43 / 1.4142 = 0.608. The result is written into the facing's own
        // settings, so it outlasts this call and is what save stores. Candidates outside 0.2999 to
        // 1.5001 leave the length unchanged.
        double limit = double(s.conRebea_Len) / 2 * kSqrt2 + double(cover) + 0.08;
        std::vector<double> margins{z.left, L - z.right};
        if (z.bottom > 0) {
            margins.push_back(z.bottom);
            margins.push_back(Htop - z.top);
        }
        for (double margin : margins) {
            if (!(margin < limit))
                continue;
            limit = margin;
            const double candidate = 2 * (margin - cover) / kSqrt2;
            if (candidate >= 0.2999 && candidate <= 1.5001 && std::fabs(candidate - double(s.conRebea_Len)) > 0.0001)
                s.conRebea_Len = float(candidate);
        }
    }
    // Placed after the loop above has seen all zones, so the corner bars share one final length.
    // Each corner gets a second bar 0.05 further out in x and y.
    const float h = dc / 2;
    for (const Zone& z : zones) {
        addCornerBar(z.left - h, z.top + h, 0, zc);
        addCornerBar(z.left - h - 0.05f, z.top + h + 0.05f, 0, zc);
        addCornerBar(z.right + h, z.top + h, 1, zc);
        addCornerBar(z.right + h + 0.05f, z.top + h + 0.05f, 1, zc);
        if (z.bottom > 0) {
            addCornerBar(z.left - h, z.bottom - h, 1, zc);
            addCornerBar(z.left - h - 0.05f, z.bottom - h - 0.05f, 1, zc);
            addCornerBar(z.right + h, z.bottom - h, 0, zc);
            addCornerBar(z.right + h + 0.05f, z.bottom - h - 0.05f, 0, zc);
        }
    }
}

}  // namespace zel
