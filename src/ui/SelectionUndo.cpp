#include "ui/SelectionUndo.h"

#include <utility>

namespace zel {

namespace {

template <class M>
void appendMap(M& into, const M& from)
{
    for (const auto& [key, list] : from)
        if (key)
            into[key].insert(into[key].end(), list.begin(), list.end());
}

template <class M>
void dropEmptyEntries(M& map)
{
    std::erase_if(map, [](const auto& entry) { return entry.second.empty(); });
}

}  // namespace

SelectionUndo::SelectionUndo(const SelectionSet& before, const SelectionSet& after,
                             std::function<const SelectionSet&()> current,
                             std::function<void(const SelectionSet&)> restore)
    : removed_(subtract(before, after)), added_(subtract(after, before)), current_(std::move(current)),
      restore_(std::move(restore))
{
    kind = 0;
}

void SelectionUndo::apply(bool undo)
{
    if (undo)
        applyChildren(true);
    if (current_ && restore_) {
        // Undo takes back what joined and returns what left; redo the other way round.
        const SelectionSet& now = current_();
        restore_(undo ? patch(now, added_, removed_) : patch(now, removed_, added_));
    }
    if (!undo)
        applyChildren(false);
}

SelectionSet SelectionUndo::subtract(const SelectionSet& a, const SelectionSet& b)
{
    SelectionSet left = a;
    SelectionSet right = b;
    right.normalise();
    SelectionSet result = left.split(right).first;
    dropEmptyEntries(result.rebarParts);
    dropEmptyEntries(result.trussParts);
    dropEmptyEntries(result.outlineLines);
    return result;
}

SelectionSet SelectionUndo::unite(const SelectionSet& a, const SelectionSet& b)
{
    SelectionSet result = a;
    result.objects.insert(result.objects.end(), b.objects.begin(), b.objects.end());
    result.labels.insert(result.labels.end(), b.labels.begin(), b.labels.end());
    appendMap(result.rebarParts, b.rebarParts);
    appendMap(result.trussParts, b.trussParts);
    appendMap(result.outlineLines, b.outlineLines);
    result.normalise();
    return result;
}

SelectionSet SelectionUndo::patch(const SelectionSet& set, const SelectionSet& removed, const SelectionSet& added)
{
    return unite(subtract(set, removed), added);
}

}  // namespace zel
