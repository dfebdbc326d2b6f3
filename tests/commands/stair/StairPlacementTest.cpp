#include <cmath>
#include <string>

#include "StairFixture.h"
#include "commands/Command_Stair.h"
#include "commands/Command_StairShaft.h"

using namespace zel;
using stairtest::StairCommandTest;
using V = VORN::Vector3;

namespace {

TEST_F(StairCommandTest, AStairwellMarkedFromEitherCornerGivesTheSameFootprintAndOneFlip)
{
    // The 4.0 × 2.6 m well from its left and from its right inner corner at the start flight.
    type("st");
    ASSERT_EQ(activeKeyword(), "Stair");
    click(0, 0, 0);
    click(4, 0, 2.6f);
    type("st");
    click(4, 0, 0);
    click(0, 0, 2.6f);
    const auto stairs = stairsOnFloor();
    ASSERT_EQ(stairs.size(), 2u);
    int flipped = 0;
    for (const auto& stair : stairs) {
        const drawtest::Extent e = stairtest::footprintOf(*stair);
        EXPECT_NEAR(e.minX, 0, 1e-4);
        EXPECT_NEAR(e.maxX, 4, 1e-4);
        EXPECT_NEAR(e.minZ, 0, 1e-4);
        EXPECT_NEAR(e.maxZ, 2.6f, 1e-4);
        EXPECT_NEAR(stair->getSetting().width, 2.6f, 1e-5);
        flipped += stair->getSetting().flipStartFlight ? 1 : 0;
        if (stair->getSetting().flipStartFlight) {
            // Across the width from the first picked corner (4, 0).
            EXPECT_NEAR(stair->getPosition().x, 4, 1e-5);
            EXPECT_NEAR(stair->getPosition().z, 2.6f, 1e-5);
        }
    }
    EXPECT_EQ(flipped, 1);
    EXPECT_EQ(undoCount(), 2u);
    EXPECT_FALSE(manager->hasActiveCommand());
}

struct WellCase {
    const char* name;
    V first, opposite;
    float storey;
    bool placed;
    float height, width;
    V lengthDirection;
};

TEST_F(StairCommandTest, StairwellSizesAndStoreysAsTheStairTakesThem)
{
    const WellCase cases[] = {
        {"square well: the first side is the length", V(0, 0, 0), V(3, 0, 3), 3.0f, true, 3.0f, 3.0f, V(1, 0, 0)},
        {"9 m storey: 8 m stair", V(0, 0, 0), V(6, 0, 2.6f), 9.0f, true, 8.0f, 2.6f, V(1, 0, 0)},
        {"7 m wide well keeps the default width", V(0, 0, 0), V(9, 0, 7), 3.0f, true, 3.0f, 3.0f, V(1, 0, 0)},
        {"well longer across the screen", V(0, 0, 0), V(2.6f, 0, 5), 3.0f, true, 3.0f, 2.6f, V(0, 0, 1)},
        {"0.4 m wide well is refused", V(0, 0, 0), V(4, 0, 0.4f), 3.0f, false, 0, 0, V(1, 0, 0)},
    };
    for (const WellCase& k : cases) {
        SCOPED_TRACE(k.name);
        freshFloor();
        floor->storeyHeight = k.storey;
        console.lines.clear();
        type("st");
        click(k.first.x, 0, k.first.z);
        click(k.opposite.x, 0, k.opposite.z);
        const auto stairs = stairsOnFloor();
        ASSERT_EQ(stairs.size(), k.placed ? 1u : 0u);
        if (!k.placed) {
            EXPECT_TRUE(takeLines().size() <= 1u);  // the header only: no message
            continue;
        }
        EXPECT_NEAR(stairs[0]->getSetting().height, k.height, 1e-5);
        EXPECT_NEAR(stairs[0]->getSetting().width, k.width, 1e-5);
        const V x = stairs[0]->getOrientation() * V(1, 0, 0);
        EXPECT_NEAR(std::abs(x.dotProduct(k.lengthDirection)), 1, 1e-5);
        undo.clear();
    }
}

TEST_F(StairCommandTest, UndoMarksThePlacedStairRemovedAndRedoBringsItBack)
{
    type("st");
    click(0, 0, 0);
    click(4, 0, 2.6f);
    auto stairs = stairsOnFloor();
    ASSERT_EQ(stairs.size(), 1u);
    undo.undo();
    EXPECT_TRUE(stairs[0]->isRemoved());
    undo.redo();
    EXPECT_FALSE(stairs[0]->isRemoved());
}

TEST_F(StairCommandTest, PlacementOutsideTheModelPhaseIsRefused)
{
    host.phase = 1;
    type("st");
    EXPECT_TRUE(printed("请切换到模型阶段，并确保在相应楼层的时候进行此操作。"));
    EXPECT_FALSE(manager->hasActiveCommand());
    EXPECT_TRUE(stairsOnFloor().empty());
}

struct EarCase {
    const char* typed;
    int32_t mode;
};

TEST_F(StairCommandTest, EarsAreSetOncePerFlightAndUndoneInOneStep)
{
    EXPECT_EQ(Command_StairShaft::earModeFor(""), 1);
    const EarCase cases[] = {{"a", 3}, {"n", 0}, {"t", 1}, {"b", 2}, {"", 1}};
    for (const EarCase& k : cases) {
        SCOPED_TRACE(k.typed);
        auto stair = addStair();
        auto flights = stair->collectFlights(false);
        ASSERT_GE(flights.size(), 2u);
        for (auto* f : flights)
            f->setSideExtensionFlags(k.mode == 2 ? 3 : 2);
        const std::vector<int32_t> before = {flights[0]->getSideExtensionFlags(), flights[1]->getSideExtensionFlags()};
        // The stair and one of its flights: that flight counts once.
        select({stair, flights[0]->shared_from_this()});
        console.lines.clear();
        type("stsh");
        ASSERT_EQ(activeKeyword(), "StairShaft");
        type(k.typed);
        EXPECT_FALSE(manager->hasActiveCommand());
        EXPECT_TRUE(printed(" 已设置  " + std::to_string(flights.size()) + "  个梯段"));
        for (auto* f : flights)
            EXPECT_EQ(f->getSideExtensionFlags(), k.mode);
        ASSERT_EQ(undoCount(), 1u);
        EXPECT_FALSE(newestOpen());
        undo.undo();
        EXPECT_EQ(flights[0]->getSideExtensionFlags(), before[0]);
        EXPECT_EQ(flights[1]->getSideExtensionFlags(), before[1]);
        undo.clear();
    }
}

TEST_F(StairCommandTest, EarsWithoutAStairStayAtTheSelectionStep)
{
    select({});
    type("stsh");
    EXPECT_EQ(activeKeyword(), "StairShaft");
    EXPECT_EQ(manager->activeCommand()->stepPosition(), 0);
    EXPECT_FALSE(manager->activeCommand()->acceptsInput("x"));
}

}  // namespace
