#include "model/AutoNumbering.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace zel {

namespace {

// Centimetres, rounded to the nearest; values that are no numbers or out of range sort last.
int64_t centimetres(double metres)
{
    constexpr double kLimit = 1e15;
    const double cm = metres * 100.0;
    if (std::isnan(cm))
        return int64_t(kLimit);
    return std::llround(std::clamp(cm, -kLimit, kLimit));
}

}  // namespace

int NumberingSettings::referenceCorner() const
{
    if (explicitCorner() != 0)
        return (explicitCorner() - 1) & 3;
    const int d = direction(), o = order();
    if (o == 0)
        return d == 2 ? 0 : 1;
    if (d != 0)
        return (o == 2 || d == 2) ? 3 : 2;
    return o == 2 ? 0 : 1;
}

ReadingKey makeReadingKey(const NumberingRect& rect, int floorIndex, const NumberingSettings& settings, size_t index)
{
    double x = rect.minX, z = rect.minZ;
    switch (settings.referenceCorner()) {
    case 0: x = rect.minX, z = rect.minZ; break;
    case 1: x = rect.minX, z = rect.maxZ; break;
    case 2: x = rect.maxX, z = rect.maxZ; break;
    default: x = rect.maxX, z = rect.minZ; break;
    }
    double inRow = settings.inRowAlongX() ? x : z;
    double row = settings.inRowAlongX() ? z : x;
    if (settings.inRowKeyNegated())
        inRow = -inRow;
    if (settings.rowKeyNegated())
        row = -row;
    ReadingKey key;
    key.floorIndex = floorIndex;
    key.row = centimetres(row);
    key.inRow = centimetres(inRow);
    key.index = index;
    return key;
}

void sortReadingOrder(std::vector<ReadingKey>& keys)
{
    auto byFloorAndRow = [](const ReadingKey& a, const ReadingKey& b) {
        return std::tie(a.floorIndex, a.row, a.inRow, a.index) < std::tie(b.floorIndex, b.row, b.inRow, b.index);
    };
    std::sort(keys.begin(), keys.end(), byFloorAndRow);
    // Band number of every key, in the order just sorted.
    std::vector<std::pair<size_t, ReadingKey>> banded;
    banded.reserve(keys.size());
    size_t band = 0;
    int64_t bandStart = 0;
    for (size_t i = 0; i < keys.size(); ++i) {
        // A band is measured from its first (smallest) row key, not chained from neighbour to
        // neighbour, so a slanting line of components does not become one long row.
        if (i == 0 || keys[i].floorIndex != keys[i - 1].floorIndex || keys[i].row - bandStart > kRowBand) {
            if (i > 0)
                ++band;
            bandStart = keys[i].row;
        }
        banded.push_back({band, keys[i]});
    }
    std::sort(banded.begin(), banded.end(), [](const auto& a, const auto& b) {
        return std::tie(a.first, a.second.inRow, a.second.row, a.second.index) <
               std::tie(b.first, b.second.inRow, b.second.row, b.second.index);
    });
    for (size_t i = 0; i < keys.size(); ++i)
        keys[i] = banded[i].second;
}

}  // namespace zel
