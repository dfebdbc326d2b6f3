// The embedded parts of a flight: entries, order, kinds, counts and notes of each variant.
#include <gtest/gtest.h>

#include "StairSheetFixtures.h"
#include "catalogue/RingRebarProperty.h"
#include "drawing/EmbeddedPartEntry.h"
#include "drawing/stair/StairEmbeddedParts.h"
#include "rebar/RebarData_Ring.h"

using namespace zel;
using namespace zel::stairsheet;

namespace {

// Reduces a parts list to its codes in list order, so one comparison checks which parts are
// present and how they are sorted.
std::vector<std::string> codesOf(const std::vector<StairEmbeddedPart>& parts)
{
    std::vector<std::string> out;
    for (const auto& p : parts)
        out.push_back(p.code);
    return out;
}

}  // namespace

TEST(StairEmbeddedParts, NotchedFlightListsAllFourInOrderWithTheirKinds)
{
    FlightFixture fx = makeFlightFixture(FixtureFlight::Notched);
    subStairStair& f = *fx.flight;
    // Expected counts come from the flight itself. The number of step holes serves both railing
    // entries, and the number of rings serves the lifting entry.
    const size_t railings = f.getStepHolePositions().size();
    ASSERT_GT(railings, 0u);
    const size_t rings = f.group(subStairStair::LS)->copyRingRebarList().size();
    ASSERT_GT(rings, 0u);

    // Starts with one entry to show that collecting appends: 1 kept plus 4 parts makes 5. The
    // address comparison shows that the caller's own list is returned.
    std::vector<EmbeddedPartEntry> list{{1, "kept", 1, ""}};
    EXPECT_EQ(&f.collectEmbeddedParts(list), &list);
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(list[0].name, "kept");
    // The first remark is left blank and skipped in the loop, because its beginning depends on the
    // ring item; its ending is checked separately below.
    const EmbeddedPartEntry expected[] = {
        {701, "吊钉埋件", int32_t(rings), ""},
        {703, "侧吊钉埋件", 2, "吊钉、吊件的规格及尺寸需由设计确认后方可生产"},
        {704, "栏杆预埋孔", int32_t(railings), "预埋孔的规格及尺寸需由设计确认后方可生产"},
        {704, "栏杆焊接钢板埋件", int32_t(railings), "预埋钢板的规格及尺寸需由设计确认后方可生产"},
    };
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list[i + 1].code, expected[i].code);
        EXPECT_EQ(list[i + 1].name, expected[i].name);
        EXPECT_EQ(list[i + 1].count, expected[i].count);
        if (i > 0) {
            EXPECT_EQ(list[i + 1].remark, expected[i].remark);
        }
    }
    EXPECT_TRUE(list[1].remark.ends_with("规格及尺寸需由设计确认后方可生产"));

    // The batching list counts the shaped bars of the lifting group and gives M3 the hole note.
    const auto batching = listStairEmbeddedParts(f, StairEmbeddedVariant::Batching);
    // Same codes and order as the sheet, while the M3 note differs: the sheet speaks of plates,
    // this list of holes.
    ASSERT_EQ(codesOf(batching), (std::vector<std::string>{"M1", "M2", "D1", "M3"}));
    EXPECT_EQ(batching[0].note, "吊钉、吊件的规格及尺寸需由设计确认后方可生产");
    EXPECT_EQ(batching[3].note, "预埋孔的规格及尺寸需由设计确认后方可生产");
}

TEST(StairEmbeddedParts, SideTypeRingsAndLinkedSettingsChooseTheEntries)
{
    // One row of switches with the codes they should produce. The side name is null in the row
    // whose expected codes have no M2, since it is compared for that part alone.
    struct Case {
        bool side;
        int32_t sideType;
        bool holes, plates;
        bool linked;
        bool clearRings;
        std::vector<std::string> codes;
        const char* sideName;
    };
    const Case cases[] = {
        {true, 0, false, false, false, false, {"M1", "M2"}, "侧吊环埋件"},
        {true, 1, false, false, false, false, {"M1", "M2"}, "侧吊钉埋件"},
        {false, 0, true, true, false, false, {"M1", "D1", "M3"}, nullptr},
        {true, 0, true, true, false, true, {"M2", "D1", "M3"}, "侧吊环埋件"},
        // Settings that follow another flight give neither railing entry.
        {true, 0, true, true, true, false, {"M1", "M2"}, "侧吊环埋件"},
    };
    for (const Case& c : cases) {
        FlightFixture own = makeFlightFixture(FixtureFlight::Plain);
        subStairStair& g = *own.flight;
        // Edits a copy of the active setting and writes it back as the flight's own, so the
        // remaining values stay as the fixture made them.
        subStairSetting parts = *g.getActiveSetting();
        parts.mCreateLiftPoint_Side = c.side;
        parts.mSideLiftPointType = c.sideType;
        parts.mIsCreateStepHole = c.holes;
        parts.mIsCreateStepHole_M3 = c.plates;
        *g.ownSetting = parts;
        // The hole and plate switches remain on in the flight's own setting; the link alone must
        // make D1 and M3 disappear.
        if (c.linked)
            g.settingLink = 1;
        // With no rings left, M1 drops out, while M2 stays because it follows the side switch and
        // not the ring group.
        if (c.clearRings)
            g.group(subStairStair::LS)->clear();
        const auto list = listStairEmbeddedParts(g, StairEmbeddedVariant::Sheet);
        EXPECT_EQ(codesOf(list), c.codes);
        for (const auto& p : list)
            if (p.code == "M2") {
                EXPECT_EQ(p.name, c.sideName);
                // Side type 0 gives kind 702 and type 1 gives 703; the count is 2 either way.
                EXPECT_EQ(p.kind, c.sideType ? 703 : 702);
                EXPECT_EQ(p.count, 2);
            }
    }
}

TEST(StairEmbeddedParts, RingOutsideTheLibraryGivesThePlainNote)
{
    FlightFixture fx = makeFlightFixture(FixtureFlight::Plain);
    subStairStair& f = *fx.flight;
    const auto rings = f.group(subStairStair::LS)->copyRingRebarList();
    ASSERT_FALSE(rings.empty());
    // The ring name is set through the ring type, so the base pointer is cast and a failed cast
    // ends the test.
    auto* ring = dynamic_cast<RebarData_Ring*>(rings.front().get());
    ASSERT_TRUE(ring);
    // An unknown name must not remove the entry: M1 is still listed first, and its note merely
    // lacks the anchor type in front.
    ring->setRingName("no such ring item");
    const auto list = listStairEmbeddedParts(f, StairEmbeddedVariant::Sheet);
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list[0].code, "M1");
    EXPECT_EQ(list[0].note, "规格及尺寸需由设计确认后方可生产");
    // A ring item of the library names its anchor type first.
    const auto item = getOrCreateRingRebarProperty("stair sheet test anchor");
    // Type 3 with anchor size 1 selects the text "KK2.5*170 (2.5T)", which is joined to the plain
    // note by a full-width comma.
    item->type = 3;
    item->anchorSize = 1;
    ring->setRingName("stair sheet test anchor");
    // The parts are listed anew after the renaming, so the note reflects the ring's current name.
    EXPECT_EQ(listStairEmbeddedParts(f, StairEmbeddedVariant::Sheet)[0].note,
              "KK2.5*170 (2.5T)，规格及尺寸需由设计确认后方可生产");
}
