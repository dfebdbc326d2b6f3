// Reading sheet tables row by row: head hits and the split of a table per head, the cut-off after
// an empty ruled stretch, rows with gap cells, cell kinds, transposed key-value blocks, the cut at
// header rows and the grid spans of the cells.
#include <gtest/gtest.h>

#include "geometry/SingleLine.h"
#include "reverse/SheetTableRows.h"

namespace zel {
namespace {

struct Cells {
    std::vector<std::shared_ptr<textItem>> texts;
    std::vector<std::shared_ptr<tabItem>> cells;
    std::vector<std::unique_ptr<SingleLine>> lines;

    tabItem* add(float x0, float z0, float x1, float z1, std::vector<std::string> words = {}, float size = 0.1f)
    {
        auto c = std::make_shared<tabItem>();
        c->rect = {x0, z1, x1, z0};
        float z = (z0 + z1) / 2;
        for (const std::string& w : words) {
            auto t = std::make_shared<textItem>();
            t->text = w, t->x = (x0 + x1) / 2, t->z = z, t->size = size;
            z += size * 0.3f;
            c->texts.push_back(t.get());
            texts.push_back(t);
        }
        cells.push_back(c);
        return c.get();
    }
    SheetTable table() const
    {
        SheetTable t;
        t.cells = cells;
        t.texts = texts;
        SheetRect r = cells.front()->rect;
        for (const auto& c : cells)
            r = {std::min(r[0], c->rect[0]), std::max(r[1], c->rect[1]), std::max(r[2], c->rect[2]),
                 std::min(r[3], c->rect[3])};
        t.rect = r;
        return t;
    }
    const SingleLine* line(float x0, float z0, float x1, float z1)
    {
        auto l = std::make_unique<SingleLine>();
        l->addPoint(VORN::Vector3(x0, 0, z0), 0);
        l->addPoint(VORN::Vector3(x1, 0, z1), 0);
        lines.push_back(std::move(l));
        return lines.back().get();
    }
};

std::vector<std::vector<std::string>> rowTexts(const CellRows& rows)
{
    std::vector<std::vector<std::string>> out;
    for (const CellRow& row : rows) {
        out.emplace_back();
        for (const tabItem* c : row)
            out.back().push_back(c->texts.empty() ? "-" : c->texts.front()->text);
    }
    return out;
}

TableHeadTemplate head(std::vector<std::vector<std::string>> rows, bool horizontal = true)
{
    TableHeadTemplate t;
    t.rows = std::move(rows);
    t.horizontal = horizontal;
    return t;
}

TEST(SheetTableRows, LineEndsAcrossTable)
{
    // Vertical rules across a head from x 0 to 3, z 0 to 0.3.
    const std::vector<TableRule> rules = {{-0.01f, 0, 2.0f}, {3.01f, 0, 2.0f}, {1.0f, 0, 1.0f}, {2.0f, 0, 1.005f},
                                          {5.0f, 0, 4.0f},   {1.5f, 0.5f, 0.9f}};
    // Sides weigh 4 each (s = 2, T = W + 4): the merged group at 2.0 weighs 8 and stays for W = 2,
    // its head goes for W = 4 (the record merged into it, of weight 0, stays); the group at 1.0
    // weighs 2 and stays; the far rule and the one beside the head are not counted.
    EXPECT_EQ(lineEndsAcross(0.01f, rules, true, 0, 0.3f, 0, 3, 2), (std::vector<float>{1.0f, 1.005f, 2.0f, 2.0f}));
    EXPECT_EQ(lineEndsAcross(0.01f, rules, true, 0, 0.3f, 0, 3, 4), (std::vector<float>{1.0f, 1.005f, 2.0f}));
    EXPECT_TRUE(lineEndsAcross(0.01f, {}, true, 0, 0.3f, 0, 3, 2).empty());
}

TEST(SheetTableRows, TwoHeadsSplitATableAndRowsFillGaps)
{
    Cells c;
    c.add(0, 0, 1, 0.3f, {"编号"});
    c.add(1, 0, 2, 0.3f, {"数量"});
    c.add(0, 0.3f, 1, 0.6f, {"A1"});
    c.add(1, 0.3f, 2, 0.6f, {"2"});
    c.add(0, 0.6f, 1, 0.9f, {"名称"});
    c.add(1, 0.6f, 2, 0.9f, {"规格"});
    c.add(1, 0.9f, 2, 1.2f, {"Y"});  // the row of the second table starts late
    DwgDraw_SingleSubPlate sheet;
    sheet.tables.push_back(c.table());
    TableHeadMap heads;
    heads[2].push_back(head({{"编号", "数量"}}));
    heads[4].push_back(head({{"名称", "规格"}}));
    sheet.findTableHeads(heads, 2);
    ASSERT_EQ(sheet.tables.size(), 2u);
    ASSERT_EQ(sheet.tables[0].rowBlocks.size(), 1u);
    EXPECT_TRUE(sheet.tables[0].horizontalHead);
    EXPECT_EQ(rowTexts(sheet.tables[0].rowBlocks[0]), (std::vector<std::vector<std::string>>{{"编号", "数量"}, {"A1", "2"}}));
    EXPECT_EQ(sheet.tables[0].texts.size(), 4u);
    EXPECT_EQ(sheet.tables[0].allCells.size(), 4u);
    EXPECT_EQ(sheet.tables[0].regionRects.size(), 1u);
    // The second table: a gap cell before "Y".
    EXPECT_EQ(rowTexts(sheet.tables[1].rowBlocks[0]), (std::vector<std::vector<std::string>>{{"名称", "规格"}, {"-", "Y"}}));
    EXPECT_EQ(sheet.tables[1].cells.size(), 4u);

    // The head word as a cell's second text does not match.
    Cells d;
    d.add(0, 0, 1, 0.3f, {"x", "编号"});
    d.add(1, 0, 2, 0.3f, {"数量"});
    d.add(0, 0.3f, 1, 0.6f, {"A1"});
    DwgDraw_SingleSubPlate other;
    other.tables.push_back(d.table());
    other.findTableHeads(heads, 2);
    EXPECT_EQ(other.tables.size(), 1u);
    EXPECT_FALSE(other.tables[0].horizontalHead);

    // Without any template the cells stay and rows are still made; a row ending early gets a cell.
    Cells e;
    e.add(0, 0, 1, 0.3f, {"a"});
    e.add(1, 0, 2, 0.3f, {"b"});
    e.add(2, 0, 3, 0.3f, {"c"});
    e.add(0, 0.3f, 1, 0.6f, {"d"});
    DwgDraw_SingleSubPlate plain;
    plain.tables.push_back(e.table());
    plain.findTableHeads({}, 2);
    ASSERT_EQ(plain.tables[0].rowBlocks.size(), 1u);
    EXPECT_EQ(rowTexts(plain.tables[0].rowBlocks[0]), (std::vector<std::vector<std::string>>{{"a", "b", "c"}, {"d", "-"}}));
}

TEST(SheetTableRows, EmptyRuledStretchCutsTheTable)
{
    for (int maxEmpty : {1, 2}) {
        Cells c;
        c.add(0, 0, 1, 0.3f, {"编号"});
        c.add(1, 0, 2, 0.3f, {"数量"});
        c.add(0, 1.3f, 1, 1.6f, {"far"});
        c.add(1, 1.3f, 2, 1.6f, {"away"});
        SheetTable t = c.table();
        t.borderLines = {c.line(0, 1.3f, 2, 1.3f)};
        DwgDraw_SingleSubPlate sheet;
        sheet.tables.push_back(t);
        TableHeadMap heads;
        heads[2].push_back(head({{"编号", "数量"}}));
        sheet.findTableHeads(heads, maxEmpty);
        // One rule below a gap of ten text heights: cut with maxEmpty 1, kept with 2.
        EXPECT_EQ(sheet.tables[0].cells.size(), maxEmpty == 1 ? 2u : 4u) << maxEmpty;
    }
}

TEST(SheetTableRows, CellKindsFromKeywordsGradesAndLinks)
{
    struct Case {
        std::string text;
        uint64_t expected;
    };
    const std::vector<Case> cases = {
        {"钢筋表", 0x4},
        {"钢筋明细表", 0x4},
        {"钢筋强度", 0x40000},
        {"标高", 0x20000000 | 0x200000000},
        {"总重", 0x4000000 | 0x800},
        {"总数", 0x1000000000 | 0x4000000},
        {"c30", 0x200000},
        {"C15", 0},
    };
    for (const Case& k : cases) {
        Cells c;
        c.add(0, 0, 1, 0.3f, {k.text});
        CellRows rows = {{c.cells[0].get()}};
        DwgDraw_SingleSubPlate sheet;
        classifyTableCells(sheet, rows, {});
        EXPECT_EQ(c.cells[0]->kinds, k.expected) << k.text;
    }
    // A bar description with the grade character the drawing import makes of "%%132".
    {
        Cells c;
        c.add(0, 0, 1, 0.3f, {"\u0084" "10@200"});
        CellRows rows = {{c.cells[0].get()}};
        DwgDraw_SingleSubPlate sheet;
        classifyTableCells(sheet, rows, {});
        EXPECT_NE(c.cells[0]->kinds & CK_BAR_SPEC_TEXT, 0u);
    }
    // With keyword links the built-in table is not used.
    {
        Cells c;
        c.add(0, 0, 1, 0.3f, {"编号"});
        c.add(1, 0, 2, 0.3f, {"件号"});
        CellRows rows = {{c.cells[0].get(), c.cells[1].get()}};
        DwgDraw_SingleSubPlate sheet;
        const std::vector<SearchParams::KeywordRule> links = {{0x100, "件号"}};
        sheet.keywordRules = &links;
        classifyTableCells(sheet, rows, {});
        EXPECT_EQ(c.cells[0]->kinds, 0u);
        EXPECT_EQ(c.cells[1]->kinds, 0x100u);
    }
}

TEST(SheetTableRows, HeaderDefinitionsMatchRowsOrColumns)
{
    // Five words need four exact matches in one row.
    {
        Cells c;
        for (int i = 0; i < 5; ++i)
            c.add(float(i), 0, float(i + 1), 0.3f, {i < 3 ? std::string(1, char('a' + i)) : "zz"});
        CellRows rows = {{}};
        for (const auto& cell : c.cells)
            rows[0].push_back(cell.get());
        HeaderCandidates found;
        matchHeaderDefinition(head({{"a"}, {"b"}, {"c"}, {"d"}, {"e"}}), 0x86, rows, found);
        EXPECT_TRUE(found.empty());
        c.cells[3]->texts.front()->text = "d";
        matchHeaderDefinition(head({{"a"}, {"b"}, {"c"}, {"d"}, {"e"}}), 0x86, rows, found);
        ASSERT_EQ(found.count(0), 1u);
        EXPECT_EQ(found[0][0].matches, 4);
        EXPECT_FLOAT_EQ(found[0][0].ratio, 0.8f);
    }
    // One empty cell against four groups counts four empties.
    {
        Cells c;
        c.add(0, 0, 1, 0.3f, {"a"});
        c.add(1, 0, 2, 0.3f, {"b"});
        c.add(2, 0, 3, 0.3f, {"c"});
        c.add(3, 0, 4, 0.3f, {});
        CellRows rows = {{c.cells[0].get(), c.cells[1].get(), c.cells[2].get(), c.cells[3].get()}};
        HeaderCandidates found;
        matchHeaderDefinition(head({{"a"}, {"b"}, {"c"}, {"d"}}), 0x86, rows, found);
        EXPECT_TRUE(found.empty());
    }
    // A vertical key-value block: the transposed view matches a vertical template; the row view
    // wins a tie.
    {
        Cells c;
        c.add(0, 0, 1, 0.3f, {"编号"});
        c.add(1, 0, 2, 0.3f, {"P1"});
        c.add(0, 0.3f, 1, 0.6f, {"数量"});
        c.add(1, 0.3f, 2, 0.6f, {"3"});
        CellRows rows = {{c.cells[0].get(), c.cells[1].get()}, {c.cells[2].get(), c.cells[3].get()}};
        EXPECT_EQ(rowTexts(transposeKeyValueBlocks(rows)),
                  (std::vector<std::vector<std::string>>{{"编号", "数量"}, {"P1", "3"}}));
        TableHeadMap heads;
        heads[1].push_back(head({{"编号", "数量"}}, false));
        DwgDraw_SingleSubPlate sheet;
        classifyTableCells(sheet, rows, heads);
        EXPECT_EQ(rowTexts(rows), (std::vector<std::vector<std::string>>{{"编号", "数量"}, {"P1", "3"}}));
        EXPECT_TRUE(c.cells[0]->transposed);
        EXPECT_EQ(c.cells[0]->kinds & 0x92, 0x92u);
        EXPECT_EQ(c.cells[1]->kinds & 0x92, 0u);
    }
    EXPECT_EQ(headKindMask(2, {{2, {}}, {3, {}}}), 0x86u);
    EXPECT_EQ(headKindMask(2, {{2, {}}}), 0x8eu);
    EXPECT_EQ(headKindMask(5, {}), 0x10000000082u);
}

TEST(SheetTableRows, SubTablesAndGridSpans)
{
    {
        std::vector<int64_t> v = {1040, 1000, 2000};
        mergeCloseCoordinates(v);
        EXPECT_EQ(v, (std::vector<int64_t>{1000, 2000}));
        v = {1060, 1000};
        mergeCloseCoordinates(v);
        EXPECT_EQ(v, (std::vector<int64_t>{1000, 1060}));
    }
    // An upside-down table: the data row first, the header row last; reversed before cutting.
    // Above the header: a row of its own would form a header-less sub-table.
    Cells c;
    c.add(0, 0, 1, 0.3f, {"A1"});
    c.add(1, 0, 4, 0.3f, {"5"});  // spans three column bands
    c.add(0, 0.3f, 1, 0.6f, {"编号"});
    c.add(1, 0.3f, 2, 0.6f, {"数量"});
    c.add(2, 0.3f, 3, 0.6f, {"重量"});
    c.add(3, 0.3f, 4, 0.6f, {"备注"});
    DwgDraw_SingleSubPlate sheet;
    SheetTable t = c.table();
    t.rowBlocks.push_back({{c.cells[0].get(), c.cells[1].get()},
                           {c.cells[2].get(), c.cells[3].get(), c.cells[4].get(), c.cells[5].get()}});
    sheet.tables.push_back(t);
    sheet.buildSubTables({});
    ASSERT_EQ(sheet.tables[0].rowBlocks.size(), 1u);
    EXPECT_EQ(rowTexts(sheet.tables[0].rowBlocks[0]),
              (std::vector<std::vector<std::string>>{{"编号", "数量", "重量", "备注"}, {"A1", "5"}}));
    const tabItem* wide = c.cells[1].get();
    EXPECT_EQ(wide->firstColumn, 1);
    EXPECT_EQ(wide->lastColumn, 3);
    EXPECT_EQ(wide->firstRow, 0);
    EXPECT_EQ(c.cells[2]->firstRow, 1);
    EXPECT_EQ(c.cells[0]->firstColumn, 0);

    // Rows above the first header row form a sub-table of their own.
    Cells d;
    d.add(0, 0, 1, 0.3f, {"图名"});
    d.add(0, 0.3f, 1, 0.6f, {"编号"});
    d.add(1, 0.3f, 2, 0.6f, {"数量"});
    d.add(2, 0.3f, 3, 0.6f, {"重量"});
    d.add(3, 0.3f, 4, 0.6f, {"备注"});
    d.add(0, 0.6f, 1, 0.9f, {"A1"});
    d.add(1, 0.6f, 2, 0.9f, {"2"});
    DwgDraw_SingleSubPlate second;
    SheetTable u = d.table();
    u.rowBlocks.push_back({{d.cells[0].get()},
                           {d.cells[1].get(), d.cells[2].get(), d.cells[3].get(), d.cells[4].get()},
                           {d.cells[5].get(), d.cells[6].get()}});
    second.tables.push_back(u);
    second.buildSubTables({});
    ASSERT_EQ(second.tables[0].rowBlocks.size(), 2u);
    EXPECT_EQ(rowTexts(second.tables[0].rowBlocks[0]), (std::vector<std::vector<std::string>>{{"图名"}}));
    EXPECT_EQ(second.tables[0].rowBlocks[1].size(), 2u);
}

}  // namespace
}  // namespace zel
