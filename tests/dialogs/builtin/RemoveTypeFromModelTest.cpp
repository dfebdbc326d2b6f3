// Removing a cable-box type from the model through the settings library manager, with the model's
// own walk over the building: a wall's boxes of the type go with the hand hole left without links
// (a hand hole still linked to another box stays), a beam's and a column's boxes of the type go,
// boxes of other types stay.
#include <gtest/gtest.h>

#include "../beam/BeamPanelsFixture.h"
#include "column/Column2.h"
#include "dialogs/GUI_CustomBuildInManager.h"
#include "model/ObjectFactory.h"
#include "wall/WallBuildIn_base.h"
#include "wall/Wall_prefab3D.h"

namespace zel::beampaneltest {

class RemoveTypeFromModelTest : public BeamPanelsFixture {
protected:
    static std::shared_ptr<WallBuildIn_base> box(const std::string& type, float x)
    {
        return std::make_shared<WallBuildIn_CableBox>(VORN::Vector2(x, 1.0f), 1, type);
    }
    static size_t countNamed(const std::vector<std::shared_ptr<WallBuildIn_base>>& items, const std::string& name)
    {
        return size_t(std::count_if(items.begin(), items.end(), [&](const auto& i) { return i && i->name == name; }));
    }
};

TEST_F(RemoveTypeFromModelTest, TheTypesBoxesLeaveWallsBeamsAndColumns)
{
    ASSERT_TRUE(propertyLibraryUsers());
    getPropertyLibrary(kPropertyCableBox).clear();
    getPropertyLibrary(kPropertyCableBox).getOrCreate("XH_1");
    getPropertyLibrary(kPropertyCableBox).getOrCreate("XH_2");

    auto wall = makeObject<Wall_prefab3D>();
    floor->addChild(wall);
    auto first = box("XH_1", 0.5f), second = box("XH_1", 1.5f), other = box("XH_2", 2.5f);
    auto lonely = makeWallBuildInHandHole(1), shared = makeWallBuildInHandHole(1);
    WallBuildIn_base::linkBuildIns(*first, lonely);
    WallBuildIn_base::linkBuildIns(*second, lonely);
    WallBuildIn_base::linkBuildIns(*second, shared);
    WallBuildIn_base::linkBuildIns(*other, shared);
    wall->buildIns = {first, second, other, lonely, shared};

    auto b = beam(0.0f);
    ASSERT_TRUE(b);
    b->builtIns = {box("XH_1", 1.0f), box("XH_2", 2.0f)};
    auto column = makeObject<Column2>();
    floor->addChild(column);
    column->builtIns = {box("XH_1", 0.1f)};

    GUI_CustomBuildInManager& manager = *main->customBuildInManager;
    manager.openKind(kPropertyCableBox);
    manager.selectRecord(0);
    ASSERT_EQ(manager.currentRecord(kPropertyCableBox)->name, "XH_1");
    EXPECT_TRUE(getPropertyLibrary(kPropertyCableBox).isNameInUse("XH_1"));
    manager.removeTypeFromModel();

    EXPECT_EQ(countNamed(wall->buildIns, "XH_1"), 0u);
    EXPECT_EQ(countNamed(wall->buildIns, "XH_2"), 1u);
    // The hand hole linked only to removed boxes went; the one still linked to XH_2 stays.
    EXPECT_EQ(std::count(wall->buildIns.begin(), wall->buildIns.end(), lonely), 0);
    EXPECT_EQ(std::count(wall->buildIns.begin(), wall->buildIns.end(), shared), 1);
    EXPECT_EQ(countNamed(b->builtIns, "XH_1"), 0u);
    EXPECT_EQ(countNamed(b->builtIns, "XH_2"), 1u);
    EXPECT_TRUE(column->builtIns.empty());
    EXPECT_FALSE(getPropertyLibrary(kPropertyCableBox).isNameInUse("XH_1"));
    // The list shows the type as unused now.
    EXPECT_EQ(manager.listEntries()[0].colour, GUI_CustomBuildInManager::kColourUnused);
    getPropertyLibrary(kPropertyCableBox).clear();
}

}  // namespace zel::beampaneltest
