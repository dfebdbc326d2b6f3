// The column's bar statistics: classes, groups of identical lines, codes and names, bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <sstream>
#include <tuple>

#include "../../column/bars/ColumnStackFixture.h"
#include "../../geometry/MeshBits.h"
#include "building/RebarStateUndo.h"
#include "catalogue/PropertyLookups.h"
#include "foundation/ArchiveWriter.h"
#include "foundation/Loader.h"
#include "beam/BeamListTables.h"
#include "catalogue/RingRebarProperty.h"
#include "column/ColumnSettingRules.h"
#include "drawing/column/ColumnRebarStatistics.h"
#include "geometry/MoveableMesh.h"
#include "geometry/SweptMesh.h"
#include "rebar/RebarData_Ring.h"
#include "rebar/RebarGroupRecord.h"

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
    bar->editShape().lines.push_back(line);
    bar->assignOffset(VORN::Vector3(x, 0, z));
    bar->assignRadius(radius);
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
    c.verticalCornerBars->editRebars().clear();
    c.hoops->editRebars().clear();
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
                group->editRebars().clear();
        float x = -0.2f;
        for (float length : k.lengths)
            c.verticalCornerBars->editRebars().push_back(straightBar(length, x += 0.05f, 0));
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
            group->editRebars().clear();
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
        c.ensureRebarBatch(ColumnBarSlot::VerticalAddedBars, true)->editRebars().push_back(straightBar(1.0f, 0, 0));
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
            ring->setRingName("R1");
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
            group->editRebars().clear();
    auto a = straightBar(2.0f, 0, 0);
    auto b = straightBar(1.0f, 0.1f, 0);
    auto three = straightBar(3.0f, 0.2f, 0);
    three->editShape().lines.push_back(b->editShape().lines[0]);
    three->editShape().lines.push_back(a->editShape().lines[0]);
    for (auto& bar : {a, b, three})
        c.verticalCornerBars->editRebars().push_back(bar);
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

