// Splitting an imported drawing into pieces of bounded size: large entities first along the
// empty gaps between the occupied bands of the sheet, then by halving; large text groups by
// halving. Category memberships move from a split item to its pieces.
#include <algorithm>
#include <cfloat>
#include <map>

#include "geometry/MultiLine.h"
#include "model/ObjectFactories.h"
#include "model/Shape3D.h"
#include "recognition/DrawingSplitItem.h"
#include "recognition/StrReferenceGraph.h"
#include "recognition/TextBatch.h"
#include "render/TextElement.h"
#include "render/overlay/GUIManager.h"
#include "vorn/core/Quaternion.h"
#include "vorn/core/SceneNode.h"

namespace zel {

namespace {

constexpr size_t kMaxEdges = 5000;
constexpr size_t kMaxTexts = 100;
constexpr float kFarCut = 3.4028235e38f;

}  // namespace

namespace drawingsplit {

size_t edgeCount(const SingleLine& line)
{
    const size_t n = line.vertices.size();
    return line.closed || n == 0 ? n : n - 1;
}

SplitBox lineBox(const SingleLine& line)
{
    SplitBox b;
    for (const auto& v : line.vertices)
        b.add(v.x, v.z);
    return b;
}

}  // namespace drawingsplit

namespace {

using drawingsplit::SplitBox;
using drawingsplit::SplitItem;
using drawingsplit::edgeCount;
using drawingsplit::lineBox;

struct SplitNode {
    SplitBox box;
    std::vector<SplitItem> items;  // what the node keeps
};

// Fills the node over the items and halves it while it weighs more than the limit. Children are
// numbered in the order of creation, a child's subtree before its next sibling, as a recursive
// fill would create them; an explicit stack keeps deep halvings off the call stack. The first
// form: each node sums its items' boxes, weights and centres again and its halves' lists grow as
// the items come.
void buildSplitTreeFirstForm(std::vector<SplitItem> rootItems, size_t limit, bool minimumSize,
                             std::vector<SplitNode>& roots, std::vector<SplitNode>& children)
{
    struct Pending {
        std::vector<SplitItem> items;
        bool root;
    };
    std::vector<Pending> stack;
    stack.push_back({std::move(rootItems), true});
    while (!stack.empty()) {
        Pending work = std::move(stack.back());
        stack.pop_back();
        std::vector<SplitNode>& list = work.root ? roots : children;
        list.emplace_back();
        const size_t at = list.size() - 1;
        SplitBox box;
        size_t weight = 0;
        for (const SplitItem& item : work.items) {
            box.add(item.box);
            weight += item.weight;
        }
        list[at].box = box;
        const float sizeX = box.maxX - box.minX, sizeZ = box.maxZ - box.minZ;
        if (weight <= limit || (minimumSize && (sizeX < 0.1f || sizeZ < 0.1f))) {
            list[at].items = std::move(work.items);
            continue;
        }
        const bool alongX = sizeX > sizeZ;
        double sum = 0;
        for (const SplitItem& item : work.items)
            sum += alongX ? (double(item.box.minX) + item.box.maxX) / 2 : (double(item.box.minZ) + item.box.maxZ) / 2;
        const float split = float(sum / double(work.items.size()));
        SplitBox first = box, second = box;
        if (alongX)
            first.maxX = split, second.minX = split;
        else
            first.maxZ = split, second.minZ = split;
        std::vector<SplitItem> a, b, kept;
        for (SplitItem& item : work.items) {
            if (item.box.inside(first))
                a.push_back(std::move(item));
            else if (item.box.inside(second))
                b.push_back(std::move(item));
            else
                kept.push_back(std::move(item));
        }
        // Items all at one point (a box of no size) all fall into one half, which would be halved
        // the same way for ever: such a node keeps them whole.
        if (a.size() == work.items.size() || b.size() == work.items.size()) {
            list[at].items = a.empty() ? std::move(b) : std::move(a);
            continue;
        }
        list[at].items = std::move(kept);
        // The second group is filled after the whole subtree of the first.
        if (!b.empty())
            stack.push_back({std::move(b), false});
        if (!a.empty())
            stack.push_back({std::move(a), false});
    }
}

// What a node's fill needs of its items, summed in their order: the box, the weight and the sums
// of the centres along x and z.
struct SplitTotals {
    SplitBox box;
    size_t weight = 0;
    double sumX = 0, sumZ = 0;
    void add(const SplitItem& item)
    {
        box.add(item.box);
        weight += item.weight;
        sumX += (double(item.box.minX) + item.box.maxX) / 2;
        sumZ += (double(item.box.minZ) + item.box.maxZ) / 2;
    }
};

// buildSplitTreeFirstForm in one pass over each node's items: the items live in two buffers, a
// node's in either one at the same places, and its halving writes its halves' items into the
// other one (the first half from the front, the second from the back, turned round afterwards)
// while it sums what the halves' fills need. The same sums in the same order: the same nodes.
void buildSplitTree(std::vector<SplitItem> rootItems, size_t limit, bool minimumSize, std::vector<SplitNode>& roots,
                    std::vector<SplitNode>& children)
{
    struct Pending {
        size_t begin, end;
        bool inSpare;  // the items are in the spare buffer
        bool root;
        SplitTotals totals;
    };
    std::vector<SplitItem> spare;
    Pending top{0, rootItems.size(), false, true, {}};
    for (const SplitItem& item : rootItems)
        top.totals.add(item);
    std::vector<Pending> stack;
    stack.push_back(top);
    while (!stack.empty()) {
        const Pending work = stack.back();
        stack.pop_back();
        std::vector<SplitNode>& list = work.root ? roots : children;
        SplitNode& node = list.emplace_back();
        const SplitBox box = work.totals.box;
        node.box = box;
        SplitItem* const from = (work.inSpare ? spare.data() : rootItems.data()) + work.begin;
        const size_t count = work.end - work.begin;
        const float sizeX = box.maxX - box.minX, sizeZ = box.maxZ - box.minZ;
        if (work.totals.weight <= limit || (minimumSize && (sizeX < 0.1f || sizeZ < 0.1f))) {
            node.items.assign(from, from + count);
            continue;
        }
        const bool alongX = sizeX > sizeZ;
        const float split = float((alongX ? work.totals.sumX : work.totals.sumZ) / double(count));
        SplitBox first = box, second = box;
        if (alongX)
            first.maxX = split, second.minX = split;
        else
            first.maxZ = split, second.minZ = split;
        if (spare.empty())
            spare.resize(rootItems.size());
        SplitItem* const to = (work.inSpare ? rootItems.data() : spare.data()) + work.begin;
        SplitItem* front = to;
        SplitItem* back = to + count;
        SplitTotals a, b;
        for (size_t k = 0; k < count; ++k) {
            const SplitItem& item = from[k];
            if (item.box.inside(first)) {
                a.add(item);
                *front++ = item;
            } else if (item.box.inside(second)) {
                b.add(item);
                *--back = item;
            } else {
                node.items.push_back(item);
            }
        }
        std::reverse(back, to + count);
        const size_t inFirst = size_t(front - to), inSecond = size_t(to + count - back);
        // Items all at one point (a box of no size) all fall into one half, which would be halved
        // the same way for ever: such a node keeps them whole (its own items are still in order).
        if (inFirst == count || inSecond == count) {
            node.items.assign(from, from + count);
            continue;
        }
        const size_t secondBegin = work.begin + count - inSecond;
        // The second group is filled after the whole subtree of the first.
        if (inSecond)
            stack.push_back({secondBegin, secondBegin + inSecond, !work.inSpare, false, b});
        if (inFirst)
            stack.push_back({work.begin, work.begin + inFirst, !work.inSpare, false, a});
    }
}

void unionInterval(std::vector<std::pair<float, float>>& bands, float lo, float hi)
{
    bands.emplace_back(lo, hi);
}

std::vector<std::pair<float, float>> mergedBands(std::vector<std::pair<float, float>> bands)
{
    std::sort(bands.begin(), bands.end());
    std::vector<std::pair<float, float>> out;
    for (const auto& b : bands) {
        if (!out.empty() && b.first <= out.back().second)
            out.back().second = std::max(out.back().second, b.second);
        else
            out.push_back(b);
    }
    return out;
}

std::vector<float> cutsOf(const std::vector<std::pair<float, float>>& bands)
{
    std::vector<float> cuts{-kFarCut};
    for (size_t i = 0; i + 1 < bands.size(); ++i)
        cuts.push_back((bands[i].second + bands[i + 1].first) / 2);
    cuts.push_back(kFarCut);
    return cuts;
}

}  // namespace

struct StrReferenceGraph::SplitGrid {
    std::vector<float> xCuts, zCuts;
    std::map<const BaseObject*, std::vector<std::shared_ptr<BaseObject>>> entityPieces;
    std::map<const TextBatch*, std::vector<std::shared_ptr<TextBatch>>> textPieces;
    // Each outline's lines as the bands measured them (box, edges, index), in their order.
    std::map<const MultiLine*, std::vector<drawingsplit::SplitItem>> measuredLines;
    // The halvings sum their halves as they fill them (off: the first form, each node sums its
    // items again and the halves' lists grow as items come).
    bool countAhead = true;
};

namespace {

void growSplitTree(const StrReferenceGraph::SplitGrid& grid, std::vector<SplitItem> items, size_t limit,
                   bool minimumSize, std::vector<SplitNode>& roots, std::vector<SplitNode>& children)
{
    if (grid.countAhead)
        buildSplitTree(std::move(items), limit, minimumSize, roots, children);
    else
        buildSplitTreeFirstForm(std::move(items), limit, minimumSize, roots, children);
}

}  // namespace

std::vector<std::shared_ptr<BaseObject>> StrReferenceGraph::splitEntity(SplitGrid& grid,
                                                                        const std::shared_ptr<BaseObject>& entity)
{
    auto* shape = dynamic_cast<Shape3D*>(entity.get());
    const auto measured = shape && shape->outline ? grid.measuredLines.find(shape->outline.get())
                                                  : grid.measuredLines.end();
    const bool wasMeasured = measured != grid.measuredLines.end() && measured->second.size() == shape->outline->lines.size();
    size_t edges = 0;
    if (wasMeasured)
        for (const SplitItem& item : measured->second)
            edges += item.weight;
    else if (shape && shape->outline)
        for (const SingleLine& line : shape->outline->lines)
            edges += edgeCount(line);
    if (!shape || !shape->outline || shape->outline->lines.empty() || edges <= kMaxEdges) {
        grid.entityPieces[entity.get()] = {entity};
        return {entity};
    }
    SingleLineList& lines = shape->outline->lines;
    std::vector<SplitItem> items;
    if (wasMeasured) {
        items = std::move(measured->second);
        grid.measuredLines.erase(measured);
    } else {
        items.resize(lines.size());
        for (size_t i = 0; i < lines.size(); ++i)
            items[i] = SplitItem{lineBox(lines[i]), edgeCount(lines[i]), i};
    }

    std::vector<SplitNode> roots, children;
    const size_t nx = grid.xCuts.size(), nz = grid.zCuts.size();
    if (2 * edges > kMaxEdges * (nx - 1) * (nz - 1) && nx < 100 && nz < 100) {
        // Each line goes to the first cell (rows of z bands from below, then x bands) its box
        // overlaps: found by halving over the cuts, not by testing every cell.
        const size_t cellsX = nx - 1, cellsZ = nz - 1;
        std::vector<std::vector<SplitItem>> cells(cellsX * cellsZ);
        std::vector<SplitItem> rest;
        const auto firstBand = [](const std::vector<float>& cuts, float lo, float hi) -> size_t {
            // The lowest band k with cuts[k + 1] > lo; it overlaps when also hi > cuts[k].
            const size_t k = size_t(std::upper_bound(cuts.begin() + 1, cuts.end(), lo) - (cuts.begin() + 1));
            return k + 1 < cuts.size() && hi > cuts[k] ? k : cuts.size();
        };
        // Each item's cell found once; the cells take room for what they get before it comes.
        const size_t outside = cells.size();
        std::vector<size_t> cellOf(items.size());
        std::vector<size_t> sizes(cells.size() + 1, 0);
        for (size_t i = 0; i < items.size(); ++i) {
            const SplitItem& item = items[i];
            const size_t xi = firstBand(grid.xCuts, item.box.minX, item.box.maxX);
            const size_t zi = firstBand(grid.zCuts, item.box.minZ, item.box.maxZ);
            cellOf[i] = xi < cellsX && zi < cellsZ ? zi * cellsX + xi : outside;
            ++sizes[cellOf[i]];
        }
        // When one cell gets every item its list is the entity's, as it stands (the first form
        // copies it).
        const bool oneCellHoldsAll =
            grid.countAhead && !items.empty() && std::find(sizes.begin(), sizes.end(), items.size()) != sizes.end();
        if (oneCellHoldsAll) {
            growSplitTree(grid, std::move(items), kMaxEdges, true, roots, children);
        } else {
            for (size_t c = 0; c < cells.size(); ++c)
                cells[c].reserve(sizes[c]);
            rest.reserve(sizes[outside]);
            for (size_t i = 0; i < items.size(); ++i)
                (cellOf[i] == outside ? rest : cells[cellOf[i]]).push_back(std::move(items[i]));
            for (auto& cell : cells)
                if (!cell.empty())
                    growSplitTree(grid, std::move(cell), kMaxEdges, true, roots, children);
            if (!rest.empty())
                growSplitTree(grid, std::move(rest), kMaxEdges, true, roots, children);
        }
    } else {
        growSplitTree(grid, std::move(items), kMaxEdges, true, roots, children);
    }

    std::vector<std::shared_ptr<BaseObject>> pieces;
    const auto owner = entity->getOwner().lock();
    for (const std::vector<SplitNode>* list : {&children, &roots})
        for (const SplitNode& node : *list) {
            if (node.items.empty())
                continue;
            auto piece = makeShape3D();
            piece->BaseObject::copyFrom(*entity);
            piece->setLayerIndex(20);
            if (owner)
                owner->addChild(piece);
            piece->outline = std::make_shared<MultiLine>();
            piece->outline->cableBox = shape->outline->cableBox;
            piece->outline->waterStop = shape->outline->waterStop;
            // The entity's outline is emptied below: its lines move into the pieces.
            piece->outline->lines.reserve(node.items.size());
            for (const SplitItem& item : node.items)
                piece->outline->lines.push_back(std::move(lines[item.index]));
            piece->outline->notifyListeners();
            piece->markRenderDataDirty();
            pieces.push_back(piece);
        }
    shape->outline->clear();
    if (owner)
        owner->removeChild(entity.get(), false);
    else
        entity->setRemoved(true, false, false);
    grid.entityPieces[entity.get()] = pieces;
    return pieces;
}

std::vector<std::shared_ptr<TextBatch>> StrReferenceGraph::splitTextGroup(SplitGrid& grid,
                                                                          const std::shared_ptr<TextBatch>& group)
{
    group->rebuildDirty();
    const std::vector<std::shared_ptr<TextElement>> elements = group->snapshot();
    if (elements.empty())
        return {};
    if (elements.size() <= kMaxTexts) {
        grid.textPieces[group.get()] = {group};
        return {group};
    }
    const VORN::Quaternion q = group->getOrientation();
    std::vector<SplitItem> items(elements.size());
    for (size_t i = 0; i < elements.size(); ++i) {
        const TextElement& e = *elements[i];
        SplitBox box;
        const VORN::Vector3 anchor = q * e.position;
        box.add(anchor.x, anchor.z);
        if (e.hasContent())
            for (float dx : {e.bounds[0], e.bounds[2]})
                for (float dy : {e.bounds[1], e.bounds[3]}) {
                    const VORN::Vector3 corner = q * (e.position + VORN::Vector3(dx, dy, 0));
                    box.add(corner.x, corner.z);
                }
        items[i] = SplitItem{box, 1, i};
    }
    std::vector<SplitNode> roots, children;
    growSplitTree(grid, std::move(items), kMaxTexts, false, roots, children);

    std::vector<std::shared_ptr<TextBatch>> pieces;
    for (const std::vector<SplitNode>* list : {&children, &roots})
        for (const SplitNode& node : *list) {
            if (node.items.empty())
                continue;
            auto piece = TextBatch::create();
            piece->setLayerIndex(20);
            piece->setPosition(group->getPosition());
            piece->setOrientation(q);
            piece->setMirrorX(group->mirrorX);
            piece->setMirrorY(group->mirrorY);
            std::vector<std::shared_ptr<TextElement>> adopted;
            for (const SplitItem& item : node.items)
                adopted.push_back(elements[item.index]);
            piece->adoptElements(adopted);
            pieces.push_back(piece);
        }
    group->clear();
    group->markDirty();
    if (group->visible)
        group->setVisible(false);
    grid.textPieces[group.get()] = pieces;
    return pieces;
}

void StrReferenceGraph::splitImported(bool measureLinesAgain)
{
    splitImported(measureLinesAgain, nullptr);
}

void StrReferenceGraph::splitImported(bool measureLinesAgain, drawingsplit::MeasuredLines* measured)
{
    SplitGrid grid;
    grid.countAhead = !measureLinesAgain;
    std::vector<std::pair<float, float>> xBands, zBands;
    if (grid.countAhead) {
        size_t lines = 0;
        for (const auto& [layer, items] : entityLayerMap)
            for (const auto& item : items)
                if (auto* shape = dynamic_cast<Shape3D*>(item.get()); shape && shape->outline)
                    lines += shape->outline->lines.size();
        xBands.reserve(lines);
        zBands.reserve(lines);
    }
    for (const auto& [layer, items] : entityLayerMap)
        for (const auto& item : items)
            if (auto* shape = dynamic_cast<Shape3D*>(item.get()); shape && shape->outline) {
                std::vector<SplitItem>* kept = nullptr;
                if (!measureLinesAgain) {
                    kept = &grid.measuredLines[shape->outline.get()];
                    // Lines measured as they were made, one item for each line: taken as they are.
                    std::vector<SplitItem>* known = nullptr;
                    if (measured)
                        if (const auto found = measured->find(shape->outline.get());
                            found != measured->end() && found->second.size() == shape->outline->lines.size())
                            known = &found->second;
                    if (known) {
                        *kept = std::move(*known);
                        for (const SplitItem& item : *kept) {
                            if (item.box.maxX - item.box.minX > 1.0f)
                                unionInterval(xBands, item.box.minX, item.box.maxX);
                            if (item.box.maxZ - item.box.minZ > 1.0f)
                                unionInterval(zBands, item.box.minZ, item.box.maxZ);
                        }
                        continue;
                    }
                    kept->reserve(shape->outline->lines.size());
                }
                for (const SingleLine& line : shape->outline->lines) {
                    const SplitBox b = lineBox(line);
                    if (kept)
                        kept->push_back(SplitItem{b, edgeCount(line), kept->size()});
                    if (b.maxX - b.minX > 1.0f)
                        unionInterval(xBands, b.minX, b.maxX);
                    if (b.maxZ - b.minZ > 1.0f)
                        unionInterval(zBands, b.minZ, b.maxZ);
                }
            }
    grid.xCuts = cutsOf(mergedBands(std::move(xBands)));
    grid.zCuts = cutsOf(mergedBands(std::move(zBands)));

    decltype(entityLayerMap) entities;
    for (auto& [layer, items] : entityLayerMap) {
        auto& out = entities[layer];
        for (const auto& item : items)
            if (item)
                for (auto& piece : splitEntity(grid, item))
                    out.push_back(std::move(piece));
    }
    for (auto& [category, members] : objectLists) {
        std::vector<std::shared_ptr<BaseObject>> replaced;
        for (const auto& member : members) {
            const auto it = grid.entityPieces.find(member.get());
            if (it == grid.entityPieces.end())
                replaced.push_back(member);
            else
                replaced.insert(replaced.end(), it->second.begin(), it->second.end());
        }
        members = std::move(replaced);
    }
    entityLayerMap = std::move(entities);

    GUIManager* manager = GUIManager::getSingletonPtr();
    decltype(textLayerMap) texts;
    for (auto& [layer, groups] : textLayerMap) {
        auto& out = texts[layer];
        for (const auto& group : groups) {
            if (!group)
                continue;
            for (auto& piece : splitTextGroup(grid, group)) {
                if (piece != group) {
                    if (manager) {
                        manager->unregisterBatch(group.get());
                        manager->registerBatch(piece);
                    }
                    if (VORN::SceneNode* node = group->sceneNode()) {
                        piece->createRenderables();
                        // The pieces hang where the group hung (a new node starts under the
                        // scene's root).
                        if (VORN::SceneNode* parent = node->getParentSceneNode())
                            piece->attachToNode(parent);
                    }
                }
                out.push_back(std::move(piece));
            }
        }
    }
    for (auto& members : textCategories) {
        std::vector<std::shared_ptr<TextBatch>> replaced;
        for (const auto& member : members) {
            const auto it = grid.textPieces.find(member.get());
            if (it == grid.textPieces.end()) {
                if (member && member->elementCount() > 0)
                    replaced.push_back(member);
            } else {
                replaced.insert(replaced.end(), it->second.begin(), it->second.end());
            }
        }
        members = std::move(replaced);
    }
    textLayerMap = std::move(texts);
    for (auto& [layer, groups] : textLayerMap)
        for (const auto& group : groups)
            group->removeDuplicates();
    refreshDisplay();
}

}  // namespace zel
