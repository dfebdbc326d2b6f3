#include "rebar/TieGrid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <set>
#include <string>

#include "rebar/AnchorPlate.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/RebarKinds.h"
#include "TieApplyReference.h"
#include "TieBoxesReference.h"
#include "TieGridRowsReference.h"

using namespace zel;
using VORN::Vector3;

namespace {

std::shared_ptr<RebarData> straightBarBetween(const Vector3& a, const Vector3& b, float radius = 0.005f)
{
    auto bar = std::make_shared<RebarData>();
    bar->assignRadius(radius);
    SingleLine line;
    line.vertices.emplace_back(a);
    line.vertices.emplace_back(b);
    bar->editShape().lines.push_back(line);
    return bar;
}

// A grid of `rows` bars along X (first layer, z = 0) at y = 0.2 i and `columns` bars along Y
// (second layer, z = upper) at x = 0.2 j, ties going to one group.
struct Grid {
    std::shared_ptr<RebarBatch> group = std::make_shared<RebarBatch>();
    TieGridLayout layout = barSpecDefaults();
    std::vector<std::shared_ptr<RebarData>> keep;

    Grid(int rows, int columns, float upper = 0.03f)
    {
        std::vector<std::shared_ptr<RebarData>> a, b;
        for (int i = 0; i < rows; ++i)
            a.push_back(straightBarBetween(Vector3(-0.1f, 0.2f * i, 0), Vector3(0.2f * columns, 0.2f * i, 0)));
        for (int j = 0; j < columns; ++j)
            b.push_back(straightBarBetween(Vector3(0.2f * j, -0.1f, upper), Vector3(0.2f * j, 0.2f * rows, upper)));
        appendBarBoxes(layout, a, group.get(), 0.003f, 1, false);
        appendBarBoxes(layout, b, group.get(), 0.003f, 1, true);
        keep = a;
        keep.insert(keep.end(), b.begin(), b.end());
    }
    // Crossings tied, as (row, column).
    std::set<std::pair<int, int>> tied() const
    {
        std::set<std::pair<int, int>> out;
        for (const auto& [g, ties] : layout.ties)
            for (const auto& t : ties)
                out.insert({int(std::lround(t.start.y / 0.2f)), int(std::lround(t.start.x / 0.2f))});
        return out;
    }
    size_t liveBars() const
    {
        size_t n = 0;
        for (const auto& bar : group->rebars) n += bar->removed ? 0 : 1;
        return n;
    }
};

std::set<std::pair<int, int>> cross(const std::vector<int>& rows, const std::vector<int>& columns)
{
    std::set<std::pair<int, int>> out;
    for (int r : rows)
        for (int c : columns) out.insert({r, c});
    return out;
}

}  // namespace

TEST(TieGrid, DefaultsOfTheLayout)
{
    const TieGridLayout l = barSpecDefaults();
    EXPECT_EQ(l.defaultTurn, 4);
    EXPECT_EQ(l.axisU, 0);
    EXPECT_EQ(l.axisV, 1);
    EXPECT_EQ(l.normalAxis, 2);
    EXPECT_EQ(l.endFlagsA, 3);
    EXPECT_FLOAT_EQ(l.spacingTolerance, 0.015f);
    EXPECT_EQ(l.rowPeriod, 2);
    EXPECT_EQ(l.columnPeriod, 2);
    EXPECT_EQ(l.outputMode, 4);
    EXPECT_FALSE(l.mergeRowsA);
}

TEST(TieGrid, BoxesOfBarsHoopsAndSlopingRuns)
{
    TieGridLayout l = barSpecDefaults();
    auto along = straightBarBetween(Vector3(0, 0, 0), Vector3(1, 0, 0));
    along->assignOffset(Vector3(0, 0.5f, 0));
    auto sloping = straightBarBetween(Vector3(0, 0, 0), Vector3(1, 1, 0));
    auto risingOnly = straightBarBetween(Vector3(0, 0, 0), Vector3(0, 1, 0.3f));  // along V, rising in the normal
    auto hoop12 = std::make_shared<RebarData_Hooping>();
    hoop12->hoopType = 12;
    auto hoop = std::make_shared<RebarData_Hooping>();
    hoop->hoopWidth = 0.2f;
    hoop->hoopHeight = 0.4f;
    hoop->assignOffset(Vector3(1, 1, 1));
    appendBarBoxes(l, {along, sloping, risingOnly, hoop12, hoop}, nullptr, 0.003f, 1, false);
    ASSERT_EQ(l.boxesA.size(), 3u);
    EXPECT_EQ(l.boxesA[0].boxMin, Vector3(0, 0.5f, 0));
    EXPECT_EQ(l.boxesA[0].boxMax, Vector3(1, 0.5f, 0));
    EXPECT_FLOAT_EQ(l.boxesA[0].barRadius, 0.005f);
    EXPECT_EQ(l.boxesA[0].side, 0);
    // Hoop: height along up (y), width along normal x up = z x y = -x.
    EXPECT_NEAR(l.boxesA[2].boxMin.x, 0.9f, 1e-6f);
    EXPECT_NEAR(l.boxesA[2].boxMax.y, 1.2f, 1e-6f);
    EXPECT_NEAR(l.boxesA[2].boxMin.z, 1.0f, 1e-6f);
    EXPECT_TRUE(l.boxesB.empty());

    VORN::Matrix4 shift = VORN::Matrix4::IDENTITY;
    shift.setTrans(Vector3(0, 0, 2));
    appendBarBoxes(l, {along}, nullptr, 0.003f, 1, true, shift);
    ASSERT_EQ(l.boxesB.size(), 1u);
    EXPECT_FLOAT_EQ(l.boxesB[0].boxMin.z, 2.0f);
    EXPECT_EQ(l.boxesB[0].side, 1);
    clearTieGrid(l);
    EXPECT_TRUE(l.boxesA.empty() && l.boxesB.empty());
}

