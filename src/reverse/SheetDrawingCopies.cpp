// Each sheet's own copy of its reinforcement plan: the lines and texts of the reference drawing
// inside the plan's box, moved into the sheet's slot, with the layers and categories of the
// reference drawing; and its hand-over to the sheet's model once the models exist.
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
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

// A SheetRect is minX, maxZ, maxX, minZ, so B[3] is the lower z and B[1] the upper. Edges count as
// inside: a point on an edge shared by two boxes is in both.
bool inBox(const SheetRect& B, float x, float z)
{
    return B[0] <= x && x <= B[2] && B[3] <= z && z <= B[1];
}

void showOnSheetLayer(TextBatch& batch)
{
    batch.setLayerIndex(kSheetDrawingLayer);
    // Only the reserved bits are replaced; the other visibility bits stay as they were.
    for (DynamicRenderable* r : {batch.textRenderable(), batch.frameRenderable(), batch.cursorRenderable()})
        if (r)
            r->setVisibilityFlags((r->getVisibilityFlags() & ~VORN::VisibilityFlags::RESERVED_VISIBILITY_FLAGS) |
                                  (kSheetDrawingVisibility & VORN::VisibilityFlags::RESERVED_VISIBILITY_FLAGS));
}

}  // namespace

namespace {

// Calls f(layer, line) for every line of two vertices or more, in the drawing's walk.
template <class F>
void forEachDrawingLine(const StrReferenceGraph& source, F&& f)
{
    // Same filter and order as the full scan in copyDrawingRegion; if the two drift apart, copies
    // made with and without the index differ.
    for (const auto& [layer, entities] : source.entityLayerMap)
        for (const std::shared_ptr<BaseObject>& entity : entities) {
            const auto* shape = dynamic_cast<const Shape3D*>(entity.get());
            if (!shape || !shape->outline)
                continue;
            for (const SingleLine& line : shape->outline->lines)
                if (line.vertices.size() >= 2)
                    f(layer, line);
        }
}

// Clamps to the grid: with min 0, size 10 and count 4, 25 gives 2, 40 gives 3 and -5 gives 0. The
// result never falls as v rises, so the cells of a box's corners bracket those of the points
// between. count must be at least 1.
size_t cellIndex(float v, float min, float size, size_t count)
{
    const float c = std::floor((v - min) / size);
    return c <= 0 ? size_t(0) : std::min(count - 1, size_t(c));
}

}  // namespace

// Entries point at the layer keys and lines of source, so source must outlive the index and keep
// its lines unchanged while the index is used.
DrawingLineIndex::DrawingLineIndex(const StrReferenceGraph& source)
{
    // One walk over the drawing's lines; then cells of about sixteen lines each, filled in
    // drawing order.
    std::vector<Entry> walk;
    size_t lines = 0;
    for (const auto& [layer, entities] : source.entityLayerMap)
        for (const std::shared_ptr<BaseObject>& entity : entities)
            if (const auto* shape = dynamic_cast<const Shape3D*>(entity.get()); shape && shape->outline)
                lines += shape->outline->lines.size();
    walk.reserve(lines);
    float maxX = 0, maxZ = 0;
    forEachDrawingLine(source, [&](const std::string& layer, const SingleLine& line) {
        const SingleLine::Vertex& v = line.vertices.front();
        if (walk.empty()) {
            minX = maxX = v.x;
            minZ = maxZ = v.z;
        }
        minX = std::min(minX, v.x);
        maxX = std::max(maxX, v.x);
        minZ = std::min(minZ, v.z);
        maxZ = std::max(maxZ, v.z);
        walk.push_back({v.x, v.z, walk.size(), &layer, &line});
    });
    // 1600 lines give 10 by 10 cells; fewer than 64 give a single one.
    const size_t side = std::max<size_t>(1, size_t(std::sqrt(double(walk.size()) / 16.0)));
    columns = rows = side;
    // If the lines all start at one x or one z, the size of 1 keeps cellIndex from dividing by
    // zero.
    cellWidth = maxX > minX ? (maxX - minX) / float(columns) : 1.0f;
    cellDepth = maxZ > minZ ? (maxZ - minZ) / float(rows) : 1.0f;
    std::vector<size_t> cellOf(walk.size());
    // Counts go one slot further on, so the running sum turns them into start offsets: cells of 2,
    // 0 and 3 lines give 0, 2, 2, 5, and cell c runs from cellStarts[c] to just before
    // cellStarts[c + 1].
    cellStarts.assign(columns * rows + 1, 0);
    for (size_t i = 0; i < walk.size(); ++i) {
        cellOf[i] = cellIndex(walk[i].z, minZ, cellDepth, rows) * columns + cellIndex(walk[i].x, minX, cellWidth, columns);
        ++cellStarts[cellOf[i] + 1];
    }
    for (size_t c = 0; c + 1 < cellStarts.size(); ++c)
        cellStarts[c + 1] += cellStarts[c];
    entries.resize(walk.size());
    std::vector<size_t> next(cellStarts.begin(), cellStarts.end() - 1);
    for (size_t i = 0; i < walk.size(); ++i)
        entries[next[cellOf[i]]++] = walk[i];
}

