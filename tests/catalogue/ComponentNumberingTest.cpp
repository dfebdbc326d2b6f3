/*
 * Fills a ComponentNumbering store with hand-made IDData records, groups the ones that match, and
 * reads back the numbers written into fake components. The expected numbers carry a key or a
 * running group number above bit 16 and a suffix in the low 16 bits, which formatPanelCode turns
 * into text. The store refers to components by raw pointer, so each test keeps them at fixed
 * addresses while the store is used. Two tests check the production grouping and sorting against
 * slower reference versions on random data. The last fake supplies members floor by floor through
 * a source that is installed globally and has to be removed again.
 */
#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "catalogue/ComponentNumbering.h"
#include "catalogue/PropertyLibrary.h"

using namespace zel;

namespace {

// Both constructor arguments have defaults so that a vector of these can be built by size alone.
// The number starts at -1, the same value a refused panel receives, so tests that expect a refusal
// set another number first.
struct FakeComponent : NumberedComponent {
    explicit FakeComponent(std::string n = {}, int area = -1) : name(std::move(n)), area(area) {}
    int64_t componentNumber() const override { return number; }
    void setComponentNumber(int64_t value) override { number = value; }
    std::string qualifiedName() const override { return name; }
    int numberingAreaIndex() const override { return area; }
    int64_t number = -1;
    std::string name;
    int area = -1;
};

// Shifts a length by 32000 so that small negative values stay positive when stored unsigned: 3900
// becomes 35900 and -200 becomes 31800.
uint32_t mm(int millimetres)
{
    return static_cast<uint32_t>(millimetres + 32000);
}

// A panel as its maker describes it; the reversed view swaps the two plan extents when given.
IDData panel(int twoWay, int type, int precast, int topping, int span, int width, int barCode,
             bool reversedDiffers = false)
{
    IDData placed;
    placed.kind = static_cast<uint8_t>(twoWay);
    // The same bit is later passed to numberComponentsOfType to select the panel numbering with
    // its digit key.
    placed.typeFlag = 0x100000;
    placed.lists[0] = {mm(span), mm(width)};
    placed.lists[16] = {mm(precast), mm(topping)};
    placed.lists[18] = {static_cast<uint32_t>(type), static_cast<uint32_t>(barCode)};
    placed.lists[17] = {0};
    // Copied only after every list is filled, so the two views differ in nothing but the extents
    // and the 0 or 180 in list 17.
    IDData reversed = placed;
    if (reversedDiffers) {
        reversed.lists[0] = {mm(width), mm(span)};
        reversed.lists[17] = {180};
    }
    IDData merged;
    // When the views do not differ, the record is merged from two equal halves, and turning it
    // changes nothing.
    mergeIDData(merged, placed, reversed);
    return merged;
}

// A record whose only content is one raw value in list 1, without the 32000 shift. List n is
// selected by bit n of the flags, so 0x2 compares exactly this value.
IDData oneValue(int value)
{
    IDData placed;
    placed.lists[1] = {static_cast<uint32_t>(value)};
    IDData merged;
    mergeIDData(merged, placed, placed);
    return merged;
}

}  // namespace

