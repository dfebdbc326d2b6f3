// The preview's follow of the cursor takes the cursor into each open panel's frame with the
// decomposition of the panel's world matrix kept from the frame before: over random panels, some
// inside a turned and scaled region, moved (along one axis too), turned, scaled (to zero too) and given signed zeros
// between the frames, the point is the one toPanelFrame gives, to the bit.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "vorn/core/Math.h"

#include "SlabCommandFixture.h"
#include "slab/Plate.h"

using namespace zel;
using VORN::Vector3;

namespace {

class AddObjectPanelFrameTest : public slabcmd::SlabCommandTest {};

bool sameBits(const Vector3& a, const Vector3& b)
{
    return std::memcmp(&a.x, &b.x, sizeof(float)) == 0 && std::memcmp(&a.y, &b.y, sizeof(float)) == 0 &&
           std::memcmp(&a.z, &b.z, sizeof(float)) == 0;
}

TEST_F(AddObjectPanelFrameTest, KeptDecompositionsGiveThePointOfTheFullTransform)
{
    std::mt19937 rng(147);
    std::uniform_real_distribution<float> coordinate(-40, 40), angle(-3.2f, 3.2f), factor(0.5f, 2.0f);
    auto randomTurn = [&] {
        Vector3 axis(coordinate(rng), coordinate(rng), coordinate(rng));
        axis.normalise();
        return VORN::Quaternion(VORN::Radian(angle(rng)), axis);
    };
    auto place = [&](BaseObject& object) {
        object.setPositionPlain(Vector3(coordinate(rng), coordinate(rng), coordinate(rng)));
        object.setOrientation(rng() % 3 == 0 ? VORN::Quaternion() : randomTurn(), false);
        object.setScale(rng() % 2 == 0 ? Vector3(1, 1, 1) : Vector3(factor(rng), factor(rng), factor(rng)));
    };
    std::vector<std::shared_ptr<Plate>> regions;
    std::vector<std::shared_ptr<subPlate>> panels;
    for (int i = 0; i < 3; ++i) {
        regions.push_back(makeObject<Plate>());
        place(*regions.back());
    }
    for (int i = 0; i < 12; ++i) {
        panels.push_back(makeObject<subPlate>());
        place(*panels.back());
        if (i % 3 != 0)
            regions[size_t(i) % regions.size()]->addChild(panels.back());
    }

    Command_AddObjectManager adder;
    for (int frame = 0; frame < 600; ++frame) {
        switch (rng() % 8) {
        case 0: place(*panels[rng() % panels.size()]); break;
        case 1: place(*regions[rng() % regions.size()]); break;
        case 2: panels[rng() % panels.size()]->setPositionPlain(Vector3(0.0f, -0.0f, rng() % 2 ? 0.0f : -0.0f)); break;
        case 3: panels[rng() % panels.size()]->setScale(Vector3(factor(rng), 0, 1)); break;
        case 4: {  // along one axis only: one entry of the matrix changes
            BaseObject& panel = *panels[rng() % panels.size()];
            const Vector3 at = panel.getPosition();
            panel.setPositionPlain(Vector3(at.x, at.y, coordinate(rng)));
            break;
        }
        default: break;  // the same frames as before
        }
        const Vector3 cursor(coordinate(rng), coordinate(rng), coordinate(rng));
        for (const auto& panel : panels) {
            const Vector3 kept = adder.panelFrame(*panel, cursor);
            const Vector3 full = Command_AddObjectManager::toPanelFrame(*panel, cursor);
            ASSERT_TRUE(sameBits(kept, full)) << "frame " << frame << ": (" << kept.x << ", " << kept.y << ", "
                                              << kept.z << ") against (" << full.x << ", " << full.y << ", "
                                              << full.z << ")";
        }
    }
}

}  // namespace
