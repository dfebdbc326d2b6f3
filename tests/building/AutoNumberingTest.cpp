// Automatic numbering: the reading order (reference corner, row bands, in-row keys) and the
// numbers given to components, slab panels and identical components.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "building/NumberingState.h"
#include "column/Column2.h"
#include "floor/FloorLayer.h"
#include "model/AutoNumbering.h"
#include "model/ObjectManager.h"
#include "slab/Plate.h"
#include "slab/subPlate.h"
#include "stair/Stair.h"
#include "stair/subStairBase.h"

using namespace zel;

namespace {

ReadingKey key(int floor, int64_t row, int64_t inRow, size_t index) { return {floor, row, inRow, index}; }

std::vector<size_t> orderOf(std::vector<ReadingKey> keys)
{
    sortReadingOrder(keys);
    std::vector<size_t> out;
    for (const ReadingKey& k : keys)
        out.push_back(k.index);
    return out;
}

}  // namespace

TEST(ReadingOrder, ReferenceCornerByDirectionAndOrder)
{
    struct Case {
        int direction, order, explicitCorner, corner;
    };
    const Case cases[] = {
        {0, 0, 0, 1}, {2, 0, 0, 0}, {1, 0, 0, 1}, {3, 0, 0, 1}, {1, 1, 0, 2}, {2, 1, 0, 3}, {1, 2, 0, 3},
        {3, 3, 0, 2}, {0, 2, 0, 0}, {0, 3, 0, 1}, {0, 1, 0, 1},
        // Bits 28-30 name the corner plus one and win over direction and order.
        {0, 3, 3, 2}, {2, 0, 4, 3}, {1, 1, 1, 0},
    };
    for (const Case& c : cases) {
        NumberingSettings s{uint32_t(c.direction) | uint32_t(c.order) << 8 | uint32_t(c.explicitCorner) << 28};
        EXPECT_EQ(s.referenceCorner(), c.corner) << "D " << c.direction << " O " << c.order << " E " << c.explicitCorner;
    }
}

TEST(ReadingOrder, KeysOfTheResetSettings)
{
    // Direction 0, order 3: corner (min x, max z); rows along x, read by descending z.
    const NumberingSettings s{0x50300};
    const ReadingKey k = makeReadingKey({1.234, -2.0, 3.0, 4.567}, 2, s, 9);
    EXPECT_EQ(k.floorIndex, 2);
    EXPECT_EQ(k.row, 123);
    EXPECT_EQ(k.inRow, -457);
    EXPECT_EQ(k.index, 9u);
    // Order 1 with direction 3: corner c2, in-row x negated, row z negated.
    const ReadingKey m = makeReadingKey({0.0, 0.0, 1.0, 2.0}, 0, NumberingSettings{0x103}, 0);
    EXPECT_EQ(m.inRow, -100);
    EXPECT_EQ(m.row, -200);
}

TEST(ReadingOrder, RowsAreBandsOfHalfAMetre)
{
    // 0.4 m apart: one row, read by the in-row key; 0.6 m apart: two rows.
    EXPECT_EQ(orderOf({key(0, 0, 50, 0), key(0, 40, 10, 1)}), (std::vector<size_t>{1, 0}));
    EXPECT_EQ(orderOf({key(0, 0, 50, 0), key(0, 60, 10, 1)}), (std::vector<size_t>{0, 1}));
    EXPECT_EQ(orderOf({key(0, 0, 50, 0), key(0, 50, 10, 1)}), (std::vector<size_t>{1, 0}));
    // The floor comes before everything else.
    EXPECT_EQ(orderOf({key(1, -500, -500, 0), key(0, 900, 900, 1)}), (std::vector<size_t>{1, 0}));
}

TEST(ReadingOrder, SameOrderWhateverTheInputOrder)
{
    // A tolerance comparison would call 0/40 and 40/80 the same row but 0/80 not: no strict weak
    // order, and the result would depend on the input order. Bands from the smallest key give
    // rows {0, 40} and {80}.
    std::vector<ReadingKey> keys = {key(0, 0, 30, 0), key(0, 40, 10, 1), key(0, 80, 0, 2)};
    std::sort(keys.begin(), keys.end(), [](auto& a, auto& b) { return a.index < b.index; });
    do {
        EXPECT_EQ(orderOf(keys), (std::vector<size_t>{1, 0, 2}));
    } while (std::next_permutation(keys.begin(), keys.end(), [](auto& a, auto& b) { return a.index < b.index; }));

    // Random chains of rows a little less than a band apart, many ties.
    std::mt19937 random(17);
    for (int round = 0; round < 50; ++round) {
        std::vector<ReadingKey> many;
        for (size_t i = 0; i < 60; ++i)
            many.push_back(key(int(random() % 3), int64_t(random() % 12) * 30, int64_t(random() % 5), i));
        const std::vector<size_t> expected = orderOf(many);
        for (int shuffle = 0; shuffle < 5; ++shuffle) {
            std::shuffle(many.begin(), many.end(), random);
            ASSERT_EQ(orderOf(many), expected);
        }
        // Every row spans at most one band: a key more than a band above its row's start is
        // never read before a key of that row.
        std::vector<ReadingKey> sorted = many;
        sortReadingOrder(sorted);
        for (size_t i = 1; i < sorted.size(); ++i)
            if (sorted[i].floorIndex == sorted[i - 1].floorIndex && sorted[i].row < sorted[i - 1].row) {
                EXPECT_LE(sorted[i - 1].row - sorted[i].row, kRowBand);
            }
    }
}