TEST(ComponentNumbering, WorkedExamples)
{
    struct Case {
        uint64_t number;
        bool lineBreak;
        const char* text;
    };
    // The decimal digits of the key are the fields: 2|1|6|7|39|24|42 is two-way, type 1, 6 cm
    // precast, 7 cm topping, 39 dm span, 24 dm width, bar code 42. The shift leaves the low 16
    // bits for the suffix, where 0 prints no letter and 2 prints "b".
    const uint64_t twoWay = 2167392442ull << 16;
    // A leading 1 gives the DBD form, which leaves out the type digit: 1|1|6|7|33|20|02 prints as
    // "DBD67-3320-02".
    const uint64_t oneWay = 1167332002ull << 16;
    for (const Case& c : {Case{twoWay, false, "DBS1-67-3924-42"}, Case{twoWay | 2, false, "DBS1-67-3924-42b"},
                          Case{twoWay, true, "DBS1-67-\\P3924-42"}, Case{oneWay, false, "DBD67-3320-02"},
                          Case{999999999ull << 16, false, "DBS9-99-9999-99"}}) {
        EXPECT_EQ(formatPanelCode(c.number, c.lineBreak), c.text);
    }
    struct Letters {
        int64_t n;
        const char* text;
    };
    // The alphabet has 24 letters because l and o are left out, so 10 is "k" and 11 is "m". The
    // lowest place is written first: 25 is 1 + 1 * 24 and gives "bb", 48 is 0 + 2 * 24 and gives
    // "ac". A negative value gives an empty text.
    for (const Letters& l : {Letters{0, "a"}, Letters{10, "k"}, Letters{11, "m"}, Letters{13, "p"}, Letters{23, "z"},
                             Letters{24, "ab"}, Letters{25, "bb"}, Letters{48, "ac"}, Letters{-1, ""}}) {
        EXPECT_EQ(letterSuffix(l.n), l.text) << l.n;
    }

    // The key of a two-way panel of type 1, 60 + 70 mm, 3900 x 2400 mm, bar code 42.
    ComponentNumbering store;
    FakeComponent c;
    store.addComponent(panel(1, 1, 60, 70, 3900, 2400, 42), &c, 0);
    EXPECT_EQ(panelKey(store, store.records[0]), 2167392442ull);
    // The lengths come back in millimetres, with the shift of 32000 taken off again.
    EXPECT_EQ(store.spanAndWidth(store.records[0]), (std::array<int, 2>{3900, 2400}));
    EXPECT_EQ(store.layerThicknesses(store.records[0]), (std::array<int, 2>{60, 70}));
}

// Each key field has a fixed count of decimal digits. A value too wide for its field would carry
// into its neighbour and yield the key of a different panel, so the whole key is refused instead.
TEST(ComponentNumbering, KeyFieldsThatDoNotFitAreRefusedNotShifted)
{
    struct Case {
        const char* label;
        IDData data;
    };
    const Case cases[] = {
        {"precast 100 mm is two digits of cm", panel(1, 1, 100, 70, 3900, 2400, 42)},
        {"span of 10 m is three digits of dm", panel(1, 1, 60, 70, 10000, 2400, 42)},
        {"bar code 100", panel(1, 1, 60, 70, 3900, 2400, 100)},
        {"panel type 12", panel(1, 12, 60, 70, 3900, 2400, 42)},
        {"negative width", panel(1, 1, 60, 70, 3900, -200, 42)},
    };
    for (const Case& c : cases) {
        ComponentNumbering store;
        FakeComponent component;
        // A number other than -1, so that the check below proves the refused panel was reset and
        // not merely skipped.
        component.number = 77;
        store.addComponent(c.data, &component, 0);
        EXPECT_FALSE(panelKey(store, store.records[0])) << c.label;
        const NumberingResult result = numberComponentsOfType(store, 0x100000, 0, kNumberAllLists, ~0ull);
        ASSERT_EQ(result.unkeyedPanels.size(), 1u) << c.label;
        EXPECT_EQ(component.number, -1) << c.label;
    }
    // The widest values that fit.
    ComponentNumbering store;
    FakeComponent component;
    // Lengths are cut down to whole units, not rounded: 99 mm counts as 9 cm and 9999 mm as 99 dm.
    // Rounding up would give 10 and 100, which no longer fit.
    store.addComponent(panel(1, 9, 99, 99, 9999, 9999, 99), &component, 0);
    EXPECT_EQ(panelKey(store, store.records[0]), 2999999999ull);
}

