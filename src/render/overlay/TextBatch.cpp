/*
 * Lays out a set of text labels and turns them into three quad meshes and a pick mesh on one scene
 * node. Changes set the dirty flags; rebuildDirty lays out the visible elements, and the three
 * build passes then write the results through writeQuads, so layout has to come first.
 * buildGlyphMesh also fills the pick mesh and pick table together; getCollisionData publishes the
 * mesh, and elementsForPickIndices maps its indices back to elements. A process-wide set of living
 * batches lets them drop their scene pointers at once.
 */
#include "render/overlay/TextBatch.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <mutex>
#include <numeric>
#include <set>
#include <unordered_set>

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "render/CollisionData3.h"
#include "render/DynamicRenderable.h"
#include "render/HlmsDR.h"
#include "render/PickRebuild.h"
#include "render/RenderManager.h"
#include "render/SceneNodePool.h"
#include "render/TextElement.h"
#include "render/overlay/Font.h"
#include "render/overlay/GUIManager.h"
#include "vorn/core/SceneManager.h"
#include "vorn/core/SceneNode.h"

namespace zel {

namespace {

constexpr float kDuplicateTolerance = 0.005f;

// Bounds of the corners written into a movable.
struct Extent {
    VORN::Vector3 low{std::numeric_limits<float>::max()};
    VORN::Vector3 high{std::numeric_limits<float>::lowest()};

