#include "recognition/EntityBoxIndex.h"

#include <cfloat>
#include <cmath>

#include "geometry/MultiLine.h"
#include "model/Shape3D.h"
#include "recognition/StrReferenceGraph.h"

namespace zel {

EntityBoxIndex::EntityBoxIndex(const StrReferenceGraph& drawing)
{
    for (const auto& [layer, items] : drawing.entityLayerMap)
        for (const auto& item : items) {
            const auto* shape = dynamic_cast<const Shape3D*>(item.get());
            if (!shape || !shape->outline)
                continue;
            Box box{FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX, true};
            for (const SingleLine& line : shape->outline->lines)
                for (const auto& v : line.vertices) {
                    // A coordinate that is no number compares false both ways: leave such an
                    // entity to the vertex test, which treats it as the literal test does.
                    if (!std::isfinite(v.x) || !std::isfinite(v.z))
                        box.finite = false;
                    box.minX = std::fmin(box.minX, v.x), box.maxX = std::fmax(box.maxX, v.x);
                    box.minZ = std::fmin(box.minZ, v.z), box.maxZ = std::fmax(box.maxZ, v.z);
                }
            boxes[item.get()] = box;
        }
}

EntityBoxIndex::Placement EntityBoxIndex::place(const BaseObject* entity, float mx, float mz, float Mx,
                                                float Mz) const
{
    const auto it = boxes.find(entity);
    if (it == boxes.end() || !it->second.finite)
        return Placement::Unknown;
    const Box& b = it->second;
    if (b.minX > b.maxX)  // no vertex at all
        return Placement::NoneInside;
    if (b.maxX <= mx || b.minX >= Mx || b.maxZ <= mz || b.minZ >= Mz)
        return Placement::NoneInside;
    if (mx < b.minX && b.maxX < Mx && mz < b.minZ && b.maxZ < Mz)
        return Placement::AllInside;
    return Placement::Unknown;
}

}  // namespace zel
