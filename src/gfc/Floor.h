// A floor of a GFC building: its members sorted by kind, its elevation and placement.
#pragma once

#include "gfc/ElementKinds.h"

namespace zel::GFCIO {

class Floor : public Element {
public:
    explicit Floor(std::shared_ptr<gfc::engine::CEntity> entity) : Element(std::move(entity), kFloor) {}
    void dump(std::u16string& out, int indent, int flags, GfcVisited* visited = nullptr) override;
    void setLevel(int level, GfcVisited* visited = nullptr) override;
    // Sorts the children into the typed lists, places the floor by its elevation, reads the
    // members' values and shapes and attaches rebar settings to slabs.
    void organise() override { organise(false); }
    // As organise; with levelsSet the floor's subtree has its levels from this floor's level
    // already (the setLevel that organise begins with is left out).
    void organise(bool levelsSet);
    // The union of the members' boxes (only boxes with min x below max x count).
    GfcBox getBoundingBox() const override;
    void convertToModelSpace() override;

    int startFloorNo = 0;
    double height = 0;
    std::vector<PlateRbSetting*> rebarSettings;
    Elevation* elevation = nullptr;
    std::vector<Plate*> plates;
    std::vector<Column*> columns;
    std::vector<Beam*> beams;
    std::vector<Wall*> walls;
    std::vector<Stair*> stairs;
    std::vector<GridDot*> gridDots;
    std::vector<SlabJoint*> slabJoints;
    std::vector<SlabHole*> slabHoles;
    std::vector<CableBox*> cableBoxes;
    std::vector<WaterStop*> waterStops;
};

// True when the floor has no plate, column, beam, wall, stair, cable box or water stop.
bool isEmptyFloor(const Floor& floor);
// Moves the floor's plan offset (origin x, y) into its members and sets it to 0.
void shiftOriginIntoMembers(Floor& floor);

}  // namespace zel::GFCIO
