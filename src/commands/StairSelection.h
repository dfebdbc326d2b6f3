// Helpers of the stair commands: which stair a selected stair or stair part stands for.
#pragma once

#include <memory>
#include <vector>

namespace zel {

class BaseObject;
class Stair;

// The stair itself, or the owning stair of a stair part (flight or landing); null otherwise.
std::shared_ptr<Stair> stairOfSelected(const std::shared_ptr<BaseObject>& object);
// Whether the object is a stair or a stair part.
bool isStairOrPart(const std::shared_ptr<BaseObject>& object);
// The stairs the objects stand for, each once, in the order first met.
std::vector<std::shared_ptr<Stair>> stairsOfSelection(const std::vector<std::shared_ptr<BaseObject>>& objects);

}  // namespace zel
