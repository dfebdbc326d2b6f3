// State operations of model objects: display, layer, options, colours, highlight, ghost,
// removed, marked and locked state, transforms, mirror and copy.
#include <algorithm>
#include <atomic>
#include <mutex>

#include "foundation/Settings.h"
#include "model/BaseObject.h"
#include "model/BaseObjectServices.h"
#include "model/ObjectLists.h"
#include "render/CollisionData3.h"
#include "render/RenderManager.h"
#include "render/SceneNodePool.h"
#include "vorn/core/Math.h"
#include "vorn/core/Matrix3.h"
#include "vorn/core/Plane.h"
#include "vorn/core/SceneManager.h"
#include "vorn/core/SceneNode.h"

namespace zel {

namespace {

// Read with relaxed order by useLowShaderForRebar, since no other data is published through it;
// setUseLowShaderForRebar writes it.
std::atomic<bool> lowShaderForRebar{false};

template <class F>
void forEachChildLocked(const BaseObject& o, F&& f)
{
    // The lock stays held while f runs, so a recursive walk holds the childLock of each level on
    // its path, taken from parent to child. A callback that locked a parent after its child would
    // reverse that order and could deadlock with such a walk.
    std::lock_guard<VORN::LightweightMutex> lock(o.childLock);
    for (const auto& child : o.children)
        f(*child);
}

// The custom colours' own parts of their setters: the field, then a marked object's children
// through their setters; the object's own colour update is the caller's.
void storeCustomColour(BaseObject& o, const Colour3& colour)
{
    o.customColour = colour;
    if (o.isMarked())
        forEachChildLocked(o, [&](BaseObject& c) { c.setCustomColour(colour); });
}

void storeSecondCustomColour(BaseObject& o, const Colour3& colour)
{
    o.secondCustomColour = colour;
    if (o.isMarked())
        forEachChildLocked(o, [&](BaseObject& c) { c.setSecondCustomColour(colour); });
}

}  // namespace

// ---- Display and visibility ---------------------------------------------------------------------

void BaseObject::setVisible(bool value)
{
    // Changes this object's own bit and leaves the children's bits alone; isShownInHierarchy
    // combines them along the owners.
    displayFlags = value ? (displayFlags | kVisible) : (displayFlags & ~kVisible);
    updateVisibility();
}

// Clears the bit in the whole subtree, so a later setVisible(true) on the top object does not
// bring the descendants back: each one needs its own bit set again.
void BaseObject::hideRecursive()
{
    setVisible(false);
    forEachChildLocked(*this, [](BaseObject& c) { c.hideRecursive(); });
}

void BaseObject::setDrawable(bool value)
{
    displayFlags = value ? (displayFlags | kDrawable) : (displayFlags & ~kDrawable);
    updateVisibility();
}

void BaseObject::setShowHighlightLines(bool value)
{
    displayFlags = value ? (displayFlags | kShowHighlightLines) : (displayFlags & ~kShowHighlightLines);
    updateVisibility();
    // Children take the value through this same setter, so it travels down as long as the objects
    // are marked. An unmarked child still takes the value but does not pass it on.
    if (isMarked())
        forEachChildLocked(*this, [&](BaseObject& c) { c.setShowHighlightLines(value); });
}

void BaseObject::setSeeThroughFacesRecursive(bool value)
{
    displayFlags = value ? (displayFlags | kSeeThroughFaces) : (displayFlags & ~kSeeThroughFaces);
    updateMaterials();
    forEachChildLocked(*this, [&](BaseObject& c) { c.setSeeThroughFacesRecursive(value); });
}

void BaseObject::clearColourOverrideRecursive()
{
    displayFlags &= ~kColourOverride;
    updateColours();
    forEachChildLocked(*this, [](BaseObject& c) { c.clearColourOverrideRecursive(); });
}

// An object is shown when its own bit and those of its owners up to the top are set. An object
// without a living owner counts as the top and answers from its own bit.
bool BaseObject::isShownInHierarchy() const
{
    if (!(displayFlags & kVisible))
        return false;
    auto o = owner.lock();
    return !o || o->isShownInHierarchy();
}

void BaseObject::setLayerIndex(int value)
{
    // Out-of-range values are pulled to the nearest end and not refused: 35 becomes 29 and -1
    // becomes 0.
    layerIndex = std::clamp(value, 0, 29);
    updateMaterials();
}

// ---- Options -------------------------------------------------------------------------------------

void BaseObject::setOptionBits5(bool value)
{
    // Sets or clears 0x1 and 0x4 together. Given isPickEnabled, a mask of 0x2 becomes 0x7 with
    // true, so picking then depends on the owner; with false 0x1 is gone and the object cannot be
    // picked at all.
    optionMask = value ? (optionMask | 0x5u) : (optionMask & ~0x5u);
    // A pick of the next frame already sees the change; the object's refresh may come later.
    if (collisionRecord)
        collisionRecord->flags = (collisionRecord->flags & ~0x3) | collisionPickFlags();
}

// Value 1 means pickable and not ghosted, value 2 means both 0x10 and 0x20 are set. A mask of 0x33
// gives 3, and 2 once the object is ghosted.
int32_t BaseObject::collisionPickFlags() const
{
    return ((isPickEnabled() && !isGhosted()) ? 1 : 0) + ((optionMask & 0x30) == 0x30 ? 2 : 0);
}

// Bits 0x1 and 0x2 must both be set; 0x4 then hands the final answer to the owner. So 0x3 gives
// true, 0x5 gives false, and 0x7 gives whatever the owner says, or true without an owner.
bool BaseObject::isPickEnabled() const
{
    if ((optionMask & 0x3) != 0x3)
        return false;
    if (!(optionMask & 0x4))
        return true;
    auto o = owner.lock();
    return !o || o->isPickEnabled();
}

void BaseObject::setRebarFlag10Recursive(bool value)
{
    // The object itself takes the bit whatever its type; the type test below applies to the
    // children. A child of another type ends the walk there, so nothing beneath it is reached
    // either.
    optionMask = value ? (optionMask | 0x10u) : (optionMask & ~0x10u);
    for (const auto& c : getChildren()) {
        const uint32_t t = c->getTypeFlag();
        if (t == 0x2 || t == 0x400 || t == 0x1000 || t == 0x100000)
            c->setRebarFlag10Recursive(value);
    }
}

// Leaves this object's own bit alone. A 0x2 child takes the bit with its subtree, while a 0x1000
// child is passed through unchanged and its 0x2 and 0x400000 children take it instead.
void BaseObject::setRebarFlag10OfChildren(bool value)
{
    for (const auto& c : getChildren()) {
        const uint32_t t = c->getTypeFlag();
        if (t == 0x2)
            c->setRebarFlag10Recursive(value);
        else if (t == 0x1000)
            for (const auto& g : c->getChildren())
                if (g->getTypeFlag() == 0x2 || g->getTypeFlag() == 0x400000)
                    g->setRebarFlag10Recursive(value);
    }
}

// ---- Colours ------------------------------------------------------------------------------------

void BaseObject::setCustomColour(const Colour3& colour)
{
    // The field has to be stored before updateColours, which works the colours out from the
    // object's own fields.
    storeCustomColour(*this, colour);
    updateColours();
}

void BaseObject::setSecondCustomColour(const Colour3& colour)
{
    storeSecondCustomColour(*this, colour);
    updateColours();
}

void BaseObject::setColourFlags(uint32_t flags)
{
    // Replaces the whole word, including the 0x8 that setHighlighted puts there; addColourFlags
    // and removeColourFlags leave the other bits as they are.
    colourFlags = flags;
    if (isMarked())
        forEachChildLocked(*this, [&](BaseObject& c) { c.setColourFlags(flags); });
    updateColours();
}

void BaseObject::addColourFlags(uint32_t bits, bool propagate)
{
    colourFlags |= bits;
    // Unlike setColourFlags, the walk down depends on the argument and not on the marked state,
    // and it covers the whole subtree.
    if (propagate)
        forEachChildLocked(*this, [&](BaseObject& c) { c.addColourFlags(bits, true); });
    updateColours();
}

void BaseObject::addColourFlagsAndCustomColours(uint32_t bits, const Colour3& second, const Colour3& custom)
{
    // The colours of this object's renderables follow from its own fields alone, so the
    // updates between the three writes are each overwritten by the last.
    colourFlags |= bits;
    // The bits stay on this object. The two colours also go to the children if this object is
    // marked, through setters that update the children's colours themselves.
    storeSecondCustomColour(*this, second);
    storeCustomColour(*this, custom);
    updateColours();
}

void BaseObject::setColourFlagsAndCustomColour(uint32_t flags, const Colour3& colour)
{
    // The children take both values as the two setters give them; this object's colours follow
    // from its own fields alone, so one update at the end leaves what the second update left.
    colourFlags = flags;
    if (isMarked())
        forEachChildLocked(*this, [&](BaseObject& c) { c.setColourFlags(flags); });
    // The flags reach the children before the colour does. Each child setter ends in its own
    // colour update, so the children finish with both values applied.
    storeCustomColour(*this, colour);
    updateColours();
}

void BaseObject::removeColourFlags(uint32_t bits, bool propagate)
{
    colourFlags &= ~bits;
    if (propagate)
        forEachChildLocked(*this, [&](BaseObject& c) { c.removeColourFlags(bits, true); });
    updateColours();
}

// ---- State bits ----------------------------------------------------------------------------------

void BaseObject::setMarkedRecursive(bool value, bool recursive)
{
    // Writes the bit and refreshes nothing; setMarkedAndRefresh adds the refresh. Many setters
    // here read this bit to decide whether a change goes on to the children, so it must be right
    // before they are called.
    stateFlags = value ? (stateFlags | kMarked) : (stateFlags & ~kMarked);
    if (recursive)
        forEachChildLocked(*this, [&](BaseObject& c) { c.setMarkedRecursive(value, recursive); });
}

void BaseObject::setMarkedAndRefresh(bool value)
{
    // The value doubles as the recursive argument: marking reaches the whole subtree, while
    // unmarking clears this object alone and leaves its descendants marked.
    setMarkedRecursive(value, value);
    updateQueryFlags(true);
    if (displayMode == 0)
        updateMaterials();
}

void BaseObject::setHighlighted(bool value)
{
    const uint32_t next = value ? (stateFlags | kHighlighted) : (stateFlags & ~kHighlighted);
    // An unchanged state stops here, which spares the colour and material updates of the subtree.
    if (next == stateFlags)
        return;
    stateFlags = next;
    // The highlight has two parts: kHighlighted on this object and colour bit 0x8, which a marked
    // object also hands to its whole subtree. The descendants' own kHighlighted bits stay
    // untouched; isHighlightedInHierarchy finds the state through the owners.
    if (value) {
        colourFlags |= 0x8;
        updateColours();
        if (isMarked())
            forEachChildLocked(*this, [](BaseObject& c) { c.addColourFlags(0x8, true); });
    } else {
        colourFlags &= ~0x8u;
        updateColours();
        if (isMarked())
            forEachChildLocked(*this, [](BaseObject& c) { c.removeColourFlags(0x8, true); });
    }
    // Descendants answer isHighlightedInHierarchy from this object's bit, so their materials are
    // refreshed along with its own, even if it is unmarked and their colour flags did not change.
    updateMaterialsRecursive();
}

bool BaseObject::isHighlightedInHierarchy() const
{
    if (stateFlags & kHighlighted)
        return true;
    auto o = owner.lock();
    return o && o->isHighlightedInHierarchy();
}

bool BaseObject::isFlag400InHierarchy() const
{
    if (stateFlags & kFlag400)
        return true;
    auto o = owner.lock();
    return o && o->isFlag400InHierarchy();
}

void BaseObject::setGhosted(bool value, bool recursive)
{
    applyGhosted(value, recursive);
    // Visibility reads the flags of the owners too, and it walks the whole subtree by itself:
    // one walk after every flag is set (one per level made it quadratic in the depth).
    updateVisibility();
}

// Does the work of setGhosted except the visibility update, which the caller runs once at the end.
// The state bit goes first because the pick flags are worked out from the ghosted state: ghosting
// takes the value 1 out of them.
void BaseObject::applyGhosted(bool value, bool recursive)
{
    stateFlags = value ? (stateFlags | kGhosted) : (stateFlags & ~kGhosted);
    if (collisionRecord)
        collisionRecord->flags = collisionPickFlags();
    updateColours();
    updateMaterials();
    if (recursive)
        forEachChildLocked(*this, [&](BaseObject& c) { c.applyGhosted(value, true); });
}

void BaseObject::setRemoved(bool value, bool tellLink, bool record)
{
    // Compares this object's own bit and not isRemoved, which also asks the owners. An object
    // below a removed owner can therefore still have its own bit changed.
    if (((stateFlags & kRemoved) != 0) == value)
        return;
    stateFlags = value ? (stateFlags | kRemoved) : (stateFlags & ~kRemoved);
    // The linked result is told only on request, and a link that has expired is skipped.
    if (tellLink)
        if (auto result = searchResult.lock())
            baseObjectServices().setResultHidden(*result, value);
    updateVisibility();
    // The early return above guarantees that the state really changed, so !value is the state
    // before the call.
    if (record)
        notifyRemovedChanged(this, !value);
}

// Removing an owner removes its subtree in effect without writing the descendants' bits, so
// restoring the owner brings back those that were not removed on their own.
bool BaseObject::isRemoved() const
{
    if (stateFlags & kRemoved)
        return true;
    auto o = owner.lock();
    return o && o->isRemoved();
}

// The bit written is kLocked, the one isLockedInHierarchy reads. There is no test for an unchanged
// value, so a linked result is told on each call.
void BaseObject::setFlag10000Recursive(bool value, bool recursive)
{
    stateFlags = value ? (stateFlags | kLocked) : (stateFlags & ~kLocked);
    if (auto result = searchResult.lock())
        baseObjectServices().setResultLocked(*result, value);
    updateColours();
    if (recursive)
        forEachChildLocked(*this, [&](BaseObject& c) { c.setFlag10000Recursive(value, true); });
}

void BaseObject::setLockedIfComponent(bool value, bool recursive)
{
    // The type test covers this object alone. Once it passes, setFlag10000Recursive goes down
    // through children of other types as well.
    switch (getTypeFlag()) {
    case 0x40: case 0x100: case 0x200: case 0x2000: case 0x4000: case 0x8000: case 0x80000:
        setFlag10000Recursive(value, recursive);
        break;
    default:
        break;
    }
}

bool BaseObject::isLockedInHierarchy() const
{
    if (stateFlags & kLocked)
        return true;
    auto o = owner.lock();
    return o && o->isLockedInHierarchy();
}

// Climbs while both the object and its owner are marked and the owner still lists it as a child;
// type 0x4 does not climb. A marked part in a marked group on an unmarked floor gives the group.
// The object must be held by a shared_ptr, because shared_from_this is used.
std::shared_ptr<BaseObject> BaseObject::getSelectionTarget()
{
    if (isMarked() && getTypeFlag() != 0x4) {
        if (auto o = owner.lock())
            if (o->isMarked() && o->hasChild(this))
                return o->getSelectionTarget();
    }
    return shared_from_this();
}

// ---- Transforms -----------------------------------------------------------------------------------

void BaseObject::setPosition(const VORN::Vector3& position, bool moveLink, bool notify)
{
    const VORN::Vector3 old = MultiThreadSceneNodePack::getPosition();
    // The comparison is exact, so the smallest difference counts as a move. An equal position
    // returns before the link or any listener hears of it.
    if (position.x == old.x && position.y == old.y && position.z == old.z)
        return;
    if (moveLink) {
        if (auto result = searchResult.lock()) {
            // The difference is in the owner's frame, while the linked result takes it turned by
            // the owner's world orientation. With an owner turned 90 degrees about Y, (1, 0, 0)
            // becomes (0, 0, -1). Without an owner that has a node it is passed on as it stands.
            VORN::Vector3 delta = position - old;
            if (auto o = owner.lock(); o && o->sceneNode()) {
                VORN::Vector3 ownerPosition, ownerScale;
                VORN::Quaternion ownerOrientation;
                o->worldTransform(ownerPosition, ownerOrientation, ownerScale);
                delta = ownerOrientation * delta;
            }
            baseObjectServices().moveResult(*result, delta, this);
        }
    }
    MultiThreadSceneNodePack::setPosition(position);
    if (notify)
        notifyPositionChanged(this, old);
}

void BaseObject::setOrientation(const VORN::Quaternion& orientation, bool notify)
{
    const VORN::Quaternion old = MultiThreadSceneNodePack::getOrientation();
    // Compares the four components exactly, so q and -q count as different although they describe
    // the same rotation.
    if (orientation.w == old.w && orientation.x == old.x && orientation.y == old.y && orientation.z == old.z)
        return;
    MultiThreadSceneNodePack::setOrientation(orientation);
    if (notify)
        notifyTransformChanged(this, old);
}

void BaseObject::rotateAbout(const VORN::Vector3& centre, const VORN::Quaternion& rotation, bool moveLink,
                             bool notify)
{
    const VORN::Vector3 oldPosition = MultiThreadSceneNodePack::getPosition();
    const VORN::Quaternion oldOrientation = MultiThreadSceneNodePack::getOrientation();
    VORN::Vector3 p = oldPosition;
    VORN::Quaternion q = oldOrientation;
    // Works in three steps: lift position and orientation through the owners into the topmost
    // frame, rotate there about the centre, then come back down to the local frame. The owners'
    // scales take no part. The chain runs from the nearest owner to the topmost.
    std::vector<std::shared_ptr<BaseObject>> chain;
    for (auto o = owner.lock(); o; o = o->owner.lock())
        chain.push_back(o);
    for (const auto& o : chain) {
        const VORN::Quaternion oq = o->MultiThreadSceneNodePack::getOrientation();
        p = o->MultiThreadSceneNodePack::getPosition() + oq * p;
        q = oq * q;
    }
    // The centre is moved to the origin for the turn and back afterwards. With centre (2, 0, 0), a
    // point at (3, 0, 0) and 90 degrees about Y, the offset (1, 0, 0) turns into (0, 0, -1) and
    // the result is (2, 0, -1).
    p = rotation * (p - centre) + centre;
    q = rotation * q;
    // Goes in reverse, because the outermost transform was applied last and has to be undone
    // first.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const VORN::Quaternion inv = (*it)->MultiThreadSceneNodePack::getOrientation().Inverse();
        p = inv * (p - (*it)->MultiThreadSceneNodePack::getPosition());
        q = inv * q;
    }
    // The link and the listeners are left out here. rotateResult below handles the link in one go,
    // and moving it here too would shift it twice; the listeners hear once both new values are
    // stored.
    setPosition(p, false, false);
    setOrientation(q, false);
    if (moveLink)
        if (auto result = searchResult.lock())
            baseObjectServices().rotateResult(*result, centre, rotation, this);
    if (notify) {
        notifyPositionChanged(this, oldPosition);
        notifyTransformChanged(this, oldOrientation);
    }
}

