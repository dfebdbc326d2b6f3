// Building helpers: floor swaps, the emptiness test, emptying, stair groups by numbering area and
// the member order.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "../../model/RecordingModel.h"
#include "beam/Beam2.h"
#include "building/BuildingHelpers.h"
#include "floor/FloorLayer.h"
#include "floor/ObjectNames.h"
#include "foundation/NaturalOrder.h"
#include "model/ObjectFactories.h"
#include "model/ObjectManager.h"
#include "model/Shape3D.h"
#include "recognition/BPCSearch.h"
#include "slab/Plate.h"
#include "slab/subPlate.h"
#include "recognition/SearchResult.h"
#include "geometry/MultiLine.h"
#include "geometry/PlaneClassification.h"
#include "stair/Stair.h"
#include "stair/subStairBase.h"
#include "TempDir.h"

using namespace zel;

namespace {

struct HelperModel : modeltest::RecordingModel {
    explicit HelperModel(int floors)
    {
        for (int i = 0; i < floors; ++i)
            manager.currentBuilding().addFloor(1);
    }
    BuildingRecord& building() { return manager.currentBuilding(); }
    FloorLayer& floor(int i) { return static_cast<FloorLayer&>(*building().floors[size_t(i)]); }
};

std::shared_ptr<Shape3D> areaSquare(float x0, float z0, float x1, float z1)
{
    auto shape = makeShape3D();
    if (!shape->outline)
        shape->outline = std::make_shared<MultiLine>();
    for (auto [x, z] : {std::pair{x0, z0}, {x1, z0}, {x1, z1}, {x0, z1}})
        shape->outline->addPoint({x, 0, z});
    shape->outline->closeCurrentLine(true);
    return shape;
}

std::shared_ptr<Stair> stairWithFlight(FloorLayer& floor, VORN::Vector3 at)
{
    auto stair = makeObject<Stair>();
    floor.addChild(stair);
    stair->setPositionPlain(at);
    stair->createPart(1);
    return stair;
}

}  // namespace

TEST(BuildingHelpersTest, FloorSwapsMoveOnlyInsideTheList)
{
    HelperModel m(3);
    m.floor(0).storeyHeight = 3.0f;
    m.floor(1).storeyHeight = 4.0f;
    m.floor(2).storeyHeight = 5.0f;
    m.building().restackFloors();
    BaseObject* f0 = m.building().floors[0].get();
    BaseObject* f1 = m.building().floors[1].get();
    BaseObject* f2 = m.building().floors[2].get();

    swapFloorWithPrevious(m.building(), 0);
    swapFloorWithNext(m.building(), 2);
    swapFloorWithPrevious(m.building(), 3);
    swapFloorWithNext(m.building(), -1);
    EXPECT_EQ(m.building().floors[0].get(), f0);
    EXPECT_EQ(m.building().floors[2].get(), f2);

    swapFloorWithNext(m.building(), 0);
    EXPECT_EQ(m.building().floors[0].get(), f1);
    EXPECT_EQ(m.building().floors[1].get(), f0);
    EXPECT_EQ(m.floor(0).floorId, 0);
    EXPECT_EQ(m.floor(1).floorId, 1);
    EXPECT_EQ(m.floor(0).floorName, "FloorLayer-0");
    EXPECT_EQ(m.floor(1).floorName, "FloorLayer-1");
    EXPECT_FLOAT_EQ(m.floor(0).elevation, 0.0f);
    EXPECT_FLOAT_EQ(m.floor(1).elevation, 4.0f);
    EXPECT_FLOAT_EQ(m.floor(2).elevation, 7.0f);

    swapFloorWithPrevious(m.building(), 2);
    EXPECT_EQ(m.building().floors[1].get(), f2);
    EXPECT_EQ(m.floor(1).floorId, 1);
    EXPECT_EQ(m.floor(2).floorName, "FloorLayer-2");
    EXPECT_FLOAT_EQ(m.floor(2).elevation, 9.0f);
}

