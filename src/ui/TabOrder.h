// Reading order of the boxes of a dialog for Tab navigation: rows top to bottom, left to right in a
// row. A box starts a new row when its top lies the tolerance or more below the top of the row's
// first box; boxes are then ordered by (row, x). Deciding the rows first keeps the comparison a
// strict weak order even for a chain of boxes each a few pixels below the last, where "within the
// tolerance of each other" is not transitive.
#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <utility>
#include <vector>

namespace zel {

// positionOf(item) gives the item's (x, y) in pixels as a pair of floats.
template <typename RandomIt, typename PositionOf>
void sortReadingOrder(RandomIt first, RandomIt last, PositionOf positionOf, float rowTolerance = 5.0f)
{
    using Item = typename std::iterator_traits<RandomIt>::value_type;
    struct Key {
        float x, y;
        int row;
        Item item;
    };
    std::vector<Key> keys;
    keys.reserve(size_t(last - first));
    for (RandomIt it = first; it != last; ++it) {
        const std::pair<float, float> p = positionOf(*it);
        keys.push_back(Key{p.first, p.second, 0, *it});
    }
    std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.y < b.y; });
    int row = -1;
    float rowTop = 0;
    for (Key& k : keys) {
        if (row < 0 || k.y - rowTop >= rowTolerance) {
            ++row;
            rowTop = k.y;
        }
        k.row = row;
    }
    std::stable_sort(keys.begin(), keys.end(),
                     [](const Key& a, const Key& b) { return a.row != b.row ? a.row < b.row : a.x < b.x; });
    RandomIt out = first;
    for (Key& k : keys)
        *out++ = std::move(k.item);
}

}  // namespace zel