VORN::Vector3 BaseObject::getWorldXAxis() const
{
    // Combines this orientation with that of the direct owner and looks no further up, so the
    // result is a world direction as long as the owners above that one are unrotated.
    VORN::Quaternion q = MultiThreadSceneNodePack::getOrientation();
    if (auto o = owner.lock())
        q = o->MultiThreadSceneNodePack::getOrientation() * q;
    return q * VORN::Vector3::UNIT_X;
}

VORN::Vector3 BaseObject::getWorldZAxis() const
{
    VORN::Quaternion q = MultiThreadSceneNodePack::getOrientation();
    if (auto o = owner.lock())
        q = o->MultiThreadSceneNodePack::getOrientation() * q;
    return q * VORN::Vector3::UNIT_Z;
}

void BaseObject::worldTransform(VORN::Vector3& position, VORN::Quaternion& orientation, VORN::Vector3& scale) const
{
    if (node && !onApplicationThread()) {
        // Drawing and build tasks read transforms of nodes they share (a floor's, the static
        // root) at once: the chain is composed here without storing it in the nodes, whose
        // cached values belong to the application thread's frames. The result is the same.
        node->_computeDerivedTransform(position, orientation, scale);
        return;
    }
    // On the application thread the derived values are brought up to date and kept in the node,
    // which the branch above avoids.
    if (node) {
        position = node->_getDerivedPositionUpdated();
        orientation = node->_getDerivedOrientationUpdated();
        scale = node->_getDerivedScaleUpdated();
        return;
    }
    // Without a node the local matrices are multiplied instead. The bool of composedWorldMatrix
    // needs no test, as it is false only for an object with a node. Note that decomposition takes
    // scale before orientation.
    VORN::Matrix4 m;
    composedWorldMatrix(m);
    m.decomposition(position, scale, orientation);
}

