// Built-in items of walls: records by version, links, half sizes, tube ports, outlets, and the
// hand holes of cable boxes (the bar fit against a brute-force search, chains, the upgrade of
// old files).
#include <gtest/gtest.h>

#include <random>

#include "../stair/HandBytes.h"
#include "catalogue/PropertyLibrary.h"
#include "catalogue/WallBuildInProperty.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "model/ObjectFactory.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "wall/WallBuildIn_base.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_flat.h"
#include "wallpart/subwall_mainSetting.h"

using namespace zel;
using zel::test::HandBytes;

namespace {

// A wall built-in type of library kind 0 for the test's lifetime.
struct TypeScope {
    // Writes the type into the global library, where items look it up by name. Items created with
    // that name therefore depend on the scope being alive.
    TypeScope(const std::string& name, int32_t type, float a, float b, int32_t flags) : name_(name)
    {
        auto record = std::dynamic_pointer_cast<WallBuildInProperty>(getPropertyLibrary(kPropertyWallBuildIn).getOrCreate(name));
        record->type = type;
        record->halfSize_x = a;
        record->halfSize_y = b;
        record->lineFlags = flags;
    }
    // Clears the whole library of this kind and not just the one record, so the scopes of a test
    // belong together at the same level; ending one early would take away the others' types.
    ~TypeScope() { getPropertyLibrary(kPropertyWallBuildIn).clear(); }
    std::string name_;
};

}  // namespace

TEST(WallBuildInTest, ItemRecordsByVersion)
{
    struct Case {
        int version;
        bool ids;
        bool reserved;
        bool columnFace;
    };
    // The versions sit on both sides of each change: the ids begin at 395, the column face at 430
    // and the reserved value at 440.
    for (const Case& c : {Case{394, false, false, false}, Case{395, true, false, false}, Case{429, true, false, false},
                          Case{430, true, false, true}, Case{439, true, false, true}, Case{440, true, true, true}}) {
        SCOPED_TRACE(c.version);
        HandBytes h;
        // The bytes are laid down in the order load reads them: name, position, the id block, the
        // reserved value, the outlet and the column face.
        h.s("86").f(1.25f).f(0.5f);
        // The id block holds the face flag 0, the file id 12, the unique id 99, a link count of 1
        // and one linked id, 13.
        if (c.ids)
            h.i(0).i(12).v(99).i(1).i(13);
        // Although it is the newest field, it stands before the outlet, so reading it for a wrong
        // version would shift each value behind it.
        if (c.reserved)
            h.i(7);
        h.i(2);  // outlet not up
        if (c.columnFace)
            h.i(4);
        WallBuildIn_CableBox box(VORN::Vector2(0, 0), 1, "");
        // Differs from the 4 in the record, so for versions below 430 the 8 must survive the load.
        box.columnFace = 8;
        // The id from the file goes to fileId; the id the object got on construction must not be
        // overwritten.
        const uint32_t constructedId = box.runtimeId;
        Loader l(h.bytes);
        ASSERT_TRUE(box.load(l, c.version));
        // Catches a field that load skipped, which would leave bytes behind.
        EXPECT_TRUE(l.atEnd());
        EXPECT_EQ(box.name, "86");
        EXPECT_FLOAT_EQ(box.position.x, 1.25f);
        EXPECT_EQ(box.onFrontFace, c.ids ? 0 : 1);
        EXPECT_EQ(box.fileId, c.ids ? 12u : 0u);
        EXPECT_EQ(box.uniqueId, c.ids ? 99 : 0);
        EXPECT_EQ(box.runtimeId, constructedId);
        EXPECT_EQ(box.savedLinkIds, c.ids ? std::vector<int32_t>{13} : std::vector<int32_t>{});
        EXPECT_EQ(box.reservedFlag, c.reserved ? 7 : 0);
        EXPECT_EQ(box.outletUp, 2);
        EXPECT_EQ(box.columnFace, c.columnFace ? 4 : 8);
    }
}

