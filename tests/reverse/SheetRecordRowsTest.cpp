// Rows of sheet tables into records: the readers of cell texts, header rows and the kinds data
// cells take over, the table kind of a row, embedded-part, component, rebar and truss-bar rows,
// the completion of component records, the split of numbers and their order.
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/SingleLine.h"
#include "reverse/SheetTableRows.h"

namespace zel {
namespace {

// A sub-table built cell by cell: each cell spans grid columns [c0, c1] of one grid row.
struct Grid {
    std::vector<std::shared_ptr<textItem>> texts;
    std::vector<std::shared_ptr<tabItem>> cells;
    CellRows rows;

    CellRow& row() { return rows.emplace_back(); }
    tabItem* cell(uint64_t kinds, std::vector<std::string> words, int32_t c0, int32_t c1 = -1)
    {
        auto c = std::make_shared<tabItem>();
        const int32_t r = int32_t(rows.size()) - 1;
        c->kinds = kinds;
        c->firstRow = c->lastRow = r;
        c->firstColumn = c0;
        c->lastColumn = c1 < 0 ? c0 : c1;
        c->rect = {float(c0), float(r + 1) * 0.3f, float(c->lastColumn + 1), float(r) * 0.3f};
        for (const std::string& w : words) {
            auto t = std::make_shared<textItem>();
            t->text = w, t->x = (c->rect[0] + c->rect[2]) / 2, t->z = (c->rect[1] + c->rect[3]) / 2;
            t->height = 0.1f, t->width = 0.1f * float(w.size()), t->size = 0.1f;
            c->texts.push_back(t.get());
            texts.push_back(t);
        }
        cells.push_back(c);
        rows.back().push_back(c.get());
        return c.get();
    }
    // Runs the row step over a sheet holding this grid as its only sub-table.
    std::shared_ptr<TabPhaseResoult> parse(DwgDraw_SingleSubPlate& sheet)
    {
        sheet.tables.emplace_back();
        sheet.tables.back().rowBlocks.push_back(rows);
        sheet.result = makeAttachedDataRecord();
        sheet.parseSheetTables();
        return sheet.result;
    }
};

TEST(SheetRecordRows, CellTextReaders)
{
    struct Case {
        const char* text;
        std::optional<int32_t> integer;
        std::optional<double> number;
    };
    const Case cases[] = {
        {"12根", 12, 12.0},
        {"单长 2000.5", 2000, 2000.5},
        {".5m", 5, 0.5},
        {"无", std::nullopt, std::nullopt},
        {"x.", std::nullopt, std::nullopt},
        // Out of range is no value, never a wrapped or undefined one.
        {"99999999999", std::nullopt, 99999999999.0},
        {"1e999", 1, std::nullopt},
        // A decimal comma is not a decimal point, whatever the locale says.
        {"1,25", 1, 1.0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(readCellInteger(c.text), c.integer) << c.text;
        EXPECT_EQ(readCellNumber(c.text), c.number) << c.text;
    }
    EXPECT_EQ(sixDecimals(80), "80.000000");
}

TEST(SheetRecordRows, DimensionTextsAndConcreteGrades)
{
    struct Case {
        const char* text;
        bool forced;
        float length, width, thickness, cast;
    };
    const Case cases[] = {
        {"3000*1200*60", false, 3.0f, 1.2f, 0.06f, 0},
        {"3000*1200*(60+70)", false, 3.0f, 1.2f, 0.06f, 0.07f},
        {"3000x1200x60", false, 3.0f, 1.2f, 0.06f, 0},
        {"2.5", false, 0.002f, 0.005f, 0, 0},
        {"99999999999999999999*1200", false, 1.2f, 0, 0, 0},
    };
    for (const Case& c : cases) {
        PlateInfo p;
        parseDimensionText(p, c.text, c.forced);
        EXPECT_FLOAT_EQ(p.length, c.length) << c.text;
        EXPECT_FLOAT_EQ(p.width, c.width) << c.text;
        EXPECT_FLOAT_EQ(p.thickness, c.thickness) << c.text;
        EXPECT_FLOAT_EQ(p.castThickness, c.cast) << c.text;
    }
    // Filled fields are kept unless forced or four integers are given.
    PlateInfo p;
    p.length = 5;
    parseDimensionText(p, "1200*60", false);
    EXPECT_FLOAT_EQ(p.length, 5.0f);
    EXPECT_FLOAT_EQ(p.width, 1.2f);
    parseDimensionText(p, "3000", true);
    EXPECT_FLOAT_EQ(p.length, 3.0f);

    const std::pair<const char*, int32_t> grades[] = {
        {"c30", 2}, {"C30。", 2}, {" ,C50; ", 6}, {">=60", 8}, {"C60", 9}, {"   ", 9}, {"C30混凝土", 9}};
    for (const auto& [text, grade] : grades) {
        PlateInfo q;
        EXPECT_EQ(parseConcreteGrade(q, text), grade != 9) << text;
        EXPECT_EQ(q.concreteGrade, grade) << text;
    }
}

TEST(SheetRecordRows, BarDescriptions)
{
    struct Case {
        std::string text;
        int32_t grade, count;
        float radius, radius2;
        const char* kept;
    };
    const Case cases[] = {
        {"12C10", 2, 12, 0.005f, 0, ""},
        {"C10", 4, 0, 0, 0, "C10"},
        {"\u0084" "8@200", 2, 0, 0.004f, 0.1f, ""},
        {"\u0084" "8/10", 2, 0, 0.004f, 0.005f, ""},
        {"钢筋", 4, 0, 0, 0, "钢筋"},
    };
    for (const Case& c : cases) {
        rebarInfo r;
        r.setSpecText(c.text);
        EXPECT_EQ(r.grade, c.grade) << c.text;
        EXPECT_EQ(r.count, c.count) << c.text;
        EXPECT_FLOAT_EQ(r.radius, c.radius) << c.text;
        EXPECT_FLOAT_EQ(r.radius2, c.radius2) << c.text;
        EXPECT_EQ(r.specText, c.kept) << c.text;
    }
}

TEST(SheetRecordRows, RebarTableWithTotalsRow)
{
    Grid g;
    const uint64_t T = CK_REBAR_TABLE | CK_DEFINED_HEADER;
    g.row();
    g.cell(T | CK_NUMBER, {"编号"}, 0);
    g.cell(T | CK_SPEC, {"规格"}, 1);
    g.cell(T | CK_LENGTH, {"单长(mm)"}, 2);
    g.cell(T | CK_DIAMETER, {"直径"}, 3);
    g.cell(T | CK_REMARK, {"备注"}, 4);
    g.cell(T | CK_COUNT, {"数量"}, 5);
    g.row();
    g.cell(0, {"1"}, 0);
    g.cell(CK_BAR_SPEC_TEXT, {"12C10"}, 1);
    g.cell(0, {"2000"}, 2);
    g.cell(0, {"70"}, 3);
    g.cell(0, {"板底", "通长"}, 4);
    g.cell(0, {"12"}, 5);
    // Without its count the grade is not read; the diameter cell gives the radius.
    g.row();
    g.cell(0, {"2"}, 0);
    g.cell(0, {"C10"}, 1);
    g.cell(0, {"1500"}, 2);
    g.cell(0, {"20"}, 3);
    g.cell(0, {}, 4);
    g.cell(0, {"4"}, 5);
    g.row();
    g.cell(CK_TOTAL_ROW, {"合计"}, 0, 1);
    g.cell(0, {"3500"}, 2);
    DwgDraw_SingleSubPlate sheet;
    sheet.rebarGradeOverride = 3;
    const auto result = g.parse(sheet);
    // The description column of the header is marked from its first data cell.
    EXPECT_NE(g.rows[0][1]->kinds & CK_BAR_SPEC_TEXT, 0u);
    EXPECT_NE(g.rows[1][2]->kinds & (CK_LENGTH | CK_REBAR_TABLE), 0u);
    ASSERT_EQ(result->rebars.size(), 2u);
    const rebarInfo& a = *result->rebars[0];
    EXPECT_EQ(a.mark, "1");
    EXPECT_EQ(a.name, "底筋");
    EXPECT_EQ(a.grade, 2);
    EXPECT_EQ(a.count, 12);
    EXPECT_FLOAT_EQ(a.radius, 0.005f);  // the 70 of the diameter cell is no diameter
    EXPECT_FLOAT_EQ(a.unitLength, 2.0f);
    EXPECT_FLOAT_EQ(a.totalLength, 24.0f);
    EXPECT_EQ(a.remark, "板底，通长");
    EXPECT_FLOAT_EQ(a.sketchBox[3], 0.3f);
    EXPECT_FLOAT_EQ(a.sketchBox[2], 0.3f);
    bool linked = false;
    for (const RowKeyword& k : a.keywords)
        linked = linked || (k.text == "规格" && k.kindFlags == 0xC0000);
    EXPECT_TRUE(linked);
    const rebarInfo& b = *result->rebars[1];
    EXPECT_EQ(b.grade, 3);  // the sheet's override
    EXPECT_EQ(b.specText, "C10");
    EXPECT_FLOAT_EQ(b.radius, 0.01f);
    EXPECT_TRUE(result->trusses.empty());
    EXPECT_EQ(sheet.flags, CK_REBAR_TABLE);
}

TEST(SheetRecordRows, TableKindAndEmbeddedPartGroups)
{
    // Two rebar cells and two component cells: the earlier flag wins the tie.
    {
        Grid g;
        g.row();
        g.cell(CK_REBAR_TABLE, {"x"}, 0);
        g.cell(CK_COMPONENT_TABLE, {"y"}, 1);
        g.cell(CK_REBAR_TABLE, {"x"}, 2);
        g.cell(CK_COMPONENT_TABLE, {"y"}, 3);
        DwgDraw_SingleSubPlate sheet;
        sheet.result = makeAttachedDataRecord();
        parseTableRow(sheet, g.rows[0], {});
        EXPECT_EQ(sheet.flags, CK_REBAR_TABLE);
        // A single narrow cell resets the kind and is not read.
        Grid h;
        h.row();
        h.cell(CK_COMPONENT_TABLE, {"z"}, 0);
        parseTableRow(sheet, h.rows[0], {});
        EXPECT_EQ(sheet.flags, 0u);
    }
    struct Case {
        uint64_t first, last;
        size_t group;  // 1, 2, 3 or 0 for dropped
        const char* type;
    };
    const Case cases[] = {
        {CK_CABLE_BOX, 0, 3, "86盒"},         // an earlier cable-box cell is overridden by the last one
        {0, CK_CABLE_BOX, 1, "86盒"},
        {0, CK_WATER_STOP, 2, "止水节"},
        {0, 0, 0, "总数"},                    // a totals record is parsed, then dropped
        {CK_DEFINED_HEADER, CK_DEFINED_HEADER, 3, "吊钉"},
    };
    for (const Case& c : cases) {
        Grid g;
        const uint64_t E = CK_EMBED_TABLE;
        g.row();
        g.cell(E | CK_HEADER | CK_NUMBER, {"编号"}, 0);
        g.cell(E | CK_HEADER | CK_TYPE, {"类型"}, 1, 2);
        g.cell(E | CK_HEADER | CK_COUNT, {"数量"}, 3);
        g.row();
        g.cell(c.first, {"M1"}, 0);
        // The type cell spans two header columns and takes the flags of both.
        g.cell(0, {c.type}, 1, 2);
        g.cell(c.last, {"4个"}, 3);
        DwgDraw_SingleSubPlate sheet;
        const auto r = g.parse(sheet);
        const std::vector<std::shared_ptr<embedInfo>>* groups[] = {&r->embeds1, &r->embeds2, &r->embeds3};
        for (size_t k = 0; k < 3; ++k)
            EXPECT_EQ(groups[k]->size(), c.group == k + 1 ? 1u : 0u) << c.type << " group " << k + 1;
        if (c.group == 0)
            continue;
        const embedInfo& e = *groups[c.group - 1]->front();
        EXPECT_EQ(e.name, "M1");
        EXPECT_EQ(e.spec, c.type);
        EXPECT_EQ(e.count, 4);
        EXPECT_FLOAT_EQ(e.rowBottom, 0.3f);
        ASSERT_EQ(e.keywords.size(), 3u);
        EXPECT_EQ(e.keywords[1].text, "类型");
        EXPECT_EQ(e.keywords[1].kindFlags, 0x10200u);
    }
}

TEST(SheetRecordRows, ComponentRecordsCompletedSplitAndOrdered)
{
    Grid g;
    const uint64_t C = CK_COMPONENT_TABLE;
    g.row();
    g.cell(C | CK_HEADER | CK_NUMBER, {"构件编号"}, 0);
    g.cell(C | CK_HEADER | CK_SIZE, {"尺寸"}, 1);
    g.cell(C | CK_HEADER | CK_PER_FLOOR, {"个/层"}, 2);
    g.cell(C | CK_HEADER | CK_FLOOR_COUNT, {"层数"}, 3);
    g.cell(C | CK_HEADER | CK_WEIGHT, {"重量(t)"}, 4);
    g.cell(C | CK_HEADER | CK_HEIGHT | CK_ELEVATION, {"标高"}, 5);
    g.cell(C | CK_HEADER | CK_CONCRETE, {"混凝土强度"}, 6);
    g.row();
    g.cell(0, {"DBD-10,DBD-2"}, 0);
    g.cell(0, {"3000*1200*(60+70)"}, 1);
    g.cell(0, {"4"}, 2);
    g.cell(0, {"3"}, 3);
    g.cell(0, {"1.25"}, 4);
    g.cell(0, {"2.950"}, 5);
    g.cell(CK_CONCRETE_GRADE_TEXT, {"C30"}, 6);
    // A multi-component table: rows without number take the component table's number.
    Grid m;
    const uint64_t M = CK_MULTI_TABLE;
    m.row();
    m.cell(M | CK_HEADER | CK_NUMBER, {"编号"}, 0);
    m.cell(M | CK_HEADER | CK_TOTAL_COUNT, {"总数"}, 1);
    m.cell(M | CK_HEADER | CK_FLOOR, {"楼层"}, 2);
    m.row();
    m.cell(0, {"叠合板A"}, 0);
    m.cell(0, {"5"}, 1);
    m.cell(0, {"3F"}, 2);
    m.row();
    m.cell(0, {}, 0);
    m.cell(0, {"1"}, 1);
    m.cell(0, {"4F"}, 2);
    DwgDraw_SingleSubPlate sheet;
    sheet.tables.emplace_back();
    sheet.tables.back().rowBlocks = {g.rows, m.rows};
    sheet.result = makeAttachedDataRecord();
    sheet.parseSheetTables();
    const TabPhaseResoult& r = *sheet.result;
    // The number cell's second number gave a copy; plain numbers come first in natural order and
    // the plate's own number appears again, so the first plain record became the plate.
    EXPECT_EQ(r.plate->number, "DBD-2");
    std::vector<std::string> numbers;
    for (const auto& p : r.morePlates)
        numbers.push_back(p->number);
    EXPECT_EQ(numbers, (std::vector<std::string>{"DBD-10", "叠合板A"}));
    const PlateInfo& p = *r.plate;
    EXPECT_FLOAT_EQ(p.length, 3.0f);
    EXPECT_FLOAT_EQ(p.width, 1.2f);
    EXPECT_FLOAT_EQ(p.thickness, 0.06f);
    EXPECT_FLOAT_EQ(p.castThickness, 0.07f);
    EXPECT_EQ(p.countPerFloor, 4);
    EXPECT_EQ(p.totalCount, 12);
    EXPECT_EQ(p.elevationText, "2.950");
    EXPECT_EQ(p.concreteGrade, 2);
    EXPECT_FLOAT_EQ(p.weight, 1.25f);
    EXPECT_FLOAT_EQ(p.totalWeight, 15.0f);
    // The multi-component row keeps its own total and takes what it lacks from the plate.
    const PlateInfo& a = *r.morePlates[1];
    EXPECT_EQ(a.totalCount, 5);
    EXPECT_EQ(a.floorCount, 3);
    EXPECT_EQ(a.countPerFloor, 4);
    EXPECT_FLOAT_EQ(a.weight, 1.25f);
    EXPECT_FLOAT_EQ(a.totalWeight, 6.25f);
    EXPECT_EQ(a.floorText, "3F");
    EXPECT_EQ(a.concreteGrade, 2);
    bool linked = false;
    for (const RowKeyword& k : r.headerLinks1)
        linked = linked || (k.text == "个/层" && k.kindFlags == 0x80000400);
    EXPECT_TRUE(linked);

    // Count rules of the completion on single records.
    struct Counts {
        int32_t total, perFloor, floors, wantTotal, wantPerFloor;
    };
    for (const Counts& c : {Counts{5, 0, 2, 5, 2}, Counts{1, 0, 3, 1, 1}, Counts{0, 4, 3, 12, 4}, Counts{0, 0, 0, 1, 1}}) {
        TabPhaseResoult t;
        t.plate = makePlateInfo();
        t.plate->totalCount = c.total, t.plate->countPerFloor = c.perFloor, t.plate->floorCount = c.floors;
        completeComponentRecords(t);
        EXPECT_EQ(t.plate->totalCount, c.wantTotal);
        EXPECT_EQ(t.plate->countPerFloor, c.wantPerFloor);
    }
}

TEST(SheetRecordRows, TrussBarRowsAndSketches)
{
    struct Case {
        const char* text;
        const char* name;
        float length;
    };
    const Case cases[] = {
        {"A80 2700", "A80", 2.7f},
        {"2700，A80", "A80", 2.7f},
        {"80-2700", "80.000000", 2.7f},  // no separator: the smaller number with six decimals
        {"A80", "1", 0},                 // one number: nothing; the row is not a truss row
    };
    for (const Case& c : cases) {
        Grid g;
        const uint64_t T = CK_TRUSS_TABLE;
        g.row();
        g.cell(T | CK_HEADER | CK_NUMBER, {"编号"}, 0);
        g.cell(T | CK_HEADER | CK_SPEC_LENGTH, {"规格及长度"}, 1);
        g.row();
        g.cell(0, {"1"}, 0);
        g.cell(0, {c.text}, 1);
        DwgDraw_SingleSubPlate sheet;
        const auto r = g.parse(sheet);
        if (c.length == 0) {
            EXPECT_TRUE(r->trusses.empty()) << c.text;
            continue;
        }
        ASSERT_EQ(r->trusses.size(), 1u) << c.text;
        EXPECT_EQ(r->trusses[0]->kind, 3);
        EXPECT_EQ(r->trusses[0]->name, c.name);
        EXPECT_FLOAT_EQ(r->trusses[0]->unitLength, c.length);
    }

    // A heading naming size and length ("桁架规格及长度") gives its cells both flags through the
    // built-in words; the cell's text as the grid step leaves it has lost its blanks, the drawn
    // text keeps them. Before, "A80 3400" read as the name "A803400" of a bar 803.4 m long and
    // "A80，3400" as one of 0.08 m, which was no row.
    struct Drawn {
        const char* text;
        const char* drawn;
        uint64_t heading;
        const char* name;
        float length;
    };
    const Drawn drawnCases[] = {
        {"A803400", "A80 3400", CK_SPEC | CK_LENGTH, "A80", 3.4f},
        {"A80，3400", "A80，3400", CK_SPEC | CK_LENGTH, "A80", 3.4f},
        {"A803400", "A80\t3400", CK_SPEC | CK_LENGTH, "A80", 3.4f},
        {"A803400", "A80 3400", CK_SPEC_LENGTH, "A80", 3.4f},
        {"3400", "3400", CK_SPEC | CK_LENGTH, "3400", 3.4f},  // one number: name and length as written
        {"A80", "A80", CK_SPEC | CK_LENGTH, "", 0},           // 0.08 m: no truss row
        {"A90-2700", "A90-2700", CK_SPEC | CK_LENGTH, "", 0},  // no separator: not split, 0.09 m
        {"A90-2700", "A90-2700", CK_SPEC_LENGTH, "90.000000", 2.7f},
    };
    for (const Drawn& c : drawnCases) {
        Grid g;
        const uint64_t T = CK_TRUSS_TABLE;
        g.row();
        g.cell(T | CK_HEADER | CK_NUMBER, {"编号"}, 0);
        g.cell(T | CK_HEADER | c.heading, {"桁架规格及长度"}, 1);
        g.row();
        g.cell(0, {"1"}, 0);
        g.cell(0, {c.text}, 1)->texts.front()->drawnText = c.drawn;
        DwgDraw_SingleSubPlate sheet;
        const auto r = g.parse(sheet);
        if (c.length == 0) {
            EXPECT_TRUE(r->trusses.empty()) << c.drawn;
            continue;
        }
        ASSERT_EQ(r->trusses.size(), 1u) << c.drawn;
        EXPECT_EQ(r->trusses[0]->name, c.name) << c.drawn;
        EXPECT_FLOAT_EQ(r->trusses[0]->unitLength, c.length) << c.drawn;
        EXPECT_EQ(r->trusses[0]->mark, "1");
    }

    // A bar sketch in the processing-size cell, in coordinates of the narrowed sketch area.
    Grid g;
    const uint64_t R = CK_REBAR_TABLE;
    g.row();
    g.cell(R | CK_HEADER | CK_COUNT_DIAMETER, {"数量直径"}, 0);
    g.cell(R | CK_HEADER | CK_SKETCH, {"加工尺寸"}, 1, 4);
    g.row();
    g.cell(0, {"6", "8"}, 0);
    tabItem* sketch = g.cell(0, {"1500"}, 1, 4);
    SingleLine line;
    line.addPoint(VORN::Vector3(1.5f, 0, 0.4f));
    line.addPoint(VORN::Vector3(3.5f, 0, 0.4f));
    sketch->lines.push_back(&line);
    sketch->texts.front()->x = 2.5f, sketch->texts.front()->z = 0.45f;
    // Without a grade a sketched row would pass for a truss bar; the sheet's grade makes it a bar.
    DwgDraw_SingleSubPlate sheet;
    sheet.rebarGradeOverride = 2;
    const auto r = g.parse(sheet);
    ASSERT_EQ(r->rebars.size(), 1u);
    const rebarInfo& bar = *r->rebars[0];
    EXPECT_EQ(bar.count, 6);
    EXPECT_FLOAT_EQ(bar.radius, 0.004f);
    EXPECT_EQ(bar.grade, 2);
    // Content box x 1.5 .. 3.5, z 0.4 .. 0.5, text height 0.1: m = 0.2, so the cell (width 4)
    // narrows to 2 x 0.7 x 2 = 2.8 from x 1.1; t = 0.8, so its height 0.3 narrows to 0.26 from
    // z 0.32.
    EXPECT_NEAR(bar.sketchBox[0], 2.8f, 1e-6);
    EXPECT_NEAR(bar.sketchBox[1], 0.26f, 1e-6);
    ASSERT_EQ(bar.sketchLines.size(), 1u);
    EXPECT_NEAR(bar.sketchLines[0].vertices[0].x, 0.4f, 1e-6);
    EXPECT_NEAR(bar.sketchLines[0].vertices[0].y, -0.08f, 1e-6);
    EXPECT_FLOAT_EQ(bar.sketchLines[0].vertices[0].z, 0.0f);
    ASSERT_EQ(bar.sketchTexts.size(), 1u);
    EXPECT_NEAR(bar.sketchTexts[0]->x, 1.4f, 1e-6);
    EXPECT_NEAR(bar.sketchTexts[0]->z, -0.13f, 1e-6);
}

}  // namespace
}  // namespace zel
