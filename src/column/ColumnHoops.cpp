// Generation step 3 of a column: hoop levels with dense end zones, one level bar holding every
// loop of the level, overlapping loops moved just below and above the level, larger loops
// around the sleeves in the sleeve zone.
#include <algorithm>

#include "catalogue/Column2D_Data.h"
#include "column/Column2.h"
#include "column/ColumnBarLayout.h"
#include "column/ColumnSetting2.h"
#include "rebar/AnchorPlate.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"

namespace zel {

namespace {

// Writes the group's loops into the next lines of the level bar, moved by dy.
void writeHoopGroup(const std::vector<HoopLoop>& group, float dy, SingleLineList& lines, size_t& cursor)
{
    // The cursor carries on from call to call, so successive groups fill successive lines of one
    // bar; when the lines run out, the remaining loops are dropped.
    for (const HoopLoop& loop : group) {
        if (cursor >= lines.size()) return;
        SingleLine& line = lines[cursor++];
        line.vertices.clear();
        // The first three numbers of a loop vertex are its coordinates and the fourth its arc
        // value. Only the height takes dy, so the plan shape is unchanged.
        for (const auto& v : loop) line.vertices.emplace_back(VORN::Vector3(v[0], v[1] + dy, v[2]), v[3]);
        line.markArcsStale();
    }
}

HoopLoop asLoop(const std::vector<HoopVertex>& shape)
{
    HoopLoop loop;
    loop.reserve(shape.size());
    for (const HoopVertex& v : shape) loop.push_back({v.x, v.y, v.z, v.arc});
    return loop;
}

}  // namespace

// Shapes the loops from the bar numbers in the drawing detail, groups them, then writes one bar
// per level. Without a detail or layer colours both hoop slots are emptied and hoopsDirty stays
// cleared.
void Column2::generateHoops()
{
    if (!hoopsDirty) return;
    hoopsDirty = 0;
    const auto detail = findDrawingSetting();
    if (!detail || !layerColours) {
        ensureBarCount(ColumnBarSlot::Hoops, 0, RebarKind::Beam);
        ensureBarCount(ColumnBarSlot::AddedHoops, 0, RebarKind::Beam);
        return;
    }
    // Must come first, because the loops are shaped from the offsets, radii and sleeves of the
    // vertical bars.
    generateVerticalBars();
    const ColumnSetting2& s = *setting;
    const float a = s.onsiteHeightBottom() + s.hoopMarginBottom();
    const float b = columnHeight() - s.hoopMarginTop();
    const std::vector<float> levels = hoopLevels(a, b, detail->hoopSpace1, detail->hoopSpace2,
                                                 s.hoopDenseLengthBottom(), s.hoopDenseLengthTop());

    // The detail's bar numbering.
    std::vector<std::shared_ptr<RebarData>> numbered;
    auto bent = [](RebarBatch* group) {
        return group ? group->copyBendRebarList() : std::vector<std::shared_ptr<RebarData>>{};
    };
    const auto corner = bent(verticalCornerBars), bSide = bent(verticalBSideBars), hSide = bent(verticalHSideBars);
    if (detail->isCycle) {
        numbered = corner;
    } else {
        // The numbering runs around the outline, corner by corner with the side bars between. With
        // w = 4 and v = 3 it is corner 0, B side 0 to 1, corner 1, H side 0 to 1, corner 2, B side
        // 2 to 3, corner 3: ten bars.
        const int w = detail->rbCount_BSide, v = detail->rbCount_HSide;
        auto take = [&](const std::vector<std::shared_ptr<RebarData>>& list, int from, int to) {
            // A position without a bar gets null instead of being skipped, so the bars after it
            // keep their numbers.
            for (int i = from; i <= to; ++i)
                numbered.push_back(i >= 0 && i < static_cast<int>(list.size()) ? list[static_cast<size_t>(i)] : nullptr);
        };
        take(corner, 0, 0);
        take(bSide, 0, w - 3);
        take(corner, 1, 1);
        take(hSide, 0, 2 * v - 5);
        take(corner, 2, 2);
        take(bSide, w - 2, 2 * w - 5);
        take(corner, 3, 3);
    }

    const float hoopRadius = detail->hoopRadius;
    std::vector<HoopLoop> normal, sleeveZone;
    float sleeveTop = 0;
    for (const auto& bar : numbered) {
        if (!bar) continue;
        if (AnchorPlate* sleeve = bar->getEndAnchorPlate(true))
            sleeveTop = std::max(sleeveTop, sleeve->getDimension16() + sleeve->position.y);
    }
    for (const std::vector<int32_t>& entry : detail->hoops) {
        Column2D_Data::PointList points;
        float rb = 0, rs = 0;
        for (int32_t index : entry) {
            if (index < 0 || index >= static_cast<int32_t>(numbered.size()) || !numbered[static_cast<size_t>(index)]) continue;
            const RebarData& bar = *numbered[static_cast<size_t>(index)];
            points.push_back({bar.offset.x, bar.offset.z});
            // The thickest bar, and below it the widest sleeve, sets the dimension for the whole
            // loop; rs stays 0 when none of its bars has a sleeve.
            rb = std::max(rb, bar.radius);
            if (AnchorPlate* sleeve = bar.getEndAnchorPlate(true))
                rs = std::max(rs, AnchorPlate::dimension12For(sleeve->barRadius, sleeve->type, sleeve->name));
        }
        HoopLoop loop = asLoop(detail->hoopShape(points, false, rb, hoopRadius, rb + hoopRadius));
        if (!loop.empty()) normal.push_back(std::move(loop));
        if (s.columnType() != 1) {
            HoopLoop around = asLoop(detail->hoopShape(points, false, rs, hoopRadius, rs + hoopRadius));
            if (!around.empty()) sleeveZone.push_back(std::move(around));
        }
    }
    hoopShapeCount = static_cast<int32_t>(normal.size());
    sleeveZoneHoopShapeCount = static_cast<int32_t>(sleeveZone.size());
    const auto I = groupNonOverlappingShapes(normal), J = groupNonOverlappingShapes(sleeveZone);

    // Splits the levels at the highest sleeve top and relies on them rising. Levels 0.05, 0.15 and
    // 0.25 with a sleeve top of 0.2 give two zone bars and one upper bar, whose level index 2
    // becomes index 0 in its own list.
    const auto firstAbove = std::find_if(levels.begin(), levels.end(), [&](float y) { return y > sleeveTop; });
    const int inZone = static_cast<int>(firstAbove - levels.begin());
    const auto upperBars = ensureBarCount(ColumnBarSlot::Hoops, static_cast<int>(levels.size()) - inZone, RebarKind::Beam);
    const auto zoneBars = ensureBarCount(ColumnBarSlot::AddedHoops, inZone, RebarKind::Beam);
    for (size_t k = 0; k < levels.size(); ++k) {
        const bool zone = static_cast<int>(k) < inZone;
        const auto& list = zone ? zoneBars : upperBars;
        const size_t index = zone ? k : k - static_cast<size_t>(inZone);
        if (index >= list.size()) continue;
        RebarData& bar = *list[index];
        const auto& G = zone ? J : I;
        bar.setOffset(VORN::Vector3(0, levels[k], 0));
        bar.setRadius(hoopRadius);
        size_t total = 0;
        for (const auto& g : G) total += g.size();
        {
            std::lock_guard lock(bar.mutex);
            bar.editBaseLines().clear();
            bar.editShape().lines.resize(total);
            size_t cursor = 0;
            if (!G.empty()) writeHoopGroup(G[0], 0, bar.editShape().lines, cursor);
            // Groups alternate below and above the level, one hoop diameter further out per pair.
            // With a hoop radius of 0.004, group 1 goes to -0.008, group 2 to +0.008 and group 3
            // to -0.016, while group 0 stays on the level.
            for (size_t j = 1; 2 * j - 1 < G.size(); ++j) {
                writeHoopGroup(G[2 * j - 1], -2.0f * static_cast<float>(j) * hoopRadius, bar.editShape().lines, cursor);
                if (2 * j < G.size())
                    writeHoopGroup(G[2 * j], 2.0f * static_cast<float>(j) * hoopRadius, bar.editShape().lines, cursor);
            }
        }
        bar.rebuildPending = true;
        bar.markOwnerDirty();
    }
    if (hoops) hoops->markRenderDataDirty();
    if (addedHoops) addedHoops->markRenderDataDirty();
}

}  // namespace zel