TEST(WallBuildInTest, LinkCountMatchesTheIdsWritten)
{
    // A detached and an expired link are left out of the count and the ids alike.
    auto a = std::make_shared<WallBuildIn_CableBox>(VORN::Vector2(0, 0), 1, "A");
    auto b = makeWallBuildInHandHole(1);
    auto c = makeWallBuildInPositionLimter();
    WallBuildIn_base::linkBuildIns(*a, b);
    WallBuildIn_base::linkBuildIns(*a, c);
    {
        // The limiter is owned only by this block. Links do not keep items alive, so the one to it
        // expires at the closing brace.
        auto gone = makeWallBuildInPositionLimter();
        WallBuildIn_base::linkBuildIns(*a, gone);
    }
    // Set after linking, because linking clears the detached mark again.
    c->detached = 1;
    ArchiveWriter w;
    a->save(w);
    WallBuildIn_CableBox back(VORN::Vector2(0, 0), 1, "");
    Loader l(w.bytes());
    ASSERT_TRUE(back.load(l, kArchiveVersion));
    // If the count included the skipped links, load would look for more ids than were written.
    EXPECT_TRUE(l.atEnd());
    // The ids saved for links are the runtime ids of the linked items, and only the hand hole is
    // left.
    EXPECT_EQ(back.savedLinkIds, std::vector<int32_t>{int32_t(b->runtimeId)});
}

TEST(WallBuildInTest, LinkingIsMutualAndDoesNotDuplicate)
{
    auto a = makeWallBuildInHandHole(1);
    auto b = makeWallBuildInPositionLimter();
    WallBuildIn_base::linkBuildIns(*a, b);
    b->detached = 1;
    // Linking a detached pair again revives the existing link instead of adding another, so both
    // lists stay at one entry.
    WallBuildIn_base::linkBuildIns(*a, b);
    EXPECT_EQ(a->links.size(), 1u);
    EXPECT_EQ(b->links.size(), 1u);
    EXPECT_EQ(b->detached, 0);
    // Called on one side only, yet both items must end up without links.
    a->unlinkAll();
    EXPECT_TRUE(a->getLinkedItems().empty());
    EXPECT_TRUE(b->getLinkedItems().empty());
}

TEST(WallBuildInTest, HalfSizesAndOutlets)
{
    auto hole = makeWallBuildInHandHole(1);
    hole->size = {0.2f, 0.1f, 0.09f};
    EXPECT_FLOAT_EQ(hole->halfSize().x, 0.1f);
    // The hole is 0.2 wide, so its half width was 0.1; the wider top of 0.3 raises it to 0.15.
    hole->topWidth = 0.3f;
    EXPECT_FLOAT_EQ(hole->halfSize().x, 0.15f);

    // The second half size of 0.5 is there to be ignored: type 1 uses the first value in both
    // directions.
    TypeScope round("R", 1, 0.03f, 0.5f, 0);
    TypeScope rect("Q", 7, 0.03f, 0.05f, 0);
    // Same sizes as the type before, but flag 8 keeps them in their stored order.
    TypeScope rectKept("Q2", 7, 0.03f, 0.05f, 8);
    TypeScope box("B", 0, 0, 0, 2);
    WallBuildIn_base r(VORN::Vector2(0, 0), 1, "R"), q(VORN::Vector2(0, 0), 1, "Q"), q2(VORN::Vector2(0, 0), 1, "Q2");
    EXPECT_FLOAT_EQ(r.halfSize().y, 0.03f);
    EXPECT_FLOAT_EQ(q.halfSize().x, 0.05f);  // swapped without flag bits 2 and 8
    EXPECT_FLOAT_EQ(q2.halfSize().x, 0.03f);
    // A name without a library record gives a size of zero instead of failing.
    WallBuildIn_base unknown(VORN::Vector2(0, 0), 1, "none");
    EXPECT_FLOAT_EQ(unknown.halfSize().x, 0.0f);

    WallBuildIn_CableBox cable(VORN::Vector2(0, 0), 1, "B");
    EXPECT_TRUE(cable.isOutletUp());
    // A value of 2 on the box itself outweighs its type, whose flags are unchanged.
    cable.outletUp = 2;
    EXPECT_FALSE(cable.isOutletUp());
    cable.outletUp = 1;
    // With an explicit 1 the answer does not need a library record, so an unknown name is harmless
    // here.
    cable.name = "none";
    EXPECT_TRUE(cable.isOutletUp());
}

