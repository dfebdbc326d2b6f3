// The beam's bar table snapshot: cross-section positions, layer sections, sheet orientation,
// part-list texts, the anchor grouping on (type, diameter), and a regenerated beam's rows.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <map>
#include <random>
#include <set>

#include "BeamBarRowsReference.h"
#include "BeamFixture.h"
#include "beam/BeamListTables.h"
#include "beam/BeamSheetSnapshot.h"
#include "beam/BeamWorkbookRows.h"
#include "catalogue/BeamBuildInProperty.h"
#include "dxf/RebarLegend.h"
#include "floor/ObjectNames.h"
#include "foundation/DxfTable.h"
#include "foundation/RebarGrades.h"
#include "layout/baseExportDataSet.h"
#include "model/ConsolidatePlateBatch.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "wall/WallBuildIn_base.h"
#include "xl/Book.h"
#include "xl/Sheet.h"

using namespace zel;
using namespace zel::test::beam;

namespace {
constexpr float kPi = 3.14159265358979323846f;

std::vector<BeamSpan> spansWithSteps(const std::vector<float>& steps)
{
    std::vector<BeamSpan> spans;
    float x = 0;
    for (float s : steps) {
        spans.push_back({x, s, x + 2.0f, 0.0f});
        x += 2.5f;
    }
    return spans;
}

}  // namespace

TEST(BeamSheetSnapshotTest, CrossSectionPositions)
{
    EXPECT_TRUE(beamCrossSectionPositions({}).empty());
    const auto one = beamCrossSectionPositions({{1.0f, 0.0f, 5.0f, 0.0f}});
    ASSERT_EQ(one.size(), 1u);
    EXPECT_FLOAT_EQ(one[0], 2.0f);  // a quarter into the span

    struct Case {
        std::vector<float> steps;
        size_t positions;
    } cases[] = {
        {{0.1f, 0.1f, 0.2f}, 3},  // the first span's step is not among the seen steps
        {{0.1f, 0.1f, 0.1f}, 2},
        {{0.0f, 0.1f, 0.1f}, 2},
    };
    for (const auto& c : cases) {
        const auto spans = spansWithSteps(c.steps);
        const auto p = beamCrossSectionPositions(spans);
        ASSERT_EQ(p.size(), c.positions);
        // The second position lies a quarter into the gap before span 2.
        EXPECT_FLOAT_EQ(p[1], 0.75f * spans[0].endX + 0.25f * spans[1].startX);
    }
}

TEST(BeamSheetSnapshotTest, LayerSectionsByCentimetre)
{
    std::vector<std::shared_ptr<RebarData>> bars;
    for (float y : {0.55f, 0.05f, 0.05f, 0.554f}) {
        auto bar = std::make_shared<RebarData>();
        bar->assignOffset(VORN::Vector3(0, y, 0));
        bars.push_back(bar);
    }
    const auto layers = beamLayerSections(0, bars);
    ASSERT_EQ(layers.size(), 2u);
    EXPECT_NEAR(layers[0].height, 0.07f, 1e-6f);
    EXPECT_EQ(layers[0].bars.size(), 2u);
    EXPECT_NEAR(layers[1].height, 0.574f, 1e-6f);  // the highest bar of the layer
    // A layer below zero still cuts at 0.02.
    auto low = std::make_shared<RebarData>();
    low->assignOffset(VORN::Vector3(0, -0.1f, 0));
    EXPECT_NEAR(beamLayerSections(0, {low})[0].height, 0.02f, 1e-6f);
}

