// A set of marker points drawn in one point renderable; the object manager hands points out of
// such sets and reuses hidden ones.
#pragma once

#include <memory>
#include <vector>

#include "model/BaseObject.h"
#include "vorn/core/FastArray.h"

namespace zel {

class ControlPoint2D;

struct ControlPointItem {
    static constexpr uint32_t kVisible = 0x1000000, kRendererBit = 0x2000000, kSelected = 0x100, kHover = 0x200;
    VORN::Vector3 position{0.0f, 0.0f, 0.0f};
    Colour3 colour{0.5f, 0.5f, 0.5f};
    int32_t size = 10;
    int32_t shape = 1;
    uint32_t flags = 0x3000000;
    ControlPoint2D* owner = nullptr;

    // (size & 0xFF) << 8 | 0x80 with the renderer bit | shape & 0x7F.
    uint32_t pointCode() const;
    // The drawn colour (selected and hover colourings applied).
    VORN::Vector3 drawnColour() const;
};

class ControlPoint2D : public BaseObject {
public:
    static constexpr uint32_t kTypeFlag = 0x20000;

    ControlPoint2D();
    const uint32_t& getTypeFlag() const override;
    void updateCollisionData() override;
    void updateCollisionDataEx() override {}
    void updateRenderData() override;

    // A new item with the defaults; marks the set dirty (the caller queues it).
    std::shared_ptr<ControlPointItem> addItem();
    std::vector<std::shared_ptr<ControlPointItem>> hiddenItems() const;

    std::vector<std::shared_ptr<ControlPointItem>> items;
    SharedVector3Array positions = std::make_shared<Vector3Array>();
    std::shared_ptr<VORN::FastArray<uint32_t>> pointCodes = std::make_shared<VORN::FastArray<uint32_t>>();
    SharedVector3Array colours = std::make_shared<Vector3Array>();
};

}  // namespace zel