TEST(WallBuildInTest, ConnectionPorts)
{
    TypeScope type("P", 3, 0.1f, 0.05f, 0);
    auto item = std::make_shared<WallBuildIn_base>(VORN::Vector2(1, 1), 1, "P");
    std::vector<std::shared_ptr<WallBuildIn_base>> right;
    // All three items are linked before a port is asked for, since the ports on a side share its
    // length and each one's place depends on the others.
    for (float dy : {-0.1f, 0.0f, 0.1f}) {
        right.push_back(makeWallBuildInPositionLimter());
        right.back()->position = VORN::Vector2(3, 1 + dy);
        WallBuildIn_base::linkBuildIns(*item, right.back());
    }
    // Three tubes leave the right side of a box of half height 0.05.
    const float expected[] = {1 - 0.028f, 1.0f, 1 + 0.028f};
    // The ports keep the order of the items but not their heights: the item at y 0.9 gets a port
    // at 0.972, because the side only reaches from 0.95 to 1.05. In x they sit on the edge, 1 +
    // 0.1.
    for (size_t i = 0; i < 3; ++i) {
        const ConnectionPort port = item->connectionPort(*right[i]);
        EXPECT_EQ(port.side, 2);
        EXPECT_NEAR(port.point.y, expected[i], 1e-5f);
        EXPECT_NEAR(port.point.x, 1.1f, 1e-6f);
        EXPECT_FLOAT_EQ(port.portSize, 0.005f);
    }
    auto stranger = makeWallBuildInPositionLimter();
    const ConnectionPort none = item->connectionPort(*stranger);
    // An item that is not linked gets side -1 and a fallback port size, so callers can tell that
    // there is no port.
    EXPECT_EQ(none.side, -1);
    EXPECT_FLOAT_EQ(none.portSize, 0.0175f);
    // |dx| = |dy| falls to the top and bottom sides.
    auto diagonal = makeWallBuildInPositionLimter();
    diagonal->position = VORN::Vector2(2, 2);
    WallBuildIn_base::linkBuildIns(*item, diagonal);
    EXPECT_EQ(item->connectionPort(*diagonal).side, 1);
}

TEST(WallBuildInTest, OrderingByDirection)
{
    auto a = makeWallBuildInPositionLimter(), b = makeWallBuildInPositionLimter();
    // The first item has the smaller x and the larger y. Directions 0 and 1 put it first, while 2
    // and 3 reverse that.
    a->position = VORN::Vector2(1, 2);
    b->position = VORN::Vector2(2, 1);
    EXPECT_TRUE(WallBuildIn_base::compareBuildInsByDirection(0, a, b));
    EXPECT_TRUE(WallBuildIn_base::compareBuildInsByDirection(1, a, b));
    EXPECT_FALSE(WallBuildIn_base::compareBuildInsByDirection(2, a, b));
    EXPECT_FALSE(WallBuildIn_base::compareBuildInsByDirection(3, a, b));
    std::weak_ptr<WallBuildIn_base> expired;
    // An expired item never comes before a live one, so sorting moves expired entries to the end.
    EXPECT_FALSE(WallBuildIn_base::compareBuildInsByDirection(0, expired, b));
    EXPECT_TRUE(WallBuildIn_base::compareBuildInsByDirection(0, a, expired));
}