namespace zel {
namespace {

// ---- the statistics against the steps as first written ---------------------------------------
// The former form: every group's bar list copied (once for the bounds and the classes alike),
// the classes gathered in a map, each class grouped through collectRebarLineIndexGroups and
// appendRebarGroupRecords, the records sorted by their split codes. The body mesh is left out:
// that part of the statistics is unchanged.

void formerBounds(Column2& column, const std::vector<std::shared_ptr<RebarData>>& bars)
{
    for (const auto& bar : bars) {
        if (bar->kindFlag == RebarKind::Hoop || bar->shape.lines.empty())
            continue;
        const SingleLine* line = nullptr;
        if (!bar->baseLines.empty())
            line = &bar->baseLines.front();
        else if (!bar->shape.lines.empty())
            line = &bar->shape.lines.front();
        if (!line)
            continue;
        for (const auto& v : line->vertices)
            column.barBounds.merge(v.position() + bar->offset);
    }
}

bool formerRingsListed(const RebarBatch& rings)
{
    const auto list = rings.copyRingRebarList();
    if (list.empty())
        return false;
    const auto* ring = dynamic_cast<const RebarData_Ring*>(list.front().get());
    if (!ring || ring->ringName.empty())
        return false;
    const auto property = getRingRebarProperty(ring->ringName);
    return property && property->type != 3;
}

void formerCollectRebarStatistics(Column2& c)
{
    c.rebarGroupRecords.clear();
    const VORN::Aabb concreteBox = c.mesh ? c.mesh->getBounds() : VORN::Aabb::BOX_ZERO;
    std::map<const RebarBatch*, std::vector<std::shared_ptr<RebarData>>> barLists;
    auto barsOf = [&barLists](const RebarBatch* group) -> std::vector<std::shared_ptr<RebarData>>& {
        auto [it, added] = barLists.try_emplace(group);
        if (added)
            it->second = group->copyRebarList(true);
        return it->second;
    };
    c.barBounds = VORN::Aabb(concreteBox.getCenter(), VORN::Vector3::ZERO);
    for (RebarBatch* group : {c.verticalCornerBars, c.verticalBSideBars, c.verticalHSideBars, c.verticalAddedBars})
        if (group)
            formerBounds(c, barsOf(group));
    c.drawingBounds = c.barBounds;
    c.drawingBounds.merge(concreteBox);
    c.drawingOrigin = VORN::Vector3(0, c.drawingBounds.getCenter().y, 0);
    c.drawingOffset = VORN::Vector3::ZERO;

    const int32_t addedClass = c.setting->linkTopAndBottomType() == 1 ? 52 : 51;
    std::map<int32_t, std::vector<RebarBatch*>> classes;
    auto enter = [&classes](int32_t code, RebarBatch* group) {
        if (group)
            classes[code].push_back(group);
    };
    enter(47, c.verticalCornerBars);
    enter(49, c.verticalBSideBars);
    enter(50, c.verticalHSideBars);
    enter(addedClass, c.verticalAddedBars);
    enter(53, c.hoops);
    enter(54, c.addedHoops);
    if (c.liftingRings && formerRingsListed(*c.liftingRings))
        enter(55, c.liftingRings);
    enter(56, c.airOutlets);
    std::map<int32_t, std::vector<std::shared_ptr<RebarData>>> barsByClass;
    for (const auto& [code, groups] : classes) {
        auto& list = barsByClass[code];
        for (RebarBatch* group : groups) {
            std::vector<std::shared_ptr<RebarData>> bars = std::move(barsOf(group));
            barLists.erase(group);
            for (auto& bar : bars) {
                bar->setBarClassCode(code);
                list.push_back(std::move(bar));
            }
        }
    }
    const std::shared_ptr<Column2D_Data> detail = c.findDrawingSetting();
    const int32_t mainGrade = detail ? detail->rebarIntensity_vertical : 2;
    const int32_t hoopGrade = detail ? detail->rebarIntensity_hoop : 2;
    for (const auto& [code, bars] : barsByClass)
        appendRebarGroupRecords(c, mainGrade, hoopGrade, c.setting->extraBarGrade(), bars);
    for (RebarGroupRecord& record : c.rebarGroupRecords)
        record.displayName = columnBarDisplayName(record.barClassCode);
    struct SortKey {
        NameNumber code;
        size_t index;
    };
    std::vector<SortKey> keys;
    for (size_t i = 0; i < c.rebarGroupRecords.size(); ++i)
        keys.push_back({splitNameNumber(c.rebarGroupRecords[i].legendCode), i});
    std::stable_sort(keys.begin(), keys.end(), [](const SortKey& a, const SortKey& b) {
        return std::tie(a.code.prefix, a.code.number, a.code.suffix) <
               std::tie(b.code.prefix, b.code.number, b.code.suffix);
    });
    std::vector<RebarGroupRecord> sorted;
    for (const SortKey& key : keys)
        sorted.push_back(std::move(c.rebarGroupRecords[key.index]));
    c.rebarGroupRecords = std::move(sorted);
}

// Everything the statistics write, as text, so that a difference reads in the failure.
std::string statisticsDigest(const Column2& c)
{
    std::ostringstream out;
    auto box = [&out](const char* what, const VORN::Aabb& b) {
        out << what << ' ' << b.getMinimum().x << ' ' << b.getMinimum().y << ' ' << b.getMinimum().z << ' '
            << b.getMaximum().x << ' ' << b.getMaximum().y << ' ' << b.getMaximum().z << '\n';
    };
    box("bars", c.barBounds);
    box("drawing", c.drawingBounds);
    out << "origin " << c.drawingOrigin.y << " offset " << c.drawingOffset.x << '\n';
    for (const RebarGroupRecord& r : c.rebarGroupRecords)
        out << "record " << r.bar.get() << " class " << r.barClassCode << " line " << r.lineIndex << " count "
            << r.count << " grade " << r.gradeIndex << " [" << r.legendCode << "] [" << r.displayName << "] ["
            << r.scheduleName << "] list " << r.list.size() << '\n';
    for (const RebarBatch* group : c.barSlots)
        if (group)
            for (const auto& bar : group->rebars)
                if (bar) {
                    out << "bar " << bar.get() << " class " << bar->barClassCode << " groups";
                    for (int32_t g : bar->lineGroupNumbers)
                        out << ' ' << g;
                    out << '\n';
                }
    return out.str();
}

// What a run finds in the bars before it (the same for both forms).
void resetBarFields(Column2& c)
{
    for (RebarBatch* group : c.barSlots)
        if (group)
            for (const auto& bar : group->rebars)
                if (bar) {
                    bar->setBarClassCode(-1);
                    bar->editLineGroupNumbers().assign(bar->shape.lines.size() % 2, 77);
                }
}

// A seeded bar: straight, bent with an arc, a closed loop, or several lines; on a few lengths and
// shapes so that identical, nearly identical (within 1 mm, either way round) and distinct lines
// all occur.
std::shared_ptr<RebarData> randomBar(std::mt19937& rng, int32_t kind)
{
    auto bar = std::make_shared<RebarData>(nullptr, kind);
    const float radii[] = {0.006f, 0.008f, 0.008f, 0.0125f};
    bar->assignRadius(radii[rng() % 4]);
    bar->assignOffset(VORN::Vector3(0.01f * float(rng() % 60) - 0.3f, 0.01f * float(rng() % 20), 0.01f * float(rng() % 60) - 0.3f));
    const int lines = rng() % 9 == 0 ? int(rng() % 4) : 1;
    for (int l = 0; l < lines; ++l) {
        SingleLine line;
        const int shape = int(rng() % 7);
        const float a = 1.0f + 0.0004f * float(rng() % 8), b = 0.2f + 0.001f * float(rng() % 3);
        auto put = [&line](float x, float y, float z, float arc = 0) {
            line.vertices.push_back(SingleLine::Vertex(VORN::Vector3(x, y, z), arc));
        };
        switch (shape) {
        case 0: put(0, 0, 0), put(0, a, 0); break;
        case 1: put(0, a, 0), put(0, 0, 0); break;  // the same bar the other way round
        case 2: put(0, 0, 0), put(0, a, 0), put(b, a, 0); break;
        case 3: put(b, a, 0), put(0, a, 0), put(0, 0, 0); break;
        case 4:  // a loop with rounded corners
            put(0, 0, 0, 0.02f), put(b, 0, 0, 0.02f), put(b, 0, b, 0.02f), put(0, 0, b, 0.02f);
            line.closed = true;
            break;
        case 5: {  // one length, the bend 1 mm further on each step: neighbours match, others not
            const float k = 0.001f * float(rng() % 3);
            bar->assignRadius(0.008f);
            put(0, 0, 0), put(0, 0.5f + k, 0), put(0.7f - k, 0.5f + k, 0);
            break;
        }
        default:  // no vertex, one, or many (more than a fixed buffer holds)
            for (int k = 0, n = std::array{0, 1, 140}[rng() % 3]; k < n; ++k) put(0.01f * float(k), 0, 0);
            break;
        }
        line.markArcsStale();
        bar->editShape().lines.push_back(line);
    }
    if (rng() % 5 == 0 && !bar->shape.lines.empty()) {
        bar->editBaseLines().push_back(bar->shape.lines.front());
        for (auto& v : bar->editBaseLines().front().vertices)
            v.x += 0.05f;
    }
    if (rng() % 13 == 0)
        bar->assignRemoved(true);
    return bar;
}

// Near matches do not chain: a line within 1 mm of two openers stays with the first one that
// took it, even when the second opens before it in the list.
TEST(ColumnRebarStatistics, ALineTakenByOneGroupIsNotTakenAgainByALaterOne)
{
    StatColumn s;
    Column2& c = *s.c;
    for (RebarBatch* group : c.barSlots)
        if (group)
            group->editRebars().clear();
    std::vector<std::shared_ptr<RebarData>> bars;
    for (float k : {0.0f, 0.002f, 0.001f}) {  // bends 500, 502, 501 mm up a 1200 mm bar
        auto bar = straightBar(0.5f + k, 0.1f * float(bars.size()), 0);
        bar->editShape().lines[0].vertices.push_back(SingleLine::Vertex(VORN::Vector3(0.7f - k, 0.5f + k, 0)));
        c.verticalCornerBars->editRebars().push_back(bar);
        bars.push_back(bar);
    }
    c.collectRebarStatistics();
    EXPECT_EQ(codes(c), (std::vector<std::string>{"Za1", "Za2"}));
    EXPECT_EQ(bars[0]->lineGroupNumbers, std::vector<int32_t>{0});
    EXPECT_EQ(bars[1]->lineGroupNumbers, std::vector<int32_t>{1});
    EXPECT_EQ(bars[2]->lineGroupNumbers, std::vector<int32_t>{0});
}

TEST(ColumnRebarStatistics, SameRecordsCodesAndNumbersAsTheFormerStepsOnRandomColumns)
{
    std::mt19937 rng(20517);
    auto ringRecord = getOrCreateRingRebarProperty("R9");
    ringRecord->type = 0;
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        StatColumn s;
        Column2& c = *s.c;
        c.setting->mLinkTopAndBottomType = 1 + int(rng() % 2);
        c.ensureRebarBatch(ColumnBarSlot::VerticalAddedBars, false);
        for (size_t k = 0; k < 8; ++k) {
            RebarBatch* group = c.barSlots[k];
            if (!group)
                continue;
            const int edit = int(rng() % 4);
            if (edit == 0)
                continue;  // the generated bars as they are
            if (edit == 1)
                group->editRebars().clear();
            const int32_t kind = k == 4 || k == 5 ? RebarKind::Hoop : RebarKind::Plain;
            // Now and then many distinct lines in one class.
            const int count = rng() % 7 == 0 ? 70 : int(rng() % 14);
            for (int i = 0; i < count; ++i) {
                auto bar = randomBar(rng, kind);
                if (count == 70 && !bar->shape.lines.empty() && !bar->shape.lines[0].vertices.empty())
                    bar->editShape().lines[0].vertices.back().y += 0.003f * float(i);
                group->editRebars().push_back(bar);
                if (rng() % 17 == 0)
                    group->editRebars().push_back(bar);  // listed twice
                if (rng() % 19 == 0)
                    group->editRebars().push_back(nullptr);
            }
        }
        // Rings listed as bars or not; now and then one group in two slots.
        if (rng() % 2 == 0)
            for (const auto& bar : liveBars(c.liftingRings))
                if (auto* ring = dynamic_cast<RebarData_Ring*>(bar.get()))
                    ring->setRingName("R9");
        if (rng() % 5 == 0 && c.barSlots[0] && c.barSlots[4])
            c.barSlots[4] = std::static_pointer_cast<RebarBatch>(c.barSlots[0]->shared_from_this());

        resetBarFields(c);
        c.collectRebarStatistics();
        const std::string now = statisticsDigest(c);
        resetBarFields(c);
        formerCollectRebarStatistics(c);
        const std::string former = statisticsDigest(c);
        ASSERT_EQ(now, former);
    }
    getPropertyLibrary(kPropertyRingRebar).clear();
}


// ---- results kept between runs -------------------------------------------------------------------

// One random edit of something the statistics read: a bar's counted fields through each of their
// writers, the groups' lists through their own edits, loads, copies, record restores and undo
// records, the column's settings and detail grades, the ring catalogue, a slot's group and the
// concrete body.
struct KeptStatisticsScene {
    StatColumn s;
    Column2& c = *s.c;
    std::shared_ptr<RebarBatch> spare = std::make_shared<RebarBatch>();
    std::unique_ptr<RebarStateUndo> undo;
    bool undone = false;

