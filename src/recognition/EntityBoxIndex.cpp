#include "recognition/EntityBoxIndex.h"

#include <algorithm>

#include <cfloat>
#include <cmath>

#include "geometry/MultiLine.h"
#include "model/Shape3D.h"
#include "recognition/LinePrefetch.h"
#include "recognition/StrReferenceGraph.h"

namespace zel {

EntityBoxIndex::EntityBoxIndex(const StrReferenceGraph& drawing)
{
    for (const auto& [layer, items] : drawing.entityLayerMap)
        for (const auto& item : items) {
            const auto* shape = dynamic_cast<const Shape3D*>(item.get());
            if (!shape || !shape->outline)
                continue;
            const auto& lines = shape->outline->lines;
            Entry entry{{FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX, true}, uint32_t(lineBoxes.size()),
                        uint32_t(lines.size())};
            Box& box = entry.box;
            for (size_t li = 0; li < lines.size(); ++li) {
                // Each line's vertices lie apart from the others': those of the lines a few steps
                // ahead are asked for early, so that the walk does not wait on memory per line.
                if (li + kPrefetchLines < lines.size())
                    prefetchVertices(lines[li + kPrefetchLines]);
                Box own{FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX, true};
                for (const auto& v : lines[li].vertices) {
                    // A coordinate that is no number (or infinite) leaves the line and its entity
                    // to the vertex test, which treats it as the literal test does; the box of
                    // such a line is never read, so plain comparisons serve.
                    if (!std::isfinite(v.x) || !std::isfinite(v.z))
                        own.finite = false;
                    own.minX = v.x < own.minX ? v.x : own.minX, own.maxX = v.x > own.maxX ? v.x : own.maxX;
                    own.minZ = v.z < own.minZ ? v.z : own.minZ, own.maxZ = v.z > own.maxZ ? v.z : own.maxZ;
                }
                box.finite = box.finite && own.finite;
                box.minX = std::min(box.minX, own.minX), box.maxX = std::max(box.maxX, own.maxX);
                box.minZ = std::min(box.minZ, own.minZ), box.maxZ = std::max(box.maxZ, own.maxZ);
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
