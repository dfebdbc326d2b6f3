// The element classes of the GFC building model chosen by classification code: slab rebar
// settings, elevations, grid lines, slab joints and holes, cable boxes, water stops, walls,
// stairs, beams, columns and slabs (plates). Floors and buildings are in Floor.h and Building.h.
#pragma once

#include "gfc/Element.h"

#include <array>
#include <string>
#include <vector>

namespace zel::GFCIO {

class PlateRbSetting : public Element {
public:
    explicit PlateRbSetting(std::shared_ptr<gfc::engine::CEntity> entity) : Element(std::move(entity), kPlateRbSetting) {}
    void readProperties() override;

    std::vector<std::u16string> relatedSlabIds;
    std::u16string barSpec;
    int barSpacing = 0;
    std::array<double, 2> lineStart{0, 0};
    std::array<double, 2> lineEnd{0, 0};
};

class Elevation : public Element {
public:
    explicit Elevation(std::shared_ptr<gfc::engine::CEntity> entity) : Element(std::move(entity), kElevation) {}
    void readProperties() override;

    double absoluteLevel = -1000;
};

class GridDot : public Element {
public:
    explicit GridDot(std::shared_ptr<gfc::engine::CEntity> entity) : Element(std::move(entity), kGridDot) {}
    bool readGeometry() override;
    void convertToModelSpace() override;

    std::vector<Vec3> points;
    // 0: mainly along X; 1: mainly along the file's Y; 2: the same after conversion (model Z).
    int orientation = 0;
};

class SlabJoint : public Element {
public:
    explicit SlabJoint(std::shared_ptr<gfc::engine::CEntity> entity) : Element(std::move(entity), kSlabJoint) {}
    void readProperties() override;

    std::u16string relationSlabId;
};

class SlabHole : public Element {
public:
    explicit SlabHole(std::shared_ptr<gfc::engine::CEntity> entity) : Element(std::move(entity), kSlabHole) {}
    void readProperties() override;

    std::u16string parentObjectId;
};

class CableBox : public Element {
public:
    explicit CableBox(std::shared_ptr<gfc::engine::CEntity> entity) : Element(std::move(entity), kCableBox) {}
    void readProperties() override;
    void convertToModelSpace() override;

    double devElev = 0;
    std::u16string elementName;
};

class WaterStop : public Element {
public:
    explicit WaterStop(std::shared_ptr<gfc::engine::CEntity> entity) : Element(std::move(entity), kWaterStop) {}
    void readProperties() override;
    void convertToModelSpace() override;

    double devElev = 0;
    double nominalDiameter = 0;
    double casingOuterDiameter = 0;
};

class Wall : public Element {
public:
    explicit Wall(std::shared_ptr<gfc::engine::CEntity> entity) : Element(std::move(entity), kWall) {}
    // Also the shapes of the doors and windows the file aggregates below the wall (plain
    // elements, which no floor list holds), where the import looks for the wall's openings.
    bool readGeometry() override;
    void convertToModelSpace() override;
};

class Stair : public Element {
public:
    explicit Stair(std::shared_ptr<gfc::engine::CEntity> entity) : Element(std::move(entity), kStair) {}
};

class Beam : public Element {
public:
    explicit Beam(std::shared_ptr<gfc::engine::CEntity> entity) : Element(std::move(entity), kBeam) {}
    // Common values, the bar texts and top elevation, then the first span of "BeamSpansInfo".
    void readProperties() override;

    std::u16string topBar;
    std::u16string bottomBar;
    std::u16string sideBar;
    std::u16string hoopBar;
    int limb = 0;
    double startPtTopElev = 0;
};

// A corner or point bar of a column section (plan millimetres).
struct PointBar {
    double x = 0;
    double y = 0;
    std::string barInfo;  // UTF-8
    int id = 0;
};

// A side bar group of a column section.
struct LineBar {
    std::vector<int> relativeIds;  // ascending, no duplicates
    std::string barInfo;           // UTF-8
};

class Column : public Element {
public:
    explicit Column(std::shared_ptr<gfc::engine::CEntity> entity) : Element(std::move(entity), kColumn) {}
    // Common values, then the bar layout of "SBEInfo".
    void readProperties() override;

    std::vector<PointBar> pointBars;
    std::vector<LineBar> lineBars;
};

class Plate : public Element {
public:
    explicit Plate(std::shared_ptr<gfc::engine::CEntity> entity) : Element(std::move(entity), kPlate) {}
    void dump(std::u16string& out, int indent, int flags, GfcVisited* visited = nullptr) override;
    void setLevel(int level, GfcVisited* visited = nullptr) override;
    // The element conversion, then the slab's joints and holes.
    void convertToModelSpace() override;

    std::vector<PlateRbSetting*> rebarSettings;
    std::vector<SlabJoint*> joints;
    std::vector<SlabHole*> holes;
};

}  // namespace zel::GFCIO
