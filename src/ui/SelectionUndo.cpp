/*
 * Records a selection change as two sets, what left and what joined, and replays it on whatever
 * the selection is at that moment. The constructor gets both sets from subtract; apply hands them
 * to patch, swapped for undo, and gives the result to the restore callback. patch is subtract
 * followed by unite. The set functions rely on object and label lists sorted by address, since
 * they merge them in one pass.
 */
#include "ui/SelectionUndo.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <utility>

namespace zel {

namespace {

// Only joins the lists end to end, so the result may be unsorted and hold duplicates until
// normaliseMaps has run. Entries of from with a null key are left out.
template <class M>
void appendMap(M& into, const M& from)
{
    for (const auto& [key, list] : from)
        if (key)
            into[key].insert(into[key].end(), list.begin(), list.end());
}

void normaliseMaps(SelectionSet& set)
{
    // Read first: the tree is taken over from the sets sharing it only when a list changes.
    auto sortLists = [](auto& map) {
        // greater_equal also catches equal neighbours: {1, 3, 3} counts as unordered and becomes
        // {1, 3}.
        const bool ordered = std::all_of(map.begin(), map.end(), [](const auto& entry) {
            return std::adjacent_find(entry.second.begin(), entry.second.end(), std::greater_equal<int>()) ==
                   entry.second.end();
        });
        if (ordered)
            return;
        for (auto& [key, list] : map.edit()) {
            std::sort(list.begin(), list.end());
            list.erase(std::unique(list.begin(), list.end()), list.end());
        }
    };
    sortLists(set.rebarParts);
    sortLists(set.trussParts);
    sortLists(set.outlineLines);
}


}  // namespace

// With before {A, B} and after {B, C}, removed is {A} and added is {C}.
SelectionUndo::SelectionUndo(const SelectionSet& before, const SelectionSet& after,
                             std::function<const SelectionSet&()> current,
                             std::function<void(const SelectionSet&)> restore)
    : SelectionUndo(Difference{subtract(before, after), subtract(after, before)}, std::move(current),
                    std::move(restore))
{
}

SelectionUndo::SelectionUndo(Difference difference, std::function<const SelectionSet&()> current,
                             std::function<void(const SelectionSet&)> restore)
    : removed_(std::move(difference.removed)), added_(std::move(difference.added)), current_(std::move(current)),
      restore_(std::move(restore))
{
    kind = 0;
}

// Undo runs the child records before the selection, redo after it, so the two directions mirror
// each other.
void SelectionUndo::apply(bool undo)
{
    if (undo)
        applyChildren(true);
    if (current_ && restore_) {
        // Undo takes back what joined and returns what left; redo the other way round.
        const SelectionSet& now = current_();
        // patch builds a new set before restore_ is called, so restore_ may overwrite the
        // selection that now refers to.
        restore_(undo ? patch(now, added_, removed_) : patch(now, removed_, added_));
    }
    if (!undo)
        applyChildren(false);
}

SelectionSet SelectionUndo::subtract(const SelectionSet& a, const SelectionSet& b)
{
    // Both sets are normalised (sorted by address): one merge pass per list, copying only what
    // stays. Large selections change a little at a time, so this runs on every edit.
    SelectionSet result;
    // std::less gives a total order over unrelated pointers, which the plain < does not promise;
    // the lists must be sorted by this same order.
    auto lessPtr = [](const auto& x, const auto& y) { return std::less<const void*>()(x.get(), y.get()); };
    std::set_difference(a.objects.begin(), a.objects.end(), b.objects.begin(), b.objects.end(),
                        std::back_inserter(result.objects), lessPtr);
    std::set_difference(a.labels.begin(), a.labels.end(), b.labels.begin(), b.labels.end(),
                        std::back_inserter(result.labels), lessPtr);
    auto mapMinus = [](const auto& left, const auto& right, auto& out) {
        for (const auto& [key, list] : left) {
            if (!key)
                continue;
            auto found = right.find(key);
            if (found == right.end()) {
                if (!list.empty())
                    out[key] = list;
                continue;
            }
            std::vector<int> rest;
            std::set_difference(list.begin(), list.end(), found->second.begin(), found->second.end(),
                                std::back_inserter(rest));
            // {1, 2, 5} minus {2} leaves {1, 5}; when nothing is left the key gets no entry.
            if (!rest.empty())
                out[key] = std::move(rest);
        }
    };
    mapMinus(a.rebarParts, b.rebarParts, result.rebarParts);
    mapMinus(a.trussParts, b.trussParts, result.trussParts);
    mapMinus(a.outlineLines, b.outlineLines, result.outlineLines);
    return result;
}

SelectionSet SelectionUndo::unite(const SelectionSet& a, const SelectionSet& b)
{
    SelectionSet result;
    auto lessPtr = [](const auto& x, const auto& y) { return std::less<const void*>()(x.get(), y.get()); };
    std::set_union(a.objects.begin(), a.objects.end(), b.objects.begin(), b.objects.end(),
                   std::back_inserter(result.objects), lessPtr);
    std::set_union(a.labels.begin(), a.labels.end(), b.labels.begin(), b.labels.end(),
                   std::back_inserter(result.labels), lessPtr);
    result.rebarParts = a.rebarParts;
    result.trussParts = a.trussParts;
    result.outlineLines = a.outlineLines;
    appendMap(result.rebarParts, b.rebarParts);
    appendMap(result.trussParts, b.trussParts);
    appendMap(result.outlineLines, b.outlineLines);
    normaliseMaps(result);
    return result;
}

SelectionSet SelectionUndo::patch(const SelectionSet& set, const SelectionSet& removed, const SelectionSet& added)
{
    // Subtracting first means an element in both removed and added ends up in the result.
    return unite(subtract(set, removed), added);
}

}  // namespace zel
