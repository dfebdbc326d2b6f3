/*
 * Holds what is selected, as whole objects, labels and numbered parts of bars, trusses and
 * outlines, and offers set operations on it. Objects and labels are vectors that normalise puts
 * into address order without nulls or duplicates; the parts are maps from an owner to a list of
 * indices, brought into ascending order. equals and split compare by pointer and rely on that
 * order, so selections should be normalised before they are compared or passed to split as the
 * other side. The remaining methods filter the selection by kind, ownership or overlap.
 */
#include "building/SelectionSet.h"

#include <algorithm>
#include <functional>

#include "layout/VirtualObjectView.h"
#include "model/BaseObject.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/walkingReinforcement.h"

namespace zel {

namespace {

// Sorts by address, drops duplicates and removes nulls. std::less is used because the built-in <
// gives no guaranteed order for unrelated pointers.
template <class T>
void normaliseList(std::vector<std::shared_ptr<T>>& v)
{
    if (v.size() >= 2) {
        // Nulls sort behind every real pointer, so unique folds them into a single one at the end
        // and the pop_back below removes it. For {b, null, a, null, a} with a before b, this gives
        // {a, b, null, null} less one null, then {a, b}.
        std::sort(v.begin(), v.end(), [](const auto& a, const auto& b) {
            return a && (!b || std::less<T*>()(a.get(), b.get()));
        });
        v.erase(std::unique(v.begin(), v.end(), [](const auto& a, const auto& b) { return a.get() == b.get(); }),
                v.end());
    }
    // Also covers a list of one null, which skips the sort above.
    if (!v.empty() && !v.back())
        v.pop_back();
}

// The maps are read first: a copy sharing its tree with the main window's selection takes a
// tree of its own only when a list really changes.
template <class M>
void normaliseMap(M& m)
{
    // greater_equal finds a neighbour pair that does not strictly ascend, so one test catches both
    // disorder and duplicates: {3, 5, 5} stops at 5 >= 5 and is rewritten to {3, 5}.
    const bool ordered = std::all_of(m.begin(), m.end(), [](const auto& entry) {
        return std::adjacent_find(entry.second.begin(), entry.second.end(), std::greater_equal<int>()) ==
               entry.second.end();
    });
    if (ordered)
        return;
    for (auto& [key, list] : m.edit())
        if (list.size() >= 2) {
            std::sort(list.begin(), list.end());
            list.erase(std::unique(list.begin(), list.end()), list.end());
        }
}

// Compares position by position, so equal contents in a different order count as different.
template <class T>
bool sameList(const std::vector<std::shared_ptr<T>>& a, const std::vector<std::shared_ptr<T>>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].get() != b[i].get())
            return false;
    return true;
}

// Walks both maps in step, which works because equal key sets are visited in the same order. Index
// lists must match in order too.
template <class M>
bool sameMap(const M& a, const M& b)
{
    if (a.size() != b.size())
        return false;
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
        if (i->first.get() != j->first.get() || i->second != j->second)
            return false;
    return true;
}

// Unlike normaliseList, this keeps duplicates.
template <class T>
void sortByAddress(std::vector<std::shared_ptr<T>>& v)
{
    std::sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return std::less<T*>()(a.get(), b.get()); });
}

// Entries of mine that other lacks go to d, shared ones to in. Both lists must be sorted by
// address, since the search for each entry starts where the last one ended.
template <class T>
void splitList(const std::vector<std::shared_ptr<T>>& mine, const std::vector<std::shared_ptr<T>>& other,
               std::vector<std::shared_ptr<T>>& d, std::vector<std::shared_ptr<T>>& in)
{
    auto pos = other.begin();
    for (const auto& o : mine) {
        pos = std::lower_bound(pos, other.end(), o,
                               [](const auto& a, const auto& b) { return std::less<T*>()(a.get(), b.get()); });
        // pos stays on the match, so a duplicate in mine matches again. With addresses 1, 3, 3, 5
        // against 3, 4, both 3s go to in, and 1 and 5 go to d.
        if (pos != other.end() && pos->get() == o.get())
            in.push_back(o);
        else
            d.push_back(o);
    }
}

