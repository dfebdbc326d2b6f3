// The prefabricated wall's record: hand-written bytes of every version branch, seeded round
// trips, cut-off records and damaged counts, kinds and flags.
#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "../stair/StairBytes.h"
#include "catalogue/PropertyLibrary.h"
#include "catalogue/RingRebarProperty.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "geometry/RecordMergeContext.h"
#include "model/ObjectFactory.h"
#include "model/RecordMergeScope.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/RebarData_Ring.h"
#include "rebar/RebarKinds.h"
#include "wall/WallBuildIn_base.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/subwall_base.h"
#include "wallpart/subwall_flatHoopSetting.h"
#include "wallpart/subwall_mainSetting.h"

using namespace zel;
using zel::test::HandBytes;

namespace {

// The bytes a record reader takes from a stream of zeros at that version: a record of that
// layout whose numbers are all 0 and whose texts are empty. Used for the records other parts
// own (main settings, outlines) inside the hand-written wall records.
std::string zeroRecord(int version, const std::function<void(Loader&, int)>& read)
{
    Loader l(std::string(4096, '\0'));
    read(l, version);
    return std::string(size_t(l.position() - 1), '\0');
}

std::string zeroMainSetting(int version)
{
    return zeroRecord(version, [](Loader& l, int v) {
        subwall_mainSetting s;
        s.load(l, v);
    });
}

std::string zeroOutline(int version)
{
    return zeroRecord(version, [](Loader& l, int v) {
        SingleLine line;
        line.load(l, v, currentRecordMergeContext());
    });
}

// Values of the hand-written walls.
constexpr float kL = 4.0f, kH = 2.9f, kT = 0.2f;

// A wall record of the version, written from the record table: one segment holding a door
// opening and no parts, one plain built-in item (from 293), one tube (from 404), one free
// opening (from 360), one span in each zone list (from 363), a stored placement (from 365),
// one rectangle (from 403), the pierce data (from 443).
std::string handWall(int v, const std::string& mainSetting = {})
{
    HandBytes h;
    zel::test::baseRecord(h, v, "Wall_prefab3D");
    if (v >= 224) {
        h.b(false).b(false).b(false).b(false);  // no single parts
        h.i(1);                                  // one segment
        h.i(1).i(0).f(1.0f).f(2.0f).f(0.02f).f(2.1f);
        h.i(0);  // no parts
        for (int i = 0; i < 6; ++i)
            h.b(false);
        h.i(0).i(0);
        if (v >= 249)
            h.i(0).i(0);
        h.f(kL).f(kH).f(kT);
    }
    if (v >= 225)
        h.i(0);  // no reference drawing
    if (v >= 231)
        h.bytes += mainSetting.empty() ? zeroMainSetting(v) : mainSetting;
    else if (v >= 228)
        h.i(0);
    else if (v >= 226)
        h.i(0);
    if (v >= 254)
        for (const char* tag : {"[cv]", "[ch]", "[cs]"})
            h.s(tag).b(false);
    if (v >= 261)
        h.i(0);
    if (v >= 293) {
        h.i(1);
        if (v >= 396)
            h.i(1);  // a key hole
        h.s("KeyHole").f(0.5f).f(1.5f);
        if (v >= 395)
            h.i(0).i(77).v(0).i(0);
        if (v >= 440)
            h.i(3);
    }
    if (v >= 404) {
        h.i(1).i(5);
        h.s("FreeTube").f(0.2f).f(0.3f).i(1).i(78).v(0).i(0);
        if (v >= 440)
            h.i(0);
        h.f(0.9f).f(0.3f).i(0).f(0.01f);
    }
    if (v >= 360) {
        h.i(1);
        h.bytes += zeroOutline(v);
        h.i(0);
    }
    if (v >= 363) {
        h.i(1).f(0.5f).f(0.9f);
        h.i(1).f(3.0f).f(3.5f);
    }
    if (v >= 365)
        h.b(true).f(1).f(2).f(3).f(0).f(0).f(0).f(1);
    if (v >= 403) {
        h.i(1).f(0.1f).f(2.0f).f(0.6f).f(1.0f);
        if (v >= 443) {
            h.s("[pe]").b(false);
            h.i(2).i(4).i(5).i(0).i(1).i(9).i(0);
        }
    }
    return h.bytes;
}

std::string saved(const Wall_prefab3D& wall)
{
    ArchiveWriter w;
    wall.save(w);
    return w.bytes();
}

// Running ids as read, so that a second save writes the ids of the first.
void takeWallFileIds(Wall_prefab3D& wall)
{
    wall.runtimeId = wall.fileId;
    wall.mainSetting->runtimeId = wall.mainSetting->fileId;
    for (const auto* list : {&wall.buildIns, &wall.tubes})
        for (const auto& item : *list)
            item->runtimeId = item->fileId;
    for (const auto& c : wall.getChildren())
        c->runtimeId = c->fileId;
}

}  // namespace

