// Render state of model objects: the four renderables built from the meshes a member kind
// supplies, and their visibility, layer bits, query bits, datablocks, colours and queues.
#include <mutex>
#include <utility>

#include "model/BaseObject.h"
#include "model/DirtyBytesMarks.h"
#include "model/ObjectLists.h"
#include "model/ObjectManager.h"
#include "render/CollisionData3.h"
#include "model/RenderablesShown.h"
#include "render/DynamicRenderable.h"
#include "render/RenderManager.h"
#include "render/SceneNodePool.h"
#include "vorn/core/SceneManager.h"
#include "vorn/core/SceneNode.h"
#include "vorn/core/VisibilityFlags.h"

namespace zel {

namespace {

// Returns 0 when there is no manager, so every view bit tested through it reads as off:
// updateVisibilityMask then hides ghosted objects and updateColours keeps the plain face colour.
uint32_t managerViewFlags()
{
    ObjectManager* m = ObjectManager::getSingletonPtr();
    return m ? m->viewFlags : 0;
}

// 1 << (layer - 1), taken over 32 bits so that layer 0 gives bit 31 rather than shifting by -1.
uint32_t layerBit(int32_t layerIndex) { return 1u << ((static_cast<uint32_t>(layerIndex) - 1u) & 31u); }

// The node must not be null. The static_cast relies on both factory paths producing a
// DynamicRenderable, so a factory of another type must not be put behind either of them.
DynamicRenderable* makeRenderable(VORN::SceneNode* node, uint8_t queue)
{
    VORN::SceneManager* manager = node->getCreator();
    VORN::ObjectMemoryManager* memory = manager->_getEntityMemoryManager(VORN::SCENE_DYNAMIC);
    // The model scene's factory is known: no look-up by type name for each renderable.
    VORN::MovableObjectFactory* factory = manager == modelScene() ? modelRenderableFactory() : nullptr;
    auto* r = static_cast<DynamicRenderable*>(
        factory ? manager->createMovableObject(factory, memory)
                : manager->createMovableObject(DynamicRenderableFactory::FACTORY_TYPE_NAME, memory));
    r->setRenderQueueGroup(queue);
    node->attachObject(r);
    return r;
}

// The weights add up to 1, so a grey colour keeps its value: (0.5, 0.5, 0.5) gives 0.5, while pure
// red gives 0.299.
float brightness(const Colour3& c) { return 0.299f * c[0] + 0.587f * c[1] + 0.114f * c[2]; }

Colour3 lerp(const Colour3& a, const Colour3& b, float t)
{
    return {a[0] + t * (b[0] - a[0]), a[1] + t * (b[1] - a[1]), a[2] + t * (b[2] - a[2])};
}

// Scales first, then adds, without clamping: with s 0.7 and add 0.2 a channel of 1 becomes 0.9 and
// a channel of 0 becomes 0.2.
Colour3 scaled(const Colour3& a, float s, float add = 0.0f) { return {a[0] * s + add, a[1] * s + add, a[2] * s + add}; }

}  // namespace

// Only records that work is due; nothing is rebuilt until a later update such as updateAll.
void BaseObject::markRenderDataDirty()
{
    setAllDirtyBytes(dirtyFlags);
    needsRefresh = 1;
}

void BaseObject::updateAll()
{
    updateRenderData();
    updateRenderDataNow();
    for (const auto& c : getChildren())
        c->updateAll();
}

// Drops the pointers without destroying what they point to. The collision record holds its own
// pointer to the node, so it is cleared as well, before forgetNode gives up this object's.
void BaseObject::forgetSceneObjects()
{
    lineRenderable = highlightLineRenderable = faceRenderable = seeThroughFaceRenderable = nullptr;
    if (collisionRecord)
        collisionRecord->sceneNode = nullptr;
    forgetNode();
}

// Testing one pointer is enough because the pair is always created and forgotten together. Without
// a node nothing is made, so callers must test lineRenderable afterwards.
void BaseObject::createLineRenderables()
{
    if (lineRenderable || !node)
        return;
    // Group 9 is also what applyColourClassRenderQueue gives a line with no colour class, so a new
    // pair starts in the default group.
    lineRenderable = makeRenderable(node, 9);
    highlightLineRenderable = makeRenderable(node, 9);
}

// Follows the rule of the line pair: both exist or neither does, and a missing node leaves both
// null.
void BaseObject::createFaceRenderables()
{
    if (faceRenderable || !node)
        return;
    faceRenderable = makeRenderable(node, 0);
    seeThroughFaceRenderable = makeRenderable(node, 5);
}

// Takes the line geometry. The collision mesh keeps its own share of the positions and indices, so
// they remain available when there is no node to draw on. The colours go only to the renderable.
void BaseObject::setCollisionMesh(const VORN::Aabb& bounds, SharedVector3Array positions, SharedIndexArray indices,
                                  SharedVector3Array colours)
{
    if (!collisionMesh)
        collisionMesh = newGeoMeshData();
    // Stored before the parameters are moved from further down; after the move they would be
    // empty.
    collisionMesh->linePositions = positions;
    collisionMesh->lineIndices = indices;
    collisionMesh->dirty = true;
    // An empty mesh clears the geometry but keeps the renderables for the next mesh. The bounds
    // become the null box and the mesh counts as pending.
    if (!indices || indices->empty()) {
        if (lineRenderable) {
            lineRenderable->clearGeometry();
            highlightLineRenderable->clearGeometry();
        }
        localBounds = VORN::Aabb::BOX_NULL;
        setMeshPending(true);
        return;
    }
    setMeshPending(false);
    localBounds = bounds;
    // The qualified name runs this class's own version, whatever a derived class may override;
    // setCollisionMeshEx makes the unqualified call.
    BaseObject::attachToScene();
    createLineRenderables();
    if (!lineRenderable)
        return;  // no scene to show it in
    // The arrays are not used here after this: handed over without another count of owners.
    if (useLowShaderForRebar() && getTypeFlag() == 0x1)
        lineRenderable->setLinesLowShader(std::move(positions), std::move(indices), bounds, std::move(colours));
    else
        lineRenderable->setLines(std::move(positions), std::move(indices), bounds, std::move(colours));
    // Must follow the setLines call, since it copies what that built, and precede updateMaterials,
    // which gives a datablock only to a renderable that already has a sub-renderable.
    highlightLineRenderable->copyGeometryFrom(*lineRenderable);
    updateVisibility();
    updateMaterials();
    updateColours();
    applyColourClassRenderQueue();
}

// The triangle counterpart of setCollisionMesh. Positions and normals have separate index arrays,
// and the emptiness test looks at the position indices alone. The pending state is left as it was.
void BaseObject::setCollisionMeshEx(const VORN::Aabb& bounds, SharedVector3Array positions,
                                    SharedVector3Array normals, SharedIndexArray positionIndices,
                                    SharedIndexArray normalIndices)
{
    if (!collisionMesh)
        collisionMesh = newGeoMeshData();
    collisionMesh->dirty = true;
    collisionMesh->meshPositions = positions;
    collisionMesh->triangleIndices = positionIndices;
    collisionMesh->normals = normals;
    collisionMesh->normalIndices = normalIndices;
    if (!positionIndices || positionIndices->empty()) {
        if (faceRenderable) {
            faceRenderable->clearGeometry();
            seeThroughFaceRenderable->clearGeometry();
        }
        localBounds = VORN::Aabb::BOX_NULL;
        return;
    }
    localBounds = bounds;
    attachToScene();
    createFaceRenderables();
    if (!faceRenderable)
        return;
    faceRenderable->setTriangles(std::move(positions), std::move(normals), std::move(positionIndices),
                                 std::move(normalIndices), bounds);
    seeThroughFaceRenderable->copyGeometryFrom(*faceRenderable);
    updateVisibility();
    updateMaterials();
    updateColours();
}

// Works out what should be shown without changing anything, so that updateVisibility can apply the
// answer and visibilityIsCurrent can compare against it. A new condition belongs here, or the two
// would disagree.
RenderablesShown renderablesShown(const BaseObject& object)
{
    const uint32_t d = object.displayFlags;
    const bool visible = d & BaseObject::kVisible;
    RenderablesShown on;
    on.highlightLine = !object.isGhosted() && (d & BaseObject::kShowHighlightLines) && visible;
    // The two line renderables exclude each other. With both line flags set on a visible object,
    // the highlight lines show and the plain ones do not; if the object is ghosted, it is the
    // other way round.
    on.line = !on.highlightLine && (d & BaseObject::kShowLines) && visible;
    on.seeThroughFace = (d & BaseObject::kShowSeeThroughFaces) && visible;
    on.face = (d & BaseObject::kShowFaces) && visible;
    // A last gate over all four: an object that is not drawable, is removed or is hidden through
    // its hierarchy shows nothing, whatever its separate show flags say.
    if (!(d & BaseObject::kDrawable) || !visible || object.isRemoved() || !object.isShownInHierarchy())
        on = RenderablesShown{};
    return on;
}

// Tells whether updateVisibility could be skipped. A renderable that does not exist counts as
// matching, since there is nothing to switch.
bool visibilityIsCurrent(const BaseObject& object)
{
    if (object.queryMask != object.computeQueryFlags())
        return false;
    const RenderablesShown on = renderablesShown(object);
    const auto shows = [](const DynamicRenderable* r, bool wanted) { return !r || r->getVisible() == wanted; };
    if (!shows(object.highlightLineRenderable, on.highlightLine) || !shows(object.lineRenderable, on.line) ||
        !shows(object.seeThroughFaceRenderable, on.seeThroughFace) || !shows(object.faceRenderable, on.face))
        return false;
    std::lock_guard<VORN::LightweightMutex> lock(object.childLock);
    // The state of children is not examined here, so an object that has any is reported as not
    // current and gets the full update.
    return object.children.empty();
}

void BaseObject::updateVisibility()
{
    // Not recursive, because each child refreshes its own query flags when the loop below reaches
    // it.
    updateQueryFlags(false);
    const RenderablesShown on = renderablesShown(*this);
    if (highlightLineRenderable)
        highlightLineRenderable->setVisible(on.highlightLine);
    if (lineRenderable)
        lineRenderable->setVisible(on.line);
    if (seeThroughFaceRenderable)
        seeThroughFaceRenderable->setVisible(on.seeThroughFace);
    if (faceRenderable)
        faceRenderable->setVisible(on.face);
    requestRedraw();
    // The lock stays held through the recursion, so locks are taken from owner to child. Code
    // reached from here that locked a child first and then its owner could deadlock.
    std::lock_guard<VORN::LightweightMutex> lock(childLock);
    for (const auto& c : children)
        c->updateVisibility();
}

// Picks a datablock name for each renderable from the layer, dash style and display mode, then
// applies it. Returns the bit of the object's layer, also when there is nothing to apply it to.
uint32_t BaseObject::updateMaterials()
{
    LayerDatablocks& L = layerDatablocks(layerIndex);
    const uint32_t v = layerBit(layerIndex);
    // Objects read on a worker have no renderables yet: nothing below would be used.
    if (!highlightLineRenderable && !lineRenderable && !seeThroughFaceRenderable && !faceRenderable) {
        requestRedraw();
        return v;
    }
    const bool low = useLowShaderForRebar();
    // lineStyle packs two values: the low four bits are the colour class and the next four the
    // dash. For example 0x32 means dash 3 and colour class 2.
    const int dash = (lineStyle >> 4) & 0xF;
    // Names picked by reference: this runs for every object on every display change.
    const std::string* line = &L.names[LayerDatablocks::Shap];
    const std::string* highlight = &L.names[LayerDatablocks::Highlight];
    const std::string* face = &L.names[LayerDatablocks::Mesh];
    const std::string* trans = &L.names[LayerDatablocks::Trans];
    // Dash 0 and the values from 6 to 15 keep the layer's solid line names.
    if (dash >= 1 && dash <= 5) {
        line = &dashDatablockName(dash, false, low);
        highlight = &dashDatablockName(dash, true, low);
    }
    // Comes after the dash choice on purpose: a display mode of 1 or 2 replaces dashed names too.
    // Mode 2 changes only the lines, and the faces keep the layer's own datablocks.
    if (displayMode == 1) {
        line = &L.names[low ? LayerDatablocks::ShapStakeoutLow : LayerDatablocks::ShapStakeout];
        highlight = &L.names[low ? LayerDatablocks::HighlightStakeoutLow : LayerDatablocks::HighlightStakeout];
        face = &L.names[low ? LayerDatablocks::MeshStakeoutLow : LayerDatablocks::MeshStakeout];
        trans = &L.names[low ? LayerDatablocks::TransStakeoutLow : LayerDatablocks::TransStakeout];
    } else if (displayMode == 2) {
        line = highlight = &L.names[low ? LayerDatablocks::ControlPointLow : LayerDatablocks::ControlPoint];
    }
    bool seeThrough;
    // In mode 0 a face also turns see-through when it is highlighted, carries flag 400 or is not
    // marked. In the other modes those states have no effect, and only ghosting or the explicit
    // flag counts.
    if (displayMode == 0)
        seeThrough = isGhosted() || isHighlightedInHierarchy() || isFlag400InHierarchy() || !isMarked() ||
                     (displayFlags & kSeeThroughFaces);
    else
        seeThrough = isGhosted() || (displayFlags & kSeeThroughFaces);

    if (highlightLineRenderable) {
        // Replaces the whole mask with the layer bit, including a zero that updateVisibilityMask
        // had written, so the view mask has to be applied again afterwards for it to count.
        highlightLineRenderable->setVisibilityFlags(v);
        if (highlightLineRenderable->hasSubRenderable())
            highlightLineRenderable->setDatablock(*highlight);
    }
    if (lineRenderable) {
        lineRenderable->setVisibilityFlags(v);
        if (lineRenderable->hasSubRenderable())
            lineRenderable->setDatablock(*line);
    }
    if (seeThroughFaceRenderable) {
        seeThroughFaceRenderable->setVisibilityFlags(v);
        if (seeThroughFaceRenderable->hasSubRenderable())
            seeThroughFaceRenderable->setDatablock(*trans);
    }
    if (faceRenderable) {
        faceRenderable->setVisibilityFlags(v);
        if (faceRenderable->hasSubRenderable()) {
            // The ordinary face renderable changes datablock and queue together: group 3 when
            // see-through, group 0 when not. Setting one without the other would leave it in a
            // queue chosen for the other look.
            faceRenderable->setDatablock(seeThrough ? *trans : *face);
            faceRenderable->setRenderQueueGroup(seeThrough ? 3 : 0);
        }
    }
    requestRedraw();
    return v;
}

// Maps colour classes 1 to 5 to groups 12 to 16 and classes 6 to 11 to groups 18 to 23, leaving
// out 17. Other values use 9. For example lineStyle 0x37 has class 7 and gives group 19.
void BaseObject::applyColourClassRenderQueue()
{
    const int c = lineStyle & 0xF;
    uint8_t group = 9;
    if (c >= 1 && c <= 5)
        group = static_cast<uint8_t>(11 + c);
    else if (c >= 6 && c <= 11)
        group = static_cast<uint8_t>(12 + c);
    if (lineRenderable)
        lineRenderable->setRenderQueueGroup(group);
    if (highlightLineRenderable)
        highlightLineRenderable->setRenderQueueGroup(group);
    requestRedraw();
}

// Derives base colours from the custom or layer colours, tones them down when layerColours is 0,
// then lets one state decide the result. The highlight line renderable gets no colour here.
void BaseObject::updateColours()
{
    const LayerDatablocks& L = layerDatablocks(layerIndex);
    auto diffuse = [&](int role) {
        const auto& d = L.diffuse[static_cast<size_t>(role)];
        return Colour3{d[0], d[1], d[2]};
    };
    Colour3 lc = (colourFlags & 0x1) ? customColour : diffuse(LayerDatablocks::Shap);
    Colour3 fc = (colourFlags & 0x1) ? secondCustomColour : diffuse(LayerDatablocks::Mesh);
    Colour3 h = diffuse(LayerDatablocks::Highlight);
    // Taken from the face colour before any toning, and used for the line as well, so both fade
    // towards the same grey.
    const float b = brightness(fc);
    const Colour3 grey{b, b, b};
    // Mixes 70% grey in, then darkens bright colours and lifts dark ones. A red face (1, 0, 0) has
    // brightness 0.299, becomes about (0.51, 0.21, 0.21), and after the factor 1.3 about (0.66,
    // 0.27, 0.27).
    if (layerColours == 0) {
        lc = lerp(lc, grey, 0.7f);
        fc = lerp(fc, grey, 0.7f);
        const float s = b > 0.5f ? 0.7f : 1.3f;
        lc = scaled(lc, s);
        fc = scaled(fc, s);
        // Uses the face colour already toned above, so this line has to stay after it.
        h = lerp(fc, h, 0.85f);
    }
    std::array<float, 4> faceRGBA{fc[0], fc[1], fc[2], 1.0f};
    std::array<float, 4> lineRGBA{lc[0], lc[1], lc[2], 1.0f};
    auto setRGB = [](std::array<float, 4>& out, const Colour3& c) {
        out[0] = c[0];
        out[1] = c[1];
        out[2] = c[2];
    };
    // The first matching state wins: locked, ghosted, flag 0x8, flag 0x10, then plain. A locked
    // object that is also ghosted therefore gets the locked tint.
    if (stateFlags & kLocked) {
        const float hp = 0.6f * b;
        // A tint whose strength follows the brightness: with b at 0.5, hp is 0.3 and the tint is
        // (0.9, 0.3, 0.7).
        const Colour3 p{hp + 0.6f, hp, hp + 0.4f};
        setRGB(faceRGBA, scaled(lerp(fc, p, 0.6f), 0.7f, 0.2f));
        setRGB(lineRGBA, scaled(lerp(lc, p, 0.7f), 0.5f));
    } else if (isGhosted()) {
        setRGB(faceRGBA, scaled(lerp(fc, grey, 0.6f), 0.6f, 0.3f));
        setRGB(lineRGBA, scaled(lerp(lc, grey, 0.7f), 0.5f));
    } else if (colourFlags & 0x8) {
        // The face takes the highlight colour only while the manager's view flag 0x8 is on; the
        // line is the same colour at 80% either way.
        const Colour3 f = (managerViewFlags() & 0x8) ? h : fc;
        setRGB(faceRGBA, f);
        faceRGBA[3] = 1.0f;
        setRGB(lineRGBA, scaled(f, 0.8f));
    } else if (colourFlags & 0x10) {
        // Only the line changes in this state; the face keeps the base colour set above.
        setRGB(lineRGBA, h);
    } else {
        setRGB(lineRGBA, lc);
        if (!(colourFlags & 0x1) && layerColours == 1) {
            // Alpha becomes 0 only here, for an object in none of the states above, with no custom
            // colour and layerColours at 1. The RGB values are still filled in.
            lineRGBA[3] = 0.0f;
            faceRGBA[3] = 0.0f;
        }
    }
    const uint8_t ec = (displayFlags & kColourOverride) ? 1 : 0;
    if (lineRenderable)
        lineRenderable->setColour(lineRGBA, ec);
    if (faceRenderable)
        faceRenderable->setColour(faceRGBA, ec);
    if (seeThroughFaceRenderable)
        seeThroughFaceRenderable->setColour(faceRGBA, ec);
    requestRedraw();
}

namespace {
// The walk up the owner chain behind findQueryRoot, holding only the owner being looked at and
// the root found so far (no list of every owner: this runs several times for every object read).
const BaseObject* walkToQueryRoot(const BaseObject* start, std::shared_ptr<const BaseObject>& rootHolder)
{
    const BaseObject* root = start;
    std::shared_ptr<const BaseObject> current;
    for (const BaseObject* o = start; o;) {
        // A later hit overwrites an earlier one, so the highest flagged object on the chain wins.
        // If none is flagged, the start itself is returned and the holder stays as it was passed
        // in.
        if (o->baseQueryMask & 0x80000000u) {
            root = o;
            rootHolder = current;
        }
        // The next owner is locked before the assignment releases the current one, so o is still
        // alive while its owner link is read.
        current = o->owner.lock();
        o = current.get();
    }
    return root;
}

// The query flags of an object whose query root is `root`: the root's owner gives them
// when it is not marked.
uint32_t queryFlagsUnder(const BaseObject& object, const BaseObject& root)
{
    const BaseObject* chosen = &root;
    std::shared_ptr<BaseObject> keep = root.owner.lock();
    if (keep && !keep->isMarked())
        chosen = keep.get();
    // Bits 30 and 31 of the chosen mask are dropped, and the object's own bit 29 is kept. An
    // object with queryMask 0x20000000 under a chosen mask of 0x80000005 gets 0x20000005.
    return (object.queryMask & 0x20000000u) | (chosen->baseQueryMask & 0x3FFFFFFFu);
}

// The highest owner of `object` (itself left out) that roots queries, or null.
const BaseObject* highestRootAbove(const BaseObject& object, std::shared_ptr<const BaseObject>& holder)
{
    std::shared_ptr<const BaseObject> owner = object.owner.lock();
    if (!owner)
        return nullptr;
    const BaseObject* root = walkToQueryRoot(owner.get(), holder);
    // The walk returns its start both when that is the root and when no root exists, so the flag
    // bit tells the two apart. The walk does not hold its start either, hence the holder is set
    // here.
    if (root == owner.get()) {
        if (!(owner->baseQueryMask & 0x80000000u))
            return nullptr;
        holder = owner;
    }
    return root;
}
}  // namespace

// Returns a plain pointer, and the local holder ends with the call: the caller must itself keep
// the owner chain alive while using the result.
const BaseObject* BaseObject::findQueryRoot() const
{
    std::shared_ptr<const BaseObject> holder;
    return walkToQueryRoot(this, holder);
}

// Computes without storing, which lets visibilityIsCurrent compare the result with queryMask.
uint32_t BaseObject::computeQueryFlags() const
{
    std::shared_ptr<const BaseObject> holder;  // keeps the root alive while it is read
    return queryFlagsUnder(*this, *walkToQueryRoot(this, holder));
}

void BaseObject::updateQueryFlags(bool recurse)
{
    if (!recurse) {
        queryMask = computeQueryFlags();
        requestRedraw();
        return;
    }
    // The subtree in one pass from the top: the query root of a descendant is the highest
    // rooting object on its chain, so it is carried down instead of each object walking up.
    std::shared_ptr<const BaseObject> holder;
    // The holder keeps the root above alive for the whole descent, during which it is passed on as
    // a plain pointer.
    updateQueryFlagsBelow(highestRootAbove(*this, holder));
    requestRedraw();
}

void BaseObject::updateQueryFlagsBelow(const BaseObject* rootAbove)
{
    // A root from above takes precedence over this object's own flag, matching the upward walk,
    // where the highest one wins.
    const BaseObject* root = rootAbove ? rootAbove : ((baseQueryMask & 0x80000000u) ? this : nullptr);
    queryMask = queryFlagsUnder(*this, root ? *root : *this);
    std::lock_guard<VORN::LightweightMutex> lock(childLock);
    // Passes on null when no root has been found yet, not this object, so that a flagged
    // descendant can still become the root of its own subtree.
    for (const auto& c : children)
        c->updateQueryFlagsBelow(root);
}

// Bit 30 of baseQueryMask decides whether an object takes part; bit 29 of queryMask is what gets
// switched. Children are visited even when this object does not take part. queryFlagsUnder carries
// the bit through later recomputations.
void BaseObject::setAlwaysShownQueryBit(bool on, bool recurse)
{
    if (baseQueryMask & 0x40000000u)
        queryMask = on ? (queryMask | 0x20000000u) : (queryMask & ~0x20000000u);
    if (recurse) {
        std::lock_guard<VORN::LightweightMutex> lock(childLock);
        for (const auto& c : children)
            c->setAlwaysShownQueryBit(on, true);
    }
}

// Reads the stored queryMask, so the query flags must be up to date first. For example view mask
// 0x4 against queryMask 0x6 lets an object on layer 3 through, and its renderables get bit 0x4.
uint32_t BaseObject::updateVisibilityMask(uint32_t viewMask, bool recurse)
{
    // Bit 29 or being unmarked passes any view mask, but neither lifts the ghosted test or the
    // hierarchy and removal test that follows.
    bool visible = (!isGhosted() || (managerViewFlags() & 0x1)) &&
                   ((viewMask & queryMask) != 0 || (queryMask & 0x20000000u) || !isMarked());
    if (!isShownInHierarchy() || isRemoved())
        visible = false;
    const uint32_t value = visible ? layerBit(layerIndex) : 0;
    constexpr uint32_t user = VORN::VisibilityFlags::RESERVED_VISIBILITY_FLAGS;
    // Only the user bits are replaced; the remaining bits of each renderable's mask are kept.
    for (DynamicRenderable* r : {highlightLineRenderable, lineRenderable, seeThroughFaceRenderable, faceRenderable})
        if (r)
            r->setVisibilityFlags((r->getVisibilityFlags() & ~user) | (value & user));
    if (recurse)
        for (const auto& c : getChildren())
            c->updateVisibilityMask(viewMask, true);
    return value;
}

// Combines the face renderables only; getMainVisibilityFlags does the same for the lines. A
// renderable that does not exist adds no bits.
uint32_t BaseObject::getOverlayVisibilityFlags() const
{
    constexpr uint32_t user = VORN::VisibilityFlags::RESERVED_VISIBILITY_FLAGS;
    return (faceRenderable ? faceRenderable->getVisibilityFlags() & user : 0) |
           (seeThroughFaceRenderable ? seeThroughFaceRenderable->getVisibilityFlags() & user : 0);
}

uint32_t BaseObject::getMainVisibilityFlags() const
{
    constexpr uint32_t user = VORN::VisibilityFlags::RESERVED_VISIBILITY_FLAGS;
    return (lineRenderable ? lineRenderable->getVisibilityFlags() & user : 0) |
           (highlightLineRenderable ? highlightLineRenderable->getVisibilityFlags() & user : 0);
}

// Does nothing for the object itself at this level, only passing the call down, so without recurse
// it has no effect.
void BaseObject::updateLevelOfDetail(uint32_t viewMask, float detail, bool recurse)
{
    if (!recurse)
        return;
    std::lock_guard<VORN::LightweightMutex> lock(childLock);
    for (const auto& c : children) {
        // A second owner for the length of the call, so the child outlives it even if the list's
        // own pointer is dropped.
        std::shared_ptr<BaseObject> keep = c;
        keep->updateLevelOfDetail(viewMask, detail, recurse);
    }
}

// Overwrites the complete mask, unlike updateVisibilityMask, which preserves the bits outside the
// user range.
void BaseObject::setVisibilityFlags(uint32_t flags)
{
    for (DynamicRenderable* r : {highlightLineRenderable, lineRenderable, seeThroughFaceRenderable, faceRenderable})
        if (r)
            r->setVisibilityFlags(flags);
}

void BaseObject::updateMaterialsRecursive()
{
    updateMaterials();
    std::lock_guard<VORN::LightweightMutex> lock(childLock);
    for (const auto& c : children) {
        // Skipping a removed child skips its whole subtree. The object the call starts on is not
        // tested.
        if (c->isRemoved())
            continue;
        std::shared_ptr<BaseObject> keep = c;
        keep->updateMaterialsRecursive();
    }
}

// Does nothing once a node exists, so both mesh setters can call it each time. It links to the
// owner's node and to the children's, which lets owner and children be attached in either order.
void BaseObject::attachToScene()
{
    if (node)
        return;
    attachNode();
    if (!node)
        return;
    auto o = owner.lock();
    if (o && o->sceneNode()) {
        // A node has one parent at a time, so it is detached before it is added to the owner's
        // node.
        if (VORN::Node* parent = node->getParent())
            parent->removeChild(node);
        o->sceneNode()->addChild(node);
    }
    {
        std::lock_guard<VORN::LightweightMutex> lock(childLock);
        for (const auto& c : children) {
            VORN::SceneNode* cn = c->sceneNode();
            // Children that got a node before this object did hang elsewhere in the scene and are
            // moved under the new node here.
            if (cn && cn->getParent() != node) {
                if (VORN::Node* parent = cn->getParent())
                    parent->removeChild(cn);
                node->addChild(cn);
                cn->getCreator()->notifyStaticDirty(cn);
            }
        }
    }
    node->getCreator()->notifyStaticDirty(node);
    requestRedraw();
}

}  // namespace zel
