// Display of a stair flight: besides the base's main (line) and overlay (face) pairs the flight
// shows its grooved solid and its railing items through four extra pairs that follow the base's
// renderables in visibility, layer bits, datablocks and colours. The object manager's display
// bits pick the plain or the grooved model (0x800) and add the railing items (0x1000).
#include "stair/subStairStair.h"

#include "geometry/MoveableMesh.h"
#include "rebar/RebarBatch.h"
#include "render/DynamicRenderable.h"
#include "render/overlay/TextBatch.h"
#include "vorn/core/SceneManager.h"
#include "vorn/core/SceneNode.h"
#include "vorn/core/VisibilityFlags.h"

namespace zel {

namespace {

// Bits outside this mask are kept as they are by setUserBits and masked out by userBits, so
// writing a layer mask can't disturb the other flags held in the same word.
constexpr uint32_t kUserBits = VORN::VisibilityFlags::RESERVED_VISIBILITY_FLAGS;

// Accepts null, so callers can pass extra renderables that have not been created yet.
void setUserBits(DynamicRenderable* r, uint32_t value)
{
    if (r)
        r->setVisibilityFlags((r->getVisibilityFlags() & ~kUserBits) | (value & kUserBits));
}

uint32_t userBits(const DynamicRenderable* r) { return r ? r->getVisibilityFlags() & kUserBits : 0; }

bool isMainPair(int pair) { return pair == subStairStair::GroovedMain || pair == subStairStair::StepHoleMain; }

// The node must not be null: its creator supplies the manager that allocates the renderable.
DynamicRenderable* makeRenderable(VORN::SceneNode* node, uint8_t queue)
{
    VORN::SceneManager* manager = node->getCreator();
    auto* r = static_cast<DynamicRenderable*>(manager->createMovableObject(
        DynamicRenderableFactory::FACTORY_TYPE_NAME, manager->_getEntityMemoryManager(VORN::SCENE_DYNAMIC)));
    r->setRenderQueueGroup(queue);
    node->attachObject(r);
    return r;
}

// Group slots and the display bit that shows them.
struct GroupBit {
    int slot;
    uint32_t bit;
};
// Slots that share a bit switch together: 0x20 shows or hides both TPL and TPH.
// updateVisibilityMask touches just the slots listed here.
constexpr GroupBit kGroupBits[] = {
    {subStairStair::TPL, 0x20}, {subStairStair::TPH, 0x20}, {subStairStair::FTL, 0x40},
    {subStairStair::FTLT, 0x40}, {subStairStair::FTH, 0x40}, {subStairStair::ER, 0x80},
    {subStairStair::KH, 0x100},  {subStairStair::LP, 0x200}, {subStairStair::LS, 0x200},
    {subStairStair::LSS, 0x200},
};

}  // namespace

// Finds the base renderable whose state an extra one copies. Index 0 pairs with the line or face
// renderable, index 1 with its highlight or see-through partner. The result can be null, so
// callers test it.
DynamicRenderable* subStairStair::twinOf(int pair, int which) const
{
    if (isMainPair(pair))
        return which == 0 ? lineRenderable : highlightLineRenderable;
    return which == 0 ? faceRenderable : seeThroughFaceRenderable;
}

// The pair is created on the first usable mesh. Later an unusable or null mesh empties it but
// keeps the renderables for the next fill, so passing null is the way to clear a pair.
void subStairStair::fillExtraPair(int pair, const MoveableMesh* mesh, const VORN::Aabb& bounds)
{
    std::array<DynamicRenderable*, 2>& r = extraRenderables[size_t(pair)];
    const bool usable = mesh && mesh->positions && mesh->triangles && !mesh->positions->empty() &&
                        !mesh->triangles->empty();
    if (!usable) {
        for (DynamicRenderable* each : r)
            if (each)
                each->clearGeometry();
        return;
    }
    if (!r[0]) {
        // Without a node nothing is created or stored, so the pair stays absent until a later call
        // finds a node.
        if (!node)
            return;  // no scene to show it in
        const bool main = isMainPair(pair);
        // Both renderables of a main pair go to queue 9; an overlay pair is split over 0 and 5.
        // updateMaterials may later move the first of an overlay pair to its twin's queue.
        r[0] = makeRenderable(node, main ? 9 : 0);
        r[1] = makeRenderable(node, main ? 9 : 5);
    }
    if (isMainPair(pair))
        r[0]->setLines(mesh->positions, mesh->triangles, bounds);
    else
        r[0]->setTriangles(mesh->positions, mesh->polygonNormals, mesh->triangles, mesh->trianglePolygons, bounds);
    // The second renderable copies the first, so this has to follow the setLines or setTriangles
    // call above.
    r[1]->copyGeometryFrom(*r[0]);
}

void subStairStair::setCollisionMesh(const VORN::Aabb& bounds, SharedVector3Array positions, SharedIndexArray indices,
                                     SharedVector3Array colours)
{
    // The base goes first, so that its own renderables are up to date before the extra pairs copy
    // from them.
    BaseObject::setCollisionMesh(bounds, positions, indices, colours);
    if (!indices || indices->empty()) {
        fillExtraPair(GroovedMain, nullptr, bounds);
        return;
    }
    fillExtraPair(GroovedMain, detailMesh.get(), bounds);
    // The railing items have bounds of their own. The fallback to the flight's bounds goes with a
    // null mesh, which takes the clearing path in fillExtraPair.
    fillExtraPair(StepHoleMain, stepHoleMesh.get(), stepHoleMesh ? stepHoleMesh->getBounds() : bounds);
    // A pair may have just been created and does not yet match its twin, so visibility, materials
    // and colours are all applied again after the fill.
    updateVisibility();
    updateMaterials();
    updateColours();
}

void subStairStair::setCollisionMeshEx(const VORN::Aabb& bounds, SharedVector3Array positions,
                                       SharedVector3Array normals, SharedIndexArray positionIndices,
                                       SharedIndexArray normalIndices)
{
    // The normals passed in go to the base alone; the extra pairs take polygon normals from their
    // own meshes.
    BaseObject::setCollisionMeshEx(bounds, positions, normals, positionIndices, normalIndices);
    if (!positionIndices || positionIndices->empty()) {
        fillExtraPair(GroovedOverlay, nullptr, bounds);
        return;
    }
    fillExtraPair(GroovedOverlay, detailMesh.get(), bounds);
    fillExtraPair(StepHoleOverlay, stepHoleMesh.get(), stepHoleMesh ? stepHoleMesh->getBounds() : bounds);
    updateVisibility();
    updateMaterials();
    updateColours();
}

void subStairStair::updateVisibility()
{
    // Must come first: the loop below reads the visibility that the base sets on the twins.
    BaseObject::updateVisibility();
    for (int pair = 0; pair < kExtraPairCount; ++pair)
        for (int which = 0; which < 2; ++which)
            if (DynamicRenderable* r = extraRenderables[size_t(pair)][size_t(which)]) {
                const DynamicRenderable* twin = twinOf(pair, which);
                // An extra renderable without a twin is hidden.
                r->setVisible(twin && twin->getVisible());
            }
    const bool show = !isRemoved() && isShownInHierarchy();
    // labelsShown remembers the last state given to the labels, so they are switched when it
    // changes and not on each call.
    if (labels && show != labelsShown) {
        labels->setVisible(show);
        labelsShown = show;
    }
}

uint32_t subStairStair::updateMaterials()
{
    const uint32_t v = BaseObject::updateMaterials();
    for (int pair = 0; pair < kExtraPairCount; ++pair)
        for (int which = 0; which < 2; ++which) {
            DynamicRenderable* r = extraRenderables[size_t(pair)][size_t(which)];
            const DynamicRenderable* twin = twinOf(pair, which);
            if (!r || !twin)
                continue;
            setUserBits(r, userBits(twin));
            // A twin without a datablock name leaves the extra renderable with the datablock it
            // has.
            if (!twin->datablock().empty())
                r->setDatablock(twin->datablock());
            // Only the first renderable of an overlay pair follows its twin's queue; the others
            // keep the queue given at creation.
            if (!isMainPair(pair) && which == 0 && r->getRenderQueueGroup() != twin->getRenderQueueGroup())
                r->setRenderQueueGroup(twin->getRenderQueueGroup());
        }
    return v;
}

void subStairStair::updateColours()
{
    BaseObject::updateColours();
    for (int pair = 0; pair < kExtraPairCount; ++pair)
        for (int which = 0; which < 2; ++which) {
            DynamicRenderable* r = extraRenderables[size_t(pair)][size_t(which)];
            const DynamicRenderable* twin = twinOf(pair, which);
            if (r && twin)
                r->setColour(twin->colourSC(), twin->colourEC());
        }
}

uint32_t subStairStair::updateVisibilityMask(uint32_t viewMask, bool recurse)
{
    // The base runs without recursion because the group batches are updated below with the
    // caller's recurse value.
    const uint32_t m = subStairBase::updateVisibilityMask(viewMask, false);
    const uint32_t d = displayBits(viewMask);
    // Bit 0x800 moves the mask between base and grooved pairs, so they exclude each other. With d
    // = 0x410 the base pairs get m and all extra pairs 0; with d = 0x1C10 the base pairs get 0 and
    // all four extra pairs m.
    const bool overlay = d & 0x10, main = d & 0x400, grooved = d & 0x800, items = d & 0x1000;
    const uint32_t baseOverlay = overlay && !grooved ? m : 0, baseMain = main && !grooved ? m : 0;
    setUserBits(faceRenderable, baseOverlay);
    setUserBits(seeThroughFaceRenderable, baseOverlay);
    setUserBits(lineRenderable, baseMain);
    setUserBits(highlightLineRenderable, baseMain);
    const uint32_t pairMask[kExtraPairCount] = {
        main && grooved ? m : 0,     // grooved main
        overlay && grooved ? m : 0,  // grooved overlay
        main && items ? m : 0,       // railing items, main
        overlay && items ? m : 0,    // railing items, overlay
    };
    for (int pair = 0; pair < kExtraPairCount; ++pair)
        for (DynamicRenderable* r : extraRenderables[size_t(pair)])
            setUserBits(r, pairMask[pair]);
    for (const GroupBit& g : kGroupBits)
        if (RebarBatch* batch = group(g.slot)) {
            batch->updateVisibilityMask(viewMask, recurse);
            // The clearing comes after the batch's own update, whose result it overrides.
            if (!(d & g.bit))
                for (DynamicRenderable* r : {batch->lineRenderable, batch->highlightLineRenderable,
                                             batch->faceRenderable, batch->seeThroughFaceRenderable})
                    setUserBits(r, 0);
        }
    if (labels) {
        // Layers count from 1 and wrap at 32: layer 1 gives bit 0, layer 32 bit 31 and layer 33
        // bit 0 again. When m is 0 the labels lose their bits too.
        const uint32_t bit = m ? 1u << ((uint32_t(labels->layerIndex) - 1u) & 31u) : 0;
        for (DynamicRenderable* r : {labels->textRenderable(), labels->frameRenderable(), labels->cursorRenderable()})
            setUserBits(r, bit);
    }
    // This is the base's mask, not narrowed by the display bits.
    return m;
}

// Reads the grooved pair, not the base's faces; a pair not created yet counts as 0.
uint32_t subStairStair::getOverlayVisibilityFlags() const
{
    return userBits(extraRenderables[GroovedOverlay][0]) | userBits(extraRenderables[GroovedOverlay][1]);
}

uint32_t subStairStair::getMainVisibilityFlags() const
{
    return userBits(extraRenderables[GroovedMain][0]) | userBits(extraRenderables[GroovedMain][1]);
}

}  // namespace zel
