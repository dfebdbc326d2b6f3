// The automatic grout-sleeve choice of a wall.
#include <gtest/gtest.h>

#include "catalogue/GroutSleeveProperty.h"
#include "catalogue/PropertyLibrary.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_base.h"
#include "wallpart/subwall_endpoint.h"
#include "wallpart/subwall_flat.h"
#include "wallpart/subwall_flatHoopSetting.h"
#include "wallpart/subwall_flatSetting2.h"
#include "wallpart/subwall_mainSetting.h"

using namespace zel;

namespace {

// Fills the shared grout-sleeve library for one test and empties the whole of it when the scope
// ends, so that no sleeve is left for the next test.
struct SleeveScope {
    explicit SleeveScope(const std::vector<std::pair<std::string, float>>& sleeves)
    {
        for (const auto& [name, radius] : sleeves)
            std::dynamic_pointer_cast<GroutSleeveProperty>(getPropertyLibrary(kPropertyGroutSleeve).getOrCreate(name))
                ->insideRadius = radius;
    }
    ~SleeveScope() { getPropertyLibrary(kPropertyGroutSleeve).clear(); }
};

// Every body part and end member starts with the name "old", so a test can tell a written choice
// from an untouched one. The opening is added before layoutSegments, since the layout places the
// end members beside it.
std::shared_ptr<Wall_prefab3D> wallWithOpening()
{
    auto wall = makeObject<Wall_prefab3D>();
    wall->size = {6, 2.9f, 0.2f};
    wall->addOpening(wall->clampOpening({2, 2, 3, 0.9f, 0}, -1));
    wall->layoutSegments(true);
    for (int32_t kind : {16, 32})
        for (subwall_base* part : wall->subWallsOfKind(kind)) {
            subwall_flatHoopSetting* s = nullptr;
            if (auto* flat = dynamic_cast<subwall_flat*>(part))
                s = flat->hoopSetting.get();
            else if (auto* member = dynamic_cast<subwall_endpoint*>(part))
                s = member->hoopSetting.get();
            // The mode in which the wall chooses a sleeve; the last test leaves it unset and
            // expects a refusal.
            s->aPType = 5;
            s->customApPropertyName = "old";
        }
    return wall;
}

std::vector<std::string> sleeveNames(Wall_prefab3D& wall)
{
    std::vector<std::string> out;
    for (int32_t kind : {16, 32})
        for (subwall_base* part : wall.subWallsOfKind(kind)) {
            if (auto* flat = dynamic_cast<subwall_flat*>(part))
                out.push_back(flat->hoopSetting->customApPropertyName);
            else if (auto* member = dynamic_cast<subwall_endpoint*>(part))
                out.push_back(member->hoopSetting->customApPropertyName);
        }
    return out;
}

}  // namespace

TEST(WallSleeveTest, FirstSleeveLargeEnoughGoesToEveryBodyPartAndEndMember)
{
    // Not in order of size: GT20 is listed first and would also take the 0.008 bar, while GT12 is
    // too small. Expecting GT16 shows that the order of insertion does not decide and that an
    // inside radius equal to the bar's is enough.
    SleeveScope scope({{"GT20", 0.010f}, {"GT12", 0.006f}, {"GT16", 0.008f}});
    auto wall = wallWithOpening();
    const float r = dynamic_cast<subwall_flat*>(wall->subWallsOfKind(16).front())->flatSetting->verticalRebarRadius_Bold;
    ASSERT_NEAR(r, 0.008f, 1e-6f);
    // Cleared after the layout, so a 1 found below comes from the selection.
    wall->regenFlags[6] = 0;
    ASSERT_TRUE(wall->autoSelectGroutSleeve());
    for (const std::string& name : sleeveNames(*wall))
        EXPECT_EQ(name, "GT16");
    EXPECT_EQ(wall->regenFlags[6], 1);
}

TEST(WallSleeveTest, NoSleeveLargeEnoughChangesNothing)
{
    SleeveScope scope({{"GT12", 0.006f}});
    auto wall = wallWithOpening();
    wall->regenFlags[6] = 0;
    EXPECT_FALSE(wall->autoSelectGroutSleeve());
    for (const std::string& name : sleeveNames(*wall))
        EXPECT_EQ(name, "old");
    EXPECT_EQ(wall->regenFlags[6], 0);
}

TEST(WallSleeveTest, OnlyWithSleeveMode)
{
    // GT20 is wide enough for a 0.008 bar, so the refusal is due to the mode and not to a lack of
    // sleeves.
    SleeveScope scope({{"GT20", 0.010f}});
    auto wall = makeObject<Wall_prefab3D>();
    wall->size = {6, 2.9f, 0.2f};
    wall->layoutSegments(true);
    EXPECT_FALSE(wall->autoSelectGroutSleeve());
}