TEST(TieGrid, RowGroupingAndMerging)
{
    auto boxAt = [](float y, float x) {
        TieGridBox b;
        b.boxMin = Vector3(x, y, 0);
        b.boxMax = Vector3(x + 1, y, 0);
        return b;
    };
    struct Case {
        std::vector<float> ys;
        bool merge;
        std::vector<size_t> rowSizes;
        std::vector<float> mergedCoordinates;  // checked with merging only
    };
    const Case cases[] = {
        {{0.1004f, 0.1f}, false, {2}, {}},
        {{0.1006f, 0.1f}, false, {1, 1}, {}},
        {{0.4f, 0.0f, 0.2f}, true, {1, 1}, {0.1f, 0.3f}},
        {{0.4f}, true, {1}, {0.4f}},
    };
    for (const auto& c : cases) {
        std::vector<TieGridBox> boxes;
        for (size_t i = 0; i < c.ys.size(); ++i) boxes.push_back(boxAt(c.ys[i], float(i)));
        const auto rows = groupTieGridRows(boxes, 1, 0, c.merge);
        ASSERT_EQ(rows.size(), c.rowSizes.size());
        for (size_t r = 0; r < rows.size(); ++r) {
            EXPECT_EQ(rows[r].size(), c.rowSizes[r]);
            if (!c.merge) continue;
            for (const auto& b : rows[r]) {
                EXPECT_NEAR(b.boxMin.y, c.mergedCoordinates[r], 1e-6f);
                EXPECT_NEAR(b.boxMax.y, c.mergedCoordinates[r], 1e-6f);
            }
        }
    }
    // Within a row the boxes are ordered along the secondary axis.
    const auto rows = groupTieGridRows({boxAt(0.1004f, 5), boxAt(0.1f, 2)}, 1, 0, false);
    EXPECT_FLOAT_EQ(rows[0][0].boxMin.x, 2.0f);
}

// Random boxes on coordinates a little apart (some within the row tolerance of each other, some
// in chains of such steps, equal ones, every axis pair, merged or not) fall into the rows of the
// grouping as first written: the same rows, the same boxes in the same order, bit for bit.
TEST(TieGrid, RowsOfRandomBoxesAreThoseOfTheFirstForm)
{
    std::mt19937 rng(91);
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    for (int round = 0; round < 500; ++round) {
        const int32_t primary = pick(3), secondary = (primary + 1 + pick(2)) % 3;
        std::vector<TieGridBox> boxes;
        for (int k = pick(30); k > 0; --k) {
            TieGridBox b;
            for (size_t a = 0; a < 3; ++a) {
                b.boxMin[a] = 0.0003f * float(pick(12)) + (pick(2) ? 0.1f * float(pick(5)) : 0.0f);
                b.boxMax[a] = b.boxMin[a] + 0.01f * float(pick(3));
            }
            b.groupCode = pick(2);
            b.side = pick(2);
            b.barRadius = 0.001f * float(pick(8));
            b.tieRadius = 0.003f;
            b.isPlate = pick(5) == 0;
            b.targetGroup = reinterpret_cast<RebarBatch*>(uintptr_t(8 * (1 + pick(3))));
            boxes.push_back(b);
        }
        const bool merge = pick(2) == 0;
        const auto mine = groupTieGridRows(boxes, primary, secondary, merge);
        const auto first = tieRowsReference::groupTieGridRowsFirstForm(boxes, primary, secondary, merge);
        ASSERT_EQ(mine.size(), first.size()) << "round " << round;
        for (size_t r = 0; r < mine.size(); ++r) {
            ASSERT_EQ(mine[r].size(), first[r].size()) << "round " << round << " row " << r;
            for (size_t i = 0; i < mine[r].size(); ++i) {
                const TieGridBox &p = mine[r][i], &q = first[r][i];
                EXPECT_TRUE(std::memcmp(&p.boxMin, &q.boxMin, sizeof(Vector3)) == 0 &&
                            std::memcmp(&p.boxMax, &q.boxMax, sizeof(Vector3)) == 0 && p.groupCode == q.groupCode &&
                            p.side == q.side && std::memcmp(&p.barRadius, &q.barRadius, sizeof(float)) == 0 &&
                            p.isPlate == q.isPlate && p.targetGroup == q.targetGroup)
                    << "round " << round << " row " << r << " box " << i;
            }
        }
    }
}