// The same division for index lists, key by key. Only mine is sorted here; the lists of other must
// already ascend.
template <class M>
void splitMap(M& mine, const M& other, M& d, M& in)
{
    // Checked before edit() is called, so a map already in order is not opened for writing.
    if (!std::all_of(mine.begin(), mine.end(),
                     [](const auto& entry) { return std::is_sorted(entry.second.begin(), entry.second.end()); }))
        for (auto& [key, list] : mine.edit())
            std::sort(list.begin(), list.end());
    for (const auto& [key, list] : mine) {
        if (!key)
            continue;
        auto found = other.find(key);
        // With no entry for the key in other, nothing can be shared and the whole list goes to d.
        if (found == other.end()) {
            d[key] = list;
            continue;
        }
        const std::vector<int>& m = found->second;
        auto pos = m.begin();
        // An owner can end up in both results: {1, 2, 4} against {2, 3} puts 2 into in, and 1 and
        // 4 into d. Keys are created on the first push, so no empty lists arise here.
        for (int x : list) {
            pos = std::lower_bound(pos, m.end(), x);
            if (pos != m.end() && *pos == x)
                in[key].push_back(x);
            else
                d[key].push_back(x);
        }
    }
}

}  // namespace

// The vectors and maps of the source are cleared explicitly, because a move by itself need not
// leave a container empty.
SelectionSet::SelectionSet(SelectionSet&& s) noexcept
    : objects(std::move(s.objects)),
      labels(std::move(s.labels)),
      focusedElement(std::move(s.focusedElement)),
      rebarParts(std::move(s.rebarParts)),
      trussParts(std::move(s.trussParts)),
      outlineLines(std::move(s.outlineLines)),
      hoveredObject(std::move(s.hoveredObject)),
      hoveredElement(std::move(s.hoveredElement)),
      hoveredRebar(std::move(s.hoveredRebar)),
      hoveredRebarIndex(s.hoveredRebarIndex),
      hoveredTruss(std::move(s.hoveredTruss)),
      hoveredTrussIndex(s.hoveredTrussIndex),
      hoveredShape(std::move(s.hoveredShape)),
      hoveredLineIndex(s.hoveredLineIndex)
{
    s.objects.clear();
    s.labels.clear();
    s.rebarParts.clear();
    s.trussParts.clear();
    s.outlineLines.clear();
}

SelectionSet& SelectionSet::operator=(SelectionSet&& s) noexcept
{
    if (this != &s) {
        // Destroys this object and builds it again in place through the move constructor, which
        // keeps the member list in one place. The self check is essential, as the source would
        // otherwise be destroyed before it is read, and the constructor must stay noexcept, since
        // a throw would leave a destroyed object behind.
        this->~SelectionSet();
        new (this) SelectionSet(std::move(s));
    }
    return *this;
}

// Focus and hover state are left as they are.
void SelectionSet::normalise()
{
    normaliseList(objects);
    normaliseList(labels);
    normaliseMap(rebarParts);
    normaliseMap(trussParts);
    normaliseMap(outlineLines);
}

// Focus and hover state do not count; two selections that differ only there are equal.
bool SelectionSet::equals(const SelectionSet& other) const
{
    return sameList(objects, other.objects) && sameList(labels, other.labels) && sameMap(rebarParts, other.rebarParts) &&
           sameMap(trussParts, other.trussParts) && sameMap(outlineLines, other.outlineLines);
}

// Returns first what only this selection has, then what both have. It reorders this selection's
// own lists, while other is only read and must be in normalised order. Focus and hover state are
// not carried into the results.
std::pair<SelectionSet, SelectionSet> SelectionSet::split(const SelectionSet& other)
{
    sortByAddress(objects);
    sortByAddress(labels);
    SelectionSet d, in;
    splitList(objects, other.objects, d.objects, in.objects);
    splitList(labels, other.labels, d.labels, in.labels);
    splitMap(rebarParts, other.rebarParts, d.rebarParts, in.rebarParts);
    splitMap(trussParts, other.trussParts, d.trussParts, in.trussParts);
    splitMap(outlineLines, other.outlineLines, d.outlineLines, in.outlineLines);
    return {std::move(d), std::move(in)};
}