TEST(BeamSheetSnapshotTest, SheetOrientation)
{
    struct Case {
        float l;
        bool flipped;
    } cases[] = {{0.5f, true}, {1.5f, false}, {3.0f, true}, {6.28f, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(beamSheetNeedsFlip(c.l), c.flipped) << c.l;
        // With the annotation angle at 90 the sheet angle is alpha; alpha = l - pi/2 gives l.
        const float alpha = c.l - kPi / 2;
        const auto o = beamSheetOrientation(alpha, 90, -3, 3, -0.15f, 0.15f);
        EXPECT_EQ(o.flipped, c.flipped) << c.l;
        float expected = alpha;
        if (c.flipped) {
            expected += kPi;
            if (expected > 2 * kPi)
                expected -= 2 * kPi;
        }
        EXPECT_NEAR(o.angle, expected, 1e-5f) << c.l;
    }
    // A flipped sheet turns about the centre of the outline: (x, z) -> (minX + maxX - x, minZ + maxZ - z).
    const auto o = beamSheetOrientation(0.5f - kPi / 2, 90, 1, 7, -0.5f, 0.5f);
    const VORN::Vector3 p = o.transform * VORN::Vector3(2, 0.3f, 0.2f);
    EXPECT_NEAR(p.x, 6.0f, 1e-5f);
    EXPECT_NEAR(p.y, 0.3f, 1e-5f);
    EXPECT_NEAR(p.z, -0.2f, 1e-5f);
    // A negative annotation angle keeps the sign of the remainder: -30 degrees (l = 60 degrees, upright).
    const auto negative = beamSheetOrientation(0, -300, 0, 0, 0, 0);
    EXPECT_FALSE(negative.flipped);
    EXPECT_NEAR(negative.angle, -30.0f * kPi / 180, 1e-5f);
}

TEST(BeamSheetSnapshotTest, PartTexts)
{
    EXPECT_EQ(beamPartRowDescription(76, 0, 0.25f, 0.125f, 0.0625f), "250X125X62");
    EXPECT_EQ(beamPartRowDescription(75, 2, 1.2f, 0.1f, 0.01f), "槽钢 12#,长度1200,每处缺口处4块");
    EXPECT_EQ(beamPartRowDescription(76, 0, 0.06f, 0.3f, 0.0199f), "60X300X19");
    EXPECT_EQ(beamBuiltInSizeText(1, 0.1f, 0.05f, ""), "200*100");
    EXPECT_EQ(beamBuiltInSizeText(0, 0.05f, 0.07f, "预留"), "D100，预留");
    EXPECT_EQ(beamBuiltInSizeText(2, 0.02f, 0.07f, ""), "D40");
    EXPECT_EQ(beamBuiltInKindName(2), "拉模孔");
    EXPECT_EQ(beamBuiltInKindName(3), "");
    EXPECT_EQ(beamSteelSectionName(27), "角钢 L125*14");
    EXPECT_EQ(beamSteelSectionName(28), "");
    EXPECT_EQ(steelGradeNameOf(6), "Q235");
    EXPECT_EQ(steelGradeNameOf(9), "");
    EXPECT_EQ(steelGradeNameOf(10), "");
}

TEST(BeamSheetSnapshotTest, AnchorGroupsKeyOnThePair)
{
    // Type 0 at 25 mm and type 3 at 22 mm once shared a key; now they stay apart.
    EXPECT_NE(beamAnchorGroupKey(0, 25), beamAnchorGroupKey(3, 22));
    EXPECT_LT(beamAnchorGroupKey(0, 40), beamAnchorGroupKey(3, 12));  // type first, then diameter
    EXPECT_EQ(beamAnchorGroupKey(3, 22) & 0xFFFF, 22);
}

TEST(BeamSheetSnapshotTest, CategoriesAndWords)
{
    EXPECT_EQ(beamBarSlotCategory(int(BeamBarSlot::BottomBars)), 57);
    EXPECT_EQ(beamBarSlotCategory(int(BeamBarSlot::AdditionalHoops)), 60);
    EXPECT_EQ(beamBarSlotCategory(int(BeamBarSlot::BuiltInBars)), 0);
    EXPECT_EQ(beamCategoryWord(58), "纵筋");
    EXPECT_EQ(beamCategoryWord(59), "纵筋");
    EXPECT_EQ(beamCategoryWord(62), "箍筋");
    EXPECT_EQ(beamCategoryWord(64), "");
    EXPECT_EQ(rebarLegendCode(75, 0).asUTF8(), "M1");
    EXPECT_EQ(rebarScheduleName(58, true).asUTF8(), "扭筋");
    EXPECT_EQ(rebarScheduleName(59, true).asUTF8(), "构造筋");
}

TEST(BeamSheetSnapshotTest, RegeneratedBeamRowsAreCopies)
{
    defineBeamType("B-test");
    BeamFloor f;
    auto beam = f.beam(0, 0, 6, 0.3f);
    beam->regenerate();
    const BeamSheetSnapshot s = buildBeamSheetSnapshot(*beam);
    ASSERT_TRUE(s.hasNotation);
    ASSERT_FALSE(s.barRows.empty());
    int previous = 0;
    std::set<const RebarData*> live;
    for (auto* group : beam->barSlots)
        if (group)
            for (const auto& bar : group->copyRebarList(true))
                live.insert(bar.get());
    for (const auto& row : s.barRows) {
        EXPECT_GE(row.category, previous);  // categories ascend
        previous = row.category;
        EXPECT_GT(row.count, 0);
        EXPECT_FALSE(row.mark.empty());
        ASSERT_TRUE(row.firstBar);
        EXPECT_EQ(live.count(row.firstBar.get()), 0u) << "rows hold copies, never the live bars";
        EXPECT_GT(row.lineLength, 0.0f);
    }
    // The bottom bars: one row of 57 with the legend "Z1", the word 纵筋 and the bottom grade.
    EXPECT_EQ(s.barRows.front().category, 57);
    EXPECT_EQ(s.barRows.front().mark, "Z1");
    EXPECT_EQ(s.barRows.front().categoryName, "纵筋");
    EXPECT_EQ(s.barRows.front().grade, beam->resolveRebarIntensity_Bottom());
    EXPECT_FLOAT_EQ(s.barRows.front().radius, 0.011f);
    EXPECT_FALSE(s.crossSections.empty());
    EXPECT_FALSE(s.layerSections.empty());
    EXPECT_GT(s.lengthMm, 5000);
    // The drawing box holds the body (bottom 0, top 0.6 across 0.3) and the bars.
    EXPECT_LE(s.drawingBox[1], 0.0f + 1e-4f);
    EXPECT_GE(s.drawingBox[4], 0.6f - 1e-4f);
    EXPECT_LE(s.drawingBox[2], -0.15f + 1e-4f);
    EXPECT_FLOAT_EQ(s.drawingOffsets[1], 0.5f * (s.drawingBox[1] + s.drawingBox[4]));
    EXPECT_EQ(s.widthMm, 300);
    // A beam without a drawing setting gets no rows.
    auto plain = f.beam(0, 2, 6, 2.3f, "no-such-type");
    const BeamSheetSnapshot p = buildBeamSheetSnapshot(*plain);
    EXPECT_TRUE(p.barRows.empty());
    EXPECT_TRUE(p.plateRows.empty());
}

TEST(BeamSheetSnapshotTest, PartListAndAccessoriesOfBuiltInHoles)
{
    auto hole = [](const std::string& name, int32_t type, float hx, float hy, const std::string& comment) {
        auto p = std::dynamic_pointer_cast<BeamBuildInProperty>(
            getPropertyLibrary(kPropertyBeamBuildIn).getOrCreate(name));
        p->type = type;
        p->halfSize_x = hx;
        p->halfSize_y = hy;
        p->comment = comment;
    };
    hole("parts-round", 0, 0.05f, 0.05f, "预留");
    hole("parts-square", 1, 0.1f, 0.05f, "");
    hole("parts-round-2", 0, 0.02f, 0.02f, "");
    defineBeamType("B-test");
    BeamFloor f;
    auto beam = f.beam(0, 0, 6, 0.3f);
    beam->regenerate();
    const size_t before = collectBeamPartRows(*beam, {}).size();
    for (float x : {-2.0f, -1.0f})
        ASSERT_TRUE(beam->tryAddBuiltIn(x, 0.3f, "parts-round", false));
    ASSERT_TRUE(beam->tryAddBuiltIn(0.0f, 0.3f, "parts-round-2", false));
    ASSERT_TRUE(beam->tryAddBuiltIn(1.0f, 0.3f, "parts-square", false));
    ASSERT_TRUE(beam->tryAddBuiltIn(2.0f, 0.3f, "parts-round", false));
    beam->builtIns.back()->name = "no-such-record";  // left out

    BeamRebarTableRow plate;
    plate.category = 76;
    plate.count = 2;
    plate.mark = "SPM1";
    plate.scheduleName = "端头钢板";
    plate.firstPart = std::make_shared<ConsolidateData>();
    plate.firstPart->length = 0.25f;
    plate.firstPart->width = 0.125f;
    plate.firstPart->height = 0.0625f;
    const auto rows = collectBeamPartRows(*beam, {plate});
    ASSERT_EQ(rows.size(), before + 4);
    // Holes by kind (round records first), after the ring row and before the anchor heads; the
    // part row last.
    std::vector<BeamPartRow> holes;
    for (const auto& r : rows)
        if (r.name == "圆孔" || r.name == "方孔")
            holes.push_back(r);
    ASSERT_EQ(holes.size(), 3u);
    std::map<std::string, BeamPartRow> byCode;
    for (const auto& r : holes)
        byCode[r.code] = r;
    EXPECT_EQ(holes[2].code, "parts-square");
    EXPECT_EQ(byCode["parts-round"].count, 2);
    EXPECT_EQ(byCode["parts-round"].name, "圆孔");
    EXPECT_EQ(byCode["parts-round"].description, "D100，预留");
    EXPECT_EQ(byCode["parts-round-2"].count, 1);
    EXPECT_EQ(byCode["parts-square"].description, "200*100");
    EXPECT_EQ(rows.back().code, "SPM1");
    EXPECT_EQ(rows.back().description, "250X125X62");
    EXPECT_EQ(rows.back().count, 2);

    const auto accessories = buildBeamAccessoryList(*beam, {plate});
    ASSERT_EQ(accessories.size(), rows.size());
    const auto square = std::find_if(accessories.begin(), accessories.end(),
                                     [](const auto& a) { return a.name == "方孔"; });
    ASSERT_NE(square, accessories.end());
    EXPECT_EQ(square->code, 601);
    EXPECT_EQ(std::count_if(accessories.begin(), accessories.end(), [](const auto& a) { return a.code == 600; }), 2);
    EXPECT_EQ(square->count, 1);
    // The bottom bars' anchor heads: 502, named with the diameter.
    for (const auto& a : accessories)
        if (a.code == 502) {
            EXPECT_EQ(a.name, "锚固头 内径22");
            EXPECT_EQ(a.description, "内径22, 设置于纵筋端头");
        }
    EXPECT_EQ(accessories.back().code, 504);
    EXPECT_EQ(accessories.back().name, "SPM1");
    EXPECT_EQ(accessories.back().description, "250X125X62");
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(accessories[i].count, rows[i].count);
}

TEST(BeamSheetSnapshotTest, SteelSectionNamesAreStandardDesignations)
{
    // GB/T 706-2016: channels 8 to 25 (a/b grades from 14) and equal angles by leg and thickness.
    const std::set<std::string> channels{"8", "10", "12", "14a", "14b", "16a", "16b", "18a", "18b",
                                         "20a", "20b", "22a", "22b", "25a", "25b"};
    const std::set<std::string> angles{"50x3", "50x4", "50x5", "50x6", "80x5", "80x6", "80x7", "80x8", "80x10",
                                       "125x8", "125x10", "125x12", "125x14"};
    for (int i = 0; i < 28; ++i) {
        std::string name = beamSteelSectionName(i);
        if (name.rfind("槽钢 ", 0) == 0) {
            std::string d = name.substr(std::string("槽钢 ").size());
            ASSERT_EQ(d.back(), '#') << name;
            d.pop_back();
            if (d[0] == 'C')
                d.erase(0, 1);
            for (char& c : d)
                c = char(std::tolower(c));
            EXPECT_EQ(channels.count(d), 1u) << name;
        } else {
            ASSERT_EQ(name.rfind("角钢 L", 0), 0u) << name;
            std::string d = name.substr(std::string("角钢 L").size());
            d.replace(d.find('*'), 1, "x");
            EXPECT_EQ(angles.count(d), 1u) << name;
        }
    }
}

TEST(BeamSheetSnapshotTest, StatisticsOfExportGroupsInMemberOrder)
{
    defineBeamType("B-test");
    BeamFloor f;
    std::vector<std::shared_ptr<Beam2>> beams;
    for (int i = 0; i < 3; ++i) {
        beams.push_back(f.beam(0, float(i), 6, float(i) + 0.3f));
        beams.back()->regenerate();
    }
    setObjectName(*beams[0], "12");
    setObjectName(*beams[1], "3");
    setObjectName(*beams[2], "7");
    baseExportDataSet set;
    for (const auto& b : beams)
        set.members.push_back(b);
    std::vector<std::shared_ptr<DxfTable>> tables;
    buildBeamStatisticsTables({set}, tables, nullptr, "");
    ASSERT_EQ(tables.size(), 1u);
    const DxfTable& t = *tables[0];
    auto text = [&](int column, int row) {
        for (const auto& c : t.cells)
            if (c->column == column && c->row == row)
                return c->text;
        return std::string("<none>");
    };
    // Numeric names ascending; the first (3) stands for the group.
    const std::string names = text(1, 2);
    EXPECT_LT(names.find(makeQualifiedName(*beams[1], false)), names.find(makeQualifiedName(*beams[2], false)));
    EXPECT_LT(names.find(makeQualifiedName(*beams[2], false)), names.find(makeQualifiedName(*beams[0], false)));
    EXPECT_EQ(text(6, 2), "3");
    EXPECT_EQ(text(4, 2), "300");
    EXPECT_EQ(text(2, 2), concreteGradeName(beams[1]->setting->mConcrete_Intensity));
    EXPECT_EQ(t.rowHeights[2], 300.0f);
}

// The statistics snapshot gives the statistics row exactly what the full snapshot gives it: the
// name and figures, and the listed bar rows (category, line, count, mark, radius and line
// length, bit for bit) in the same order; the row written from either is the same, cell by cell.
// Beams of random sections, bar counts, side bars and lengths, some without a drawing setting,
// some measured before (valid caches kept) and some not.
TEST(BeamSheetSnapshotTest, StatisticsSnapshotGivesTheStatisticsRowOfTheFullSnapshot)
{
    std::mt19937 rng(2718);
    auto pick = [&](float lo, float hi) { return lo + (hi - lo) * float(rng() % 1000) / 999.0f; };
    BeamFloor f;
    int listed = 0;
    for (int round = 0; round < 40; ++round) {
        const std::string type = "B-stat-" + std::to_string(round);
        auto section = randomBeamType(type, rng);
        const float z = float(round) * 1.5f;
        auto beam = f.beam(0, z, pick(3.0f, 9.0f), z + 0.3f, rng() % 6 == 0 ? "no-such-type" : type);
        beam->regenerate();
        if (rng() % 2 == 0)
            buildBeamSheetSnapshot(*beam);  // lengths measured once already
        const BeamSheetSnapshot full = buildBeamSheetSnapshot(*beam);
        const BeamSheetSnapshot stats = buildBeamStatisticsSnapshot(*beam);
        EXPECT_EQ(stats.qualifiedName, full.qualifiedName) << round;
        EXPECT_EQ(stats.hasNotation, full.hasNotation) << round;
        EXPECT_EQ(stats.lengthMm, full.lengthMm) << round;
        EXPECT_EQ(stats.widthMm, full.widthMm) << round;
        EXPECT_EQ(stats.heightMm, full.heightMm) << round;
        EXPECT_EQ(stats.volume, full.volume) << round;
        EXPECT_EQ(stats.weight, full.weight) << round;
        EXPECT_EQ(stats.concreteGrade, full.concreteGrade) << round;
        EXPECT_EQ(stats.antiEarthquakeLevel, full.antiEarthquakeLevel) << round;
        const auto a = beamWorkbookBarRows(full), b = beamWorkbookBarRows(stats);
        ASSERT_EQ(b.size(), a.size()) << round;
        listed += int(a.size());
        for (size_t i = 0; i < a.size(); ++i) {
            EXPECT_EQ(b[i]->category, a[i]->category) << round << ", row " << i;
            EXPECT_EQ(b[i]->lineIndex, a[i]->lineIndex) << round << ", row " << i;
            EXPECT_EQ(b[i]->count, a[i]->count) << round << ", row " << i;
            EXPECT_EQ(b[i]->mark, a[i]->mark) << round << ", row " << i;
            EXPECT_EQ(b[i]->radius, a[i]->radius) << round << ", row " << i;
            EXPECT_EQ(b[i]->lineLength, a[i]->lineLength) << round << ", row " << i;
        }
        xl::Book book(xl::Book::Kind::Xlsx);
        xl::Format* number = book.addFormat();
        xl::Format* text = book.addFormat();
        xl::Sheet* fromFull = book.addSheet("full");
        xl::Sheet* fromStats = book.addSheet("stats");
        ASSERT_TRUE(writeBeamStatisticsRow(full, *fromFull, 3, 1, number, text));
        ASSERT_TRUE(writeBeamStatisticsRow(stats, *fromStats, 3, 1, number, text));
        const auto& rowsA = fromFull->rowsOfCells();
        const auto& rowsB = fromStats->rowsOfCells();
        ASSERT_EQ(rowsB.size(), rowsA.size()) << round;
        for (auto ia = rowsA.begin(), ib = rowsB.begin(); ia != rowsA.end(); ++ia, ++ib) {
            ASSERT_EQ(ib->first, ia->first) << round;
            ASSERT_EQ(ib->second.cells.size(), ia->second.cells.size()) << round;
            for (size_t c = 0; c < ia->second.cells.size(); ++c) {
                const xl::Cell &x = ia->second.cells[c], &y = ib->second.cells[c];
                EXPECT_EQ(y.col, x.col) << round;
                EXPECT_EQ(y.type, x.type) << round << ", column " << x.col;
                EXPECT_EQ(std::bit_cast<uint64_t>(y.num), std::bit_cast<uint64_t>(x.num)) << round << ", column " << x.col;
                EXPECT_EQ(y.str, x.str) << round << ", column " << x.col;
                EXPECT_EQ(y.formula, x.formula) << round << ", column " << x.col;
                EXPECT_EQ(y.format, x.format) << round << ", column " << x.col;
            }
        }
    }
    EXPECT_GT(listed, 100);  // the rounds list bar rows, not only beams without a setting
}

// The bar rows of both snapshots come from one row loop: on random beams (sections, bar counts,
// side bars, grades, sketch keys on the live lines, some without a drawing setting, some measured
// before) every row field, the copied first bar's line and the written statistics row equal
// those of the snapshots' first row loops, kept in BeamBarRowsReference.h.
TEST(BeamSheetSnapshotTest, BarRowsEqualTheFirstRowLoopsOnRandomBeams)
{
    std::mt19937 rng(1618);
    auto pick = [&](float lo, float hi) { return lo + (hi - lo) * float(rng() % 1000) / 999.0f; };
    BeamFloor f;
    int compared = 0;
    for (int round = 0; round < 30; ++round) {
        const std::string type = "B-rows-" + std::to_string(round);
        auto section = randomBeamType(type, rng);
        section->rebarIntensity_Bottom = 2 + int(rng() % 4);
        section->rebarIntensity_Twist = 2 + int(rng() % 4);
        section->rebarIntensity_Hoop = 2 + int(rng() % 4);
        const float z = float(round) * 1.5f;
        auto beam = f.beam(0, z, pick(3.0f, 9.0f), z + 0.3f, rng() % 6 == 0 ? "no-such-type" : type);
        beam->regenerate();
        for (RebarBatch* group : beam->barSlots)
            if (group)
                for (const auto& bar : group->copyRebarList(true))
                    for (auto& line : bar->editShape().lines)
                        line.sketchId = rng() % 3 == 0 ? -1 : int32_t(rng() % 50);
        if (rng() % 2 == 0)
            buildBeamSheetSnapshot(*beam);
        const std::vector<BeamRebarTableRow> fullRows = reference::fullBeamBarRowsFirstForm(*beam);
        const std::vector<BeamRebarTableRow> statsRows = reference::statisticsBeamBarRowsFirstForm(*beam);
        const BeamSheetSnapshot full = buildBeamSheetSnapshot(*beam);
        const BeamSheetSnapshot stats = buildBeamStatisticsSnapshot(*beam);
        for (const auto& [rows, snapshot] : {std::pair(&fullRows, &full), std::pair(&statsRows, &stats)}) {
            ASSERT_EQ(snapshot->barRows.size(), rows->size()) << round;
            for (size_t i = 0; i < rows->size(); ++i) {
                const BeamRebarTableRow &a = (*rows)[i], &b = snapshot->barRows[i];
                EXPECT_EQ(b.category, a.category) << round << ", row " << i;
                EXPECT_EQ(b.lineIndex, a.lineIndex) << round << ", row " << i;
                EXPECT_EQ(b.count, a.count) << round << ", row " << i;
                EXPECT_EQ(b.mark, a.mark) << round << ", row " << i;
                EXPECT_EQ(b.scheduleName, a.scheduleName) << round << ", row " << i;
                EXPECT_EQ(b.categoryName, a.categoryName) << round << ", row " << i;
                EXPECT_EQ(b.grade, a.grade) << round << ", row " << i;
                EXPECT_EQ(std::bit_cast<uint32_t>(b.radius), std::bit_cast<uint32_t>(a.radius)) << round << ", row " << i;
                EXPECT_EQ(std::bit_cast<uint32_t>(b.lineLength), std::bit_cast<uint32_t>(a.lineLength))
                    << round << ", row " << i;
                EXPECT_EQ(b.sketchId, a.sketchId) << round << ", row " << i;
                ASSERT_EQ(bool(b.firstBar), bool(a.firstBar)) << round << ", row " << i;
                if (a.firstBar) {
                    ASSERT_EQ(b.firstBar->shape.lines.size(), a.firstBar->shape.lines.size()) << round;
                    EXPECT_EQ(b.firstBar->radius, a.firstBar->radius) << round;
                    for (size_t l = 0; l < a.firstBar->shape.lines.size(); ++l) {
                        const auto &va = a.firstBar->shape.lines[l].vertices, &vb = b.firstBar->shape.lines[l].vertices;
                        ASSERT_EQ(vb.size(), va.size()) << round;
                        for (size_t k = 0; k < va.size(); ++k) {
                            EXPECT_EQ(vb[k].x, va[k].x);
                            EXPECT_EQ(vb[k].y, va[k].y);
                            EXPECT_EQ(vb[k].z, va[k].z);
                            EXPECT_EQ(vb[k].arcValue, va[k].arcValue);
                        }
                    }
                }
                ++compared;
            }
        }
        // The statistics row written from the snapshot and from the first form's rows, cell by cell.
        BeamSheetSnapshot firstForm = stats;
        firstForm.barRows = statsRows;
        xl::Book book(xl::Book::Kind::Xlsx);
        xl::Format* number = book.addFormat();
        xl::Format* text = book.addFormat();
        xl::Sheet* fromNew = book.addSheet("new");
        xl::Sheet* fromFirst = book.addSheet("first");
        ASSERT_TRUE(writeBeamStatisticsRow(stats, *fromNew, 3, 1, number, text));
        ASSERT_TRUE(writeBeamStatisticsRow(firstForm, *fromFirst, 3, 1, number, text));
        const auto& rowsA = fromFirst->rowsOfCells();
        const auto& rowsB = fromNew->rowsOfCells();
        ASSERT_EQ(rowsB.size(), rowsA.size()) << round;
        for (auto ia = rowsA.begin(), ib = rowsB.begin(); ia != rowsA.end(); ++ia, ++ib) {
            ASSERT_EQ(ib->second.cells.size(), ia->second.cells.size()) << round;
            for (size_t c = 0; c < ia->second.cells.size(); ++c) {
                const xl::Cell &x = ia->second.cells[c], &y = ib->second.cells[c];
                EXPECT_EQ(y.col, x.col) << round;
                EXPECT_EQ(y.type, x.type) << round;
                EXPECT_EQ(std::bit_cast<uint64_t>(y.num), std::bit_cast<uint64_t>(x.num)) << round << ", column " << x.col;
                EXPECT_EQ(y.str, x.str) << round << ", column " << x.col;
            }
        }
    }
    EXPECT_GT(compared, 200);  // the rounds list bar rows, not only beams without a setting
}

// The workbook rows come in the order of their marks as barRecordLessByMarkText gives it, ties in
// their order: on random snapshots (marks of the legend's prefixes and others, numbers past one
// digit and past 64 bits, suffixes, repeated marks, rows without a bar, ring rows) the rows equal
// those sorted by comparing the marks' texts.
TEST(BeamSheetSnapshot, WorkbookBarRowsTakeTheOrderOfTheirMarks)
{
    std::mt19937 rng(2718);
    const char* const prefixes[] = {"Z", "G", "N", "9G", "9BG", "Gu", "L", "", "_", "A_B", "ZZ"};
    const char* const numbers[] = {"1", "2", "9", "10", "11", "02", "100", "99999999999999999999999", ""};
    const char* const suffixes[] = {"", "", "", "a", "b", "_1", "A"};
    int compared = 0;
    for (int round = 0; round < 400; ++round) {
        BeamSheetSnapshot s;
        s.statisticsOnly = rng() % 2 == 0;
        // Short lists as beams have them, and lists past the few elements a sort orders by insertion.
        const int rows = int(rng() % 2 == 0 ? rng() % 12 : 17 + rng() % 40);
        for (int r = 0; r < rows; ++r) {
            BeamRebarTableRow row;
            row.category = rng() % 9 == 0 ? 74 : 57 + int(rng() % 5);
            row.mark = std::string(prefixes[rng() % std::size(prefixes)]) + numbers[rng() % std::size(numbers)] +
                       suffixes[rng() % std::size(suffixes)];
            if (rng() % 3 != 0)
                row.firstBar = std::make_shared<RebarData>(nullptr, RebarKind::Plain);
            row.count = r;  // tells rows of one mark apart
            s.barRows.push_back(std::move(row));
        }
        const auto expected = beamWorkbookBarRowsComparingMarks(s);
        EXPECT_EQ(beamWorkbookBarRows(s), expected) << round;
        compared += int(expected.size());
    }
    EXPECT_GT(compared, 1000);
}