TEST(TieGrid, WalkSelectsCrossings)
{
    struct Case {
        const char* name;
        int rows, columns, rowStart, columnStart, value;
        std::set<int32_t> forcedRows, patternColumns;
        int alternate;
        std::set<std::pair<int, int>> expected;
    };
    const std::vector<Case> cases = {
        {"forwards", 5, 5, 1, 1, 0, {}, {}, 0, cross({0, 2, 4}, {0, 2, 4})},
        {"backwards", 4, 4, 2, 2, 0, {}, {}, 0, cross({3, 1}, {3, 1})},
        {"from both ends", 5, 5, 0, 1, 0, {}, {}, 0, cross({0, 2, 4}, {0, 2, 4})},
        // Six columns from both ends: 0, 2 from the first; 5, 3, 1 from the last down to column 1.
        {"columns from both ends", 3, 6, 1, 0, 0, {}, {}, 0, cross({0, 2}, {0, 1, 2, 3, 5})},
        {"rows from both ends, columns from the last", 6, 4, 0, 0, 0, {}, {}, 0, cross({0, 1, 2, 3, 5}, {3, 1})},
        {"edge rows", 4, 4, 1, 1, 1, {}, {}, 0, [] {
             auto s = cross({0, 2}, {0, 2});
             for (auto p : cross({0, 3}, {0, 1, 2, 3})) s.insert(p);
             return s;
         }()},
        {"forced last row", 4, 3, 1, 1, 0, {-1}, {}, 0, [] {
             auto s = cross({0, 2}, {0, 2});
             for (auto p : cross({3}, {0, 1, 2})) s.insert(p);
             return s;
         }()},
        {"pattern column", 3, 5, 1, 1, 0, {}, {1}, 0, [] {
             // Column 1 sets the counter to 1: columns 0, 1, then 3 (counter 2).
             return cross({0, 2}, {0, 1, 3});
         }()},
        {"alternating rows", 5, 5, 1, 1, 0, {}, {}, 1, [] {
             auto s = cross({0, 4}, {0, 2, 4});
             for (auto p : cross({2}, {1, 3})) s.insert(p);
             return s;
         }()},
    };
    for (const auto& c : cases) {
        Grid g(c.rows, c.columns);
        g.layout.forcedRows = c.forcedRows;
        g.layout.patternColumns = c.patternColumns;
        g.layout.alternateRows = c.alternate;
        generateTies(g.layout, c.rowStart, c.columnStart, c.value);
        EXPECT_EQ(g.tied(), c.expected) << c.name;
        EXPECT_EQ(g.liveBars(), c.expected.size()) << c.name;
    }
}

TEST(TieGrid, ShroudingWireAndStraightTieGeometry)
{
    Grid wires(1, 1);
    wires.layout.endFlagsA = wires.layout.endFlagsB = 0;
    generateTies(wires.layout, 1, 1, 0);
    ASSERT_EQ(wires.liveBars(), 1u);
    const auto* wire = dynamic_cast<ShroudingWireRebarData*>(wires.group->rebars[0].get());
    ASSERT_TRUE(wire);
    EXPECT_EQ(wire->wireStart, Vector3(0, 0, 0));
    EXPECT_EQ(wire->wireEnd, Vector3(0, 0, 0.03f));
    EXPECT_FLOAT_EQ(wire->radius, 0.003f);
    EXPECT_FLOAT_EQ(wire->wrappedRadiusStart, 0.005f);

    Grid straight(1, 1);
    straight.layout.outputMode = 2;
    straight.layout.defaultTurn = 2;
    straight.layout.tieExtension = 0.01f;
    generateTies(straight.layout, 1, 1, 0);
    ASSERT_EQ(straight.liveBars(), 1u);
    const auto& bar = *straight.group->rebars[0];
    EXPECT_EQ(bar.kindFlag, RebarKind::Plain);
    // Turn 2: shifted by tie radius + bar radius, positive along U and negative along V.
    EXPECT_NEAR(bar.offset.x, 0.008f, 1e-6f);
    EXPECT_NEAR(bar.offset.y, -0.008f, 1e-6f);
    EXPECT_NEAR(bar.offset.z, -0.015f, 1e-6f);
    ASSERT_EQ(bar.shape.lines.size(), 1u);
    EXPECT_NEAR(bar.shape.lines[0].vertices[1].z, 0.06f, 1e-6f);
}

TEST(TieGrid, NoTieWhereLayersAreCloseOrAtRunEnds)
{
    Grid close(3, 3, 0.015f);
    generateTies(close.layout, 1, 1, 0);
    EXPECT_TRUE(close.tied().empty());
    EXPECT_EQ(close.liveBars(), 0u);

    // A column at the very end of the row's runs is not usable while the high end is kept clear.
    Grid ends(1, 1);
    for (auto& b : ends.layout.boxesA) b.boxMax.x = 0.005f;
    generateTies(ends.layout, 1, 1, 0);
    EXPECT_TRUE(ends.tied().empty());
    ends.layout.endFlagsA = 1;
    generateTies(ends.layout, 1, 1, 0);
    EXPECT_EQ(ends.tied().size(), 1u);
}

TEST(TieGrid, FewerTiesFlagTheRestRemoved)
{
    Grid g(5, 1);
    g.layout.anchorRow = 99;  // only forced rows are tied
    g.layout.forcedRows = {0, 1, 2, 3, 4};
    g.layout.endFlagsB = 0;
    generateTies(g.layout, 1, 1, 0);
    ASSERT_EQ(g.liveBars(), 5u);
    std::vector<RebarData*> first;
    for (const auto& b : g.group->rebars) first.push_back(b.get());

    // A hand-made bar of another kind in the group is flagged removed too.
    auto other = g.group->addRebar(RebarKind::Plain);
    g.layout.forcedRows = {0, 1, 2};
    generateTies(g.layout, 1, 1, 0);
    EXPECT_EQ(g.liveBars(), 3u);
    EXPECT_TRUE(other->removed);
    ASSERT_EQ(g.group->rebars.size(), 6u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(g.group->rebars[size_t(i)].get(), first[size_t(i)]);
        EXPECT_EQ(g.group->rebars[size_t(i)]->removed, i >= 3) << i;
    }
    // And back to five: the removed wires are restored before any new bar is made.
    g.layout.forcedRows = {0, 1, 2, 3, 4};
    generateTies(g.layout, 1, 1, 0);
    EXPECT_EQ(g.liveBars(), 5u);
    EXPECT_EQ(g.group->rebars.size(), 6u);
}

