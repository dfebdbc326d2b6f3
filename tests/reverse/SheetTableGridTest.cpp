// The ruling and cells of a table: end points on the edge or on a perpendicular rule, rules that
// stop short, open frames, oblique strokes that detach border lines, nested cells and the cutting
// of small tables drawn inside an oversized cell.
#include <gtest/gtest.h>

#include "geometry/SingleLine.h"
#include "reverse/SheetGathering.h"
#include "reverse/SheetTableGrid.h"
#include "reverse/SheetTextItems.h"

namespace zel {
namespace {

struct Lines {
    std::vector<std::unique_ptr<SingleLine>> owned;

    const SingleLine* line(std::vector<std::pair<float, float>> points, bool closed = false)
    {
        auto l = std::make_unique<SingleLine>();
        for (auto [x, z] : points)
            l->addPoint(VORN::Vector3(x, 0, z), 0);
        l->closed = closed;
        owned.push_back(std::move(l));
        return owned.back().get();
    }
    const SingleLine* rect(float x0, float z0, float x1, float z1)
    {
        return line({{x0, z0}, {x1, z0}, {x1, z1}, {x0, z1}}, true);
    }
};

struct Texts {
    std::vector<std::shared_ptr<textItem>> items;
    void add(SheetTable& t, const std::string& s, float x, float z)
    {
        auto item = std::make_shared<textItem>();
        item->text = s, item->x = x, item->z = z, item->size = 0.1f, item->width = 0.1f, item->height = 0.1f;
        item->drawnText = trimmedText(s);  // as a text item of a drawing text keeps it
        t.texts.push_back(item);
    }
};

std::vector<SheetRect> cellRects(const SheetTable& t)
{
    std::vector<SheetRect> out;
    for (const auto& c : t.cells)
        out.push_back(c->rect);
    return out;
}

TEST(SheetTableGrid, PerpendicularRuleSearch)
{
    GridLine v;
    v.x0 = 2.0f, v.z0 = 0.0f, v.x1 = 2.0f, v.z1 = 1.0f;
    const std::vector<GridLine*> rules = {&v};
    const SheetRect table = {0, 1, 4, 0};
    struct Case {
        const char* what;
        float px, pz, a;
        bool found;
        bool rule;
    };
    const std::vector<Case> cases = {
        {"on the left edge", 0.01f, 0.5f, 1e-5f, true, false},
        {"on the right edge within b", 3.985f, 0.5f, 1e-5f, true, false},
        {"on the rule", 2.0f, 0.5f, 1e-5f, true, true},
        {"0.09 beyond with a = 0.09", 2.09f, 0.5f, 0.0901f, true, true},
        {"0.09 beyond with a small a", 2.09f, 0.5f, 0.05f, false, false},
        {"0.09 before with a = 0.09", 1.91f, 0.5f, 0.0901f, true, true},
        {"0.11 before is above the upper bound", 1.89f, 0.5f, 0.2f, false, false},
        {"beyond the rule's span", 2.0f, 1.2f, 1e-5f, false, false},
        {"span end within a", 2.0f, 1.05f, 0.06f, true, true},
    };
    for (const Case& c : cases) {
        const auto [found, rule] = findPerpendicularLine(c.px, c.pz, rules, 0, table, c.a, 0.02f);
        EXPECT_EQ(found, c.found) << c.what;
        EXPECT_EQ(rule != nullptr, c.rule) << c.what;
    }
}

TEST(SheetTableGrid, CellsOfSimpleTables)
{
    Lines l;
    // One closed rectangle: one cell around its texts; without text or line none.
    {
        SheetTable t;
        t.rect = {0, 1, 2, 0};
        t.borderLines = {l.rect(0, 0, 2, 1)};
        Texts x;
        x.add(t, "A", 0.5f, 0.5f);
        x.add(t, "B", 1.5f, 0.5f);
        buildTableGrid(t, kGridAngleTolerance, 1e-5f, 0.02f);
        ASSERT_EQ(t.cells.size(), 1u);
        EXPECT_EQ(t.cells[0]->rect, (SheetRect{0, 1, 2, 0}));
        EXPECT_EQ(t.cells[0]->texts.size(), 2u);
        SheetTable empty;
        empty.rect = {0, 1, 2, 0};
        empty.borderLines = {l.rect(0, 0, 2, 1)};
        buildTableGrid(empty, kGridAngleTolerance, 1e-5f, 0.02f);
        EXPECT_TRUE(empty.cells.empty());
    }
    // A rule stopping 0.5 short of the edge is not attached: the cells are bounded further out.
    {
        SheetTable t;
        t.rect = {0, 2, 3, 0};
        t.borderLines = {l.rect(0, 0, 3, 2), l.line({{0, 1}, {2.5f, 1}}), l.line({{1.5f, 0}, {1.5f, 1}})};
        Texts x;
        x.add(t, "low", 0.5f, 0.5f);
        x.add(t, "high", 0.5f, 1.5f);
        x.add(t, "right", 2.0f, 0.5f);
        buildTableGrid(t, kGridAngleTolerance, 1e-5f, 0.02f);
        // The horizontal rule is attached at x = 0; the vertical one ends on it.
        EXPECT_EQ(cellRects(t), (std::vector<SheetRect>{{0, 1, 1.5f, 0}, {1.5f, 1, 3, 0}, {0, 2, 3, 1}}));
        SheetTable s;
        s.rect = {0, 2, 3, 0};
        s.borderLines = {l.rect(0, 0, 3, 2), l.line({{0.5f, 1}, {2.5f, 1}})};
        Texts y;
        y.add(s, "low", 0.5f, 0.5f);
        y.add(s, "high", 0.5f, 1.5f);
        buildTableGrid(s, kGridAngleTolerance, 1e-5f, 0.02f);
        EXPECT_EQ(cellRects(s), (std::vector<SheetRect>{{0, 2, 3, 0}}));
        EXPECT_EQ(s.cells[0]->texts.size(), 2u);
    }
    // A text above the last rule, where the frame is open upwards and sideways: no cell.
    {
        SheetTable t;
        t.rect = {0, 1.5f, 2, 0};
        t.borderLines = {l.rect(0, 0, 2, 1)};
        Texts x;
        x.add(t, "A", 1.0f, 1.25f);
        buildTableGrid(t, kGridAngleTolerance, 1e-5f, 0.02f);
        EXPECT_TRUE(t.cells.empty());
    }
}

TEST(SheetTableGrid, ObliqueStrokeDetachesTheLinesTouchingIt)
{
    Lines l;
    SheetTable t;
    t.rect = {0, 1, 2, 0};
    const SingleLine* outline = l.rect(0, 0, 2, 1);
    const SingleLine* diagonal = l.line({{0, 0}, {0.9f, 0.9f}});
    const SingleLine* rule = l.line({{1, 0}, {1, 1}});
    t.borderLines = {outline, diagonal, rule};
    Texts x;
    x.add(t, "A", 0.75f, 0.25f);
    x.add(t, "B", 1.5f, 0.5f);
    buildTableGrid(t, kGridAngleTolerance, 1e-5f, 0.02f);
    // The diagonal and the outline (its corner lies on the diagonal) are detached; the diagonal's
    // cell holds it as a line of its own.
    EXPECT_EQ(t.detachedLines.size(), 2u);
    EXPECT_EQ(t.borderLines, (std::vector<const SingleLine*>{rule}));
    ASSERT_EQ(t.cells.size(), 2u);
    EXPECT_EQ(t.cells[0]->rect, (SheetRect{0, 1, 1, 0}));
    EXPECT_EQ(t.cells[0]->lines, (std::vector<const SingleLine*>{outline, diagonal}));
    EXPECT_EQ(t.cells[0]->edgeLines.size(), 2u);
    EXPECT_TRUE(t.cells[1]->lines.empty());
}

TEST(SheetTableGrid, SmallTableInsideAnOversizedCellIsCutOut)
{
    Lines l;
    DwgDraw_SingleSubPlate sheet;
    SheetTable t;
    t.rect = {0, 4, 6, 0};
    // A big table of two cells; the right one holds a small 2 x 1 table drawn with its own lines
    // and a diagonal stroke that makes them loose.
    t.borderLines = {l.rect(0, 0, 6, 4), l.line({{2, 0}, {2, 4}}), l.rect(3, 1, 5, 2), l.line({{4, 1}, {4, 2}}),
                     l.line({{3, 2}, {5, 3.5f}})};
    Texts x;
    x.add(t, "左", 1.0f, 2.0f);
    x.add(t, "a", 3.5f, 1.5f);
    x.add(t, "b", 4.5f, 1.5f);
    sheet.tables.push_back(t);
    sheet.buildTableGrids({{0, 0.5f, 1, 0}}, 1e-5f, 0.02f);
    ASSERT_EQ(sheet.tables.size(), 2u);
    EXPECT_EQ(cellRects(sheet.tables[0]), (std::vector<SheetRect>{{0, 4, 2, 0}}));
    EXPECT_EQ(sheet.tables[0].rect, (SheetRect{0, 4, 2, 0}));
    EXPECT_EQ(sheet.tables[1].texts.size(), 2u);
    ASSERT_EQ(sheet.tables[1].cells.size(), 2u);
    EXPECT_EQ(sheet.tables[1].cells[0]->texts.front()->text, "a");
    EXPECT_EQ(sheet.tables[1].cells[1]->rect, (SheetRect{4, 2, 5, 1}));

    // Without head ranges nothing is cut.
    DwgDraw_SingleSubPlate plain;
    plain.tables.push_back(t);
    for (auto& item : plain.tables[0].texts)
        item = std::make_shared<textItem>(*item);
    plain.buildTableGrids({}, 1e-5f, 0.02f);
    EXPECT_EQ(plain.tables.size(), 1u);
}

TEST(SheetTableGrid, CuttingEndsWhenACutTableIsItsCellAgain)
{
    Lines l;
    DwgDraw_SingleSubPlate sheet;
    SheetTable t;
    t.rect = {0, 4, 4, 0};
    // Only loose lines: the whole table is one oversized cell whose detached lines form the same
    // rectangle again.
    t.borderLines = {l.line({{0, 0}, {4, 0}}), l.line({{4, 0}, {4, 4}}), l.line({{4, 4}, {0, 4}}),
                     l.line({{0, 4}, {0, 0}}), l.line({{0, 0}, {4, 4}})};
    Texts x;
    x.add(t, "a", 3.0f, 1.0f);
    sheet.tables.push_back(t);
    sheet.buildTableGrids({{0, 0.5f, 1, 0}}, 1e-5f, 0.02f);
    ASSERT_EQ(sheet.tables.size(), 1u);
    EXPECT_EQ(sheet.tables[0].rect, (SheetRect{0, 4, 4, 0}));
    ASSERT_EQ(sheet.tables[0].cells.size(), 1u);
    EXPECT_EQ(sheet.tables[0].cells[0]->texts.front()->text, "a");
}

TEST(SheetTableGrid, CellTextsAreCleanedAndJoined)
{
    Lines l;
    DwgDraw_SingleSubPlate sheet;
    SheetTable t;
    t.rect = {0, 1, 3, 0};
    t.borderLines = {l.rect(0, 0, 3, 1), l.line({{1, 0}, {1, 1}}), l.line({{2, 0}, {2, 1}})};
    Texts x;
    x.add(t, "C 30", 0.3f, 0.5f);
    x.add(t, "混凝土", 0.45f, 0.5f);
    x.add(t, "1 2", 1.5f, 0.5f);
    x.add(t, "\t钢筋\n", 2.5f, 0.5f);
    sheet.tables.push_back(t);
    sheet.buildTableGrids({}, 1e-5f, 0.02f);
    ASSERT_EQ(sheet.tables[0].cells.size(), 3u);
    std::vector<std::string> texts;
    for (const auto& c : sheet.tables[0].cells)
        for (const textItem* item : c->texts)
            texts.push_back(item->text);
    EXPECT_EQ(texts, (std::vector<std::string>{"C30混凝土", "12", "钢筋"}));
    // The words as drawn stay apart in the drawn text, joined texts of a line by a blank, so that
    // a truss row's "A80 3400" still splits into size and length.
    std::vector<std::string> drawn;
    for (const auto& c : sheet.tables[0].cells)
        for (const textItem* item : c->texts)
            drawn.push_back(item->drawnText);
    EXPECT_EQ(drawn, (std::vector<std::string>{"C 30 混凝土", "1 2", "钢筋"}));
}

}  // namespace
}  // namespace zel
