#include "commands/StairSelection.h"

#include <algorithm>

#include "stair/Stair.h"
#include "stair/subStairBase.h"

namespace zel {

std::shared_ptr<Stair> stairOfSelected(const std::shared_ptr<BaseObject>& object)
{
    if (!object)
        return nullptr;
    if (object->getTypeFlag() == Stair::kTypeFlag)
        return std::dynamic_pointer_cast<Stair>(object);
    if (object->getTypeFlag() == Stair::kPartTypeFlag)
        if (auto* part = dynamic_cast<subStairBase*>(object.get()))
            return part->getStair();
    return nullptr;
}

bool isStairOrPart(const std::shared_ptr<BaseObject>& object)
{
    return object && (object->getTypeFlag() == Stair::kTypeFlag || object->getTypeFlag() == Stair::kPartTypeFlag);
}

std::vector<std::shared_ptr<Stair>> stairsOfSelection(const std::vector<std::shared_ptr<BaseObject>>& objects)
{
    std::vector<std::shared_ptr<Stair>> out;
    for (const auto& object : objects)
        if (auto stair = stairOfSelected(object); stair && std::find(out.begin(), out.end(), stair) == out.end())
            out.push_back(std::move(stair));
    return out;
}

}  // namespace zel