TEST(WallRecordTest, HandWrittenRecordOfEveryVersionBranch)
{
    for (int v : {224, 225, 226, 227, 228, 230, 231, 233, 234, 249, 253, 254, 261, 293, 360, 363, 365, 366, 367, 386,
                  387, 394, 395, 396, 401, 402, 403, 404, 442, 443, 444, 445, 483, 484, 516}) {
        SCOPED_TRACE(v);
        auto wall = makeObject<Wall_prefab3D>();
        const std::string bytes = handWall(v);
        Loader l(bytes);
        ASSERT_TRUE(wall->load(l, v));
        EXPECT_TRUE(l.atEnd()) << "stopped at " << l.position() << " of " << l.size();

        // Older files counted the layer extensions and joints in the length.
        const subwall_mainSetting& m = *wall->mainSetting;
        const float extensions = m.warmComponentLength_right + m.warmComponentLength_left +
                                 m.outSideCompentHalfSpace_left + m.outSideCompentHalfSpace_right +
                                 m.warmCompentHalfSpace_left + m.warmCompentHalfSpace_right;
        EXPECT_FLOAT_EQ(wall->size.x, v < 234 ? kL - extensions : kL);
        EXPECT_FLOAT_EQ(wall->size.y, kH);
        if (v < 230) {
            EXPECT_FLOAT_EQ(m.mainComponentWidth, kT);
        }
        ASSERT_EQ(wall->segments.size(), 1u);
        const SegmentOpening* o = wall->segments[0]->firstOpening();
        ASSERT_TRUE(o);
        EXPECT_FLOAT_EQ(o->x1 - o->x0, 1.0f);
        EXPECT_FLOAT_EQ(wall->segments[0]->length, 1.0f);  // no parts: the opening's width

        // Built-in items: from 395 with their ids; 293-394 are upgraded, and a key hole has no
        // type in the library, so it goes.
        if (v >= 395) {
            ASSERT_EQ(wall->buildIns.size(), 1u);
            EXPECT_EQ(wall->buildIns[0]->typeCode, v >= 396 ? 1 : 0);
            EXPECT_EQ(wall->buildIns[0]->fileId, 77u);
            EXPECT_EQ(wall->buildIns[0]->reservedFlag, v >= 440 ? 3 : 0);
        } else {
            EXPECT_TRUE(wall->buildIns.empty());
        }
        EXPECT_EQ(wall->tubes.size(), v >= 404 ? 1u : 0u);
        if (v >= 404) {
            auto* tube = dynamic_cast<WallBuildIn_FreeTube*>(wall->tubes[0].get());
            ASSERT_TRUE(tube);
            EXPECT_FLOAT_EQ(tube->end.x, 0.9f);
            EXPECT_FLOAT_EQ(tube->radius, 0.01f);
            EXPECT_EQ(tube->endOnFrontFace, 0);
        }
        ASSERT_EQ(wall->openingOutlines.size(), v >= 360 ? 1u : 0u);
        if (v >= 360) {
            EXPECT_EQ(wall->openingOutlines[0].kind, v < 367 ? 48 : 0);
        }
        EXPECT_EQ(wall->spanListA.size(), v >= 363 ? 1u : 0u);
        EXPECT_EQ(wall->spanListB.size(), v >= 363 ? 1u : 0u);
        EXPECT_EQ(wall->hasStoredPlacement, v >= 365);
        if (v >= 365) {
            EXPECT_FLOAT_EQ(wall->storedPosition.z, 3.0f);
        }
        EXPECT_EQ(wall->rectList.size(), v >= 403 ? 1u : 0u);
        if (v >= 443) {
            EXPECT_EQ(wall->peIndexLists[0], (std::vector<int32_t>{4, 5}));
            EXPECT_TRUE(wall->peIndexLists[1].empty());
            EXPECT_EQ(wall->peIndexLists[2], (std::vector<int32_t>{9}));
            EXPECT_EQ(wall->regenFlags[2], 0);
        } else {
            EXPECT_EQ(wall->peIndexLists[0].size(), 0u);
        }
        for (int flag : {0, 11, 12, 13, 14})
            EXPECT_EQ(wall->regenFlags[size_t(flag)], 1) << flag;

        // What was read saves, reads back at the current version and saves the same bytes.
        takeWallFileIds(*wall);
        const std::string first = saved(*wall);
        auto again = makeObject<Wall_prefab3D>();
        Loader l2(first);
        ASSERT_TRUE(again->load(l2, kArchiveVersion));
        EXPECT_TRUE(l2.atEnd());
        takeWallFileIds(*again);
        EXPECT_EQ(saved(*again), first);
    }
}