TEST(WallBuildInTest, HandHoleFitAgreesWithABruteForceSearch)
{
    // The fixed seed repeats the same draws in each run, so a reported round can be reproduced.
    std::mt19937 random(121);
    std::uniform_real_distribution<float> place(0.0f, 6.0f), width(0.02f, 0.3f);
    for (int round = 0; round < 300; ++round) {
        // Occupied intervals, sorted and disjoint; the free ones are [0, 6] less them.
        std::vector<std::pair<float, float>> occupied;
        float x = 0.05f;
        while (true) {
            x += width(random) * 2;
            const float w = width(random) * 0.5f;
            // Stopping here leaves at least 0.1 free at the end. Each gap before an occupied
            // interval is at least 0.04, so there is one more free interval than occupied ones.
            if (x + w > 5.9f)
                break;
            occupied.emplace_back(x, x + w);
            x += w;
        }
        std::vector<std::pair<float, float>> free;
        float from = 0;
        for (const auto& [a, b] : occupied) {
            if (a > from)
                free.emplace_back(from, a);
            from = b;
        }
        free.emplace_back(from, 6.0f);
        auto hole = makeWallBuildInHandHole(1);
        hole->size = {width(random), 0.1f, 0.09f};
        const float a = place(random), e = hole->size.x * 0.5f;
        hole->position.x = a;
        fitHandHoleBetweenBars(*hole, {free, occupied});

        // Brute force: the first occupied interval the hole overlaps, the two shifts, and which
        // free intervals hold the shifted holes.
        float want = a;
        for (const auto& [f, r] : occupied) {
            // True if an edge of the hole lies inside the interval or an edge of the interval lies
            // inside the hole. The comparisons are strict, so touching is no overlap.
            const bool overlaps = (a - e > f && a - e < r) || (a + e > f && a + e < r) || (a - e < f && f < a + e) ||
                                  (a - e < r && r < a + e);
            if (!overlaps)
                continue;
            // The shift left brings the hole's right edge to the interval's start, the shift right
            // brings its left edge to the interval's end. A hole from 1.9 to 2.1 over an interval
            // from 2.05 to 2.08 needs 0.05 to the left or 0.18 to the right.
            const float l = a + e - f, s = r - (a - e);
            const auto holds = [&](size_t i, float c) { return free[i].first <= c - e && c + e <= free[i].second; };
            for (size_t i = 0; i < free.size(); ++i)
                if (holds(i, a - l)) {
                    // The left shift is the normal choice. The right one wins only if it is
                    // shorter and the next free interval holds the hole; if no interval holds the
                    // left-shifted hole, the position stays as it was.
                    want = (i + 1 < free.size() && holds(i + 1, a + s) && s < l) ? a + s : a - l;
                    break;
                }
            break;
        }
        ASSERT_FLOAT_EQ(hole->position.x, want) << round;
    }
}

TEST(WallBuildInTest, CableBoxesGetOrShareHandHoles)
{
    // Flag 8 is what makes a box of this type ask for a hand hole.
    TypeScope needs("HB", 0, 0.05f, 0.05f, 8);
    TypeScope plain("NB", 0, 0.05f, 0.05f, 0);
    auto wall = makeObject<Wall_prefab3D>();
    wall->size = {6, 2.9f, 0.2f};

    auto first = std::make_shared<WallBuildIn_CableBox>(VORN::Vector2(2, 0.5f), 1, "HB");
    wall->buildIns.push_back(first);
    wall->addHandHoleForCableBox(first, 1);
    ASSERT_EQ(wall->buildIns.size(), 2u);
    auto* hole = wall->buildIns[1].get();
    EXPECT_EQ(hole->typeCode, WallBuildIn_HandHole::kTypeCode);
    // The hole's height follows the wall's main setting, not the box at 0.5.
    EXPECT_FLOAT_EQ(hole->position.y, wall->mainSetting->onsiteHeight_bottom_main + 0.05f);
    EXPECT_EQ(first->getLinkedItems(), std::vector<WallBuildIn_base*>{hole});

    // A second box 1.0 above at the same x joins the chain above the first box.
    auto second = std::make_shared<WallBuildIn_CableBox>(VORN::Vector2(2, 1.5f), 1, "HB");
    wall->buildIns.push_back(second);
    wall->addHandHoleForCableBox(second, 1);
    // Three items are the two boxes and the one hole: the second box did not bring its own.
    EXPECT_EQ(wall->buildIns.size(), 3u);
    const auto linked = second->getLinkedItems();
    ASSERT_EQ(linked.size(), 1u);
    // The link goes to the box below and not to the hole, which the second box reaches only
    // through the first.
    EXPECT_EQ(linked[0], first.get());

    // A box whose type has no library record gets nothing.
    auto stray = std::make_shared<WallBuildIn_CableBox>(VORN::Vector2(4, 1), 1, "none");
    wall->addHandHoleForCableBox(stray, 1);
    EXPECT_TRUE(stray->getLinkedItems().empty());
}

