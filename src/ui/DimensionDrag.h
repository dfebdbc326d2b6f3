// Dragging a dimension of the 3D view by its label: the left button pressed on the label of a
// dimension item and the pointer moved along the dimension change its length as a typed value
// would. While the pointer moves the item shows the new length (whole millimetres); the release
// hands the change to the item's owners, once. A press that never moves far enough is no drag
// (a click or the first half of the double click that starts typing).
#pragma once

#include <memory>

#include "vorn/core/Ray.h"
#include "vorn/core/Vector3.h"

namespace zel {

class DimBatch;
class DimItem;
class GUIElement;

class DimensionDrag {
public:
    // Pointer travel (pixels, either direction) before a press becomes a drag.
    static constexpr int kStartPixels = 5;

    // A press on the element at the pixel: held when the element is the label of a dimension
    // item that is not being typed into; false otherwise.
    bool press(GUIElement* element, const VORN::Ray& ray, int x, int y);
    // The pointer moved with the button held: true when a held dimension took the move.
    bool move(const VORN::Ray& ray, int x, int y);
    // The button went up: true when a drag changed the dimension (the owners heard of it), so
    // that the release selects nothing; the held item is let go in any case.
    bool release();
    // Lets go without a change (Escape, the window losing the focus).
    void cancel();
    // A dimension is held and the pointer has gone far enough to drag it.
    bool dragging() const { return item_ && moved_; }
    bool holding() const { return item_ != nullptr; }
    // The change of length shown now (metres, whole millimetres).
    float change() const { return change_; }

private:
    // The point of the dimension's plane under the ray, in the batch's frame.
    bool pointOnPlane(const VORN::Ray& ray, VORN::Vector3& point) const;

    std::shared_ptr<DimBatch> batch_;
    std::shared_ptr<DimItem> item_;
    VORN::Vector3 grabbed_ = VORN::Vector3::ZERO;
    int pressX_ = 0, pressY_ = 0;
    bool moved_ = false;
    float change_ = 0.0f;
    float original_ = 0.0f;
};

}  // namespace zel
