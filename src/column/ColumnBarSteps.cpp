// The bar steps of a column's regeneration and the control points of its built-in boxes.
#include "column/Column2.h"

namespace zel {

void Column2::refitBuiltInBoxes() { builtInBoxesDirty = 0; }

void Column2::updateBoxControlPoints() {}

bool Column2::onControlPointMoved(BaseObject*, BaseObject*, const VORN::Vector3&) { return false; }

bool Column2::onControlPointDeleted(BaseObject*, BaseObject*, bool) { return false; }

HookAnswer Column2::applyControlPointEdit(BaseObject*, BaseObject*, BaseObject*) { return {}; }

}  // namespace zel