bool BaseObject::composedWorldMatrix(VORN::Matrix4& m) const
{
    // With a node, m stays untouched and false tells the caller to ask the node.
    if (node)
        return false;
    // Owners multiply from the left, so a point goes through the local matrix first and the
    // topmost one last.
    m = getLocalMatrix();
    for (auto o = owner.lock(); o; o = o->owner.lock())
        m = o->getLocalMatrix() * m;
    return true;
}

VORN::Aabb BaseObject::getWorldBounds(bool shownOnly, uint32_t typeMask) const
{
    // Starts from the null box, which stands for no extent, and not from a box at the origin,
    // which would pull the origin into the bounds.
    VORN::Aabb bounds = VORN::Aabb::BOX_NULL;
    accumulateWorldBounds(*this, bounds, shownOnly, typeMask);
    return bounds;
}

bool BaseObject::mirror(const VORN::Plane& plane)
{
    auto o = owner.lock();
    if (!o || !mirrorGeometry() || !node || !o->sceneNode())
        return false;
    const VORN::Matrix4 m = VORN::Math::buildReflectionMatrix(plane);
    const VORN::Vector3 p = node->_getDerivedPositionUpdated();
    // A reflection flips handedness and no quaternion can hold that, so the orientation is rebuilt
    // from the mirrored X axis and the upright Y. For the plane x = 0, an object at (3, 0, 0)
    // facing (1, 0, 0) goes to (-3, 0, 0) with X (-1, 0, 0) and Z (0, 0, -1): half a turn about Y.
    const VORN::Vector3 x = node->_getDerivedOrientationUpdated() * VORN::Vector3::UNIT_X;
    const VORN::Vector3 p2 = m * p;
    // Taking the difference of two mirrored points drops the plane's offset and leaves a pure
    // direction.
    const VORN::Vector3 x2 = m * (p + x) - p2;
    const VORN::Vector3 y = VORN::Vector3::UNIT_Y;
    VORN::Quaternion world;
    world.FromAxes(x2, y, x2.crossProduct(y));
    VORN::SceneNode* on = o->sceneNode();
    const VORN::Quaternion ownerQ = on->_getDerivedOrientationUpdated();
    const VORN::Vector3 ownerP = on->_getDerivedPositionUpdated();
    const VORN::Vector3 ownerS = on->_getDerivedScaleUpdated();
    const VORN::Quaternion inv = ownerQ.Inverse();
    const VORN::Vector3 local = inv * ((p2 - ownerP) / ownerS);
    // The link is not moved here, since mirrorResult below gives the linked result the whole
    // reflection.
    setPosition(local, false, false);
    setOrientationAndNotify(inv * world);
    if (auto result = searchResult.lock())
        baseObjectServices().mirrorResult(*result, m);
    return true;
}