// The zero main-settings record of the version with the wall type set to 1: the one byte whose
// change to the value 1 gives that type and leaves the record's length as it was.
std::string mainSettingOfWallType1(int version)
{
    const std::string zero = zeroMainSetting(version);
    HandBytes one;
    one.i(1);
    const char oneByte = one.bytes.back();  // after the stream's format byte
    for (size_t p = 0; p < zero.size(); ++p) {
        std::string bytes = zero;
        bytes[p] = oneByte;
        subwall_mainSetting s;
        Loader l(std::string(1, '\0') + bytes);  // the stream's format byte first, as zeroRecord reads
        try {
            s.load(l, version);
        } catch (const LoaderError&) {
            continue;
        }
        if (s.wallPrefabType == 1 && l.atEnd())
            return bytes;
    }
    return {};
}

// Old walls of type 1 set the spans of their body's shrouding wires; a wall without body parts
// must leave the default shared by all walls alone.
TEST(WallRecordTest, OldWallOfType1WithoutBodyPartsKeepsTheSharedDefault)
{
    const std::string type1 = mainSettingOfWallType1(444);
    ASSERT_FALSE(type1.empty());
    auto wall = makeObject<Wall_prefab3D>();
    const std::string bytes = handWall(444, type1);
    Loader l(bytes);
    ASSERT_TRUE(wall->load(l, 444));
    EXPECT_TRUE(l.atEnd());
    EXPECT_EQ(wall->mainSetting->wallPrefabType, 1);

    const subwall_flatHoopSetting defaults;
    auto bare = makeObject<Wall_prefab3D>();
    EXPECT_EQ(bare->bodyBarSettings().shroudingWireHSpan, defaults.shroudingWireHSpan);
    EXPECT_EQ(bare->bodyBarSettings().shroudingWireVSpan, defaults.shroudingWireVSpan);
}

TEST(WallRecordTest, SharedMainSettingsOfVersions226To230AreFoundByLoadedId)
{
    // 228-230: flag and id; 226-227: optional flag, optional second flag 1 and id.
    for (int v : {226, 228, 230}) {
        SCOPED_TRACE(v);
        HandBytes h;
        zel::test::baseRecord(h, v, "Wall_prefab3D");
        h.b(false).b(false).b(false).b(false).i(0).i(0).i(0).f(kL).f(kH).f(kT).i(0);
        if (v >= 228)
            h.i(1).i(42);
        else
            h.i(1).i(1).i(42);
        auto wall = makeObject<Wall_prefab3D>();
        const auto own = wall->mainSetting;
        Loader l(h.bytes);
        ASSERT_TRUE(wall->load(l, v));
        EXPECT_TRUE(l.atEnd());
        // No manager holds a record with that id: the wall keeps its own.
        EXPECT_EQ(wall->mainSetting, own);
    }
}

