// Each sheet's own copy of its reinforcement plan: the lines and texts of the reference drawing
// inside the plan's box, moved into the sheet's slot, with the layers and categories of the
// reference drawing; and its hand-over to the sheet's model once the models exist.
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "geometry/MultiLine.h"
#include "geometry/SingleLine.h"
#include "model/ObjectFactories.h"
#include "model/Shape3D.h"
#include "recognition/StrReferenceGraph.h"
#include "render/DynamicRenderable.h"
#include "render/TextElement.h"
#include "render/overlay/TextBatch.h"
#include "reverse/ParmTabSearchProssor.h"
#include "slab/Plate.h"
#include "slab/subPlate.h"
#include "vorn/core/VisibilityFlags.h"

namespace zel {

namespace {

constexpr int32_t kSheetDrawingLayer = 20;
constexpr uint32_t kSheetDrawingVisibility = 0x80000;

bool inBox(const SheetRect& B, float x, float z)
{
    return B[0] <= x && x <= B[2] && B[3] <= z && z <= B[1];
}

void showOnSheetLayer(TextBatch& batch)
{
    batch.setLayerIndex(kSheetDrawingLayer);
    for (DynamicRenderable* r : {batch.textRenderable(), batch.frameRenderable(), batch.cursorRenderable()})
        if (r)
            r->setVisibilityFlags((r->getVisibilityFlags() & ~VORN::VisibilityFlags::RESERVED_VISIBILITY_FLAGS) |
                                  (kSheetDrawingVisibility & VORN::VisibilityFlags::RESERVED_VISIBILITY_FLAGS));
}

}  // namespace

DrawingLineIndex::DrawingLineIndex(const StrReferenceGraph& source)
{
    size_t count = 0;
    for (const auto& [layer, entities] : source.entityLayerMap)
        for (const std::shared_ptr<BaseObject>& entity : entities)
            if (const auto* shape = dynamic_cast<const Shape3D*>(entity.get()); shape && shape->outline)
                count += shape->outline->lines.size();
    entries.reserve(count);
    size_t order = 0;
    for (const auto& [layer, entities] : source.entityLayerMap)
        for (const std::shared_ptr<BaseObject>& entity : entities) {
            const auto* shape = dynamic_cast<const Shape3D*>(entity.get());
            if (!shape || !shape->outline)
                continue;
            for (const SingleLine& line : shape->outline->lines) {
                if (line.vertices.size() < 2)
                    continue;
                const SingleLine::Vertex& first = line.vertices.front();
                entries.push_back({first.x, first.z, order++, &layer, &line});
            }
        }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.x < b.x; });
}

void copyDrawingRegion(const StrReferenceGraph& source, StrReferenceGraph& target, const SheetRect& B,
                       const SheetRect& slot, const std::map<const TextElement*, VORN::Vector3>& shifted,
                       const DrawingLineIndex* index)
{
    const VORN::Vector3 T(slot[0] - B[0], 0, slot[3] - B[3]);
    const auto copyLine = [&](const std::string& layer, const SingleLine& line) {
        std::vector<std::shared_ptr<BaseObject>>& list = target.entityLayerMap[layer];
        if (list.empty())
            list.push_back(makeShape3D());
        auto& last = static_cast<Shape3D&>(*list.back());
        if (!last.outline)
            last.outline = std::make_shared<MultiLine>();
        SingleLine copy = line;
        for (SingleLine::Vertex& v : copy.vertices) {
            v.x += T.x;
            v.z += T.z;
        }
        // Arc points cached with the source stand where the source does: built anew.
        copy.markArcsStale();
        last.outline->addLine(copy);
    };
    if (index) {
        // The lines whose first vertex lies in the box's x range, taken in drawing order.
        using Entry = DrawingLineIndex::Entry;
        auto from = std::lower_bound(index->entries.begin(), index->entries.end(), B[0],
                                     [](const Entry& e, float x) { return e.x < x; });
        std::vector<const Entry*> hits;
        for (auto it = from; it != index->entries.end() && it->x <= B[2]; ++it)
            if (inBox(B, it->x, it->z))
                hits.push_back(&*it);
        std::sort(hits.begin(), hits.end(), [](const Entry* a, const Entry* b) { return a->order < b->order; });
        for (const Entry* e : hits)
            copyLine(*e->layer, *e->line);
    } else {
        for (const auto& [layer, entities] : source.entityLayerMap)
            for (const std::shared_ptr<BaseObject>& entity : entities) {
                const auto* shape = dynamic_cast<const Shape3D*>(entity.get());
                if (!shape || !shape->outline)
                    continue;
                for (const SingleLine& line : shape->outline->lines) {
                    if (line.vertices.size() < 2)
                        continue;
                    const VORN::Vector3 first = line.vertices.front().position();
                    if (inBox(B, first.x, first.z))
                        copyLine(layer, line);
                }
            }
    }
    for (const auto& [layer, batches] : source.textLayerMap)
        for (const std::shared_ptr<TextBatch>& batch : batches) {
            if (!batch)
                continue;
            const VORN::Vector3 Pb = batch->getPosition();
            const VORN::Quaternion Qs = batch->getOrientation();
            for (const std::shared_ptr<TextElement>& element : batch->snapshot()) {
                // A mark text read from the formwork plan stands, for this copy, where the
                // reinforcement plan shows it; the reference drawing itself is not touched.
                VORN::Vector3 p = element->position;
                if (auto it = shifted.find(element.get()); it != shifted.end())
                    p += it->second;
                const VORN::Vector3 plan = Pb + Qs * p;
                if (!inBox(B, plan.x, plan.z))
                    continue;
                std::vector<std::shared_ptr<TextBatch>>& list = target.textLayerMap[layer];
                if (list.empty()) {
                    list.push_back(TextBatch::create());
                    showOnSheetLayer(*list.back());
                    list.back()->setOrientation(Qs);
                }
                std::shared_ptr<TextElement> copy = list.back()->addText();
                if (!copy)
                    continue;
                copy->copyFrom(*element);
                const VORN::Vector3 at = Qs.Inverse() * (Qs * p + T);
                if ((copy->position - at).length() > 0.001f)
                    copy->setPosition(at);
            }
        }
    // Categories: a sheet layer joins every category that one of the reference layer's members is in.
    for (auto& [layer, entities] : target.entityLayerMap) {
        auto ref = source.entityLayerMap.find(layer);
        if (ref == source.entityLayerMap.end())
            continue;
        for (const auto& [category, members] : source.objectLists) {
            bool found = false;
            for (const std::shared_ptr<BaseObject>& e : ref->second)
                for (const std::shared_ptr<BaseObject>& m : members)
                    found = found || m == e;
            if (found)
                for (const std::shared_ptr<BaseObject>& e : entities)
                    target.entityCategory(category).push_back(e);
        }
    }
    for (auto& [layer, batches] : target.textLayerMap) {
        auto ref = source.textLayerMap.find(layer);
        if (ref == source.textLayerMap.end())
            continue;
        for (size_t c = 0; c < source.textCategories.size(); ++c) {
            bool found = false;
            for (const std::shared_ptr<TextBatch>& b : ref->second)
                for (const std::shared_ptr<TextBatch>& m : source.textCategories[c])
                    found = found || m == b;
            if (found)
                for (const std::shared_ptr<TextBatch>& b : batches)
                    target.textCategories[c].push_back(b);
        }
    }
}