// The search begins with the object itself. The returned pointer carries no ownership, so it is
// valid only while something else keeps that object alive.
BaseObject* BaseObject::findFloorLayer()
{
    if (getTypeFlag() == 0x10)
        return this;
    for (auto o = owner.lock(); o; o = o->owner.lock())
        if (o->getTypeFlag() == 0x10)
            return o.get();
    return nullptr;
}

void BaseObject::copyFrom(BaseObject& source)
{
    auto ownOwner = owner.lock();
    auto sourceOwner = source.owner.lock();
    // Both objects must be attached to living owners that list them as children; otherwise nothing
    // is copied.
    if (!ownOwner || !sourceOwner || !ownOwner->hasChild(this) || !sourceOwner->hasChild(&source))
        return;
    layerIndex = source.layerIndex;
    displayMode = source.displayMode;
    lineStyle = source.lineStyle;
    displayFlags = source.displayFlags;
    colourFlags = source.colourFlags;
    stateFlags = source.stateFlags;
    queryMask = source.queryMask;
    baseQueryMask = source.baseQueryMask;
    collisionEnabled = source.collisionEnabled;
    customColour = source.customColour;
    secondCustomColour = source.secondCustomColour;
    optionMask = source.optionMask;
    layerColours = source.layerColours;
    localBounds = source.localBounds;
    fromDrawing = source.fromDrawing;
    spareFlag = source.spareFlag;
    labelDirty = 0;
    // The number is not taken over: the copy starts at -1. A source without a name leaves this
    // object's verbatimName as it was.
    number = -1;
    name = source.name;
    if (!name.empty())
        verbatimName = source.verbatimName;
    setPosition(source.MultiThreadSceneNodePack::getPosition(), false, false);
    setScaleIfChanged(source.getScale());
    setOrientationAndNotify(source.MultiThreadSceneNodePack::getOrientation());
    {
        std::lock_guard<VORN::LightweightMutex> lock(childLock);
        auto result = source.searchResult.lock();
        // The linked result is duplicated only when both objects sit directly under a 0x10 owner,
        // and the link is made only if a copy comes back.
        if (result && sourceOwner->getTypeFlag() == 0x10 && ownOwner->getTypeFlag() == 0x10)
            if (auto copy = baseObjectServices().copyResultOnto(*ownOwner, *result))
                linkReference(copy);
    }
    // The fields above were written directly, past the setters and their updates, so the render
    // data is marked dirty here. A node's manager is told as well.
    markRenderDataDirty();
    if (node)
        node->getCreator()->notifyStaticDirty(node);
    requestRedraw();
}