TEST(WallRecordTest, SeededRoundTripIsByteIdentical)
{
    std::mt19937 random(33);
    std::uniform_real_distribution<float> any(-5.0f, 5.0f);
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        auto wall = makeObject<Wall_prefab3D>();
        wall->size = {std::abs(any(random)) + 2.0f, 2.9f, 0.2f};
        wall->mainSetting->mainComponentWidth = 0.12f + std::abs(any(random)) * 0.01f;
        wall->mainSetting->haveWindowPlate = {uint8_t(round & 1), uint8_t(round & 2 ? 1 : 0), 1, 0};
        Wall_prefab3D::Opening o{1.0f, 2.0f, 1.9f, 0.9f + 0.01f * float(round), 0};
        wall->addOpening(wall->clampOpening(o, -1));
        wall->layoutSegments(true);
        wall->spanListA = {{any(random), any(random)}};
        wall->spanListB = {{any(random), any(random)}, {any(random), any(random)}};
        wall->rectList = {Wall_prefab3D::Rect(any(random), any(random), any(random), any(random))};
        wall->hasStoredPlacement = round % 2 == 0;
        wall->storedPosition = {any(random), any(random), any(random)};
        wall->peIndexLists[3] = {int32_t(round), 7};
        auto box = std::make_shared<WallBuildIn_CableBox>(VORN::Vector2(any(random), any(random)), 0, "86");
        auto hole = makeWallBuildInHandHole(1);
        hole->size = {0.2f, 0.1f, 0.09f};
        WallBuildIn_base::linkBuildIns(*hole, box);
        wall->buildIns = {box, hole, makeWallBuildInKeyHole(VORN::Vector2(0.1f, 0.2f), 2)};
        wall->tubes = {std::make_shared<WallBuildIn_FreeTube>(VORN::Vector2(0, 1), 1, VORN::Vector2(2, 1), 0, 0.02f)};
        wall->addFreeOpening({2.5f, 1.5f, 2.9f, 1.1f, 0}, 16);
        // A bar group with one bar is written; one with only removed bars is not.
        RebarBatch* cv = wall->prepareBarGroup(wall->barGroupCV);
        auto bar = cv->addRebar(1);
        bar->editShape().addPoint({0, 0, 0});
        bar->editShape().addPoint({0, 1, 0});
        RebarBatch* ch = wall->prepareBarGroup(wall->barGroupCH);
        ch->addRebar(1)->setRemoved(true, false);

        const std::string first = saved(*wall);
        auto copy = makeObject<Wall_prefab3D>();
        Loader l(first);
        ASSERT_TRUE(copy->load(l, kArchiveVersion));
        EXPECT_TRUE(l.atEnd());
        EXPECT_TRUE(copy->barGroupCV);
        EXPECT_FALSE(copy->barGroupCH);
        ASSERT_EQ(copy->buildIns.size(), 3u);
        EXPECT_EQ(copy->buildIns[0]->getLinkedItems().size(), 1u);
        EXPECT_EQ(copy->buildIns[0]->getLinkedItems()[0], copy->buildIns[1].get());
        takeWallFileIds(*copy);
        const std::string second = saved(*copy);
        // The first wall's ids were running ids; the copy writes the same ones back.
        EXPECT_EQ(second, first);
    }
}

TEST(WallRecordTest, LoadingOverAWallWithMoreItemsDropsTheSurplus)
{
    auto wall = makeObject<Wall_prefab3D>();
    wall->size = {3, 2.9f, 0.2f};
    wall->buildIns = {makeWallBuildInHandHole(1)};
    const std::string bytes = saved(*wall);
    auto target = makeObject<Wall_prefab3D>();
    auto keep = makeWallBuildInHandHole(0);
    target->buildIns = {keep, makeWallBuildInPositionLimter(), makeWallBuildInPositionLimter()};
    Loader l(bytes);
    ASSERT_TRUE(target->load(l, kArchiveVersion));
    ASSERT_EQ(target->buildIns.size(), 1u);
    // The item of the same kind is reused, no longer detached.
    EXPECT_EQ(target->buildIns[0], keep);
    EXPECT_EQ(keep->detached, 0);
}

