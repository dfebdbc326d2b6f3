// The identification record of a panel: a half-turned copy matches, companion groups and (for
// the outline-only record) bars do not count, start points and opening order, the bar code and
// the hand-ring value; the numbering's member walk hands out the panels with their records.
#include <gtest/gtest.h>

#include "PanelFixture.h"
#include "building/BuildingMembers.h"
#include "catalogue/ComponentNumbering.h"
#include "floor/FloorLayer.h"
#include "model/ObjectManager.h"
#include "model/PostLoad.h"

using namespace paneltest;

namespace {

// Must equal the 3.0 by 1.2 rectangle that the fixture gives a panel, as turned() uses them to
// keep the turned piece in the same box.
constexpr float L = 3.0f, W = 1.2f;
// Reversed matching is left out, so that a test can add it and compare the results with and
// without it.
constexpr uint32_t kAllFlags = kNumberAllLists | 0x20000 | 0x200000;

// A half-turn about the middle of the L by W box with the height kept: (2.2, 0, 0.3) becomes (0.8,
// 0, 0.9).
Vector3 turned(const Vector3& p) { return Vector3(L - p.x, p.y, W - p.z); }

// An L-shaped panel with an opening near one end, two trusses, X and Z bars; `turn` builds the
// same piece turned by a half-turn in plan (bars still laid from low to high coordinates).
std::shared_ptr<subPlate> pieceOn(PanelOnRegion& f, bool turn)
{
    subPlate& p = *f.panel;
    const auto at = [turn](const Vector3& v) { return turn ? turned(v) : v; };
    p.baseOutline.clear();
    for (const Vector3& v : {Vector3(0, 0, 0), Vector3(L, 0, 0), Vector3(L, 0, W), Vector3(0.4f, 0, W),
                             Vector3(0.4f, 0, 0.9f), Vector3(0, 0, 0.9f)})
        p.baseOutline.addPoint(at(v));
    // Closing ends the outer loop, so the points that follow form the opening and don't lengthen
    // the outline.
    p.baseOutline.closeCurrentLine(true);
    for (const Vector3& v : {Vector3(2.2f, 0, 0.3f), Vector3(2.6f, 0, 0.3f), Vector3(2.6f, 0, 0.6f),
                             Vector3(2.2f, 0, 0.6f)})
        p.baseOutline.addPoint(at(v));
    p.baseOutline.closeCurrentLine(true);
    // The mark turns with the piece, hence the 180 degrees between the two values.
    p.orientationMarkAngle = turn ? 270 : 90;
    // Takes the field by reference because ensureBarGroup may have to create the group and store
    // it there.
    const auto bar = [&](RebarBatch*& group, Vector3 a, Vector3 b, float radius) {
        p.ensureBarGroup(group);
        a = at(a);
        b = at(b);
        // The half-turn makes the low end the high one: X 0.05 to 2.95 becomes 2.95 to 0.05.
        // Swapping the ends lays the bar from low to high again.
        if (turn)
            std::swap(a, b);
        addBar(*group, a, b, radius);
    };
    bar(p.rxBars, Vector3(0.05f, 0, 0.2f), Vector3(2.95f, 0, 0.2f), 0.004f);
    // Starts at 0.5 because the corner up to X 0.4 is cut away above Z 0.9.
    bar(p.rxBars, Vector3(0.5f, 0, 1.0f), Vector3(2.95f, 0, 1.0f), 0.005f);
    bar(p.rzBars, Vector3(1.0f, 0, 0.05f), Vector3(1.0f, 0, 1.15f), 0.004f);
    bar(p.cxBars, Vector3(2.1f, 0, 0.25f), Vector3(2.7f, 0, 0.25f), 0.006f);
    p.ensureBarGroup(p.trusses);
    for (float z : {0.3f, 0.9f}) {
        const float start = z < 0.5f ? 0.1f : 0.5f;
        const float length = 2.8f - start;
        // A truss path is a start point and a length, so its ends can't be swapped. The turned
        // start is computed from the old end instead: for Z 0.3, start 0.1 and length 2.7 give X
        // 0.2 and Z 0.9.
        const Vector3 first = turn ? Vector3(L - (start + length), 0.02f, W - z) : Vector3(start, 0.02f, z);
        p.trusses->addWalkingReinforcement()->setPathPoints({{first, length}});
    }
    for (const auto& truss : p.trusses->copyWalkingList())
        truss->updateGeometry();
    return f.panel;
}

// Compares only the lists, the kind and the type flag, so records of different panel objects can
// be equal.
bool sameLists(const IDData& a, const IDData& b)
{
    return a.lists == b.lists && a.kind == b.kind && a.typeFlag == b.typeFlag;
}

}  // namespace

