// The stair-command tests: the drawing-command floor with helpers that place a real stair on it
// (flights and landings generated) and read its footprint.
#pragma once

#include <memory>
#include <vector>

#include "../draw/DrawFixture.h"
#include "stair/Stair.h"
#include "stair/stairSetting.h"
#include "stair/subStairStair.h"
#include "stair/subStariPlatform.h"

namespace stairtest {

class StairCommandTest : public drawtest::DrawTest {
protected:
    // A stair of a 3.0 m storey on the floor at the plan point, its flights regenerated.
    std::shared_ptr<zel::Stair> addStair(float x = 0, float z = 0)
    {
        auto stair = zel::makeObject<zel::Stair>();
        floor->addChild(stair);
        zel::stairSetting s = stair->getSetting();
        EXPECT_TRUE(s.setTotalHeight(3.0f));
        stair->applySetting(s);
        stair->setPosition(VORN::Vector3(x, 0, z), false, false);
        for (zel::subStairStair* flight : stair->collectFlights(false))
            flight->regenerate();
        undo.clear();
        return stair;
    }
    size_t undoCount() const { return undo.activeRecords().size(); }
    bool newestOpen() const { return !undo.activeRecords().empty() && undo.activeRecords().back()->isOpen(); }
    void select(std::vector<std::shared_ptr<zel::BaseObject>> objects) { host.mainSelection.objects = std::move(objects); }
    void type(const std::string& text) { manager->executeText(text); }
    std::vector<std::shared_ptr<zel::Stair>> stairsOnFloor() const
    {
        std::vector<std::shared_ptr<zel::Stair>> out;
        for (const auto& child : floor->getChildren())
            if (auto stair = std::dynamic_pointer_cast<zel::Stair>(child))
                out.push_back(stair);
        return out;
    }
};

// The plan rectangle 0..length by 0..width of the stair, placed by its position and turn.
inline drawtest::Extent footprintOf(const zel::Stair& stair)
{
    const float l = stair.getSetting().length, w = stair.getSetting().width;
    std::vector<VORN::Vector3> corners;
    for (const auto& c : {VORN::Vector3(0, 0, 0), VORN::Vector3(l, 0, 0), VORN::Vector3(l, 0, w), VORN::Vector3(0, 0, w)})
        corners.push_back(stair.getPosition() + stair.getOrientation() * c);
    return drawtest::extentOf(corners);
}

}  // namespace stairtest
