// Sheet records, recognition results and the processor's own operations: row insert and delete,
// keywords, formula length, reversing a bar, running ids, model reset, truss bars of truss rows
// and missing bar weights.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "model/BaseObject.h"
#include "model/ObjectFactory.h"
#include "rebar/walkingReinforcement.h"
#include "reverse/DwgDraw_SingleSubPlate.h"
#include "reverse/ParmTabSearchProssor.h"
#include "reverse/TabPhaseResoult.h"

namespace zel {
namespace {

// Checks the sheet records and the processor's own operations on hand-built data, with no drawing
// read in. Most tests fill a TabPhaseResoult, a rebarInfo or a ParmTabSearchProssor with a few
// short rows, call one operation and compare the rows left behind. The small helpers build rows
// that carry only a mark or a name, and turn row lists back into strings so that a whole table
// compares in one line. Processor tests hang a result on a sheet, push the raw sheet pointer into
// the processor and then run the operation over its sheets.
std::vector<std::string> marks(const std::vector<std::shared_ptr<rebarInfo>>& rows)
{
    std::vector<std::string> out;
    for (const auto& r : rows)
        out.push_back(r->mark);
    return out;
}

// An empty name becomes "new", so a row just inserted shows up in the expected lists beside the
// named ones.
std::vector<std::string> names(const std::vector<std::shared_ptr<embedInfo>>& rows)
{
    std::vector<std::string> out;
    for (const auto& r : rows)
        out.push_back(r->name.empty() ? "new" : r->name);
    return out;
}

std::shared_ptr<rebarInfo> row(const std::string& mark)
{
    auto r = std::make_shared<rebarInfo>();
    r->mark = mark;
    return r;
}

std::shared_ptr<embedInfo> part(const std::string& name)
{
    auto e = std::make_shared<embedInfo>();
    e->name = name;
    return e;
}

TEST(SheetRecord, NewRecordsHoldTheirDefaults)
{
    // newDrawingRecord returns a raw pointer; here the unique_ptr owns it, whereas other tests
    // push it into a processor's sheets.
    std::unique_ptr<DwgDraw_SingleSubPlate> sheet(newDrawingRecord());
    EXPECT_FALSE(sheet->result);
    EXPECT_EQ(sheet->rebarGradeOverride, 4);
    EXPECT_EQ(sheet->revModelOrientation, VORN::Quaternion::IDENTITY);
    EXPECT_EQ(sheet->storedId, 0);
    auto result = makeAttachedDataRecord();
    ASSERT_TRUE(result->plate);
    EXPECT_EQ(result->plate->concreteGrade, 9);
    EXPECT_EQ(result->plate->floorCount, 1);
    rebarInfo bar;
    EXPECT_EQ(bar.grade, 4);
    EXPECT_EQ(bar.groupNo, -1);
    EXPECT_EQ(bar.sketchIndex, -1);
    EXPECT_EQ(embedInfo().kind, 1);
    SearchParams params;
    // Set to something other than 0 first, so the check below proves that initRecognitionSettings
    // overwrites the field instead of finding a default.
    params.componentType = 3;
    initRecognitionSettings(params);
    EXPECT_EQ(params.componentType, 0);
    EXPECT_EQ(params.rebarGradeOverride, 4);
    EXPECT_EQ(params.concreteGradeOverride, 9);
    EXPECT_TRUE(params.useSketchNumberAsLength && params.recomputeWeight);
    EXPECT_EQ(params.maxEmptyTableLines, 2);
    EXPECT_EQ(params.tableLineTolerance, 1e-5f);
    EXPECT_EQ(params.tableEdgeTolerance, 0.02f);
}

TEST(SheetRecord, BarRowsInsertAfterTheIndexOrAppend)
{
    struct Case {
        int32_t index;
        std::vector<std::string> expected;
    };
    // The new row has an empty mark. Index 1 puts it between b and c; -1, the last index 2 and the
    // out-of-range 9 all append.
    const Case cases[] = {
        {-1, {"a", "b", "c", ""}},
        {0, {"a", "", "b", "c"}},
        {1, {"a", "b", "", "c"}},
        {2, {"a", "b", "c", ""}},  // the last row: appended
        {9, {"a", "b", "c", ""}},
    };
    for (const Case& c : cases) {
        TabPhaseResoult r;
        r.rebars = {row("a"), row("b"), row("c")};
        r.insertTableRow(1, c.index);
        EXPECT_EQ(marks(r.rebars), c.expected) << c.index;
    }
    TabPhaseResoult r;
    // The first argument picks the table: 1 is the bars, 2 the trusses. The kind and grade checked
    // next are set by the insertion: a plain rebarInfo has grade 4, an inserted row grade 1.
    r.insertTableRow(2, -1);
    ASSERT_EQ(r.trusses.size(), 1u);
    EXPECT_EQ(r.trusses[0]->kind, 3);
    EXPECT_EQ(r.trusses[0]->grade, 1);
    // The bar table is still empty, so index 0 lies past its end and the row is appended.
    r.insertTableRow(1, 0);
    EXPECT_EQ(r.rebars[0]->kind, 0);
    EXPECT_EQ(r.rebars[0]->grade, 1);
}

// Tables 3, 4 and 5 share one running index through the three groups. With fresh(), a1 and a2 are
// 0 and 1, b1 is 2, c1 and c2 are 3 and 4.
TEST(SheetRecord, EmbeddedRowsCountThroughTheThreeGroups)
{
    auto fresh = [] {
        TabPhaseResoult r;
        r.embeds1 = {part("a1"), part("a2")};
        r.embeds2 = {part("b1")};
        r.embeds3 = {part("c1"), part("c2")};
        return r;
    };
    {
        // Index = size of the first group: right after the second group's first row.
        TabPhaseResoult r = fresh();
        r.insertTableRow(3, 2);
        EXPECT_EQ(names(r.embeds1), (std::vector<std::string>{"a1", "a2"}));
        EXPECT_EQ(names(r.embeds2), (std::vector<std::string>{"b1", "new"}));
    }
    {
        TabPhaseResoult r = fresh();
        // Row 0 is a1, so the new row joins the first group although the table number is 5. An
        // index before the last row outweighs the table number.
        r.insertTableRow(5, 0);
        EXPECT_EQ(names(r.embeds1), (std::vector<std::string>{"a1", "new", "a2"}));
    }
    // No row given, the last row, and an index past the end all append. Only then does the table
    // number choose the group: 5 takes the third and 4 the second, even for index 4, which is c2
    // in the third.
    for (int32_t index : {-1, 4, 40}) {
        TabPhaseResoult r = fresh();
        r.insertTableRow(5, index);
        EXPECT_EQ(names(r.embeds3), (std::vector<std::string>{"c1", "c2", "new"})) << index;
        TabPhaseResoult s = fresh();
        s.insertTableRow(4, index);
        EXPECT_EQ(names(s.embeds2), (std::vector<std::string>{"b1", "new"})) << index;
    }
    {
        TabPhaseResoult r = fresh();
        // Running index 3 is c1. Its removal leaves a1, a2, b1, c2, so index 2 in the next
        // deletion is b1 and empties the second group.
        EXPECT_TRUE(r.deleteTableRow(3, 3));
        EXPECT_EQ(names(r.embeds3), (std::vector<std::string>{"c2"}));
        EXPECT_TRUE(r.deleteTableRow(4, 2));
        EXPECT_TRUE(r.embeds2.empty());
        // Three rows remain, so index 3 is now one past the end: deletion returns false and
        // changes nothing, as the final count shows.
        EXPECT_FALSE(r.deleteTableRow(3, 3));
        EXPECT_FALSE(r.deleteTableRow(3, -1));
        EXPECT_EQ(r.embedRowCount(), 3u);
    }
}

TEST(SheetRecord, BarRowsDelete)
{
    TabPhaseResoult r;
    // Deleting from an empty table, from an index equal to the row count or from a negative one
    // returns false.
    EXPECT_FALSE(r.deleteTableRow(1, 0));
    r.rebars = {row("a"), row("b"), row("c")};
    EXPECT_FALSE(r.deleteTableRow(1, 3));
    EXPECT_FALSE(r.deleteTableRow(1, -1));
    EXPECT_TRUE(r.deleteTableRow(1, 1));
    EXPECT_EQ(marks(r.rebars), (std::vector<std::string>{"a", "c"}));
    r.trusses = {row("t")};
    EXPECT_TRUE(r.deleteTableRow(2, 0));
    EXPECT_TRUE(r.trusses.empty());
}

// A repeated text adds no second keyword; its flags are or-ed into the first one. 0x2 and 0x8 give
// 0xA, 4 and 1 give 5, and the keywords stay in the order of their first appearance.
TEST(SheetRecord, KeywordsMergeByText)
{
    rebarInfo bar;
    bar.addKeyword("直径", 0x2);
    bar.addKeyword("直径", 0x8);
    bar.addKeyword("根数", 0x1);
    ASSERT_EQ(bar.keywords.size(), 2u);
    EXPECT_EQ(bar.keywords[0].kindFlags, 0xAu);
    EXPECT_EQ(bar.keywords[1].text, "根数");
    embedInfo e;
    e.addKeyword("编号", 4);
    e.addKeyword("编号", 1);
    ASSERT_EQ(e.keywords.size(), 1u);
    EXPECT_EQ(e.keywords[0].kindFlags, 5u);
}

TEST(SheetRecord, FormulaLength)
{
    rebarRebuildInfo f;
    f.diameterMm = 10;
    f.multiD = 6.25f;
    f.additionalLength = 100;
    f.segments = {{1000, 200}};
    // The second number of a segment works as a percentage: 1000 * 200 / 100 = 2000 mm. With 6.25
    // * 10 = 62.5 mm and the additional 100 mm that is 2162.5 mm, returned in metres.
    EXPECT_FLOAT_EQ(f.formulaLength(), 2.1625f);
    f.segments.push_back({300, 50});  // half of 300 mm
    EXPECT_FLOAT_EQ(f.formulaLength(), 2.3125f);
    EXPECT_FLOAT_EQ(rebarRebuildInfo().formulaLength(), 0.0f);
}

TEST(SheetRecord, ReversingABarTwiceGivesItBack)
{
    DwgDraw_SingleSubPlate::rebarData2D bar;
    bar.points = {{0, 0}, {1, 0}, {1, 2}};
    bar.points3D = {{0, 0, 0}, {1, 0, 0}, {1, 0, 2}};
    // The two ends differ in every paired field, so a pair that reverse() failed to swap would
    // show.
    bar.startEnd = 3;
    bar.endEnd = 4;
    bar.startPoint = {0, 0};
    bar.endPoint = {1, 2};
    bar.length1 = 1;
    bar.length2 = 2;
    bar.startDir = {1, 0};
    bar.endDir = {0, 1};
    auto turned = bar;
    turned.reverse();
    EXPECT_EQ(turned.points.front(), (std::array<float, 2>{1, 2}));
    EXPECT_EQ(turned.startEnd, 4u);
    EXPECT_EQ(turned.endEnd, 3u);
    EXPECT_EQ(turned.length1, 2.0f);
    // The directions are swapped and negated: the new start is minus the old end {0, 1}, the new
    // end minus the old start {1, 0}.
    EXPECT_EQ(turned.startDir, (std::array<float, 2>{-0.0f, -1.0f}));
    EXPECT_EQ(turned.endDir, (std::array<float, 2>{-1.0f, -0.0f}));
    // -0.0 equals 0.0 in a comparison, so only the sign bit shows that the zero was negated too,
    // and below that a second reversal gives back a positive zero.
    EXPECT_TRUE(std::signbit(turned.startDir[0]));
    turned.reverse();
    EXPECT_EQ(turned, bar);
    EXPECT_FALSE(std::signbit(turned.startDir[1]));
}

TEST(SheetRecord, SheetsMadeOnManyThreadsHaveDistinctIds)
{
    constexpr int kThreads = 4, kEach = 300;
    // One list per thread, created before the threads start, so each thread appends to its own
    // vector and no lock is needed.
    std::vector<std::vector<int32_t>> ids(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&ids, t] {
            for (int i = 0; i < kEach; ++i) {
                // The sheet is deleted at the end of each pass, so the test also covers that the
                // id of a deleted sheet is not handed out again.
                std::unique_ptr<DwgDraw_SingleSubPlate> s(newDrawingRecord());
                ids[size_t(t)].push_back(s->runningId);
            }
        });
    for (auto& t : threads)
        t.join();
    std::set<int32_t> all;
    for (const auto& list : ids)
        all.insert(list.begin(), list.end());
    // A set drops duplicates, so 4 * 300 = 1200 entries mean that no id came twice.
    EXPECT_EQ(all.size(), size_t(kThreads * kEach));
}

TEST(SheetRecord, ResetPutsModelsBackAndDropsMatches)
{
    ParmTabSearchProssor none;
    none.resetModels();  // nothing to do

    ParmTabSearchProssor p;
    auto slab = makeObjectByType(0x80000);
    auto panel = makeObjectByType(0x100000);
    ASSERT_TRUE(slab && panel);
    auto matched = makeObjectByType(0x80000);
    for (const auto& model : {slab, panel}) {
        auto* sheet = newDrawingRecord();
        sheet->result = makeAttachedDataRecord();
        sheet->revModel = model;
        sheet->revModelPosition = {1, 2, 3};
        model->setFlag10000Recursive(true, true);
        // Moved away from the recorded {1, 2, 3}, so the position checks pass only if the reset
        // moves the model back.
        model->setPosition({9, 9, 9}, false, false);
        p.sheets.push_back(sheet);
    }
    // This sheet has a matched object but no model of its own. The reset must drop the match from
    // the sheet; the local pointer keeps the object alive for the last check.
    auto* onlyMatched = newDrawingRecord();
    onlyMatched->result = makeAttachedDataRecord();
    onlyMatched->matchedObject = matched;
    // Both bits are cleared first, so finding them set afterwards shows that the reset restores
    // them.
    matched->optionMask &= ~0x5u;
    p.sheets.push_back(onlyMatched);

    p.resetModels();
    EXPECT_FALSE(slab->stateFlags & BaseObject::kLocked);
    EXPECT_TRUE(panel->stateFlags & BaseObject::kLocked);  // not one of the reset types
    EXPECT_EQ(slab->getPosition(), VORN::Vector3(1, 2, 3));
    EXPECT_EQ(panel->getPosition(), VORN::Vector3(1, 2, 3));
    EXPECT_FALSE(onlyMatched->matchedObject);
    EXPECT_EQ(matched->optionMask & 0x5u, 0x5u);
    p.clearDrawings();
    EXPECT_TRUE(p.sheets.empty());
}

TEST(SheetRecord, TrussBarOfATrussRowIsMadeOnce)
{
    rebarInfo shortRow;
    shortRow.unitLength = 0.04f;
    // A length of 0.04 m yields a null bar, so callers have to test the result.
    EXPECT_FALSE(trussBarOfSetting(shortRow));
    rebarInfo row;
    row.unitLength = 2.4f;
    row.trussType = 9;
    auto bar = trussBarOfSetting(row);
    ASSERT_TRUE(bar);
    // The same pointer comes back for the same row: the bar is made at the first call and reused.
    EXPECT_EQ(bar, trussBarOfSetting(row));
    EXPECT_EQ(bar->typeIndex, 9);
    ASSERT_EQ(bar->getPathPoints().size(), 1u);
    EXPECT_FLOAT_EQ(bar->getPathPoints()[0].second, 2.4f);
    row.unitLength = 3.0f;  // the cached bar keeps its path
    EXPECT_FLOAT_EQ(trussBarOfSetting(row)->getPathPoints()[0].second, 2.4f);
    rebarInfo named;
    named.unitLength = 1.0f;
    named.trussSpec = "A80";
    EXPECT_EQ(trussBarOfSetting(named)->specName, "A80");
}

TEST(SheetRecord, MissingBarWeightsComeFromTheSteelDensity)
{
    ParmTabSearchProssor p;
    auto* sheet = newDrawingRecord();
    sheet->result = makeAttachedDataRecord();
    p.sheets.push_back(sheet);
    auto plain = row("1");
    plain->radius = 0.005f;
    plain->unitLength = 2.0f;
    plain->count = 3;
    auto given = row("2");
    given->radius = 0.005f;
    given->unitLength = 2.0f;
    given->unitWeight = 1.5f;
    // With a second radius the count is split between the two sizes. The larger one gets the odd
    // bar: 2 of 0.005 and 1 of 0.004, about 1.628 kg in total and 0.543 kg per bar on average.
    auto twoSizes = row("3");
    twoSizes->radius = 0.004f;
    twoSizes->radius2 = 0.005f;
    twoSizes->unitLength = 1.0f;
    twoSizes->count = 3;
    sheet->result->rebars = {plain, given, twoSizes};
    p.rebuildBarsFromSketches();
    const float pi = 3.14159265358979f;
    // Density times section times length: 7850 * pi * 0.005 * 0.005 * 2 is about 1.233 kg a bar,
    // 3.699 kg for the three.
    EXPECT_FLOAT_EQ(plain->unitWeight, 7850.0f * pi * 0.005f * 0.005f * 2.0f);
    EXPECT_FLOAT_EQ(plain->totalWeight, 3 * plain->unitWeight);
    EXPECT_EQ(given->unitWeight, 1.5f);  // kept as read
    // Two of three bars take the larger radius.
    const float total = 7850.0f * pi * (2 * 0.005f * 0.005f + 0.004f * 0.004f);
    EXPECT_FLOAT_EQ(twoSizes->totalWeight, total);
    EXPECT_FLOAT_EQ(twoSizes->unitWeight, total / 3);

    auto off = row("4");
    off->radius = 0.005f;
    off->unitLength = 1.0f;
    sheet->result->rebars = {off};
    // With the switch off, a missing weight is left at 0 instead of being computed.
    p.params.recomputeWeight = false;
    p.rebuildBarsFromSketches();
    EXPECT_EQ(off->unitWeight, 0.0f);
}

}  // namespace
}  // namespace zel
