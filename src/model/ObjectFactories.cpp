/*
 * Creates model objects through makeObject and plain geometry through make_shared, beside two
 * small helpers.
 */
#include "model/ObjectFactories.h"

#include "geometry/MoveableMesh.h"
#include "geometry/MultiLine.h"
#include "model/BaseObject.h"
#include "model/ConsolidatePlateBatch.h"
#include "model/Shape3D.h"

namespace zel {

std::shared_ptr<ConsolidatePlateBatch> makeConsolidatePlateBatch()
{
    return makeObject<ConsolidatePlateBatch>();
}

std::shared_ptr<MoveableMesh> makeMoveableMesh()
{
    return std::make_shared<MoveableMesh>();
}

std::shared_ptr<MultiLine> makeMultiLine()
{
    return std::make_shared<MultiLine>();
}

std::shared_ptr<Shape3D> makeShape3D()
{
    return makeObject<Shape3D>();
}

// Scales in place, so each call multiplies again: 1.5 becomes 1500, then 1500000.
void scaleVector3ToMillimetres(VORN::Vector3& v)
{
    v.x *= 1000.0f;
    v.y *= 1000.0f;
    v.z *= 1000.0f;
}

// Lets the Event_Callable template test for removal where BaseObject is only forward-declared.
bool isObjectRemoved(const BaseObject& object)
{
    return object.isRemoved();
}

}  // namespace zel