TEST(TieGrid, TieOverAnAnchorPlateIsLengthenedAndTurned)
{
    auto group = std::make_shared<RebarBatch>();
    TieGridLayout l = barSpecDefaults();
    l.endFlagsB = 0;
    appendBarBoxes(l, {straightBarBetween(Vector3(0, 0, 0), Vector3(1, 0, 0))}, group.get(), 0.003f, 1, false);

    auto plate = std::make_shared<AnchorPlate>();
    plate->type = 2;
    plate->position = Vector3(0.5f, 0, 0.03f);
    // Profile along local X, turned to stand along Z; tube radius 0.01 in the arc values.
    plate->orientation = VORN::Quaternion(VORN::Radian(-1.5707963f), Vector3::UNIT_Y);
    SingleLine profile;
    profile.vertices.emplace_back(Vector3(0, 0, 0), 0.01f);
    profile.vertices.emplace_back(Vector3(0.05f, 0, 0), 0.01f);
    plate->shape.lines.push_back(profile);
    auto skipped = std::make_shared<AnchorPlate>();
    skipped->type = 4;
    skipped->shape.lines.push_back(profile);
    appendPlateBoxes(l, {plate, skipped}, 0.003f, 1, true);
    ASSERT_EQ(l.boxesB.size(), 1u);
    EXPECT_NEAR(l.boxesB[0].boxMax.z, 0.08f, 1e-6f);
    EXPECT_FLOAT_EQ(l.boxesB[0].barRadius, 0.01f);
    EXPECT_EQ(l.boxesB[0].side, 1);
    EXPECT_TRUE(l.boxesB[0].plateFlag);
    EXPECT_EQ(l.boxesB[0].targetGroup, nullptr);

    generateTies(l, 1, 1, 0);
    ASSERT_EQ(l.ties[group.get()].size(), 1u);
    const TieRecord& tie = l.ties[group.get()][0];
    EXPECT_NEAR(tie.start.z, 0.0f, 1e-6f);
    // 2 x tie radius + the larger bar radius, no further boxes.
    EXPECT_NEAR(tie.end.z, 0.08f + 0.006f + 0.01f, 1e-6f);
    // In the middle of the row's bar: turn 0, which a plate of side 1 makes 1.
    EXPECT_EQ(tie.turnCode, 1);
}

TEST(TieGrid, RowGapStartsCountingAfterTheJump)
{
    // Rows at 0, 0.2, 0.4, 0.6, 1.0, 1.2; the first row has group code 0 (always tied), so the
    // walk looks for the first jump beyond the gap: the row at 1.0, from which the period counts.
    Grid g(1, 3);
    g.layout.boxesA.clear();
    std::vector<std::shared_ptr<RebarData>> rows;
    for (float y : {0.0f, 0.2f, 0.4f, 0.6f, 1.0f, 1.2f})
        rows.push_back(straightBarBetween(Vector3(-0.1f, y, 0), Vector3(0.6f, y, 0)));
    appendBarBoxes(g.layout, {rows[0]}, g.group.get(), 0.003f, 0, false);
    appendBarBoxes(g.layout, {rows.begin() + 1, rows.end()}, g.group.get(), 0.003f, 1, false);
    g.layout.boxesB.clear();
    std::vector<std::shared_ptr<RebarData>> columns;
    for (float x : {0.0f, 0.2f, 0.4f}) columns.push_back(straightBarBetween(Vector3(x, -0.1f, 0.03f), Vector3(x, 1.4f, 0.03f)));
    appendBarBoxes(g.layout, columns, g.group.get(), 0.003f, 1, true);
    g.layout.rowGap = 0.3f;
    generateTies(g.layout, 1, 1, 0);
    std::set<int> tiedRows;
    for (const auto& [row, column] : g.tied()) tiedRows.insert(row);
    EXPECT_EQ(tiedRows, (std::set<int>{0, 5}));  // y = 0 and y = 1.0
}