TEST(BuildingHelpersTest, EmptinessLooksAtVisibleResultsAndLiveMembers)
{
    HelperModel m(0);
    EXPECT_TRUE(isEmpty(m.building()));
    m.building().addFloor(1);
    m.building().addFloor(1);
    auto hidden = m.floor(1).search->createResult(4);
    hidden->hidden = true;
    EXPECT_TRUE(isEmpty(m.building()));
    auto other = m.floor(0).search->createResult(5);  // not one of the member lists
    EXPECT_TRUE(isEmpty(m.building()));
    auto visible = m.floor(1).search->createResult(8);
    EXPECT_FALSE(isEmpty(m.building()));
    visible->hidden = true;

    auto beam = makeObject<Beam2>();
    m.floor(0).addChild(beam);
    EXPECT_FALSE(isEmpty(m.building()));
    beam->setRemoved(true, false, false);
    EXPECT_TRUE(isEmpty(m.building()));

    stairWithFlight(m.floor(1), {0, 0, 0});
    EXPECT_FALSE(isEmpty(m.building()));

    auto floors = m.building().floors;
    removeAllObjects(m.building());
    EXPECT_TRUE(m.building().floors.empty());
    for (const auto& f : floors)
        EXPECT_TRUE(f->isRemoved());
    EXPECT_TRUE(isEmpty(m.building()));
}

TEST(BuildingHelpersTest, StairsGroupByTheAreaOfTheirReferenceFlight)
{
    HelperModel m(2);
    // Areas only on the upper floor: the lower floor's stairs still find them there.
    auto& areas = m.floor(1).numberingAreas[FloorLayer::kStairAreas];
    areas.push_back(areaSquare(0, 0, 10, 10));
    areas.push_back(areaSquare(20, 0, 30, 10));
    auto inSecond = stairWithFlight(m.floor(0), {25, 0, 5});
    auto outside = stairWithFlight(m.floor(0), {50, 0, 5});
    auto inFirst = stairWithFlight(m.floor(1), {5, 0, 5});
    auto alsoSecond = stairWithFlight(m.floor(1), {22, 0, 2});
    auto noFlights = makeObject<Stair>();
    m.floor(1).addChild(noFlights);

    const auto groups = stairGroupsByNumberingArea(m.building());
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0], std::vector<Stair*>{outside.get()});
    std::set<std::vector<Stair*>> rest(groups.begin() + 1, groups.end());
    EXPECT_TRUE(rest.count({inSecond.get(), alsoSecond.get()}));
    EXPECT_TRUE(rest.count({inFirst.get()}));
}

TEST(BuildingHelpersTest, MembersOrderByFloorAreaAndNaturalName)
{
    HelperModel m(2);
    m.floor(0).numberingAreas[FloorLayer::kBeamAreas].push_back(areaSquare(0, 0, 10, 10));
    auto beam = [&](int floor, const char* name, float x) {
        auto b = makeObject<Beam2>();
        m.floor(floor).addChild(b);
        b->name = name;
        b->verbatimName = 1;
        b->setPositionPlain({x, 0, 5});
        return b;
    };
    auto a10 = beam(0, "A10", 50);
    auto a2 = beam(0, "A2", 50);
    auto inArea = beam(0, "Z9", 5);
    auto upper = beam(1, "A1", 50);
    auto loose = makeObject<Beam2>();  // on no floor: ordered after every floor
    loose->name = "A0";

    EXPECT_TRUE(memberOrderLess(a2.get(), a10.get()));
    EXPECT_FALSE(memberOrderLess(a10.get(), a2.get()));
    EXPECT_TRUE(memberOrderLess(a10.get(), upper.get()));
    EXPECT_TRUE(memberOrderLess(upper.get(), loose.get()));
    std::vector<BaseObject*> list = {upper.get(), loose.get(), a10.get(), inArea.get(), a2.get()};
    sortByMemberOrder(list);
    // Outside every area (-1) before area 0.
    EXPECT_EQ(list, (std::vector<BaseObject*>{a2.get(), a10.get(), inArea.get(), upper.get(), loose.get()}));
    EXPECT_EQ(lowerBoundByFloorIndex(list, 0) - list.begin(), 0);
    EXPECT_EQ(lowerBoundByFloorIndex(list, 1) - list.begin(), 3);
    EXPECT_EQ(lowerBoundByFloorIndex(list, 2) - list.begin(), 4);
}

