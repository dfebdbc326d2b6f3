/*
 * Checks how a floor names, numbers, locks, marks and copies what belongs to it. NamingMember
 * stands for a member of any kind through its type flag, which the floor uses to pick a group of
 * name texts and to decide whom a setting reaches. Tests that depend on a floor's place in the
 * building add floors to a BuildingRecord first. The console log and the undo stack are not passed
 * to the floor; they are created before the call under test so that it can reach them. The beam
 * hook is static and shared by the tests.
 */
#include <gtest/gtest.h>

#include "floor/FloorLayer.h"
#include "foundation/LogBase.h"
#include "geometry/MultiLine.h"
#include "model/ObjectFactories.h"
#include "model/ObjectFactory.h"
#include "model/ObjectManager.h"
#include "model/Shape3D.h"
#include "model/UndoRecords.h"
#include "model/UndoStack.h"

using namespace zel;

namespace {

// Records what reaches the console.
class FloorConsoleLog : public LogBase {
public:
    bool isVisible() const override { return true; }
    void show() override {}
    void hide() override {}
    void setProgress(float) override {}
    // Text, level and colour are kept together in call order, so a test can check both how often
    // something was printed and in what form.
    void print(const std::string& text, int level, const std::string& colour) override
    {
        lines.push_back({text, level, colour});
    }
    struct Line {
        std::string text;
        int level;
        std::string colour;
    };
    std::vector<Line> lines;
};

// A member of a chosen kind for the naming tables.
class NamingMember : public BaseObject {
public:
    // The flag is the only thing that sets one kind of member apart from another here, so a test
    // can play a column (0x2000) or a beam (0x200) without building real geometry.
    explicit NamingMember(uint32_t flag) : flag_(flag) {}
    // Returns a reference, so the flag has to live in the object and not be computed on the way
    // out.
    const uint32_t& getTypeFlag() const override { return flag_; }
    void updateCollisionData() override {}
    void updateCollisionDataEx() override {}
    // Keeps the whole series of calls and not just the last value, so a member that is reached
    // twice can be told from one reached once.
    void setOptionBits5(bool value) override { optionCalls.push_back(value); }
    std::vector<bool> optionCalls;

private:
    uint32_t flag_;
};

}  // namespace

TEST(FloorLayerTest, FloorIdGivesTheFloorName)
{
    FloorLayer floor;
    EXPECT_EQ(floor.storeyCount, 1);
    EXPECT_FLOAT_EQ(floor.storeyHeight, 3.0f);
    EXPECT_TRUE(floor.axisDimensionsDirty);
    // Setting the id also rewrites the name, which is built from the fixed text and the number.
    floor.setFloorId(12);
    EXPECT_EQ(floor.floorId, 12);
    EXPECT_EQ(floor.floorName, "FloorLayer-12");
}

// Provisional and confirmed are two separate fields, so setBasePoint has to write both on each
// call. The second call checks that the earlier values are overturned, not merely added to.
TEST(FloorLayerTest, BasePointFlagsAreEachOthersNegation)
{
    FloorLayer floor;
    floor.setBasePoint({1, 2, 3}, true);
    EXPECT_TRUE(floor.basePointConfirmed);
    EXPECT_FALSE(floor.basePointProvisional);
    EXPECT_FLOAT_EQ(floor.basePoint.z, 3);
    floor.setBasePoint({4, 5, 6}, false);
    EXPECT_FALSE(floor.basePointConfirmed);
    EXPECT_TRUE(floor.basePointProvisional);
}

// A refused copy must leave both floors as they were: b keeps its own name and the default height
// of 3.0 in spite of a's 4.5. The refusal is reported by a single console line.
TEST(FloorLayerTest, CopyFromRefusesAndPrintsOnce)
{
    FloorConsoleLog log;
    auto a = makeObject<FloorLayer>();
    auto b = makeObject<FloorLayer>();
    a->setFloorId(1);
    a->storeyHeight = 4.5f;
    b->setFloorId(2);
    b->copyFrom(*a);
    EXPECT_EQ(b->floorName, "FloorLayer-2");
    EXPECT_FLOAT_EQ(b->storeyHeight, 3.0f);
    EXPECT_EQ(a->floorName, "FloorLayer-1");
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].text, "无法直接复制楼层...");
    EXPECT_EQ(log.lines[0].level, kConsoleError);
    EXPECT_EQ(log.lines[0].colour, "FF000000");
}