TEST(PanelIdentity, HalfTurnedCopyMatchesAndItsHalvesSwap)
{
    PanelOnRegion fa(0, false), fb(0, false);
    auto a = pieceOn(fa, false);
    auto b = pieceOn(fb, true);
    Vector3 max, min;
    a->activeOutline().getBounds(max, min);
    // Each half is measured against the bounds of its own panel, and getBounds fills the maximum
    // first.
    const auto a0 = a->makeIdHalf(0, max, min, false), a1 = a->makeIdHalf(1, max, min, false);
    b->activeOutline().getBounds(max, min);
    const auto b0 = b->makeIdHalf(0, max, min, false), b1 = b->makeIdHalf(1, max, min, false);
    for (size_t list = 0; list < 19; ++list) {
        // The half-turn exchanges the ends, so half 1 of one piece must equal half 0 of the other
        // in every list.
        EXPECT_EQ(a1->lists[list], b0->lists[list]) << list;
        EXPECT_EQ(a0->lists[list], b1->lists[list]) << list;
    }
    const auto ma = a->makeIdData(false), mb = b->makeIdData(false);
    EXPECT_EQ(ma->typeFlag, 0x100000u);
    EXPECT_TRUE(ma->lists[10].empty() && ma->lists[11].empty() && ma->lists[12].empty());
    EXPECT_FALSE(ma->lists[3].empty());
    // Allowed to match in reverse, the copy is recognised. The next checks show that this needs
    // the extra flag and that a piece matches itself without it.
    EXPECT_TRUE(ma->matches(*mb, kAllFlags | kNumberReversedMatches, 0));
    EXPECT_FALSE(ma->matches(*mb, kAllFlags, 0)) << "the piece is not symmetric: only reversed";
    EXPECT_TRUE(ma->matches(*ma, kAllFlags, 0));
}

TEST(PanelIdentity, CompanionGroupsAndOutlineOnlyBarsDoNotCount)
{
    PanelOnRegion fa(0, false), fb(0, false);
    auto a = pieceOn(fa, false);
    auto b = pieceOn(fb, false);
    // The companion bar does appear in list 10 of the raw half, as checked below, but makeIdData
    // leaves it out of the final record.
    b->ensureBarGroup(b->rxcBars);
    addBar(*b->rxcBars, Vector3(0.1f, 0, 0.5f), Vector3(2.9f, 0, 0.5f));
    EXPECT_TRUE(sameLists(*a->makeIdData(false), *b->makeIdData(false)));
    Vector3 max, min;
    a->activeOutline().getBounds(max, min);
    EXPECT_NE(a->makeIdHalf(0, max, min, false)->lists[10], b->makeIdHalf(0, max, min, false)->lists[10]);

    // A bar in a main group does count, so the full records now differ while the outline-only ones
    // remain equal.
    addBar(*b->rxBars, Vector3(0.1f, 0, 0.6f), Vector3(2.9f, 0, 0.6f));
    EXPECT_FALSE(sameLists(*a->makeIdData(false), *b->makeIdData(false)));
    const auto outlineOnly = a->makeIdData(true);
    EXPECT_TRUE(sameLists(*outlineOnly, *b->makeIdData(true)));
    for (size_t list = 2; list <= 15; ++list)
        EXPECT_TRUE(outlineOnly->lists[list].empty()) << list;
    EXPECT_EQ(outlineOnly->lists[16].size(), 2u);
}

TEST(PanelIdentity, StartPointsAndOpeningOrder)
{
    PanelOnRegion f(0, false);
    subPlate& p = *f.panel;
    // Outer loop: the second and third vertices have X within 0.4 mm; the one with the smaller Z
    // starts the list.
    p.baseOutline.clear();
    // The loop begins at neither candidate, so the start has to be found. X 0.0003 and X 0 count
    // as equal, and Z 0.5 wins over 1.2.
    for (const Vector3& v : {Vector3(1, 0, 1), Vector3(0.0003f, 0, 1.2f), Vector3(0, 0, 0.5f), Vector3(1, 0, 0)})
        p.baseOutline.addPoint(v);
    p.baseOutline.closeCurrentLine(true);
    // Two openings whose start points have equal X: the smaller Z comes first.
    for (float z0 : {0.7f, 0.2f}) {
        // The start corner (0.3, z0) is third in the loop, and the opening at Z 0.7 is added
        // before the one at 0.2, so both the start point and the order must be worked out.
        for (const Vector3& v : {Vector3(0.5f, 0, z0 + 0.1f), Vector3(0.3f, 0, z0 + 0.1f), Vector3(0.3f, 0, z0),
                                 Vector3(0.5f, 0, z0)})
            p.baseOutline.addPoint(v);
        p.baseOutline.closeCurrentLine(true);
    }
    Vector3 max, min;
    p.activeOutline().getBounds(max, min);
    const auto half = p.makeIdHalf(0, max, min, false);
    const auto& outer = half->lists[1];
    // Two numbers, X and Z, for each of the four vertices.
    ASSERT_EQ(outer.size(), 8u);
    EXPECT_EQ(outer[0], 32000u);  // (0, 0.5)
    // Coordinates are stored as thousandths on top of 32000, so Z 0.5 becomes 32500.
    EXPECT_EQ(outer[1], 32500u);
    EXPECT_EQ(outer[2], 33000u);  // then on in loop order: (1, 0)
    const auto& openings = half->lists[2];
    ASSERT_EQ(openings.size(), 16u);
    EXPECT_EQ(openings[0], 32300u);
    EXPECT_EQ(openings[1], 32200u) << "the opening at z 0.2 first, from its vertex (0.3, 0.2)";
    // The first opening fills entries 0 to 7, so entry 9 is the Z of the second one's start: 0.7
    // gives 32700.
    EXPECT_EQ(openings[9], 32700u);
}

