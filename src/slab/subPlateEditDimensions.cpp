// The panel's live dimensions in the 3D view: the bottom bars' positions along both axes, each
// dimension bound to the edit that a typed value makes.
#include <algorithm>
#include <limits>

#include "layout/DimBatch.h"
#include "layout/DimItem.h"
#include "layout/DimProcessor.h"
#include "model/ObjectFactory.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"

namespace zel {

namespace {

// Flag bit of every position item that calls back into the panel.
constexpr uint32_t kPanelCallableItem = 0x100;

struct PanelPlanExtent {
    float minX = std::numeric_limits<float>::max(), maxX = std::numeric_limits<float>::lowest();
    float minZ = std::numeric_limits<float>::max(), maxZ = std::numeric_limits<float>::lowest();
    void add(float x, float z)
    {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minZ = std::min(minZ, z);
        maxZ = std::max(maxZ, z);
    }
    bool empty() const { return minX > maxX; }
};

}  // namespace

bool subPlate::viewSideFlag() const
{
    VORN::Quaternion own = getOrientation(), ownerTurn = VORN::Quaternion::IDENTITY;
    if (const auto owner = getOwner().lock())
        ownerTurn = owner->getOrientation();
    const VORN::Vector3 x = ownerTurn * own * VORN::Vector3::UNIT_X;
    return x.x + x.z < 0;
}

void subPlate::configureEditDimProcessor(DimProcessor& processor, bool side) const
{
    processor.textHeight = 0.06f;
    processor.widthFactor = 0.85f;
    processor.rowSpacing = {1.25f, 1.25f, 1.25f, 1.25f, 1.0f};
    // Index side + 2 * axis.
    processor.sideOptions = {19, 19, side ? 18u : 19u, side ? 19u : 18u};
}

void subPlate::buildEditDimensions(DimProcessor& processor)
{
    const bool side = viewSideFlag();
    configureEditDimProcessor(processor, side);
    if (!rxBars || !rzBars)
        return;
    const std::vector<std::shared_ptr<RebarData>> xBars = rxBars->copyRebarList(true);
    const std::vector<std::shared_ptr<RebarData>> zBars = rzBars->copyRebarList(true);
    if (xBars.empty() || zBars.empty()) {
        if (editDimensions)
            editDimensions->clear();
        return;
    }
    const std::weak_ptr<BaseObject> weak = weak_from_this();
    const auto bind = [&](RebarBatch* group, int32_t index) {
        auto call = [weak, group, index](float len, const VORN::Vector3& shift, EventSponor*) {
            if (auto self = std::static_pointer_cast<subPlate>(weak.lock()))
                self->onBottomBarDimChanged(group, index, len, shift);
        };
        auto item = std::make_shared<DimProcessor::DimPositionItem_CallAble<decltype(call)>>(call, 1);
        item->flags = kPanelCallableItem;
        return item;
    };
    PanelPlanExtent barsExtent;
    const auto addBars = [&](const std::vector<std::shared_ptr<RebarData>>& bars, RebarBatch* group, bool xGroup) {
        for (size_t i = 0; i < bars.size(); ++i) {
            const RebarData& bar = *bars[i];
            const std::vector<SingleLine>& lines = bar.baseLines.empty() ? bar.shape.lines : bar.baseLines;
            if (lines.empty() || lines.front().vertices.empty() || lines.back().vertices.empty())
                continue;
            PanelPlanExtent e;
            for (const SingleLine& line : lines)
                for (const auto& v : line.vertices) {
                    const VORN::Vector3 p = v.position();
                    e.add(p.x + bar.offset.x, p.z + bar.offset.z);
                }
            const bool fromLast = xGroup ? side : !side;
            const VORN::Vector3 end =
                fromLast ? lines.back().vertices.back().position() : lines.front().vertices.front().position();
            if (xGroup) {
                const float z = end.z + bar.offset.z;
                processor.addOuterDim(side ? 1 : 0, VORN::Vector2(e.minX, z), VORN::Vector2(e.maxX, z), 0.02f,
                                      bind(group, int32_t(i)));
            } else {
                const float x = end.x + bar.offset.x;
                processor.addOuterDim(side ? 0 : 1, VORN::Vector2(x, e.minZ), VORN::Vector2(x, e.maxZ), 0.02f,
                                      bind(group, int32_t(i)));
            }
            barsExtent.add(e.minX, e.minZ);
            barsExtent.add(e.maxX, e.maxZ);
        }
    };
    addBars(xBars, rxBars, true);
    addBars(zBars, rzBars, false);

    if (!barsExtent.empty())
        processor.frameExtent = {barsExtent.minX, barsExtent.maxZ, barsExtent.maxX, barsExtent.minZ};
    PanelPlanExtent outline;
    if (!baseOutline.lines.empty())
        for (const auto& v : baseOutline.lines.front().vertices) {
            const VORN::Vector3 p = v.position();
            outline.add(p.x, p.z);
        }
    if (!outline.empty())
        processor.memberExtent = {outline.minX, outline.maxZ, outline.maxX, outline.minZ};

    if (!editDimensions) {
        editDimensions = std::dynamic_pointer_cast<DimBatch>(makeObjectByType(DimBatch::kTypeFlag));
        if (!editDimensions)
            editDimensions = makeObject<DimBatch>();
        addChild(editDimensions);
        editDimensions->baseQueryMask = (editDimensions->baseQueryMask & 0xC0000000u) | 0x4000000u;
        editDimensions->updateQueryFlags(false);
        editDimensions->setLayerIndex(15);
    }
    editDimensions->clear();
    const std::shared_ptr<plateSetting> s = effectivePlateSetting();
    createDimItems(processor, *editDimensions, s ? s->panelThickness + s->toppingThickness : 0.0f);
}

}  // namespace zel
