// The bar code reaches the slab panels that own its groups through the members' services, which
// the start-up registrations install.
#include "rebar/BarOwnerServices.h"

#include <gtest/gtest.h>

#include "geometry/MultiLine.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/walkingReinforcement.h"
#include "slab/subPlate.h"

using namespace zel;
using VORN::Vector3;

// Goes through the service table alone, without calling the panel directly, so it fails if the
// registration is not linked in or does not run before main.
TEST(BarOwnerServices, InstalledAtStartUpAndReachThePanel)
{
    ASSERT_TRUE(barOwnerServicesInstalled());
    auto panel = std::make_shared<subPlate>();
    const BarOwnerServices& owners = barOwnerServices();
    EXPECT_TRUE(owners.isSlabPanel(*panel));
    EXPECT_EQ(owners.activeOutline(*panel), &panel->activeOutline());

    // Starts null, so the assertion shows that ensureBarGroup filled it through its reference
    // parameter.
    RebarBatch* group = nullptr;
    panel->ensureBarGroup(group);
    ASSERT_NE(group, nullptr);
    // A bar group is an object too, but not a panel: the services answer false and null for it.
    EXPECT_FALSE(owners.isSlabPanel(*group));
    EXPECT_EQ(owners.activeOutline(*group), nullptr);
}

TEST(BarOwnerServices, RemovedBarAsksItsPanelForNewBars)
{
    auto panel = std::make_shared<subPlate>();
    RebarBatch* group = nullptr;
    panel->ensureBarGroup(group);
    ASSERT_NE(group, nullptr);
    RebarData bar(group, RebarKind::Plain);
    // Cleared after the group is made, so the values checked below come from setRemoved.
    panel->barRefresh = false;
    panel->steps.xBarsDirty = 0;
    bar.setRemoved(true, true);
    EXPECT_TRUE(panel->barRefresh);
    EXPECT_TRUE(panel->bottomBarRefresh);
    EXPECT_EQ(panel->steps.xBarsDirty, 1);
}

TEST(BarOwnerServices, TrussEdgeKindsReadThePanelOutline)
{
    auto panel = std::make_shared<subPlate>();
    SingleLine square;
    for (const Vector3& p : {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(1, 0, 1), Vector3(0, 0, 1)})
        square.addPoint(p);
    // An edge's flags sit on the vertex where it ends, here vertex 2.
    square.vertices[2].edgeFlags = 4;  // the edge from (1, 0, 0) to (1, 0, 1)
    panel->baseOutline.lines.push_back(square);
    // From the centre, +X meets the flagged side and gives 4; +Z meets the side ending at vertex
    // 3, whose flags are unset, and gives 0.
    EXPECT_EQ(walkingReinforcement::outlineEdgeKindAlong(*panel, Vector3(0.5f, 0, 0.5f), Vector3::UNIT_X), 4);
    EXPECT_EQ(walkingReinforcement::outlineEdgeKindAlong(*panel, Vector3(0.5f, 0, 0.5f), Vector3::UNIT_Z), 0);
}
