// A slab panel's bars, truss pieces, cable boxes and water stops folded into counted rows.
#include <gtest/gtest.h>

#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "rebar/walkingReinforcement.h"
#include "slab/SubPlateRebarBatchClassify.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"

using namespace zel;
using VORN::Vector3;

namespace {

// Radius and starting point are the same for every bar, which leaves the length as the one
// difference in shape between bars of a group.
std::shared_ptr<RebarData> straightBar(RebarBatch& group, float length)
{
    auto bar = group.addRebar(RebarKind::Plain);
    bar->assignRadius(0.004f);
    SingleLine line;
    line.vertices.emplace_back(Vector3(0, 0, 0));
    line.vertices.emplace_back(Vector3(length, 0, 0));
    bar->editShape().lines.push_back(line);
    return bar;
}

// The name goes into refName2 for kind 4 and into refName for other kinds. The x value just moves
// the small triangle, so items of one name at different places can be told apart by position but
// must still share a row.
SingleLine itemLine(int32_t kind, const std::string& name, float x)
{
    SingleLine line;
    line.setKind(kind);
    (kind == 4 ? line.refName2 : line.refName) = name;
    line.closed = true;
    for (const Vector3& p : {Vector3(x, 0, 0.5f), Vector3(x + 0.1f, 0, 0.5f), Vector3(x + 0.1f, 0, 0.6f)})
        line.vertices.emplace_back(p);
    return line;
}

}  // namespace

TEST(PanelClassification, ItemsCountedByTypeWaterStopsFirst)
{
    subPlate panel;
    panel.baseOutline.lines.push_back(itemLine(0, "", 0));  // the boundary
    panel.baseOutline.lines.push_back(itemLine(3, "A", 0.5f));
    panel.baseOutline.lines.push_back(itemLine(3, "B", 1.0f));
    panel.baseOutline.lines.push_back(itemLine(3, "A", 1.5f));
    panel.baseOutline.lines.push_back(itemLine(4, "W", 2.0f));
    panel.baseOutline.lines.push_back(itemLine(3, "", 2.5f));  // no name: not counted
    const auto rows = panel.classifyRebarBatches(nullptr);
    struct Row {
        int32_t kind;
        const char* name;
        int32_t count;
    };
    // Line kind 4 comes back as row kind 11 and line kind 3 as row kind 10. W is the later line in
    // the outline yet leads the rows, and the two A items at 0.5 and 1.5 fold into one row with
    // count 2.
    const Row expected[] = {{11, "W", 1}, {10, "A", 2}, {10, "B", 1}};
    ASSERT_EQ(rows[2].size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(rows[2][i]->kind, expected[i].kind) << i;
        EXPECT_EQ(rows[2][i]->name, expected[i].name) << i;
        EXPECT_EQ(rows[2][i]->count, expected[i].count) << i;
    }
    // The outline's items fill list 2 alone; bars go to list 0 and truss pieces to list 1, and
    // this panel has neither.
    EXPECT_TRUE(rows[0].empty());
    EXPECT_TRUE(rows[1].empty());
    EXPECT_TRUE(rows[3].empty());
}

TEST(PanelClassification, IdenticalBarsFoldPerGroupAndKind)
{
    subPlate panel;
    RebarBatch x, xc, z;
    panel.rxBars = &x;
    panel.rxcBars = &xc;
    panel.rzBars = &z;
    straightBar(x, 2.0f);
    straightBar(x, 2.0f);
    straightBar(x, 1.5f);
    straightBar(xc, 2.0f);  // same line, other group: its own row
    straightBar(z, 1.0f);
    // The bar is identical to the one before it but marked removed, so the Z row must show 1 and
    // not 2.
    straightBar(z, 1.0f)->assignRemoved(true);
    const auto rows = panel.classifyRebarBatches(nullptr);
    struct Row {
        int32_t kind, count;
    };
    // Groups in order X, Z, XC: rows keep that order and never merge across groups.
    const Row expected[] = {{1, 2}, {1, 1}, {2, 1}, {1, 1}};
    // Traced through: the two 2.0 bars of X give {1, 2}, its 1.5 bar {1, 1}, the remaining Z bar
    // {2, 1} and the XC bar {1, 1}. X and XC share kind 1, so the kind alone does not tell their
    // rows apart.
    ASSERT_EQ(rows[0].size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(rows[0][i]->kind, expected[i].kind) << i;
        EXPECT_EQ(rows[0][i]->count, expected[i].count) << i;
        // A folded row still lists every bar it stands for, and its representative is the first of
        // them.
        EXPECT_EQ(rows[0][i]->members.size(), size_t(expected[i].count)) << i;
        EXPECT_EQ(rows[0][i]->firstBar, rows[0][i]->members.front().first) << i;
    }
}

TEST(PanelClassification, TrussPiecesByLengthToTheNearestMillimetre)
{
    subPlate panel;
    RebarBatch group;
    panel.trusses = &group;
    auto first = group.addWalkingReinforcement();
    // A length belongs to a path point, not to the whole truss, so this one object feeds two rows.
    first->setPathPoints({{Vector3(0, 0, 0), 2.3f}, {Vector3(0, 0, 1), 2.4f}});
    auto second = group.addWalkingReinforcement();
    // In millimetres 2400.4 rounds to 2400, the same as the 2.4 piece above, while 2.3 gives 2300
    // and stays apart.
    second->setPathPoints({{Vector3(0, 0, 2), 2.4004f}});
    const auto rows = panel.classifyRebarBatches(nullptr);
    ASSERT_EQ(rows[1].size(), 2u);
    EXPECT_EQ(rows[1][0]->kind, 9);
    EXPECT_EQ(rows[1][0]->count, 1);  // 2.3 m
    EXPECT_NEAR(rows[1][0]->trussPieces.at(0).second, 2.3f, 1e-6f);
    EXPECT_EQ(rows[1][1]->count, 2);  // 2.4 m and 2.4004 m
    // The row is represented by its earliest piece: the 2.4 one, at index 1 of the first truss,
    // although the second truss contributes a member too.
    EXPECT_EQ(rows[1][1]->detail, 1);
    EXPECT_EQ(rows[1][1]->truss, first);
    EXPECT_EQ(rows[1][1]->members.size(), 2u);
}