TEST(ComponentNumbering, GroupingAgainstTheSeed)
{
    ComponentNumbering store;
    std::vector<FakeComponent> components(3);
    store.addComponent(oneValue(100), &components[0], 0);
    store.addComponent(oneValue(103), &components[1], 0);
    store.addComponent(oneValue(106), &components[2], 0);
    // With tolerance 3, 103 joins the seed 100. 106 is only 3 away from 103 but 6 away from the
    // seed, so it opens a group of its own; closeness does not chain.
    EXPECT_EQ(groupIdenticalComponents(store, 0x2, ~0ull, 3), (ComponentGroups{{0, 1}, {2}}));
    // No list bits: everything is one group.
    EXPECT_EQ(groupIdenticalComponents(store, 0, ~0ull, 0), (ComponentGroups{{0, 1, 2}}));
    // Tolerance clamped: -5 acts as 0, 5000 as 1000.
    EXPECT_EQ(groupIdenticalComponents(store, 0x2, ~0ull, -5).size(), 3u);
    // The largest difference from the seed is 6, well inside the clamped tolerance of 1000.
    EXPECT_EQ(groupIdenticalComponents(store, 0x2, ~0ull, 5000).size(), 1u);
    // The direct test takes the tolerance unchanged.
    EXPECT_FALSE(recordsIdentical(store, store.records[0], store.records[1], 0x2, -5));

    // Other kinds than panels have no digit key here. Their groups are numbered 1, 2 and so on in
    // group order, shifted up by 16 bits.
    numberComponentsOfType(store, 0x200, 3, 0x2, ~0ull);
    EXPECT_EQ(components[0].number, 1 << 16);
    EXPECT_EQ(components[1].number, 1 << 16);
    EXPECT_EQ(components[2].number, 2 << 16);
}

// Bit f of the mask selects floor f. Both records hold the same data, so without the mask b would
// get the number of a; being on floor 2, it must keep its 99.
TEST(ComponentNumbering, FloorMaskLeavesOtherFloorsAlone)
{
    ComponentNumbering store;
    FakeComponent a, b;
    b.number = 99;
    store.addComponent(oneValue(1), &a, 1);
    store.addComponent(oneValue(1), &b, 2);
    numberComponentsOfType(store, 0x2000, 0, kNumberAllLists, 1ull << 1);
    EXPECT_EQ(a.number, 1 << 16);
    EXPECT_EQ(b.number, 99);
}

TEST(ComponentNumbering, TurnedPanelMatchesOnlyWithTheReversedFlag)
{
    ComponentNumbering store;
    FakeComponent a, b;
    // This panel is 3900 x 2400 as placed and 2400 x 3900 reversed; the next one has the two views
    // the other way round. Only the comparison of one panel's placed view with the other's
    // reversed view can match them.
    store.addComponent(panel(1, 1, 60, 70, 3900, 2400, 42, true), &a, 0);
    store.addComponent(panel(1, 1, 60, 70, 2400, 3900, 42, true), &b, 0);
    EXPECT_FALSE(recordsIdentical(store, store.records[0], store.records[1], 0x1, 0));
    EXPECT_TRUE(recordsIdentical(store, store.records[0], store.records[1], 0x1 | kNumberReversedMatches, 0));
    // Name mode compares only the qualified names.
    a.name = b.name = "YB1";
    EXPECT_TRUE(recordsIdentical(store, store.records[0], store.records[1], kNumberNameMode | 0x1, 0));
    // With 0x400000 added, equal names no longer suffice and the differing extents in list 0
    // decide.
    EXPECT_FALSE(recordsIdentical(store, store.records[0], store.records[1], kNumberNameMode | 0x400000 | 0x1, 0));

    IDData p = panel(1, 1, 60, 70, 3900, 2400, 42, true);
    IDData q = panel(1, 1, 60, 70, 2400, 3900, 42, true);
    // The same rule asked of IDData directly, without a store or components.
    EXPECT_TRUE(p.matches(q, 0x1 | kNumberReversedMatches, 0));
    EXPECT_FALSE(p.matches(q, 0x1, 0));
}

// List 1 takes part in the grouping but not in the key, so panels that differ only there collide
// on the key and need the suffix to tell them apart.
TEST(ComponentNumbering, PanelGroupsSharingAKeyTakeLetters)
{
    ComponentNumbering store;
    std::vector<FakeComponent> components(5);
    // Same key (the outline list 1 differs), three groups; and a panel of its own key.
    for (int i = 0; i < 4; ++i) {
        IDData data = panel(1, 1, 60, 70, 3900, 2400, 42);
        // The values run 0, 1, 2, 0, so the first and the last panel are identical and must share
        // one number.
        data.lists[1] = {static_cast<uint32_t>(i == 3 ? 0 : i)};
        store.addComponent(data, &components[static_cast<size_t>(i)], 0);
    }
    store.addComponent(panel(0, 1, 60, 70, 3300, 2000, 2), &components[4], 0);
    numberComponentsOfType(store, 0x100000, 0, kNumberAllLists, ~0ull);
    // When several groups share a key, the suffixes count from 1, which prints as "a". The single
    // group of the other key below keeps suffix 0 and prints no letter.
    EXPECT_EQ(formatPanelCode(static_cast<uint64_t>(components[0].number), false), "DBS1-67-3924-42a");
    EXPECT_EQ(formatPanelCode(static_cast<uint64_t>(components[1].number), false), "DBS1-67-3924-42b");
    EXPECT_EQ(formatPanelCode(static_cast<uint64_t>(components[2].number), false), "DBS1-67-3924-42c");
    EXPECT_EQ(components[3].number, components[0].number);
    EXPECT_EQ(formatPanelCode(static_cast<uint64_t>(components[4].number), false), "DBD67-3320-02");
}

