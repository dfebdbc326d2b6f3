/*
 * Shows a rectangle by transforming one unit square whose buffers all instances share. setFrame
 * turns two corners and an edge direction into position, orientation and scale, without touching
 * the buffers. updateCollisionData builds the square once, on the first update that gets that far,
 * then hands it to each object as collision lines and triangles.
 */
#include "model/Mark_Area.h"

#include <cmath>
#include <mutex>

#include "render/DynamicRenderable.h"

namespace zel {

namespace {
std::once_flag squareOnce;
Mark_Area::Square* square = nullptr;
bool squareMade = false;
}  // namespace

const Mark_Area::Square* Mark_Area::sharedSquare() { return squareMade ? square : nullptr; }

const uint32_t& Mark_Area::getTypeFlag() const
{
    static const uint32_t flag = kTypeFlag;
    return flag;
}

// The diagonal d is split along the edge n and across it. For a = (0,0,0), b = (3,0,4) and edge
// (1,0,0), length is 5 and e is 0.6, giving scale (3, 4, 1) and y = (0,0,1).
void Mark_Area::setFrame(const VORN::Vector3& a, const VORN::Vector3& b, const VORN::Vector3& edge)
{
    cornerA = a;
    cornerB = b;
    edgeDirection = edge;
    setPosition(VORN::Vector3((a.x + b.x) / 2, -0.001f, (a.z + b.z) / 2), false, false);
    VORN::Vector3 d = b - a;
    const float length = d.length();
    d.normalise();
    VORN::Vector3 n = edge;
    n.normalise();
    float e = n.dotProduct(d);
    // Flipping an edge that points away from b keeps e, and so the x scale, from going negative.
    if (e < 0) {
        n = -n;
        e = -e;
    }
    // Rounding can push e slightly above 1; the clamp keeps the square root from yielding NaN.
    const VORN::Vector3 scale(e * length, std::sqrt(std::max(0.0f, 1.0f - e * e)) * length, 1.0f);
    VORN::Vector3 h = n.crossProduct(d);
    h.normalise();
    const VORN::Vector3 y = h.crossProduct(n);
    VORN::Quaternion q;
    q.FromAxes(n, y, h);
    setOrientationAndNotify(q);
    setScaleIfChanged(scale);
}

void Mark_Area::updateCollisionData()
{
    if (!dirtyFlags[2] || isRemoved())
        return;
    // Cleared before the work, so a mark set meanwhile asks for another update; a removed object
    // returned above with its mark intact.
    dirtyFlags[2] = 0;
    std::call_once(squareOnce, [] {
        square = new Square;
        square->positions = std::make_shared<Vector3Array>();
        for (const VORN::Vector3& p : {VORN::Vector3(-0.5f, -0.5f, 0), VORN::Vector3(0.5f, -0.5f, 0),
                                       VORN::Vector3(0.5f, 0.5f, 0), VORN::Vector3(-0.5f, 0.5f, 0)})
            square->positions->push_back(p);
        square->lineIndices = std::make_shared<IndexArray>();
        for (int32_t i : {0, 1, 1, 2, 2, 3, 3, 0})
            square->lineIndices->push_back(i);
        square->normals = std::make_shared<Vector3Array>();
        square->normals->push_back(VORN::Vector3(0, 0, 1));
        square->triangleIndices = std::make_shared<IndexArray>();
        for (int32_t i : {0, 1, 2, 0, 2, 3})
            square->triangleIndices->push_back(i);
        // Six entries, one per triangle corner, all pointing at the single normal.
        square->normalIndices = std::make_shared<IndexArray>(6, 0);
        squareMade = true;
    });
    BaseObject::attachToScene();
    const VORN::Aabb bounds = VORN::Aabb::newFromExtents(VORN::Vector3(-0.5f, -0.5f, 0), VORN::Vector3(0.5f, 0.5f, 0));
    localBounds = bounds;
    setCollisionMesh(bounds, square->positions, square->lineIndices, nullptr);
    setCollisionMeshEx(bounds, square->positions, square->normals, square->triangleIndices, square->normalIndices);
    setColourFlags(0x1);
    setCustomColour({0.5f, 0.8f, 0.5f});
    setSecondCustomColour({0.4f, 0.6f, 0.4f});
    layerIndex = 1;
}

uint32_t Mark_Area::updateMaterials()
{
    const uint32_t v = BaseObject::updateMaterials();
    // The face takes over the see-through face's datablock, which needs a sub-renderable on both;
    // otherwise only the base update applies.
    if (faceRenderable && seeThroughFaceRenderable && faceRenderable->hasSubRenderable() &&
        seeThroughFaceRenderable->hasSubRenderable()) {
        faceRenderable->setDatablock(seeThroughFaceRenderable->datablock());
        faceRenderable->setRenderQueueGroup(3);
    }
    return v;
}

void Mark_Area::copyFrom(BaseObject& other)
{
    // The flag test guards the cast: another kind of source has no frame to copy, but its base
    // state is still taken.
    if (other.getTypeFlag() == kTypeFlag) {
        const auto& o = static_cast<const Mark_Area&>(other);
        cornerA = o.cornerA;
        cornerB = o.cornerB;
        edgeDirection = o.edgeDirection;
    }
    BaseObject::copyFrom(other);
}

}  // namespace zel