TEST(FloorLayerTest, OptionBitsReachMembersOnly)
{
    auto floor = makeObject<FloorLayer>();
    std::vector<std::shared_ptr<NamingMember>> members, others;
    for (uint32_t flag : {0x100u, 0x200u, 0x2000u, 0x4000u, 0x8000u, 0x10000u, 0x80000u})
        members.push_back(makeObject<NamingMember>(flag));
    // Kinds that have name texts are not necessarily reached by this setting: 0x400 and 0x100000
    // are numbered in the prefix tests below, yet must receive no call here.
    for (uint32_t flag : {0x1u, 0x2u, 0x20u, 0x400u, 0x100000u})
        others.push_back(makeObject<NamingMember>(flag));
    for (auto& m : members)
        floor->addChild(m);
    for (auto& m : others)
        floor->addChild(m);
    floor->setOptionBits5(true);
    for (auto& m : members)
        EXPECT_EQ(m->optionCalls, std::vector<bool>{true}) << std::hex << m->getTypeFlag();
    for (auto& m : others)
        EXPECT_TRUE(m->optionCalls.empty()) << std::hex << m->getTypeFlag();
}

// A floor's text follows from the building's first storey and the storey counts of the floors
// before it. Starting at 1 with counts 1, 3, 1, the second floor covers 2 to 4 and the third
// begins at 1 + 1 + 3 = 5. Storey 0 is skipped when counting up from a negative start, but is
// shown when the building starts there.
TEST(FloorLayerTest, StoreyTexts)
{
    struct Case {
        int32_t start;
        std::vector<int32_t> counts;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {1, {1, 3, 1}, {"第1层", "第2层~第4层", "第5层"}},
        {-2, {1, 1, 1, 1}, {"第-2层", "第-1层", "第1层", "第2层"}},
        // A run crossing zero counts every storey without storey 0.
        {-1, {3, 1}, {"第-1层~第2层", "第3层"}},
        {-3, {2, 2, 1}, {"第-3层~第-2层", "第-1层~第1层", "第2层"}},
        {0, {1, 2}, {"第0层", "第1层~第2层"}},
    };
    for (const Case& c : cases) {
        BuildingRecord building;
        building.firstStorey = c.start;
        for (int32_t n : c.counts)
            building.addFloor(n);
        // This check is fatal because the loop below indexes the floors and the texts together.
        ASSERT_EQ(building.floors.size(), c.texts.size());
        for (size_t i = 0; i < c.texts.size(); ++i)
            EXPECT_EQ(static_cast<FloorLayer&>(*building.floors[i]).storeyText(), c.texts[i])
                << "start " << c.start << " floor " << i;
    }
}

// The number in front is the floor id plus one, so id 2 gives "3". Panels and non-standard panels
// end up with the same prefix, which replaces the "TCFB-" that a new floor starts with.
TEST(FloorLayerTest, RebuiltPrefixesCarryTheStoreyNumber)
{
    FloorLayer floor;
    floor.setFloorId(2);
    floor.rebuildNamePrefixes();
    const std::pair<int, const char*> expected[] = {
        {FloorLayer::kPanels, "3YB-"},      {FloorLayer::kNonStandardPanels, "3YB-"},
        {FloorLayer::kBeamsKind1, "3PCKL-"}, {FloorLayer::kBeamsKind2, "3PCLL-"},
        {FloorLayer::kStairParts, "3PCLT-"}, {FloorLayer::kPrefabWalls, "3PCQ-"},
        {FloorLayer::kColumns, "3PCZ-"},
    };
    for (const auto& [group, text] : expected)
        EXPECT_EQ(floor.nameTexts[group].prefix, text) << group;
    EXPECT_EQ(FloorLayer().nameTexts[FloorLayer::kNonStandardPanels].prefix, "TCFB-");
}

