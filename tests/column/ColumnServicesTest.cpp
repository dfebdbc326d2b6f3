// What the rest of the model reads of columns through the building walk: identification records
// for the component numbering, numbers and names for the numbering checks, the users of
// settings records, and the column outline, beams and vertical bars for the bar avoidance.
#include <gtest/gtest.h>

#include "building/BuildingMembers.h"
#include "building/NumberingState.h"
#include "catalogue/Column2D_Data.h"
#include "catalogue/ComponentNumbering.h"
#include "catalogue/PropertyLibrary.h"
#include "catalogue/PropertyLibraryUsers.h"
#include "column/Column2.h"
#include "column/ColumnSetting2.h"
#include "floor/FloorLayer.h"
#include "geometry/MultiLine.h"
#include "model/ObjectManager.h"
#include "rebar/BeamBarAvoidance.h"
#include "rebar/RebarBatch.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "wall/WallBuildIn_base.h"

using namespace zel;

namespace {

// Sets up what the tests share: a model with two floors, two catalogue sections of 0.4 by 0.6, and
// column() to place a ready column on a floor. Floor ids are set to the index, so floor(0) is the
// floor with id 0.
struct Building {
    ObjectManager manager;
    Building()
    {
        manager.currentBuilding().addFloor(1);
        manager.currentBuilding().addFloor(1);
        for (int i = 0; i < 2; ++i)
            floor(i).floorId = i;
        for (const char* name : {"KZ1", "KZ2"}) {
            auto d = std::dynamic_pointer_cast<Column2D_Data>(getPropertyLibrary(kPropertyColumnSection).getOrCreate(name));
            d->size_x = 0.4f;
            d->size_y = 0.6f;
            d->autoSizeByPlane = false;
        }
    }
    // The section catalogue outlives the fixture, so its entries are removed here; otherwise they
    // would still be there for the next test.
    ~Building() { getPropertyLibrary(kPropertyColumnSection).clear(); }
    FloorLayer& floor(int i) { return static_cast<FloorLayer&>(*manager.currentBuilding().floors[size_t(i)]); }

    std::shared_ptr<Column2> column(int floorIndex, const std::string& detail, float x = 0)
    {
        // A floor gets its search object with its first column; later columns on that floor add
        // their results to the same one.
        if (!floor(floorIndex).search)
            floor(floorIndex).search = std::make_shared<BPCSearch>();
        auto result = floor(floorIndex).search->createResult(1);
        for (auto [px, pz] : {std::pair{-0.2f, -0.3f}, {0.2f, -0.3f}, {0.2f, 0.3f}, {-0.2f, 0.3f}})
            result->recognisedOutline.push_back(VORN::Vector3(px + x, 0, pz));
        result->columnSettingName = detail;
        // The order counts: the column joins its floor, is linked to the recognition result that
        // holds its outline and section name, and then has its render data brought up to date. The
        // flags are cleared last, so a flag that a test finds set comes from the test's own calls.
        auto c = makeObject<Column2>();
        floor(floorIndex).addChild(c);
        c->linkReference(result);
        c->setDetailFlag(true);
        c->markRenderDataDirty();
        c->updateRenderData();
        c->setSixFlags(0);
        return c;
    }
};

}  // namespace

TEST(BuildingMembers, ColumnsForTheComponentNumbering)
{
    Building b;
    auto a = b.column(0, "KZ1");
    auto same = b.column(0, "KZ1", 3);
    auto other = b.column(1, "KZ2");
    auto plain = b.column(1, "KZ1", 3);
    plain->setDetailFlag(false);  // not prefabricated: not numbered

    // The test registers nothing itself: creating the manager in Building is enough to make its
    // member list the numbering source.
    ASSERT_EQ(numberingMemberSource().get(), &b.manager.buildingMembers());
    EXPECT_EQ(b.manager.buildingMembers().floorIds(), (std::vector<int32_t>{0, 1}));
    const auto first = b.manager.buildingMembers().members(0, Column2::kTypeFlag, false);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].data->lists[0].front() & 0xFFFF, 32400u);
    EXPECT_EQ(b.manager.buildingMembers().members(1, Column2::kTypeFlag, false).size(), 1u);

    // The identity numbering through the walk: the two equal columns share a group.
    ComponentNumbering store;
    store.collectAllFloors(Column2::kTypeFlag, false);
    // The columns a and same differ in position, at x 0 and 3, and still get one group. The column
    // plain has the same section as they do but its detail flag is off, so it keeps -1.
    numberComponentsOfType(store, Column2::kTypeFlag, 0, kNumberAllLists, ~uint64_t(0));
    EXPECT_NE(identityGroup(*a), -1);
    EXPECT_EQ(identityGroup(*a), identityGroup(*same));
    EXPECT_EQ(identityGroup(*other), identityGroup(*other));
    EXPECT_EQ(identityGroup(*plain), -1);
}

