// A building of a GFC file: its floors, sorted by start floor number.
#pragma once

#include "gfc/Floor.h"

namespace zel::GFCIO {

class Building : public Element {
public:
    explicit Building(std::shared_ptr<gfc::engine::CEntity> entity) : Element(std::move(entity), kBuilding) {}
    void dump(std::u16string& out, int indent, int flags, GfcVisited* visited = nullptr) override;
    void setLevel(int level, GfcVisited* visited = nullptr) override;
    // setLevel(level), telling for each floor (in the order of floors) whether its part of the
    // walk met only objects that nothing walked before had entered, with none beyond the depth
    // limit: that floor's own setLevel from its level would set the same levels again.
    std::vector<bool> setLevelNotingSeparateFloors(int level);
    // Takes the floors out of the children.
    void organise() override;
    GfcBox getBoundingBox() const override;
    // Moves the crossing of the first two grid lines to the origin, then converts every floor.
    void convertToModelSpace() override;

    std::vector<Floor*> floors;
};

// Stable sort by startFloorNo (equal numbers keep their order).
void sortFloors(Building& building);
// Joints and holes to the slabs they name (floors 0 and 1 share their slabs).
void attachJointsAndHoles(Building& building);
std::vector<Floor*> nonEmptyFloors(const Building& building);

// Crossing of the segments P1-P2 and Q1-Q2: status -1 none, 0 an end point on the other
// segment, 1 a proper crossing at (x, y).
struct GfcCrossing {
    int status = -1;
    double x = 0;
    double y = 0;
};
GfcCrossing segmentIntersection2d(std::array<double, 2> p1, std::array<double, 2> p2, std::array<double, 2> q1,
                                  std::array<double, 2> q2);

}  // namespace zel::GFCIO