TEST(WallBuildInTest, UpgradeOfOldFilesMergesOverlappingHandHoles)
{
    // The half size of 0.1 gives each hand hole a width of 0.2.
    TypeScope needs("HB", 0, 0.1f, 0.05f, 8);
    TypeScope other("NB", 0, 0.05f, 0.05f, 0);
    auto wall = makeObject<Wall_prefab3D>();
    wall->size = {6, 2.9f, 0.2f};
    // Two plain items of a cable-box type, 0.15 apart: their hand holes of width 0.2 overlap.
    wall->buildIns = {std::make_shared<WallBuildIn_base>(VORN::Vector2(2.0f, 0.5f), 1, "HB"),
                      std::make_shared<WallBuildIn_base>(VORN::Vector2(2.15f, 1.5f), 1, "HB"),
                      std::make_shared<WallBuildIn_base>(VORN::Vector2(5.0f, 0.5f), 1, "NB"),
                      std::make_shared<WallBuildIn_base>(VORN::Vector2(1, 1), 1, "unknown")};
    wall->upgradeCableBoxes();
    std::vector<WallBuildIn_base*> holes, boxes;
    for (const auto& item : wall->buildIns)
        (item->typeCode == WallBuildIn_HandHole::kTypeCode ? holes : boxes).push_back(item.get());
    EXPECT_EQ(boxes.size(), 3u);  // the unknown item is dropped
    for (WallBuildIn_base* box : boxes)
        EXPECT_EQ(box->typeCode, WallBuildIn_CableBox::kTypeCode);
    // One hand hole for the two "HB" boxes, in the middle of the joined range, width kept; the
    // "NB" box's type needs none.
    ASSERT_EQ(holes.size(), 1u);
    auto* hole = static_cast<WallBuildIn_HandHole*>(holes[0]);
    // The two holes would span 1.9 to 2.1 and 2.05 to 2.25. The joined range is 1.9 to 2.25 with
    // its middle at 2.075, and the merged hole is still 0.2 wide, not 0.35.
    EXPECT_NEAR(hole->position.x, (1.9f + 2.25f) * 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(hole->size.x, 0.2f);
    // The lowest box hangs on the hand hole, the upper one on the lowest.
    ASSERT_EQ(hole->getLinkedItems().size(), 1u);
    EXPECT_FLOAT_EQ(hole->getLinkedItems()[0]->position.y, 0.5f);
    EXPECT_EQ(wall->regenFlags[6], 1);
}

TEST(WallBuildInTest, OnlyBarsOnTheFrontHalfBlockHandHoles)
{
    auto wall = makeObject<Wall_prefab3D>();
    wall->size = {6, 2.9f, 0.2f};
    // The flat sub-walls are fetched below from the laid out segments, so the layout has to come
    // first.
    wall->layoutSegments(true);
    auto* flat = dynamic_cast<subwall_flat*>(wall->subWallsOfKind(16).front());
    ASSERT_TRUE(flat);
    auto group = std::dynamic_pointer_cast<RebarBatch>(makeObjectByType(RebarBatch::kTypeFlag));
    flat->addChild(group);
    flat->ve = group.get();
    // Two upright bars that differ in place and depth: the one at x 1 lies on the negative z half
    // and must not count, the one at x 3 on the positive half must.
    for (const auto& [x, z] : {std::pair{1.0f, -0.05f}, std::pair{3.0f, 0.05f}}) {
        auto bar = group->addRebar(1);
        bar->editShape().addPoint({x, 0.0f, z});
        bar->editShape().addPoint({x, 2.0f, z});
        bar->assignRadius(0.006f);
    }
    const auto [free, occupied] = wall->barFreeIntervals();
    // A bar blocks its radius plus the protection layer on either side, so the interval around x 3
    // is 2 * (c + 0.006) wide.
    const float c = wall->mainSetting->protection_Layer_Thickness;
    ASSERT_EQ(occupied.size(), 1u);
    EXPECT_NEAR(occupied[0].first, 3.0f - (c + 0.006f), 1e-5f);
    EXPECT_NEAR(occupied[0].second, 3.0f + (c + 0.006f), 1e-5f);
    // One occupied interval splits the wall's length in two, and the free parts reach to both
    // ends, 0 and 6.
    ASSERT_EQ(free.size(), 2u);
    EXPECT_FLOAT_EQ(free[0].first, 0.0f);
    EXPECT_FLOAT_EQ(free[1].second, 6.0f);
}
