// Storey numbers, storey texts and elevations of a floor layer, recomputed from the building's
// floor list on every call.
#include "floor/FloorLayer.h"

#include "model/ObjectManager.h"

namespace zel {

namespace {

const FloorLayer* storeyFloorOf(const std::shared_ptr<BaseObject>& object)
{
    if (!object || object->getTypeFlag() != FloorLayer::kTypeFlag)
        return nullptr;
    return static_cast<const FloorLayer*>(object.get());
}

}  // namespace

int32_t FloorLayer::startFloorNumber() const
{
    const int32_t start = building ? building->firstStorey : 1;
    int64_t r = start;
    // A building that starts below ground has no storey 0: the first storey at or above ground
    // is numbered 1.
    auto finish = [start](int64_t value, int64_t lift) { return int32_t(start < 0 && value >= 0 ? value + lift : value); };
    if (building) {
        for (const auto& object : building->floors) {
            if (object.get() == this)
                return finish(r, 1);
            if (const FloorLayer* floor = storeyFloorOf(object))
                r += floor->storeyCount;
        }
    }
    return finish(r, 2);
}

std::string FloorLayer::floorRangeText() const
{
    const int64_t first = startFloorNumber();
    std::string text = std::to_string(first);
    if (storeyCount > 1) {
        // A run that crosses ground level skips storey 0 like the storey numbers do: storeys
        // -1, 1 and 2 end at 2, not at 1.
        int64_t last = first + storeyCount - 1;
        if (first < 0 && last >= 0)
            ++last;
        text += "-" + std::to_string(last);
    }
    return text;
}

float FloorLayer::topElevation() const
{
    float sum = 0.0f;
    if (building) {
        for (const auto& object : building->floors) {
            if (object.get() == this) {
                sum += storeyHeight;
                break;
            }
            if (const FloorLayer* floor = storeyFloorOf(object))
                sum += float(floor->storeyCount) * floor->storeyHeight;
        }
        sum += building->baseLevel;
    }
    else {
        sum += storeyHeight;
    }
    return sum;
}

float FloorLayer::placementHeight() const
{
    if (!building || floorId < 0 || size_t(floorId) > building->floors.size())
        return storeyHeight;
    float y = 0.0f;
    for (int32_t i = 0; i < floorId; ++i)
        if (const FloorLayer* floor = storeyFloorOf(building->floors[size_t(i)]))
            y += float(floor->storeyCount) * floor->storeyHeight;
    return y + storeyHeight;
}

}  // namespace zel