// The member sort reads each floor's areas once; on floors with overlapping, removed and empty
// areas and beams on their corners, edges and beside them it finds the areas one by one
// would, and sorts as the comparator of two members.
TEST(BuildingHelpersTest, TheMemberSortFindsTheAreasOfTheSingleLookUp)
{
    HelperModel m(2);
    std::mt19937 rng(3);
    for (int f = 0; f < 2; ++f) {
        auto& areas = m.floor(f).numberingAreas[FloorLayer::kBeamAreas];
        areas.push_back(areaSquare(0, 0, 10, 10));
        areas.push_back(areaSquare(5, 5, 15, 15));  // overlaps the first
        auto removed = areaSquare(20, 0, 30, 10);
        removed->setRemoved(true, false, false);
        areas.push_back(removed);
        areas.push_back(makeShape3D());  // no outline
        areas.push_back(areaSquare(20, 0, 25, 10));
    }
    std::vector<BaseObject*> list;
    std::vector<std::shared_ptr<Beam2>> beams;
    for (int i = 0; i < 300; ++i) {
        auto b = makeObject<Beam2>();
        m.floor(int(rng() % 2)).addChild(b);
        b->name = "L" + std::to_string(rng() % 20);
        b->verbatimName = 1;
        b->setPositionPlain({float(rng() % 64) * 0.5f - 1.0f, 0, float(rng() % 36) * 0.5f - 1.0f});
        beams.push_back(b);
        list.push_back(b.get());
    }
    for (int f = 0; f < 2; ++f) {
        std::vector<const BaseObject*> onFloor;
        for (BaseObject* b : list)
            if (b->findFloorLayer() == &m.floor(f))
                onFloor.push_back(b);
        const std::vector<int> found = m.floor(f).findNumberingAreaIndices(onFloor);
        ASSERT_EQ(found.size(), onFloor.size());
        std::set<int> seen;
        const auto& areas = m.floor(f).numberingAreas[FloorLayer::kBeamAreas];
        for (size_t i = 0; i < onFloor.size(); ++i) {
            // The first live area whose first line holds the point, boundary included, by the
            // point test alone.
            const VORN::Vector3 p = m.floor(f).memberPointInFloor(*onFloor[i]);
            const float tolerance = 0.00004f;
            int plain = -1;
            for (size_t k = 0; k < areas.size() && plain < 0; ++k) {
                const auto* shape = dynamic_cast<const Shape3D*>(areas[k].get());
                if (!areas[k]->isRemoved() && shape && shape->outline && !shape->outline->lines.empty() &&
                    pointInSingleLine2D(p, shape->outline->lines.front(), &tolerance) >= 0)
                    plain = int(k);
            }
            EXPECT_EQ(found[i], plain) << p.x << "," << p.z;
            EXPECT_EQ(found[i], m.floor(f).findNumberingAreaIndex(*onFloor[i])) << i;
            seen.insert(found[i]);
        }
        EXPECT_EQ(seen, (std::set<int>{-1, 0, 1, 4}));
    }
    std::vector<BaseObject*> expected = list;
    std::sort(expected.begin(), expected.end(), [](BaseObject* a, BaseObject* b) { return memberOrderLess(a, b); });
    sortByMemberOrder(list);
    EXPECT_EQ(list, expected);
}

// Random keys with duplicate names, leading zeros, long digit runs and members without floor:
// irreflexive, asymmetric, transitive, and incomparability transitive.
TEST(BuildingHelpersTest, MemberOrderIsAStrictWeakOrder)
{
    const char* names[] = {"A1", "A01", "A10", "A1", "B2", "B10", "A123456789012", "A123456789013",
                           "A99999999999999999999999", "", "A", "a1", "A001"};
    std::mt19937 rng(7);
    std::vector<MemberOrderKey> keys(300);
    std::vector<int> owners(keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        const int32_t floor = rng() % 5 == 0 ? INT_MAX : int32_t(rng() % 3);
        const int32_t area = int32_t(rng() % 3) - 1;
        keys[i] = makeMemberOrderKey(floor, area, names[rng() % std::size(names)],
                                     reinterpret_cast<const BaseObject*>(&owners[i]));
    }
    auto less = [](const MemberOrderKey& a, const MemberOrderKey& b) { return memberOrderLess(a, b); };
    const size_t n = 60;
    for (size_t i = 0; i < n; ++i) {
        EXPECT_FALSE(less(keys[i], keys[i]));
        for (size_t j = 0; j < n; ++j) {
            EXPECT_FALSE(less(keys[i], keys[j]) && less(keys[j], keys[i]));
            for (size_t k = 0; k < n; ++k) {
                EXPECT_FALSE(less(keys[i], keys[j]) && less(keys[j], keys[k]) && !less(keys[i], keys[k]));
                const bool ij = !less(keys[i], keys[j]) && !less(keys[j], keys[i]);
                const bool jk = !less(keys[j], keys[k]) && !less(keys[k], keys[j]);
                const bool ik = !less(keys[i], keys[k]) && !less(keys[k], keys[i]);
                EXPECT_FALSE(ij && jk && !ik);
            }
        }
    }
    std::vector<MemberOrderKey> many;
    for (int r = 0; r < 34; ++r)
        many.insert(many.end(), keys.begin(), keys.end());
    std::sort(many.begin(), many.end(), less);
    EXPECT_TRUE(std::is_sorted(many.begin(), many.end(), less));
}