// The walk with each column's flags and start worked out once and a flag per crossing gives the
// ties of the walk as first written, in the same order: random grids with gaps, periods,
// forced and pattern rows and columns (negative from the end), code-zero boxes, anchors, both
// start modes and edge rows. Each row and column holds several boxes (pieces along its run, bars
// of other layers and radii a little off its line), any of which may carry the always-tied code
// or tie into another group, so that a walk reading one box of a row or one group stands out.
TEST(TieGrid, WalkMatchesTheLiteralWalk)
{
    std::mt19937 rng(63);
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    size_t placed = 0, multiBox = 0, groupsTied = 0;
    for (int round = 0; round < 400; ++round) {
        const int rows = 1 + pick(9), columns = 1 + pick(9);
        std::shared_ptr<RebarBatch> groups[3] = {std::make_shared<RebarBatch>(), std::make_shared<RebarBatch>(),
                                                 std::make_shared<RebarBatch>()};
        TieGridLayout base = barSpecDefaults();
        // The boxes of one run: 1 to 3 bars within the row tolerance of the run's line, some
        // split into two pieces along it, on layers a little apart.
        auto addRun = [&](bool second, float at, float from, float to, float layer) {
            std::vector<std::shared_ptr<RebarData>> bars;
            for (int k = 1 + pick(3); k > 0; --k) {
                const float off = 0.0001f * float(pick(4)), z = layer + 0.008f * float(pick(3));
                const float radius = 0.004f + 0.001f * float(pick(3));
                const float cut = pick(3) == 0 ? from + (to - from) * (0.3f + 0.1f * float(pick(4))) : to;
                for (const auto& [lo, hi] : {std::pair{from, cut}, std::pair{cut, to}}) {
                    if (!(hi > lo)) continue;
                    bars.push_back(second ? straightBarBetween(Vector3(at + off, lo, z), Vector3(at + off, hi, z), radius)
                                          : straightBarBetween(Vector3(lo, at + off, z), Vector3(hi, at + off, z), radius));
                }
            }
            for (const auto& bar : bars)
                appendBarBoxes(base, {bar}, groups[pick(5) == 0 ? 1 + pick(2) : 0].get(), 0.002f + 0.001f * float(pick(2)),
                               pick(12) == 0 ? 0 : 1, second);
            return bars.size();
        };
        float y = 0, x = 0;
        std::vector<float> ys, xs;
        for (int i = 0; i < rows; ++i) ys.push_back(y += pick(4) == 0 ? 0.5f : 0.2f);  // some gaps wider
        for (int j = 0; j < columns; ++j) xs.push_back(x += pick(4) == 0 ? 0.45f : 0.2f);
        for (const float at : ys) multiBox += addRun(false, at, -0.1f, x + 0.1f, 0) > 1;
        for (const float at : xs) multiBox += addRun(true, at, -0.1f, y + 0.1f, 0.03f) > 1;
        auto someOf = [&](int count) {
            std::set<int32_t> out;
            for (int k = pick(3); k > 0; --k) out.insert(pick(count) - (pick(2) ? count : 0));
            return out;
        };
        base.forcedRows = someOf(rows);
        base.forcedColumns = someOf(columns);
        base.patternRows = someOf(rows);
        base.patternColumns = someOf(columns);
        base.rowPeriod = 1 + pick(3);
        base.columnPeriod = 1 + pick(3);
        base.rowGap = pick(3) == 0 ? 0.3f : 0.0f;
        base.columnGap = pick(3) == 0 ? 0.3f : 0.0f;
        base.anchorRow = pick(3);
        base.anchorColumn = pick(3);
        base.alternateRows = pick(2);
        base.endFlagsA = pick(4);
        base.endFlagsB = pick(4);
        base.deferApply = true;
        const int32_t rowStart = pick(3), columnStart = pick(3), value = pick(2);
        TieGridLayout literal = base, walk = base;
        literal.literalWalk = true;
        generateTies(literal, rowStart, columnStart, value);
        generateTies(walk, rowStart, columnStart, value);
        ASSERT_EQ(walk.ties.size(), literal.ties.size()) << "round " << round;
        for (const auto& [g, ties] : literal.ties) {
            const auto& mine = walk.ties.at(g);
            ASSERT_EQ(mine.size(), ties.size()) << "round " << round;
            placed += ties.size();
            groupsTied += ties.empty() ? 0 : 1;
            for (size_t i = 0; i < ties.size(); ++i) {
                EXPECT_EQ(std::memcmp(&mine[i].start, &ties[i].start, sizeof(Vector3)), 0) << round << " " << i;
                EXPECT_EQ(std::memcmp(&mine[i].end, &ties[i].end, sizeof(Vector3)), 0) << round << " " << i;
                EXPECT_EQ(mine[i].turnCode, ties[i].turnCode);
                EXPECT_EQ(mine[i].radius, ties[i].radius);
                EXPECT_EQ(mine[i].wrappedRadiusStart, ties[i].wrappedRadiusStart);
                EXPECT_EQ(mine[i].wrappedRadiusEnd, ties[i].wrappedRadiusEnd);
                EXPECT_EQ(mine[i].startOffset, ties[i].startOffset);
                EXPECT_EQ(mine[i].endOffset, ties[i].endOffset);
                EXPECT_EQ(mine[i].targetGroup, ties[i].targetGroup);
            }
        }
    }
    // The grids are the ones meant: many ties, many runs of several boxes, ties in several groups.
    EXPECT_GT(placed, 1000u);
    EXPECT_GT(multiBox, 1000u);
    EXPECT_GT(groupsTied, 600u);
}