    void add(const VORN::Vector3& p)
    {
        // Two-argument min and max keep the old value against a corner that is not a number.
        low = VORN::Vector3(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
        high = VORN::Vector3(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
    }
    // Null while no corner came; corners that are not numbers (a damaged record) never widen it.
    VORN::Aabb box() const
    {
        // Low starts at the largest float and high at the lowest, so an axis that received no
        // number still has low above high, and one such axis makes the whole box null.
        const bool some = low.x <= high.x && low.y <= high.y && low.z <= high.z;
        return some ? VORN::Aabb::newFromExtents(low, high) : VORN::Aabb::BOX_NULL;
    }
};

// Writes one quad (corners left-top, right-top, right-bottom, left-bottom) with one colour.
void writeQuad(QuadImageWriter& w, Extent& extent, const VORN::Vector3 corners[4], const VORN::ColourValue& colour,
               const VORN::Vector3 cells[4])
{
    const float c[4] = {colour.r, colour.g, colour.b, colour.a};
    for (int i = 0; i < 4; ++i) {
        w.corner(corners[i], c, cells[i]);
        extent.add(corners[i]);
    }
}

// Places points of an element's layout in the batch node's space: position + scale *
// (orientation * (x, y, 0)). Spelled out with the operations of the vector and quaternion types in
// their order (q x v, q x (q x v), then the 2w and 2 factors), so the corners come out the same to
// the bit, without a call per operation where the build does not inline.
struct Placement {
    // Copies the transform, so one Placement serves all corners of an element. The quaternion has
    // to be of unit length, and the scale acts on the rotated point, along the node's axes.
    explicit Placement(const TextElement& e)
        : qx(e.orientation.x), qy(e.orientation.y), qz(e.orientation.z), twoW(2.0f * e.orientation.w),
          scale(e.scale), position(e.position)
    {
    }
    VORN::Vector3 operator()(float x, float y) const
    {
        const float z = 0.0f;
        // A quarter turn about z, q = (0, 0, 0.7071) with w = 0.7071, takes the point (1, 0) to u
        // = (0, 0.7071, 0) and w = (-0.5, 0, 0), so r = (0, 1, 0). Scale (2, 3, 1) and position
        // (10, 0, 0) then place it at (10, 3, 0).
        const float ux = qy * z - qz * y, uy = qz * x - qx * z, uz = qx * y - qy * x;
        const float wx = qy * uz - qz * uy, wy = qz * ux - qx * uz, wz = qx * uy - qy * ux;
        const float rx = (x + ux * twoW) + wx * 2.0f;
        const float ry = (y + uy * twoW) + wy * 2.0f;
        const float rz = (z + uz * twoW) + wz * 2.0f;
        return {position.x + scale.x * rx, position.y + scale.y * ry, position.z + scale.z * rz};
    }
    float qx, qy, qz, twoW;
    VORN::Vector3 scale, position;
};

// A glyph without area gives no quad. The counting and the writing loop of buildGlyphMesh both use
// this test, so the count given to the writer matches the quads that follow.
bool drawable(const Font::GlyphInfo* g) { return g && g->width != 0 && g->height != 0; }

// Writes `count` quads into the movable through `fill(writer, extent)`, or clears it when there
// are none.
template <class Fill>
void writeQuads(DynamicRenderable* movable, size_t count, HlmsDRDatablock* datablock, bool screen, Fill&& fill)
{
    if (!movable)
        return;
    if (count == 0) {
        movable->clearGeometry();
        return;
    }
    movable->ensureSubRenderable();
    Extent extent;
    {
        // The writer is set up for count quads, so fill is expected to write that many before
        // finish.
        QuadImageWriter writer(*movable->subRenderable(), count);
        fill(writer, extent);
        writer.finish();
    }
    // Screen text lives in device space, which the camera never culls.
    const VORN::Aabb box = screen ? VORN::Aabb::BOX_INFINITE : extent.box();
    movable->setLocalAabb(box);
    movable->setLocalRadius(box.isFinite() ? box.getRadiusOrigin() : std::numeric_limits<float>::max());
    if (datablock && movable->subRenderable()->getDatablock() != datablock)
        movable->subRenderable()->setDatablock(datablock);
    // createRenderables makes the movables static, so the scene manager has to be told that the
    // box changed.
    if (movable->getParentSceneNode() && movable->_getManager())
        movable->_getManager()->notifyStaticAabbDirty(movable);
}

// A rectangle of an element (frame strip, panel, cursor or selection) on its way into a mesh.
struct PlacedRect {
    // Not owned: the caller's snapshot of the list keeps the element alive until writeRects has
    // read its transform.
    const TextElement* element;
    float left, top, right, bottom;
    VORN::ColourValue colour;
};

void writeRects(DynamicRenderable* movable, const std::vector<PlacedRect>& rects, HlmsDRDatablock* datablock,
                bool screen)
{
    const VORN::Vector3 noCell[4] = {};
    writeQuads(movable, rects.size(), datablock, screen, [&](QuadImageWriter& w, Extent& extent) {
        for (const PlacedRect& r : rects) {
            const Placement place(*r.element);
            const VORN::Vector3 corners[4] = {place(r.left, r.top), place(r.right, r.top), place(r.right, r.bottom),
                                              place(r.left, r.bottom)};
            writeQuad(w, extent, corners, r.colour, noCell);
        }
    });
}

}  // namespace

// ---- bands ---------------------------------------------------------------------------------------

std::vector<int32_t> toleranceBands(const std::vector<float>& values, float tolerance)
{
    // Sorts indices instead of values, so that each band number lands at its value's original
    // position. With tolerance 0.005 the input {0.012, 0, 0.004} is visited as 0, 0.004, 0.012 and
    // returns {1, 0, 0}.
    std::vector<size_t> order(values.size());
    std::iota(order.begin(), order.end(), size_t{0});
    // Values that are not numbers (a damaged record) sort last and share one band.
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const bool nanA = std::isnan(values[a]), nanB = std::isnan(values[b]);
        return nanA != nanB ? nanB : !nanA && values[a] < values[b];
    });
    std::vector<int32_t> band(values.size(), 0);
    int32_t current = -1;
    float start = 0.0f;
    for (size_t i : order) {
        // Measured from the band's first value, not the previous one, so a chain of close values
        // cannot stretch a band: with tolerance 0.005, 0, 0.004, 0.008 gives bands 0, 0, 1. The
        // first NaN opens a band because start is still a number; later ones find start already
        // NaN and join it.
        const bool startsBand = std::isnan(values[i]) ? !std::isnan(start) : values[i] - start > tolerance;
        if (current < 0 || startsBand) {
            ++current;
            start = values[i];
        }
        band[i] = current;
    }
    return band;
}

// ---- life --------------------------------------------------------------------------------------

namespace {
// Every living batch, for forgetSceneObjectsOfAll.
std::mutex livingBatchesMutex;
// Plain pointers without ownership. Constructor and destructor insert and erase under
// livingBatchesMutex, so an entry stays valid while that mutex is held.
std::unordered_set<TextBatch*> livingBatches;
}  // namespace

// link and attachToNode use weak_from_this and shared_from_this, which need a shared_ptr already
// owning the batch; that is why batches are made here and filled afterwards.
std::shared_ptr<TextBatch> TextBatch::create() { return std::make_shared<TextBatch>(Token{}); }

TextBatch::TextBatch(Token)
{
    std::lock_guard<std::mutex> lock(livingBatchesMutex);
    livingBatches.insert(this);
}

void TextBatch::forgetSceneObjectsOfAll()
{
    // Held over the whole loop, so a batch being destroyed on another thread waits at the start of
    // its destructor and no entry dies under the loop.
    std::lock_guard<std::mutex> lock(livingBatchesMutex);
    for (TextBatch* batch : livingBatches) {
        if (!batch->node && !batch->textMovable)
            continue;
        // The pointers are dropped without any detach or destroy call. With textMovable null,
        // createRenderables will make a new set.
        batch->textMovable = batch->frameMovable = batch->cursorMovable = nullptr;
        batch->forgetNode();
        batch->meshDirty = true;
    }
}

TextBatch::~TextBatch()
{
    {
        // Leaves the set before any member is torn down, so forgetSceneObjectsOfAll cannot reach a
        // half-destroyed batch.
        std::lock_guard<std::mutex> lock(livingBatchesMutex);
        livingBatches.erase(this);
    }
    if (GUIManager* gui = GUIManager::getSingletonPtr())
        gui->unregisterBatch(this);
    if (node) {
        std::vector<VORN::MovableObject*> movables;
        for (DynamicRenderable* m : {textMovable, frameMovable, cursorMovable})
            if (m)
                movables.push_back(m);
        // Scene objects are destroyed directly on the application thread alone. Movables are
        // detached before they are destroyed, and the node is released last.
        if (onApplicationThread()) {
            VORN::SceneManager* scene = node->getCreator();
            node->detachAllObjects();
            for (VORN::MovableObject* m : movables)
                scene->destroyMovableObject(m);
            releaseSceneNode(node);
        } else {
            // The last holder let go on a worker: the scene objects go at the next refresh pass.
            deferSceneRelease(node, std::move(movables));
        }
        node = nullptr;
    }
    textMovable = frameMovable = cursorMovable = nullptr;
    // Elements outlive the batch only through other owners; their weak link then expires.
    elements.clear();
    pickTable.clear();
    geometry.reset();
    collisionData.reset();
}

// ---- elements ----------------------------------------------------------------------------------

void TextBatch::link(const std::shared_ptr<TextElement>& element)
{
    element->batch = weak_from_this();
    element->setMaintainer(std::static_pointer_cast<EventMaintainer>(shared_from_this()));
    element->mirrorX = mirrorX;
    element->mirrorY = mirrorY;
}

std::shared_ptr<TextElement> TextBatch::addText()
{
    auto element = std::make_shared<TextElement>(false);
    // Linking and setup come before the lock, because a changed element reports to the batch
    // through markDirty, which takes the same mutex.
    link(element);
    element->setSpaceMode(1);
    std::lock_guard lock(mutex);
    elements.push_back(element);
    layoutDirty = true;
    meshDirty = true;
    return element;
}

void TextBatch::adoptElements(std::vector<std::shared_ptr<TextElement>>& adopted)
{
    for (const auto& e : adopted)
        if (e)
            link(e);
    std::lock_guard lock(mutex);
    for (auto& e : adopted)
        if (e)
            elements.push_back(std::move(e));
    adopted.clear();
    layoutDirty = true;
    meshDirty = true;
}

void TextBatch::clear()
{
    std::vector<std::shared_ptr<TextElement>> gone;
    {
        std::lock_guard lock(mutex);
        layoutDirty = true;
        meshDirty = true;
        gone.swap(elements);
    }
    // Released outside the lock: an element's destruction fires its events.
}

std::vector<std::shared_ptr<TextElement>> TextBatch::snapshot() const
{
    std::lock_guard lock(mutex);
    return elements;
}

size_t TextBatch::elementCount() const
{
    std::lock_guard lock(mutex);
    return elements.size();
}

void TextBatch::markDirty()
{
    std::lock_guard lock(mutex);
    layoutDirty = true;
    meshDirty = true;
}

void TextBatch::setMirrorX(bool value)
{
    if (mirrorX == value)
        return;
    mirrorX = value;
    // Walks a copy with the mutex free, because a changed element marks the batch dirty and that
    // locks it. Elements that already have the value need no new layout.
    for (const auto& e : snapshot())
        if (e->mirrorX != value) {
            e->mirrorX = value;
            e->markDirty(false);
        }
}

void TextBatch::setMirrorY(bool value)
{
    if (mirrorY == value)
        return;
    mirrorY = value;
    for (const auto& e : snapshot())
        if (e->mirrorY != value) {
            e->mirrorY = value;
            e->markDirty(false);
        }
}

void TextBatch::setVisible(bool value)
{
    if (visible == value)
        return;
    visible = value;
    for (DynamicRenderable* m : {textMovable, frameMovable, cursorMovable})
        if (m)
            m->setVisible(value);
    // rebuildDirty skips a hidden batch, so showing it marks everything dirty and changes made in
    // the meantime get laid out.
    if (value)
        markDirty();
    requestRedraw();
}

uint32_t TextBatch::visibilityFlags() const
{
    // Layer 14 gives 1 << 13 = 8192, and layer 32 the top bit, which needs the unsigned 1. Layers
    // outside 1 to 32 give 0, a mask without bits, and keep the shift within 0 to 31.
    return layerIndex >= 1 && layerIndex <= 32 ? 1u << (layerIndex - 1) : 0u;
}

void TextBatch::setLayerIndex(int32_t value)
{
    layerIndex = value;
    for (DynamicRenderable* m : {textMovable, frameMovable, cursorMovable})
        if (m)
            m->setVisibilityFlags(visibilityFlags());
}

// ---- scene -------------------------------------------------------------------------------------

void TextBatch::createRenderables()
{
    if (!node)
        attachNode();
    // The loop below fills textMovable last, so once it is set all three exist. Without a node
    // nothing is made, and a later call can try again.
    if (!node || textMovable)
        return;
    VORN::SceneManager* scene = node->getCreator();
    // Movables of one group draw in the order they were made: panels and selections first, so
    // that the glyphs blend over them.
    DynamicRenderable** slots[3] = {&frameMovable, &cursorMovable, &textMovable};
    for (DynamicRenderable** slot : slots) {
        auto* m = static_cast<DynamicRenderable*>(scene->createMovableObject(
            DynamicRenderableFactory::FACTORY_TYPE_NAME, scene->_getEntityMemoryManager(VORN::SCENE_STATIC), nullptr));
        m->setRenderQueueGroup(6);
        node->attachObject(m);
        m->setVisible(visible);
        m->setVisibilityFlags(visibilityFlags());
        *slot = m;
    }
}

bool TextBatch::attachToNode(VORN::SceneNode* parent)
{
    // Comes before the check of parent, so node and movables may exist even when the call returns
    // false.
    if (!textMovable)
        createRenderables();
    if (!parent || !node || node->getParentSceneNode() == parent)
        return false;
    if (GUIManager* gui = GUIManager::getSingletonPtr())
        gui->registerBatch(shared_from_this());
    if (VORN::SceneNode* old = node->getParentSceneNode())
        old->removeChild(node);
    parent->addChild(node);
    node->getCreator()->notifyStaticDirty(node);
    return true;
}

// ---- passes ------------------------------------------------------------------------------------

void TextBatch::rebuildDirty()
{
    if (!layoutDirty || !visible)
        return;
    std::vector<std::shared_ptr<TextElement>> copy;
    {
        std::lock_guard lock(mutex);
        // Cleared in the same locked step that takes the copy: a later change sets the flag again.
        // Clearing it after the layout would lose such a change.
        layoutDirty = false;
        copy = elements;
    }
    for (const auto& e : copy) {
        // A change meanwhile starts the pass over on the next frame.
        if (layoutDirty)
            return;
        if (!e->visible)
            continue;
        e->buildGlyphs();
        e->updateTransform();
    }
}

VORN::ColourValue TextBatch::hoverTint(const VORN::ColourValue& c)
{
    VORN::ColourValue out = c;
    // Brightness by the usual 0.299, 0.587, 0.114 weights. The tint only lowers channels, so dark
    // colours are inverted first: black becomes (1, 1, 1) and then (0.2, 0.749, 1), the same as
    // white, which skips the inversion. Alpha stays as it was.
    const float l = 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
    if (l < 0.5f) {
        out.r = 1.0f - c.r;
        out.g = 1.0f - c.g;
        out.b = 1.0f - c.b;
    }
    out.r *= 0.2f;
    out.g *= 0.749f;
    return out;
}

void TextBatch::buildGlyphMesh()
{
    const std::vector<std::shared_ptr<TextElement>> copy = snapshot();
    if (!geometry)
        geometry = std::make_shared<GeoMeshData>();
    // Has to run before pickTable is cleared below, because it compares the new list with the
    // previous build's table.
    if (pickable && copy.size() != pickTable.size())
        requestPickRebuild();

    // Sizes first, so every list and the vertex image are allocated once.
    size_t quadCount = 0, pickLines = 0;
    for (const auto& e : copy) {
        if (!e->visible)
            continue;
        // Disabled elements are drawn but cannot be picked, so they count towards the quads alone.
        // pickLines may be too high, as lines without a drawable glyph get no rectangle, but it
        // just sizes the reserves; quadCount sizes the vertex image and must fit.
        if (e->enabled)
            pickLines += e->lines.size();
        for (const TextLine& line : e->lines)
            for (const GlyphQuad& q : line.glyphs)
                quadCount += drawable(q.glyph) ? 1 : 0;
    }

    auto pickPositions = std::make_shared<Vector3Array>();
    auto pickIndices = std::make_shared<IndexArray>();
    pickPositions->reserve(4 * pickLines);
    pickIndices->reserve(6 * pickLines);
    pickTable.clear();
    for (const auto& e : copy) {
        if (!e->visible || !e->enabled)
            continue;
        // Added before the element's own indices, so first is where they begin, six per line.
        // Elements with two drawable lines, none and one get first = 0, 12 and 12, and the mesh
        // ends at 18 indices. The entries stay sorted by first, which the binary search in
        // elementsForPickIndices relies on.
        pickTable.push_back({static_cast<int32_t>(pickIndices->size()), e});
        for (const TextLine& line : e->lines) {
            float left = std::numeric_limits<float>::max(), right = std::numeric_limits<float>::lowest();
            float bottom = left, top = right;
            bool any = false;
            for (const GlyphQuad& q : line.glyphs) {
                if (!drawable(q.glyph))
                    continue;
                any = true;
                // Mirrored quads run right to left or top to bottom.
                left = std::min(std::min(left, q.x0), q.x1);
                right = std::max(std::max(right, q.x0), q.x1);
                bottom = std::min(std::min(bottom, q.bottom), q.top);
                top = std::max(std::max(top, q.bottom), q.top);
            }
            if (!any)
                continue;
            // Index of the rectangle's first corner, taken before the four are pushed. The second
            // rectangle has k = 4 and the triangles 4, 5, 6 and 4, 6, 7.
            const auto k = static_cast<int32_t>(pickPositions->size());
            for (int32_t i : {0, 1, 2, 0, 2, 3})
                pickIndices->push_back(k + i);
            const Placement place(*e);
            pickPositions->push_back(place(left, bottom));
            pickPositions->push_back(place(right, bottom));
            pickPositions->push_back(place(right, top));
            pickPositions->push_back(place(left, top));
        }
    }

    const bool tinted = hovered || marked;
    // The movable takes one datablock, so the first element decides the space and the first one
    // with a font decides the font. Elements of a batch are expected to share both.
    const int space = copy.empty() ? 1 : copy.front()->spaceMode;
    Font* font = nullptr;
    for (const auto& e : copy)
        if ((font = e->font))
            break;
    writeQuads(textMovable, quadCount, font ? font->getDatablock(space) : nullptr, space == 0,
               [&](QuadImageWriter& w, Extent& extent) {
                   for (const auto& e : copy) {
                       if (!e->visible)
                           continue;
                       const Placement place(*e);
                       for (const TextLine& line : e->lines)
                           for (const GlyphQuad& q : line.glyphs) {
                               if (!drawable(q.glyph))
                                   continue;
                               const Font::GlyphInfo& g = *q.glyph;
                               const VORN::Vector3 corners[4] = {place(q.x0, q.top), place(q.x1, q.top),
                                                                 place(q.x1, q.bottom), place(q.x0, q.bottom)};
                               const auto page = static_cast<float>(g.page);
                               const VORN::Vector3 cells[4] = {{g.uLeft, g.vTop, page},
                                                               {g.uRight, g.vTop, page},
                                                               {g.uRight, g.vBottom, page},
                                                               {g.uLeft, g.vBottom, page}};
                               writeQuad(w, extent, corners, tinted ? hoverTint(q.colour) : q.colour, cells);
                           }
                   }
               });

    // Fresh arrays replace both pointers, so a holder of the old ones keeps a matching pair. dirty
    // makes getCollisionData publish the new mesh.
    geometry->linePositions = std::move(pickPositions);
    geometry->triangleIndices = std::move(pickIndices);
    geometry->dirty = true;
}

void TextBatch::buildFrames()
{
    const std::vector<std::shared_ptr<TextElement>> copy = snapshot();
    std::vector<PlacedRect> rects;
    for (const auto& e : copy) {
        // An element being edited shows its background panel too.
        if (!e->visible || !(e->framed || e->showBackground || e->editing))
            continue;
        for (const FrameRect& r : e->collectFrameRects())
            rects.push_back({e.get(), r.left, r.top, r.right, r.bottom, r.colour});
    }
    const int space = copy.empty() ? 1 : copy.front()->spaceMode;
    GUIManager* gui = GUIManager::getSingletonPtr();
    writeRects(frameMovable, rects, gui ? gui->getFrameDatablock(space) : nullptr, space == 0);
}

void TextBatch::buildCursorRects()
{
    const std::vector<std::shared_ptr<TextElement>> copy = snapshot();
    std::vector<PlacedRect> rects;
    int space = -1;
    for (const auto& e : copy) {
        if (!e->visible || !e->editing)
            continue;
        const std::vector<CursorRect> cursor = e->collectCursorRects();
        if (cursor.empty())
            continue;
        // The first element with a cursor or selection fixes the space. If there is none, space
        // stays -1, no datablock is asked for and the empty list clears the mesh.
        if (space < 0)
            space = e->spaceMode;
        for (const CursorRect& r : cursor)
            rects.push_back({e.get(), r.left, r.top, r.right, r.bottom, r.colour});
    }
    GUIManager* gui = GUIManager::getSingletonPtr();
    writeRects(cursorMovable, rects, gui && space >= 0 ? gui->getCartDatablock(space) : nullptr, space == 0);
}

void TextBatch::removeDuplicates()
{
    std::vector<std::shared_ptr<TextElement>> copy = snapshot();
    const size_t before = copy.size();
    for (const auto& e : copy)
        e->setAlignment(1, 1);
    rebuildDirty();

    // Sort by banded x, y, z, then text: the bands make the order a strict weak one.
    std::vector<float> xs(before), ys(before), zs(before);
    for (size_t i = 0; i < before; ++i) {
        xs[i] = copy[i]->position.x;
        ys[i] = copy[i]->position.y;
        zs[i] = copy[i]->position.z;
    }
    const std::vector<int32_t> bx = toleranceBands(xs, kDuplicateTolerance);
    const std::vector<int32_t> by = toleranceBands(ys, kDuplicateTolerance);
    const std::vector<int32_t> bz = toleranceBands(zs, kDuplicateTolerance);
    std::vector<size_t> order(before);
    std::iota(order.begin(), order.end(), size_t{0});
    // The sort is stable, so of labels that compare equal the one earliest in the list is
    // considered first.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (bx[a] != bx[b])
            return bx[a] < bx[b];
        if (by[a] != by[b])
            return by[a] < by[b];
        if (bz[a] != bz[b])
            return bz[a] < bz[b];
        return copy[a]->text < copy[b]->text;
    });

    // A label is dropped when a kept label with the same text lies within the tolerance in every
    // coordinate (also across a band border).
    const auto near = [](const VORN::Vector3& a, const VORN::Vector3& b) {
        return std::abs(a.x - b.x) <= kDuplicateTolerance && std::abs(a.y - b.y) <= kDuplicateTolerance &&
               std::abs(a.z - b.z) <= kDuplicateTolerance;
    };
    std::map<std::u16string, std::vector<VORN::Vector3>> keptByText;
    std::vector<std::shared_ptr<TextElement>> kept;
    std::set<const TextElement*> dropped;
    kept.reserve(before);
    for (size_t i : order) {
        const auto& e = copy[i];
        // Comparison is with kept places alone, so closeness does not chain: equal text at x = 0,
        // 0.004 and 0.008 keeps 0, drops 0.004 and keeps 0.008.
        auto& places = keptByText[e->text.asWStr()];
        if (std::any_of(places.begin(), places.end(), [&](const VORN::Vector3& p) { return near(p, e->position); })) {
            dropped.insert(e.get());
            continue;
        }
        places.push_back(e->position);
        kept.push_back(e);
    }

    // Takes the pointers removed from the list. copy holds them as well, so the last reference
    // held here goes when the function returns, outside the lock.
    std::vector<std::shared_ptr<TextElement>> gone;
    {
        std::lock_guard lock(mutex);
        if (elements.size() == before) {
            gone.swap(elements);
            elements = std::move(kept);
        } else {
            // Elements added meanwhile stay.
            auto keep = std::stable_partition(elements.begin(), elements.end(),
                                              [&](const auto& e) { return !dropped.count(e.get()); });
            gone.assign(keep, elements.end());
            elements.erase(keep, elements.end());
        }
        layoutDirty = true;
        meshDirty = true;
    }
}