// Looks names up by type flag for a floor with id 0. The beam falls into the second kind because
// no hook is set. The kind 0x4000 has no group of its own and reads the panel prefix, so reading
// and storing differ for it, as the steps below show.
TEST(FloorLayerTest, MemberPrefixesBySuffixesAndGroups)
{
    FloorLayer floor;
    floor.setFloorId(0);
    floor.rebuildNamePrefixes();
    const struct {
        uint32_t flag;
        const char* prefix;
    } cases[] = {{0x100000, "1YB-"}, {0x200, "1PCLL-"}, {0x400, "1PCLT-"}, {0x8000, "1PCQ-"}, {0x2000, "1PCZ-"},
                 {0x4000, "1YB-"}};
    for (const auto& c : cases) {
        NamingMember m(c.flag);
        EXPECT_EQ(floor.namePrefixOf(&m), c.prefix) << std::hex << c.flag;
    }
    // No member gives an empty text, through the method as well as through the two callbacks.
    EXPECT_EQ(floor.namePrefixOf(nullptr), "");
    EXPECT_EQ(namePrefixCallback(floor, nullptr), "");
    EXPECT_EQ(nameSuffixCallback(floor, nullptr), "");

    // A kind the floor does not number stores nothing.
    NamingMember lifting(0x4000);
    floor.setNamePrefixOf("X-", lifting);
    floor.setNameSuffixOf("-X", lifting);
    // A write meant for 0x4000 must not land in the panel group it reads from, so the groups are
    // searched for the two texts.
    for (const auto& t : floor.nameTexts) {
        EXPECT_NE(t.prefix, "X-");
        EXPECT_NE(t.suffix, "-X");
    }
    NamingMember column(0x2000);
    floor.setNamePrefixOf("Z", column);
    floor.setNameSuffixOf("a", column);
    EXPECT_EQ(namePrefixCallback(floor, &column), "Z");
    EXPECT_EQ(nameSuffixCallback(floor, &column), "a");
}

TEST(FloorLayerTest, BeamKindHookPicksTheBeamGroup)
{
    FloorLayer floor;
    floor.rebuildNamePrefixes();
    NamingMember beam(0x200);
    // The hook decides between the two beam groups at the time of the lookup. The prefixes were
    // built before it was set and need no rebuild.
    FloorLayer::isBeamOfFirstKind = [](const BaseObject&) { return true; };
    EXPECT_EQ(floor.namePrefixOf(&beam), "1PCKL-");
    // Without a hook a beam counts as the second kind. The reset also matters beyond this test:
    // the hook is static, and a leftover one would turn the "1PCLL-" expected for a beam elsewhere
    // into "1PCKL-".
    FloorLayer::isBeamOfFirstKind = nullptr;
    EXPECT_EQ(floor.namePrefixOf(&beam), "1PCLL-");
}

// With crossFloorNumbering set, a stair part uses the texts of the building's first floor, for
// reading and for writing alike. The third floor's own "3PCLT-" must stay as it is when the new
// prefix "S-" is stored through it.
TEST(FloorLayerTest, BuildingWideStairPartTakesTheFirstFloorsPrefix)
{
    BuildingRecord building;
    for (int i = 0; i < 3; ++i)
        building.addFloor(1);
    for (auto& f : building.floors)
        static_cast<FloorLayer&>(*f).rebuildNamePrefixes();
    auto& third = static_cast<FloorLayer&>(*building.floors[2]);
    auto& first = static_cast<FloorLayer&>(*building.floors[0]);
    NamingMember part(0x400);
    EXPECT_EQ(third.namePrefixOf(&part), "3PCLT-");
    part.crossFloorNumbering = 1;
    EXPECT_EQ(third.namePrefixOf(&part), "1PCLT-");
    third.setNamePrefixOf("S-", part);
    EXPECT_EQ(first.nameTexts[FloorLayer::kStairParts].prefix, "S-");
    EXPECT_EQ(third.nameTexts[FloorLayer::kStairParts].prefix, "3PCLT-");
}

