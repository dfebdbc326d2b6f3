// Column section settings record (library kind 6). Unlike the other records it carries no
// second text: the name is followed by the section's scene transform and then its fields.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/propertyBase.h"

namespace zel {

class Column2D_Data : public propertyBase {
public:
    explicit Column2D_Data(std::string name = {});

    void load(Loader& loader, int32_t version) override;
    void save(ArchiveWriter& writer) const override;
    std::shared_ptr<propertyBase> clone() const override { return std::make_shared<Column2D_Data>(*this); }

    struct Point {
        float x = 0.0f;
        float y = 0.0f;
        bool operator==(const Point&) const = default;
    };

    // Scene transform of the section preview; saved only once something set it.
    struct Transform {
        bool present = false;
        float position[3] = {0.0f, 0.0f, 0.0f};
        float scale[3] = {1.0f, 1.0f, 1.0f};
        float orientation[4] = {0.0f, 0.0f, 0.0f, 1.0f};  // x, y, z, w
    };

    Transform transform;
    float size_x = 0.6f;
    float size_y = 0.6f;
    float barDrawRadius = 0.01f;
    int32_t rbCount_BSide = 4;
    int32_t rbCountEachPosition_BSide = 1;
    int32_t rbCount_HSide = 4;
    int32_t rbCountEachPosition_HSide = 1;
    int32_t rbCountEachPosition_Conner = 1;
    int32_t rbCount_Cycle = 12;
    int32_t rbCountEachPosition_Cycle = 1;
    float rbRadius_BSide = 0.01f;
    float rbRadius_HSide = 0.01f;
    float rbRadius_Conner = 0.011f;
    float hoopRadius = 0.004f;
    float hoopSpace1 = 0.1f;
    float hoopSpace2 = 0.2f;
    int32_t rebarIntensity_vertical = 2;
    int32_t rebarIntensity_hoop = 2;
    bool isCycle = false;
    std::vector<Point> bars;
    std::vector<Point> innerBars;
    std::vector<std::vector<int32_t>> hoops;
    bool evenBarLayout = true;
    bool autoSizeByPlane = true;
    bool rotateCycleStartRb = false;
};

}  // namespace zel
