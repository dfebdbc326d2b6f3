/*
 * Stores the objects of a GFC model in large memory blocks and finds them by entity number through
 * binary search in a sorted array. Objects are placed in the blocks first and enter the array in
 * one go through assign, which establishes the ascending, duplicate-free order that both find
 * methods rely on. Destruction runs the other way: objects first, then the blocks beneath them.
 */
#include "gfc/GfcModel.h"

#include "gfc/BaseObject.h"
#include "gfc/GfcClasses.h"

#include <algorithm>
#include <stdexcept>

namespace zel {

GfcObjectMap* currentGfcObjects = nullptr;
const std::vector<GFCIO::BaseObject*>* currentGfcIndex = nullptr;

void GfcObjectRelease::operator()(GFCIO::BaseObject* object) const
{
    // Only the destructor runs, because the object was built by placement new inside a block and
    // has no allocation of its own to delete.
    if (object)
        object->~BaseObject();
}

namespace {
int numberOf(const GfcObjectMap::value_type& entry) { return entry.first; }
}  // namespace

GfcObjectMap::iterator GfcObjectMap::find(int number)
{
    // With numbers 3, 7 and 9, a search for 5 stops at 7, so the number has to be compared again
    // before the entry counts as found.
    const auto it = std::lower_bound(entries_.begin(), entries_.end(), number,
                                     [](const value_type& entry, int n) { return numberOf(entry) < n; });
    return it != entries_.end() && it->first == number ? it : entries_.end();
}

GfcObjectMap::const_iterator GfcObjectMap::find(int number) const
{
    const auto it = std::lower_bound(entries_.begin(), entries_.end(), number,
                                     [](const value_type& entry, int n) { return numberOf(entry) < n; });
    return it != entries_.end() && it->first == number ? it : entries_.end();
}

const GfcObjectPtr& GfcObjectMap::at(int number) const
{
    const auto it = find(number);
    if (it == entries_.end())
        throw std::out_of_range("GfcObjectMap::at: no object of that number");
    return it->second;
}

void GfcObjectMap::clear()
{
    // The entries go first, as their destructors still work on memory in the blocks.
    entries_.clear();
    entries_.shrink_to_fit();
    blocks_.clear();
    large_.clear();
    // Marks the last block as full, so the next allocate opens a new one instead of using the now
    // empty list.
    used_ = kBlockSize;
}

void* GfcObjectMap::allocate(std::size_t size)
{
    // Rounds up to a multiple of kAlign, so the next slot is aligned too: with 16, a size of 40
    // becomes 48.
    size = (size + kAlign - 1) / kAlign * kAlign;
    if (size > kBlockSize / 4) {
        // A large object gets a block of its own.
        large_.push_back(std::make_unique_for_overwrite<std::byte[]>(size));
        return large_.back().get();
    }
    if (kBlockSize - used_ < size) {
        blocks_.push_back(std::make_unique_for_overwrite<std::byte[]>(kBlockSize));
        used_ = 0;
    }
    void* slot = blocks_.back().get() + used_;
    used_ += size;
    return slot;
}

void GfcObjectMap::assign(std::vector<GfcObjectPtr>&& objects)
{
    entries_.clear();
    entries_.reserve(objects.size());
    bool ascending = true;
    for (GfcObjectPtr& object : objects) {
        const int number = object->entity->getEntityNumber();
        // Strictly greater, so a repeated number also leads to the sorting below.
        ascending = ascending && (entries_.empty() || number > entries_.back().first);
        entries_.emplace_back(number, std::move(object));
    }
    objects.clear();
    if (ascending)
        return;
    // Out of order or twice: sort keeping file order among equal numbers, then keep the last of each.
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const value_type& a, const value_type& b) { return a.first < b.first; });
    // Numbers 5, 3, 5 are sorted to 3, 5, 5; the first 5 is destroyed, and 3 and the later 5 move
    // to the front.
    auto out = entries_.begin();
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (std::next(it) != entries_.end() && std::next(it)->first == it->first) {
            it->second.reset();
            continue;
        }
        if (out != it)
            *out = std::move(*it);
        ++out;
    }
    entries_.erase(out, entries_.end());
}

GfcModel::GfcModel() = default;

GfcModel::~GfcModel()
{
    // The globals are cleared only if they point to this model.
    if (currentGfcObjects == &objects) {
        currentGfcObjects = nullptr;
        currentGfcIndex = nullptr;
    }
    // Objects go before the relations; both only hold entities.
    objects.clear();
}

}  // namespace zel