TEST(FloorLayerTest, InitialisedFloorHasAHiddenGreenOriginMarker)
{
    BuildingRecord building;
    // The floor is held by a shared pointer because the marker refers back to it through a weak
    // owner link, which is locked and compared below.
    auto floor = makeObject<FloorLayer>();
    floor->initialise(&building, 4, 2);
    EXPECT_EQ(floor->building, &building);
    EXPECT_EQ(floor->storeyCount, 2);
    EXPECT_FLOAT_EQ(floor->storeyHeight, 3.0f);
    EXPECT_EQ(floor->floorName, "FloorLayer-4");
    EXPECT_EQ(floor->queryMask & 0x40000000u, 0u);
    EXPECT_EQ(floor->stateFlags & 0x1u, 0u);
    ASSERT_TRUE(floor->search);

    ASSERT_TRUE(floor->originMarker);
    const auto& marker = *floor->originMarker;
    EXPECT_EQ(marker.getOwner().lock(), floor);
    EXPECT_EQ(marker.customColour, (Colour3{0, 1, 0}));
    EXPECT_EQ(marker.colourFlags, 1u);
    EXPECT_FALSE(marker.displayFlags & BaseObject::kVisible);
    ASSERT_TRUE(marker.outline);
    // The marker consists of one closed line with four vertices and two with two vertices,
    // together spanning -0.5 to 0.5 around the origin.
    ASSERT_EQ(marker.outline->lines.size(), 3u);
    EXPECT_EQ(marker.outline->lines[0].vertices.size(), 4u);
    EXPECT_EQ(marker.outline->lines[1].vertices.size(), 2u);
    EXPECT_EQ(marker.outline->lines[2].vertices.size(), 2u);
    for (const auto& line : marker.outline->lines)
        EXPECT_TRUE(line.closed);
    VORN::Vector3 high, low;
    // getBounds takes the high corner first and the low corner second.
    marker.outline->getBounds(high, low);
    EXPECT_FLOAT_EQ(low.x, -0.5f);
    EXPECT_FLOAT_EQ(high.z, 0.5f);

    // An unconfirmed base point turns the marker red and shows it there.
    floor->setBasePoint({3, 0, 4}, false);
    // The reference taken before the call is read again here, so the test relies on setBasePoint
    // changing the existing marker and not putting a new one in its place.
    EXPECT_EQ(marker.customColour, (Colour3{1, 0, 0}));
    EXPECT_TRUE(marker.displayFlags & BaseObject::kVisible);
    EXPECT_FLOAT_EQ(floor->originMarker->getPosition().x, 3.0f);
}

// The layer is a child with type flag 0x20, created on the first request to show it. Hiding before
// that creates nothing, showing twice still leaves one, and hiding afterwards keeps the child and
// just clears its visible flag.
TEST(FloorLayerTest, DuplicateLayerMadeOnlyWhenShown)
{
    auto floor = makeObject<FloorLayer>();
    auto duplicates = [&] {
        size_t n = 0;
        // The comparison adds 1 for a match and 0 otherwise.
        for (const auto& c : floor->getChildren())
            n += c->getTypeFlag() == 0x20;
        return n;
    };
    floor->showDuplicateLayer(false);
    EXPECT_EQ(duplicates(), 0u);
    floor->showDuplicateLayer(true);
    floor->showDuplicateLayer(true);
    ASSERT_EQ(duplicates(), 1u);
    floor->showDuplicateLayer(false);
    EXPECT_EQ(duplicates(), 1u);
    for (const auto& c : floor->getChildren())
        if (c->getTypeFlag() == 0x20) {
            EXPECT_FALSE(c->displayFlags & BaseObject::kVisible);
        }
}

namespace {

// A small floor for the lock tests: column, beam and region are direct members, the panel hangs
// below the region, and the marker (0x1) is a child that locking must pass over.
struct LockFixture {
    std::shared_ptr<FloorLayer> floor = makeObject<FloorLayer>();
    std::shared_ptr<NamingMember> column = makeObject<NamingMember>(0x2000);
    std::shared_ptr<NamingMember> beam = makeObject<NamingMember>(0x200);
    std::shared_ptr<NamingMember> region = makeObject<NamingMember>(0x80000);
    std::shared_ptr<NamingMember> panel = makeObject<NamingMember>(0x100000);
    std::shared_ptr<NamingMember> marker = makeObject<NamingMember>(0x1);

