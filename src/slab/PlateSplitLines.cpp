// The panel-layout dimensions of a slab region: panel and joint lengths along the region and the
// extent of each panel across it.
#include <algorithm>
#include <cfloat>
#include <mutex>

#include "layout/DimBatch.h"
#include "layout/DimItem.h"
#include "model/ObjectFactory.h"
#include "render/TextElement.h"
#include "render/overlay/OverlayEvents.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"

namespace zel {

using VORN::Vector3;

namespace {

// 0.017 rad is about one degree, so small rounding in a stored rotation still counts as unrotated.
bool nearIdentity(const VORN::Quaternion& q)
{
    return q.equals(VORN::Quaternion::IDENTITY, VORN::Radian(0.017f));
}

}  // namespace

// Appends to both vectors without clearing them. Each panel adds two points to along and a start
// and end pair to across. Only along is sorted, so across must be read two points at a time.
bool Plate::splitPositions(std::vector<Vector3>& along, std::vector<Vector3>& across, bool top) const
{
    const bool straight = nearIdentity(getOrientation());
    float lowestTop = FLT_MAX, highestBottom = -FLT_MAX;
    for (subPlate* panel : panels()) {
        float x0 = FLT_MAX, x1 = -FLT_MAX, z0 = FLT_MAX, z1 = -FLT_MAX;
        {
            // The panel's outlines are replaced under its lock (edits, undo) while regions
            // regenerate on workers.
            std::lock_guard<VORN::LightweightMutex> guard(panel->lock);
            const MultiLine& outline = panel->activeOutline();
            const VORN::Quaternion turn = panel->getOrientation();
            const Vector3 at = panel->getPosition();
            for (const SingleLine& line : outline.lines)
                for (const auto& v : line.vertices) {
                    // The panel's own rotation and position bring its vertices into a frame shared
                    // by all panels, so their ranges can be compared.
                    const Vector3 p = turn * Vector3(v.x, v.y, v.z) + at;
                    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
                    z0 = std::min(z0, p.z), z1 = std::max(z1, p.z);
                }
        }
        // An outline without vertices leaves the range inverted. Skipping it keeps FLT_MAX out of
        // both lists and out of the shared z values.
        if (x0 > x1)
            continue;
        along.emplace_back(x0, 0.0f, z0);
        along.emplace_back(x1, 0.0f, z0);
        const float x = straight ? x1 : x0;
        across.emplace_back(x, 0.0f, z0);
        across.emplace_back(x, 0.0f, z1);
        // These two track the z band common to the panels. Panels spanning 0 to 3 and 0.2 to 2.8
        // give a lowest top of 2.8 and a highest bottom of 0.2.
        lowestTop = std::min(lowestTop, z1);
        highestBottom = std::max(highestBottom, z0);
    }
    // With panels that don't overlap in x, sorting makes neighbouring points alternate between
    // panel and joint. Panels 0 to 2.4 and 2.5 to 4.9 give lengths 2.4, 0.1 and 2.4.
    std::stable_sort(along.begin(), along.end(), [](const Vector3& a, const Vector3& b) { return a.x < b.x; });
    for (Vector3& p : along)
        p.z = top ? lowestTop : highestBottom;
    return straight;
}

void Plate::updatePanelDimensions()
{
    // A region without an owner returns before the flag is cleared, so it stays dirty for a later
    // call.
    if (!getOwner().lock() || !splitDisplayDirty)
        return;
    splitDisplayDirty = 0;
    // The batch is created once and then cleared and refilled. The member is a raw pointer, so it
    // relies on the child list to keep the batch alive.
    if (!panelDimensions) {
        const auto made = std::dynamic_pointer_cast<DimBatch>(makeObjectByType(0x200000));
        if (!made)
            return;
        addChild(made);
        panelDimensions = made.get();
        panelDimensions->queryMask = (panelDimensions->queryMask & 0xC0000000u) | 0x4000000u;
        panelDimensions->updateQueryFlags(false);
        panelDimensions->setLayerIndex(15);
    }
    panelDimensions->setVisible(true);
    panelDimensions->clear();
    const auto S = effectivePlateSetting();
    const float h = S->panelThickness + S->toppingThickness;
    std::vector<Vector3> along, across;
    const bool straight = splitPositions(along, across, false);
    // Handlers hold a weak reference, so a dimension left on screen neither keeps the region alive
    // nor calls into a destroyed one.
    const std::weak_ptr<Plate> weak = std::static_pointer_cast<Plate>(shared_from_this());
    auto add = [&](const Vector3& a, const Vector3& b, float offset, bool label) {
        auto item = panelDimensions->createDimItem();
        item->start = a;
        item->end = b;
        item->offset = offset;
        item->textHeight = 0.18f;
        item->updateGeometry();
        if (!label && item->label)
            item->label->setEnabled(false);
        return item;
    };
    for (size_t k = 1; k < along.size(); ++k) {
        const float z = std::min(along[k - 1].z, along[k].z);
        const auto item = add(Vector3(along[k - 1].x, h, z), Vector3(along[k].x, h, z), 0.08f, S->slabType != 2);
        // The index counts panels and joints together along the run: in a run without overlaps,
        // even values are panels and odd values the joints between them.
        const int32_t index = int32_t(k - 1);
        panelDimensions->addHandler(item.get(), DimItem::kDimChangedEvent,
                                    makeDimChangedEvent(DimItem::kDimChangedEvent,
                                                        [weak, index](float change, const Vector3&, EventSponor*) {
                                                            if (const auto region = weak.lock())
                                                                region->onLayoutDimensionEdited(index, change);
                                                        }));
    }
    // The offset sign follows the edge chosen in splitPositions: negative at x1 for a straight
    // region, positive at x0 otherwise.
    for (size_t k = 0; k + 1 < across.size(); k += 2)
        add(Vector3(across[k].x, h, across[k].z), Vector3(across[k + 1].x, h, across[k + 1].z),
            straight ? -0.08f : 0.08f, false);
    panelDimensions->markRenderDataDirty();
}

}  // namespace zel
