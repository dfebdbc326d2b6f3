/*
 * Turns the visible items into three parallel arrays of positions, codes and colours and gives
 * them to a pair of renderables as points. Adding an item marks the data dirty;
 * updateCollisionData then rebuilds the arrays through updateRenderData and passes them on, or
 * clears the geometry when nothing is visible.
 */
#include "model/ControlPoint2D.h"

#include <cmath>

#include "render/DynamicRenderable.h"

namespace zel {

uint32_t ControlPointItem::pointCode() const
{
    // Size 9, shape 3 and the renderer bit give 0x0900 | 0x80 | 0x03 = 0x0983. Size keeps its low
    // 8 bits and shape its low 7, so a size of 256 packs as 0.
    return ((static_cast<uint32_t>(size) & 0xFF) << 8) | ((flags & kRendererBit) ? 0x80u : 0u) |
           (static_cast<uint32_t>(shape) & 0x7F);
}

VORN::Vector3 ControlPointItem::drawnColour() const
{
    const VORN::Vector3 c(colour[0], colour[1], colour[2]);
    // Selection wins over hover. An item already within 0.05 of the blue on each channel gets a
    // darker one, or selecting it would hardly show.
    if (flags & kSelected) {
        const VORN::Vector3 blue(0.2f, 0.749f, 1.0f);
        return (std::abs(c.x - blue.x) <= 0.05f && std::abs(c.y - blue.y) <= 0.05f &&
                                                 std::abs(c.z - blue.z) <= 0.05f)
                   ? blue * 0.7f
                   : blue;
    }
    if (flags & kHover) {
        // Bright colours darken and dark ones lighten: grey 0.6 becomes 0.42, grey 0.4 becomes
        // 0.52.
        const float b = 0.299f * c.x + 0.587f * c.y + 0.114f * c.z;
        return c * (b > 0.5f ? 0.7f : 1.3f);
    }
    return c;
}

ControlPoint2D::ControlPoint2D()
{
    displayMode = 2;
    collisionEnabled = 0;
}

const uint32_t& ControlPoint2D::getTypeFlag() const
{
    static const uint32_t flag = kTypeFlag;
    return flag;
}

std::shared_ptr<ControlPointItem> ControlPoint2D::addItem()
{
    auto item = std::make_shared<ControlPointItem>();
    items.push_back(item);
    markRenderDataDirty();
    item->owner = this;
    return item;
}

std::vector<std::shared_ptr<ControlPointItem>> ControlPoint2D::hiddenItems() const
{
    std::vector<std::shared_ptr<ControlPointItem>> out;
    for (const auto& item : items)
        if (!(item->flags & ControlPointItem::kVisible))
            out.push_back(item);
    return out;
}

void ControlPoint2D::updateRenderData()
{
    // Fresh arrays each time: renderables may still share the previous ones.
    auto p = std::make_shared<Vector3Array>();
    auto codes = std::make_shared<VORN::FastArray<uint32_t>>();
    auto c = std::make_shared<Vector3Array>();
    VORN::Aabb box = VORN::Aabb::BOX_NULL;
    for (const auto& item : items) {
        if (!(item->flags & ControlPointItem::kVisible))
            continue;
        p->push_back(item->position);
        codes->push_back(item->pointCode());
        c->push_back(item->drawnColour());
        box.merge(item->position);
    }
    positions = p;
    pointCodes = codes;
    colours = c;
    localBounds = box;
}

void ControlPoint2D::updateCollisionData()
{
    if (!dirtyFlags[0] || isRemoved()) {
        dirtyFlags[0] = 0;
        return;
    }
    dirtyFlags[0] = 0;
    updateRenderData();
    attachToScene();
    // updateRenderData has just assigned positions, so the pointer is not null here even without
    // items.
    if (positions->empty()) {
        if (lineRenderable) {
            lineRenderable->clearGeometry();
            highlightLineRenderable->clearGeometry();
        }
        localBounds = VORN::Aabb::BOX_NULL;
        setMeshPending(true);
        return;
    }
    setMeshPending(false);
    createLineRenderables();
    if (!lineRenderable)
        return;
    lineRenderable->setPoints(positions, colours, pointCodes, localBounds, useLowShaderForRebar());
    // Copied after setPoints, so that the highlight takes over the new points and not the previous
    // ones.
    highlightLineRenderable->copyGeometryFrom(*lineRenderable);
    updateVisibility();
    updateMaterials();
    updateColours();
    applyColourClassRenderQueue();
}

}  // namespace zel