void BaseObject::mergeReferenceGraph(const std::shared_ptr<StrReferenceGraph>& graph)
{
    if (!graph)
        return;
    BaseObjectServices& services = baseObjectServices();
    // The first graph is adopted as it is and stays shared with the caller, so later merges write
    // into that same graph. In both cases the objects of the incoming graph become children of
    // this one.
    if (referenceGraph)
        services.mergeReferenceGraph(*referenceGraph, *graph);
    else
        referenceGraph = graph;
    services.forEachReferenceObject(*graph, [this](const std::shared_ptr<BaseObject>& o) { addChild(o); });
}

// ---- Low-shader switch -------------------------------------------------------------------------------

bool BaseObject::useLowShaderForRebar() { return lowShaderForRebar.load(std::memory_order_relaxed); }

void BaseObject::setUseLowShaderForRebar(bool value)
{
    if (lowShaderForRebar.load() == value)
        return;
    // The new value is stored before the objects are marked, so that a rebuild started by the
    // marking already reads it.
    lowShaderForRebar.store(value);
    setGlobalSettingValue("UseLowSaderForRb", value ? "1" : "0");
    ObjectLists& l = ObjectLists::get();
    // Both list locks are held for the whole walk, the lists' lock first and the shards' lock
    // second; only objects of type 0x1 and 0x2 are marked.
    ObjectListsLock guard(l);
    ObjectListsShardsLock shardsGuard(l);
    l.forEachObject([](BaseObject* o) {
        const uint32_t t = o->getTypeFlag();
        if (t == 0x1 || t == 0x2)
            o->markRenderDataDirty();
    });
}

}  // namespace zel