    std::shared_ptr<RebarData> pickBar(std::mt19937& rng, RebarBatch*& group)
    {
        group = c.barSlots[rng() % 8];
        if (!group || group->rebars.empty())
            return nullptr;
        return group->rebars[rng() % group->rebars.size()];
    }

    static std::string groupRecord(const RebarBatch& group)
    {
        ArchiveWriter w;
        group.save(w);
        return w.bytes();
    }

    void edit(std::mt19937& rng)
    {
        RebarBatch* group = nullptr;
        auto bar = pickBar(rng, group);
        const int what = int(rng() % 24);
        if (!bar && what < 12)
            return;
        const float step = 0.01f * float(1 + rng() % 5);
        switch (what) {
        case 0:
            if (!bar->shape.lines.empty() && !bar->shape.lines[0].vertices.empty())
                bar->editShape().lines[0].vertices.back().y += step;
            break;
        case 1: bar->assignRadius(rng() % 2 ? 0.008f : 0.0125f); break;
        case 2: bar->setRemoved(!bar->removed, false); break;
        case 3: bar->assignOffset(bar->offset + VORN::Vector3(step, 0, -step)); break;
        case 4: bar->setOffset(bar->offset + VORN::Vector3(0, 0, step)); break;
        case 5:
            if (bar->baseLines.empty() && !bar->shape.lines.empty() && !bar->shape.lines[0].vertices.empty()) {
                bar->editBaseLines().push_back(bar->shape.lines.front());
                bar->editBaseLines().front().vertices.front().x += step;
            } else {
                bar->editBaseLines().clear();
            }
            break;
        case 6: bar->setBarClassCode(int32_t(rng() % 60)); break;
        case 7: bar->editLineGroupNumbers().assign(1 + rng() % 3, int32_t(rng() % 5)); break;
        case 8: bar->setLineGroupNumber(bar->shape.lines.size(), 0, 40 + int32_t(rng() % 3)); break;
        case 9:
            if (auto* ring = dynamic_cast<RebarData_Ring*>(bar.get()))
                ring->setRingName(rng() % 2 ? "R9" : "R8");
            break;
        case 10: {
            auto from = c.barSlots[rng() % 8];
            if (from && !from->rebars.empty())
                bar->copyFrom(*from->rebars[rng() % from->rebars.size()]);
            break;
        }
        case 11: bar->mirrorZ(rng() % 2 == 0); break;
        case 12: {
            RebarBatch* to = c.barSlots[rng() % 4];
            if (to)
                to->addExistingRebar(randomBar(rng, RebarKind::Plain));
            break;
        }
        case 13:
            if (group && bar)
                group->removeRebar(bar.get());
            break;
        case 14:
            if (group && bar) {
                // A direct list edit: the bar listed twice.
                std::lock_guard lock(group->mutex);
                group->editRebars().push_back(bar);
            }
            break;
        case 15:
            if (group && rng() % 3 == 0)
                group->clear();
            break;
        case 16:
        case 17: {
            // Another group's record read or restored into a slot's group.
            RebarBatch* to = c.barSlots[rng() % 4];
            if (!to)
                break;
            spare->clear();
            for (int i = 0; i < 1 + int(rng() % 4); ++i)
                spare->addExistingRebar(randomBar(rng, RebarKind::Plain));
            const std::string bytes = groupRecord(*spare);
            if (what == 16) {
                to->restoreFromRecord(bytes);
            } else {
                Loader l(bytes);
                to->load(l, kArchiveVersion);
            }
            break;
        }
        case 18:
            if (group) {
                spare->clear();
                spare->addExistingRebar(randomBar(rng, RebarKind::Plain));
                group->copyFrom(*spare);
            }
            break;
        case 19:
            if (!undo) {
                std::vector<RebarBatch*> groups;
                for (RebarBatch* g : c.barSlots)
                    if (g)
                        groups.push_back(g);
                undo.reset(RebarStateUndo::ofGroups(groups));
                undone = false;
            } else {
                undo->apply(!undone);
                undone = !undone;
                if (rng() % 3 == 0)
                    undo.reset();
            }
            break;
        case 20:
            // The settings: the added bars' class and the rings' grade.
            if (rng() % 2)
                c.setting->mLinkTopAndBottomType = 1 + int(rng() % 2);
            else
                c.setting->intValue1 = int32_t(rng() % 4);
            break;
        case 21: {
            // The detail's grades and the ring catalogue.
            auto detail = getColumn2DData("Z600");
            if (rng() % 2 && detail)
                (rng() % 2 ? detail->rebarIntensity_vertical : detail->rebarIntensity_hoop) = int32_t(rng() % 4);
            else
                getOrCreateRingRebarProperty(rng() % 2 ? "R9" : "R8")->type = rng() % 2 ? 3 : 0;
            break;
        }
        case 22:
            // One group in two slots, or a slot's group replaced by a new one.
            if (rng() % 2 && c.barSlots[0])
                c.barSlots[4] = std::static_pointer_cast<RebarBatch>(c.barSlots[0]->shared_from_this());
            else
                c.barSlots[1] = std::make_shared<RebarBatch>();
            break;
        default: {
            // The concrete body moved.
            MultiLine outline = testing::squareOutline(0.3f + step);
            MultiLine path;
            path.addPoint(VORN::Vector3(0, 0, 0), 0);
            path.addPoint(VORN::Vector3(0, 2.0f + step, 0), 0);
            std::shared_ptr<MoveableMesh> moved(buildExtrudedMesh(&outline, path, 3, true, 24));
            std::lock_guard guard(c.lock);
            c.mesh = moved;
            break;
        }
        }
    }
};

// What the former steps make of the column now, with the column's records and bounds (which the
// kept run must find again) put back afterwards. The bars' class codes and line group numbers
// are written by both forms alike, so a run of the former steps changes none of them when the
// kept result is right.
std::string formerDigestLeavingTheColumn(Column2& c)
{
    std::vector<RebarGroupRecord> records = std::move(c.rebarGroupRecords);
    const VORN::Aabb bars = c.barBounds, drawing = c.drawingBounds;
    const VORN::Vector3 origin = c.drawingOrigin, offset = c.drawingOffset;
    formerCollectRebarStatistics(c);
    const std::string digest = statisticsDigest(c);
    c.rebarGroupRecords = std::move(records);
    c.barBounds = bars;
    c.drawingBounds = drawing;
    c.drawingOrigin = origin;
    c.drawingOffset = offset;
    return digest;
}

// Random sequences of every kind of edit, the statistics asked for between some of them: the
// records, bounds and bar fields they leave equal what the former steps make afresh, and a run
// after no edit keeps the records of the run before.
TEST(ColumnRebarStatistics, KeptStatisticsFollowEveryKindOfEdit)
{
    int kept = 0, made = 0;
    for (uint32_t seed = 1; seed <= 25; ++seed) {
        std::mt19937 rng(seed);
        KeptStatisticsScene scene;
        getOrCreateRingRebarProperty("R9")->type = 0;
        getOrCreateRingRebarProperty("R8")->type = 3;
        Column2& c = scene.c;
        c.ensureRebarBatch(ColumnBarSlot::VerticalAddedBars, false);
        if (seed % 2)
            for (const auto& bar : liveBars(c.liftingRings))
                if (auto* ring = dynamic_cast<RebarData_Ring*>(bar.get()))
                    ring->setRingName("R9");
        for (int step = 0; step < 120; ++step) {
            SCOPED_TRACE("seed " + std::to_string(seed) + " step " + std::to_string(step));
            const int edits = int(rng() % 3);
            for (int e = 0; e < edits; ++e)
                scene.edit(rng);
            const RebarGroupRecord* before = c.rebarGroupRecords.data();
            c.collectRebarStatistics();
            if (!c.rebarGroupRecords.empty())
                ++(c.rebarGroupRecords.data() == before ? kept : made);
            const std::string now = statisticsDigest(c);
            ASSERT_EQ(now, formerDigestLeavingTheColumn(c));
            if (edits == 0 && step > 0) {
                // Nothing changed since the run before (whose own writes, if any, were its last).
                c.collectRebarStatistics();
                const RebarGroupRecord* again = c.rebarGroupRecords.data();
                c.collectRebarStatistics();
                EXPECT_EQ(c.rebarGroupRecords.data(), again);
                ASSERT_EQ(statisticsDigest(c), now);
            }
        }
        getPropertyLibrary(kPropertyRingRebar).clear();
    }
    // Both ways were taken many times.
    EXPECT_GT(kept, 100);
    EXPECT_GT(made, 100);
}

}  // namespace
}  // namespace zel
