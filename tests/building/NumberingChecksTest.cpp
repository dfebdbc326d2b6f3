/*
 * Checks the two searches run over numbered components: gaps in their numbers and names used more
 * than once. Floors are built by hand and passed in with a settings word, whose scope part decides
 * whether numbers run on across floors, restart on each floor or are split by area. Number -2
 * stands for a component whose name is not a number; it takes no part in the gap search but still
 * counts as a name. The last test runs the same searches through a source object that supplies
 * settings and floors for a type flag.
 */
#include <gtest/gtest.h>

#include "building/NumberingChecks.h"

using namespace zel;

namespace {

using Numbers = std::vector<int64_t>;
using Names = std::vector<std::string>;

// Each number doubles as its own group and yields the name "N" plus the number, so a repeated
// number is also a repeated name in the same group. The -1 and the empty text mean no numbering
// area.
NumberingCheckFloor floorOf(int32_t start, std::initializer_list<int64_t> numbers, int32_t storeys = 1)
{
    NumberingCheckFloor floor;
    floor.startFloorNumber = start;
    floor.storeyCount = storeys;
    for (int64_t n : numbers)
        floor.items.push_back({n, "N" + std::to_string(n), n, -1, ""});
    return floor;
}

uint32_t scope(uint32_t s)
{
    return s << kNumberingScopeShift;
}

}  // namespace

TEST(NumberingChecks, GapNeighbours)
{
    // The result holds the numbers on both sides of each gap, sorted and without repeats: 9, 1, 9,
    // 3 sorts to 1, 3, 9, 9, and 3 borders two gaps but appears once. The last case spans a
    // distance too large for int64_t and must still count as a gap.
    struct Case {
        Numbers in;
        Numbers out;
    };
    for (Case c : {Case{{1, 2, 3, 5, 6, 9}, {3, 5, 6, 9}}, Case{{1, 2, 2, 3}, {}}, Case{{5}, {}},
                   Case{{9, 1, 9, 3}, {1, 3, 9}}, Case{{INT64_MIN, INT64_MAX}, {INT64_MIN, INT64_MAX}}}) {
        // A copy, since gapNeighbours sorts the vector it is given.
        Numbers input = c.in;
        EXPECT_EQ(gapNeighbours(input), c.out);
        EXPECT_TRUE(std::is_sorted(input.begin(), input.end()) || input.size() < 2);
    }
}

TEST(NumberingChecks, EffectiveNumber)
{
    // A name, when present, decides over the stored number. Twenty nines don't fit int64_t and
    // give -2 like any other text; only an empty name lets the stored number through, -1 included.
    EXPECT_EQ(effectiveNumber("12", 5), 12);
    EXPECT_EQ(effectiveNumber("KL1", 5), -2);
    EXPECT_EQ(effectiveNumber("0", 5), -2);
    EXPECT_EQ(effectiveNumber("99999999999999999999", 5), -2);
    EXPECT_EQ(effectiveNumber("", 7), 7);
    EXPECT_EQ(effectiveNumber("", -1), -1);
}

TEST(NumberingChecks, GapsByScope)
{
    // Scope 6 runs on from floor to floor.
    EXPECT_TRUE(findNumberGaps({floorOf(1, {1, 2, 3, 4}), floorOf(2, {5, 6, 7, 8})}, scope(6), 0x2000).empty());
    // The gap lies between the floors, 4 on the first and 6 on the second, and is reported under
    // the floor where counting resumes.
    EXPECT_EQ(findNumberGaps({floorOf(1, {1, 2, 3, 4}), floorOf(2, {6, 7, 8})}, scope(6), 0x2000),
              (NumberGapReport{{"2F", {4, 6}}}));
    // The first floor must start at 1; one numbered component alone has no gap.
    EXPECT_EQ(findNumberGaps({floorOf(1, {2, 3})}, scope(6), 0x2000), (NumberGapReport{{"1F", {0, 2}}}));
    EXPECT_TRUE(findNumberGaps({floorOf(1, {1})}, scope(6), 0x2000).empty());
    EXPECT_TRUE(findNumberGaps({floorOf(1, {7})}, scope(5), 0x2000).empty());
    // Scope 5: each floor on its own; a layer of three storeys from 3 is "3-5".
    EXPECT_EQ(findNumberGaps({floorOf(1, {1, 2}), floorOf(3, {1, 2, 4}, 3)}, scope(5), 0x200),
              (NumberGapReport{{"3-5F", {2, 4}}}));
    // A named component (-2) takes no part.
    EXPECT_TRUE(findNumberGaps({floorOf(1, {1, -2, 2})}, scope(5), 0x200).empty());
    // Other scopes report nothing.
    EXPECT_TRUE(findNumberGaps({floorOf(1, {1, 5})}, scope(3), 0x200).empty());
}

