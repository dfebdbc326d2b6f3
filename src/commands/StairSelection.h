// Helpers of the stair commands: which stair a selected stair or stair part stands for.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "vorn/core/Vector3.h"

namespace zel {

class BaseObject;
class Command_ObjectRelevant;
class Stair;

// The stair itself, or the owning stair of a stair part (flight or landing); null otherwise.
std::shared_ptr<Stair> stairOfSelected(const std::shared_ptr<BaseObject>& object);
// Whether the object is a stair or a stair part.
bool isStairOrPart(const std::shared_ptr<BaseObject>& object);
// The stairs the objects stand for, each once, in the order first met.
std::vector<std::shared_ptr<Stair>> stairsOfSelection(const std::vector<std::shared_ptr<BaseObject>>& objects);

// The selection step of a stair command: a click takes the main window's selection (the
// selection base), typed text goes to the selection base; either goes on when the first object
// left is a stair or stair part.
void takeStairSelectionClick(Command_ObjectRelevant& command);
void takeStairSelectionInput(Command_ObjectRelevant& command, const std::string& text);

// A world point in the object's own frame (its world position, turn and scale undone), and back.
VORN::Vector3 toObjectFrame(const BaseObject& object, const VORN::Vector3& world);
VORN::Vector3 fromObjectFrame(const BaseObject& object, const VORN::Vector3& local);

}  // namespace zel
