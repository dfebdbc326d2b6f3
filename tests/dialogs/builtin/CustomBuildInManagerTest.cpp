// The settings library manager in the main window on the null renderer: adding with prefixes,
// bounded edits per kind, list colours, retyping, ring capacities, pending changes with the undo
// lists, bar notes of column details, hoops from picked bars and the beam panel's buttons.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unordered_set>

#include "../beam/BeamPanelsFixture.h"
#include "TestSupport.h"
#include "catalogue/BeamBuildInProperty.h"
#include "catalogue/CableBoxProperty2.h"
#include "catalogue/Column2D_Data.h"
#include "catalogue/ColumnSectionPreview.h"
#include "catalogue/GroutSleeveProperty.h"
#include "catalogue/PropertyLibraryUsers.h"
#include "catalogue/PropertyLookups.h"
#include "catalogue/RingRebarProperty.h"
#include "catalogue/WalkingRebarProperty.h"
#include "catalogue/WallBuildInProperty.h"
#include "dialogs/GUI_CustomBuildInManager.h"
#include "model/UndoStack.h"
#include "render/RenderPackage.h"
#include "vorn/core/Root.h"
#include "vorn/core/SceneManager.h"
#include "wall/WallBuildIn_base.h"

namespace zel::beampaneltest {

namespace {

// Users of records by name, as a test sets them.
class NamedUsers : public PropertyLibraryUsers {
public:
    // Use is keyed by kind and name together, so a name listed under one kind leaves the same name
    // free in every other kind. Tests assign the whole set, which drops what was there before.
    std::set<std::pair<int, std::string>> used;
    int perNameQueries = 0;
    bool isNameInUse(int kind, const std::string& name) override
    {
        ++perNameQueries;
        return used.count({kind, name}) != 0;
    }
    // Only notes the call, in order and with repeats. A test can therefore count how often the
    // manager asked for a refresh and for which record, without any model object being rebuilt.
    void refreshUsers(int kind, const std::string& name) override { refreshed.push_back({kind, name}); }
    // A rename is swallowed, so the set of used names keeps the old name. A test that renames a
    // record in use and goes on asking about it has to assign the set again.
    void renameReferences(int, const std::string&, const std::string&) override {}
    std::vector<std::pair<int, std::string>> refreshed;
};

}  // namespace

class CustomBuildInManagerTest : public BeamPanelsFixture {
protected:
    void SetUp() override
    {
        BeamPanelsFixture::SetUp();
        // The floors show what the program's work phase shows, as in the running program.
        objects.workPhase = [this] { return graphics.workPhase; };
        // Record names are numbered from what a library already holds, so expectations such as
        // WE_1 or XH_1 hold only if each kind starts empty.
        for (int k = 0; k < kPropertyKindCount; ++k)
            getPropertyLibrary(k).clear();
        // A borrowed pointer: the main window owns the manager. The checks that follow are fatal
        // ones, and googletest does not run a test body after a fatal failure in SetUp, so the
        // tests use the pointer without testing it again.
        manager = main->customBuildInManager.get();
        ASSERT_NE(manager, nullptr);
        ASSERT_NE(manager->rootWindow(), nullptr);
        savedUsers = propertyLibraryUsers();
        users = std::make_shared<NamedUsers>();
        setPropertyLibraryUsers(users);
    }
    void TearDown() override
    {
        setPropertyLibraryUsers(savedUsers);
        for (int k = 0; k < kPropertyKindCount; ++k)
            getPropertyLibrary(k).clear();
        BeamPanelsFixture::TearDown();
    }
    // Opens the manager on a kind with one new record selected; the record's name.
    std::string openWithRecord(int kind)
    {
        // The kind must be opened first: addRecord and selectRecord take no kind and work on the
        // page that is open.
        manager->openKind(kind);
        manager->setVisible(true);
        const std::string name = manager->addRecord();
        // The position is looked up by name instead of being taken as the last one, so the helper
        // also works when the library already holds records.
        manager->selectRecord(getPropertyLibrary(kind).indexOf(name));
        return name;
    }
    template <class T>
    std::shared_ptr<T> record(int kind) const
    {
        // Asks the manager anew on every call. Tests call this again after an edit or a change of
        // selection instead of relying on a pointer they fetched earlier.
        return manager->currentRecordAs<T>(kind);
    }