TEST(WallRecordTest, EveryCutOffPrefixRaisesLoaderError)
{
    auto wall = makeObject<Wall_prefab3D>();
    wall->size = {5, 2.9f, 0.2f};
    wall->addOpening(wall->clampOpening({1.5f, 2.0f, 2.5f, 0.9f, 0}, -1));
    wall->layoutSegments(true);
    wall->buildIns = {makeWallBuildInHandHole(1)};
    wall->spanListA = {{0.1f, 0.2f}};
    wall->rectList = {Wall_prefab3D::Rect(0, 1, 1, 0)};
    const std::string bytes = saved(*wall);
    for (size_t n = 0; n < bytes.size(); ++n) {
        auto copy = makeObject<Wall_prefab3D>();
        Loader l(bytes.substr(0, n));
        EXPECT_THROW(copy->load(l, kArchiveVersion), LoaderError) << n << " of " << bytes.size();
    }
}

TEST(WallRecordTest, DamagedRecordsRaiseLoaderError)
{
    struct Case {
        const char* what;
        std::function<void(HandBytes&)> after;  // the wall items after the base record
    };
    const Case cases[] = {
        {"a part kind the factory does not make",
         [](HandBytes& h) { h.b(false).b(false).b(false).b(false).i(1).i(0).i(1).i(77); }},
        {"the third side-plate pair missing",
         [](HandBytes& h) { h.b(false).b(false).b(false).b(false).i(1).i(0).i(0).b(false).b(false).b(false).b(false); }},
        {"a segment count beyond the bytes left",
         [](HandBytes& h) { h.b(false).b(false).b(false).b(false).i(1000000); }},
        {"a negative segment count", [](HandBytes& h) { h.b(false).b(false).b(false).b(false).i(-1); }},
        {"an opening count beyond the bytes left",
         [](HandBytes& h) { h.b(false).b(false).b(false).b(false).i(1).i(500000); }},
        {"an obsolete list beyond the bytes left",
         [](HandBytes& h) { h.b(false).b(false).b(false).b(false).i(0).i(9000000); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HandBytes h;
        zel::test::baseRecord(h, 516, "Wall_prefab3D");
        c.after(h);
        auto wall = makeObject<Wall_prefab3D>();
        Loader l(h.bytes);
        EXPECT_THROW(wall->load(l, 516), LoaderError);
    }
    // The item, tube, span, rectangle and pierce counts of a hand-written record
    // raised beyond the bytes left.
    for (int which = 0; which < 6; ++which) {
        SCOPED_TRACE(which);
        std::string bytes = handWall(516);
        // Each of these counts is written as the single byte 01 right before a known value.
        const std::string markers[] = {
            std::string("\x01\x01\x07KeyHole", 10), std::string("\x01\x05\x08" "FreeTube", 11),
            std::string(), std::string(), std::string(), std::string(),
        };
        size_t at = std::string::npos;
        if (which < 2) {
            at = bytes.find(markers[which]);
        } else {
            // The outline, span, rectangle and first pierce counts, found from the end.
            HandBytes tail;
            if (which == 2)
                tail.i(1).f(0.5f).f(0.9f).i(1).f(3.0f).f(3.5f);
            else if (which == 3)
                tail.f(3.0f).f(3.5f);
            else if (which == 4)
                tail.f(0.1f).f(2.0f).f(0.6f).f(1.0f);
            else
                tail.i(4).i(5).i(0).i(1).i(9).i(0);
            const std::string t = tail.bytes.substr(1);
            at = bytes.rfind(t);
            ASSERT_NE(at, std::string::npos);
            // The first span count is the tail's first byte; the others lie right before it.
            if (which != 2)
                at -= 1;
        }
        ASSERT_NE(at, std::string::npos);
        HandBytes huge;
        huge.v(50000000);
        bytes.replace(at, 1, huge.bytes.substr(1));
        auto w = makeObject<Wall_prefab3D>();
        Loader l(bytes);
        EXPECT_THROW(w->load(l, 516), LoaderError);
    }
}

TEST(WallRecordTest, GroupWithOnlyHoopsIsWrittenAsAbsent)
{
    auto wall = makeObject<Wall_prefab3D>();
    wall->size = {3, 2.9f, 0.2f};
    RebarBatch* cv = wall->prepareBarGroup(wall->barGroupCV);
    cv->addRebar(0x40000);
    auto copy = makeObject<Wall_prefab3D>();
    Loader l(saved(*wall));
    ASSERT_TRUE(copy->load(l, kArchiveVersion));
    EXPECT_FALSE(copy->barGroupCV);
}

// Rings are stored without their lines (the ring record names its catalogue entry), and a group
// is written only with bars that have lines: a wall read back and saved at once still holds
// the rings of every optional group, alone or beside a plain bar.
TEST(WallRecordTest, RingsReadBackAreKeptBySavingAgain)
{
    auto property = std::dynamic_pointer_cast<RingRebarProperty>(
        getPropertyLibrary(kPropertyRingRebar).getOrCreate("WR-loop"));
    ASSERT_NE(property, nullptr);
    property->type = 0;
    RebarBatch* Wall_prefab3D::*const slots[] = {&Wall_prefab3D::barGroupCV, &Wall_prefab3D::barGroupCH,
                                                 &Wall_prefab3D::barGroupCS, &Wall_prefab3D::barGroupPE};
    for (size_t slot = 0; slot < std::size(slots); ++slot)
        for (int32_t kind : {RebarKind::Ring, RebarKind::Ring2, RebarKind::Ring3})
            for (bool withPlainBar : {false, true}) {
                SCOPED_TRACE(testing::Message() << "slot " << slot << " kind " << kind << (withPlainBar ? " with a bar" : ""));
                auto wall = makeObject<Wall_prefab3D>();
                wall->size = {3, 2.9f, 0.2f};
                RebarBatch* group = wall->prepareBarGroup(wall.get()->*slots[slot]);
                ASSERT_NE(group, nullptr);
                if (withPlainBar) {
                    auto bar = group->addRebar(1);
                    bar->editShape().addPoint({0, 0, 0});
                    bar->editShape().addPoint({0, 1, 0});
                }
                auto ring = std::dynamic_pointer_cast<RebarData_Ring>(group->addRebar(kind));
                ASSERT_NE(ring, nullptr);
                ring->setRingName("WR-loop");
                ring->setOffset({1.2f, 2.9f, 0});
                ring->rebuild();
                ASSERT_FALSE(ring->shape.lines.empty());

                const std::string first = saved(*wall);
                auto copy = makeObject<Wall_prefab3D>();
                Loader l(first);
                ASSERT_TRUE(copy->load(l, kArchiveVersion));
                const RebarBatch* read = copy.get()->*slots[slot];
                ASSERT_NE(read, nullptr);
                EXPECT_EQ(read->copyRebarList(false).size(), withPlainBar ? 2u : 1u);
                takeWallFileIds(*copy);
                EXPECT_TRUE(saved(*copy) == first);
            }
}

TEST(WallRecordTest, SaveClearsThePierceFlag)
{
    auto wall = makeObject<Wall_prefab3D>();
    wall->size = {3, 2.9f, 0.2f};
    EXPECT_EQ(wall->regenFlags[2], 1);
    saved(*wall);
    EXPECT_EQ(wall->regenFlags[2], 0);
}

TEST(WallRecordTest, ReadRect4RaisesWhenAValueIsMissing)
{
    HandBytes h;
    h.f(1).f(2).f(3);
    Loader l(h.bytes);
    Wall_prefab3D::Rect r;
    EXPECT_THROW(Wall_prefab3D::readRect4(l, r), LoaderError);
    HandBytes full;
    full.f(1).f(2).f(3).f(4);
    Loader l2(full.bytes);
    Wall_prefab3D::readRect4(l2, r);
    EXPECT_EQ(r, Wall_prefab3D::Rect(1, 2, 3, 4));
}
