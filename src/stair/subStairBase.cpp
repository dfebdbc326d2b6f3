/*
 * Gives the flights and landings of a stair what they share: colours, visibility, collision
 * hand-over, storage and the geometry that depends on the owning stair. Both collision updates run
 * regenerate first and then, if their dirty byte is set, hang the part and its labels in the scene
 * and pass the mesh on. Skews, piece width and hole rectangles are worked out on request from the
 * stair, reached through the weak owner link; without a stair they come back as zero or empty.
 */
#include "stair/subStairBase.h"

#include <algorithm>
#include <cmath>

#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "geometry/MoveableMesh.h"
#include "geometry/MultiLine.h"
#include "model/ObjectManager.h"
#include "render/DynamicRenderable.h"
#include "render/overlay/TextBatch.h"
#include "stair/Stair.h"
#include "stair/stairSetting.h"
#include "vorn/core/Quaternion.h"
#include "vorn/core/VisibilityFlags.h"

namespace zel {

using VORN::Vector3;

subStairBase::subStairBase() : profile(std::make_shared<MultiLine>()), sweepPath(std::make_shared<MultiLine>())
{
    setCustomColour({46.8f / 255.0f, 61.2f / 255.0f, 80.8f / 255.0f});
    setSecondCustomColour({117.0f / 255.0f, 153.0f / 255.0f, 202.0f / 255.0f});
    colourFlags |= 0x1;
    layerIndex = 7;
    updateColours();
    updateMaterials();
}

subStairBase::~subStairBase() = default;

const uint32_t& subStairBase::getTypeFlag() const
{
    // Static because the method returns a reference, which must stay valid after the call.
    static const uint32_t flag = kTypeFlag;
    return flag;
}

void subStairBase::copyFrom(BaseObject& source)
{
    BaseObject::copyFrom(source);
    // A source of another class gives only its BaseObject fields. The flight index, profile and
    // mesh are not taken over here.
    if (auto* part = dynamic_cast<subStairBase*>(&source)) {
        bottomOffsetShaft = part->bottomOffsetShaft;
        bottomOffsetEdge = part->bottomOffsetEdge;
        topOffsetShaft = part->topOffsetShaft;
        topOffsetEdge = part->topOffsetEdge;
    }
}

uint32_t subStairBase::displayBits(uint32_t fallback)
{
    const ObjectManager* m = ObjectManager::getSingletonPtr();
    return m ? m->detailMask : fallback;
}

void subStairBase::setReservedVisibility(DynamicRenderable* r, uint32_t value)
{
    constexpr uint32_t user = VORN::VisibilityFlags::RESERVED_VISIBILITY_FLAGS;
    if (r)
        r->setVisibilityFlags((r->getVisibilityFlags() & ~user) | (value & user));
}

uint32_t subStairBase::updateVisibilityMask(uint32_t viewMask, bool recurse)
{
    const uint32_t m = BaseObject::updateVisibilityMask(viewMask, recurse);
    const uint32_t d = displayBits(viewMask);
    const uint32_t overlay = (d & 0x10) ? m : 0;
    setReservedVisibility(faceRenderable, overlay);
    setReservedVisibility(seeThroughFaceRenderable, overlay);
    setReservedVisibility(lineRenderable, (d & 0x400) ? m : 0);
    return m;
}

void subStairBase::attachLabels()
{
    // When attachToNode returns false the bits stay as they are, so a mask set since by
    // updateVisibilityMask is not overwritten.
    if (!labels || !node || !labels->attachToNode(node))
        return;
    // Newly hung: the label's movables take the flight's label layer bit until the first mask.
    for (DynamicRenderable* r : {labels->textRenderable(), labels->frameRenderable(), labels->cursorRenderable()})
        setReservedVisibility(r, 0x2000);
}

void subStairBase::passMeshToCollision(bool extended)
{
    if (!meshData)
        return;
    MoveableMesh& m = *meshData;
    if (!extended)
        setCollisionMesh(m.getBounds(), m.positions, m.triangles, nullptr);
    else
        setCollisionMeshEx(m.getBounds(), m.positions, m.polygonNormals, m.triangles, m.trianglePolygons);
}

void subStairBase::updateCollisionData()
{
    // A removed part returns with its dirty bytes still set, so the hand-over is not lost if it is
    // updated again later.
    if (isRemoved())
        return;
    // Runs before the byte is tested, so a byte set during the rebuild is served in the same call.
    regenerate();
    if (dirtyFlags[0]) {
        dirtyFlags[0] = 0;
        attachToScene();
        attachLabels();
        passMeshToCollision(false);
    }
}

void subStairBase::updateCollisionDataEx()
{
    if (isRemoved())
        return;
    regenerate();
    // The second byte stays set: the extended arrays follow every rebuild.
    if (dirtyFlags[1]) {
        attachToScene();
        attachLabels();
        passMeshToCollision(true);
    }
}

void subStairBase::updateRenderData()
{
    // Bytes 0 and 1 stay as they are, because the two collision updates test them.
    dirtyFlags[2] = 0;
    dirtyFlags[3] = 0;
}

void subStairBase::savePartFields(ArchiveWriter& w) const
{
    w.writeFloat(bottomOffsetShaft);
    w.writeFloat(bottomOffsetEdge);
    w.writeFloat(topOffsetShaft);
    w.writeFloat(topOffsetEdge);
    w.writeInt(flightIndex);
}

void subStairBase::save(ArchiveWriter& w) const
{
    BaseObject::save(w);
    savePartFields(w);
}

bool subStairBase::load(Loader& l, int32_t version)
{
    const bool result = BaseObject::load(l, version);
    l.readFloatOrThrow(bottomOffsetShaft);
    l.readFloatOrThrow(bottomOffsetEdge);
    l.readFloatOrThrow(topOffsetShaft);
    l.readFloatOrThrow(topOffsetEdge);
    // Older records end after the four offsets. Reading on would take bytes of whatever follows,
    // so flightIndex keeps its present value.
    if (version >= 299)
        l.readIntOrThrow(flightIndex);
    return result;
}

std::shared_ptr<Stair> subStairBase::getStair() const
{
    return std::dynamic_pointer_cast<Stair>(owner.lock());
}

const stairSetting* subStairBase::getStairSetting() const
{
    const std::shared_ptr<Stair> stair = getStair();
    // The stair outlives the call: it is the owner of this part.
    return stair ? &stair->setting : nullptr;
}

float subStairBase::pieceWidth() const
{
    const stairSetting* s = getStairSetting();
    if (!s || s->cutFlightNum == 0)
        return 0;
    // The shaft offset widens even flights and narrows odd ones. With width 3.0, shaft 0.1, no
    // offset, gap 0.02 and one piece the result is 2.9 / 2 - 0.02 = 1.43; two pieces with a span
    // of 0.02 get (1.43 - 0.02) / 2 = 0.705 each.
    const float sign = (flightIndex % 2) != 0 ? -1.0f : 1.0f;
    return (sign * s->shaftOffset + (s->width - s->shaftWidth) / 2 - s->stairGapZ -
            float(s->cutFlightNum - 1) * s->cutFlightSpan) /
           float(s->cutFlightNum);
}

float subStairBase::bottomEndSkewAt(float z) const
{
    if (!getStairSetting() || std::abs(bottomOffsetEdge - bottomOffsetShaft) <= 1e-4f)
        return 0;
    const float w = pieceWidth();
    // A piece without width has no skew to spread (the stair reports the setting).
    if (!(std::abs(w) > 1e-6f))
        return 0;
    // Grows linearly from 0 at z = 0 to the full difference at z = -w. With shaft offset 0.1, edge
    // offset 0.04 and w = 1.43, z = -0.715 gives 0.03.
    return (bottomOffsetShaft - bottomOffsetEdge) * (-z) / w;
}

float subStairBase::topEndSkewAt(float z) const
{
    if (!getStairSetting() || std::abs(topOffsetEdge - topOffsetShaft) <= 1e-4f)
        return 0;
    const float w = pieceWidth();
    // Written as a negated comparison so that a NaN width also ends here instead of reaching the
    // division.
    if (!(std::abs(w) > 1e-6f))
        return 0;
    // The top end runs towards positive z, the opposite of the bottom end, so the full difference
    // is reached at z = w.
    return (topOffsetShaft - topOffsetEdge) * z / w;
}

std::vector<EdgeHole> subStairBase::computeCutOuts() const
{
    std::vector<EdgeHole> out;
    const std::shared_ptr<Stair> stair = getStair();
    if (!stair || !meshData)
        return out;
    const VORN::Aabb& box = meshData->getBounds();
    const Vector3 lo = box.getMinimum(), hi = box.getMaximum();
    const Vector3 position = getPosition();
    const VORN::Quaternion inverse = getOrientation().Inverse();
    for (const EdgeHole& h : stair->edgeHoles) {
        const float cx = (h.minX + h.maxX) / 2, cz = (h.minZ + h.maxZ) / 2;
        const float hx = (h.maxX - h.minX) / 2, hz = (h.maxZ - h.minZ) / 2;
        // Only the centre is turned into the part's frame; the half sizes are kept along x and z,
        // which is exact for an unturned part or a half turn about the vertical.
        const Vector3 local = inverse * (Vector3(cx, 0, cz) - position);
        const float l = local.x, m = local.z;
        // The test is made in plan only and is strict, so a hole that merely touches the bounds is
        // left out. A hole that overlaps is returned whole, not clipped to the bounds.
        if (lo.x < l + hx && hi.x > l - hx && lo.z < m + hz && hi.z > m - hz)
            out.push_back(EdgeHole{l - hx, m + hz, l + hx, m - hz});
    }
    return out;
}

}  // namespace zel