// GNU sort -V agrees with the name order for ASCII names without leading zeros.
TEST(BuildingHelpersTest, NameOrderAgreesWithVersionSort)
{
    const std::vector<std::string> names = {"B10", "B2", "A1", "A10", "A9", "PCQ-2-10", "PCQ-2-9", "PCQ-10-1",
                                            "YB-3", "YB-12", "C", "C1x", "C1", "KL100"};
    std::string input;
    for (const auto& n : names)
        input += n + "\n";
    const std::string in = (testsupport::programTempDir().string() + "/") + "version_sort_in.txt";
    FILE* f = std::fopen(in.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(input.c_str(), f);
    std::fclose(f);
    FILE* p = popen(("LC_ALL=C sort -V '" + in + "'").c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::vector<std::string> oracle;
    char line[256];
    while (std::fgets(line, sizeof line, p)) {
        std::string s(line);
        if (!s.empty() && s.back() == '\n')
            s.pop_back();
        oracle.push_back(s);
    }
    ASSERT_EQ(pclose(p), 0);
    std::vector<MemberOrderKey> keys(names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        keys[i] = makeMemberOrderKey(0, -1, names[i], nullptr);
    }
    std::sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return memberOrderLess(a, b); });
    std::vector<std::string> ours;
    for (const auto& k : keys)
        ours.push_back(k.name);
    EXPECT_EQ(ours, oracle);
}

// The precomputed name keys order names as the natural order does, over random names of letters,
// separators and digit runs with leading zeros and runs longer than any integer.
TEST(BuildingHelpersTest, NameKeysFollowTheNaturalOrder)
{
    std::mt19937 rng(3);
    const char pieces[] = {'A', 'B', 'a', '-', '_', ' ', '~', char(0xE5)};
    auto randomName = [&] {
        std::string s;
        const int parts = int(rng() % 5);
        for (int p = 0; p < parts; ++p) {
            if (rng() % 2) {
                s += std::string(rng() % 3, '0');
                const int digits = rng() % 10 == 0 ? 25 : int(rng() % 4);
                for (int d = 0; d < digits; ++d)
                    s += char('0' + rng() % 10);
            } else {
                s += pieces[rng() % std::size(pieces)];
            }
        }
        return s;
    };
    for (int i = 0; i < 20000; ++i) {
        const std::string a = randomName(), b = randomName();
        const MemberOrderKey ka = makeMemberOrderKey(0, -1, a, nullptr), kb = makeMemberOrderKey(0, -1, b, nullptr);
        ASSERT_EQ(memberOrderLess(ka, kb), naturalOrderLess(a, b) || (!naturalOrderLess(b, a) && a < b))
            << "'" << a << "' '" << b << "'";
    }
}