TEST(NumberingChecks, GapsByNumberingArea)
{
    NumberingCheckFloor floor = floorOf(2, {});
    floor.kindPrefix = "";
    floor.secondKindPrefix = "YB";
    // Area A区 holds 1 and 3, and the components without an area hold 1, 2 and 5, labelled by the
    // second prefix. B区 has only -1 and -2, so it reports nothing.
    floor.items = {{1, "a", 1, 0, "A区"}, {3, "b", 3, 0, "A区"}, {1, "c", 1, -1, ""}, {2, "d", 2, -1, ""},
                   {5, "e", 5, -1, ""}, {-1, "f", -1, 1, "B区"}, {-2, "g", -1, 1, "B区"}};
    const NumberGapReport expected = {{"2F/A区", {1, 3}}, {"2F/YB", {2, 5}}};
    EXPECT_EQ(findNumberGaps({floor}, scope(4), 0x8000), expected);
    // Stair flights per numbering area, whatever the scope; other kinds follow the scope.
    EXPECT_EQ(findNumberGaps({floor}, kNumberingStairsPerArea | scope(5), 0x400), expected);
    // Under scope 5 the areas merge into 1, 1, 2, 3, 5, which leaves the single gap from 3 to 5.
    EXPECT_EQ(findNumberGaps({floor}, kNumberingStairsPerArea | scope(5), 0x200),
              (NumberGapReport{{"2F", {3, 5}}}));
}

TEST(NumberingChecks, DuplicateNames)
{
    auto floorWithGroups = [](std::initializer_list<int64_t> groups) {
        NumberingCheckFloor floor;
        for (int64_t g : groups)
            floor.items.push_back({-2, "1F/YB1", g, -1, ""});
        floor.items.push_back({-2, "1F/YB2", 1, -1, ""});
        return floor;
    };
    // With this setting a name may repeat inside one group, so 7, 7 passes, but the 8 brings in a
    // second group and the name is reported once. Without it any repeat counts.
    EXPECT_EQ(findDuplicateNames({floorWithGroups({7, 7, 8})}, kNumberingSameGroupMayShareName), (Names{"1F/YB1"}));
    EXPECT_TRUE(findDuplicateNames({floorWithGroups({7, 7})}, kNumberingSameGroupMayShareName).empty());
    EXPECT_EQ(findDuplicateNames({floorWithGroups({7, 7, 8})}, 0), (Names{"1F/YB1"}));
    EXPECT_EQ(findDuplicateNames({floorWithGroups({7, 7})}, 0), (Names{"1F/YB1"}));
    // Across floors too, and a named component counts under its name.
    EXPECT_EQ(findDuplicateNames({floorWithGroups({1}), floorWithGroups({2})}, 0), (Names{"1F/YB1", "1F/YB2"}));
}

namespace {

class FakeCheckSource : public NumberingCheckSource {
public:
    uint32_t numberingSettings() override { return scope(5); }
    std::vector<NumberingCheckFloor> floors(uint32_t typeFlag) override
    {
        // Records each request, so the test can tell which kinds were looked up at all.
        asked.push_back(typeFlag);
        return {floorOf(1, {1, 3}), floorOf(2, {1, 1})};
    }
    std::vector<uint32_t> asked;
};

}  // namespace

TEST(NumberingChecks, ChecksOverTheObjectManagersFloors)
{
    FakeCheckSource source;
    EXPECT_EQ(findNumberGaps(source, 0x2000), (NumberGapReport{{"1F", {1, 3}}}));
    EXPECT_EQ(findDuplicateNames(source, 0x100000), (Names{"N1"}));
    // Flag 0x40 gives empty results without asking the source for floors, which is why the list
    // below holds just the two earlier requests.
    EXPECT_TRUE(findNumberGaps(source, 0x40).empty());
    EXPECT_TRUE(findDuplicateNames(source, 0x40).empty());
    EXPECT_EQ(source.asked, (std::vector<uint32_t>{0x2000, 0x100000}));
}