// ---- picking -----------------------------------------------------------------------------------

VORN::Ray TextBatch::toLocalRay(const VORN::Ray& ray) const
{
    if (!node)
        return ray;
    const VORN::Quaternion inverse = node->_getDerivedOrientation().Inverse();
    const VORN::Vector3 scale = node->_getDerivedScale();
    // Undoes the node's transform in reverse: position, rotation, then scale. With the node at
    // (10, 0, 0), scale 2 and no rotation, the origin (14, 0, 0) becomes (2, 0, 0).
    const VORN::Vector3 origin = (inverse * (ray.getOrigin() - node->_getDerivedPosition())) / scale;
    return VORN::Ray(origin, inverse * ray.getDirection());
}

std::shared_ptr<CollisionData3> TextBatch::getCollisionData()
{
    if (!collisionEnabled || !pickable || !geometry || !node || !textMovable)
        return nullptr;
    const VORN::Aabb world = textMovable->getWorldAabbUpdated();
    if (world.isNull() || world.isInfinite() || world == VORN::Aabb::BOX_ZERO)
        return nullptr;
    // Made once and reused; its link back is weak because the batch owns the data. Bounds and mask
    // are refreshed on each successful call, the mesh only after a new build.
    if (!collisionData) {
        collisionData = makeCollisionData();
        collisionData->ownerBatch = weak_from_this();
    }
    CollisionData3& r = *collisionData;
    r.flags = -1;
    r.queryMask = textMovable->getVisibilityFlags();
    r.bounds = world;
    r.sceneNode = node;
    if (geometry->dirty) {
        r.publishMesh(*geometry);
        geometry->dirty = false;
    }
    return collisionData;
}

