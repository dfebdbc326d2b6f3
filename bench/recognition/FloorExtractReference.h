// The extraction of a floor's entities in its literal form: every vertex of every line of every
// entity tested against the range, as the drawing's extraction read before it took boxes. The
// benchmark of the floor extraction measures against it and the extraction's tests compare the
// library's copies with it. Kept apart from the library so its changes leave it alone.
#pragma once

#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "geometry/MultiLine.h"
#include "model/ObjectFactories.h"
#include "model/Shape3D.h"
#include "recognition/StrReferenceGraph.h"

namespace zel::extract_reference {

inline float snapCoordinate(float c) { return float(std::round(double(c) * 10000.0) * 0.0001); }

inline bool strictlyInside(float x, float z, const VORN::Vector3& m, const VORN::Vector3& M)
{
    return m.x < x && x < M.x && m.z < z && z < M.z;
}

// The source's entity lines inside the open range (m, M) moved to the base point b, into the
// target: a line wholly inside as it is, otherwise each edge with both ends inside as an open
// line; one new entity per source entity with something inside, in the layer of the same name
// and in the categories of its source. The display is left alone. Returns the new entities.
inline std::vector<std::shared_ptr<BaseObject>> mergeEntities(StrReferenceGraph& target, const StrReferenceGraph& source,
                                                              const VORN::Vector3& b, const VORN::Vector3& m,
                                                              const VORN::Vector3& M)
{
    std::map<const BaseObject*, std::shared_ptr<Shape3D>> copies;
    std::vector<std::shared_ptr<BaseObject>> made;
    for (const auto& [layer, items] : source.entityLayerMap)
        for (const auto& item : items) {
            const auto* shape = dynamic_cast<const Shape3D*>(item.get());
            if (!shape || !shape->outline)
                continue;
            std::shared_ptr<Shape3D> copy;
            const auto take = [&]() -> MultiLine& {
                if (!copy) {
                    copy = makeShape3D();
                    copy->outline = std::make_shared<MultiLine>();
                }
                return *copy->outline;
            };
            const auto moved = [&](const SingleLine::Vertex& v, float arc) {
                SingleLine::Vertex out = v;
                out.x = snapCoordinate(v.x - b.x);
                out.y = 0;
                out.z = snapCoordinate(v.z - b.z);
                out.arcValue = arc;
                return out;
            };
            for (const SingleLine& line : shape->outline->lines) {
                const size_t n = line.vertices.size();
                bool all = n > 0;
                for (const auto& v : line.vertices)
                    all = all && strictlyInside(v.x, v.z, m, M);
                if (all) {
                    SingleLine whole = line;
                    for (size_t i = 0; i < n; ++i)
                        whole.vertices[i] = moved(line.vertices[i], line.vertices[i].arcValue);
                    whole.cacheStale = true;
                    take().lines.push_back(std::move(whole));
                    continue;
                }
                const auto edge = [&](size_t from, size_t to) {
                    const auto& a = line.vertices[from];
                    const auto& e = line.vertices[to];
                    if (!strictlyInside(a.x, a.z, m, M) || !strictlyInside(e.x, e.z, m, M))
                        return;
                    SingleLine piece;
                    piece.vertices.push_back(moved(a, 0.0f));
                    piece.vertices.push_back(moved(e, e.arcValue));
                    piece.closed = false;
                    piece.cacheStale = true;
                    take().lines.push_back(std::move(piece));
                };
                for (size_t i = 1; i < n; ++i)
                    edge(i - 1, i);
                if (line.closed && n > 1)
                    edge(n - 1, 0);
            }
            if (!copy)
                continue;
            target.entityLayerMap[layer].push_back(copy);
            target.entityLayers.insert(layer);
            copies[item.get()] = copy;
            made.push_back(copy);
        }
    for (const auto& [category, members] : source.objectLists)
        for (const auto& member : members) {
            const auto it = copies.find(member.get());
            if (it == copies.end())
                continue;
            if (const auto* shape = dynamic_cast<const Shape3D*>(member.get()); shape && shape->outline) {
                it->second->outline->cableBox = shape->outline->cableBox;
                it->second->outline->waterStop = shape->outline->waterStop;
            }
            target.objectLists[category].push_back(it->second);
        }
    return made;
}

}  // namespace zel::extract_reference