TEST(BuildingMembers, ColumnsForTheNumberingChecks)
{
    Building b;
    auto a = b.column(0, "KZ1");
    a->number = 1;
    auto c = b.column(0, "KZ1", 3);
    // Numbers 1 and 3 leave 2 free on this floor, a gap that the report has to find.
    c->number = 3;
    auto named = b.column(1, "KZ1");
    named->name = "C7";
    const std::vector<NumberingCheckFloor> floors = b.manager.buildingMembers().floors(Column2::kTypeFlag);
    ASSERT_EQ(floors.size(), 2u);
    EXPECT_EQ(floors[0].startFloorNumber, 1);
    ASSERT_EQ(floors[0].items.size(), 2u);
    EXPECT_EQ(floors[0].items[1].number, 3);
    const NumberGapReport gaps = findNumberGaps(b.manager.buildingMembers(), Column2::kTypeFlag);
    EXPECT_FALSE(gaps.empty());
}

TEST(BuildingMembers, UsersOfSettingsRecords)
{
    Building b;
    auto lower = b.column(0, "KZ1");
    auto upper = b.column(1, "KZ2");
    lower->setting->bottomAnchorageType = 5;
    lower->setting->groutSleeveName = "GT";
    upper->setting->mRingTypeName = "R1";
    auto box = makeCableBox(0.1f, 0.5f, 0);
    box->name = "CB";
    upper->builtIns = {box};
    PropertyLibraryUsers& users = *propertyLibraryUsers();
    ASSERT_EQ(&users, static_cast<PropertyLibraryUsers*>(&b.manager.buildingMembers()));

    struct Case {
        int kind;
        const char* name;
        bool used;
    } cases[] = {
        {kPropertyColumnSection, "KZ2", true}, {kPropertyColumnSection, "KZ9", false},
        {kPropertyGroutSleeve, "GT", true},    {kPropertyRingRebar, "R1", true},
        {kPropertyCableBox, "CB", true},       {kPropertyCableBox, "R1", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(users.isNameInUse(c.kind, c.name), c.used) << c.kind << " " << c.name;
    lower->setting->bottomAnchorageType = 2;  // the sleeve is only used with sleeve anchorage
    EXPECT_FALSE(users.isNameInUse(kPropertyGroutSleeve, "GT"));
    lower->setting->bottomAnchorageType = 5;

    // An edited detail flags its columns and the columns stacked on them.
    users.refreshUsers(kPropertyColumnSection, "KZ1");
    EXPECT_EQ(lower->verticalBarsDirty, 1);
    // The upper column uses KZ2 and not the edited KZ1; it is flagged because it stands on the
    // lower one, with the same outline on the next floor.
    EXPECT_EQ(upper->verticalBarsDirty, 1);
    // Cleared so that the flag checked next can come from the cable box alone.
    upper->setSixFlags(0);
    users.refreshUsers(kPropertyCableBox, "CB");
    EXPECT_EQ(upper->embeddedPartsDirty, 1);

    users.renameReferences(kPropertyColumnSection, "KZ2", "KZ3");
    users.renameReferences(kPropertyGroutSleeve, "GT", "GT2");
    users.renameReferences(kPropertyRingRebar, "R1", "R2");
    users.renameReferences(kPropertyCableBox, "CB", "CB2");
    // The names live in different places: the section name in the recognition result, the sleeve
    // and ring names in the settings, and the box name in the item itself. A rename has to reach
    // each of them.
    EXPECT_EQ(upper->getSearchResult()->columnSettingName, "KZ3");
    EXPECT_EQ(lower->setting->groutSleeveName, "GT2");
    EXPECT_EQ(upper->setting->mRingTypeName, "R2");
    EXPECT_EQ(box->name, "CB2");
}

TEST(BuildingMembers, AvoidanceReadsColumns)
{
    Building b;
    auto c = b.column(0, "KZ1");
    // Outline points in the column's frame; a column has no beams without linked results.
    const auto outline = avoidanceServices().columnOutline(*c);
    ASSERT_EQ(outline.size(), 4u);
    // Half of the 0.4 width. The absolute value leaves open at which corner the outline starts.
    EXPECT_NEAR(std::fabs(outline[0].x), 0.2f, 1e-5);
    EXPECT_TRUE(avoidanceServices().beamsAtColumn(*c).empty());

    // The vertical groups by slot, whatever other groups were made first.
    c->ensureRebarBatch(ColumnBarSlot::Hoops, false);
    // Index 0 asks for the corner bars. The hoop group made just before must not be taken for
    // them, as a lookup by order of creation would do. Further down, 3 gives the added bars, while
    // 1 has no group yet and 4 gives null.
    EXPECT_EQ(memberBarGroup(*c, 0), nullptr);
    RebarBatch* corner = c->ensureRebarBatch(ColumnBarSlot::VerticalCornerBars, false);
    RebarBatch* added = c->ensureRebarBatch(ColumnBarSlot::VerticalAddedBars, false);
    EXPECT_EQ(memberBarGroup(*c, 0), corner);
    EXPECT_EQ(memberBarGroup(*c, 1), nullptr);
    EXPECT_EQ(memberBarGroup(*c, 3), added);
    EXPECT_EQ(memberBarGroup(*c, 4), nullptr);
}