    GUI_CustomBuildInManager* manager = nullptr;
    std::shared_ptr<PropertyLibraryUsers> savedUsers;
    std::shared_ptr<NamedUsers> users;
};

TEST_F(CustomBuildInManagerTest, BuiltHiddenWithTheLayoutsWindows)
{
    // A second manager built apart from the main window's one, so what is checked is the state
    // straight after construction, before any kind has been opened.
    GUI_CustomBuildInManager fresh;
    ASSERT_NE(fresh.rootWindow(), nullptr);
    EXPECT_EQ(std::string(fresh.rootWindow()->getName().c_str()), "CustomBuildInManager");
    EXPECT_FALSE(fresh.rootWindow()->isVisible());
    EXPECT_FALSE(fresh.isVisible());
    EXPECT_EQ(fresh.caption, GUI_CustomBuildInManager::kTitle);
    // Each page is probed through its name box. A kind not listed in the chain falls through to
    // "Name", so a new kind whose page calls that box something else needs its own entry here.
    for (int k = 0; k < kPropertyKindCount; ++k)
        EXPECT_NE(fresh.pageWidget(k, k == 6 ? "mColumnName" : k == 7 ? "mBeamName" : k == 1 ? "mName_GroutSleeve"
                                       : k == 2 ? "cableBox_Name" : k == 3 ? "WaterStop_Name" : k == 4 ? "mName_WalkingRebar"
                                       : k == 5 ? "mName_RingRebar" : k == 9 ? "SteelPipeWalkingName" : "Name"),
                  nullptr)
            << k;
    // Names repeat across pages and frames: each lookup is scoped.
    EXPECT_NE(fresh.pageWidget(1, "mHeightTotal"), fresh.pageWidget(5, "mHeightTotal"));
}

TEST_F(CustomBuildInManagerTest, AddNamesRecordsWithTheKindsPrefix)
{
    manager->openKind(kPropertyWallBuildIn);
    EXPECT_EQ(manager->addRecord(), "WE_1");
    EXPECT_EQ(manager->addRecord(), "WE_2");
    EXPECT_EQ(manager->addRecord(), "WE_3");
    getPropertyLibrary(kPropertyWallBuildIn).clear();
    // With WE_7 as the only record the next name is WE_2. The number follows the count of records,
    // 1 + 1, and is neither the lowest free one, WE_1, nor the highest plus one, WE_8.
    getPropertyLibrary(kPropertyWallBuildIn).getOrCreate("WE_7");
    EXPECT_EQ(manager->addRecord(), "WE_2");

    manager->openKind(kPropertyBeamSection);
    const std::string beam = manager->addRecord();
    EXPECT_EQ(beam, "PCKL_1");
    const auto notation = getBeam2DData(beam);
    ASSERT_TRUE(notation);
    // addRecord fills in the four grades, while a record made by getOrCreate alone has them
    // undefined. ListColoursByUse relies on that second case for its red entry.
    for (int32_t grade : {notation->rebarIntensity_Top, notation->rebarIntensity_Bottom, notation->rebarIntensity_Twist,
                          notation->rebarIntensity_Hoop})
        EXPECT_EQ(grade, 2);

    manager->openKind(kPropertySteelPipeWalking);
    // The name returned by addRecord is used at once as the search key. Steel pipe records share
    // their class with the walking rebar kind, so the cast goes to WalkingRebarProperty although
    // the library is another one.
    const auto pipe = std::dynamic_pointer_cast<WalkingRebarProperty>(
        getPropertyLibrary(kPropertySteelPipeWalking).find(manager->addRecord()));
    ASSERT_TRUE(pipe);
    // Lengths are held in metres: 0.07 is 70 mm. The bar fields of this class are diameters, not
    // radii as in the beam and column records, so 0.028 is a 28 mm bar.
    EXPECT_FLOAT_EQ(pipe->height, 0.07f);
    EXPECT_FLOAT_EQ(pipe->width, 0.06f);
    EXPECT_FLOAT_EQ(pipe->diameter_top, 0.028f);
    EXPECT_FLOAT_EQ(pipe->diameter_side, 0.006f);
    EXPECT_FLOAT_EQ(pipe->diameter_bottom, 0.006f);
}

TEST_F(CustomBuildInManagerTest, BoundedEditsPerKind)
{
    struct Case {
        int kind;
        const char* box;
        const char* text;
        bool accepted;
    };
    // The order of the rows matters. Rows of one kind edit the same record, so the second "200" is
    // refused only because the row before it has stored 200, and the checks after the loop see the
    // last accepted value of each box.
    const Case cases[] = {
        {kPropertyWallBuildIn, "size_x", "150", true},
        {kPropertyWallBuildIn, "size_x", "0", false},
        {kPropertyGroutSleeve, "mHeightTotal", "800", true},
        {kPropertyGroutSleeve, "mHeightTotal", "801", false},
        {kPropertyGroutSleeve, "mHeightTotal", "100", true},
        {kPropertyGroutSleeve, "mHeightTotal", "99", false},
        {kPropertyColumnSection, "mSize_x", "199", false},
        {kPropertyColumnSection, "mSize_x", "200", true},
        {kPropertyColumnSection, "mSize_x", "200", false},  // unchanged counts as refused
        {kPropertyColumnSection, "mSize_x", "100000000", false},
        {kPropertyColumnSection, "mRbCount_BSide", "31", false},
        {kPropertyBeamSection, "mRebarCount_Twist", "17", false},
        {kPropertyBeamSection, "mRebarCount_Twist", "16", true},
        {kPropertyCableBox, "cableBox_Width", "0", false},
        {kPropertyCableBox, "cableBox_Width", "2001", false},
        {kPropertyCableBox, "cableBox_Width", "150", true},
        {kPropertyWaterStop, "WaterStop_Diameter", "0", false},
        {kPropertyWaterStop, "WaterStop_Diameter", "2000", true},
        {kPropertyWaterStop, "WaterStop_Diameter", "2001", false},
        {kPropertyWaterStop, "WaterStop_Height", "0", false},
        {kPropertyCableBox, "cableBox_Height", "0", false},
        {kPropertyCableBox, "cableBox_Length", "1000000000000000000000000000000", false},
        {kPropertyColumnSection, "mRbCount_HSide", "31", false},
        {kPropertyColumnSection, "mRbCount_HSide", "1e30", false},
    };
    for (const Case& c : cases) {
        // The first row of a kind creates its record and later rows reuse it. The kinds are not
        // grouped in the table, so the page is opened again for every row.
        if (!manager->currentRecord(c.kind))
            openWithRecord(c.kind);
        manager->openKind(c.kind);
        // Grout sleeve boxes go through acceptText, the other kinds in this table through
        // acceptNumber. Both return whether the entry was taken.
        const bool accepted = c.kind == kPropertyGroutSleeve ? manager->acceptText(c.kind, c.box, c.text)
                                                             : manager->acceptNumber(c.kind, c.box, c.text);
        EXPECT_EQ(accepted, c.accepted) << c.kind << " " << c.box << " " << c.text;
    }
    // The box takes the full width in millimetres while the record keeps half of it in metres: 150
    // becomes 0.15 / 2 = 0.075.
    EXPECT_FLOAT_EQ(record<WallBuildInProperty>(kPropertyWallBuildIn)->halfSize_x, 0.075f);
    // The sleeve accepted 800 and then 100, so 0.1 m is left; the refused 801 and 99 changed
    // nothing.
    EXPECT_NEAR(record<GroutSleeveProperty>(kPropertyGroutSleeve)->heightTotal, 0.1f, 1e-6f);
    EXPECT_NEAR(record<Column2D_Data>(kPropertyColumnSection)->size_x, 0.2f, 1e-6f);
    // Cable box sizes stay whole millimetres in the record, unlike the metre values of the wall
    // and column records above.
    EXPECT_EQ(record<CableBoxProperty2>(kPropertyCableBox)->width, 150);
    // Every accepted value edit is pending for the model.
    EXPECT_TRUE(manager->pendingChanges[kPropertyCableBox].count(record<CableBoxProperty2>(kPropertyCableBox)->name));
}

TEST_F(CustomBuildInManagerTest, UndefinedGradeNoteAndSideBarCounts)
{
    openWithRecord(kPropertyBeamSection);
    // The grade is written straight into the record, past the dialog, so that the radius edit
    // below meets a grade the manager counts as undefined.
    getPropertyLibrary(kPropertyBeamSection).editRecord(manager->currentRecord(7)->name, [](propertyBase& r) {
        static_cast<Beam2D_Data&>(r).rebarIntensity_Top = 4;
    });
    // The entry is accepted in spite of the undefined grade; the note only informs. The box takes
    // a diameter in millimetres, so 25 is stored as a radius of 0.0125 m.
    EXPECT_TRUE(manager->acceptNumber(kPropertyBeamSection, "mRebarRadius_Top", "25"));
    EXPECT_NEAR(record<Beam2D_Data>(kPropertyBeamSection)->rebarRadius_Top, 0.0125f, 1e-6f);
    EXPECT_EQ(printed(GUI_CustomBuildInManager::kUndefinedGrade), 1);
    // The size boxes test no grade.
    EXPECT_TRUE(manager->acceptNumber(kPropertyBeamSection, "mWidth", "300"));
    // Still 1 from the radius edit: the width entry was accepted without adding a second note.
    EXPECT_EQ(printed(GUI_CustomBuildInManager::kUndefinedGrade), 1);

    openWithRecord(kPropertyColumnSection);
    EXPECT_TRUE(manager->acceptNumber(kPropertyColumnSection, "mRbCount_BSide", "3"));
    const auto column = record<Column2D_Data>(kPropertyColumnSection);
    EXPECT_EQ(column->rbCount_BSide, 5);  // the entry and the two corner bars
    // One hoop around all bars: the four corners of their hull.
    ASSERT_EQ(column->hoops.size(), 1u);
    EXPECT_EQ(column->hoops[0].size(), 4u);
    // The comparison with the old value is made in terms of the entry. The record holds 5, which
    // stands for the typed 3, so typing 3 again is unchanged and therefore refused.
    EXPECT_FALSE(manager->acceptNumber(kPropertyColumnSection, "mRbCount_BSide", "3"));
}

TEST_F(CustomBuildInManagerTest, RingCapacityLabel)
{
    RingRebarProperty ring;
    ring.type = 0;
    // The diameter in millimetres goes into the formula: a radius of 0.006 m gives 12 x 12 x 0.785
    // x 0.13 = 14.695, shown as 14.70. The next radius, 0.005 m, gives 10 x 10 x 0.785 x 0.13 =
    // 10.205, shown as 10.20.
    ring.rebarRadius = 0.006f;
    EXPECT_EQ(GUI_CustomBuildInManager::capacityText(ring), "承载力：( 0.25*3.14*(Φ1)²*0.13 )：14.70  KN");
    ring.rebarRadius = 0.005f;
    EXPECT_NE(GUI_CustomBuildInManager::capacityText(ring).find("10.20"), std::string::npos);
    // For this type the load goes with the anchor size, and the bar radius of 5 mm left from above
    // has no part in it. The formula text is empty, which is why two colons stand side by side in
    // the expected label.
    ring.type = 3;
    ring.anchorSize = 1;
    EXPECT_EQ(GUI_CustomBuildInManager::capacityText(ring), "承载力：：25.00  KN");
    // The row is stored in metres. Heights and spacings are multiplied by 1000 for millimetres,
    // the top, main and bottom radii by 2000 for diameters in millimetres, and lround removes the
    // float remainder before the integer comparison.
    const auto& anchor = GUI_CustomBuildInManager::anchorRow(1);
    EXPECT_EQ(std::lround(anchor.totalHeight * 1000), 170);
    EXPECT_EQ(std::lround(anchor.topRadius * 2000), 26);
    EXPECT_EQ(std::lround(anchor.mainRadius * 2000), 14);
    EXPECT_EQ(std::lround(anchor.bottomRadius * 2000), 35);
    EXPECT_EQ(std::lround(anchor.holeRadius * 1000), 37);
    EXPECT_EQ(std::lround(anchor.minEdgeSpacing * 1000), 350);
}

TEST_F(CustomBuildInManagerTest, RingCapacityLabelFollowsTheBarRadius)
{
    openWithRecord(kPropertyRingRebar);
    const auto ring = [this] { return record<RingRebarProperty>(kPropertyRingRebar); };
    ASSERT_NE(ring(), nullptr);
    // The type is set on the record itself, since type 0 is the one whose label is worked out from
    // the bar radius.
    ring()->type = 0;
    // The spelling is the one the layout uses for this window, and the lookup finds it only by
    // exactly that name.
    CEGUI::Window* label = manager->rootWindow()->getChildRecursive("LabelWeightLimt");
    ASSERT_NE(label, nullptr);
    const auto labelText = [label] { return std::string(label->getText().c_str()); };
    // A 16 mm bar: 16 x 0.785 x 16 x 13 x 0.01.
    EXPECT_TRUE(manager->acceptNumber(kPropertyRingRebar, "mRebarRadius", "16"));
    EXPECT_EQ(labelText(), "承载力：( 0.25*3.14*(Φ1)²*0.13 )：26.12  KN");
    // A refused radius still writes the label from the record as it stands.
    ring()->rebarRadius = 0.005f;
    // The radius was just changed behind the dialog's back, which leaves the label at 26.12. That
    // it reads 10.20 after a refused entry shows the refusal path also rewrites it, and does so
    // from the record, not from the typed 100.
    EXPECT_FALSE(manager->acceptNumber(kPropertyRingRebar, "mRebarRadius", "100"));
    EXPECT_NE(labelText().find("10.20"), std::string::npos) << labelText();
    // Another box leaves the label alone.
    ring()->rebarRadius = 0.006f;
    // The record now has a radius that would read 14.70. A label still at 10.20 shows that the
    // height box did not rewrite it; whether the height itself was accepted does not matter here.
    manager->acceptNumber(kPropertyRingRebar, "mHeightH3", "50");
    EXPECT_NE(labelText().find("10.20"), std::string::npos) << labelText();
}

TEST_F(CustomBuildInManagerTest, ListColoursByUse)
{
    PropertyLibrary& library = getPropertyLibrary(kPropertyBeamSection);
    for (const char* name : {"KL1", "KL2", "KL3"})
        library.getOrCreate(name);
    library.editRecord("KL1", [](propertyBase& r) { static_cast<Beam2D_Data&>(r).rebarIntensity_Top = 2; });
    // The twist grade is left undefined on purpose of the check: with a twist count of 0 there are
    // no such bars, and the record is still expected in black as fully defined.
    library.editRecord("KL1", [](propertyBase& r) {
        auto& b = static_cast<Beam2D_Data&>(r);
        b.rebarIntensity_Bottom = b.rebarIntensity_Hoop = 2;
        b.rebarCount_Twist = 0;
    });
    users->used = {{kPropertyBeamSection, "KL1"}, {kPropertyBeamSection, "KL2"}};
    manager->openKind(kPropertyBeamSection);
    const auto& entries = manager->listEntries();
    ASSERT_EQ(entries.size(), 3u);
    // Black stands for a record in use with its grades defined. KL3 has the same undefined grades
    // as KL2 but is grey and not red, so use decides first and the grades only count for records
    // in use.
    EXPECT_EQ(entries[0].colour, "ff000000");
    EXPECT_EQ(entries[1].colour, "ffed0e0e");  // in use, grades undefined
    EXPECT_EQ(entries[2].colour, "ff808080");
    EXPECT_TRUE(entries[0].selected);
    // The list can also be built by asking about each record separately. Both ways must give the
    // same colours in the same order.
    const auto perRecord = GUI_CustomBuildInManager::buildListEntriesPerRecord(kPropertyBeamSection, 0);
    for (size_t i = 0; i < entries.size(); ++i)
        EXPECT_EQ(perRecord[i].colour, entries[i].colour);
    // A stored position beyond the library is clamped to the last record.
    manager->selectedIndex[kPropertyBeamSection] = 9;
    manager->showKind(kPropertyBeamSection, true);
    EXPECT_EQ(manager->selectedIndex[kPropertyBeamSection], 2);
}

TEST_F(CustomBuildInManagerTest, RetypeWallBuiltIn)
{
    const std::string name = openWithRecord(kPropertyWallBuildIn);
    // No confirm callback is set yet and none is needed, as the record is not in use. Each choice
    // writes the sizes of the new type, so after 2 and then 5 the half sizes are those of type 5:
    // 0.02 and 0.175 m, a box of 40 by 350 mm.
    manager->chooseListItem("type", 2);
    manager->chooseListItem("type", 5);
    auto wall = record<WallBuildInProperty>(kPropertyWallBuildIn);
    EXPECT_EQ(wall->type, 5);
    EXPECT_FLOAT_EQ(wall->halfSize_x, 0.02f);
    EXPECT_FLOAT_EQ(wall->halfSize_y, 0.175f);

    // In use and cancelled: the type stays.
    users->used = {{kPropertyWallBuildIn, name}};
    // Stands in for the question box. It matters only for a record in use, and answering no must
    // leave type and sizes as they were.
    manager->confirm = [](const std::string&) { return false; };
    manager->chooseListItem("type", 1);
    EXPECT_EQ(record<WallBuildInProperty>(kPropertyWallBuildIn)->type, 5);

    // Type 0 without a free cable-box type.
    std::string told;
    manager->inform = [&](const std::string& text) { told = text; };
    manager->confirm = [](const std::string&) { return true; };
    // Confirming is not enough for type 0: it also needs a cable-box record whose name it can
    // take. That library is still empty, so the user is told and the type stays 5.
    manager->chooseListItem("type", 0);
    EXPECT_EQ(told, GUI_CustomBuildInManager::kNoFreeCableBox);
    EXPECT_EQ(record<WallBuildInProperty>(kPropertyWallBuildIn)->type, 5);

    // With a cable-box type the record takes its name and the type-0 sizes.
    getPropertyLibrary(kPropertyCableBox).getOrCreate("XH_1");
    manager->chooseListItem("type", 0);
    // Taking type 0 renames the record, so it has to be looked up again under the new name. The
    // search is in the wall library; the cable-box record of the same name is a separate one in
    // its own library.
    wall = std::dynamic_pointer_cast<WallBuildInProperty>(getPropertyLibrary(kPropertyWallBuildIn).find("XH_1"));
    ASSERT_TRUE(wall);
    EXPECT_EQ(wall->type, 0);
    EXPECT_FLOAT_EQ(wall->halfSize_x_top, 0.07f);
}

// A beam built-in record's new type reaches only the beams that hold items of that record: the
// items of other records keep their places and their beams are not laid out again.
TEST_F(CustomBuildInManagerTest, RetypeBeamBuiltInTouchesOnlyTheItemsOfItsRecord)
{
    const std::string name = openWithRecord(kPropertyBeamBuildIn);
    auto own = beam(0), other = beam(2), both = beam(4);
    const VORN::Vector2 at(1.0f, 0.2f);
    // Items refer to their record by name only, the third argument. That name is what the manager
    // has to match when it looks for the beams to lay out again.
    own->builtIns.push_back(std::make_shared<WallBuildIn_base>(at, uint8_t(1), name));
    other->builtIns.push_back(std::make_shared<WallBuildIn_base>(at, uint8_t(1), "another-record"));
    both->builtIns.push_back(std::make_shared<WallBuildIn_base>(at, uint8_t(1), "another-record"));
    both->builtIns.push_back(std::make_shared<WallBuildIn_base>(VORN::Vector2(2.0f, 0.3f), uint8_t(1), name));
    // The flags are cleared after the items are in place, so a flag seen later can only come from
    // the change of type.
    for (const auto& b : {own, other, both})
        b->dirtyBuiltIns = b->dirtyDimensions = 0;
    const int before = record<BeamBuildInProperty>(kPropertyBeamBuildIn)->type;
    // The chosen type must differ from the present one, or there would be no change to carry to
    // the beams: 2 goes to 0, anything else goes to 2.
    const int next = before == 2 ? 0 : 2;
    manager->chooseListItem("type", next);
    ASSERT_EQ(record<BeamBuildInProperty>(kPropertyBeamBuildIn)->type, next);
    struct Case {
        const char* what;
        std::shared_ptr<Beam2> beam;
        bool laidOutAgain;
    };
    const Case cases[] = {{"an item of the record", own, true},
                          {"items of another record only", other, false},
                          {"items of both", both, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.beam->dirtyBuiltIns != 0, c.laidOutAgain) << c.what;
        // Even on a beam that is laid out again, the items of other records must stay put. The
        // coordinates are compared exactly, not within a tolerance, because an untouched item
        // keeps the very same floats.
        for (const auto& item : c.beam->builtIns)
            if (item->name != name) {
                EXPECT_EQ(item->position.x, at.x) << c.what;
                EXPECT_EQ(item->position.y, at.y) << c.what;
            }
    }
    EXPECT_TRUE(manager->pendingChanges[kPropertyBeamBuildIn].count(name));
}

// Matching the column details to the recognised columns rescales every record of a recognised
// name; each one rescaled goes to the model with the pending changes, the selected one or not.
TEST_F(CustomBuildInManagerTest, EveryRescaledColumnRecordIsPending)
{
    struct Case {
        const char* name;
        float width, depth;  // of the recognised column (metres)
        bool pending;
    };
    const Case cases[] = {
        {"KZ1", 0.7f, 0.5f, true},   // the selected record
        {"KZ2", 0.8f, 0.4f, true},   // matched too, not selected
        {"KZ3", 0.6f, 0.6f, false},  // matched at its own size: nothing to carry
    };
    float z = 0;
    for (const Case& c : cases) {
        getPropertyLibrary(kPropertyColumnSection).getOrCreate(c.name);
        auto result = floor->search->createResult(1);
        result->name = c.name;
        // The four corners in order around the rectangle; KZ1 runs (20, 0), (20.7, 0), (20.7,
        // 0.5), (20, 0.5) in x and z. Writing std::pair on the first corner fixes the element type
        // of the list, and the other braces convert to it.
        for (const auto& [x, dz] : {std::pair{0.0f, 0.0f}, {c.width, 0.0f}, {c.width, c.depth}, {0.0f, c.depth}})
            result->recognisedOutline.push_back(VORN::Vector3(20.0f + x, 0, z + dz));
        // Two metres per column is more than the largest depth of 0.6 m, so the outlines never
        // touch or overlap.
        z += 2.0f;
    }
    manager->openKind(kPropertyColumnSection);
    manager->setVisible(true);
    manager->selectRecord(getPropertyLibrary(kPropertyColumnSection).indexOf("KZ1"));
    // Emptied right before the match, so that whatever is pending afterwards was put there by the
    // match alone.
    manager->pendingChanges.clear();
    manager->matchCurrentColumnDetail();
    for (const Case& c : cases) {
        const auto r = getColumn2DData(c.name);
        ASSERT_TRUE(r) << c.name;
        // Larger is compared with larger and smaller with smaller, so the check holds whichever of
        // size_x and size_y receives the recognised width.
        EXPECT_NEAR(std::max(r->size_x, r->size_y), std::max(c.width, c.depth), 1e-4f) << c.name;
        EXPECT_NEAR(std::min(r->size_x, r->size_y), std::min(c.width, c.depth), 1e-4f) << c.name;
        EXPECT_EQ(manager->pendingChanges[kPropertyColumnSection].count(c.name) == 1, c.pending) << c.name;
    }
    // The message counts matched records, not changed ones: KZ3 is among the three although it is
    // not pending.
    EXPECT_EQ(printed("已匹配 3 个柱详图设置"), 1);
}

TEST_F(CustomBuildInManagerTest, EditsUndoInsideTheDialogAndHidingAppliesThem)
{
    const std::string name = openWithRecord(kPropertyBeamSection);
    // While the manager is visible, edits are recorded in a second undo list of their own, and
    // undo and redo work on that list.
    ASSERT_TRUE(undo.secondListActive());
    ASSERT_TRUE(manager->acceptNumber(kPropertyBeamSection, "mWidth", "350"));
    EXPECT_NEAR(getBeam2DData(name)->width, 0.35f, 1e-6f);
    // One record for one edit: adding the record beforehand has left nothing in this list.
    EXPECT_EQ(undo.activeRecords().size(), 1u);
    undo.undo();
    EXPECT_NEAR(getBeam2DData(name)->width, 0.0f, 1e-6f);
    undo.redo();
    EXPECT_NEAR(getBeam2DData(name)->width, 0.35f, 1e-6f);
    EXPECT_TRUE(manager->applyAllEnabled);

    // Hiding does three things at once: it leaves the second undo list and empties it, hands the
    // pending changes to the users, and clears them. After this the edit can no longer be undone
    // through the dialog's list.
    manager->setVisible(false);
    EXPECT_FALSE(undo.secondListActive());
    EXPECT_TRUE(undo.activeRecords().empty());
    EXPECT_TRUE(manager->pendingChanges.empty());
    // The edit, its undo and its redo all touched the same record, yet the users are asked to
    // refresh it only once.
    ASSERT_EQ(users->refreshed.size(), 1u);
    EXPECT_EQ(users->refreshed[0], std::make_pair(int(kPropertyBeamSection), name));
}

// Values the record's bytes have no room for (the tie-hole direction of a beam built-in type,
// the value modes of truss records) come back with undo and go forward again with redo.
TEST_F(CustomBuildInManagerTest, UndoGivesBackValuesOutsideTheRecordsBytes)
{
    const std::string hole = openWithRecord(kPropertyBeamBuildIn);
    manager->chooseListItem("mPullMouldEle", 1);
    // The record is searched by name on every call, so the checks do not depend on undo and redo
    // keeping the same object alive.
    const auto direction = [&] {
        return std::dynamic_pointer_cast<BeamBuildInProperty>(getPropertyLibrary(kPropertyBeamBuildIn).find(hole))
            ->tieHoleDirection;
    };
    ASSERT_EQ(direction(), 1);
    ASSERT_EQ(undo.activeRecords().size(), 1u);
    undo.undo();
    EXPECT_EQ(direction(), 0);
    undo.redo();
    EXPECT_EQ(direction(), 1);
    // Closing the dialog ends its undo list, so the cases below start with an empty one and their
    // single undo reverts their own edit.
    manager->setVisible(false);

    struct Case {
        int kind;
        const char* box;
        // A pointer to member, so that one loop can check a different mode field in each case.
        int WalkingRebarProperty::*mode;
        int32_t before, after;
    };
    // The starting mode is in each case the opposite of what typing into the box sets, otherwise
    // the edit would leave nothing for undo to restore. Note that the side box of the steel pipe
    // page acts on bottomMode, while the one of the walking rebar page acts on sideMode.
    for (const Case& c : {Case{kPropertyWalkingRebar, "mWalkingRebar_top", &WalkingRebarProperty::topMode, 0, 1},
                          Case{kPropertyWalkingRebar, "mWalkingRebar_side", &WalkingRebarProperty::sideMode, 1, 0},
                          Case{kPropertySteelPipeWalking, "SteelPipeWalk_side", &WalkingRebarProperty::bottomMode, 1, 0}}) {
        const std::string name = openWithRecord(c.kind);
        getPropertyLibrary(c.kind).editRecord(name, [&](propertyBase& r) {
            static_cast<WalkingRebarProperty&>(r).*c.mode = c.before;
        });
        const auto truss = [&] {
            return std::dynamic_pointer_cast<WalkingRebarProperty>(getPropertyLibrary(c.kind).find(name));
        };
        // Copied as plain numbers before the edit. Reading them from the record later would give
        // the edited values, and undo has to bring back these diameters together with the mode.
        const float top = truss()->diameter_top, side = truss()->diameter_side;
        ASSERT_TRUE(manager->acceptNumber(c.kind, c.box, "14")) << c.box;
        ASSERT_EQ((*truss()).*c.mode, c.after) << c.box;
        undo.undo();
        EXPECT_EQ((*truss()).*c.mode, c.before) << c.box;
        EXPECT_FLOAT_EQ(truss()->diameter_top, top) << c.box;
        EXPECT_FLOAT_EQ(truss()->diameter_side, side) << c.box;
        undo.redo();
        EXPECT_EQ((*truss()).*c.mode, c.after) << c.box;
        manager->setVisible(false);
    }
}

TEST_F(CustomBuildInManagerTest, PurgeKeepsRecordsInUse)
{
    manager->openKind(kPropertyCableBox);
    for (int i = 0; i < 5; ++i)
        manager->addRecord();
    // Of XH_1 to XH_5 only XH_2 and XH_4 are unused, hence two removed and three left. The second
    // purge finds nothing, returns 0 and prints the other message.
    users->used = {{kPropertyCableBox, "XH_1"}, {kPropertyCableBox, "XH_3"}, {kPropertyCableBox, "XH_5"}};
    EXPECT_EQ(manager->purgeUnused(), 2);
    EXPECT_EQ(getPropertyLibrary(kPropertyCableBox).size(), 3u);
    EXPECT_EQ(printed("已经清除 2 个未使用的设置......"), 1);
    EXPECT_EQ(manager->purgeUnused(), 0);
    EXPECT_EQ(printed("没有未使用的设置......"), 1);
}

TEST_F(CustomBuildInManagerTest, BarNotesOfColumnDetails)
{
    // The number before the letter is the count and the one after it the diameter in millimetres:
    // 4C25 is four bars of radius 25 / 2000 = 0.0125 m. The plus sign separates groups.
    const auto bars = GUI_CustomBuildInManager::parseBarTexts("4C25+8C22");
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_EQ(bars[0].count, 4);
    EXPECT_FLOAT_EQ(bars[0].radius, 0.0125f);
    EXPECT_EQ(bars[1].count, 8);
    const auto hoop = GUI_CustomBuildInManager::parseBarTexts("C8@100/200");
    ASSERT_EQ(hoop.size(), 1u);
    // A note without a leading number has count 0, which marks a hoop note. The figures after the
    // @ are spacings in millimetres, stored in metres.
    EXPECT_EQ(hoop[0].count, 0);
    EXPECT_EQ(hoop[0].grade, 2);
    EXPECT_FLOAT_EQ(hoop[0].spacing, 0.1f);
    EXPECT_FLOAT_EQ(hoop[0].secondSpacing, 0.2f);
    // A section's name mixes letters and digits too, but must not be read as a bar note.
    EXPECT_TRUE(GUI_CustomBuildInManager::parseBarTexts("KZ1").empty());

    Column2D_Data column("KZ1");
    column.rbCount_BSide = column.rbCount_HSide = 4;  // 2 + 2 middle bars per side, 8 in all
    // The bars have to be laid out from the new counts before a note is applied. The counts per
    // side include both corner bars, so 4 leaves two middle bars on each of the four sides, which
    // is the 8 of the note; the 4 goes to the corners.
    column.relayout();
    GUI_CustomBuildInManager::applyBarText(column, "4C25+8C22", nullptr, nullptr);
    EXPECT_FLOAT_EQ(column.rbRadius_Conner, 0.0125f);
    EXPECT_FLOAT_EQ(column.rbRadius_BSide, 0.011f);
    EXPECT_FLOAT_EQ(column.rbRadius_HSide, 0.011f);
    GUI_CustomBuildInManager::applyBarText(column, "C8@100/200", nullptr, nullptr);
    EXPECT_FLOAT_EQ(column.hoopRadius, 0.004f);
    EXPECT_FLOAT_EQ(column.hoopSpace1, 0.1f);
    EXPECT_FLOAT_EQ(column.hoopSpace2, 0.2f);
    // Set to a value that differs from both figures of the next note, so an untouched second
    // spacing can be told from one that was written.
    column.hoopSpace2 = 0.25f;
    GUI_CustomBuildInManager::applyBarText(column, "C8@100/350", nullptr, nullptr);
    EXPECT_FLOAT_EQ(column.hoopSpace2, 0.25f);  // 0.35 m is beyond the spacings taken
    // A note with one spacing sets both: 150 gives 0.15 m for the first and the second, replacing
    // the 0.25 left above.
    GUI_CustomBuildInManager::applyBarText(column, "C10@150", nullptr, nullptr);
    EXPECT_FLOAT_EQ(column.hoopSpace1, 0.15f);
    EXPECT_FLOAT_EQ(column.hoopSpace2, 0.15f);
    // A 41 mm bar is not taken, a 40 mm one is.
    GUI_CustomBuildInManager::applyBarText(column, "4C41", nullptr, nullptr);
    EXPECT_FLOAT_EQ(column.rbRadius_Conner, 0.0125f);
    GUI_CustomBuildInManager::applyBarText(column, "4C40", nullptr, nullptr);
    EXPECT_FLOAT_EQ(column.rbRadius_Conner, 0.02f);
}

TEST_F(CustomBuildInManagerTest, TheColouredHoopsSwitchColoursThePreviewsHoops)
{
    openWithRecord(kPropertyColumnSection);
    ASSERT_TRUE(manager->acceptNumber(kPropertyColumnSection, "mSize_x", "500"));
    getPropertyLibrary(kPropertyColumnSection).editRecord(
        record<Column2D_Data>(kPropertyColumnSection)->name, [](propertyBase& r) {
            auto& c = static_cast<Column2D_Data&>(r);
            // Hoops are lists of bar indices. Two are enough to tell one shared colour from a
            // colour per hoop.
            c.hoops = {{0, 1, 2, 3}, {0, 2}};
        });
    ColumnSectionPreview& preview = ColumnSectionPreview::instance();
    auto hoopColours = [&] {
        // The preview is drawn again before its lines are read, so the colours belong to the
        // switch as it stands at the call. The first line is passed over, as it is not a hoop, and
        // only the low nine bits of the flags are compared.
        record<Column2D_Data>(kPropertyColumnSection)->rebuildPreview();
        const auto& lines = preview.root->outline->lines;
        std::vector<uint32_t> out;
        for (size_t k = 1; k < lines.size(); ++k)
            out.push_back(lines[k].displayFlags & 0x1FFu);
        return out;
    };
    struct Case {
        bool on;
        std::vector<uint32_t> colours;
    };
    for (const Case& c : {Case{false, {3, 3}}, Case{true, {3, 4}}}) {
        manager->setColumnOption("mShowcoulorhoop", c.on);
        EXPECT_EQ(preview.colouredHoops, c.on);
        EXPECT_EQ(hoopColours(), c.colours) << c.on;
    }
    // The option belongs to the view: a restored view brings back the value it was saved with.
    const ViewState saved = graphics.saveViewState();
    // Switched off after the view was saved with the option on, so that restoring has something to
    // change back.
    manager->setColumnOption("mShowcoulorhoop", false);
    EXPECT_FALSE(preview.colouredHoops);
    graphics.restoreViewState(saved);
    EXPECT_TRUE(preview.colouredHoops);
}

TEST_F(CustomBuildInManagerTest, HoopsFromPickedBarsFollowTheConvexHull)
{
    openWithRecord(kPropertyColumnSection);
    ASSERT_TRUE(manager->acceptNumber(kPropertyColumnSection, "mSize_x", "500"));
    auto column = record<Column2D_Data>(kPropertyColumnSection);
    ASSERT_GE(column->bars.size(), 12u);
    // Changing the size has already given the record a hoop of its own. It is removed so that the
    // picked bars produce the first and only entry.
    getPropertyLibrary(kPropertyColumnSection).editRecord(column->name, [](propertyBase& r) {
        static_cast<Column2D_Data&>(r).hoops.clear();
    });
    // The four corners in a scrambled order; Shapely's hull of the same points gives the order.
    column = record<Column2D_Data>(kPropertyColumnSection);
    std::vector<int32_t> corners;
    // A copy of the positions, taken once, so that the indices used below stay tied to the same
    // points while the record is edited.
    const std::vector<Column2D_Data::Point> b = column->bars;
    float x0 = b[0].x, x1 = b[0].x, y0 = b[0].y, y1 = b[0].y;
    for (const auto& p : b) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    // A corner bar lies at an extreme of x and an extreme of y at the same time; a middle bar
    // meets only one of the two conditions. The tolerance of 1e-5 m absorbs float rounding.
    for (size_t i = 0; i < b.size(); ++i)
        if ((std::fabs(b[i].x - x0) < 1e-5f || std::fabs(b[i].x - x1) < 1e-5f) &&
            (std::fabs(b[i].y - y0) < 1e-5f || std::fabs(b[i].y - y1) < 1e-5f))
            corners.push_back(int32_t(i));
    ASSERT_EQ(corners.size(), 4u);
    const std::vector<int32_t> picked{corners[2], corners[0], corners[3], corners[1]};
    manager->addHoopFromPickedBars(picked);
    column = record<Column2D_Data>(kPropertyColumnSection);
    ASSERT_EQ(column->hoops.size(), 1u);
    const std::vector<int32_t> hoop = column->hoops[0];
    ASSERT_EQ(hoop.size(), 4u);
    // A stored hoop starts at its smallest bar index, whatever the order of picking. The
    // comparison with Shapely below relies on this starting point.
    EXPECT_EQ(hoop[0], *std::min_element(corners.begin(), corners.end()));

    std::ostringstream script;
    script << "from shapely.geometry import MultiPoint\npts=[";
    for (int32_t i : picked)
        script << "(" << b[size_t(i)].x << "," << b[size_t(i)].y << "),";
    script << "]\nidx=[";
    for (int32_t i : picked)
        script << i << ",";
    // Shapely closes its ring by repeating the first point, which [:-1] drops. Each hull point is
    // turned back into a bar index through the nearest picked point, because the coordinates went
    // through text and need not match exactly.
    script << "]\nh=list(MultiPoint(pts).convex_hull.exterior.coords)[:-1]\n"
              "order=[idx[min(range(len(pts)),key=lambda k:(pts[k][0]-p[0])**2+(pts[k][1]-p[1])**2)] for p in h]\n"
              "print(' '.join(map(str,order)))\n";
    std::string out;
    ASSERT_EQ(::testsupport::runProgram({"/usr/bin/python3", "-c", script.str()}, &out), 0);
    std::istringstream read(out);
    std::vector<int32_t> shapely;
    for (int32_t v; read >> v;)
        shapely.push_back(v);
    ASSERT_EQ(shapely.size(), 4u);
    // The same cycle, in one direction or the other.
    auto rotated = [](std::vector<int32_t> v) {
        // Turns a cycle so that its smallest index comes first, which makes equal cycles equal
        // vectors. The reversed list needs it as well: 0 3 9 6 reads 6 9 3 0 backwards and becomes
        // 0 6 9 3.
        std::rotate(v.begin(), std::min_element(v.begin(), v.end()), v.end());
        return v;
    };
    std::vector<int32_t> reversed(shapely.rbegin(), shapely.rend());
    EXPECT_TRUE(rotated(shapely) == hoop || rotated(reversed) == hoop)
        << ::testing::PrintToString(shapely) << " " << ::testing::PrintToString(hoop);

    // The same bars again describe a hoop that already exists, so the count stays at one.
    manager->addHoopFromPickedBars(picked);
    EXPECT_EQ(record<Column2D_Data>(kPropertyColumnSection)->hoops.size(), 1u);
    // One bar gives nothing.
    manager->addHoopFromPickedBars({corners[0]});
    EXPECT_EQ(record<Column2D_Data>(kPropertyColumnSection)->hoops.size(), 1u);
    // Three bars of one side give a tie between its two outer bars.
    std::vector<int32_t> side;
    // Takes the first three bars within 5 mm of the lowest y. They lie in one line, so their hull
    // shrinks to its two ends and the hoop has two indices instead of three.
    for (size_t i = 0; i < b.size() && side.size() < 3; ++i)
        if (std::fabs(b[i].y - y0) < 0.005f)
            side.push_back(int32_t(i));
    ASSERT_EQ(side.size(), 3u);
    manager->addHoopFromPickedBars(side);
    column = record<Column2D_Data>(kPropertyColumnSection);
    ASSERT_EQ(column->hoops.size(), 2u);
    EXPECT_EQ(column->hoops[1].size(), 2u);
    EXPECT_TRUE(manager->pendingChanges[kPropertyColumnSection].count(column->name));
}

// A view of the main window with its camera (the null renderer draws nothing), made current
// while it lives.
struct FinderView {
    // Creates a root only if there is none, so one that already exists is used and left alone. The
    // main window receives a plain pointer to the package, which stays owned by this object.
    FinderView(GUI_Main& main, const char* name) : main(main)
    {
        if (!VORN::Root::getSingletonPtr())
            ownRoot = std::make_unique<VORN::Root>();
        VORN::SceneManager* scene =
            VORN::Root::getSingleton().createSceneManager(0, 1, VORN::INSTANCING_CULLING_SINGLETHREAD, name);
        package = std::make_unique<RenderPackage>(scene);
        main.viewports.emplace_back();
        main.viewports.back().package = package.get();
        main.currentViewport = main.viewports.size() - 1;
    }
    ~FinderView()
    {
        // Removes the last viewport, so views must end in the reverse order of their creation.
        // This body runs before the members are destroyed, so the main window has dropped its
        // pointer by the time the package is freed.
        main.viewports.pop_back();
        main.currentViewport = 0;
    }
    GUI_Main& main;
    // Declared before the package on purpose of order: members are destroyed last to first, so the
    // package goes while the root it was built under still exists.
    std::unique_ptr<VORN::Root> ownRoot;
    std::unique_ptr<RenderPackage> package;
};

TEST_F(CustomBuildInManagerTest, TheBeamFinderSelectsAndFramesEachBeamOfTheNotation)
{
    planNotation("KL1");
    planNotation("KL2");
    const auto first = beam(0.0f);
    // A beam of the other notation placed between the two of KL1. It must not be counted, which
    // the total of 2 in the captions shows.
    beam(5.0f, "KL2");
    const auto second = beam(20.0f);
    // The beams' bodies, as the refresh pass makes them on a frame.
    for (const auto& made : {first, second}) {
        // Without a generated body and its collision data the beam has no bounds to frame. No
        // frame is drawn here, so both steps are called by hand, body first.
        made->regenerate();
        made->updateCollisionData();
    }
    manager->openKind(kPropertyBeamSection);
    manager->setVisible(true);
    manager->selectRecord(getPropertyLibrary(kPropertyBeamSection).indexOf("KL1"));
    FinderView view(*main, "finder");
    RenderPackage* package = main->currentPackage();
    ASSERT_EQ(package, view.package.get());
    // Searching already goes to the first beam. The loop below therefore steps only from its
    // second round on.
    manager->findBeams();
    EXPECT_EQ(manager->findBeamCaption, "定位到梁(1/2)");
    EXPECT_FALSE(manager->previousBeamVisible);
    EXPECT_TRUE(manager->nextBeamVisible);
    // Each step selects the beam shown and centres the view on it.
    const std::pair<std::shared_ptr<Beam2>, const char*> steps[] = {{first, "定位到梁(1/2)"},
                                                                    {second, "定位到梁(2/2)"}};
    for (size_t i = 0; i < 2; ++i) {
        if (i > 0)
            manager->stepFoundBeam(1);
        const auto& [shown, caption] = steps[i];
        EXPECT_EQ(manager->findBeamCaption, caption);
        const VORN::Aabb box = shown->getWorldBounds(true, 0xFFFFFFFFu);
        ASSERT_FALSE(box.isNull());
        EXPECT_NEAR(package->focusPoint.x, box.getCenter().x, 1e-3f) << caption;
        EXPECT_NEAR(package->focusPoint.z, box.getCenter().z, 1e-3f) << caption;
        const auto& picked = main->selection.objects;
        ASSERT_EQ(picked.size(), 1u) << caption;
        EXPECT_EQ(picked.front().get(), shown.get()) << caption;
    }
    // At the end of the list the next step changes nothing.
    EXPECT_FALSE(manager->nextBeamVisible);
    // The list does not wrap around: caption and position stay at the last beam.
    manager->stepFoundBeam(1);
    EXPECT_EQ(manager->findBeamCaption, "定位到梁(2/2)");
}

TEST_F(CustomBuildInManagerTest, TheBeamFinderShowsTheHiddenFloorOfItsBeamAndFramesIt)
{
    planNotation("KL1");
    const auto found = beam(0.0f);
    found->regenerate();
    found->updateCollisionData();
    // A second floor is the one shown; the beam's floor is hidden.
    const auto other = objects.currentBuilding().addFloor(1);
    objects.refreshObjects(1);
    // A precondition for what follows: had the floor been visible already, its being shown after
    // the search would prove nothing.
    ASSERT_FALSE(floor->isDisplayed());
    manager->openKind(kPropertyBeamSection);
    manager->setVisible(true);
    manager->selectRecord(getPropertyLibrary(kPropertyBeamSection).indexOf("KL1"));
    FinderView view(*main, "hidden floor");
    manager->findBeams();
    EXPECT_EQ(manager->findBeamCaption, "定位到梁(1/1)");
    // The finder switches floors, it does not add one: the beam's floor comes up and the one shown
    // before goes away.
    EXPECT_TRUE(floor->isDisplayed());
    EXPECT_FALSE(other->isDisplayed());
    const VORN::Aabb box = found->getWorldBounds(true, 0xFFFFFFFFu);
    ASSERT_FALSE(box.isNull());
    EXPECT_NEAR(view.package->focusPoint.x, box.getCenter().x, 1e-3f);
    EXPECT_NEAR(view.package->focusPoint.z, box.getCenter().z, 1e-3f);
    ASSERT_EQ(main->selection.objects.size(), 1u);
    EXPECT_EQ(main->selection.objects.front().get(), found.get());
    // In the recognition phase a floor shows no members: the floor comes up, nothing is framed.
    graphics.workPhase = 1;
    objects.refreshObjects(1);
    // A place far from the beam, so that any framing would visibly move the focus. It must still
    // be there at the end, and the beam selected by the first search must be gone from the
    // selection.
    view.package->focusPoint = VORN::Vector3(-50, 0, -50);
    manager->findBeams();
    EXPECT_EQ(manager->findBeamCaption, "定位到梁(1/1)");
    EXPECT_TRUE(floor->isDisplayed());
    EXPECT_TRUE(main->selection.objects.empty());
    EXPECT_FLOAT_EQ(view.package->focusPoint.x, -50.0f);
}

TEST_F(CustomBuildInManagerTest, PullMouldBoxesAreNormalised)
{
    struct Case {
        const char* count;
        const char* top;
        int32_t countUsed;
        const char* countShown;
        float topUsed;
        const char* topShown;
    };
    // Counts of 5 and 0 are both replaced by 2, while 3 is kept. A negative distance becomes 100
    // mm, or 0.1 m; an empty one counts as 0 and its box stays empty.
    const Case cases[] = {
        {"5", "-5", 2, "2", 0.1f, "100"},
        {"0", "", 2, "2", 0.0f, ""},
        {"3", "50", 3, "3", 0.05f, "50"},
    };
    for (const Case& c : cases) {
        PullMouldTexts in;
        in.count = c.count;
        in.distanceTop = c.top;
        in.top = true;
        PullMouldTexts shown;
        // The input texts are left as typed; the corrected ones come back in the second argument
        // for the boxes to show. With only the top position switched on, positions is 1.
        const PullMouldParameters p = readPullMouldParameters(in, shown);
        EXPECT_EQ(p.count, c.countUsed) << c.count;
        EXPECT_EQ(shown.count, c.countShown);
        EXPECT_FLOAT_EQ(p.distanceTop, c.topUsed);
        EXPECT_EQ(shown.distanceTop, c.topShown);
        EXPECT_EQ(p.positions, 1);
    }
}

TEST_F(CustomBuildInManagerTest, PlanNotationValuesBackOverLocalOnes)
{
    planNotation("KL1", 0.3f, 0.6f, true);
    auto b = beam(0.0f);
    ASSERT_TRUE(b);
    // A copy of the beam's settings is changed and applied as a whole, which gives the beam local
    // values that differ from its plan notation.
    beamSetting2 local = *b->setting;
    local.mWidth = 0.25f;
    local.mRebarExtendType_Twist_left = local.mRebarExtendType_Twist_right = 0x100;
    UndoBase* first = nullptr;
    b->applyBeamSetting(local, first, true);
    // Applying the local values has already been recorded for undo, so the later check is on the
    // growth of the list, not on its length.
    const size_t before = undo.activeRecords().size();
    UndoBase* group = nullptr;
    coverLocalByPlanNotation({b}, group);
    // The width is not overwritten with the notation's 0.3 but set back to automatic, so it is no
    // longer a local value.
    EXPECT_EQ(b->setting->mWidth, beamSetting2::kAutomatic);
    EXPECT_EQ(b->setting->mRebarExtendType_Twist_left, 0x801);
    EXPECT_EQ(b->setting->mRebarExtendType_Twist_right, 0x801);
    EXPECT_FLOAT_EQ(b->setting->mRebarTwistExtLength_AtBrake, 0.15f);
    // All fields changed by the call share one undo record, which is why the single undo below
    // brings back both the width and the extension type.
    EXPECT_EQ(undo.activeRecords().size(), before + 1);
    undo.undo();
    EXPECT_FLOAT_EQ(b->setting->mWidth, 0.25f);
    EXPECT_EQ(b->setting->mRebarExtendType_Twist_left, 0x100);
}

}  // namespace zel::beampaneltest
