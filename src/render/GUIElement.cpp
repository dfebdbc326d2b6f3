/*
 * Holds the state all overlay elements share and turns it into a scene node, a frame mesh and hit
 * tests. Setters compare first, then mark the element dirty and store the value; updateTransform
 * later pushes position, orientation and scale to the node, and buildFrameMesh turns the laid-out
 * bounds into coloured quads. Visibility and its mask go to the manual objects at once. Elements
 * form a tree of plain pointers through which opacity flows from parent to child, so linking and
 * unlinking must go through addChild and removeChild. The record functions write and read the same
 * fields in the same order.
 */
#include "render/GUIElement.h"
#include "foundation/VectorRecord.h"

#include <algorithm>
#include <limits>

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "render/HlmsDR.h"
#include "render/RenderManager.h"
#include "render/SceneNodePool.h"
#include "render/overlay/OverlayElementHost.h"
#include "vorn/core/Aabb.h"
#include "vorn/core/ManualObject.h"
#include "vorn/core/Math.h"
#include "vorn/core/Matrix4.h"
#include "vorn/core/SceneManager.h"
#include "vorn/core/SceneNode.h"

namespace zel {

namespace {

// Anchor codes of the alignments: start 0, centre 1, end 2; anything else counts as start.
int alignCode(int32_t a) { return a == 1 ? 1 : (a == 2 ? 2 : 0); }

// The object is static, as is the node it hangs on, so later changes show only after the scene is
// told of them; updateTransform and finishOwnMesh do that.
VORN::ManualObject* makeOwnObject(VORN::SceneManager* scene, uint32_t mask)
{
    VORN::ManualObject* object = scene->createManualObject(VORN::SCENE_STATIC);
    object->setRenderQueueGroup(GUIElement::kRenderQueueGroup);
    object->setVisibilityFlags(mask);
    return object;
}

}  // namespace

GUIElement::GUIElement(bool ownsSceneObjectsArg)
{
    if (!ownsSceneObjectsArg)
        return;
    // Without a scene the constructor stops before ownsSceneObjects is set, so that flag says
    // whether the objects exist and not what the caller asked for. The node and object pointers
    // then stay null, which is why the other methods test them.
    VORN::SceneManager* scene = overlaySceneManager();
    if (!scene)
        return;
    ownsSceneObjects = true;
    contentObject = makeOwnObject(scene, visibilityMask);
    frameObject = makeOwnObject(scene, visibilityMask);
    // framed and showBackground both start false, so the hidden frame object agrees with what
    // showFrameObject would compute.
    frameObject->setVisible(false);
    // Model scene nodes come from the shared pool, those of another scene are created directly.
    // The destructor repeats this test to give the node back the right way, so both places must
    // change together.
    ownNode = scene == modelScene() ? acquireSceneNode() : scene->createSceneNode(VORN::SCENE_STATIC);
    if (VORN::SceneNode* root = overlayRootNode())
        root->addChild(ownNode);
    else
        scene->getRootSceneNode(VORN::SCENE_STATIC)->addChild(ownNode);
    ownNode->attachObject(contentObject);
    ownNode->attachObject(frameObject);
}

GUIElement::~GUIElement()
{
    if (ownNode) {
        // The scene is taken from the node itself, so the objects are destroyed by the manager
        // that made them even if the overlay scene has changed since.
        VORN::SceneManager* scene = ownNode->getCreator();
        // Detach first: the manual objects are destroyed next, and a pooled node must go back with
        // nothing attached.
        ownNode->detachAllObjects();
        if (contentObject)
            scene->destroyManualObject(contentObject);
        if (frameObject)
            scene->destroyManualObject(frameObject);
        if (scene == modelScene()) {
            releaseSceneNode(ownNode);
        } else {
            // A node outside the pool is taken from its parent before it is destroyed, so that the
            // parent keeps no pointer to it.
            if (VORN::Node* parent = ownNode->getParent())
                parent->removeChild(ownNode);
            scene->destroySceneNode(ownNode);
        }
        ownNode = nullptr;
        contentObject = frameObject = nullptr;
    }
    // Children and parent hold plain pointers: leave none dangling.
    for (GUIElement* child : children)
        child->parentElement = nullptr;
    // The list has to be empty before removeChild runs below: that call resets the effective
    // opacity and would pass it on to children already cut loose here.
    children.clear();
    if (parentElement)
        parentElement->removeChild(this);
}

// --- overridable operations ----------------------------------------------------------------------

void GUIElement::setTextUtf8(const char*) {}

void GUIElement::setTexture(VORN::TexturePtr texture) { texture.reset(); }

void GUIElement::updateLayout() {}

void GUIElement::updateGeometry() {}

void GUIElement::setHighlighted(bool) { highlighted = true; }

void GUIElement::onPointerPressed(const VORN::Ray&) {}

void GUIElement::onPointerDragged(const VORN::Ray&) {}

void GUIElement::setEditing(bool, bool) {}

bool GUIElement::keyPressed(const SDL_KeyboardEvent&) { return false; }

bool GUIElement::copySelection() { return false; }

bool GUIElement::cutSelection() { return false; }

bool GUIElement::paste() { return false; }

void GUIElement::markDirty(bool recursive)
{
    geometryDirty = true;
    layoutDirty = true;
    // Each child is marked through its own override, so a derived element can add to what dirty
    // means for it.
    if (recursive)
        for (GUIElement* child : children)
            child->markDirty(true);
}

void GUIElement::setVisible(bool value)
{
    if (visible == value)
        return;
    // Stored before showFrameObject, which reads the field to decide on the frame.
    visible = value;
    if (contentObject)
        contentObject->setVisible(value);
    showFrameObject();
    markDirty(false);
}

void GUIElement::setVisibilityFlags(uint32_t mask)
{
    visibilityMask = mask;
    if (contentObject)
        contentObject->setVisibilityFlags(mask);
    if (frameObject)
        frameObject->setVisibilityFlags(mask);
}

// The anchor shifts by half the content size for each step between alignment codes. With content 4
// wide and 2 high, going from left to right gives 4 * 0.5 * (2 - 0) = 4 along x, and from top to
// centre 2 * 0.5 * (0 - 1) = -1 along y. The vertical difference is reversed because the codes
// count downwards while y points up. Only the width and height enter, so a second change before
// the next layout still shifts by the right amount.
void GUIElement::setAlignment(int32_t h, int32_t v)
{
    if (bounds[0] == 0 && bounds[1] == 0 && bounds[2] == 0 && bounds[3] == 0)
        return;
    if (h == hAlign && v == vAlign)
        return;
    markDirty(false);
    const float width = bounds[2] - bounds[0];
    const float height = bounds[3] - bounds[1];
    const VORN::Vector3 offset(width * 0.5f * float(alignCode(h) - alignCode(hAlign)),
                               height * 0.5f * float(alignCode(vAlign) - alignCode(v)), 0.0f);
    // The offset is in element axes and is turned into the axes of the position, so a rotated
    // element also keeps its content in place.
    position += orientation * offset;
    hAlign = h;
    vAlign = v;
}

// --- setters ----------------------------------------------------------------------------------------

void GUIElement::setFrameWidth(float value) { assign(frameWidth, value); }
void GUIElement::setContentMargin(float value) { assign(contentMargin, value); }
void GUIElement::setFrameColour(const VORN::ColourValue& value) { assign(frameColour, value); }
void GUIElement::setBackgroundColour(const VORN::ColourValue& value) { assign(backgroundColour, value); }
void GUIElement::setTextColour(const VORN::ColourValue& value) { assign(textColour, value); }
void GUIElement::setSpaceMode(int32_t value) { assign(spaceMode, value); }
void GUIElement::setHAlign(int32_t value) { assign(hAlign, value); }
void GUIElement::setVAlign(int32_t value) { assign(vAlign, value); }
void GUIElement::setOrientation(const VORN::Quaternion& value) { assign(orientation, value); }
void GUIElement::setEnabled(bool value) { assign(enabled, value); }
void GUIElement::setKeepAspect(bool value) { assign(keepAspect, value); }
void GUIElement::setFixedAspect(float value) { assign(fixedAspect, value); }

void GUIElement::setMirror(bool x, bool y)
{
    assign(mirrorX, x);
    assign(mirrorY, y);
}

void GUIElement::setPosition(const VORN::Vector3& value)
{
    // The comparison is with the stored position, not the last one asked for, so small steps add
    // up: from 0, a move to 0.0006 is dropped, and a following move to 0.0012 is taken.
    if (position.positionEquals(value, kPositionTolerance))
        return;
    markDirty(false);
    position = value;
}

void GUIElement::setFramed(bool value)
{
    if (framed == value)
        return;
    markDirty(false);
    framed = value;
    showFrameObject();
}

void GUIElement::setShowBackground(bool value)
{
    if (showBackground == value)
        return;
    markDirty(false);
    showBackground = value;
    showFrameObject();
}

void GUIElement::setSize(float width, float height)
{
    if (requestedSize[0] == width && requestedSize[1] == height)
        return;
    markDirty(true);
    requestedSize = {width, height};
    // A child keeps its current size here and only its request changes.
    if (!parentElement)
        currentSize = requestedSize;
}

void GUIElement::setOpacity(float value)
{
    if (opacity == value)
        return;
    markDirty(false);
    opacity = value;
    setEffectiveOpacity(parentElement ? parentElement->effectiveOpacity : 1.0f);
}

void GUIElement::setEffectiveOpacity(float parentOpacity)
{
    const float value = opacity * parentOpacity;
    if (effectiveOpacity != value) {
        effectiveOpacity = value;
        markDirty(false);
    }
    for (GUIElement* child : children)
        child->setEffectiveOpacity(effectiveOpacity);
}

void GUIElement::addChild(GUIElement* child)
{
    if (!child || child == this || child->parentElement == this)
        return;
    // Leaving the old parent resets the effective opacity to that of a root element, so the new
    // parent's opacity is applied after the link is made.
    if (child->parentElement)
        child->parentElement->removeChild(child);
    child->parentElement = this;
    children.push_back(child);
    child->setEffectiveOpacity(effectiveOpacity);
    child->markDirty(true);
}

void GUIElement::removeChild(GUIElement* child)
{
    // An element that is not a child here is left untouched, its link to another parent included.
    // Null is not found either, since addChild never stores it.
    auto it = std::find(children.begin(), children.end(), child);
    if (it == children.end())
        return;
    children.erase(it);
    child->parentElement = nullptr;
    child->setEffectiveOpacity(1.0f);
    child->markDirty(true);
}

void GUIElement::showFrameObject()
{
    if (frameObject)
        frameObject->setVisible(visible && (framed || showBackground));
}

// --- transform, frame mesh, hit tests -----------------------------------------------------------------

void GUIElement::updateTransform()
{
    // Set back to one first, so a scale from a loaded record or from an earlier space mode does
    // not survive. World elements and child elements keep this unit scale.
    scale = VORN::Vector3::UNIT_SCALE;
    if (!parentElement && spaceMode == 0) {
        // A screen element's node lives in normalised device space (-1 ... 1 on both axes), so
        // one element unit is the viewport height on both axes.
        const float a = keepAspect ? overlayAspectRatio() : fixedAspect;
        // With a = 0.5625, the height over width of a 16:9 viewport, x is scaled by 1.125. That is
        // 0.5625 of the two device units across, the same length on screen as the full height.
        scale = VORN::Vector3(2.0f * a, 2.0f, 1.0f);
    }
    if (ownNode) {
        ownNode->setPosition(position);
        ownNode->setOrientation(orientation);
        ownNode->setScale(scale);
        // A static node is not updated each frame, so without this notice the new transform would
        // not reach the scene.
        ownNode->getCreator()->notifyStaticDirty(ownNode);
    }
    requestRedraw();
}

// The content rectangle grows by margin plus frame width, and the strips lie inside that outer
// edge. Bounds 0, 0, 4, 2 with both at 0.1 give an outer edge of -0.2 to 4.2 and -0.2 to 2.2, and
// a panel of -0.1 to 4.1 and -0.1 to 2.1. The side strips stop at the top and bottom ones, so
// translucent corners are not blended twice.
std::vector<FrameRect> GUIElement::collectFrameRects() const
{
    std::vector<FrameRect> rects;
    const float b = contentMargin + frameWidth;
    const float L = bounds[0] - b, T = bounds[3] + b, R = bounds[2] + b, B = bounds[1] - b;
    const float w = frameWidth;
    if (framed) {
        VORN::ColourValue c = frameColour;
        c.a *= effectiveOpacity;
        rects.push_back({L, T, R, T - w, c});
        rects.push_back({L, B + w, R, B, c});
        rects.push_back({L, T - w, L + w, B + w, c});
        rects.push_back({R - w, T - w, R, B + w, c});
    }
    if (showBackground || editing) {
        VORN::ColourValue c = backgroundColour;
        c.a *= effectiveOpacity;
        rects.push_back({L + w, T - w, R - w, B + w, c});
    }
    return rects;
}

void GUIElement::writeColouredQuads(VORN::ManualObject* object, const std::vector<FrameRect>& rects,
                                    int32_t& lastCount, HlmsDRDatablock* datablock)
{
    if (rects.empty()) {
        if (object->getNumSections() > 0)
            object->clear();
        lastCount = 0;
        return;
    }
    const auto count = static_cast<int32_t>(rects.size());
    // Updating in place needs the same number of vertices and indices as before, hence the count
    // kept by the caller between calls. Another count rebuilds the section from scratch.
    if (object->getNumSections() > 0 && count == lastCount) {
        object->beginUpdate(0);
    } else {
        lastCount = count;
        object->clear();
        object->estimateVertexCount(rects.size() * 4);
        object->estimateIndexCount(rects.size() * 6);
        object->begin("", VORN::OT_TRIANGLE_LIST);
    }
    uint32_t base = 0;
    for (const FrameRect& r : rects) {
        for (const auto& [x, y] : {std::pair{r.left, r.top}, std::pair{r.right, r.top}, std::pair{r.right, r.bottom},
                                   std::pair{r.left, r.bottom}}) {
            object->position(x, y, 0.0f);
            object->colour(r.colour);
        }
        // Each rectangle adds four corners of its own, so its indices start at four times its
        // position in the list: the third one uses 8 to 11.
        object->quad(base, base + 1, base + 2, base + 3);
        base += 4;
    }
    object->end();
    if (datablock && object->getNumSections() > 0)
        object->getSection(0)->setDatablock(datablock);
    finishOwnMesh(object);
}

void GUIElement::finishOwnMesh(VORN::ManualObject* object)
{
    if (spaceMode == 0) {
        // Screen coordinates say nothing about where the element lies in the scene, so a box from
        // the vertices could get it culled.
        object->setLocalAabb(VORN::Aabb::BOX_INFINITE);
    } else if (object->getNumSections() > 0) {
        // The corners start at opposite extremes, so the first vertex sets both and the result
        // does not depend on the origin being inside.
        VORN::Vector3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
        for (size_t s = 0; s < object->getNumSections(); ++s)
            for (const auto& v : object->getSection(s)->getVertices()) {
                lo.makeFloor(v.position);
                hi.makeCeil(v.position);
            }
        object->setLocalAabb(VORN::Aabb::newFromExtents(lo, hi));
    }
    if (ownNode)
        ownNode->getCreator()->notifyStaticAabbDirty(object);
}

void GUIElement::buildFrameMesh()
{
    if (!frameObject || !(framed || showBackground || editing))
        return;
    writeColouredQuads(frameObject, collectFrameRects(), frameRectCount, overlayFrameDatablock(spaceMode));
}

VORN::Matrix4 GUIElement::worldMatrix() const
{
    // Fetching the updated transform counts moves made since the last scene update, and since it
    // may recompute the node, the const has to be cast away.
    if (ownNode)
        return const_cast<VORN::SceneNode*>(ownNode)->_getFullTransformUpdated();
    VORN::Matrix4 own;
    own.makeTransform(position, scale, orientation);
    if (parentNode)
        return parentNode->_getFullTransformUpdated() * own;
    return own;
}

// Two points are transformed, not the direction, because the matrix also translates. The new
// direction has unit length, so distances along the result are in element units.
VORN::Ray GUIElement::toLocalRay(const VORN::Ray& worldRay) const
{
    const VORN::Matrix4 inverse = worldMatrix().inverse();
    const VORN::Vector3 origin = inverse * worldRay.getOrigin();
    const VORN::Vector3 ahead = inverse * (worldRay.getOrigin() + worldRay.getDirection());
    return VORN::Ray(origin, (ahead - origin).normalisedCopy());
}

std::pair<bool, float> GUIElement::rayHit(const VORN::Ray& worldRay, VORN::Vector3& localHit) const
{
    if (spaceMode != 1 || !enabled || !visible)
        return {false, -1.0f};
    const VORN::Ray ray = toLocalRay(worldRay);
    const float l = bounds[0], b = bounds[1], r = bounds[2], t = bounds[3];
    const VORN::Vector3 lb(l, b, 0), rb(r, b, 0), rt(r, t, 0), lt(l, t, 0);
    // The rectangle is tested as two triangles sharing the diagonal from left bottom to right top;
    // the second is tried only when the first is missed. On a miss localHit keeps its old value.
    std::pair<bool, float> hit = VORN::Math::intersects(ray, lb, rb, rt, true, true);
    if (!hit.first)
        hit = VORN::Math::intersects(ray, lb, rt, lt, true, true);
    if (!hit.first)
        return {false, -1.0f};
    localHit = ray.getOrigin() + ray.getDirection() * hit.second;
    return hit;
}

// --- record -------------------------------------------------------------------------------------------

void GUIElement::writeColour(ArchiveWriter& w, const VORN::ColourValue& c)
{
    w.writeFloat(c.r);
    w.writeFloat(c.g);
    w.writeFloat(c.b);
    w.writeFloat(c.a);
}

void GUIElement::readColour(Loader& l, VORN::ColourValue& c)
{
    l.readFloatOrThrow(c.r).readFloatOrThrow(c.g).readFloatOrThrow(c.b).readFloatOrThrow(c.a);
}

namespace {

}  // namespace

// The order and width of these writes are the record format. A field added or moved here needs the
// same change in load, with a version test for older records.
void GUIElement::save(ArchiveWriter& writer) const
{
    LoadableIDObject::save(writer);
    writer.writeInt(spaceMode);
    writeVector(writer, position);
    writeVector(writer, scale);
    writer.writeQuaternion(orientation);
    writer.writeFloat(frameWidth);
    writer.writeFloat(contentMargin);
    writer.writeBool(framed);
    writer.writeBool(enabled);
    writer.writeInt(hAlign);
    writer.writeInt(vAlign);
    writer.writeFloat(requestedSize[0]);
    writer.writeFloat(requestedSize[1]);
    writeColour(writer, frameColour);
    writeColour(writer, backgroundColour);
    writeColour(writer, textColour);
    writer.writeFloat(opacity);
    writer.writeBool(keepAspect);
    writer.writeFloat(fixedAspect);
    writer.writeWord32(visibilityMask);
    writer.writeInt(auxValue);
}

void GUIElement::load(Loader& loader, int32_t fileVersion)
{
    // Records up to version 370 start directly with the space mode; reading a base part from them
    // would shift every field after it.
    if (fileVersion > 370)
        LoadableIDObject::load(loader, fileVersion);
    loader.readIntOrThrow(spaceMode);
    readVector(loader, position);
    readVector(loader, scale);
    loader.readQuaternion(orientation);
    loader.readFloatOrThrow(frameWidth).readFloatOrThrow(contentMargin);
    loader.readBoolOrThrow(framed).readBoolOrThrow(enabled);
    loader.readIntOrThrow(hAlign).readIntOrThrow(vAlign);
    loader.readFloatOrThrow(requestedSize[0]).readFloatOrThrow(requestedSize[1]);
    currentSize = requestedSize;
    readColour(loader, frameColour);
    readColour(loader, backgroundColour);
    readColour(loader, textColour);
    loader.readFloatOrThrow(opacity);
    loader.readBoolOrThrow(keepAspect).readFloatOrThrow(fixedAspect);
    int32_t mask = 0;
    loader.readIntOrThrow(mask);
    loader.readIntOrThrow(auxValue);
    // The mask is read as a signed integer and cast back without losing a bit: 0xFFFFFFFF arrives
    // as -1 and returns to all ones. Going through the setter also hands it to the scene objects.
    setVisibilityFlags(static_cast<uint32_t>(mask));
    // The fields above were filled directly, past the setters that would have marked the element.
    markDirty(false);
}

}  // namespace zel
