#include "recognition/BPCSearch.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_map>

#include "catalogue/PropertyLibrary.h"
#include "geometry/GroundPlaneRelations.h"
#include "model/BaseObject.h"
#include "model/Shape3D.h"
#include "recognition/ResultBoxGrid.h"
#include "recognition/SearchResult.h"
#include "recognition/TextBatch.h"

namespace zel {

namespace {
// Kinds of lists 1..11.
constexpr int32_t kListKinds[12] = {0, 1, 2, 8, 3, 4, 5, 6, 7, 13, 14, 9};

// The lists a result of the kind is linked with (linkResult) and compared with (linkNewResult).
std::vector<int> linkListsOf(int32_t kind)
{
    switch (kind) {
    case 1: return {5, 4};
    case 2:
    case 8: return {5, 4};
    case 3: return {1, 2, 3, 5, 4};
    case 4: return {4, 2, 3};
    default: return {};
    }
}

std::vector<int> conflictListsOf(int32_t kind)
{
    switch (kind) {
    case 1: return {2, 3, 4, 5};
    case 2: return {3, 4, 5, 1};
    case 3: return {5, 2, 3, 1};
    case 4: return {4, 1, 2, 3};
    case 8: return {2, 4, 5, 1};
    default: return {};
    }
}

using PlanBox = ResultPlanBox;

PlanBox planBoxOf(const VORN::FastArray<VORN::Vector3>& outline)
{
    PlanBox b;
    if (outline.size() < 2)
        return b;
    b.minX = b.maxX = outline[0].x;
    b.minZ = b.maxZ = outline[0].z;
    for (const VORN::Vector3& p : outline) {
        if (!std::isfinite(p.x) || !std::isfinite(p.z))
            return PlanBox{};
        b.minX = std::min(b.minX, p.x), b.maxX = std::max(b.maxX, p.x);
        b.minZ = std::min(b.minZ, p.z), b.maxZ = std::max(b.maxZ, p.z);
    }
    b.valid = true;
    return b;
}

// The overlap test gives up on two outlines whose boxes lie further apart than its tolerance;
// candidates are gathered with a wider margin, so that no pair it would accept is left out.
constexpr float kBoxMargin = ResultBoxGrid::kMargin;

// The grid over the boxes of one result list, taken from the current outlines (or the
// recognised ones).
class ListBoxIndex {
public:
    ListBoxIndex(const BPCSearch::ResultList& list, bool current) : grid(boxesOf(list, current)) {}

    // Indices of the entries whose box may meet the box, ascending.
    std::vector<size_t> candidates(const PlanBox& b) const
    {
        std::vector<size_t> out;
        grid.candidates(b, out);
        return out;
    }
    // The same into a buffer kept by the caller, so that a run of queries allocates once.
    void candidates(const PlanBox& b, std::vector<size_t>& out) const { grid.candidates(b, out); }
    // The box of entry i, as taken when the index was made.
    const PlanBox& box(size_t i) const { return grid.box(i); }

private:
    static std::vector<PlanBox> boxesOf(const BPCSearch::ResultList& list, bool current)
    {
        std::vector<PlanBox> boxes;
        boxes.reserve(list.size());
        for (const auto& r : list)
            boxes.push_back(r ? planBoxOf(current ? r->outline() : r->recognisedOutline) : PlanBox{});
        return boxes;
    }

