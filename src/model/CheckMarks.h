// Check marks: per kind of problem, boxes in a component's own frame that frame the faulty
// spots, and their display as red wire boxes through one shared shape.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vorn/core/Vector3.h"

namespace zel {

class BaseObject;
class Shape3D;

// The text of a kind ("未知错误" for unknown kinds); "隐藏提示" ends the offered list.
const std::string& checkMarkText(int32_t kind);
inline constexpr const char* kHideCheckMarks = "隐藏提示";

// Appends the box spanning the points (nothing for an empty list).
void addCheckMarkBox(BaseObject& object, int32_t kind, const std::vector<VORN::Vector3>& points);
void addCheckMarkCube(BaseObject& object, int32_t kind, const VORN::Vector3& centre, float halfSize);
// Points given in the frame of the object's floor layer.
void addCheckMarkInFloorFrame(BaseObject& object, int32_t kind, const std::vector<VORN::Vector3>& points);
void removeCheckMarkKind(BaseObject& object, int32_t kind);
uint32_t checkMarkKindsMask(const BaseObject& object);

// Kinds of the object in ascending order as texts, then "隐藏提示".
std::vector<std::string> checkMarkMenu(const BaseObject& object);
// The kind whose text was chosen (0 for "隐藏提示" or any other text).
int32_t checkMarkKindOf(const BaseObject& object, const std::string& text);

// Shows the boxes of that kind (0: none) through the shared shape.
void showCheckMarks(BaseObject* object, int32_t kind);
std::shared_ptr<Shape3D> checkMarkShape();
BaseObject* checkMarkTarget();
int32_t checkMarkKind();

}  // namespace zel
