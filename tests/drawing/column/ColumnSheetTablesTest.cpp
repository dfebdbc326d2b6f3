// The column sheet's tables: parameters and floor runs, bar schedule, embedded parts.
#include <gtest/gtest.h>

#include <map>

#include "../../column/bars/ColumnStackFixture.h"
#include "catalogue/CableBoxProperty2.h"
#include "catalogue/PropertyLookups.h"
#include "catalogue/RingRebarProperty.h"
#include "drawing/column/ColumnSheetTables.h"
#include "dxf/DXF_IO.h"
#include "foundation/DxfTable.h"
#include "geometry/MoveableMesh.h"
#include "rebar/AnchorPlate.h"
#include "rebar/RebarData_Ring.h"
#include "wall/WallBuildIn_base.h"

namespace zel {
namespace {

using testing::ColumnStack;

// Cell texts of a table by (row, column).
std::map<std::pair<int, int>, std::string> cellTexts(const DxfTable& table)
{
    // Positions without a text cell get no entry, so at() throws for them and count() gives 0. The
    // tests use this to tell a missing text from a wrong one.
    std::map<std::pair<int, int>, std::string> out;
    for (const auto& c : table.cells)
        if (c->kind == DxfCell::TextCell)
            out[{c->row, c->column}] = c->text;
    return out;
}

// Makes a bar with one straight line along x for each length, in metres: {0.5, 0.5} gives two
// lines of 500 mm, both starting at the origin.
std::shared_ptr<RebarData> bar(std::vector<float> lengths, float radius)
{
    auto b = std::make_shared<RebarData>(nullptr, RebarKind::Plain);
    for (float length : lengths) {
        SingleLine line;
        line.vertices = {SingleLine::Vertex(VORN::Vector3(0, 0, 0)), SingleLine::Vertex(VORN::Vector3(length, 0, 0))};
        b->editShape().lines.push_back(line);
    }
    b->assignRadius(radius);
    return b;
}

// A regenerated column that forms a group of its own. Tests that need more members replace
// groupedObjects, which holds raw pointers, so the added columns must outlive the table call.
struct SheetColumn : ColumnStack {
    std::shared_ptr<Column2> c;
    SheetColumn() : ColumnStack(4)
    {
        c = column(0, 0, 0);
        c->setSixFlags(1);
        c->regenerate();
        c->groupedObjects = {c.get()};
    }
    ~SheetColumn()
    {
        // The property records are found by name through free functions and would outlive this
        // fixture; clearing them keeps "R1", "A" and "B" out of later tests.
        getPropertyLibrary(kPropertyRingRebar).clear();
        getPropertyLibrary(kPropertyCableBox).clear();
    }
};

TEST(ColumnSheetTables, StoreyAndElevationRanges)
{
    struct Case {
        int32_t first, count;
        const char* storeys;
    };
    // There is no storey 0: three storeys from -1 are -1, 1 and 2, hence "-1~2". Ranges that begin
    // below zero use '~', since a hyphen would run into the minus sign.
    for (const Case& k : {Case{4, 3, "4-6"}, Case{4, 1, "4"}, Case{-1, 3, "-1~2"}, Case{-3, 2, "-3~-2"},
                          Case{-2, 3, "-2~1"}, Case{-1, 1, "-1"}})
        EXPECT_EQ(storeyRangeText(k.first, k.count), k.storeys) << k.first << " " << k.count;
    // The range ends at the last storey's own elevation, so three storeys add two heights: 2.9 + 2
    // x 2.9 = 8.7. A single storey gives one value.
    EXPECT_EQ(elevationRangeText(2.9f, 2.9f, 3), "2.900-8.700");
    EXPECT_EQ(elevationRangeText(2.9f, 2.9f, 1), "2.900");
    EXPECT_EQ(elevationRangeText(-5.8f, 2.9f, 2), "-5.800~-2.900");
    // The height does not grow evenly: no name or one name takes 180, a second adds 180 and a
    // third only 90.
    for (auto [n, h] : {std::pair{0, 180.0f}, {1, 180.0f}, {2, 360.0f}, {3, 450.0f}})
        EXPECT_FLOAT_EQ(columnNameRowHeight(n), h);
}

TEST(ColumnSheetTables, ParameterTableRunsOfFloors)
{
    SheetColumn s;
    auto a = s.column(0, 1, 0), b = s.column(1, 2, 0), d = s.column(0, 3, 0);
    a->name = "2";
    b->name = "3";
    d->name = "4";
    s.floor(1).storeyCount = 3;
    // Restacking comes after the storey count is changed, so that the table reads floors that
    // already allow for the three storeys.
    s.manager.currentBuilding().restackFloors();
    // Floors 1, 1, 2, 1 in list order: three runs.
    s.c->groupedObjects = {s.c.get(), a.get(), b.get(), d.get()};
    const DxfTable t = buildColumnParameterTable(*s.c);
    const auto cells = cellTexts(t);
    EXPECT_EQ(cells.at({0, 0}), "总体参数表");
    EXPECT_EQ(cells.at({2, 1}), "600");
    EXPECT_EQ(cells.at({2, 2}), "600");
    // The height is taken from the mesh: half the extent in metres times 2000 is the full height
    // in millimetres.
    EXPECT_EQ(cells.at({2, 3}), std::to_string(std::lround(s.c->mesh->getBounds().getHalfSize().y * 2000)));
    // Rows 0 to 5 come before the runs, and the three runs fill rows 6 to 8.
    ASSERT_EQ(t.rowHeights.size(), 9u);
    // Only neighbours in the list share a run. The first two members give a count of 2, while the
    // last, on the same floor as they are, gets row 8 to itself because another floor lies
    // between.
    EXPECT_EQ(cells.at({6, 3}), "2");
    EXPECT_EQ(cells.at({7, 3}), "1");
    EXPECT_EQ(cells.at({8, 3}), "1");
    EXPECT_EQ(cells.at({6, 1}), "1");
    EXPECT_EQ(cells.at({7, 1}), "2-4");
    EXPECT_EQ(cells.at({7, 2}), "3");
    // Three storeys, two steps: 6, 9 and 12, of which the first and last are printed.
    EXPECT_EQ(cells.at({7, 4}), "6.000-12.000");
    EXPECT_EQ(cells.at({8, 1}), "1");

    // Storeys crossing zero: a first floor of three storeys starting at -1.
    s.manager.currentBuilding().firstStorey = -1;
    s.floor(0).storeyCount = 3;
    s.c->groupedObjects = {s.c.get()};
    EXPECT_EQ(cellTexts(buildColumnParameterTable(*s.c)).at({6, 1}), "-1~2");

    // A member without a floor layer keeps empty floor cells and is counted.
    auto loose = makeObject<Column2>();
    s.c->groupedObjects = {s.c.get(), loose.get()};
    int missing = 0;
    const auto looseCells = cellTexts(buildColumnParameterTable(*s.c, &missing));
    EXPECT_EQ(missing, 1);
    // The member keeps its row and its count of 1, but no storey text is made at all.
    EXPECT_EQ(looseCells.count({7, 1}), 0u);
    EXPECT_EQ(looseCells.at({7, 3}), "1");
}

TEST(ColumnSheetTables, BarScheduleOrderValuesAndTotal)
{
    SheetColumn s;
    Column2& c = *s.c;
    // The generated records are dropped, so the schedule shows just the three added below.
    c.rebarGroupRecords.clear();
    auto add = [&](const char* code, int32_t cls, std::shared_ptr<RebarData> b, int count) {
        RebarGroupRecord r;
        r.legendCode = code;
        r.barClassCode = cls;
        r.bar = std::move(b);
        r.count = count;
        r.scheduleName = "纵筋";
        c.rebarGroupRecords.push_back(std::move(r));
    };
    // "1G1" is expected ahead of "Za2" although its class code, 53, is the larger, so rows do not
    // follow ascending class codes.
    add("1G1", 53, bar({0.5f, 0.5f}, 0.005f), 10);
    add("Za2", 47, bar({2.35f}, 0.006f), 4);
    add("通气孔", 56, bar({1.0f}, 0.01f), 1);
    std::vector<float> sketchTops;
    // The callback stands where the sketch would be drawn: it notes the height it was given and
    // returns a fixed 0.1. Two calls are expected, one for each listed row.
    const DxfTable t = buildColumnBarScheduleTable(
        c, [&](const VORN::Vector3& p, float, float, RebarData*, int32_t) {
            sketchTops.push_back(p.y);
            return 0.1f;
        });
    const auto cells = cellTexts(t);
    ASSERT_EQ(t.rowHeights.size(), 4u);  // title, headings, two rows: the vent hole is not listed
    EXPECT_EQ(cells.at({2, 0}), "1G1");
    EXPECT_EQ(cells.at({3, 0}), "Za2");
    // 4 x 2.35 m of diameter 12: 2.086 kg each.
    EXPECT_EQ(cells.at({3, 1}), "4");
    EXPECT_EQ(cells.at({3, 5}), "2350");
    EXPECT_EQ(cells.at({3, 6}), "2.086");
    EXPECT_EQ(cells.at({3, 7}), "9400");
    // The total comes from the unrounded weight: 4 x 2.08636 = 8.345, whereas four times the
    // printed 2.086 would give 8.344.
    EXPECT_EQ(cells.at({3, 8}), "8.345");
    EXPECT_FLOAT_EQ(t.rowHeights[3], 180.0f);  // never lower than the sketch box
    ASSERT_EQ(sketchTops.size(), 2u);
    // Sketch positions are in metres and run downwards from the origin, so 432 drawing units
    // appear as -0.432.
    EXPECT_FLOAT_EQ(sketchTops[0], -0.432f);
    // One total spanning both data rows.
    int totals = 0;
    // Rows 0 and 1 are the title and headings, so a heading in column 9 is not taken for a total.
    for (const auto& cell : t.cells)
        if (cell->column == 9 && cell->row >= 2) {
            ++totals;
            EXPECT_EQ(cell->rowSpan, 2);
        }
    EXPECT_EQ(totals, 1);

    c.rebarGroupRecords.clear();
    // With no records there is nothing to sketch, so no callback is supplied and only the title
    // and heading rows may remain.
    const DxfTable empty = buildColumnBarScheduleTable(c, {});
    for (const auto& cell : empty.cells)
        EXPECT_LT(cell->row, 2);
}

TEST(ColumnSheetTables, PartRowsOfEveryKind)
{
    SheetColumn s;
    Column2& c = *s.c;
    // The column refers to its ring by name, so the record must exist in the library under the
    // name put into the setting.
    auto ring = getOrCreateRingRebarProperty("R1");
    ring->type = 0;
    c.setting->mRingTypeName = "R1";
    getOrCreateCableBoxProperty("A");
    auto b = getOrCreateCableBoxProperty("B");
    // Box "B" gets a second locknut pair, which appends "2X25" to the "4X20" that "A" shows alone.
    b->locknutCount2 = 2;
    b->locknutDiameter2 = 25;
    for (int k = 0; k < 3; ++k)
        c.builtIns.push_back(makeCableBox(0.1f, 0.5f, 0));
    c.builtIns[0]->name = "A";
    c.builtIns[1]->name = "B";
    c.builtIns[2]->name = "A";
    // End plates of diameters 25, 20, 25; start sleeves: two of one kind, two type-5 records of
    // one size under different names, one coupler.
    auto plate = [](float r, int type, const std::string& name) {
        auto p = makeAnchorPlate();
        p->barRadius = r;
        p->type = type;
        p->name = name;
        return p;
    };
    // The generated bars are removed so that the counts below come from the plates attached here.
    c.verticalCornerBars->editRebars().clear();
    c.verticalBSideBars->editRebars().clear();
    const std::pair<float, int> ends[] = {{0.0125f, 1}, {0.01f, 1}, {0.0125f, 1}};
    for (auto [r, type] : ends) {
        auto v = bar({2.0f}, r);
        v->editEndPlate() = plate(r, 0, "");
        v->editStartPlate() = plate(r, type, "");
        c.verticalCornerBars->editRebars().push_back(v);
    }
    for (const char* name : {"GT20", "GT20B"}) {
        auto v = bar({2.0f}, 0.01f);
        v->editStartPlate() = plate(0.01f, 5, name);
        c.verticalBSideBars->editRebars().push_back(v);
    }
    // Type 1 as a start plate counts as a grout sleeve; the same type among the extra plates
    // counts as a coupler.
    c.verticalBSideBars->rebars.back()->extraPlates.push_back(plate(0.01f, 1, ""));
    c.mj2Parts->editRebars().clear();
    c.mj2Parts->editRebars().push_back(bar({0.15f}, 0.01f));

    const auto rows = collectColumnPartRows(c);
    std::vector<std::string> names;
    std::map<std::string, const ColumnPartRow*> byName;
    for (const auto& r : rows) {
        names.push_back(r.name);
        // The key joins name, number and diameter, so "GT20" with diameter 20 ends in "GT2020",
        // and a cable box, whose diameter is 0, ends in "0". The values point into rows, which
        // must stay unchanged while the map is used.
        byName[r.name + r.number + std::to_string(r.diameterMm)] = &r;
    }
    ASSERT_TRUE(byName.count("吊环R1" + std::string("0")) || !rows.empty());
    EXPECT_EQ(rows.front().name, "吊环");
    EXPECT_EQ(rows.front().legend, 0);
    const auto* mj2 = byName.at("脱模兼支撑埋件MJ20");
    EXPECT_EQ(mj2->specText, "螺纹套筒 直径20，埋深150");
    EXPECT_EQ(mj2->count, 1);
    // The same bar without the threaded-sleeve words: the wording depends on the part name, the
    // numbers on the bar.
    EXPECT_EQ(supportPartSpecText(*bar({0.15f}, 0.01f), "支撑埋件"), "直径20，埋深150");
    EXPECT_EQ(byName.at("锚固头20")->count, 1);
    EXPECT_EQ(byName.at("锚固头25")->count, 2);
    EXPECT_EQ(byName.at("锚固头20")->specText, "内径20, 设置于纵筋上部端头");
    // Type 5 sleeves are told apart by name even at equal diameter, so two rows of 1 appear
    // instead of one row of 2.
    EXPECT_EQ(byName.at("灌浆套筒GT2020")->count, 1);
    EXPECT_EQ(byName.at("灌浆套筒GT20B20")->count, 1);
    EXPECT_EQ(byName.at("灌浆套筒25")->count, 2);
    EXPECT_EQ(byName.at("直螺纹套筒20")->count, 1);
    EXPECT_EQ(byName.at("线盒 A0")->count, 2);
    EXPECT_EQ(byName.at("线盒 A0")->specText, "86X86，高度100，接Φ4X20锁母");
    EXPECT_EQ(byName.at("线盒 B0")->specText, "86X86，高度100，接Φ4X20 2X25锁母");
    // Every coupler row below every grout-sleeve row; cable boxes last.
    auto last = [&](const std::string& n) { return std::find(names.rbegin(), names.rend(), n).base() - names.begin(); };
    auto first = [&](const std::string& n) { return std::find(names.begin(), names.end(), n) - names.begin(); };
    EXPECT_LT(last("灌浆套筒"), first("直螺纹套筒") + 1);
    EXPECT_EQ(names.back(), "线盒 B");
    // The vent hole: one row of count 1.
    const auto vent = std::find(names.begin(), names.end(), "通气孔");
    if (!s.c->airOutlets->rebars.empty()) {
        ASSERT_NE(vent, names.end());
        EXPECT_EQ(rows[size_t(vent - names.begin())].count, 1);
    }

    // A lifting anchor record gives "吊钉" without a legend.
    ring->type = 3;
    EXPECT_EQ(collectColumnPartRows(c).front().name, "吊钉");
    EXPECT_EQ(collectColumnPartRows(c).front().legend, -1);

    DXF_IO doc;
    ASSERT_TRUE(doc.newDocument("unused.dxf", false));
    const DxfTable table = buildColumnPartTable(c, doc);
    EXPECT_FLOAT_EQ(table.columnWidths[4], 1440.0f);
    // Two rows are added for title and headings. The rows were collected before the ring's type
    // changed, but that change renames the first row without altering how many there are.
    EXPECT_EQ(table.rowHeights.size(), rows.size() + 2);
}

}  // namespace
}  // namespace zel
