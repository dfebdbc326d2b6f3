// A prefabricated wall of a floor. This version holds the wall's size, placement, settings and
// opening lists, and the placement and opening operations the floor's wall model uses; parts,
// bars, drawings and the wall record come with the wall code.
#pragma once

#include <memory>
#include <vector>

#include "model/BaseObject.h"

namespace zel {

// The wall's own settings record, as far as the floor's wall model sets it.
struct WallPrefabSetting {
    bool switchA = true, switchB = true;
    int32_t mode = 0;
    float layerThickness = 0.02f;  // metres
    int32_t valueA = 0, valueB = 0;
    // Stores the mode and what depends on it; false when it is unchanged.
    bool setMode(int32_t value);
};

class Wall_prefab3D : public BaseObject {
public:
    static constexpr uint32_t kTypeFlag = 0x8000;
    static constexpr float kMinThickness = 0.12f;

    // An opening along the wall: start and end along its x, bottom and top heights.
    struct Opening {
        float start = 0, top = 0, end = 0, bottom = 0;
        int32_t kind = 0;
    };

    Wall_prefab3D();
    const uint32_t& getTypeFlag() const override;
    void updateCollisionData() override { dirtyFlags[0] = 0; }
    void updateCollisionDataEx() override { dirtyFlags[1] = 0; }

    // Length, height and thickness (at least 0.12); nothing when unchanged.
    void setSize(const VORN::Vector3& size, bool keep, int index);
    // Places the wall from start to end in plan (local x along the wall, y up); false, and no
    // change, when the points are less than 0.5999 apart.
    bool placeBetween(const VORN::Vector3& start, const VORN::Vector3& end);
    // The rectangle (start, top, end, bottom) clamped to 0..length along and 0..height up.
    Opening clampOpening(const Opening& rect, int index) const;
    // Inserts the opening ordered by its start.
    void insertOpening(const Opening& rect);
    void addSmallOpening(const Opening& rect, int32_t kind);
    // Counts rebuilds; the parts come with the wall code.
    void rebuildParts(bool full);
    // The wall's two face lines in plan, from start to end offset by half the thickness.
    void addPlanLinesToFloor(const VORN::Vector3& start, const VORN::Vector3& end);

    std::shared_ptr<WallPrefabSetting> setting;
    float length = 0.0f, height = 0.0f, thickness = kMinThickness;
    std::vector<Opening> openings;
    std::vector<Opening> smallOpenings;
    std::vector<std::pair<VORN::Vector3, VORN::Vector3>> planLines;
    int rebuildCount = 0;

    // ---- Gallery view of a floor's walls ----
    // Set while the wall stands in the gallery; the place it had before is kept to go back.
    uint8_t galleryLaidOut = 0;
    VORN::Vector3 galleryPosition = VORN::Vector3::ZERO;
    VORN::Quaternion galleryOrientation = VORN::Quaternion::IDENTITY;
};

}  // namespace zel
