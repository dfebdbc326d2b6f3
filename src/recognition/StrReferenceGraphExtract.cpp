// Copies out of a reference drawing: the part inside a range moved to a base point (a floor's
// own drawing), whole copies, and a drawing doubled side by side. The copies are new entities
// and text groups; layer names and category memberships carry over; geometry is flattened into
// the drawing plane and snapped to 0.1 mm.
#include <algorithm>
#include <cmath>
#include <map>

#include "geometry/MultiLine.h"
#include "model/ObjectFactories.h"
#include "model/Shape3D.h"
#include "recognition/EntityBoxIndex.h"
#include "recognition/LinePrefetch.h"
#include "recognition/StrReferenceGraph.h"
#include "recognition/TextBatch.h"
#include "render/TextElement.h"
#include "vorn/core/Quaternion.h"

namespace zel {

namespace {

float snapCoordinate(float c) { return float(std::round(double(c) * 10000.0) * 0.0001); }

// A copied line whose points moved: its arc caches are built again when next used (whether it
// has arc edges follows from its vertices' arc values).
void updateHasArc(SingleLine& line) { line.cacheStale = true; }

bool strictlyInside(float x, float z, const VORN::Vector3& m, const VORN::Vector3& M)
{
    return m.x < x && x < M.x && m.z < z && z < M.z;
}

// The move by the base point in a text group's own frame: in the plan only, as the copied lines
// move (the base point's height is no part of the drawing). The group's texts keep their own
// positions and only this is added: turning a text far from the origin into the plan and back
// left a few millimetres on its height, which the drawing's reader flattens. What the turn
// leaves where the move has nothing (the height, for the import's groups) is dropped.
VORN::Vector3 groupShift(const VORN::Quaternion& q, const VORN::Vector3& b)
{
    VORN::Vector3 shift = q.Inverse() * VORN::Vector3(-b.x, 0, -b.z);
    const float noise = 1e-6f * (std::fabs(b.x) + std::fabs(b.z));
    for (float* c : {&shift.x, &shift.y, &shift.z})
        if (std::fabs(*c) <= noise)
            *c = 0;
    return shift;
}

std::shared_ptr<Shape3D> newCopyEntity()
{
    auto copy = makeShape3D();
    copy->outline = std::make_shared<MultiLine>();
    return copy;
}

}  // namespace

void StrReferenceGraph::applyCopyDisplay(const std::vector<std::shared_ptr<BaseObject>>& entities,
                                         const std::vector<std::shared_ptr<TextBatch>>& groups)
{
    for (const auto& entity : entities) {
        entity->markRenderDataDirty();
        entity->setOptionBits5(false);
        entity->setLayerIndex(20);
    }
    for (const auto& group : groups)
        group->setLayerIndex(20);
    forgetDisplays();
}

std::vector<std::shared_ptr<BaseObject>> StrReferenceGraph::mergeEntities(const StrReferenceGraph& source,
                                                                          const VORN::Vector3& b,
                                                                          const VORN::Vector3& m,
                                                                          const VORN::Vector3& M, bool display,
                                                                          const EntityBoxIndex* boxes)
{
    std::map<const BaseObject*, std::shared_ptr<Shape3D>> copies;
    std::vector<std::shared_ptr<BaseObject>> made;
    std::vector<EntityBoxIndex::Placement> linePlaced;
    for (const auto& [layer, items] : source.entityLayerMap)
        for (const auto& item : items) {
            const auto* shape = dynamic_cast<const Shape3D*>(item.get());
            if (!shape || !shape->outline)
                continue;
            // The box of an indexed entity decides for all its vertices at once; of one reaching
            // over the range's border, each line's box decides for that line's vertices.
            const EntityBoxIndex::Placement placed =
                boxes ? boxes->place(item.get(), m.x, m.z, M.x, M.z) : EntityBoxIndex::Placement::Unknown;
            if (placed == EntityBoxIndex::Placement::NoneInside)
                continue;
            linePlaced.clear();
            if (boxes && placed == EntityBoxIndex::Placement::Unknown)
                boxes->placeLines(item.get(), m.x, m.z, M.x, M.z, linePlaced);
            std::shared_ptr<Shape3D> copy;
            const auto take = [&]() -> MultiLine& {
                if (!copy) {
                    copy = newCopyEntity();
                    // Lines are heavy to move: an entity wholly inside takes all of them at once,
                    // one across the border at least one place per line that reaches inside.
                    if (placed == EntityBoxIndex::Placement::AllInside)
                        copy->outline->lines.reserve(shape->outline->lines.size());
                    else if (!linePlaced.empty())
                        copy->outline->lines.reserve(size_t(std::count_if(
                            linePlaced.begin(), linePlaced.end(),
                            [](EntityBoxIndex::Placement p) { return p != EntityBoxIndex::Placement::NoneInside; })));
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
            const auto& lines = shape->outline->lines;
            for (size_t li = 0; li < lines.size(); ++li) {
                const SingleLine& line = lines[li];
                const size_t n = line.vertices.size();
                if (li + kPrefetchLines < lines.size())
                    prefetchVertices(lines[li + kPrefetchLines]);
                const EntityBoxIndex::Placement own =
                    li < linePlaced.size() ? linePlaced[li] : EntityBoxIndex::Placement::Unknown;
                if (own == EntityBoxIndex::Placement::NoneInside)
                    continue;  // no vertex inside: neither the line nor any edge of it
                bool all = n > 0;
                if (placed != EntityBoxIndex::Placement::AllInside && own != EntityBoxIndex::Placement::AllInside)
                    for (const auto& v : line.vertices)
                        all = all && strictlyInside(v.x, v.z, m, M);
                if (all) {
                    SingleLine whole = line;
                    for (size_t i = 0; i < n; ++i)
                        whole.vertices[i] = moved(line.vertices[i], line.vertices[i].arcValue);
                    updateHasArc(whole);
                    take().lines.push_back(std::move(whole));
                    continue;
                }
                // Edges whose two ends lie inside, each as an open line of two points.
                const auto edge = [&](size_t from, size_t to) {
                    const auto& a = line.vertices[from];
                    const auto& e = line.vertices[to];
                    if (!strictlyInside(a.x, a.z, m, M) || !strictlyInside(e.x, e.z, m, M))
                        return;
                    SingleLine piece;
                    piece.vertices.push_back(moved(a, 0.0f));
                    piece.vertices.push_back(moved(e, e.arcValue));
                    piece.closed = false;
                    updateHasArc(piece);
                    take().lines.push_back(std::move(piece));
                };
                for (size_t i = 1; i < n; ++i)
                    edge(i - 1, i);
                if (line.closed && n > 1)
                    edge(n - 1, 0);
            }
            if (!copy)
                continue;
            entityLayerMap[layer].push_back(copy);
            entityLayers.insert(layer);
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
            objectLists[category].push_back(it->second);
        }
    if (display) {
        applyCopyDisplay(made, {});
        refreshDisplay();
    }
    return made;
}

std::vector<std::shared_ptr<TextBatch>> StrReferenceGraph::mergeTexts(const StrReferenceGraph& source,
                                                                      const VORN::Vector3& b, const VORN::Vector3& m,
                                                                      const VORN::Vector3& M, bool display)
{
    std::map<const TextBatch*, std::shared_ptr<TextBatch>> copies;
    std::vector<std::shared_ptr<TextBatch>> made;
    for (const auto& [layer, groups] : source.textLayerMap)
        for (const auto& group : groups) {
            if (!group)
                continue;
            const auto elements = group->snapshot();
            if (elements.empty())
                continue;
            // The group's own position is not added: the import makes its groups at the origin.
            const VORN::Quaternion q = group->getOrientation();
            const VORN::Vector3 shift = groupShift(q, b);
            std::shared_ptr<TextBatch> copy;
            for (const auto& element : elements) {
                const VORN::Vector3 p = q * element->position;
                if (!strictlyInside(p.x, p.z, m, M))
                    continue;
                if (!copy) {
                    copy = TextBatch::create();
                    copy->setOrientation(q);
                }
                auto text = copy->addText();
                text->copyFrom(*element);
                const VORN::Vector3 local = element->position + shift;
                if (!local.positionEquals(text->position, 0.001f)) {
                    text->geometryDirty = true;
                    text->setPosition(local);
                }
            }
            if (!copy)
                continue;
            textLayerMap[layer].push_back(copy);
            textLayers.insert(layer);
            copies[group.get()] = copy;
            made.push_back(copy);
        }
    for (size_t t = 0; t < source.textCategories.size(); ++t)
        for (const auto& member : source.textCategories[t])
            if (const auto it = copies.find(member.get()); it != copies.end())
                textCategories[t].push_back(it->second);
    if (display)
        applyCopyDisplay({}, made);
    return made;
}

std::vector<std::shared_ptr<BaseObject>> StrReferenceGraph::copyEntitiesFrom(const StrReferenceGraph& source)
{
    std::map<const BaseObject*, std::shared_ptr<Shape3D>> copies;
    std::vector<std::shared_ptr<BaseObject>> made;
    for (const auto& [layer, items] : source.entityLayerMap)
        for (const auto& item : items) {
            const auto* shape = dynamic_cast<const Shape3D*>(item.get());
            if (!shape || !shape->outline || shape->outline->lines.empty())
                continue;
            auto copy = newCopyEntity();
            for (const SingleLine& line : shape->outline->lines) {
                SingleLine out = line;
                for (auto& v : out.vertices) {
                    v.x = snapCoordinate(v.x);
                    v.y = 0;
                    v.z = snapCoordinate(v.z);
                }
                updateHasArc(out);
                copy->outline->lines.push_back(std::move(out));
            }
            entityLayerMap[layer].push_back(copy);
            entityLayers.insert(layer);
            copies[item.get()] = copy;
            made.push_back(copy);
        }
    applyCopyDisplay(made, {});
    for (const auto& [category, members] : source.objectLists)
        for (const auto& member : members)
            if (const auto it = copies.find(member.get()); it != copies.end())
                objectLists[category].push_back(it->second);
    refreshDisplay();
    for (const auto& entry : copies) {
        const auto* shape = static_cast<const Shape3D*>(entry.first);
        const std::shared_ptr<Shape3D>& copy = entry.second;
        const auto inCategory = [&](int c) {
            const auto it = objectLists.find(c);
            return it != objectLists.end() && std::find(it->second.begin(), it->second.end(), copy) != it->second.end();
        };
        if (inCategory(5))
            copy->outline->cableBox = shape->outline->cableBox;
        if (inCategory(6))
            copy->outline->waterStop = shape->outline->waterStop;
    }
    return made;
}

std::vector<std::shared_ptr<TextBatch>> StrReferenceGraph::copyTextsFrom(const StrReferenceGraph& source)
{
    std::map<const TextBatch*, std::shared_ptr<TextBatch>> copies;
    std::vector<std::shared_ptr<TextBatch>> made;
    for (const auto& [layer, groups] : source.textLayerMap)
        for (const auto& group : groups) {
            if (!group || group->elementCount() == 0)
                continue;
            auto copy = TextBatch::create();
            copy->setOrientation(group->getOrientation());
            for (const auto& element : group->snapshot())
                copy->addText()->copyFrom(*element);
            textLayerMap[layer].push_back(copy);
            textLayers.insert(layer);
            copies[group.get()] = copy;
            made.push_back(copy);
        }
    applyCopyDisplay({}, made);
    for (size_t t = 0; t < source.textCategories.size(); ++t)
        for (const auto& member : source.textCategories[t])
            if (const auto it = copies.find(member.get()); it != copies.end())
                textCategories[t].push_back(it->second);
    return made;
}

void StrReferenceGraph::duplicateSideBySide()
{
    const VORN::Aabb box = boundingBox();
    if (box.isNull())
        return;
    const float w = std::fabs(box.getMaximum().x - box.getMinimum().x);
    for (auto& [layer, items] : entityLayerMap)
        for (const auto& item : items) {
            auto* shape = dynamic_cast<Shape3D*>(item.get());
            if (!shape || !shape->outline)
                continue;
            const size_t n = shape->outline->lines.size();
            for (size_t i = 0; i < n; ++i) {
                SingleLine out = shape->outline->lines[i];
                for (auto& v : out.vertices) {
                    v.x = snapCoordinate(v.x + w);
                    v.y = 0;
                    v.z = snapCoordinate(v.z);
                }
                updateHasArc(out);
                shape->outline->lines.push_back(std::move(out));
            }
            shape->outline->notifyListeners();
        }
    for (auto& [layer, groups] : textLayerMap)
        for (const auto& group : groups) {
            if (!group)
                continue;
            for (const auto& element : group->snapshot()) {
                auto text = group->addText();
                text->copyFrom(*element);
                text->setPosition(element->position + VORN::Vector3(w, 0, 0));
            }
        }
}

}  // namespace zel