// Panels already numbered keep their numbers. A new panel takes the number of an old one it
// matches, otherwise the key with the next suffix after the highest in use.
TEST(ComponentNumbering, NewPanelsJoinAMatchOrTakeTheNextSuffix)
{
    const uint64_t key = 2167392442ull;
    FakeComponent old1("a"), old2("b"), match("c"), other("d"), twin("e");
    // Suffixes 1 and 2 are taken for this key, so the first new number can only be suffix 3.
    old1.number = static_cast<int64_t>((key << 16) | 1);
    old2.number = static_cast<int64_t>((key << 16) | 2);
    IDData first = panel(1, 1, 60, 70, 3900, 2400, 42);
    first.lists[1] = {1};
    IDData second = panel(1, 1, 60, 70, 3900, 2400, 42);
    second.lists[1] = {2};
    IDData third = panel(1, 1, 60, 70, 3900, 2400, 42);
    third.lists[1] = {3};
    // Every call makes a separate copy, so matches have to come from the contents and not from a
    // shared pointer.
    auto shared = [](const IDData& d) { return std::make_shared<IDData>(d); };

    ComponentNumbering store;
    numberNewPanels(store, {{shared(second), &match, 0}, {shared(third), &other, 0}, {shared(third), &twin, 0}},
                    {{shared(first), &old1, 0}, {shared(second), &old2, 0}}, kNumberAllLists);
    EXPECT_EQ(match.number, old2.number);
    // New panels are not compared with each other: the two new identical ones differ.
    EXPECT_EQ(other.number, static_cast<int64_t>((key << 16) | 3));
    EXPECT_EQ(twin.number, static_cast<int64_t>((key << 16) | 4));
}

TEST(ComponentNumbering, PanelGroupOrder)
{
    ComponentNumbering store;
    FakeComponent a("KB10", 0), b("KB2", 0), c("KB1", -1), d("KB1", 0);
    store.addComponent(oneValue(1), &a, 2);
    store.addComponent(oneValue(2), &b, 2);
    store.addComponent(oneValue(3), &c, 2);
    store.addComponent(oneValue(4), &d, 1);
    // The order is floor, then area, then natural name. Record 3 leads because it is on floor 1,
    // record 2 follows because area -1 precedes 0, and in the first group KB2 comes before KB10,
    // which turns {0, 1} into {1, 0}.
    ComponentGroups groups = {{0, 1}, {2}, {3}};
    sortPanelGroups(store, groups);
    EXPECT_EQ(groups, (ComponentGroups{{3}, {2}, {1, 0}}));
}

// The panel group order as it was computed before: area and name asked for at every comparison.
static void sortPanelGroupsAskingEveryTime(const ComponentNumbering& store, ComponentGroups& groups)
{
    // A record without a component counts as area -1 with an empty name, so it still has a defined
    // place in the order.
    auto less = [&store](uint32_t a, uint32_t b) {
        const ComponentRecord& ra = store.records[a];
        const ComponentRecord& rb = store.records[b];
        if (ra.floorId != rb.floorId)
            return ra.floorId < rb.floorId;
        const int areaA = ra.component ? ra.component->numberingAreaIndex() : -1;
        const int areaB = rb.component ? rb.component->numberingAreaIndex() : -1;
        if (areaA != areaB)
            return areaA < areaB;
        const std::string nameA = ra.component ? ra.component->qualifiedName() : std::string();
        const std::string nameB = rb.component ? rb.component->qualifiedName() : std::string();
        return naturalNameLess(nameA, nameB);
    };
    // Members are sorted first because the groups are then compared by their front member alone.
    for (auto& group : groups)
        std::sort(group.begin(), group.end(), less);
    std::sort(groups.begin(), groups.end(), [&](const auto& a, const auto& b) {
        // Empty groups go last. Two empty ones are equivalent, so neither is less than the other,
        // as std::sort demands; this test also keeps front() from being called on an empty group.
        if (a.empty() || b.empty())
            return !a.empty() && b.empty();
        return less(a.front(), b.front());
    });
}