TEST(ReadingOrder, CoordinatesThatAreNoNumbersSortLast)
{
    const NumberingSettings s{0x50300};
    std::vector<ReadingKey> keys = {makeReadingKey({std::nan(""), 0, 1, 1}, 0, s, 0),
                                    makeReadingKey({5, 0, 6, 1}, 0, s, 1)};
    EXPECT_EQ(orderOf(keys), (std::vector<size_t>{1, 0}));
}

namespace {

struct Building {
    ObjectManager manager;
    std::map<const BaseObject*, NumberingRect> rects;

    Building(int floors = 1)
    {
        for (int i = 0; i < floors; ++i)
            manager.currentBuilding().addFloor(1);
        manager.numberingPlanRect = [this](const BaseObject& o, NumberingRect& r) {
            auto it = rects.find(&o);
            if (it == rects.end())
                return false;
            r = it->second;
            return true;
        };
    }
    FloorLayer& floor(int i) { return static_cast<FloorLayer&>(*manager.currentBuilding().floors[size_t(i)]); }
    std::shared_ptr<Column2> column(int floorIndex, double x, double z, int64_t number = -1, std::string name = {})
    {
        auto c = makeObject<Column2>();
        c->number = number;
        c->name = std::move(name);
        floor(floorIndex).addChild(c);
        rects[c.get()] = {x, z, x + 0.3, z + 0.3};
        return c;
    }
};

}  // namespace

TEST(AutoNumber, ResetSettingsReadRowsOfXByDescendingZ)
{
    Building b;
    // Row x = 0 (two columns 0.4 m apart in x still share it), then row x = 5.
    auto a = b.column(0, 0.0, 1.0);
    auto top = b.column(0, 0.4, 8.0);
    auto far = b.column(0, 5.0, 9.0);
    auto low = b.column(0, 5.1, -3.0);
    b.manager.autoNumber(Column2::kTypeFlag, 1, nullptr);
    EXPECT_EQ(top->number, 1);
    EXPECT_EQ(a->number, 2);
    EXPECT_EQ(far->number, 3);
    EXPECT_EQ(low->number, 4);
    EXPECT_TRUE(numberChanged(*a));
}

TEST(AutoNumber, CounterStartsAfterTheGroupsHighestNumber)
{
    struct Case {
        int64_t start;
        int64_t existing;
        std::string manualName;
        int64_t expected;
    };
    const Case cases[] = {
        {0, -1, "", 1}, {1, -1, "", 1}, {10, -1, "", 10},
        {1, 5, "", 6},      // numbered ones raise the counter
        {1, -1, "12", 1},   // a manual number keeps its name and raises nothing
        {1, 40, "A3", 1},   // neither does a name that is no number
    };
    for (const Case& c : cases) {
        Building b;
        auto other = b.column(0, 0, 0, c.existing, c.manualName);
        if (c.existing == -1 && c.manualName.empty())
            other->number = -5;  // leave the slot out of the count
        auto fresh = b.column(0, 3, 0);
        b.manager.autoNumber(Column2::kTypeFlag, c.start, nullptr);
        EXPECT_EQ(fresh->number, c.expected) << c.start << " " << c.existing << " " << c.manualName;
        if (!c.manualName.empty()) {
            EXPECT_EQ(other->number, c.existing);
            EXPECT_EQ(other->name, c.manualName);
        }
    }
}

TEST(AutoNumber, SkipsRemovedAndDisabledComponents)
{
    Building b;
    auto removed = b.column(0, 0, 0);
    removed->setRemoved(true, false, false);
    auto disabled = b.column(0, 1, 0);
    setNumberingEnabled(*disabled, false);
    auto live = b.column(0, 2, 0);
    b.manager.autoNumber(Column2::kTypeFlag, 1, nullptr);
    EXPECT_EQ(removed->number, -1);
    EXPECT_EQ(disabled->number, -1);
    EXPECT_EQ(live->number, 1);
    EXPECT_FALSE(numberChanged(*disabled));
}

TEST(AutoNumber, ScopeDecidesWhereNumbersStartAgain)
{
    for (uint32_t scope : {5u, 6u}) {
        Building b(2);
        b.manager.numberingOptions = 0x300 | scope << 16;
        auto upper = b.column(1, 0, 0);
        auto lower = b.column(0, 9, 0);
        b.manager.autoNumber(Column2::kTypeFlag, 1, nullptr);
        EXPECT_EQ(lower->number, 1) << scope;
        EXPECT_EQ(upper->number, scope == 6 ? 2 : 1) << scope;
    }
}