// Members held by their floor and members held one level further down (panels of a moved slab
// region) mixed on several floors, with a loose member and a floor's own members listed between
// the others: the member sort finds each member's floor and area as the single look-ups do and
// sorts as the comparator of two members.
TEST(BuildingHelpersTest, TheMemberSortPlacesMembersOfEveryDepthAsTheSingleLookUps)
{
    HelperModel m(3);
    std::mt19937 rng(17);
    std::vector<std::shared_ptr<BaseObject>> held;
    std::vector<BaseObject*> list;
    for (int f = 0; f < 3; ++f) {
        m.floor(f).numberingAreas[FloorLayer::kBeamAreas].push_back(areaSquare(0, 0, 10, 10));
        m.floor(f).numberingAreas[FloorLayer::kBeamAreas].push_back(areaSquare(10, 0, 20, 10));
        m.floor(f).numberingAreas[FloorLayer::kPanelAreas].push_back(areaSquare(0, 0, 10, 10));
        m.floor(f).numberingAreas[FloorLayer::kPanelAreas].push_back(areaSquare(10, 0, 20, 10));
        // The region moved by 10 along x: its panels' points lie one area further on.
        auto plate = makeObject<Plate>();
        m.floor(f).addChild(plate);
        plate->setPositionPlain({10, 0, 0});
        held.push_back(plate);
        for (int i = 0; i < 40; ++i) {
            auto panel = makeObject<subPlate>();
            plate->addChild(panel);
            const float x = float(rng() % 20), z = float(rng() % 10);
            for (auto [px, pz] : {std::pair{x, z}, {x + 1, z}, {x + 1, z + 1}, {x, z + 1}})
                panel->baseOutline.addPoint({px, 0, pz});
            panel->baseOutline.closeCurrentLine(true);
            held.push_back(panel);
        }
        for (int i = 0; i < 40; ++i) {
            auto beam = makeObject<Beam2>();
            m.floor(f).addChild(beam);
            beam->name = "L" + std::to_string(rng() % 12);
            beam->verbatimName = 1;
            beam->setPositionPlain({float(rng() % 25), 0, float(rng() % 10)});
            held.push_back(beam);
        }
    }
    auto loose = makeObject<Beam2>();
    loose->name = "L1";
    held.push_back(loose);
    for (const auto& object : held)
        list.push_back(object.get());
    std::shuffle(list.begin(), list.end(), rng);

    std::set<std::pair<int, int>> placesSeen;
    for (int f = 0; f < 3; ++f) {
        std::vector<const BaseObject*> onFloor;
        for (BaseObject* member : list)
            if (member->findFloorLayer() == &m.floor(f))
                onFloor.push_back(member);
        const std::vector<int> found = m.floor(f).findNumberingAreaIndices(onFloor);
        for (size_t i = 0; i < onFloor.size(); ++i) {
            EXPECT_EQ(found[i], m.floor(f).findNumberingAreaIndex(*onFloor[i])) << f << " " << i;
            placesSeen.insert({int(onFloor[i]->getTypeFlag()), found[i]});
        }
    }
    // Panels only ever in the second area or none (moved past the first); beams in both.
    EXPECT_EQ(placesSeen.count({int(subPlate::kTypeFlag), 0}), 0u);
    EXPECT_EQ(placesSeen.count({int(subPlate::kTypeFlag), 1}), 1u);
    EXPECT_EQ(placesSeen.count({int(Beam2::kTypeFlag), 0}), 1u);

    std::vector<BaseObject*> expected = list;
    std::sort(expected.begin(), expected.end(), [](BaseObject* a, BaseObject* b) { return memberOrderLess(a, b); });
    sortByMemberOrder(list);
    EXPECT_EQ(list, expected);
}