namespace {

template <typename T>
bool sameBits(const T& a, const T& b)
{
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// What laying ties leaves in a bar, compared bit for bit; the first difference named.
std::string barDifference(const RebarData& a, const RebarData& b)
{
    if (a.kindFlag != b.kindFlag || bool(a.removed) != bool(b.removed)) return "kind or removed";
    if (!sameBits(a.radius, b.radius) || !sameBits(a.offset, b.offset)) return "radius or offset";
    if (a.rebuildPending != b.rebuildPending) return "rebuild flag";
    if (a.shape.currentLine != b.shape.currentLine || a.shape.lines.size() != b.shape.lines.size()) return "line count";
    for (size_t k = 0; k < a.shape.lines.size(); ++k) {
        const SingleLine& p = a.shape.lines[k];
        const SingleLine& q = b.shape.lines[k];
        if (p.closed != q.closed || p.kind != q.kind || p.displayFlags != q.displayFlags || p.arcMode != q.arcMode ||
            p.cacheStale.load() != q.cacheStale.load() || p.vertices.size() != q.vertices.size())
            return "line fields";
        for (size_t i = 0; i < p.vertices.size(); ++i)
            if (!sameBits(p.vertices[i], q.vertices[i])) return "vertex " + std::to_string(i);
    }
    const auto* w = dynamic_cast<const ShroudingWireRebarData*>(&a);
    const auto* v = dynamic_cast<const ShroudingWireRebarData*>(&b);
    if (bool(w) != bool(v)) return "class";
    if (w && (!sameBits(w->wireStart, v->wireStart) || !sameBits(w->wireEnd, v->wireEnd) ||
              !sameBits(w->wrappedRadiusStart, v->wrappedRadiusStart) ||
              !sameBits(w->wrappedRadiusEnd, v->wrappedRadiusEnd) || !sameBits(w->startOffset, v->startOffset) ||
              !sameBits(w->endOffset, v->endOffset) || w->turnCode != v->turnCode || w->equalRadii != v->equalRadii ||
              !sameBits(w->legLength, v->legLength)))
        return "wire fields";
    return {};
}

}  // namespace

// Ties laid on groups holding wires and straight bars of earlier generations (one line, none,
// two, removed ones), generation after generation with repeated, nearly equal and new ties of
// every axis kind (along X, against X, along Y and Z, zero length, skewed), give the bars, shapes and owner
// marks of the laying as first written.
TEST(TieGrid, LaidTiesMatchTheFirstFormOnRandomGroups)
{
    std::mt19937 rng(147);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    auto point = [&] { return Vector3(unit(rng), unit(rng), unit(rng)); };
    size_t compared = 0;
    for (int round = 0; round < 200; ++round) {
        auto mine = std::make_shared<RebarBatch>(), first = std::make_shared<RebarBatch>();
        // The same bars of earlier generations in both groups.
        for (int k = pick(10); k > 0; --k) {
            const int32_t kind = pick(3) ? RebarKind::ShroudingWire : RebarKind::Plain;
            auto a = mine->addRebar(kind), b = first->addRebar(kind);
            const int lines = pick(3);
            const Vector3 at = point();
            const float radius = 0.002f + 0.001f * float(pick(4));
            for (RebarData* bar : {a.get(), b.get()}) {
                for (int l = 0; l < lines; ++l) {
                    SingleLine line;
                    for (int i = 0; i < 2 + l; ++i) line.vertices.emplace_back(Vector3(float(i), float(l), 0.5f));
                    line.closed = l == 1;
                    bar->editShape().lines.push_back(line);
                }
                bar->assignOffset(at);
                bar->assignRadius(radius);
                if (auto* wire = dynamic_cast<ShroudingWireRebarData*>(bar)) wire->wireStart = at;
            }
            if (pick(4) == 0) {
                a->setRemoved(true, false);
                b->setRemoved(true, false);
            }
        }
        std::vector<TieRecord> ties;
        for (int generation = 0; generation < 5; ++generation) {
            // What other edits do to a laid bar between layings, the same to both groups: each
            // leaves a shape the next laying must rebuild (or keep, when it is still the built one).
            const int disturbance = pick(9);
            const size_t disturbed = mine->rebars.empty() ? 0 : size_t(pick(int(mine->rebars.size())));
            for (RebarBatch* g : {mine.get(), first.get()}) {
                if (disturbed >= g->rebars.size() || !g->rebars[disturbed]) continue;
                RebarData& bar = *g->rebars[disturbed];
                switch (disturbance) {
                case 0: bar.mirrorZ(false); break;
                case 1: bar.clearGeometry(); break;
                case 2: bar.assignOffset(bar.offset + Vector3(0.01f, 0, 0)); break;
                case 3:
                    if (!bar.editShape().lines.empty()) bar.editShape().lines.front().closed = true;
                    break;
                case 4: bar.editShape().lines.push_back(SingleLine()); break;
                case 5:
                    if (!bar.shape.lines.empty() && !bar.shape.lines.front().vertices.empty()) {
                        bar.editShape().lines.front().vertices.back().z += 0.02f;
                        bar.editShape().lines.front().markArcsStale();
                    }
                    break;
                case 6: bar.editShape().currentLine = 0; break;
                default: break;  // left as laid
                }
            }
            const int change = pick(4);
            if (change == 1) {
                for (TieRecord& t : ties) t.start.x += 0.0004f;  // within the wires' tolerance
            } else if (change >= 2 || ties.empty()) {
                ties.clear();
                for (int k = pick(14); k > 0; --k) {
                    TieRecord t;
                    t.radius = 0.003f + 0.001f * float(pick(3));
                    t.start = point();
                    switch (pick(6)) {
                    case 0: t.end = t.start + Vector3(0, 0, 0.05f + 0.1f * float(pick(3))); break;
                    case 4: t.end = t.start + Vector3(0, 0.1f, 0); break;
                    case 1: t.end = t.start + Vector3(0.12f, 0, 0); break;
                    case 2: t.end = t.start - Vector3(0.12f, 0, 0); break;
                    case 3: t.end = t.start; break;
                    default: t.end = point(); break;
                    }
                    t.wrappedRadiusStart = 0.004f + 0.002f * float(pick(4));
                    t.wrappedRadiusEnd = pick(2) ? t.wrappedRadiusStart : 0.004f + 0.002f * float(pick(4));
                    t.startOffset = 0.01f * float(pick(3));
                    t.endOffset = 0.01f * float(pick(3));
                    t.turnCode = pick(6);
                    ties.push_back(t);
                }
            }
            TieGridLayout a = barSpecDefaults(), b = barSpecDefaults();
            a.outputMode = b.outputMode = pick(4) ? 4 : 2;
            a.equalRadii = b.equalRadii = pick(2) == 0;
            a.ties[mine.get()] = ties;
            b.ties[first.get()] = ties;
            for (RebarBatch* g : {mine.get(), first.get()}) {
                g->dirtyFlags = {0, 0, 0, 0};
                g->needsRefresh = 0;
            }
            applyTies(a);
            tieApplyReference::applyTiesFirstForm(b);
            ASSERT_EQ(mine->rebars.size(), first->rebars.size()) << "round " << round;
            EXPECT_TRUE(mine->dirtyFlags == first->dirtyFlags.values()) << "round " << round;
            EXPECT_EQ(mine->needsRefresh, first->needsRefresh) << "round " << round;
            for (size_t i = 0; i < mine->rebars.size(); ++i) {
                ASSERT_EQ(barDifference(*mine->rebars[i], *first->rebars[i]), "")
                    << "round " << round << " generation " << generation << " bar " << i;
                ++compared;
            }
        }
    }
    EXPECT_GT(compared, 3000u);
}

// A wire laid again with the same tie keeps its line as it is, with the caches worked out on it,
// and its change count and its group's; a tie that changes what the wire is made of (its radius,
// an end, a turn) or a shape edited since the last laying gives the shape of the laying as first
// written and raises the counts.
TEST(TieGrid, LayingTheSameWireAgainKeepsItsLineAndRebuildsChangedOnes)
{
    TieRecord tie;
    tie.radius = 0.003f;
    tie.start = Vector3(0.2f, 0.1f, -0.06f);
    tie.end = Vector3(0.2f, 0.1f, 0.06f);
    tie.wrappedRadiusStart = tie.wrappedRadiusEnd = 0.006f;
    tie.turnCode = 1;
    struct Case {
        const char* name;
        bool rebuilt;
        void (*change)(TieRecord&, RebarData&);
    };
    const Case cases[] = {
        {"same tie", false, [](TieRecord&, RebarData&) {}},
        {"end within the tolerance", false, [](TieRecord& t, RebarData&) { t.end.z += 0.0004f; }},
        {"radius", true, [](TieRecord& t, RebarData&) { t.radius = 0.004f; }},
        {"end", true, [](TieRecord& t, RebarData&) { t.end.z += 0.01f; }},
        {"turn", true, [](TieRecord& t, RebarData&) { t.turnCode = 2; }},
        {"mirrored", true, [](TieRecord&, RebarData& b) { b.mirrorZ(false); }},
        {"moved", true, [](TieRecord&, RebarData& b) { b.assignOffset(b.offset + Vector3(0, 0.05f, 0)); }},
        {"cleared", true, [](TieRecord&, RebarData& b) { b.clearGeometry(); }},
    };
    for (const Case& c : cases) {
        auto mine = std::make_shared<RebarBatch>(), first = std::make_shared<RebarBatch>();
        TieGridLayout a = barSpecDefaults(), b = barSpecDefaults();
        a.outputMode = b.outputMode = 4;
        a.ties[mine.get()] = {tie};
        b.ties[first.get()] = {tie};
        applyTies(a);
        tieApplyReference::applyTiesFirstForm(b);
        ASSERT_EQ(mine->rebars.size(), 1u) << c.name;
        SingleLine& line = mine->rebars[0]->editShape().lines.front();
        line.getLength();
        ASSERT_FALSE(line.cacheStale.load()) << c.name;
        c.change(a.ties[mine.get()].front(), *mine->rebars[0]);
        c.change(b.ties[first.get()].front(), *first->rebars[0]);
        const uint64_t barCount = mine->rebars[0]->changeCount(), groupCount = mine->changeCount();
        applyTies(a);
        tieApplyReference::applyTiesFirstForm(b);
        // Only a laying that changes the wire counts as its edit.
        EXPECT_EQ(mine->rebars[0]->changeCount() != barCount, c.rebuilt) << c.name;
        EXPECT_EQ(mine->changeCount() != groupCount, c.rebuilt) << c.name;
        ASSERT_EQ(mine->rebars[0]->shape.lines.size(), 1u) << c.name;
        const SingleLine& now = mine->rebars[0]->shape.lines.front();
        EXPECT_EQ(now.cacheStale.load(), c.rebuilt) << c.name;
        const SingleLine& reference = first->rebars[0]->shape.lines.front();
        ASSERT_EQ(now.vertices.size(), reference.vertices.size()) << c.name;
        EXPECT_EQ(std::memcmp(now.vertices.data(), reference.vertices.data(),
                              now.vertices.size() * sizeof(SingleLine::Vertex)),
                  0)
            << c.name;
        EXPECT_EQ(std::memcmp(&mine->rebars[0]->offset, &first->rebars[0]->offset, sizeof(Vector3)), 0) << c.name;
        EXPECT_FALSE(mine->rebars[0]->rebuildPending) << c.name;
    }
}

// Runs of wires that repeat the last one or differ from it in one field (by a step or by the
// least float step: radii, offsets, leg, either end, both ends moved together, turn code, equal
// radii) get the shapes of the wire shape as first written, laid wire after wire on one thread.
TEST(TieGrid, WireShapesOfRunsOfNearlyEqualWiresAreThoseOfTheFirstForm)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    auto nudge = [&](float& v) {
        v = pick(2) ? std::nextafter(v, pick(2) ? 1.0f : -1.0f) : v + 0.002f * float(1 + pick(3));
    };
    ShroudingWireRebarData last;
    last.assignRadius(0.003f);
    last.wireStart = Vector3(0.1f, 0.2f, -0.05f);
    last.wireEnd = Vector3(0.1f, 0.2f, 0.07f);
    last.wrappedRadiusStart = 0.006f;
    last.wrappedRadiusEnd = 0.006f;
    for (int step = 0; step < 4000; ++step) {
        ShroudingWireRebarData next;
        next.copyFrom(last);
        next.equalRadii = last.equalRadii;
        switch (pick(14)) {
        case 0: {
            float r = next.radius;
            nudge(r);
            next.assignRadius(r);
            break;
        }
        case 1: nudge(next.wrappedRadiusStart); break;
        case 2: nudge(next.wrappedRadiusEnd); break;
        case 3: nudge(next.startOffset); break;
        case 4: nudge(next.endOffset); break;
        case 5: next.legLength = pick(2) ? 0.0f : 0.03f + 0.01f * float(pick(3)); break;
        case 6: nudge(next.wireStart[size_t(pick(3))]); break;
        case 7: nudge(next.wireEnd[size_t(pick(3))]); break;
        case 8: {  // both ends moved: the same span elsewhere
            const Vector3 shift(unit(rng), unit(rng), unit(rng));
            next.wireStart += shift;
            next.wireEnd += shift;
            break;
        }
        case 9: next.turnCode = pick(6); break;
        case 10: next.equalRadii = !next.equalRadii; break;
        case 11: next.wireEnd = next.wireStart + Vector3(unit(rng), unit(rng), unit(rng)) * 0.2f; break;
        default: break;  // the same wire again
        }
        ShroudingWireRebarData mine, first;
        const bool lineInPlace = pick(3) == 0;
        for (ShroudingWireRebarData* w : {&mine, &first}) {
            w->copyFrom(next);
            w->equalRadii = next.equalRadii;
            if (lineInPlace) {  // a line of an earlier shape in place
                SingleLine old;
                old.vertices.emplace_back(Vector3(1, 2, 3));
                w->editShape().lines.push_back(old);
            }
            w->rebuildPending = true;
        }
        mine.buildWireShape();
        tieApplyReference::buildWireShapeFirstForm(first);
        ASSERT_EQ(barDifference(mine, first), "") << "step " << step;
        last.copyFrom(next);
        last.equalRadii = next.equalRadii;
    }
}