TEST(AutoNumber, IdenticalComponentsShareANumberWithinTheirGroup)
{
    Building b(2);
    b.manager.numberingOptions = 0x1050300;
    auto a = b.column(0, 0, 0);
    auto c = b.column(0, 1, 0);
    auto twin = b.column(0, 2, 0);
    auto above = b.column(1, 0, 0);
    setIdentityGroup(*a, 7);
    setIdentityGroup(*twin, 7);
    setIdentityGroup(*c, 8);
    setIdentityGroup(*above, 7);
    b.manager.autoNumber(Column2::kTypeFlag, 1, nullptr);
    EXPECT_EQ(a->number, 1);
    EXPECT_EQ(c->number, 2);
    EXPECT_EQ(twin->number, 1);
    // Another floor is another group with numbers of its own.
    EXPECT_EQ(above->number, 1);
}

TEST(AutoNumber, PanelsGoThroughTheirSlabRegions)
{
    Building b;
    auto region = makeObject<Plate>();
    b.floor(0).addChild(region);
    b.rects[region.get()] = {0, 0, 3, 3};
    std::vector<std::shared_ptr<subPlate>> panels;
    for (int i = 0; i < 3; ++i) {
        panels.push_back(makeObject<subPlate>());
        region->addChild(panels.back());
    }
    panels[1]->name = "A3";
    auto other = makeObject<Plate>();
    b.floor(0).addChild(other);
    b.rects[other.get()] = {8, 0, 9, 3};
    auto last = makeObject<subPlate>();
    other->addChild(last);
    b.manager.autoNumber(subPlate::kTypeFlag, 1, nullptr);
    EXPECT_EQ(panels[0]->number, 1);
    EXPECT_EQ(panels[1]->number, -1);
    EXPECT_EQ(panels[2]->number, 2);
    EXPECT_EQ(last->number, 3);

    // Cleared again: every panel number back to -1, flagged; one without a number untouched.
    setNumberChanged(*panels[0], false);
    setNumberChanged(*panels[1], false);
    b.manager.clearNumbers(subPlate::kTypeFlag, nullptr);
    for (const auto& p : {panels[0], panels[2], last})
        EXPECT_EQ(p->number, -1);
    EXPECT_TRUE(numberChanged(*panels[0]));
    EXPECT_FALSE(numberChanged(*panels[1]));
}

TEST(AutoNumber, TheFrameUpdateNumbersTwiceASecond)
{
    Building b;
    auto c = b.column(0, 0, 0);
    b.manager.update(0.2);
    EXPECT_EQ(c->number, 1);  // the first tick comes at once
    auto later = b.column(0, 1, 0);
    b.manager.update(0.2);
    EXPECT_EQ(later->number, -1);
    b.manager.update(0.4);
    EXPECT_EQ(later->number, 2);
}

TEST(AutoNumber, StairPartsByStairGroups)
{
    for (bool byGroups : {false, true}) {
        Building b(2);
        b.manager.numberingOptions = 0x50300 | (byGroups ? 0x2000000u : 0u);
        std::vector<std::shared_ptr<Stair>> stairs;
        std::vector<std::shared_ptr<subStairBase>> flights;
        for (int f = 0; f < 2; ++f) {
            stairs.push_back(makeObject<Stair>());
            b.floor(f).addChild(stairs.back());
            b.rects[stairs.back().get()] = {0, 0, 1, 1};
            flights.push_back(stairs.back()->createPart(1));
        }
        // One stairwell over both floors.
        b.manager.stairGroupsOf = [&](BuildingRecord&) {
            return std::vector<std::vector<BaseObject*>>{{stairs[0].get(), stairs[1].get()}};
        };
        b.manager.autoNumber(Stair::kPartTypeFlag, 1, nullptr);
        EXPECT_EQ(flights[0]->number, 1);
        EXPECT_EQ(flights[1]->number, byGroups ? 2 : 1);
        EXPECT_EQ(flights[0]->crossFloorNumbering, byGroups ? 1 : 0);
    }
}

TEST(AutoNumber, NothingNumberedDuringALoad)
{
    Building b;
    b.manager.loading = 1;
    auto c = b.column(0, 0, 0);
    b.manager.update(0.6);
    EXPECT_EQ(c->number, -1);
    b.manager.loading = 0;
    b.manager.update(0.6);
    EXPECT_EQ(c->number, 1);
}

TEST(AutoNumber, PanelsOfATurnedRegionAreReadBackwards)
{
    // Reset settings read along z by descending key: a region whose X axis runs along z numbers
    // its panels from the last child to the first.
    for (bool turned : {false, true}) {
        Building b;
        auto region = makeObject<Plate>();
        b.floor(0).addChild(region);
        if (turned)
            region->setOrientationAndNotify(VORN::Quaternion(VORN::Radian(VORN::Degree(90.0f)), VORN::Vector3::UNIT_Y));
        b.rects[region.get()] = {0, 0, 3, 3};
        std::vector<std::shared_ptr<subPlate>> panels;
        for (int i = 0; i < 3; ++i) {
            panels.push_back(makeObject<subPlate>());
            region->addChild(panels.back());
        }
        b.manager.autoNumber(subPlate::kTypeFlag, 1, nullptr);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(panels[size_t(i)]->number, turned ? 3 - i : i + 1) << turned << " " << i;
    }
}