TEST(PanelIdentity, BarCodeAndHandRingValue)
{
    struct Case {
        float diameterX, spacingX, spacingZ;
        uint32_t code;
    };
    // The tens digit comes from the diameter together with the X spacing, the ones digit from the
    // Z spacing: 0.15 gives 2 and 0.2 gives 1. The last row shows that small deviations still find
    // their code.
    for (const Case& c : {Case{0.01f, 0.15f, 0.15f, 42}, Case{0.012f, 0.15f, 0.15f, 22}, Case{0.008f, 0.2f, 0.2f, 11},
                          Case{0.01f, 0.2f, 0.15f, 32}, Case{0.0101f, 0.1501f, 0.2f, 41}}) {
        PanelOnRegion f(0, false);
        plateSetting& s = *f.panel->ownSetting;
        s.bottomBarDiameterX = c.diameterX;
        s.bottomBarSpacingX = c.spacingX;
        s.bottomBarSpacingZ = c.spacingZ;
        const auto record = f.panel->makeIdData(false);
        ASSERT_EQ(record->lists[18].size(), 3u);
        // Only the low 16 bits hold the bar code, so the rest is masked off.
        EXPECT_EQ(record->lists[18][1] & 0xFFFF, c.code) << c.diameterX << " " << c.spacingX << " " << c.spacingZ;
    }
    PanelOnRegion f(0, false);
    f.panel->ownSetting->createHandRings = false;
    f.panel->ownSetting->stiffenerRadius = 0.006f;
    // With hand rings off, the low half holds the stiffener diameter in thousandths: radius 0.006
    // gives 12. With them on, the whole entry is 0.
    EXPECT_EQ(f.panel->makeIdData(false)->lists[16].back() & 0xFFFF, 12u);
    f.panel->ownSetting->createHandRings = true;
    EXPECT_EQ(f.panel->makeIdData(false)->lists[16].back(), 0u);
    // Edge support code: 2 when both edges of one axis are joints, else 1.
    f.panel->edgeSupportFlags = {1, 1, 0, 0};
    EXPECT_EQ(f.panel->makeIdData(false)->lists[18][0] & 0xFFFF, 2u);
    f.panel->edgeSupportFlags = {1, 0, 0, 1};
    EXPECT_EQ(f.panel->makeIdData(false)->lists[18][0] & 0xFFFF, 1u);
    // Plan direction angle: as placed and turned.
    f.panel->orientationMarkAngle = 90;
    // Two angles share one entry: the mark angle 90 in the low half and the same angle turned by
    // 180, 270, in the high half.
    EXPECT_EQ(f.panel->makeIdData(false)->lists[17][0], (270u << 16) | 90u);
}

TEST(PanelIdentity, MemberWalkAndPostLoadHandOutPanelRecords)
{
    ObjectManager manager;
    manager.currentBuilding().addFloor(1);
    auto& floor = static_cast<FloorLayer&>(*manager.currentBuilding().floors[0]);
    // Must equal the floor number given to members() below.
    floor.floorId = 0;
    PanelOnRegion split(0, false), notSplit(0, false);
    pieceOn(split, false);
    floor.addChild(split.region);
    floor.addChild(notSplit.region);
    // Both regions own a panel, so it is this flag that decides whether the walk hands the panel
    // out.
    split.region->setDetailFlag(1);
    notSplit.region->setDetailFlag(0);
    for (bool coarse : {false, true}) {
        const auto members = manager.buildingMembers().members(0, subPlate::kTypeFlag, coarse);
        ASSERT_EQ(members.size(), 1u) << "only the regions split into panels";
        // The coarse switch must reach makeIdData as its outline-only argument.
        EXPECT_TRUE(sameLists(*members[0].data, *split.panel->makeIdData(coarse)));
    }
    PostLoadSteps steps;
    // The post-load step stores the full record on the panel, the same one that makeIdData(false)
    // builds.
    steps.makeIdentificationData(*split.panel);
    ASSERT_NE(split.panel->identityData, nullptr);
    EXPECT_TRUE(sameLists(*split.panel->identityData, *split.panel->makeIdData(false)));
}