std::vector<std::shared_ptr<TextElement>> TextBatch::elementsForPickIndices(const std::vector<int32_t>& indices) const
{
    std::map<const TextElement*, std::shared_ptr<TextElement>> found;
    for (int32_t p : indices) {
        // Finds the first entry that begins after p, so the one before it holds p. With first
        // values 0, 12, 12, index 5 gives the first element and index 12 the third, never the
        // empty second. The indices must come from the mesh built with this table.
        auto above = std::upper_bound(pickTable.begin(), pickTable.end(), p,
                                      [](int32_t v, const PickEntry& e) { return v < e.first; });
        if (above == pickTable.begin())
            continue;
        // Elements gone since the build fail the lock and are left out. The map keeps one pointer
        // however many indices hit an element.
        if (auto e = std::prev(above)->element.lock())
            found.emplace(e.get(), std::move(e));
    }
    std::vector<std::shared_ptr<TextElement>> out;
    out.reserve(found.size());
    for (auto& [address, e] : found)
        out.push_back(std::move(e));
    return out;
}

// ---- record ------------------------------------------------------------------------------------

void TextBatch::load(Loader& loader, int32_t fileVersion)
{
    LoadableIDObject::load(loader, fileVersion);
    loadTransform(loader);
    // Read into locals, so a record that ends early throws before pickable and layerIndex change.
    // The order of reads has to match save.
    bool pick = true;
    int32_t layer = 0, count = 0;
    loader.readBoolOrThrow(pick).readIntOrThrow(layer);
    // Every element record takes well over one byte.
    loader.readCountOrThrow(count, 2);
    pickable = pick;
    setLayerIndex(layer);
    for (int32_t i = 0; i < count; ++i)
        addText()->load(loader, fileVersion);
}

void TextBatch::save(ArchiveWriter& writer) const
{
    LoadableIDObject::save(writer);
    saveTransform(writer);
    writer.writeBool(pickable);
    writer.writeInt(layerIndex);
    // Count and records come from the same copy, so they agree even if another thread adds an
    // element during the save.
    const std::vector<std::shared_ptr<TextElement>> copy = snapshot();
    writer.writeInt(static_cast<int32_t>(copy.size()));
    for (const auto& e : copy)
        e->save(writer);
}

}  // namespace zel