// Random panels of a few floors, areas and names (many equal, so that ties keep std::sort's own
// order, some records without a component), in random groups, some empty: the same order.
TEST(ComponentNumbering, PanelGroupOrderEqualsAskingEveryComparison)
{
    // A fixed seed, so a failing trial can be repeated.
    std::mt19937 random(680);
    const char* const stems[] = {"DB", "KB", "YB", "叠合板"};
    for (int trial = 0; trial < 200; ++trial) {
        const int count = 1 + int(random() % 120);
        // The store keeps raw pointers while this vector grows. Holding each component through a
        // unique_ptr keeps its address the same when the vector reallocates.
        std::vector<std::unique_ptr<FakeComponent>> components;
        ComponentNumbering store;
        for (int i = 0; i < count; ++i) {
            components.push_back(std::make_unique<FakeComponent>(
                std::string(stems[random() % 4]) + std::to_string(random() % 12), int(random() % 3) - 1));
            store.addComponent(oneValue(int(random() % 5)), random() % 15 == 0 ? nullptr : components.back().get(),
                               int32_t(random() % 3));
        }
        ComponentGroups groups(1 + random() % 30);
        for (uint32_t r = 0; r < store.records.size(); ++r)
            groups[random() % groups.size()].push_back(r);
        // Both sorts have to start from the same arrangement: std::sort is not stable, so the
        // final order of tied records depends on the input order as well as on the comparison.
        ComponentGroups expected = groups;
        sortPanelGroupsAskingEveryTime(store, expected);
        sortPanelGroups(store, groups);
        ASSERT_EQ(groups, expected) << "trial " << trial;
    }
}

namespace {

// Two floors: floor 1 holds two identical columns, floor 2 one other column and a beam.
class FakeMembers : public NumberingMemberSource {
public:
    std::vector<int32_t> floorIds() override { return {1, 2}; }
    std::vector<NumberingMember> members(int32_t floorId, uint32_t typeFlag, bool) override
    {
        std::vector<NumberingMember> out;
        auto add = [&](int value) {
            // The name comes from the running count over all calls, so each component made by one
            // source has its own name: "C0", "C1" and so on.
            auto component = std::make_shared<FakeComponent>("C" + std::to_string(made.size()));
            made.push_back(component);
            out.push_back({std::make_shared<IDData>(oneValue(value)), component});
        };
        if (typeFlag == 0x2000 && floorId == 1) {
            add(5);
            add(5);
        }
        if (typeFlag == 0x2000 && floorId == 2)
            add(6);
        if (typeFlag == 0x200 && floorId == 2)
            add(1);
        // Any other combination of kind and floor yields an empty list, which the test uses to
        // show that collecting nothing empties the store.
        return out;
    }
    // Keeps the components alive and in order of creation, so the test can read the numbers given
    // to them. It grows with each collection and is not reset.
    std::vector<std::shared_ptr<FakeComponent>> made;
};

}  // namespace

