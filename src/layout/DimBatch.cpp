#include "layout/DimBatch.h"

#include <algorithm>
#include <limits>
#include <mutex>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "layout/DimItem.h"
#include "model/ObjectRefresh.h"
#include "render/DynamicRenderable.h"
#include "render/SceneNodePool.h"
#include "render/TextElement.h"
#include "render/overlay/GUIManager.h"
#include "render/overlay/TextBatch.h"
#include "vorn/core/SceneManager.h"
#include "vorn/core/SceneNode.h"
#include "vorn/core/VisibilityFlags.h"

namespace zel {

using VORN::Quaternion;
using VORN::Vector3;

DimBatch::DimBatch() : labels(TextBatch::create())
{
    labels->setLayerIndex(1);
}

DimBatch::~DimBatch()
{
    if (tickRenderable) {
        // As the object's own renderables: destroyed on the application thread only.
        if (onApplicationThread())
            if (VORN::SceneManager* manager = tickRenderable->_getManager()) manager->destroyMovableObject(tickRenderable);
        tickRenderable = nullptr;
    }
    if (listening_)
        if (VORN::SceneNode* node = sceneNode())
            if (static_cast<VORN::Node*>(node)->getListener() == this) static_cast<VORN::Node*>(node)->setListener(nullptr);
    std::vector<std::shared_ptr<DimItem>> gone;
    {
        std::lock_guard<VORN::LightweightMutex> lock(itemMutex_);
        gone.swap(items_);
    }
    gone.clear();
    if (labels) {
        labels->clear();
        // The manager's list holds the batch: without this it would outlive its dimensions.
        if (GUIManager* gui = GUIManager::getSingletonPtr()) gui->unregisterBatch(labels.get());
    }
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

namespace {

// The least and most of each coordinate over the points, as a walk in order keeping a value
// only when a later one is strictly less (greater) would find them (a NaN is never kept): four
// interleaved walks shorten the chains of comparisons, and where a bound is a zero the first
// zero in order gives its sign.
void extremes(const Vector3* p, size_t n, Vector3& low, Vector3& high)
{
    constexpr float kMax = std::numeric_limits<float>::max();
    float lo[3], hi[3];
#if defined(__SSE__)
    // Lanes x, y, z and a spare; min(v, acc) takes v only when v < acc, as the walk does.
    auto load = [](const Vector3& v) { return _mm_setr_ps(v.x, v.y, v.z, 0.0f); };
    __m128 l0 = _mm_set1_ps(kMax), l1 = l0, l2 = l0, l3 = l0;
    __m128 h0 = _mm_set1_ps(-kMax), h1 = h0, h2 = h0, h3 = h0;
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m128 v0 = load(p[i]), v1 = load(p[i + 1]), v2 = load(p[i + 2]), v3 = load(p[i + 3]);
        l0 = _mm_min_ps(v0, l0);
        l1 = _mm_min_ps(v1, l1);
        l2 = _mm_min_ps(v2, l2);
        l3 = _mm_min_ps(v3, l3);
        h0 = _mm_max_ps(v0, h0);
        h1 = _mm_max_ps(v1, h1);
        h2 = _mm_max_ps(v2, h2);
        h3 = _mm_max_ps(v3, h3);
    }
    for (; i < n; ++i) {
        const __m128 v = load(p[i]);
        l0 = _mm_min_ps(v, l0);
        h0 = _mm_max_ps(v, h0);
    }
    l0 = _mm_min_ps(l3, _mm_min_ps(l2, _mm_min_ps(l1, l0)));
    h0 = _mm_max_ps(h3, _mm_max_ps(h2, _mm_max_ps(h1, h0)));
    float lv[4], hv[4];
    _mm_storeu_ps(lv, l0);
    _mm_storeu_ps(hv, h0);
    for (int c = 0; c < 3; ++c) {
        lo[c] = lv[c];
        hi[c] = hv[c];
    }
#else
    for (int c = 0; c < 3; ++c) {
        lo[c] = kMax;
        hi[c] = -kMax;
    }
    for (size_t i = 0; i < n; ++i)
        for (int c = 0; c < 3; ++c) {
            if (p[i][size_t(c)] < lo[c]) lo[c] = p[i][size_t(c)];
            if (p[i][size_t(c)] > hi[c]) hi[c] = p[i][size_t(c)];
        }
#endif
    for (int c = 0; c < 3; ++c) {
        if (lo[c] == 0.0f || hi[c] == 0.0f)
            for (size_t j = 0; j < n; ++j)
                if (p[j][size_t(c)] == 0.0f) {
                    if (lo[c] == 0.0f) lo[c] = p[j][size_t(c)];
                    if (hi[c] == 0.0f) hi[c] = p[j][size_t(c)];
                    break;
                }
        low[size_t(c)] = lo[c];
        high[size_t(c)] = hi[c];
    }
}

}  // namespace

void DimBatch::updateRenderData()
{
    if (!dirtyFlags[2]) return;
    dirtyFlags[2] = 0;
    // The items are walked under the item mutex (no copy of the list), each item's vertices
    // copied under its spin lock and taken into the box while they are at hand.
    SharedVector3Array lines, ticks;
    VORN::Aabb box;
    {
        std::lock_guard<VORN::LightweightMutex> lock(itemMutex_);
        // Reserved and appended to, not filled first and then overwritten.
        lines = std::make_shared<Vector3Array>();
        ticks = std::make_shared<Vector3Array>();
        lines->reserve(items_.size() * 6);
        ticks->reserve(items_.size() * 4);
        // The items lie apart on the heap: the vertices of one a few places on are fetched
        // while this one is copied.
        const size_t count = items_.size();
        for (size_t i = 0; i < count; ++i) {
            if (i + 6 < count) items_[i + 6]->prefetchVertices();
            items_[i]->appendVertices(*lines, *ticks);
        }
        if (!items_.empty()) {
            Vector3 lo, hi;
            extremes(lines->data(), lines->size(), lo, hi);
            box.setExtents(lo, hi);
        }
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
    upload();
}

void DimBatch::upload()
{
    noGeometry = !lineIndices || lineIndices->empty();
    // Without line work the renderables keep their objects and lose their geometry.
    setCollisionMesh(bounds, lineVertices, noGeometry ? SharedIndexArray() : lineIndices, nullptr);
    if (noGeometry) {
        if (tickRenderable) tickRenderable->clearGeometry();
        return;
    }
    VORN::SceneNode* node = sceneNode();
    if (!tickRenderable && node) {
        VORN::SceneManager* manager = node->getCreator();
        VORN::ObjectMemoryManager* memory = manager->_getEntityMemoryManager(VORN::SCENE_DYNAMIC);
        VORN::MovableObjectFactory* factory = manager == modelScene() ? modelRenderableFactory() : nullptr;
        tickRenderable = static_cast<DynamicRenderable*>(
            factory ? manager->createMovableObject(factory, memory)
                    : manager->createMovableObject(DynamicRenderableFactory::FACTORY_TYPE_NAME, memory));
        tickRenderable->setRenderQueueGroup(15);
        node->attachObject(tickRenderable);
    }
    if (tickRenderable) tickRenderable->setLines(tickVertices, tickIndices, bounds, nullptr);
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

void DimBatch::forgetSceneObjects()
{
    tickRenderable = nullptr;
    // The node outlives the batch (the scene manager frees it later): it must not call back
    // into a batch that may be gone by then.
    if (listening_)
        if (VORN::SceneNode* node = sceneNode())
            if (static_cast<VORN::Node*>(node)->getListener() == this) static_cast<VORN::Node*>(node)->setListener(nullptr);
    listening_ = false;
    BaseObject::forgetSceneObjects();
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
    if (GUIManager* gui = GUIManager::getSingletonPtr()) gui->registerBatch(labels);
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

void DimBatch::applyLabelMask(uint32_t mask)
{
    const int32_t layer = labels->layerIndex;
    const uint32_t own = layer >= 1 && layer <= 32 ? 1u << (layer - 1) : 0u;
    const uint32_t value = mask ? own : 0u;
    for (DynamicRenderable* r : {labels->textRenderable(), labels->frameRenderable(), labels->cursorRenderable()})
        if (r) r->setVisibilityFlags(value);
}

uint32_t DimBatch::updateVisibilityMask(uint32_t viewMask, bool recurse)
{
    const uint32_t value = BaseObject::updateVisibilityMask(viewMask, recurse);
    if (tickRenderable) {
        constexpr uint32_t user = VORN::VisibilityFlags::RESERVED_VISIBILITY_FLAGS;
        tickRenderable->setVisibilityFlags((tickRenderable->getVisibilityFlags() & ~user) | (value & user));
    }
    applyLabelMask(value);
    return value;
}

void DimBatch::setVisibilityFlags(uint32_t flags)
{
    BaseObject::setVisibilityFlags(flags);
    if (tickRenderable) tickRenderable->setVisibilityFlags(flags);
    applyLabelMask(flags);
}

void DimBatch::updateVisibility()
{
    BaseObject::updateVisibility();
    const bool visible = (displayFlags & kVisible) && !isRemoved() && isShownInHierarchy();
    if (tickRenderable) tickRenderable->setVisible(visible);
    if (labels->visible != visible) labels->setVisible(visible);
}

uint32_t DimBatch::updateMaterials()
{
    const uint32_t mask = BaseObject::updateMaterials();
    if (tickRenderable) {
        tickRenderable->setVisibilityFlags(mask);
        if (lineRenderable) tickRenderable->setDatablock(lineRenderable->datablock());
    }
    applyLabelMask(mask);
    return mask;
}

void DimBatch::updateColours()
{
    BaseObject::updateColours();
    if (tickRenderable && lineRenderable)
        tickRenderable->setColour(lineRenderable->colourSC(), lineRenderable->colourEC());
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