    LockFixture()
    {
        for (const auto& m : {column, beam, region, marker})
            floor->addChild(m);
        region->addChild(panel);
        // The column is locked from the start, so undoing has to bring back differing states and
        // cannot simply unlock everything.
        column->stateFlags |= BaseObject::kLocked;
    }
    static bool locked(const BaseObject& o) { return (o.stateFlags & BaseObject::kLocked) != 0; }
};

}  // namespace

// Three records cover four locked objects, since the panel is reached through its region. After
// the undo the column is still locked, as it was before, while beam, region and panel are open
// again.
TEST(FloorLayerTest, LockingMembersRecordsEachPreviousState)
{
    UndoStack stack;
    LockFixture f;
    // Passed by reference and filled in by the call; it stays null when nothing could be recorded.
    UndoBase* group = nullptr;
    f.floor->setMembersLocked(true, group, true);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->children.size(), 2u);  // one record per member: the group and two children
    for (const auto& m : {f.column, f.beam, f.region, f.panel})
        EXPECT_TRUE(LockFixture::locked(*m)) << std::hex << m->getTypeFlag();
    EXPECT_FALSE(LockFixture::locked(*f.marker));

    stack.undo();
    EXPECT_TRUE(LockFixture::locked(*f.column));
    EXPECT_FALSE(LockFixture::locked(*f.beam));
    EXPECT_FALSE(LockFixture::locked(*f.region));
    EXPECT_FALSE(LockFixture::locked(*f.panel));
}

// An entry still marked open makes the stack turn down further records. The lock itself must take
// effect all the same, just without an undo group, so a caller has to expect a null group after a
// lock that worked.
TEST(FloorLayerTest, LockAppliedWhenTheUndoStackRefuses)
{
    UndoStack stack;
    auto* open = ModifyUndo2<bool>::make([] { return false; }, [](const bool&) {}, false);
    open->open = 1;
    ASSERT_TRUE(stack.push(open));
    LockFixture f;
    UndoBase* group = nullptr;
    f.floor->setMembersLocked(true, group, true);
    EXPECT_EQ(group, nullptr);
    for (const auto& m : {f.column, f.beam, f.region, f.panel})
        EXPECT_TRUE(LockFixture::locked(*m));
}

// The same list is pasted into two floors, and both must get a copy of their own that keeps the
// type and colour.
TEST(FloorLayerTest, PastingMakesIndependentCopiesPerFloor)
{
    auto a = makeObject<FloorLayer>();
    auto b = makeObject<FloorLayer>();
    auto source = makeObject<FloorLayer>();
    auto shape = makeShape3D();
    // The source shape already has an owner. Pasting must not move it, which the last two checks
    // confirm through its owner and the source's child count.
    source->addChild(shape);
    // Three different values that a float holds exactly, so swapped channels would show and the
    // comparison needs no tolerance.
    shape->setCustomColour({0.25f, 0.5f, 0.75f});
    const std::vector<std::shared_ptr<BaseObject>> members = {shape};
    a->pasteMembers(members);
    b->pasteMembers(members);
    ASSERT_EQ(a->getChildren().size(), 1u);
    ASSERT_EQ(b->getChildren().size(), 1u);
    EXPECT_NE(a->getChildren()[0], b->getChildren()[0]);
    EXPECT_NE(a->getChildren()[0], shape);
    EXPECT_EQ(a->getChildren()[0]->getTypeFlag(), Shape3D::kTypeFlag);
    EXPECT_EQ(a->getChildren()[0]->customColour, (Colour3{0.25f, 0.5f, 0.75f}));
    EXPECT_EQ(b->getChildren()[0]->customColour, (Colour3{0.25f, 0.5f, 0.75f}));
    EXPECT_EQ(shape->getOwner().lock(), source);
    EXPECT_EQ(source->getChildren().size(), 1u);
}
