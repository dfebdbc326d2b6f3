// The face pick over many selected walls keeps each wall's frame and world box between mouse
// moves: random floors of walls, moved, turned, resized and reselected between picks, must give
// the same wall and the same point, bit for bit, as the plain search that composes every frame
// afresh and tries every face.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "WallPickOracle.h"
#include "command/CommandHost.h"
#include "command/CommandManager.h"
#include "model/BaseObject.h"
#include "model/ObjectFactory.h"
#include "wallpart/subwall_mainSetting.h"

using namespace zel;
using VORN::Vector3;

namespace {

class MemoPickHost final : public CommandHost {
public:
    void setPrompt(const std::string&) override {}
    void resetInput() override {}
    void appendPrompt(const std::string&) override {}
    void restoreIdleState() override {}
    void setNoCommand(bool) override {}
    void setInteractionMode(uint32_t) override {}
    uint32_t interactionMode() const override { return 0; }
    Vector3 cursorPoint() const override { return cursor; }
    Vector3 cameraDirection() const override { return view; }
    Vector3 cursor{0, 0, 0};
    Vector3 view{0, -1, 0};
};

class MemoPickProbe final : public Command_Wall3D_CheckInterSectionPointAtWall {
public:
    void onClick() override {}
};

VORN::Quaternion randomTurn(std::mt19937& rng)
{
    std::uniform_real_distribution<float> angle(-3.2f, 3.2f), tilt(-0.3f, 0.3f);
    VORN::Quaternion q(VORN::Radian(angle(rng)), Vector3::UNIT_Y);
    if (rng() % 4 == 0)
        q = q * VORN::Quaternion(VORN::Radian(tilt(rng)), Vector3::UNIT_X);
    return q;
}

void resizeAtRandom(Wall_prefab3D& wall, std::mt19937& rng)
{
    std::uniform_real_distribution<float> length(0.5f, 6.0f), height(2.0f, 4.0f), thickness(0.1f, 0.4f);
    // A copy of the wall's settings with or without the outer layers of its -z face.
    auto setting = std::make_shared<subwall_mainSetting>(*wall.mainSetting);
    setting->haveWarmComponent = rng() % 3 == 0;
    setting->haveOutsideComponent = rng() % 3 == 0;
    wall.mainSetting = setting;
    wall.setSize(Vector3(length(rng), height(rng), thickness(rng)), true, 0);
}

}  // namespace

TEST(WallPickMemoTest, KeptFramesAndBoxesPickAsThePlainSearchWhileWallsMove)
{
    std::mt19937 rng(20270102);
    std::uniform_real_distribution<float> across(-12.0f, 12.0f), rise(0.0f, 6.0f), unit(0.0f, 1.0f);
    std::vector<std::shared_ptr<BaseObject>> floors;
    for (int i = 0; i < 3; ++i) {
        floors.push_back(makeObjectByType(0x10));
        floors.back()->setPositionPlain(Vector3(0, rise(rng), 0));
    }
    // The second floor is turned: its walls' frames compose a turn.
    floors[1]->setOrientation(VORN::Quaternion(VORN::Radian(0.7f), Vector3::UNIT_Y), false);
    std::vector<std::shared_ptr<Wall_prefab3D>> walls;
    for (int i = 0; i < 60; ++i) {
        auto wall = std::dynamic_pointer_cast<Wall_prefab3D>(makeObjectByType(Wall_prefab3D::kTypeFlag));
        ASSERT_TRUE(wall);
        // The last few have no floor.
        if (i < 56)
            floors[size_t(i) % floors.size()]->addChild(wall);
        resizeAtRandom(*wall, rng);
        wall->setPositionPlain(Vector3(across(rng), rise(rng) - 3.0f, across(rng)));
        wall->setOrientation(randomTurn(rng), false);
        walls.push_back(wall);
    }

    MemoPickHost host;
    CommandManager manager(&host);
    MemoPickProbe probe;
    probe.planHeight = 1200;
    for (const auto& w : walls)
        if (rng() % 5 != 0)
            probe.selectedWalls.insert(w);

    int hits = 0, planHits = 0;
    for (int query = 0; query < 6000; ++query) {
        // Between mouse moves a wall or a floor now and then moves, turns or changes size, or the
        // selection changes.
        const unsigned change = rng() % 16;
        Wall_prefab3D& changed = *walls[rng() % walls.size()];
        if (change == 0)
            changed.setPositionPlain(changed.getPosition() + Vector3(across(rng), 0, across(rng)) * 0.05f);
        else if (change == 1)
            changed.setOrientation(randomTurn(rng), false);
        else if (change == 2)
            resizeAtRandom(changed, rng);
        else if (change == 3)
            floors[rng() % floors.size()]->setPositionPlain(Vector3(0, rise(rng), 0));
        else if (change == 4)
            floors[1]->setOrientation(randomTurn(rng), false);
        else if (change == 5) {
            const auto& w = walls[rng() % walls.size()];
            if (!probe.selectedWalls.erase(w))
                probe.selectedWalls.insert(w);
        }

        // A cursor on or near a face of a selected wall, seen from a random side; one in six from
        // straight above.
        const auto& target = walls[rng() % walls.size()];
        const MemberFrame f = walltest::plainFrameThroughOwner(*target);
        const Vector3 local((unit(rng) * 1.2f - 0.1f) * target->length(), (unit(rng) * 1.2f - 0.1f) * target->height(),
                            (rng() % 2 ? 0.5f : -0.5f) * target->thickness());
        host.cursor = f.toWorld(local);
        if (rng() % 6 == 0)
            host.view = Vector3(across(rng) * 0.0005f, -1.0f, across(rng) * 0.0005f);
        else
            host.view = f.orientation * Vector3(across(rng) * 0.1f, across(rng) * 0.05f, rng() % 2 ? -1.0f : 1.0f);
        const int side = rng() % 3 == 0 ? 1 : 0;

        probe.pickedWall.reset();
        const ViewPick pick = probe.currentPick();
        const auto [expectWall, expectHit] = walltest::plainNearestWallHit(probe.selectedWalls, pick, side, probe.planHeight);
        const auto got = probe.pointOnWall(side);
        SCOPED_TRACE("query " + std::to_string(query));
        ASSERT_EQ(got.found, expectWall != nullptr);
        ASSERT_EQ(probe.pickedWall, expectWall);
        if (expectWall) {
            ASSERT_EQ(std::memcmp(&got.point, &expectHit.point, sizeof(Vector3)), 0)
                << got.point.x << " " << got.point.y << " " << got.point.z << " against " << expectHit.point.x << " "
                << expectHit.point.y << " " << expectHit.point.z;
            ++hits;
            planHits += pick.planView ? 1 : 0;
        }
        if (probe.pickedWall)
            probe.pickedWall->setHighlighted(false);
    }
    // The draw hit walls in and out of plan views.
    EXPECT_GT(hits, 2000);
    EXPECT_GT(planHits, 300);
}