void DrawingLineIndex::collect(const SheetRect& box, std::vector<const Entry*>& out) const
{
    out.clear();
    if (entries.empty() || box[2] < box[0] || box[1] < box[3])
        return;
    const size_t c0 = cellIndex(box[0], minX, cellWidth, columns), c1 = cellIndex(box[2], minX, cellWidth, columns);
    const size_t r0 = cellIndex(box[3], minZ, cellDepth, rows), r1 = cellIndex(box[1], minZ, cellDepth, rows);
    // Cells lie row by row, so columns c0 to c1 of a row are one unbroken run of entries. Rim
    // cells, and border cells reached by clamping, can also hold lines outside the box, hence the
    // test.
    for (size_t r = r0; r <= r1; ++r)
        for (size_t i = cellStarts[r * columns + c0]; i < cellStarts[r * columns + c1 + 1]; ++i)
            if (inBox(box, entries[i].x, entries[i].z))
                out.push_back(&entries[i]);
    // Restores the drawing's walk, so the copies come in the same sequence as without the index.
    std::sort(out.begin(), out.end(), [](const Entry* a, const Entry* b) { return a->order < b->order; });
}

// Copies into target what lies in B: whole lines chosen by their first vertex, not cut at the
// edge, and texts chosen by their position. With an index the lines come from its cells, with null
// from a full scan of source. Category entries are appended without a check for duplicates, so a
// target is to be filled once.
void copyDrawingRegion(const StrReferenceGraph& source, StrReferenceGraph& target, const SheetRect& B,
                       const SheetRect& slot, const std::map<const TextElement*, VORN::Vector3>& shifted,
                       const DrawingLineIndex* index)
{
    // A pure move of the lower corner: B starting at (100, 50) and a slot at (0, 200) give T =
    // (-100, 0, 150), so (110, 60) lands on (10, 210). The slot's far corner is not looked at.
    const VORN::Vector3 T(slot[0] - B[0], 0, slot[3] - B[3]);
    std::set<MultiLine*> touched;
    const auto copyLine = [&](const std::string& layer, const SingleLine& line) {
        std::vector<std::shared_ptr<BaseObject>>& list = target.entityLayerMap[layer];
        if (list.empty())
            list.push_back(makeShape3D());
        // The lines of a layer gather in the last object of its list, which must be a Shape3D as
        // the cast is unchecked.
        auto& last = static_cast<Shape3D&>(*list.back());
        if (!last.outline)
            last.outline = std::make_shared<MultiLine>();
        last.outline->lines.push_back(line);
        SingleLine& copy = last.outline->lines.back();
        for (SingleLine::Vertex& v : copy.vertices) {
            v.x += T.x;
            v.z += T.z;
        }
        // Arc points cached with the source stand where the source does: built anew.
        copy.markArcsStale();
        last.outline->currentLine = -1;
        touched.insert(last.outline.get());
    };
    if (index) {
        std::vector<const DrawingLineIndex::Entry*> hits;
        index->collect(B, hits);
        // Room for the copies first: a line is heavy to move when its list grows.
        std::map<const std::string*, size_t> perLayer;
        // Entries of one layer share the address of the same key, so counting by pointer is
        // enough.
        for (const DrawingLineIndex::Entry* e : hits)
            ++perLayer[e->layer];
        for (const auto& [layer, count] : perLayer) {
            std::vector<std::shared_ptr<BaseObject>>& list = target.entityLayerMap[*layer];
            if (list.empty())
                list.push_back(makeShape3D());
            auto& last = static_cast<Shape3D&>(*list.back());
            if (!last.outline)
                last.outline = std::make_shared<MultiLine>();
            last.outline->lines.reserve(last.outline->lines.size() + count);
        }
        for (const DrawingLineIndex::Entry* e : hits)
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
    // Each outline notifies once, after its last line, instead of once per line.
    for (MultiLine* outline : touched)
        outline->notifyListeners();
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
                // The offset is added in the batch's own axes, before the rotation, and so also
                // decides whether the text falls in B.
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
        // Text batches follow the same rule, with categories found by index; target must have at
        // least as many as source.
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

// Gives each sheet with a view of kind 1 a fresh graph; sheets that have a sourceSheet are passed
// over. literalScan leaves the index out, which changes the cost but not the lines or their order.
void ParmTabSearchProssor::buildSheetDrawings(bool literalScan)
{
    if (!refGraph)
        return;
    std::unique_ptr<DrawingLineIndex> index;
    // Built once for the whole loop, as the sheets query the same drawing.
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
        // Keyed by the element of the reference drawing, which is how copyDrawingRegion looks
        // offsets up; if two marks share a source, the later one wins.
        for (const SheetMark& mark : view->embedMarks)
            if (mark.text && mark.text->flag && mark.text->source)
                shifted[mark.text->source] =
                    VORN::Vector3(mark.text->point[0], mark.text->point[1], mark.text->point[2]);
        copyDrawingRegion(*refGraph, *sheet->sheetGraph, view->clusterRect, sheet->slotRect, shifted, index.get());
        sheet->sheetGraph->refreshDisplay();
    }
}

// Converts each sheet's graph in place from plan to model coordinates, so it must run once, after
// buildSheetDrawings and after the models are set: a second run would subtract the model's
// position again.
void ParmTabSearchProssor::attachSheetDrawings()
{
    for (DwgDraw_SingleSubPlate* sheet : sheets) {
        if (sheet->sourceSheet || !sheet->revModel || !sheet->result)
            continue;
        BaseObject* target = sheet->revModel.get();
        // For a Plate the result goes to its first subPlate, or nowhere if it has none; the
        // drawing below still goes to revModel itself.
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
                            // With P at (10, 0, 5) and no rotation, a vertex at (12, 0, 9) becomes
                            // (2, 0, 4). y is set to 0 so the drawing lies flat in the model's own
                            // plane.
                            const VORN::Vector3 w = Qi * (v.position() - P);
                            v.x = w.x;
                            v.y = 0;
                            v.z = w.z;
                        }
                        // Arc points cached before this loop still stand in plan coordinates.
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
                    // Height is cleared before the turn back into the batch's axes, where it need
                    // not lie along y.
                    w.y = 0;
                    const VORN::Vector3 at = Qb.Inverse() * w;
                    if ((e->position - at).length() > 0.001f)
                        e->setPosition(at);
                }
                showOnSheetLayer(*batch);
            }
        // Model and sheet now refer to the same graph, so a later change through one shows in the
        // other.
        model.referenceGraph = sheet->sheetGraph;
    }
}

}  // namespace zel
