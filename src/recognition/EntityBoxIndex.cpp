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
            Entry entry{{FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX, true}, uint32_t(lineBoxes.size()),
                        uint32_t(shape->outline->lines.size())};
            Box& box = entry.box;
            for (const SingleLine& line : shape->outline->lines) {
                Box own{FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX, true};
                for (const auto& v : line.vertices) {
                    // A coordinate that is no number compares false both ways: leave such a
                    // line (and its entity) to the vertex test, which treats it as the literal
                    // test does.
                    if (!std::isfinite(v.x) || !std::isfinite(v.z))
                        own.finite = false;
                    own.minX = std::fmin(own.minX, v.x), own.maxX = std::fmax(own.maxX, v.x);
                    own.minZ = std::fmin(own.minZ, v.z), own.maxZ = std::fmax(own.maxZ, v.z);
                }
                box.finite = box.finite && own.finite;
                box.minX = std::fmin(box.minX, own.minX), box.maxX = std::fmax(box.maxX, own.maxX);
                box.minZ = std::fmin(box.minZ, own.minZ), box.maxZ = std::fmax(box.maxZ, own.maxZ);
                lineBoxes.push_back(own);
            }
            boxes[item.get()] = entry;
        }
}

EntityBoxIndex::Placement EntityBoxIndex::placeBox(const Box& b, float mx, float mz, float Mx, float Mz)
{
    if (!b.finite)
        return Placement::Unknown;
    if (b.minX > b.maxX)  // no vertex at all
        return Placement::NoneInside;
    if (b.maxX <= mx || b.minX >= Mx || b.maxZ <= mz || b.minZ >= Mz)
        return Placement::NoneInside;
    if (mx < b.minX && b.maxX < Mx && mz < b.minZ && b.maxZ < Mz)
        return Placement::AllInside;
    return Placement::Unknown;
}

EntityBoxIndex::Placement EntityBoxIndex::place(const BaseObject* entity, float mx, float mz, float Mx,
                                                float Mz) const
{
    const auto it = boxes.find(entity);
    if (it == boxes.end())
        return Placement::Unknown;
    return placeBox(it->second.box, mx, mz, Mx, Mz);
}

void EntityBoxIndex::placeLines(const BaseObject* entity, float mx, float mz, float Mx, float Mz,
                                std::vector<Placement>& out) const
{
    out.clear();
    const auto it = boxes.find(entity);
    if (it == boxes.end())
        return;
    out.reserve(it->second.lineCount);
    for (uint32_t i = 0; i < it->second.lineCount; ++i)
        out.push_back(placeBox(lineBoxes[it->second.firstLine + i], mx, mz, Mx, Mz));
}

}  // namespace zel