    ResultBoxGrid grid;
};

const BPCSearch::ResultList& emptyResultList()
{
    static const BPCSearch::ResultList empty;
    return empty;
}
}  // namespace

int32_t BPCSearch::kindOfList(int listNumber)
{
    return listNumber >= 1 && listNumber <= 11 ? kListKinds[listNumber] : 0;
}

int BPCSearch::listOfKind(int32_t kind)
{
    for (int i = 1; i <= 11; ++i)
        if (kListKinds[i] == kind)
            return i;
    return 0;
}

const BPCSearch::ResultList& BPCSearch::list(int listNumber) const
{
    const auto it = results.find(kindOfList(listNumber));
    return it == results.end() ? emptyResultList() : it->second;
}

std::shared_ptr<SearchResult> BPCSearch::createResult(int32_t kind)
{
    const int number = listOfKind(kind);
    if (number == 0 || number == 11)
        return nullptr;
    auto result = std::make_shared<SearchResult>(floor, kind);
    list(number).push_back(result);
    return result;
}

std::shared_ptr<SearchResult> BPCSearch::findResult(uint32_t id) const
{
    for (const auto& [kind, entries] : results)
        for (const auto& r : entries)
            if (r->runtimeId == id)
                return r;
    return nullptr;
}

bool BPCSearch::changeResultKind(const std::shared_ptr<SearchResult>& result, int32_t kind)
{
    if (!result)
        return false;
    int source = 0;
    switch (result->kind) {
    case 1: source = 1; break;
    case 2: source = 2; break;
    case 3: source = 4; break;
    case 4: source = 5; break;
    case 8: source = 3; break;
    default: break;
    }
    const int target = kind == 1 ? 1 : kind == 2 ? 2 : kind == 8 ? 3 : 0;
    if (!source || !target)
        return false;
    std::lock_guard<std::mutex> lock(mutex);
    ResultList& from = list(source);
    const auto it = std::find(from.begin(), from.end(), result);
    if (it == from.end())
        return false;
    result->kind = kind;
    list(target).push_back(result);
    from.erase(std::find(from.begin(), from.end(), result));
    changed = true;
    return true;
}

void BPCSearch::linkNewResult(const std::shared_ptr<SearchResult>& result)
{
    if (!result)
        return;
    for (int number : conflictListsOf(result->kind))
        for (const auto& other : list(number))
            if (other != result)
                result->addConflictIfOverlapping(other);
}

void BPCSearch::linkResult(const std::shared_ptr<SearchResult>& result)
{
    if (!result || result->hidden)
        return;
    const float tolerance = 0.01f;
    const PlanBox own = planBoxOf(result->recognisedOutline);
    for (int number : linkListsOf(result->kind))
        for (const auto& other : list(number)) {
            if (!other || other == result || other->hidden)
                continue;
            if (own.valid) {
                const PlanBox box = planBoxOf(other->outline());
                if (box.valid && (own.minX > box.maxX + kBoxMargin || box.minX > own.maxX + kBoxMargin
                                  || own.minZ > box.maxZ + kBoxMargin || box.minZ > own.maxZ + kBoxMargin))
                    continue;
            }
            ++polygonTests;
            if (classifyPolygonOverlapXZ(result->recognisedOutline, other->outline(), &tolerance) >= 0)
                result->addLink(other);
        }
}

void BPCSearch::linkResultsOfList(const ResultList& entries)
{
    for (const auto& result : entries)
        linkResult(result);
}

struct BPCSearch::LinkPass {
    struct Source {
        SearchResult* result;
        // The entries of the link lists whose boxes come near, in the order they are tested; the
        // lists stay as they are until the links are made.
        std::vector<const std::shared_ptr<SearchResult>*> candidates;
        // Per candidate: the outlines overlap.
        std::vector<char> overlaps;
    };
    std::vector<Source> sources;
};

std::shared_ptr<BPCSearch::LinkPass> BPCSearch::beginLinkPass()
{
    for (int number = 1; number <= 5; ++number)
        for (const auto& result : list(number))
            result->connections.clear();
    // Outlines do not change while linking: one box index per list serves every query.
    std::vector<std::unique_ptr<ListBoxIndex>> index(6);
    for (int number = 1; number <= 5; ++number)
        index[size_t(number)] = std::make_unique<ListBoxIndex>(list(number), true);
    auto pass = std::make_shared<LinkPass>();
    for (int number = 1; number <= 5; ++number)
        for (const auto& result : list(number)) {
            if (!result || result->hidden)
                continue;
            LinkPass::Source source{result.get(), {}, {}};
            const PlanBox own = planBoxOf(result->recognisedOutline);
            for (int target : linkListsOf(result->kind)) {
                const ResultList& others = list(target);
                for (size_t i : index[size_t(target)]->candidates(own)) {
                    const auto& other = others[i];
                    if (!other || other == result || other->hidden)
                        continue;
                    source.candidates.push_back(&other);
                }
            }
            pass->sources.push_back(std::move(source));
        }
    return pass;
}

void BPCSearch::testLinks(LinkPass& pass, size_t k) const
{
    LinkPass::Source& source = pass.sources[k];
    const float tolerance = 0.01f;
    source.overlaps.resize(source.candidates.size());
    for (size_t i = 0; i < source.candidates.size(); ++i)
        source.overlaps[i] =
            classifyPolygonOverlapXZ(source.result->recognisedOutline, (*source.candidates[i])->outline(), &tolerance) >= 0;
    polygonTests += source.candidates.size();
}

size_t BPCSearch::linkSourceCount(const LinkPass& pass)
{
    return pass.sources.size();
}

void BPCSearch::applyLinkPass(const LinkPass& pass)
{
    for (const LinkPass::Source& source : pass.sources)
        for (size_t i = 0; i < source.candidates.size(); ++i)
            if (i < source.overlaps.size() && source.overlaps[i])
                source.result->addLink(*source.candidates[i]);
}

void BPCSearch::rebuildLinks()
{
    const std::shared_ptr<LinkPass> pass = beginLinkPass();
    for (size_t k = 0; k < pass->sources.size(); ++k)
        testLinks(*pass, k);
    applyLinkPass(*pass);
}

void BPCSearch::applySearchResultsAfterLoad()
{
    // Both outline steps of a slab reshape its edge holes from the same corners: the corner
    // classes the first step takes are read back by the second.
    const ResultList& slabs = list(5);
    std::vector<int8_t> cornerStore;
    std::vector<SearchResult::HoleCornerClasses> cornerClasses(slabs.size(), {&cornerStore, 0, false});
    for (size_t k = 0; k < slabs.size(); ++k)
        slabs[k]->setOutlineOffset(-0.0005f, &cornerClasses[k]);
    // Outlines do not change during the pass: the boxes are taken once per result (the columns'
    // here, the other lists' by their index) and one candidate buffer serves every query.
    std::vector<std::unique_ptr<ListBoxIndex>> index(6);
    for (int number = 2; number <= 5; ++number)
        index[size_t(number)] = std::make_unique<ListBoxIndex>(list(number), true);
    std::vector<PlanBox> columnBoxes;
    columnBoxes.reserve(list(1).size());
    for (const auto& r : list(1))
        columnBoxes.push_back(r ? planBoxOf(r->outline()) : PlanBox{});
    std::vector<size_t> nearby;
    for (int a = 1; a <= 4; ++a)
        for (int b = a + 1; b <= 5; ++b) {
            const ResultList& firsts = list(a);
            const ResultList& others = list(b);
            if (others.empty())
                continue;  // no candidate for any query
            const ListBoxIndex& otherIndex = *index[size_t(b)];
            for (size_t k = 0; k < firsts.size(); ++k) {
                const auto& first = firsts[k];
                if (!first || first->hidden)
                    continue;
                const PlanBox& own = a == 1 ? columnBoxes[k] : index[size_t(a)]->box(k);
                otherIndex.candidates(own, nearby);
                for (size_t i : nearby) {
                    if (!others[i] || others[i]->hidden)
                        continue;
                    // Outlines whose boxes meet at most along a line lie on the two sides of that
                    // line: their insides never overlap, so they need no test.
                    const PlanBox& box = otherIndex.box(i);
                    if (own.valid && box.valid
                        && (std::min(own.maxX, box.maxX) <= std::max(own.minX, box.minX)
                            || std::min(own.maxZ, box.maxZ) <= std::max(own.minZ, box.minZ)))
                        continue;
                    ++polygonTests;
                    first->addConflictIfOverlapping(others[i]);
                }
            }
        }
    for (size_t k = 0; k < slabs.size(); ++k)
        slabs[k]->resetOutline(&cornerClasses[k]);
    for (int number = 1; number <= 5; ++number)
        for (const auto& result : list(number))
            result->colourDirty = true;
}

void BPCSearch::keepLockedResults()
{
    releaseLabelBatches();
    for (int number : {1, 2, 3, 4, 5, 11}) {
        ResultList& entries = list(number);
        std::erase_if(entries, [](const std::shared_ptr<SearchResult>& r) { return !r || r->hidden || !r->locked; });
    }
    // Each item once, in the order first met: an item linked from several kept results is one
    // result of its list, not one per link.
    ResultList items[11];
    std::set<const SearchResult*> seen;
    const auto collect = [&](int number, const std::shared_ptr<SearchResult>& item) {
        if (item && !item->hidden && seen.insert(item.get()).second)
            items[number - 6].push_back(item);
    };
    for (int number : {1, 2, 3, 4, 5, 11})
        for (const auto& result : list(number)) {
            for (const auto& link : result->holes)
                if (auto hole = link.lock())
                    collect(hole->kind == 5 ? 6 : 7, hole);
            for (const auto& link : result->cableBoxes)
                collect(8, link.lock());
            for (const auto& link : result->waterStops)
                collect(9, link.lock());
            for (const auto& link : result->outlineItems)
                collect(10, link.lock());
        }
    for (int number = 6; number <= 10; ++number)
        list(number) = std::move(items[number - 6]);
}

void BPCSearch::setVisible(bool visible)
{
    for (int number = 1; number <= 5; ++number)
        for (const auto& result : list(number))
            result->setVisible(visible);
    // The label batches follow (their renderables with them).
    for (const std::shared_ptr<TextBatch>* batch : {&beamLabels, &columnLabels, &slabLabels})
        if (*batch && (*batch)->visible != visible)
            (*batch)->setVisible(visible);
    if (!visible)
        return;
    for (int number : {1, 4})
        for (const auto& result : list(number)) {
            result->prefabEnabled = true;
            if (result->model)
                result->model->setDetailFlag(result->prefab ? 1 : 0);
        }
}

std::vector<std::pair<std::shared_ptr<SearchResult>, std::shared_ptr<SearchResult>>> BPCSearch::conflictPairs() const
{
    std::vector<std::pair<SearchResult*, SearchResult*>> pairs;
    for (int number = 1; number <= 5; ++number)
        for (const auto& result : list(number))
            result->collectOpenConflictPairs(pairs);
    std::sort(pairs.begin(), pairs.end());
    pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
    std::vector<std::pair<std::shared_ptr<SearchResult>, std::shared_ptr<SearchResult>>> out;
    out.reserve(pairs.size());
    for (const auto& [a, b] : pairs)
        out.emplace_back(a->shared_from_this(), b->shared_from_this());
    return out;
}

bool BPCSearch::hasOpenConflict() const
{
    for (int number = 1; number <= 5; ++number)
        for (const auto& result : list(number))
            if (result->hasOpenConflict())
                return true;
    return false;
}

bool BPCSearch::allResultsHidden() const
{
    for (int number = 1; number <= 5; ++number)
        for (const auto& result : list(number))
            if (!result->hidden)
                return false;
    return true;
}

std::vector<BPCSearch::ModelledEntry> BPCSearch::collectModelledBeamsAndSlabs() const
{
    std::vector<ModelledEntry> out;
    for (int number : {4, 5})
        for (const auto& result : list(number)) {
            // Read without hiding: the list must not change what the view shows.
            if (result->hidden || !result->madeModel())
                continue;
            const SearchResult::SupportCounts counts = result->supportCounts();
            out.push_back({result.get(), counts.slabSupports, counts.beamSupports, int32_t(counts.outlinePoints)});
        }
    return out;
}

void BPCSearch::assignMissingCableBoxSettings()
{
    std::shared_ptr<propertyBase> missed;
    bool looked = false;
    for (const auto& box : list(8)) {
        if (box->cableBoxSetting)
            continue;
        if (!looked) {
            looked = true;
            PropertyLibrary& library = getPropertyLibrary(kPropertyCableBox);
            const int index = library.indexOf("Missed");
            if (index >= 0) {
                const auto records = library.snapshot();
                if (size_t(index) < records.size())
                    missed = records[size_t(index)];
            }
        }
        if (!missed)
            return;
        box->cableBoxSetting = missed;
    }
}

void BPCSearch::refreshDirtyResults()
{
    // While a run owns the lists, workers append to them and set these flags.
    if (isRunning())
        return;
    for (const auto& [kind, entries] : results)
        for (const auto& result : entries)
            if (result && (result->labelsDirty || result->modelShapeDirty || result->colourDirty))
                result->refresh();
}


}  // namespace zel

