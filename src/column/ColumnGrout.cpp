// Generation step 2 of a column: the grout pipes of the sleeves at the bar feet, led out to the
// allowed faces and stacked where several sleeves share one exit.
#include <algorithm>
#include <cmath>
#include <map>

#include "catalogue/Column2D_Data.h"
#include "column/Column2.h"
#include "column/ColumnBarLayout.h"
#include "column/ColumnSetting2.h"
#include "rebar/AnchorPlate.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"

namespace zel {

namespace {

// Height at which the pipe ends, its offset included; a pipe without points counts as ending at
// the offset itself.
float endHeight(const RebarData& pipe)
{
    if (pipe.shape.lines.empty() || pipe.shape.lines.back().vertices.empty()) return pipe.offset.y;
    return pipe.shape.lines.back().vertices.back().y + pipe.offset.y;
}

}  // namespace

// Spaces pipes that share an exit: going up from the lowest end, the first stays and each later
// one is shifted until its end lies both radii plus 0.01 above the one before. Null pipes and
// those whose first line has fewer than two vertices are left out.
void stackGroutPipes(const std::vector<RebarData*>& pipes, bool second)
{
    struct Item {
        RebarData* pipe;
        float h;
    };
    std::vector<Item> items;
    for (RebarData* p : pipes)
        if (p && !p->shape.lines.empty() && p->shape.lines.front().vertices.size() >= 2) items.push_back({p, endHeight(*p)});
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.h < b.h - 0.001f; });
    for (size_t i = 1; i < items.size(); ++i) {
        RebarData& pipe = *items[i].pipe;
        const float previousRadius = items[i - 1].pipe->radius, previousHeight = items[i - 1].h;
        {
            std::lock_guard lock(pipe.mutex);
            auto& v = pipe.editShape().lines.front().vertices;
            const VORN::Vector3 a = v[0].position(), b = v[1].position();
            const float length = (b - a).length();
            // The extra vertex sits 0.01 from the start, or on the second vertex if that is
            // nearer. It and the start keep their height, so the pipe still leaves from the same
            // place and bends only after it.
            const float at = std::min(0.01f, length);
            SingleLine::Vertex inserted(length > 0 ? a + (b - a) * (at / length) : a);
            v.insert(v.begin() + 1, inserted);
            // With radii of 0.01 and three ends at 0.10, the second moves by 0.03 to 0.13 and the
            // third by 0.03 - (0.10 - 0.13) = 0.06 to 0.16. An end already further off gives a
            // negative t and comes down.
            const float t = previousRadius + 0.01f + pipe.radius - (items[i].h - previousHeight);
            for (size_t k = 2; k < v.size(); ++k) v[k].y += t;
            if (second && v.size() >= 2) v.back().y = v[v.size() - 2].y;
            pipe.editShape().lines.front().markArcsStale();
            // The next pipe is measured from the shifted end, so the shifts add up along the
            // stack.
            items[i].h += t;
        }
        pipe.markOwnerDirty();
    }
}

void Column2::routeGroutPipes()
{
    if (!barEndPartsDirty) return;
    // Cleared ahead of the checks below: a call that leaves early is not repeated until the flag
    // is set again.
    barEndPartsDirty = 0;
    const ColumnSetting2& s = *setting;
    if (s.columnType() == 1 || !layerColours) return;
    const auto detail = findDrawingSetting();
    if (!detail) return;
    // A mask of -1 means the faces were not looked for yet. The search writes the mask into the
    // same setting that is read below, and it needs the detail, hence the check before it.
    if (s.groutHoleFaceMask() == -1) autoDetectGroutFaces(true);

    std::vector<std::shared_ptr<AnchorPlate>> sleeves;
    for (RebarBatch* group : {verticalCornerBars, verticalBSideBars, verticalHSideBars})
        if (group)
            for (const auto& plate : group->collectAnchorPlatesOfType(true))
                if (plate && !plate->removed) sleeves.push_back(plate);
    GroutRouteInput input;
    input.W = detail->size_x;
    input.D = detail->isCycle ? detail->size_x : detail->size_y;
    input.circular = detail->isCycle;
    input.faceMask = setting->groutHoleFaceMask();
    input.maxSideCount = s.maxGroutHoleSideCount();
    input.cover = s.protectionLayerThickness();
    input.hoopRadius = detail->hoopRadius;
    // Sleeves, their inputs and the resulting routes share one index, so the order of this list
    // must not change afterwards. E and w take the largest value of the sleeves.
    for (const auto& sleeve : sleeves) {
        const float width = std::max(sleeve->getWidthA(), sleeve->getWidthB());
        input.E = std::max(input.E, AnchorPlate::dimension12For(sleeve->barRadius, sleeve->type, sleeve->name));
        input.w = std::max(input.w, width);
        input.sleeves.push_back({sleeve->position.x, sleeve->position.z, width});
    }
    if (input.faceMask == 0) return;
    const GroutRouteResult result = routeGroutSleeves(input);

    // Routes in group order, then stacking of the pipes that share an exit slot.
    for (int32_t i : result.groupOrder) {
        const GroutRoute& route = result.routes[static_cast<size_t>(i)];
        if (route.state < 0) continue;
        std::vector<VORN::Vector3> points;
        for (const auto& [x, z] : route.points) points.emplace_back(x, 0.0f, z);
        sleeves[static_cast<size_t>(i)]->buildGroutPipes(points);
    }
    std::map<int32_t, std::vector<size_t>> bySlot;
    for (int32_t i : result.groupOrder) {
        const GroutRoute& route = result.routes[static_cast<size_t>(i)];
        if (route.state >= 1 && route.slot >= 0) bySlot[route.slot].push_back(static_cast<size_t>(i));
    }
    // Stacking needs the pipes built above. Far and near pipes form separate stacks, and a sleeve
    // alone in its slot keeps its heights.
    for (const auto& [slot, members] : bySlot) {
        if (members.size() < 2) continue;
        std::vector<RebarData*> first, second;
        for (size_t i : members) {
            first.push_back(sleeves[i]->farPipe.get());
            second.push_back(sleeves[i]->nearPipe.get());
        }
        stackGroutPipes(first, false);
        stackGroutPipes(second, true);
    }
    for (RebarBatch* group : {verticalCornerBars, verticalBSideBars, verticalHSideBars})
        if (group) group->markRenderDataDirty();
}

}  // namespace zel