// The mask mixes bits for the part maps and labels with object type flags. The count returned
// takes one per bar, truss or outline owner, however many of its parts were selected.
int SelectionSet::removeKinds(int32_t mask)
{
    int removed = 0;
    auto clearIf = [&](auto& map, int32_t bit) {
        if (mask & bit) {
            removed += static_cast<int>(map.size());
            map.clear();
        }
    };
    clearIf(rebarParts, kRebarParts);
    clearIf(trussParts, kTrussParts);
    clearIf(outlineLines, kOutlineLines);
    const auto before = objects.size();
    // An object goes if it shares at least one bit with the mask.
    std::erase_if(objects, [&](const auto& o) { return (o->getTypeFlag() & static_cast<uint32_t>(mask)) != 0; });
    removed += static_cast<int>(before - objects.size());
    if (mask & kLabels) {
        removed += static_cast<int>(labels.size());
        labels.clear();
    }
    return removed;
}

// The counterpart of removeKinds: whatever the mask does not name is removed, and counted in the
// same way. An object whose type flag is 0 is dropped here for every mask but kept by removeKinds.
int SelectionSet::keepKinds(int32_t mask)
{
    int removed = 0;
    auto clearUnless = [&](auto& map, int32_t bit) {
        if (!(mask & bit)) {
            removed += static_cast<int>(map.size());
            map.clear();
        }
    };
    clearUnless(rebarParts, kRebarParts);
    clearUnless(trussParts, kTrussParts);
    clearUnless(outlineLines, kOutlineLines);
    const auto before = objects.size();
    std::erase_if(objects, [&](const auto& o) { return (o->getTypeFlag() & static_cast<uint32_t>(mask)) == 0; });
    removed += static_cast<int>(before - objects.size());
    if (!(mask & kLabels)) {
        removed += static_cast<int>(labels.size());
        labels.clear();
    }
    return removed;
}

// expired() holds both for an object that never had an owner and for one whose owner has been
// destroyed. Labels and part maps are not examined.
int SelectionSet::removeOwnerless()
{
    const auto before = objects.size();
    std::erase_if(objects, [](const auto& o) { return o->getOwner().expired(); });
    return static_cast<int>(before - objects.size());
}

// Where single parts of a bar or truss are selected, the group owning it leaves the object list,
// so that the parts are not also covered by their whole group. Bars and trusses marked as removed
// do not count.
void SelectionSet::dropBarGroupsWithParts()
{
    std::vector<BaseObject*> groups;
    for (const auto& [bar, parts] : rebarParts)
        if (bar && !bar->removed && bar->owner)
            groups.push_back(bar->owner);
    for (const auto& [truss, parts] : trussParts)
        if (truss && !truss->removed && truss->owner)
            groups.push_back(truss->owner);
    // Null and removed objects go as well, even if no parts are selected; testing them first also
    // keeps the type check from dereferencing null.
    std::erase_if(objects, [&](const auto& o) {
        if (!o || (o->stateFlags & BaseObject::kRemoved))
            return true;
        return o->getTypeFlag() == RebarBatch::kTypeFlag &&
               std::find(groups.begin(), groups.end(), o.get()) != groups.end();
    });
}

// A selected view stands for its target, so the target and the target's owner are taken out while
// the view stays, unless another selected view points at it.
void SelectionSet::dropViewedObjects()
{
    std::vector<BaseObject*> drop;
    for (const auto& o : objects)
        if (o && o->getTypeFlag() == VirtualObjectView::kTypeFlag)
            if (auto viewed = static_cast<VirtualObjectView&>(*o).target.lock()) {
                // Addresses are collected first and erased afterwards, so the list is not altered
                // while it is being walked. They are only compared, never dereferenced.
                drop.push_back(viewed.get());
                if (auto owner = viewed->getOwner().lock())
                    drop.push_back(owner.get());
            }
    std::sort(drop.begin(), drop.end(), std::less<BaseObject*>());
    drop.erase(std::unique(drop.begin(), drop.end()), drop.end());
    std::erase_if(objects, [&](const auto& o) {
        return std::binary_search(drop.begin(), drop.end(), o.get(), std::less<BaseObject*>());
    });
}

// Unlike the filters above, this also drops the focused and hovered items.
void SelectionSet::clear()
{
    objects.clear();
    labels.clear();
    rebarParts.clear();
    trussParts.clear();
    outlineLines.clear();
    focusedElement.reset();
    hoveredObject.reset();
    hoveredElement.reset();
    hoveredRebar.reset();
    hoveredTruss.reset();
    hoveredShape.reset();
    hoveredLineIndex = -1;
}

}  // namespace zel