// Rectangular areas drawn from every corner and both ways round, thin, far from the origin, and
// four-cornered areas that are not rectangles, with points inside, just off every edge and
// corner and outside: the look-up of many members finds the area the single look-up finds.
TEST(BuildingHelpersTest, TheMemberSortFindsTheAreasOfRectanglesAndOtherQuadsAsTheSingleLookUp)
{
    std::mt19937 rng(29);
    auto uniform = [&rng](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    for (int trial = 0; trial < 40; ++trial) {
        HelperModel m(1);
        FloorLayer& floor = m.floor(0);
        const float scale = std::array{1.0f, 30.0f, 1000.0f, 60000.0f}[size_t(trial % 4)];
        std::vector<std::array<std::pair<float, float>, 4>> quads;
        for (int a = 0; a < 6; ++a) {
            const float x0 = uniform(-1, 1) * scale, z0 = uniform(-1, 1) * scale;
            const float w = (rng() % 5 == 0 ? uniform(0.0005f, 0.004f) : uniform(0.1f, 1.0f) * scale);
            const float h = (rng() % 5 == 0 ? uniform(0.0005f, 0.004f) : uniform(0.1f, 1.0f) * scale);
            std::array<std::pair<float, float>, 4> q{{{x0, z0}, {x0 + w, z0}, {x0 + w, z0 + h}, {x0, z0 + h}}};
            if (rng() % 4 == 0)  // a corner moved: four corners, no rectangle
                q[rng() % 4].first += (rng() % 2 ? 1 : -1) * uniform(0.0001f, 0.3f) * w;
            std::rotate(q.begin(), q.begin() + rng() % 4, q.end());
            if (rng() % 2)
                std::reverse(q.begin(), q.end());
            quads.push_back(q);
            auto shape = makeShape3D();
            shape->outline = std::make_shared<MultiLine>();
            for (auto [x, z] : q)
                shape->outline->addPoint({x, 0, z});
            shape->outline->closeCurrentLine(true);
            floor.numberingAreas[FloorLayer::kBeamAreas].push_back(shape);
        }
        std::vector<std::shared_ptr<Beam2>> beams;
        std::vector<const BaseObject*> list;
        for (int i = 0; i < 300; ++i) {
            const auto& q = quads[rng() % quads.size()];
            float x, z;
            if (rng() % 2) {  // inside, anywhere
                const float s = uniform(0, 1), t = uniform(0, 1);
                x = (1 - s) * ((1 - t) * q[0].first + t * q[1].first) + s * ((1 - t) * q[3].first + t * q[2].first);
                z = (1 - s) * ((1 - t) * q[0].second + t * q[1].second) + s * ((1 - t) * q[3].second + t * q[2].second);
            } else {  // on or just off an edge or a corner
                const auto& a = q[rng() % 4];
                const auto& b = q[rng() % 4];
                const float t = rng() % 3 == 0 ? 0.0f : uniform(0, 1);
                const float off = std::array{0.0f, 1e-5f, 4e-5f, 2e-4f, 1e-3f, 3e-3f}[rng() % 6] * (rng() % 2 ? 1 : -1);
                x = a.first + t * (b.first - a.first) + off * std::max(1.0f, scale * 1e-3f);
                z = a.second + t * (b.second - a.second) + (rng() % 2 ? off : -off);
            }
            auto beam = makeObject<Beam2>();
            floor.addChild(beam);
            beam->setPositionPlain({x, 0, z});
            beams.push_back(beam);
            list.push_back(beam.get());
        }
        const std::vector<int> found = floor.findNumberingAreaIndices(list);
        for (size_t i = 0; i < list.size(); ++i) {
            const VORN::Vector3 p = floor.memberPointInFloor(*list[i]);
            ASSERT_EQ(found[i], floor.findNumberingAreaIndex(*list[i])) << "trial " << trial << " " << p.x << "," << p.z;
        }
    }
}

// The sort on fixed-size heads of the keys gives the order of the sort on whole keys, over random
// members: floors and areas at and beyond the edges of their ranges, names equal, equal in the
// natural order only, sharing their first sixteen key bytes, with text bytes above 0x7F, digit
// runs with leading zeros and runs longer than any integer.
TEST(BuildingHelpersTest, TheSortOnKeyHeadsGivesTheOrderOfWholeKeys)
{
    std::mt19937 rng(20270103u);
    const std::string stems[] = {"", "KL", "KL1", "PCQ-2-", "YB00", "A123456789", "ABCDEFGHIJ", "\xE6\xA2\x81", "~"};
    auto randomName = [&] {
        std::string s = stems[rng() % std::size(stems)];
        for (int p = int(rng() % 4); p > 0; --p) {
            if (rng() % 2) {
                s += std::string(rng() % 3, '0');
                const int digits = rng() % 12 == 0 ? 25 : int(rng() % 4);
                for (int d = 0; d < digits; ++d)
                    s += char('0' + rng() % 10);
            } else {
                s += "Aa-_ \x01\xFF"[rng() % 7];
            }
        }
        return s;
    };
    const int32_t floorValues[] = {INT_MAX, INT_MIN, -1, 0, 1, 2};
    const int areaValues[] = {-1, 0, 1, INT_MAX, INT_MIN};
    std::vector<int> owners(400);
    for (int trial = 0; trial < 200; ++trial) {
        const size_t n = rng() % owners.size();
        std::vector<int32_t> floors(n);
        std::vector<int> areas(n);
        std::vector<std::string> names(n);
        std::vector<BaseObject*> identities(n);
        std::vector<std::string> pool;
        for (size_t i = 0; i < n; ++i) {
            floors[i] = floorValues[rng() % std::size(floorValues)];
            areas[i] = areaValues[rng() % std::size(areaValues)];
            // Every third name one met before, so that whole keys and identities decide ties.
            names[i] = !pool.empty() && rng() % 3 == 0 ? pool[rng() % pool.size()] : randomName();
            pool.push_back(names[i]);
            identities[i] = reinterpret_cast<BaseObject*>(&owners[i]);
        }
        // Identities are distinct (a member is listed once) but not in the order of the list.
        std::shuffle(identities.begin(), identities.end(), rng);
        ASSERT_EQ(memberOrderOf(floors, areas, names, identities), memberOrderOfWholeKeys(floors, areas, names, identities))
            << "trial " << trial;
    }
}