// Bars of every kind the grid is given (straight along either axis, skewed, across the normal,
// single points, empty lines, several lines, lines before hooks kept apart, hoops of both kinds,
// none), shifted and turned or not, give the boxes of the measuring as first written, bit for bit.
TEST(TieGrid, BarBoxesMatchTheFirstFormOnRandomBars)
{
    std::mt19937 rng(61);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    auto point = [&] { return Vector3(unit(rng), unit(rng), unit(rng)); };
    size_t boxes = 0;
    for (int round = 0; round < 300; ++round) {
        std::vector<std::shared_ptr<RebarData>> bars;
        for (int k = pick(12); k > 0; --k) {
            if (pick(10) == 0) {
                bars.push_back(nullptr);
                continue;
            }
            if (pick(6) == 0) {
                auto hoop = RebarBatch::createRebarData(nullptr, RebarKind::Hoop);
                auto* h = dynamic_cast<RebarData_Hooping*>(hoop.get());
                h->hoopWidth = 0.1f + 0.1f * float(pick(3));
                h->hoopHeight = 0.5f + unit(rng);
                h->hoopNormal = Vector3(0, 0, 1);
                h->hoopUp = pick(2) ? Vector3(0, 1, 0) : Vector3(1, 0, 0);
                h->hoopType = pick(3) ? 4 : 12;
                h->assignOffset(point());
                bars.push_back(hoop);
                continue;
            }
            auto bar = RebarBatch::createRebarData(nullptr, RebarKind::Plain);
            auto lines = [&] {
                SingleLineList list;
                for (int l = pick(4); l > 0; --l) {
                    SingleLine line;
                    const Vector3 a = point();
                    switch (pick(6)) {
                    case 0: break;  // empty
                    case 1: line.vertices.emplace_back(a); break;
                    case 2: line.vertices.emplace_back(a); line.vertices.emplace_back(a + Vector3(0.7f, 0, 0)); break;
                    case 3: line.vertices.emplace_back(a); line.vertices.emplace_back(a + Vector3(0, 0.6f, 0)); break;
                    case 4: line.vertices.emplace_back(a); line.vertices.emplace_back(a + Vector3(0, 0, 0.3f)); break;
                    default:
                        for (int i = 2 + pick(4); i > 0; --i) line.vertices.emplace_back(point());
                        break;
                    }
                    list.push_back(line);
                }
                return list;
            };
            bar->editShape().lines = lines();
            if (pick(4) == 0) bar->editBaseLines() = lines();
            bar->assignOffset(point());
            bar->assignRadius(0.004f + 0.001f * float(pick(3)));
            bars.push_back(bar);
        }
        std::optional<VORN::Matrix4> transform;
        if (pick(2)) {
            VORN::Matrix4 m = VORN::Matrix4::IDENTITY;
            if (pick(2)) m = VORN::Matrix4(VORN::Quaternion(VORN::Radian(unit(rng)), Vector3::UNIT_Z));
            m.setTrans(point());
            transform = m;
        }
        TieGridLayout mine = barSpecDefaults(), first = barSpecDefaults();
        const int32_t code = pick(2);
        const bool second = pick(2) == 0;
        appendBarBoxes(mine, bars, nullptr, 0.003f, code, second, transform);
        tieBoxesReference::appendBarBoxesFirstForm(first, bars, nullptr, 0.003f, code, second, transform);
        for (int list = 0; list < 2; ++list) {
            const auto& p = list ? mine.boxesB : mine.boxesA;
            const auto& q = list ? first.boxesB : first.boxesA;
            ASSERT_EQ(p.size(), q.size()) << "round " << round;
            for (size_t i = 0; i < p.size(); ++i) {
                EXPECT_TRUE(sameBits(p[i].boxMin, q[i].boxMin) && sameBits(p[i].boxMax, q[i].boxMax) &&
                            p[i].groupCode == q[i].groupCode && p[i].side == q[i].side &&
                            sameBits(p[i].barRadius, q[i].barRadius) && sameBits(p[i].tieRadius, q[i].tieRadius) &&
                            p[i].targetGroup == q[i].targetGroup)
                    << "round " << round << " box " << i;
                ++boxes;
            }
        }
    }
    EXPECT_GT(boxes, 500u);
}
