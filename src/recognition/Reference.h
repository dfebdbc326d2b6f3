// The marker a reference-drawing appointment puts into the scene while the user picks the range
// and the base point by which a part of the drawing is assigned to a floor: the range as a flat
// rectangle, the base point as a small red cross in a square. It has no geometry of its own.
#pragma once

#include "model/BaseObject.h"

namespace zel {

class Mark_Area;
class Shape3D;

class Reference : public BaseObject {
public:
    static constexpr uint32_t kTypeFlag = 0;

    ~Reference() override;
    const uint32_t& getTypeFlag() const override;
    // No geometry of its own: nothing to collide with.
    void updateCollisionData() override {}
    void updateCollisionDataEx() override {}

    // Stores the per-axis minimum and maximum of the two corners and frames the range marker
    // (made on the first call) over them; the marker is not pickable.
    void setRange(const VORN::Vector3& a, const VORN::Vector3& b);
    // Makes the base-point marker: a unit square with its two diagonals around its origin, red,
    // hidden and not pickable.
    void createBasePointMarker();
    // A range that can be applied: set, marked and not empty in x and z.
    bool rangeUsable() const;

    bool rangeSet = false;
    Mark_Area* rangeMarker = nullptr;    // owned by the child list
    Shape3D* basePointMarker = nullptr;  // owned by the child list
    VORN::Vector3 basePoint{0, 0, 0};
    VORN::Vector3 rangeMin{0, 0, 0};
    VORN::Vector3 rangeMax{0, 0, 0};
};

}  // namespace zel
