// The final pass of the bar layout of a slab panel: every bar group and truss bar gets its height
// in the panel (the Y of its offset) from the layer heights, then the truss end bars are rebuilt.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "rebar/BarCrossesList.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/walkingReinforcement.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"
#include "slab/subPlateBarSteps.h"

namespace zel {

using VORN::Vector3;

namespace {

constexpr float kMoveTolerance = 0.0005f;

bool nearlyEqual(float a, float b) { return std::fabs(a - b) <= FLT_EPSILON * std::max({1.0f, std::fabs(a), std::fabs(b)}); }

std::vector<std::shared_ptr<RebarData>> barsOf(const RebarBatch* group)
{
    return group ? group->copyRebarList(true) : std::vector<std::shared_ptr<RebarData>>{};
}

void setHeight(RebarData& bar, float y)
{
    bar.setOffset(Vector3(bar.offset.x, y, bar.offset.z));
    bar.markOwnerDirty();
}

// Moves the bar only when its height differs by more than the tolerance.
void moveHeight(RebarData& bar, float y)
{
    if (std::fabs(bar.offset.y - y) > kMoveTolerance)
        setHeight(bar, y);
}

std::array<float, 2> sorted(std::array<float, 2> pair)
{
    if (pair[0] > pair[1])
        std::swap(pair[0], pair[1]);
    return pair;
}

// Heights of a bottom-bar group: with edge bars the first and last bar take the edge height, the
// others the height of their diameter (h2 for the smaller diameter, h1 for the other).
void setLayerHeights(const RebarBatch* group, const std::array<float, 3>& h, const std::array<float, 2>& diameters,
                     bool edgeBars)
{
    const auto bars = barsOf(group);
    if (bars.empty())
        return;
    size_t first = 0, last = bars.size();
    if (edgeBars) {
        setHeight(*bars.front(), h[0]);
        setHeight(*bars.back(), h[0]);
        first = 1;
        last = bars.size() - 1;
    }
    for (size_t i = first; i < last; ++i)
        setHeight(*bars[i], nearlyEqual(2 * bars[i]->radius, diameters[0]) ? h[2] : h[1]);
}

// The shape runs along X: its last vertex differs from its first more in X than in Z.
bool runsAlongX(const RebarData& bar)
{
    const auto& lines = bar.shape.lines;
    if (lines.empty() || lines.front().vertices.empty() || lines.back().vertices.empty())
        return false;
    const auto& a = lines.front().vertices.front();
    const auto& b = lines.back().vertices.back();
    return std::fabs(b.x - a.x) > std::fabs(b.z - a.z);
}

}  // namespace

void subPlate::finishBarLayout()
{
    traceStep(*this, "finishBarLayout");
    if (!steps.barHeightsDirty)
        return;
    steps.barHeightsDirty = 0;
    if (!getOwner().lock())
        return;
    const StepListPool lists;
    const auto setting = effectivePlateSetting();
    const plateSetting& S = *setting;
    const auto B = layerReferenceHeights();
    const float B0 = B.first, B1 = B.second;
    const auto HX = barGroupXLayerHeights(B0), HZ = barGroupZLayerHeights(B0);
    const auto DX = sorted(xBarDiameters()), DZ = sorted(zBarDiameters());
    const int32_t layering = bottomLayerMode();

    // Bottom bars in their two layers.
    setLayerHeights(rxBars, HX, DX, false);
    setLayerHeights(rzBars, HZ, DZ, S.edgeBarExtendType == 0 || S.edgeBarExtendType == 1);
    setLayerHeights(rxcBars, HX, DX, false);
    setLayerHeights(rzcBars, HZ, DZ, false);

    // Rings below the bars of the lower layer's other diameter.
    {
        const float e = layering != 0 ? DX[1] : DZ[1];
        const float f = layering != 0 ? HX[1] : HZ[1];
        for (const RebarBatch* group : {liftingBars, liftPointBars})
            if (group)
                for (const auto& ring : group->copyRingRebarList())
                    setHeight(*ring, f - e / 2 - ring->radius);
    }

    // Edge stiffeners: above the reference layer where they cross it, else below it.
    {
        const auto reference = barsOf(layering != 0 ? rxBars : rzBars);
        for (const auto& bar : barsOf(edgeStiffenerBars))
            moveHeight(*bar, barCrossesList(*bar, reference) ? B1 + bar->radius : B0 - bar->radius);
    }

    // Truss bars at the truss height, keeping X and Z of their placement.
    if (trusses) {
        const float y = trussHeight(B);
        for (const auto& truss : trusses->copyWalkingList()) {
            const Vector3 p = truss->getPosition();
            if (std::fabs(p.y - y) > kMoveTolerance)
                truss->moveTo(Vector3(p.x, y, p.z));
        }
    }

    layoutTrussEndBars();

    // Opening bars on the side of the layer they cross.
    const float s = S.stiffenerDiameter * 0.5f;
    const float cz = extraBarHeightZ(B0), cx = extraBarHeightX(B0);
    for (const auto& [group, m] : {std::pair<const RebarBatch*, float>{czBars, cz}, {cxBars, cx}})
        for (const auto& bar : barsOf(group)) {
            const float u = bar->radius - s;
            moveHeight(*bar, m >= B0 ? m + u : m - u);
        }

    // Column bars by their direction.
    const float ccX = ccBarHeightAlongX(B0), ccZ = ccBarHeightAlongZ(B0);
    for (const auto& bar : barsOf(ccBars))
        moveHeight(*bar, runsAlongX(*bar) ? ccX : ccZ);

    // Region bars: the upper of the two opening heights puts them above it, the lower below.
    const float J = std::max(cx, cz);
    for (const auto& bar : barsOf(regionBars)) {
        const float value = runsAlongX(*bar) ? cx : cz;
        const float u = bar->radius - s;
        moveHeight(*bar, nearlyEqual(value, J) ? value + u : value - u);
    }
}

}  // namespace zel
