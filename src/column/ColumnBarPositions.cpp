// Bar positions of a column on the grid it shares with the column below, and the pairing of its
// bars with those of the column above.
#include <algorithm>

#include "catalogue/Column2D_Data.h"
#include "column/Column2.h"
#include "column/ColumnBarLayout.h"
#include "column/ColumnSetting2.h"
#include "rebar/AnchorPlate.h"

namespace zel {

namespace {

// Section radii stay apart from the grid sizes because only the grid sizes depend on the column
// type. sizesOf fills both from one column's record and setting, and computeBarPositions then
// widens the grid sizes by those of the column below.
struct BarSizes {
    float rc = 0, rb = 0, rh = 0;  // section radii
    float e = 0, mb = 0, mh = 0;   // grid sizes (bar-end parts unless cavity)
};

BarSizes sizesOf(const Column2D_Data& detail, const ColumnSetting2& s)
{
    BarSizes z;
    z.rc = detail.rbRadius_Conner;
    z.rb = detail.rbRadius_BSide;
    z.rh = detail.rbRadius_HSide;
    // A circular section sizes its grid by the corner radius alone; a rectangular one takes the
    // largest of the three, so one edge distance suits the thickest bar.
    z.e = detail.isCycle ? z.rc : std::max({z.rc, z.rb, z.rh});
    if (s.columnType() == 1) {
        z.mb = z.rb;
        z.mh = z.rh;
    } else {
        const int32_t type = s.verticalBarAnchorType();
        z.e = AnchorPlate::dimension12For(z.e, type, s.groutSleeveName);
        z.mb = AnchorPlate::dimension12For(z.rb, type, s.groutSleeveName);
        z.mh = AnchorPlate::dimension12For(z.rh, type, s.groutSleeveName);
    }
    return z;
}

}  // namespace

// Without a drawing record the result is empty and the three radii keep the caller's values, so
// callers must initialise them.
ColumnBarPositions Column2::computeBarPositions(Column2& column, float& cornerRadius, float& bSideRadius,
                                                float& hSideRadius)
{
    ColumnBarPositions positions;
    const auto detail = column.findDrawingSetting();
    if (!detail) return positions;
    const ColumnSetting2& s = *column.setting;
    const bool cavity = s.columnType() == 1;
    BarSizes z = sizesOf(*detail, s);
    cornerRadius = z.rc;
    bSideRadius = z.rb;
    hSideRadius = z.rh;
    if (Column2* below = column.findAdjacentColumn(true)) {
        const auto lowerDetail = below->findDrawingSetting();
        // The lower column counts only if both are cavity columns or both are not, and both have
        // the same section shape; otherwise this column's own sizes stand.
        if (lowerDetail && (below->setting->columnType() == 1) == cavity && lowerDetail->isCycle == detail->isCycle) {
            const BarSizes w = sizesOf(*lowerDetail, *below->setting);
            z.e = std::max(z.e, w.e);
            z.mb = std::max(z.mb, w.mb);
            z.mh = std::max(z.mh, w.mh);
            cornerRadius = std::max(z.rc, w.rc);
            bSideRadius = std::max(z.rb, w.rb);
            hSideRadius = std::max(z.rh, w.rh);
        }
    }
    // With z.e 0.025, cover 0.02 and hoop radius 0.004 the first two arguments are 0.053 and 0.07.
    // The last two are how much smaller the side-bar sizes are than z.e, so they must be taken
    // after the widening above.
    static_cast<Column2D_Data::BarGroups&>(positions) =
        detail->barGroupsForColumn(z.e + s.protectionLayerThickness() + 2 * detail->hoopRadius, 2 * z.e + 0.02f,
                                   z.e - z.mb, z.e - z.mh);
    return positions;
}

std::vector<ColumnBarLayer> Column2::worldBarPositions(Column2& column, const Column2D_Data& detail)
{
    float rc = 0, rb = 0, rh = 0;
    // The returned radii may come from the thicker bars below, so the items take theirs from
    // detail instead.
    const ColumnBarPositions p = computeBarPositions(column, rc, rb, rh);
    const size_t layers = std::max({p.corner.size(), p.bSide.size(), p.hSide.size()});
    VORN::Vector3 floorAt = VORN::Vector3::ZERO;
    if (BaseObject* floor = column.findFloorLayer()) floorAt = floor->getPosition();
    const VORN::Vector3 T = column.getPosition();
    const VORN::Quaternion Q = column.getOrientation();
    std::vector<ColumnBarLayer> result(layers);
    auto add = [&](ColumnBarLayer& layer, const Column2D_Data::PointList& points, float radius) {
        for (const Column2D_Data::Point& pt : points) {
            // The plan point's y is the column's z. It is turned by the column's orientation
            // before the column and floor positions are added; without a floor that part is zero.
            const VORN::Vector3 at = floorAt + T + Q * VORN::Vector3(pt.x, 0, pt.y);
            ColumnBarItem item;
            item.radius = radius;
            item.x = at.x;
            item.z = at.z;
            layer.push_back(item);
        }
    };
    // A list with fewer layers adds nothing to the later ones, so index i stays the same layer for
    // pairBarLayers.
    for (size_t i = 0; i < layers; ++i) {
        if (i < p.corner.size()) add(result[i], p.corner[i], detail.rbRadius_Conner);
        if (i < p.bSide.size()) add(result[i], p.bSide[i], detail.rbRadius_BSide);
        if (i < p.hSide.size()) add(result[i], p.hSide[i], detail.rbRadius_HSide);
    }
    return result;
}

// A null column or a missing record gives no pairs. Each column's grid is computed with its own
// lower neighbour.
std::vector<BarPairRecord> Column2::pairStackedBars(Column2* upper, Column2* lower)
{
    if (!upper || !lower) return {};
    const auto upperDetail = upper->findDrawingSetting();
    const auto lowerDetail = lower->findDrawingSetting();
    if (!upperDetail || !lowerDetail) return {};
    return pairBarLayers(worldBarPositions(*upper, *upperDetail), worldBarPositions(*lower, *lowerDetail));
}

}  // namespace zel
