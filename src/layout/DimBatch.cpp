#include "layout/DimBatch.h"

#include <algorithm>
#include <mutex>

#include "layout/DimItem.h"
#include "model/ObjectRefresh.h"
#include "vorn/core/SceneNode.h"
#include "render/TextElement.h"
#include "render/overlay/TextBatch.h"

namespace zel {

using VORN::Quaternion;
using VORN::Vector3;

DimBatch::DimBatch() : labels(TextBatch::create())
{
    labels->setLayerIndex(1);
}

DimBatch::~DimBatch()
{
    if (listening_)
        if (VORN::SceneNode* node = sceneNode())
            if (static_cast<VORN::Node*>(node)->getListener() == this) static_cast<VORN::Node*>(node)->setListener(nullptr);
    std::vector<std::shared_ptr<DimItem>> gone;
    {
        std::lock_guard<VORN::LightweightMutex> lock(itemMutex_);
        gone.swap(items_);
    }
    gone.clear();
    if (labels) labels->clear();
}

const uint32_t& DimBatch::getTypeFlag() const
{
    static const uint32_t flag = kTypeFlag;
    return flag;
}

std::shared_ptr<DimItem> DimBatch::createDimItem()
{
    // The maintainer link goes through the batch's own shared pointer.
    const std::shared_ptr<EventMaintainer> self(shared_from_this(), static_cast<EventMaintainer*>(this));
    auto item = std::make_shared<DimItem>(labels->addText(), this);
    item->setMaintainer(self);
    {
        std::lock_guard<VORN::LightweightMutex> lock(itemMutex_);
        items_.push_back(item);
    }
    markRenderDataDirty();
    return item;
}

std::shared_ptr<DimItem> DimBatch::createDimItem(const std::shared_ptr<BaseObject>& owner)
{
    auto item = createDimItem();
    item->owner = owner;
    return item;
}

void DimBatch::clear()
{
    std::vector<std::shared_ptr<DimItem>> gone;
    {
        std::lock_guard<VORN::LightweightMutex> lock(itemMutex_);
        gone.swap(items_);
    }
    for (const auto& item : gone) removeSponsor(item.get());
    gone.clear();
    labels->clear();
    markRenderDataDirty();
}

std::vector<std::shared_ptr<DimItem>> DimBatch::items() const
{
    std::lock_guard<VORN::LightweightMutex> lock(itemMutex_);
    return items_;
}

void DimBatch::updateRenderData()
{
    if (!dirtyFlags[2]) return;
    dirtyFlags[2] = 0;
    const auto list = items();
    auto lines = std::make_shared<Vector3Array>(list.size() * 6);
    auto ticks = std::make_shared<Vector3Array>(list.size() * 4);
    Vector3* lp = lines->data();
    Vector3* tp = ticks->data();
    for (const auto& item : list) {
        item->copyVertices(lp, tp);
        lp += 6;
        tp += 4;
    }
    VORN::Aabb box;
    if (!lines->empty()) {
        Vector3 lo = (*lines)[0], hi = lo;
        for (const Vector3& v : *lines) {
            lo.makeFloor(v);
            hi.makeCeil(v);
        }
        box.setExtents(lo, hi);
    }
    // The index lists are 0 .. n-1: the previous ones serve again when the counts are the same
    // (they are never changed once made).
    auto sequence = [](const SharedIndexArray& previous, size_t count) {
        if (previous && previous->size() == count) return previous;
        auto out = std::make_shared<IndexArray>(count);
        for (size_t i = 0; i < count; ++i) (*out)[i] = int32_t(i);
        return SharedIndexArray(out);
    };
    SharedIndexArray lineIdx = sequence(lineIndices, lines->size());
    SharedIndexArray tickIdx = sequence(tickIndices, ticks->size());
    lineVertices = std::move(lines);
    tickVertices = std::move(ticks);
    lineIndices = std::move(lineIdx);
    tickIndices = std::move(tickIdx);
    bounds = box;
}

void DimBatch::updateCollisionData()
{
    if (!dirtyFlags[0] || isRemoved()) return;
    dirtyFlags[0] = 0;
    attachToScene();
    updateRenderData();
    std::lock_guard<VORN::LightweightMutex> lock(itemMutex_);
    noGeometry = !lineIndices || lineIndices->empty();
}

void DimBatch::updateCollisionDataEx()
{
    if (!dirtyFlags[1] || isRemoved()) return;
    dirtyFlags[1] = 0;
    orientLabels(getOrientation());
}

void DimBatch::orientLabels(const Quaternion& nodeOrientation)
{
    for (const auto& item : items()) {
        Quaternion q = item->textOrientation;
        const Vector3 up = (nodeOrientation * q) * Vector3::UNIT_Y;
        if (up.x + up.z > 0) q = item->flip * q;
        item->textOrientation = q;
        if (!item->label) continue;
        const Vector3 at = item->centre + q * item->textOffset;
        if (at.distance(item->label->position) > 0.001f) item->label->setPosition(at);
        if (item->label->orientation != q) item->label->setOrientation(q);
    }
}

void DimBatch::attachToScene()
{
    if (sceneNode()) return;
    BaseObject::attachToScene();
    VORN::SceneNode* node = sceneNode();
    if (!node) return;
    static_cast<VORN::Node*>(node)->setListener(this);
    listening_ = true;
    labels->createRenderables();
    labels->attachToNode(node);
    nodeChanged = 1;
}

void DimBatch::nodeUpdated(const VORN::Node*)
{
    if (!nodeChanged) return;
    dirtyFlags[1] = 1;
    dirtyFlags[3] = 1;
    queueObjectRefresh(this);
    nodeChanged = 0;
}

void DimBatch::setLayerIndex(int value)
{
    labels->setLayerIndex(value);
    BaseObject::setLayerIndex(std::clamp(value, 0, 29));
}

void DimBatch::setMirrored(bool on, bool force)
{
    if (uint8_t(on) == mirrored && !force) return;
    mirrored = on ? 1 : 0;
    for (const auto& item : items()) {
        if (!item->label) continue;
        if (on)
            item->label->setMirror(!item->alongZ, item->alongZ != 0);
        else
            item->label->setMirror(false, false);
    }
}

}  // namespace zel
