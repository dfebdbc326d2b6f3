// The column's bar statistics: classes, groups of identical lines, codes and names, bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "../../column/bars/ColumnStackFixture.h"
#include "../../geometry/MeshBits.h"
#include "beam/BeamListTables.h"
#include "catalogue/RingRebarProperty.h"
#include "column/ColumnSettingRules.h"
#include "drawing/column/ColumnRebarStatistics.h"
#include "geometry/MoveableMesh.h"
#include "geometry/SweptMesh.h"
#include "rebar/RebarData_Ring.h"

namespace zel {
namespace {

using testing::ColumnStack;
using testing::liveBars;

struct StatColumn : ColumnStack {
    std::shared_ptr<Column2> c;
    StatColumn()
    {
        c = column(0, 0, 0);
        c->setting->mGrountHoleDirMsk = 15;
        c->setSixFlags(1);
        c->regenerate();
    }
    ~StatColumn() { getPropertyLibrary(kPropertyRingRebar).clear(); }
};

std::vector<std::string> codes(const Column2& c)
{
    std::vector<std::string> out;
    for (const auto& r : c.rebarGroupRecords)
        out.push_back(r.legendCode);
    return out;
}

// A straight vertical bar of the length at plan (x, z).
std::shared_ptr<RebarData> straightBar(float length, float x, float z, float radius = 0.0125f)
{
    auto bar = std::make_shared<RebarData>(nullptr, RebarKind::Plain);
    SingleLine line;
    line.vertices = {SingleLine::Vertex(VORN::Vector3(0, 0, 0)), SingleLine::Vertex(VORN::Vector3(0, length, 0))};
    bar->shape.lines.push_back(line);
    bar->offset = VORN::Vector3(x, 0, z);
    bar->radius = radius;
    return bar;
}

TEST(ColumnRebarStatistics, WorkedColumnGetsOrderedCodesNamesAndClasses)
{
    StatColumn s;
    Column2& c = *s.c;
    c.collectRebarStatistics();
    ASSERT_FALSE(c.rebarGroupRecords.empty());
    // One order, by legend code: prefix bytes, then number.
    const auto list = codes(c);
    EXPECT_TRUE(std::is_sorted(c.rebarGroupRecords.begin(), c.rebarGroupRecords.end(),
                               [](const RebarGroupRecord& a, const RebarGroupRecord& b) {
                                   return barRecordLessByMarkText(a.legendCode, b.legendCode);
                               }));
    for (const auto& r : c.rebarGroupRecords) {
        ASSERT_TRUE(r.bar);
        EXPECT_EQ(r.bar->barClassCode, r.barClassCode);
        EXPECT_EQ(r.displayName, columnBarDisplayName(r.barClassCode));
        EXPECT_FALSE(r.scheduleName.empty());
        ASSERT_LT(size_t(r.lineIndex), r.bar->lineGroupNumbers.size());
        if (r.barClassCode == 53 || r.barClassCode == 54) {
            EXPECT_EQ(r.gradeIndex, 2);
        }
    }
    // Corner bars: Za1 with the four corners, grade of the detail.
    auto za1 = std::find(list.begin(), list.end(), "Za1");
    ASSERT_NE(za1, list.end());
    const auto& corner = c.rebarGroupRecords[size_t(za1 - list.begin())];
    EXPECT_EQ(corner.barClassCode, 47);
    EXPECT_EQ(corner.count, 4);
    EXPECT_EQ(corner.displayName, "角筋");
    EXPECT_EQ(corner.scheduleName, "角筋");
    // Hoop numbering starts again at 1 after the corner bars.
    EXPECT_NE(std::find(list.begin(), list.end(), "1G1"), list.end());
    // The default ring record is a lifting anchor (type 3): no ring rows.
    for (const auto& r : c.rebarGroupRecords)
        EXPECT_NE(r.barClassCode, 55);
    // Bounds: the bars widen the concrete box only where they stick out.
    EXPECT_TRUE(c.drawingBounds.contains(c.barBounds));
    EXPECT_TRUE(c.drawingBounds.contains(c.mesh->getBounds()));
    EXPECT_FLOAT_EQ(c.drawingOrigin.y, c.drawingBounds.getCenter().y);
    ASSERT_TRUE(c.bodyMesh);
    EXPECT_NEAR(c.bodyMesh->getBounds().getMaximum().y, c.columnHeight(), 1e-5f);
    EXPECT_NEAR(c.bodyMesh->getBounds().getMinimum().y, c.setting->onsiteHeightBottom(), 1e-5f);
}

TEST(ColumnRebarStatistics, RunningTwiceGivesTheSameRecordsAndHoldsTheBars)
{
    StatColumn s;
    Column2& c = *s.c;
    c.collectRebarStatistics();
    const auto first = codes(c);
    std::vector<std::shared_ptr<RebarData>> bars;
    for (const auto& r : c.rebarGroupRecords)
        bars.push_back(r.bar);
    c.collectRebarStatistics();
    EXPECT_EQ(codes(c), first);
    for (size_t i = 0; i < bars.size(); ++i)
        EXPECT_EQ(c.rebarGroupRecords[i].bar, bars[i]);
    // A record keeps its bar alive after the column regenerates its bars away.
    std::weak_ptr<RebarData> watched = c.rebarGroupRecords.front().bar;
    bars.clear();
    c.verticalCornerBars->rebars.clear();
    c.hoops->rebars.clear();
    EXPECT_FALSE(watched.expired());
}

TEST(ColumnRebarStatistics, GroupsTable)
{
    struct Case {
        const char* what;
        std::vector<float> lengths;  // corner bars
        std::vector<std::string> codes;
        std::vector<int> counts;
    };
    const Case cases[] = {
        {"equal whole millimetres", {2.4f, 2.4004f}, {"Za1"}, {2}},
        {"1 mm apart: longer first", {2.400f, 2.401f}, {"Za1", "Za2"}, {1, 1}},
        {"three lengths", {2.0f, 3.0f, 2.5f, 3.0f}, {"Za1", "Za2", "Za3"}, {2, 1, 1}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        StatColumn s;
        Column2& c = *s.c;
        for (RebarBatch* group : c.barSlots)
            if (group)
                group->rebars.clear();
        float x = -0.2f;
        for (float length : k.lengths)
            c.verticalCornerBars->rebars.push_back(straightBar(length, x += 0.05f, 0));
        c.collectRebarStatistics();
        EXPECT_EQ(codes(c), k.codes);
        for (size_t i = 0; i < k.counts.size() && i < c.rebarGroupRecords.size(); ++i)
            EXPECT_EQ(c.rebarGroupRecords[i].count, k.counts[i]);
        // Every bar knows its group number.
        for (const auto& bar : c.verticalCornerBars->rebars) {
            ASSERT_EQ(bar->lineGroupNumbers.size(), 1u);
            EXPECT_EQ(bar->barClassCode, 47);
        }
    }
}

TEST(ColumnRebarStatistics, NoBarsGiveNoRecordsAndTheConcreteBox)
{
    StatColumn s;
    Column2& c = *s.c;
    for (RebarBatch* group : c.barSlots)
        if (group)
            group->rebars.clear();
    c.collectRebarStatistics();
    EXPECT_TRUE(c.rebarGroupRecords.empty());
    const VORN::Aabb& box = c.mesh->getBounds();
    EXPECT_EQ(c.barBounds.getCenter(), box.getCenter());
    EXPECT_EQ(c.barBounds.getHalfSize(), VORN::Vector3::ZERO);
    EXPECT_EQ(c.drawingBounds.getHalfSize(), box.getHalfSize());
}

TEST(ColumnRebarStatistics, AddedBarClassFollowsTheLinkTypeAndRingsOfARingType)
{
    struct Case {
        int linkType;
        int32_t code;
        const char* legend;
        const char* name;
    };
    for (const Case& k : {Case{1, 52, "Ze1", "附加架力筋"}, Case{2, 51, "Zd1", "附加纵筋"}}) {
        StatColumn s;
        Column2& c = *s.c;
        c.setting->mLinkTopAndBottomType = k.linkType;
        c.ensureRebarBatch(ColumnBarSlot::VerticalAddedBars, true)->rebars.push_back(straightBar(1.0f, 0, 0));
        c.collectRebarStatistics();
        auto it = std::find_if(c.rebarGroupRecords.begin(), c.rebarGroupRecords.end(),
                               [&](const RebarGroupRecord& r) { return r.barClassCode == k.code; });
        ASSERT_NE(it, c.rebarGroupRecords.end());
        EXPECT_EQ(it->legendCode, k.legend);
        EXPECT_EQ(it->displayName, k.name);
    }
    // Rings of a ring record (type 0) are listed with the ring grade (Q235 by default).
    StatColumn s;
    Column2& c = *s.c;
    auto ringRecord = getOrCreateRingRebarProperty("R1");
    ringRecord->type = 0;
    for (const auto& bar : liveBars(c.liftingRings))
        if (auto* ring = dynamic_cast<RebarData_Ring*>(bar.get()))
            ring->ringName = "R1";
    ASSERT_FALSE(liveBars(c.liftingRings).empty());
    c.collectRebarStatistics();
    auto ring = std::find_if(c.rebarGroupRecords.begin(), c.rebarGroupRecords.end(),
                             [](const RebarGroupRecord& r) { return r.barClassCode == 55; });
    ASSERT_NE(ring, c.rebarGroupRecords.end());
    EXPECT_EQ(ring->legendCode, "M1");
    EXPECT_EQ(ring->gradeIndex, 6);
}

TEST(ColumnRebarStatistics, EveryLineOfABarGetsItsOwnGroupNumber)
{
    StatColumn s;
    Column2& c = *s.c;
    for (RebarBatch* group : c.barSlots)
        if (group)
            group->rebars.clear();
    auto a = straightBar(2.0f, 0, 0);
    auto b = straightBar(1.0f, 0.1f, 0);
    auto three = straightBar(3.0f, 0.2f, 0);
    three->shape.lines.push_back(b->shape.lines[0]);
    three->shape.lines.push_back(a->shape.lines[0]);
    for (auto& bar : {a, b, three})
        c.verticalCornerBars->rebars.push_back(bar);
    c.collectRebarStatistics();
    EXPECT_EQ(codes(c), (std::vector<std::string>{"Za1", "Za2", "Za3"}));
    EXPECT_EQ(three->lineGroupNumbers, (std::vector<int32_t>{0, 2, 1}));
    EXPECT_EQ(a->lineGroupNumbers, (std::vector<int32_t>{1}));
    EXPECT_EQ(b->lineGroupNumbers, (std::vector<int32_t>{2}));
}

}  // namespace
}  // namespace zel

namespace zel {
namespace {

TEST(ColumnRebarStatistics, CircularAndCavityColumns)
{
    struct Case {
        const char* what;
        bool circular;
        int columnType;
    };
    for (const Case& k : {Case{"circular 600", true, 0}, Case{"cavity column", false, 1}}) {
        SCOPED_TRACE(k.what);
        ColumnStack stack;
        auto d = stack.detail("Z600", 0.6f, 0.6f, 0.011f, 0.01f);
        d->isCycle = k.circular;
        d->relayout();
        auto c = stack.column(0, 0, 0);
        c->setting->mColumnType = k.columnType;
        c->setSixFlags(1);
        c->markRenderDataDirty();
        c->regenerate();
        c->collectRebarStatistics();
        ASSERT_FALSE(c->rebarGroupRecords.empty());
        // Vertical bars of a circular section keep the corner class (47, "Za").
        bool vertical = false;
        for (const auto& r : c->rebarGroupRecords) {
            EXPECT_NE(r.barClassCode, 48);
            vertical |= r.barClassCode == 47;
        }
        EXPECT_TRUE(vertical);
        ASSERT_TRUE(c->bodyMesh);
        EXPECT_FALSE(c->bodyMesh->getBounds().isNull());
        EXPECT_NEAR(c->bodyMesh->getBounds().getSize().x, 0.6f, 1e-3f);
    }
}

}  // namespace
}  // namespace zel

namespace zel {
namespace {

// The statistics keep the body mesh while its section loops and heights are unchanged: after
// random edits through the model's own paths (detail sizes, round or square, cavity type, the
// bottom joint height, the storey height, a new outline, a corner moved in place, or nothing),
// the column's body mesh is, to the bit, the mesh a fresh extrusion of the same column gives.
TEST(ColumnRebarStatistics, KeptBodyMeshEqualsAFreshExtrusionThroughRandomEdits)
{
    ColumnStack stack;
    auto d = stack.detail("Z600", 0.6f, 0.6f, 0.011f, 0.01f);
    auto c = stack.column(0, 0, 0);
    c->setSixFlags(1);
    c->regenerate();
    std::mt19937 rng(515);
    int kept = 0, rebuilt = 0;
    for (int step = 0; step < 80; ++step) {
        const int edit = int(rng() % 8);
        const std::string where = "step " + std::to_string(step) + " edit " + std::to_string(edit);
        SCOPED_TRACE(where);
        switch (edit) {
        case 0:
            d->size_x = 0.4f + 0.05f * float(rng() % 8);
            d->size_y = 0.4f + 0.05f * float(rng() % 8);
            d->relayout();
            c->markRenderDataDirty();
            c->regenerate();
            break;
        case 1:
            d->isCycle = !d->isCycle;
            d->relayout();
            c->markRenderDataDirty();
            c->regenerate();
            break;
        case 2:
            setColumnType(*c->setting, int32_t(rng() % 2));
            c->markRenderDataDirty();
            c->regenerate();
            break;
        case 3:
            setColumnFloat(*c->setting, "mOnsiteHeight_Bottom", 0.01f * float(rng() % 30));
            break;
        case 4:
            stack.floor(0).storeyHeight = 2.8f + 0.1f * float(rng() % 5);
            c->markRenderDataDirty();
            c->regenerate();
            break;
        case 5:
            break;
        case 6:
            c->setOutline(testing::squareOutline(0.2f + 0.05f * float(rng() % 4)));
            break;
        default:
            if (c->outline && !c->outline->lines.empty() && !c->outline->lines.front().vertices.empty()) {
                c->outline->lines.front().vertices.front().x += 0.01f;
                c->outline->lines.front().markArcsStale();
            }
            break;
        }
        const MoveableMesh* before = c->bodyMesh.get();
        c->collectRebarStatistics();
        ASSERT_TRUE(c->bodyMesh);
        (c->bodyMesh.get() == before ? kept : rebuilt)++;
        ASSERT_TRUE(c->outline);
        MultiLine path;
        path.addPoint(VORN::Vector3(0, c->setting->onsiteHeightBottom(), 0), 0);
        path.addPoint(VORN::Vector3(0, c->columnHeight(), 0), 0);
        const auto fresh = buildExtrudedMesh(c->outline, path, 3, true, 24);
        ASSERT_TRUE(fresh);
        test::expectSameMesh(*c->bodyMesh, *fresh, where, true);
        EXPECT_TRUE(c->bodyMesh->getBounds() == fresh->getBounds());
    }
    // Both ways were taken.
    EXPECT_GT(kept, 0);
    EXPECT_GT(rebuilt, 0);
}

}  // namespace
}  // namespace zel