TEST(ComponentNumbering, CollectsTheKindFromEveryFloor)
{
    auto members = std::make_shared<FakeMembers>();
    // The source is global, so it is removed again below; otherwise later tests would collect from
    // these members.
    setNumberingMemberSource(members);
    ComponentNumbering store;
    store.collectAllFloors(0x2000, false);
    ASSERT_EQ(store.records.size(), 3u);
    EXPECT_EQ(store.records[2].floorId, 2);
    numberComponentsOfType(store, 0x2000, 0, kNumberAllLists, ~0ull);
    // The two columns of value 5 form group 1. The column of value 6 on the other floor forms
    // group 2, as the tolerance is 0.
    EXPECT_EQ(members->made[0]->number, 1 << 16);
    EXPECT_EQ(members->made[1]->number, 1 << 16);
    EXPECT_EQ(members->made[2]->number, 2 << 16);

    // Collecting replaces the records: one beam remains, not the three columns plus a beam.
    store.collectComponents({2}, 0x200, false);
    EXPECT_EQ(store.records.size(), 1u);
    store.collectAllFloors(0x40, false);  // no such member kind
    EXPECT_TRUE(store.records.empty());
    // Without a source, collecting still clears what the store held before.
    setNumberingMemberSource(nullptr);
    store.collectAllFloors(0x2000, false);
    EXPECT_TRUE(store.records.empty());
}

// The indexed grouping gives the pairwise groups, in the same order, over random panels with
// close and turned extents, other layer thicknesses, some without extents, on several floors, for each way of comparing.
TEST(ComponentNumbering, IndexedGroupingGivesThePairwiseGroups)
{
    std::mt19937 rng(82);
    ComponentNumbering store;
    // Sized once and never grown, because the store holds pointers to the elements.
    std::vector<FakeComponent> components(600);
    for (size_t i = 0; i < components.size(); ++i) {
        // Spans fall between 2000 and 2017 and widths are 1200, 1202, 1204 or 1206. Differences
        // that small lie on both sides of the tolerances 2, 3 and 5 used below, where an index
        // could miss a neighbour.
        const int span = 2000 + int(rng() % 6) * 3 + int(rng() % 3);
        const int width = 1200 + int(rng() % 4) * 2;
        const int twoWay = int(rng() % 2), type = 1 + int(rng() % 2), barCode = int(rng() % 3);
        // Turning is limited to panels whose views differ, since the others have no second
        // orientation to match with.
        const bool reversedDiffers = rng() % 2 == 0;
        // Some panels turned a half turn (their extents the other way round), some with another
        // layer thickness.
        const bool turned = reversedDiffers && rng() % 3 == 0;
        const int precast = rng() % 5 == 0 ? 70 : 60, topping = rng() % 5 == 0 ? 80 : 70;
        IDData data = panel(twoWay, type, precast, topping, turned ? width : span, turned ? span : width, barCode,
                            reversedDiffers);
        if (rng() % 17 == 0)
            data.lists[0].clear();
        store.addComponent(data, &components[i], int32_t(rng() % 4));
    }
    struct Case {
        uint32_t flags;
        uint64_t floors;
        int tolerance;
    };
    // The floor masks 0x5, 0x2 and 0x3 select floors 0 and 2, floor 1, and floors 0 and 1 of the
    // four in use.
    const Case cases[] = {
        {kNumberAllLists, ~uint64_t(0), 0},
        {kNumberAllLists | kNumberReversedMatches, ~uint64_t(0), 0},
        {kNumberAllLists | kNumberReversedMatches, ~uint64_t(0), 3},
        {0x13357 | kNumberReversedMatches, 0x5, 2},
        {0x1, ~uint64_t(0), 1000},
        {0x1 | kNumberReversedMatches, 0x2, 5},
        {0x10000, ~uint64_t(0), 0},
        // Lists apart from one another (not one run of the store), and first values alone.
        {0x1 | 0x4 | 0x10000 | kNumberReversedMatches, ~uint64_t(0), 0},
        {0x1 | 0x10000 | 0x20000 | 0x200000 | kNumberReversedMatches, ~uint64_t(0), 2},
        {0x1 | 0x200000, 0x3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.flags) + " " + std::to_string(c.tolerance));
        // The plain comparison of pairs serves as the reference; the indexed result must agree in
        // members and in order, not just in the number of groups.
        const ComponentGroups pairwise = groupIdenticalComponentsPairwise(store, c.flags, c.floors, c.tolerance);
        const ComponentGroups indexed = groupIdenticalComponents(store, c.flags, c.floors, c.tolerance);
        EXPECT_EQ(indexed, pairwise);
        // With all floors selected, this shows that some panels did match. If every panel stood
        // alone, the equality above would prove little.
        EXPECT_LT(pairwise.size(), components.size());
    }
}