void ParmTabSearchProssor::buildSheetDrawings(bool literalScan)
{
    if (!refGraph)
        return;
    std::unique_ptr<DrawingLineIndex> index;
    if (!literalScan)
        index = std::make_unique<DrawingLineIndex>(*refGraph);
    for (DwgDraw_SingleSubPlate* sheet : sheets) {
        if (sheet->sourceSheet)
            continue;
        const SheetView* view = nullptr;
        for (const SheetView& v : sheet->views)
            if (v.kind == 1) {
                view = &v;
                break;
            }
        if (!view)
            continue;
        sheet->sheetGraph = std::make_shared<StrReferenceGraph>();
        std::map<const TextElement*, VORN::Vector3> shifted;
        for (const SheetMark& mark : view->embedMarks)
            if (mark.text && mark.text->flag && mark.text->source)
                shifted[mark.text->source] =
                    VORN::Vector3(mark.text->point[0], mark.text->point[1], mark.text->point[2]);
        copyDrawingRegion(*refGraph, *sheet->sheetGraph, view->clusterRect, sheet->slotRect, shifted, index.get());
        sheet->sheetGraph->refreshDisplay();
    }
}

void ParmTabSearchProssor::attachSheetDrawings()
{
    for (DwgDraw_SingleSubPlate* sheet : sheets) {
        if (sheet->sourceSheet || !sheet->revModel || !sheet->result)
            continue;
        BaseObject* target = sheet->revModel.get();
        if (target->getTypeFlag() == Plate::kTypeFlag) {
            const std::vector<subPlate*> panels = target->childrenOfType<subPlate>();
            target = panels.empty() ? nullptr : panels.front();
        }
        if (target)
            target->drawingResult = sheet->result;
        // A reverse model keeps its drawing in the sheet record only.
        if (!sheet->sheetGraph || sheet->revModel->getTypeFlag() == 0x40)
            continue;
        BaseObject& model = *sheet->revModel;
        const VORN::Vector3 P = model.getPosition();
        const VORN::Quaternion Qi = model.getOrientation().Inverse();
        for (auto& [layer, entities] : sheet->sheetGraph->entityLayerMap)
            for (const std::shared_ptr<BaseObject>& entity : entities) {
                if (auto* shape = dynamic_cast<Shape3D*>(entity.get()); shape && shape->outline)
                    for (SingleLine& line : shape->outline->lines) {
                        for (SingleLine::Vertex& v : line.vertices) {
                            const VORN::Vector3 w = Qi * (v.position() - P);
                            v.x = w.x;
                            v.y = 0;
                            v.z = w.z;
                        }
                        line.markArcsStale();
                    }
                entity->setOptionBits5(false);
                entity->setLayerIndex(kSheetDrawingLayer);
            }
        for (auto& [layer, batches] : sheet->sheetGraph->textLayerMap)
            for (const std::shared_ptr<TextBatch>& batch : batches) {
                const VORN::Quaternion Qb = batch->getOrientation();
                for (const std::shared_ptr<TextElement>& e : batch->snapshot()) {
                    VORN::Vector3 w = Qi * (Qb * e->position - P);
                    w.y = 0;
                    const VORN::Vector3 at = Qb.Inverse() * w;
                    if ((e->position - at).length() > 0.001f)
                        e->setPosition(at);
                }
                showOnSheetLayer(*batch);
            }
        model.referenceGraph = sheet->sheetGraph;
    }
}

}  // namespace zel