namespace zel {

void BPCSearch::appendDistinctResults(const ResultList& source, ResultList& target, size_t compareCount)
{
    compareCount = std::min(compareCount, target.size());
    target.reserve(target.size() + source.size());
    if (compareCount == 0) {
        target.insert(target.end(), source.begin(), source.end());
        return;
    }
    // The grid over the first compareCount results gives, for each source result, the few
    // whose boxes come near; those are tested in list order, so the first overlap found is the
    // one the plain scan would find.
    const ResultList compared(target.begin(), target.begin() + std::ptrdiff_t(compareCount));
    const ListBoxIndex index(compared, true);
    for (const auto& r : source) {
        if (!r)
            continue;
        const VORN::FastArray<VORN::Vector3>& outline = r->outline();
        bool overlaps = false;
        for (size_t i : index.candidates(planBoxOf(outline))) {
            if (compared[i] && classifyPolygonOverlapXZ(outline, compared[i]->outline()) > 0) {
                overlaps = true;
                break;
            }
        }
        if (!overlaps)
            target.push_back(r);
    }
}

void BPCSearch::appendDistinctResultsLinear(const ResultList& source, ResultList& target, size_t compareCount)
{
    compareCount = std::min(compareCount, target.size());
    target.reserve(target.size() + source.size());
    for (const auto& r : source) {
        if (!r)
            continue;
        bool overlaps = false;
        for (size_t i = 0; i < compareCount && !overlaps; ++i)
            overlaps = target[i] && classifyPolygonOverlapXZ(r->outline(), target[i]->outline()) > 0;
        if (!overlaps)
            target.push_back(r);
    }
}

}  // namespace zel
