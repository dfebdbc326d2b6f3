#include "commands/StairSelection.h"

#include <algorithm>

#include "command/Command_ObjectRelevant.h"
#include "stair/Stair.h"
#include "stair/subStairBase.h"
#include "vorn/core/Quaternion.h"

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

void takeStairSelectionClick(Command_ObjectRelevant& command)
{
    if (command.step != 0)
        return;
    command.Command_ObjectRelevant::onClick();
    if (!command.plainObjects.empty() && isStairOrPart(command.plainObjects.front()))
        command.nextStep();
}

void takeStairSelectionInput(Command_ObjectRelevant& command, const std::string& text)
{
    const bool atSelection = command.step == 0;
    command.Command_ObjectRelevant::onInput(text);
    if (atSelection && command.step == 0 && !command.plainObjects.empty() && isStairOrPart(command.plainObjects.front()))
        command.nextStep();
}

VORN::Vector3 toObjectFrame(const BaseObject& object, const VORN::Vector3& world)
{
    VORN::Vector3 position, scale;
    VORN::Quaternion orientation;
    object.worldTransform(position, orientation, scale);
    VORN::Vector3 local = orientation.Inverse() * (world - position);
    if (scale.x != 0 && scale.y != 0 && scale.z != 0)
        local = local / scale;
    return local;
}

VORN::Vector3 fromObjectFrame(const BaseObject& object, const VORN::Vector3& local)
{
    VORN::Vector3 position, scale;
    VORN::Quaternion orientation;
    object.worldTransform(position, orientation, scale);
    return position + orientation * (local * scale);
}

}  // namespace zel
