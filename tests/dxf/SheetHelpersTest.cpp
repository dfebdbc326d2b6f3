// Drawing tables, bar sketches, sheet templates, the sheet frame and axis bubbles, read from the
// document's records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "BlockCount.h"
#include "RecordingConsole.h"
#include "ScriptRows.h"
#include "SheetCheck.h"
#include "TestSupport.h"
#include "drawing/SheetFrame.h"
#include "dxf/DXF_IO.h"
#include "dxf/DrawingTables.h"
#include "dxf/ExportDxfParm.h"
#include "dxf/RebarSketch.h"
#include "dxf/dx_data.h"
#include "dxfrw/DRW_Entities.h"
#include "foundation/DxfTable.h"
#include "geometry/MultiLine.h"
#include "geometry/SingleLine.h"
#include "layout/AxisBubble.h"
#include "layout/BoundProcessor.h"
#include "layout/LayoutManager.h"
#include "layout/LayoutSet_Contents.h"
#include "layout/LayoutSet_SubPlate.h"
#include "model/Shape3D.h"
#include "rebar/RebarData.h"
#include "recognition/SegmentProcessor.h"
#include "render/TextElement.h"
#include "render/overlay/TextBatch.h"

namespace zel {
namespace {

using test::blocksNamed;
using VORN::Vector3;

// Gives each test a fresh document in memory. The tests draw into it and look at the resulting
// records directly; the fixture's document is not saved, so its file name does not matter.
class SheetDoc : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(doc.newDocument("unused.dxf", false)); }
    // A reference to the document's own list, so it also shows what is drawn after the call.
    std::vector<DRW_Entity*>& model() { return doc.data->modelSpace->entities; }
    template <class T>
    std::vector<T*> modelOf(DRW::ETYPE type)
    {
        // Keeps the order in which the entities were drawn, which several tests rely on when they
        // index the result. The type asked for must be the one that belongs to T, because the cast
        // trusts it. The document keeps ownership.
        std::vector<T*> out;
        for (DRW_Entity* e : model())
            if (e->eType == type)
                out.push_back(static_cast<T*>(e));
        return out;
    }
    // Lines as rounded (x0, y0, x1, y1) with the ends ordered.
    std::set<std::array<long, 4>> lineSet()
    {
        // A set, so the order of drawing does not matter, but two lines on the same place count as
        // one. Values are rounded to whole units, and the end with the smaller x, then the smaller
        // y, comes first: (0, 0)-(0, -50) becomes {0, -50, 0, 0}.
        std::set<std::array<long, 4>> out;
        for (auto* l : modelOf<DRW_Line>(DRW::LINE)) {
            std::array<long, 4> v{std::lround(l->basePoint.x), std::lround(l->basePoint.y), std::lround(l->secPoint.x),
                                  std::lround(l->secPoint.y)};
            if (std::make_pair(v[2], v[3]) < std::make_pair(v[0], v[1]))
                v = {v[2], v[3], v[0], v[1]};
            out.insert(v);
        }
        return out;
    }
    DXF_IO doc;
};

// ---------------------------------------------------------------------------------- tables

TEST(DxfTableGrid, FillsUncoveredPlacesAndTruncatesRunningSums)
{
    DxfTable t;
    t.addColumnWidth(100);
    t.addColumnWidth(50);
    t.addRowHeight(30);
    t.addRowHeight(20);
    // A cell is given by text, column, row, column span, row span, alignment and two offsets. This
    // one covers both columns of the first row, which leaves the two places of the second row to
    // be filled, left to right.
    t.cells.push_back(std::make_shared<DxfCell>("title", 0, 0, 2, 1, 5, 0.0f, 20.0f));
    t.fillEmptyCells();
    ASSERT_EQ(t.cells.size(), 3u);
    EXPECT_EQ(t.cells[1]->column, 0);
    EXPECT_EQ(t.cells[1]->row, 1);
    EXPECT_EQ(t.cells[2]->column, 1);
    EXPECT_EQ(t.cells[2]->offsetY, 20.0f);

    DxfTable sums;
    // The running width is cut to a whole number at each step and the origin is added afterwards:
    // 540.7 gives 540, then 540 + 450.6 = 990.6 gives 990. Cutting just the final sum of 991.3
    // would give 991, and cutting after adding the origin would lose its half.
    sums.origin = Vector3(0.5f, 0, 0);
    sums.addColumnWidth(540.7f);
    sums.addColumnWidth(450.6f);
    EXPECT_FLOAT_EQ(sums.columnLeft(2), 990.5f);
    EXPECT_FLOAT_EQ(sums.columnLeft(1), 540.5f);
    EXPECT_FLOAT_EQ(sums.totalWidth(), 990.0f);

    // A span running past the grid covers only what lies inside it.
    DxfTable past;
    past.addColumnWidth(10);
    past.addRowHeight(10);
    past.addRowHeight(10);
    // The cell starts in row 1 and claims four columns and nine rows of a grid that has one column
    // and two rows. Marking its places without a limit would run outside the grid; what remains
    // free is row 0.
    past.cells.push_back(std::make_shared<DxfCell>("x", 0, 1, 4, 9, 5, 0.0f, 20.0f));
    past.fillEmptyCells();
    ASSERT_EQ(past.cells.size(), 2u);
    EXPECT_EQ(past.cells[1]->row, 0);
}

TEST_F(SheetDoc, TableBordersAreMergedAndTextsFillTheirCells)
{
    DxfTable t;
    t.addColumnWidth(100);
    t.addColumnWidth(50);
    t.addRowHeight(30);
    t.addRowHeight(20);
    t.cells.push_back(std::make_shared<DxfCell>("title", 0, 0, 2, 1, 5, 0.0f, 20.0f));
    writeDxfTable(t, doc);
    // Rows go down from y 0, so their edges are at 0, -30 and -50. The title spans both columns,
    // which removes the edge at x 100 from the upper row, and the pieces of an edge along several
    // cells come out as one line.
    const std::set<std::array<long, 4>> expected{
        {0, -50, 150, -50}, {0, -30, 150, -30}, {0, 0, 150, 0},  // three across the width
        {0, -50, 0, 0},     {150, -50, 150, 0},                  // left and right edges whole
        {100, -50, 100, -30},                                    // the middle edge, bottom row only
    };
    EXPECT_EQ(lineSet(), expected);
    auto texts = modelOf<DRW_MText>(DRW::MTEXT);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->text, "title");
    // The anchor is the middle of the spanned cell, 150 / 2 and -30 / 2, because alignment 5 is
    // middle centre.
    EXPECT_DOUBLE_EQ(texts[0]->basePoint.x, 75);
    EXPECT_DOUBLE_EQ(texts[0]->basePoint.y, -15);
    // For an MTEXT this field holds the width of the text's box, not a width factor, so it is the
    // 150 of both columns.
    EXPECT_DOUBLE_EQ(texts[0]->widthscale, 150);
    EXPECT_DOUBLE_EQ(texts[0]->height, 30);  // the usual 60, lowered to its row's height
    EXPECT_EQ(texts[0]->textgen, 5);
    EXPECT_EQ(texts[0]->layer, "PC-text");
}

TEST_F(SheetDoc, CellTextsTakeTheirCellsHeight)
{
    DxfTable t;
    t.addColumnWidth(400);
    t.addRowHeight(100);
    t.addRowHeight(100);
    t.addRowHeight(100);
    // This cell sets no height and gets the usual 60; the two after it set their own. The third
    // also has another alignment, so the height must not depend on that.
    t.cells.push_back(std::make_shared<DxfCell>("usual", 0, 0, 1, 1, 5, 0.0f, 20.0f));
    auto small = std::make_shared<DxfCell>("small", 0, 1, 1, 1, 5, 0.0f, 20.0f);
    small->textHeight = 20;
    t.cells.push_back(small);
    auto note = std::make_shared<DxfCell>("note", 0, 2, 1, 1, 1, 0.0f, 20.0f);
    note->textHeight = 35;
    t.cells.push_back(note);
    writeDxfTable(t, doc);
    // Keyed by the text, which works because the three texts differ.
    std::map<std::string, double> heights;
    for (DRW_MText* m : modelOf<DRW_MText>(DRW::MTEXT))
        heights[m->text] = m->height;
    EXPECT_EQ(heights, (std::map<std::string, double>{{"usual", 60}, {"small", 20}, {"note", 35}}));
}

// A cell text printing wider than its cell, or its lines higher, is written lower until it fits;
// one that fits keeps its height. The sheet check measures the printed widths (WenQuanYi for the
// Chinese texts, LibreCAD's standard font for the others) against the border lines round each.
TEST(SheetTableFit, EveryCellTextPrintsInsideItsCell)
{
    struct Case {
        const char* text;
        float width, height, textHeight;
        bool lowered;
    };
    // The cases come partly in pairs: the same text at two cell widths or two heights, once
    // lowered and once not, so that a rule lowering too much fails as well as one lowering too
    // little.
    const Case cases[] = {
        {"面积(平方米)", 450, 180, 60, true},   // about 560 wide at 60
        {"同尺寸数量", 450, 180, 60, true},
        {"3000 X 1200", 540, 180, 60, true},  // in the standard font about 490: within a twentieth
        {"3000 X 1200", 600, 180, 60, false},
        {"B_80(根数)", 450, 180, 60, true},
        {"合计", 450, 180, 60, false},
        {"叠合板预制底板表", 2430, 270, 60, false},
        {"钢筋\P直径\P长度", 600, 120, 60, true},  // three lines in a row of two
        {"面积(平方米)", 450, 180, 20, false},
    };
    testsupport::TempDir dir;
    const std::string path = (dir.path() / "fit.dxf").string();
    DXF_IO doc;
    ASSERT_TRUE(doc.newDocument(path, false));
    std::map<std::string, std::pair<double, const Case*>> written;
    float y = 0;
    for (const Case& c : cases) {
        DxfTable t;
        t.addColumnWidth(c.width);
        t.addRowHeight(c.height);
        // makeCell appends the cell to the list and returns it, so its height can still be set
        // before the table is written.
        DxfTable::makeCell(t.cells, DxfCell(c.text, 0, 0, 1, 1, 5, 0, 20))->textHeight = c.textHeight;
        t.setPosition(Vector3(0, y, 0));
        // The tables stand 1000 apart, more than the highest row of 270, so the border lines found
        // round one text cannot belong to its neighbour.
        y -= 1000;
        // The document keeps growing through the loop; the count taken here separates the entities
        // of this table from those of the earlier ones.
        const size_t before = doc.data->modelSpace->entities.size();
        writeDxfTable(t, doc);
        for (size_t i = before; i < doc.data->modelSpace->entities.size(); ++i)
            if (doc.data->modelSpace->entities[i]->eType == DRW::MTEXT)
                written[std::to_string(y) + c.text] = {static_cast<DRW_MText*>(doc.data->modelSpace->entities[i])->height, &c};
    }
    // A cell drawn on its own (a schedule's row, metres): the same fit.
    const Case schedule{"边缘构件/砼墙套筒纵筋", 1000, 300, 60, true};
    const size_t before = doc.data->modelSpace->entities.size();
    // This function takes metres where the table takes drawing units: 1.0 x 0.3 is a cell of 1000
    // x 300, and y is divided by 1000 to continue below the last table. The four bits ask for a
    // border on every side, which the sheet check needs to find the cell.
    drawTableCell(Vector3(0, y / 1000.0f, 0), 1.0f, 0.3f, 1 | 2 | 4 | 8, schedule.text, doc, 60.0f, false);
    for (size_t i = before; i < doc.data->modelSpace->entities.size(); ++i)
        if (doc.data->modelSpace->entities[i]->eType == DRW::MTEXT)
            written[std::string("cell ") + schedule.text] = {
                static_cast<DRW_MText*>(doc.data->modelSpace->entities[i])->height, &schedule};
    ASSERT_TRUE(doc.save()) << doc.lastError();
    // One text per table and one for the single cell. A text that was not written would otherwise
    // go unnoticed, as the loop below visits just what is in the map.
    ASSERT_EQ(written.size(), std::size(cases) + 1);
    for (const auto& [key, value] : written) {
        SCOPED_TRACE(key);
        const auto& [height, c] = value;
        if (c->lowered) {
            EXPECT_LT(height, c->textHeight);
            // The lower limit of a third keeps a text that has shrunk to almost nothing from
            // passing as fitted.
            EXPECT_GT(height, c->textHeight / 3);
        } else {
            EXPECT_FLOAT_EQ(height, c->textHeight);
        }
    }
    // Measures the saved file and not the document, so it runs after the save. read is tested
    // first, because an unread file would also give an empty list of overruns.
    const testsupport::SheetCheck check = testsupport::checkSheet(path);
    ASSERT_TRUE(check.read) << check.raw.substr(0, 2000);
    EXPECT_EQ(check.overrunCells, std::vector<std::string>{});
}

// Cells fitted to their texts at a character height: the texts that a cell of its first size
// would print lowered keep the height (their column widened, their row heightened for lines
// spaced as they print), and a text that would widen its column past the widest allowed is broken
// into lines instead, every character kept; nothing runs over a border.
TEST(SheetTableFit, FittedCellsKeepTheirTextsAtTheHeight)
{
    const struct {
        const char* text;
        float width, height;
    } cases[] = {
        {"面积(平方米)", 450, 180},
        {"3000 X 1200", 540, 180},
        {"钢筋\\P直径\\P长度", 600, 120},
        {"内径20，高度211，锚固长度（上）28，锚固长度（下）160", 900, 180},
    };
    testsupport::TempDir dir;
    const std::string path = (dir.path() / "fitted.dxf").string();
    DXF_IO doc;
    ASSERT_TRUE(doc.newDocument(path, false));
    float y = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        DxfTable t;
        t.addColumnWidth(c.width);
        t.addRowHeight(c.height);
        DxfTable::makeCell(t.cells, DxfCell(c.text, 0, 0, 1, 1, 5, 0, 20));
        t.setPosition(Vector3(0, y, 0));
        // A distance of 2000, since fitting can make these rows higher than they were asked for.
        y -= 2000;
        // Fits at a character height of 74 with no column wider than 1300. It changes the table
        // itself, widths, heights and cell texts, and therefore has to come before writeDxfTable.
        fitDxfTableToTexts(t, 74.0f, true, 1300.0f);
        EXPECT_LE(t.columnWidths[0], 1300.0f);
        // Line breaks are removed from both texts before they are compared, so added breaks are
        // allowed while a lost, added or swapped character is not. Each turn erases one
        // two-character break, until find reports none.
        std::string joined = t.cells.front()->text;
        for (size_t at; (at = joined.find("\\P")) != std::string::npos;)
            joined.erase(at, 2);
        std::string plain = c.text;
        for (size_t at; (at = plain.find("\\P")) != std::string::npos;)
            plain.erase(at, 2);
        EXPECT_EQ(joined, plain);
        const size_t before = doc.data->modelSpace->entities.size();
        writeDxfTable(t, doc);
        for (size_t i = before; i < doc.data->modelSpace->entities.size(); ++i)
            if (doc.data->modelSpace->entities[i]->eType == DRW::MTEXT)
                EXPECT_FLOAT_EQ(static_cast<DRW_MText*>(doc.data->modelSpace->entities[i])->height, 74.0f);
    }
    ASSERT_TRUE(doc.save()) << doc.lastError();
    const testsupport::SheetCheck check = testsupport::checkSheet(path);
    ASSERT_TRUE(check.read) << check.raw.substr(0, 2000);
    EXPECT_EQ(check.overrunCells, std::vector<std::string>{});
}

// Texts a cell would have to print smaller than a least height are broken into lines: before a
// bracket, after a slash, comma or colon, between characters only where a piece is still too
// wide, the lines evened out; every character kept, each line inside its cell at that height.
TEST(SheetTableFit, TextsTooWideAtTheLeastHeightTakeMoreLines)
{
    // Here least is the smallest height accepted, and wrapped the exact text expected for that
    // height and width, with its breaks.
    struct Case {
        const char* text;
        float width, least;
        const char* wrapped;
    };
    const Case cases[] = {
        {"合计", 450, 46.875f, "合计"},
        {"钢筋编号", 325, 46.875f, "钢筋\\P编号"},               // not "钢筋编\P号"
        {"混凝土体积(m3)", 460, 46.875f, "混凝土体积\\P(m3)"},   // the bracket starts a line
        {"边缘构件/砼墙套筒纵筋", 750, 58, "边缘构件/\\P砼墙套筒纵筋"},
        {"M14, L=150", 1200, 58, "M14, L=150"},
        {"外径:50mm,总高度150mm", 1200, 58, "外径:50mm,\\P总高度150mm"},
        {"钢筋\\P直径(mm)", 325, 46.875f, "钢筋\\P直径\\P(mm)"},   // its own lines kept, each fitted
    };
    testsupport::TempDir dir;
    const std::string path = (dir.path() / "wrapped.dxf").string();
    DXF_IO doc;
    ASSERT_TRUE(doc.newDocument(path, false));
    float y = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The height comes before the width in this call, the reverse of the order in the case.
        const std::string wrapped = wrapCellText(c.text, c.least, c.width);
        EXPECT_EQ(wrapped, c.wrapped);
        std::string joined = wrapped, original = c.text;
        for (std::string* s : {&joined, &original})
            for (size_t at; (at = s->find("\\P")) != std::string::npos;)
                s->erase(at, 2);
        EXPECT_EQ(joined, original);
        // Through a table: the lines' height at least the least one, printed inside the cell.
        DxfTable t;
        // The second half repeats the case through a table: wrapTableTexts rewrites the cell's
        // text in place and must agree with the direct call, and writeDxfTable then picks the
        // height.
        t.addColumnWidth(c.width);
        t.addRowHeight(300);
        DxfTable::makeCell(t.cells, DxfCell(c.text, 0, 0, 1, 1, 5, 0, 20));
        t.setPosition(Vector3(0, y, 0));
        y -= 1000;
        wrapTableTexts(t, c.least);
        EXPECT_EQ(t.cells.front()->text, c.wrapped);
        const size_t before = doc.data->modelSpace->entities.size();
        writeDxfTable(t, doc);
        for (size_t i = before; i < doc.data->modelSpace->entities.size(); ++i)
            if (doc.data->modelSpace->entities[i]->eType == DRW::MTEXT)
                EXPECT_GE(static_cast<DRW_MText*>(doc.data->modelSpace->entities[i])->height, c.least);
    }
    ASSERT_TRUE(doc.save()) << doc.lastError();
    const testsupport::SheetCheck check = testsupport::checkSheet(path);
    ASSERT_TRUE(check.read) << check.raw.substr(0, 2000);
    EXPECT_EQ(check.overrunCells, std::vector<std::string>{});
}

// A sketch drawn enlarged into a cell: drawn k times smaller into a block inserted k times
// larger, the row as high as what it drew plus a margin above and below, however high the drawer
// says it is, and what it drew standing in the middle of that row.
TEST_F(SheetDoc, EnlargedSketchesTakeTheRowTheirDrawingNeeds)
{
    // Taken out of the callback so that it can be checked after the call; had the callback not
    // run, it would still be 0.
    float asked = 0;
    const Vector3 topLeft(500, -300, 0);
    // The cell is 720 x 180 units, the enlargement 1.5 and the margin 30. The callback receives
    // the size in metres divided by the enlargement: 0.48 x 0.12.
    const float row = drawEnlargedSketch(doc, topLeft, 720, 180, 1.5f, 30, "PC-表格线",
                                         [&](const Vector3& corner, float width, float height) {
                                             asked = width;
                                             EXPECT_FLOAT_EQ(height, 0.18f / 1.5f);
                                             // A drawing 20 high near the bottom of a cell it calls
                                             // 1.5 high.
                                             doc.addLine(Vector3(corner.x, -140, 0), Vector3(100, -160, 0),
                                                         "PC-表格线", "BYLAYER", 256);
                                             return 1.5f;
                                         });
    EXPECT_FLOAT_EQ(asked, 0.72f / 1.5f);
    // The line is 20 high, 30 after the enlargement, and two margins of 30 make the row 90. The
    // 1.5 returned by the callback plays no part.
    EXPECT_NEAR(row, 20 * 1.5 + 2 * 30, 0.5);
    std::vector<DRW_Insert*> inserts = modelOf<DRW_Insert>(DRW::INSERT);
    ASSERT_EQ(inserts.size(), 1u);
    EXPECT_DOUBLE_EQ(inserts[0]->xscale, 1.5);
    EXPECT_DOUBLE_EQ(inserts[0]->yscale, 1.5);
    // The drawing's middle (-150 in the block) at half the row under the top.
    EXPECT_NEAR(inserts[0]->basePoint.y + -150 * 1.5, topLeft.y - row / 2, 0.5);
    EXPECT_DOUBLE_EQ(inserts[0]->basePoint.x, topLeft.x);
}

TEST_F(SheetDoc, EmptyTableWritesTheGridAndTopLeftTextsKeepTheirMargin)
{
    DxfTable empty;
    for (int i = 0; i < 3; ++i)
        empty.addColumnWidth(10);
    empty.addRowHeight(10);
    empty.addRowHeight(10);
    writeDxfTable(empty, doc);
    // Without a single cell of its own the table still draws its full grid, as if the places had
    // been filled. Rules are merged over the three columns and column edges over the two rows,
    // otherwise there would be more lines.
    EXPECT_EQ(lineSet().size(), 3u + 4u);  // three rules across, four columns edges down
    EXPECT_TRUE(modelOf<DRW_MText>(DRW::MTEXT).empty());

    struct Case {
        float rowHeight;
        double expectedY;
    };
    // In a row of 180 the cell's own margin of 20 is kept. In a row of 90 the expected margin is
    // 15, which is half of what the usual 60 high text leaves free.
    for (const Case c : {Case{180, -20}, Case{90, -15}}) {
        DXF_IO d;
        ASSERT_TRUE(d.newDocument("unused.dxf", false));
        DxfTable t;
        t.addColumnWidth(200);
        t.addRowHeight(c.rowHeight);
        t.cells.push_back(std::make_shared<DxfCell>("note", 0, 0, 1, 1, 1, 7.0f, 20.0f));
        writeDxfTable(t, d);
        DRW_MText* text = nullptr;
        for (DRW_Entity* e : d.data->modelSpace->entities)
            if (e->eType == DRW::MTEXT)
                text = static_cast<DRW_MText*>(e);
        ASSERT_NE(text, nullptr);
        EXPECT_NEAR(text->basePoint.y, c.expectedY, 1e-4) << c.rowHeight;
        // The horizontal offset of 7 is kept in both cases; the low row affects just the vertical
        // one.
        EXPECT_DOUBLE_EQ(text->basePoint.x, 7);
        EXPECT_EQ(text->textgen, 1);
    }
}

TEST_F(SheetDoc, BordersEqualTheLiteralMergeOfEveryCellEdge)
{
    // Spans of every shape, a zero-height row and a row thinner than the merge tolerance.
    DxfTable t;
    t.origin = Vector3(10, 20, 0);
    // The edges fall at x 10, 40, 85.5, 97.5, 157.5, 158 and 183. The column of 0.5 is as narrow a
    // strip across as the row of 0.4 is down.
    for (float w : {30.0f, 45.5f, 12.0f, 60.0f, 0.5f, 25.0f})
        t.addColumnWidth(w);
    for (float h : {15.0f, 0.0f, 22.0f, 0.4f, 18.0f, 9.0f, 30.0f})
        t.addRowHeight(h);
    t.cells.push_back(std::make_shared<DxfCell>("a", 0, 0, 6, 1, 5, 0.0f, 20.0f));
    t.cells.push_back(std::make_shared<DxfCell>("b", 1, 2, 2, 3, 5, 0.0f, 20.0f));
    t.cells.push_back(std::make_shared<DxfCell>("c", 3, 4, 3, 2, 5, 0.0f, 20.0f));
    t.cells.push_back(std::make_shared<DxfCell>("d", 0, 6, 4, 1, 5, 0.0f, 20.0f));
    // The copy has its own list but shares the cells in it. Filling it adds cells to this list
    // alone, so t still goes to writeDxfTable with just its four.
    DxfTable literal = t;
    literal.fillEmptyCells();
    SegmentProcessor merge;
    // Edges are plain running sums from the origin, not cut to whole numbers. There is one more
    // edge than there are columns or rows, so column + span is a valid index for cells that end at
    // the grid's border, such as "a" with 0 + 6.
    std::vector<float> xs{t.origin.x}, ys{t.origin.y};
    for (float w : t.columnWidths)
        xs.push_back(xs.back() + w);
    for (float h : t.rowHeights)
        ys.push_back(ys.back() - h);
    for (const auto& c : literal.cells) {
        const float l = xs[c->column], r = xs[c->column + c->columnSpan];
        const float top = ys[c->row], b = ys[c->row + c->rowSpan];
        // Goes round the cell once. An edge shared by two cells is added twice, and the merge has
        // to reduce it to one line.
        merge.addSegment(l, top, r, top, 0);
        merge.addSegment(r, top, r, b, 0);
        merge.addSegment(r, b, l, b, 0);
        merge.addSegment(l, b, l, top, 0);
    }
    merge.mergeCollinearSegments(2.0 / 3.14159265358979323846, 1.0);
    std::set<std::array<long, 4>> expected;
    for (const auto* s : merge.mergedLines) {
        // Tenths of a unit, where lineSet would round to whole ones: the edges of the 0.4 row at
        // -17 and -17.4 become -170 and -174 and stay apart, while both would round to -17.
        std::array<long, 4> v{std::lround(s->x0 * 10), std::lround(s->y0 * 10), std::lround(s->x1 * 10),
                              std::lround(s->y1 * 10)};
        if (std::make_pair(v[2], v[3]) < std::make_pair(v[0], v[1]))
            v = {v[2], v[3], v[0], v[1]};
        expected.insert(v);
    }
    writeDxfTable(t, doc);
    std::set<std::array<long, 4>> written;
    for (auto* l : modelOf<DRW_Line>(DRW::LINE)) {
        std::array<long, 4> v{std::lround(l->basePoint.x * 10), std::lround(l->basePoint.y * 10),
                              std::lround(l->secPoint.x * 10), std::lround(l->secPoint.y * 10)};
        if (std::make_pair(v[2], v[3]) < std::make_pair(v[0], v[1]))
            v = {v[2], v[3], v[0], v[1]};
        written.insert(v);
    }
    EXPECT_EQ(written, expected);
}

TEST_F(SheetDoc, ContentCellsMoveIntoTheirCell)
{
    // The pointer is kept because writing the table moves this very insert; no copy of it is
    // looked at.
    DRW_Insert* sketch = doc.addInsert(Vector3(1, 2, 0), "0", "sketch", 1, 0, Vector3(0, 0, 1));
    DxfTable t;
    t.origin = Vector3(100, 500, 0);
    t.addColumnWidth(40);
    t.addColumnWidth(60);
    t.addRowHeight(25);
    t.cells.push_back(DxfCell::initContentCell(sketch, 1, 0, 3, 4));
    writeDxfTable(t, doc);
    // The insert's own position is shifted by the cell's lower left corner and the margins. Column
    // 1 starts at 100 + 40 = 140 and the row ends at 500 - 25 = 475, so (1, 2) ends at (144, 481).
    EXPECT_DOUBLE_EQ(sketch->basePoint.x, 1 + 140 + 3);
    EXPECT_DOUBLE_EQ(sketch->basePoint.y, 2 + 475 + 4);
}

TEST_F(SheetDoc, SingleCellsDrawTheirBorderBitsOnly)
{
    // Position and size are in metres, the lines in millimetres: the cell runs from x 1000 to 1500
    // and from y 2000 down to 1900. Bits 1 and 4 are the top and bottom borders. The empty text
    // must not leave an empty MTEXT behind.
    drawTableCell(Vector3(1, 2, 0), 0.5f, 0.1f, 5, "", doc, 3.5f, false);
    const std::set<std::array<long, 4>> expected{{1000, 1900, 1500, 1900}, {1000, 2000, 1500, 2000}};
    EXPECT_EQ(lineSet(), expected);
    EXPECT_TRUE(modelOf<DRW_MText>(DRW::MTEXT).empty());
    // No border bits this time, just a text. 50.5 and 30.1 millimetres are cut to 50 and 30 before
    // they are halved, so the anchor is at (25, -15) and not at 25.25 and -15.05.
    drawTableCell(Vector3(0, 0, 0), 0.0505f, 0.0301f, 0, "C30", doc, 3.5f, false);
    auto texts = modelOf<DRW_MText>(DRW::MTEXT);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_DOUBLE_EQ(texts[0]->basePoint.x, 25);  // W = 50, integer half
    EXPECT_DOUBLE_EQ(texts[0]->basePoint.y, -15);
}

// ---------------------------------------------------------------------------------- sketches

TEST(RebarSketches, StraightAndWaveSketches)
{
    RebarSketch s;
    // The sketch is 0.5 wide and 0.1 high with its corner at x 1, for a bar 2.6 long. The drawn
    // line has a fixed place in the cell whatever the bar's length, which appears just in the
    // label, in millimetres.
    buildSimpleRebarSketch(s, Vector3(1, 2, 0), 0.5f, 0.1f, 2.6f);
    ASSERT_EQ(s.lines.size(), 1u);
    EXPECT_FLOAT_EQ(s.lines[0]->vertices[0].x, 1.1f);
    EXPECT_FLOAT_EQ(s.lines[0]->vertices[1].x, 1.4f);
    ASSERT_EQ(s.texts->texts.size(), 1u);
    EXPECT_EQ(s.texts->texts[0]->text.asUTF8(), "2600");
    EXPECT_FLOAT_EQ(s.height, 0.1f);

    RebarSketch wave;
    buildWaveRebarSketch(wave, Vector3(0, 0, 0), 1.0f, 0.2f, 3.0f);
    ASSERT_EQ(wave.lines.size(), 1u);
    const auto& v = wave.lines[0]->vertices;
    EXPECT_EQ(v.size(), 1u + 3u * 4u + 1u);  // n = 4 reduced to 3 periods
    // Three periods of 0.18 make 0.54, and the remaining 0.46 is split into 0.23 on both sides, so
    // the wave stands in the middle of the width.
    EXPECT_NEAR(v.front().x, 0.23f, 1e-6);
    EXPECT_NEAR(v.back().x, 0.23f + 3 * 0.18f, 1e-5);
    EXPECT_EQ(wave.texts->texts[0]->text.asUTF8(), "3000");

    RebarSketch flat;
    // Without a height there is no period to divide the width by, so the wave is left out.
    buildWaveRebarSketch(flat, Vector3(0, 0, 0), 1.0f, 0.0f, 3.0f);
    EXPECT_TRUE(flat.lines.empty());
    // Periods past any count (a vanishing height, an endless width) draw no wave either.
    for (const auto& [width, height] : {std::pair{1.0f, 1e-30f}, std::pair{HUGE_VALF, 0.2f}}) {
        RebarSketch unbounded;
        buildWaveRebarSketch(unbounded, Vector3(0, 0, 0), width, height, 3.0f);
        EXPECT_TRUE(unbounded.lines.empty()) << width << " x " << height;
    }
}

TEST_F(SheetDoc, WritingAnEmptySketchWritesNothing)
{
    RebarSketch empty;
    // Filled with values that must be overwritten: an empty sketch has to report zero height and
    // length and not keep what the caller passed in.
    RebarSketchResult result{7, 7};
    writeRebarSketch(result, doc, empty);
    EXPECT_EQ(result, RebarSketchResult(0, 0));
    EXPECT_TRUE(model().empty());

    RebarSketch s;
    buildSimpleRebarSketch(s, Vector3(0, 0, 0), 0.5f, 0.1f, 2.6f);
    writeRebarSketch(result, doc, s);
    // The first value is the sketch's height, the second the bar's length, both in metres, whereas
    // the entities are in millimetres.
    EXPECT_FLOAT_EQ(result.first, 0.1f);
    EXPECT_FLOAT_EQ(result.second, 2.6f);
    auto texts = modelOf<DRW_Text>(DRW::TEXT);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->text, "2600");
    // The label is centred both ways on its point.
    EXPECT_EQ(texts[0]->alignH, DRW_Text::HCenter);
    EXPECT_EQ(texts[0]->alignV, DRW_Text::VMiddle);
    EXPECT_NEAR(texts[0]->height, 50, 1e-4);
    EXPECT_NEAR(texts[0]->widthscale, 0.6, 1e-6);
}

// A straight bar of three pieces with a 135 degree hook at both ends.
std::unique_ptr<RebarData> hookedBar()
{
    auto bar = std::make_unique<RebarData>();
    bar->assignRadius(0.005f);
    bar->bendFactor = 2.5f;
    // Three pieces of length 1, end to end along x. They are separate lines although they form one
    // straight bar, so that a piece can be picked by its index.
    for (int i = 0; i < 3; ++i) {
        SingleLine piece;
        piece.addPoint(Vector3(float(i), 0, 0));
        piece.addPoint(Vector3(float(i) + 1, 0, 0));
        bar->editShape().lines.push_back(piece);
    }
    bar->endPoints[0].type = 4;
    bar->endPoints[1].type = 4;
    return bar;
}

TEST(RebarSketches, SchematicMiddlePieceHasNoHooks)
{
    auto bar = hookedBar();
    RebarSketch s;
    // Piece 1 touches neither end of the bar, so the hooks at both ends must not show: two points,
    // one length label, and the line at half the sketch's height of 0.2.
    buildSegmentRebarSketch(s, Vector3(0, 0, 0), 1.0f, 0.2f, bar.get(), 1, {}, false, false, false, 0.12f);
    ASSERT_EQ(s.lines.size(), 1u);
    ASSERT_EQ(s.lines[0]->vertices.size(), 2u);
    EXPECT_FLOAT_EQ(s.lines[0]->vertices[0].x, 0.09f);
    EXPECT_FLOAT_EQ(s.lines[0]->vertices[1].x, 0.91f);
    EXPECT_FLOAT_EQ(s.lines[0]->vertices[0].y, -0.1f);  // no counted end: not moved
    ASSERT_EQ(s.texts->texts.size(), 1u);
    EXPECT_EQ(s.texts->texts[0]->text.asUTF8(), "1000");

    // The first piece carries the start hook: bend, tail, arc and tail labels, moved down.
    RebarSketch first;
    buildSegmentRebarSketch(first, Vector3(0, 0, 0), 1.0f, 0.2f, bar.get(), 0, {}, false, false, false, 0.12f);
    const auto& v = first.lines[0]->vertices;
    ASSERT_EQ(v.size(), 4u);
    // A negative arc value on the third point marks the bend between the piece and its tail, with
    // a drawn radius of 0.015. The sketch is schematic, so this differs from the 0.0125 the label
    // is computed from.
    EXPECT_FLOAT_EQ(v[2].arcValue, -0.015f);
    EXPECT_NEAR(v[2].y, -0.1f - 0.012f, 1e-6);
    std::vector<std::string> labels;
    for (auto* t : first.texts->texts)
        labels.push_back(t->text.asUTF8());
    // Arc 0.005 x 2.5 x 3 pi / 4 = 29.45 mm; tail 10 x radius; the piece's length.
    EXPECT_EQ(labels, (std::vector<std::string>{"29", "50", "1000"}));
}

TEST(RebarSketches, GeometricSketchWithoutBarIsEmpty)
{
    RebarSketch s;
    // A missing bar is accepted and gives a sketch without lines and with no height.
    buildRebarSketch(s, Vector3(0, 0, 0), 1, 0.2f, nullptr, 0, {}, false, false, false, 0.12f);
    EXPECT_TRUE(s.lines.empty());
    EXPECT_EQ(s.height, 0.0f);
}

TEST_F(SheetDoc, FramedSketchBordersFollowTheGrownHeight)
{
    // An L-shaped bar: the sketch fits one line with two length labels.
    RebarData bar;
    SingleLine l;
    l.addPoint(Vector3(0, 0, 0));
    l.addPoint(Vector3(2, 0, 0));
    l.addPoint(Vector3(2, 0.5f, 0));
    bar.editShape().lines.push_back(l);
    RebarSketchResult result;
    // The value 15 sets the four border bits. The asked height of 0.08 is a minimum, and
    // result.first returns the height the sketch really took.
    drawFramedRebarSketch(result, Vector3(0, 0, 0), 0.6f, 0.08f, 15, &bar, 0, doc, {}, false, false);
    ASSERT_GE(result.first, 0.08f);
    // The border has to use the returned height. If it kept the asked one, the left edge would end
    // at -80 while the sketch went on below it.
    const long bottom = std::lround(-result.first * 1000);
    bool leftEdge = false;
    for (const auto& line : lineSet())
        if (line[0] == 0 && line[2] == 0 && std::min(line[1], line[3]) == bottom && std::max(line[1], line[3]) == 0)
            leftEdge = true;
    EXPECT_TRUE(leftEdge);
    EXPECT_FALSE(modelOf<DRW_Text>(DRW::TEXT).empty());
}

// ---------------------------------------------------------------------------------- templates

TEST_F(SheetDoc, FrameRectClosesHalfALineWidthPastTheCorner)
{
    // Takes the left side, the top, the width and the height, so the opposite corner is at 25 +
    // 559 = 584 and 410 - 400 = 10. The fifth point returns to the start and goes 1.44 / 2 = 0.72
    // further up, which fills the notch that two wide lines would leave at the corner.
    DRW_LWPolyline* p = doc.addFrameRect(25, 410, 559, 400, "PC-图框", 1.44f);
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->vertlist.size(), 5u);
    EXPECT_NEAR(p->vertlist[4].x, 25, 1e-6);
    EXPECT_NEAR(p->vertlist[4].y, 410.72, 1e-5);
    EXPECT_NEAR(p->vertlist[2].x, 584, 1e-4);
    EXPECT_NEAR(p->vertlist[2].y, 10, 1e-4);
    EXPECT_NEAR(p->width, 1.44, 1e-6);
}

TEST_F(SheetDoc, TemplatesAreDefinedOncePerKey)
{
    // Has to exist before the templates are loaded in order to collect the error about the missing
    // one.
    testsupport::RecordingConsole console;
    testsupport::TempDir dir;
    // A template drawing spanning (100, 50) - (520, 347).
    const std::string file = (dir.path() / "frame.dxf").string();
    {
        DXF_IO t;
        ASSERT_TRUE(t.newDocument(file, false));
        t.addLine(Vector3(100, 50, 0), Vector3(520, 347, 0), "0", "BYLAYER", 256);
        ASSERT_TRUE(t.save());
    }
    // The sides are given as left, top, right and bottom in metres, so this is a sheet of 594 x
    // 420.
    const LayoutRect sheet{0, 0.42f, 0.594f, 0};
    LayoutSet_SubPlate a3("a3", sheet, 1), a1("a1", sheet, 1), f1("f1", sheet, 1), f2("f2", sheet, 1);
    a3.frameName = "default_A3";
    a1.frameName = "default_A1";
    f1.frameName = file;
    f1.frameBlock = "F";
    // The same file as f1 under another block name. The file is the key here, so it is brought in
    // once and the name given first is the one defined.
    f2.frameName = file;
    f2.frameBlock = "G";
    LayoutSet_Contents contents;
    contents.templatePath = (dir.path() / "missing.dwg").string();
    contents.templateBlock = "C";
    doc.loadSheetTemplates({&a3, &a1, &f1, &f2}, contents);

    EXPECT_EQ(blocksNamed(doc, "tz_template"), 1);
    EXPECT_EQ(blocksNamed(doc, "F"), 1);
    EXPECT_EQ(blocksNamed(doc, "G"), 0);
    // A template read from a file gives two blocks: this one with the drawing's entities, and "F",
    // which inserts it.
    dx_ifaceBlock* fileBlock = doc.findBlock("F_file");
    ASSERT_NE(fileBlock, nullptr);
    // The template's drawing itself, not a reference to a file a reader may not have.
    EXPECT_EQ(fileBlock->flags, 0);
    EXPECT_TRUE(fileBlock->xrefPath.empty());
    ASSERT_EQ(fileBlock->entities.size(), 1u);
    EXPECT_EQ(fileBlock->entities[0]->eType, DRW::LINE);
    dx_ifaceBlock* f = doc.findBlock("F");
    // The base point is the lower left corner of the template's drawing. A sheet inserting "F"
    // thus has that corner at its own origin, wherever the template was drawn.
    EXPECT_NEAR(f->basePoint.x, 100, 1e-9);
    EXPECT_NEAR(f->basePoint.y, 50, 1e-9);
    ASSERT_EQ(f->entities.size(), 1u);
    EXPECT_EQ(static_cast<DRW_Insert*>(f->entities[0])->name, "F_file");
    EXPECT_EQ(f->entities[0]->layer, "0");

    // The unreadable contents template: no xref, an empty block for the sheets, a console error.
    EXPECT_EQ(doc.findBlock("C_file"), nullptr);
    ASSERT_NE(doc.findBlock("C"), nullptr);
    EXPECT_TRUE(doc.findBlock("C")->entities.empty());
    // Fatal, because lines.back() below needs at least one recorded line.
    ASSERT_EQ(console.count(kConsoleError), 1);
    EXPECT_NE(console.lines.back().text.find("missing.dwg"), std::string::npos);
}

TEST_F(SheetDoc, ShippedContentsTemplateIsReadFromItsDxfSibling)
{
    const std::string path = std::string(KVTA_SOURCE_DIR) + "/resource/dwg/contents.dwg";
    // The path names the .dwg, and the entities come from the DXF file beside it. The extents
    // checked below are those of the page, 210 x 297 with its corner at the origin.
    ASSERT_TRUE(doc.loadSheetTemplate(path, "CT"));
    EXPECT_EQ(doc.findBlock("CT_file")->entities.size(), 36u);  // its frame, grid and headings
    EXPECT_NEAR(doc.findBlock("CT")->basePoint.x, 0, 1e-6);
    EXPECT_NEAR(doc.findBlock("CT")->basePoint.y, 0, 1e-6);
    EXPECT_NEAR(doc.extentsMax[0], 210, 1e-6);
    EXPECT_NEAR(doc.extentsMax[1], 297, 1e-6);
}

// ---------------------------------------------------------------------------------- sheet frame

class SheetFrameTest : public SheetDoc {
protected:
    // A sheet of 594 x 420 at scale 1, the size of the built-in template, so the factors expected
    // in the tests are relative to that.
    SheetFrameTest() : layout("p", LayoutRect{0, 0.42f, 0.594f, 0}, 1.0f) {}
    void SetUp() override
    {
        // The base class creates the document, so this call comes before its options are set.
        SheetDoc::SetUp();
        doc.exportOptions = std::make_shared<ExportDxfParm>();
        layout.frameName = "default";
    }
    std::string draw(int sheetIndex, const std::vector<std::string>& names, bool duplicate = false,
                     const Vector3& origin = Vector3(0, 0, 0), int halves = 0)
    {
        std::string number;
        // Draws on floor 0 with the optional parts switched on and returns the sheet number, which
        // drawSheetFrame hands back through its argument. EXPECT is used because a fatal assertion
        // is not possible in a function that returns a value.
        EXPECT_TRUE(drawSheetFrame(doc, origin, layout, contents, sheetIndex, 0, duplicate, names, true, true, true,
                                   true, number, halves, "M1", &numbering));
        return number;
    }
    std::vector<DRW_Insert*> inserts(const std::string& name)
    {
        std::vector<DRW_Insert*> out;
        for (auto* i : modelOf<DRW_Insert>(DRW::INSERT))
            if (i->name == name)
                out.push_back(i);
        return out;
    }
    LayoutSet_SubPlate layout;
    LayoutSet_Contents contents;
    LayoutManagerState numbering;
};

TEST_F(SheetFrameTest, TemplateScalesAndNumbers)
{
    struct Case {
        const char* frame;
        double scale;
    };
    // The one template block is inserted for all these sizes with a factor of its own: 1 for A2,
    // 0.7071 for A3 and 594 / 420 = 1.4142857 for A1. The layout's scale of 2 multiplies it, so A1
    // is inserted at about 2.83.
    for (const Case c : {Case{"default", 1}, Case{"default_A2", 1}, Case{"default_A3", 0.7071},
                         Case{"default_A1", 1.4142857}}) {
        DXF_IO d;
        ASSERT_TRUE(d.newDocument("unused.dxf", false));
        layout.frameName = c.frame;
        layout.scale = 2;
        std::string number;
        drawSheetFrame(d, Vector3(0, 0, 0), layout, contents, 0, 0, false, {"A"}, false, false, false, false, number,
                       0, "", &numbering);
        DRW_Insert* frame = nullptr;
        int rects = 0;
        for (DRW_Entity* e : d.data->modelSpace->entities) {
            if (e->eType == DRW::INSERT && static_cast<DRW_Insert*>(e)->name == "tz_template")
                frame = static_cast<DRW_Insert*>(e);
            rects += e->eType == DRW::LWPOLYLINE ? 1 : 0;
        }
        ASSERT_NE(frame, nullptr) << c.frame;
        EXPECT_NEAR(frame->xscale, 2 * c.scale, 1e-6) << c.frame;
        // No border polyline in model space, since the built-in template brings its own frame. The
        // custom template below gets one.
        EXPECT_EQ(rects, 0);
    }
    layout.scale = 1;
    layout.frameName = "custom.dxf";
    layout.frameBlock = "K";
    // The block "K" is not defined in this document; the insert is written all the same, by its
    // name.
    draw(0, {"A"});
    EXPECT_EQ(inserts("K").size(), 1u);
    auto rects = modelOf<DRW_LWPolyline>(DRW::LWPOLYLINE);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0]->flags & 1, 1);
    // The third corner is the sheet's right side, 594 millimetres for the 0.594 of the layout, now
    // that the scale is back to 1.
    EXPECT_NEAR(rects[0]->vertlist[2].x, 594, 1e-3);
    // A template whose block was never named (its templates not read): the border only, no
    // insert of a nameless block.
    {
        DXF_IO d;
        ASSERT_TRUE(d.newDocument("unused.dxf", false));
        layout.frameBlock.clear();
        std::string unnamed;
        drawSheetFrame(d, Vector3(0, 0, 0), layout, contents, 0, 0, false, {"A"}, false, false, false, false, unnamed,
                       1, "", &numbering);
        int frames = 0, borders = 0;
        for (DRW_Entity* e : d.data->modelSpace->entities) {
            frames += e->eType == DRW::INSERT && e->layer == "PC-图框" ? 1 : 0;
            borders += e->eType == DRW::LWPOLYLINE && e->layer == "PC-图框" ? 1 : 0;
        }
        EXPECT_EQ(frames, 0);
        EXPECT_EQ(borders, 1);
        // Set back because the calls below use the same layout.
        layout.frameBlock = "K";
    }

    // Without numbering per floor the number is the prefix and the sheet index plus 1, so index 4
    // gives 5.
    EXPECT_EQ(draw(0, {"A"}), "B-10-1");
    EXPECT_EQ(draw(4, {"A"}), "B-10-5");
    numbering.numberPerFloor = true;
    EXPECT_EQ(draw(2, {"A"}), "3");  // floor 0 unknown to the per-floor lists
    numbering.floorFirstNumbers = {7};
    numbering.floorPrefixes = {"F1-"};
    // With the floor known, the number counts on from the floor's first one: 7 + 2 = 9, after the
    // floor's prefix.
    EXPECT_EQ(draw(2, {"A"}), "F1-9");
}

TEST_F(SheetFrameTest, NamesTableBeyondNineNames)
{
    std::vector<std::string> nine, ten;
    // The first nine names go to one list and the tenth to the other; the nine are then put before
    // it, so ten holds YB0 to YB9 in order.
    for (int i = 0; i < 10; ++i)
        (i < 9 ? nine : ten).push_back("YB" + std::to_string(i));
    ten.insert(ten.begin(), nine.begin(), nine.end());
    doc.exportOptions->extraTableBeyond9 = true;

    draw(0, nine);
    // Counted after a sheet with nine names, so that blocks which any sheet brings along do not
    // count as tables.
    const size_t blocksBefore = doc.data->blocks.size();
    draw(1, ten);
    draw(2, ten);
    draw(3, ten, false, Vector3(0, 1, 0));
    ASSERT_EQ(doc.data->blocks.size(), blocksBefore + 3);
    std::vector<double> xs;
    for (auto* i : modelOf<DRW_Insert>(DRW::INSERT))
        if (i->layer == "PC-符号")
            xs.push_back(i->basePoint.x);
    // Tables stand left of the sheets. The first is at -3175, the next one in the same row 2175
    // further left, which is the table's width of 1175 and a gap of 1000. The sheet at another y
    // starts its own row at -3175 again.
    EXPECT_EQ(xs, (std::vector<double>{-3175, -5350, -3175}));
    // Sheets of one row far out (past the range of int millimetres) still stand side by side.
    xs.clear();
    // 3e6 metres are 3e9 millimetres, above the int limit of 2147483647. If the row were compared
    // through an int, these two sheets might not be recognised as one row.
    draw(5, ten, false, Vector3(0, 3e6f, 0));
    draw(6, ten, false, Vector3(0, 3e6f, 0));
    for (auto* i : modelOf<DRW_Insert>(DRW::INSERT))
        if (i->layer == "PC-符号")
            xs.push_back(i->basePoint.x);
    // Collected again from the start of the model, so the three earlier tables come first.
    EXPECT_EQ(xs, (std::vector<double>{-3175, -5350, -3175, -3175, -5350}));
    bool referred = false;
    // In place of its names the sheet refers to the table by sheet number: index 1 gives B-10-2.
    for (auto* m : modelOf<DRW_MText>(DRW::MTEXT))
        referred = referred || m->text == "详见表 B-10-2";
    EXPECT_TRUE(referred);

    // Without the option ten names are wrapped into the title.
    doc.exportOptions->extraTableBeyond9 = false;
    const size_t before = doc.data->blocks.size();
    draw(4, ten);
    EXPECT_EQ(doc.data->blocks.size(), before);
}

TEST_F(SheetFrameTest, ContentsRowsAndPages)
{
    // Serial 21 is row 20 of page 0; serial 22 starts page 1; serial 211 starts the second row of
    // pages. The first row of a new document inserts its page even when it is not row 0.
    draw(20, {"A"});
    draw(21, {"A"});
    draw(210, {"A"});
    auto pages = modelOf<DRW_Insert>(DRW::INSERT);
    std::vector<std::pair<long, long>> at;
    for (auto* i : pages)
        if (i->layer == "PC-目录")
            at.emplace_back(std::lround(i->basePoint.x), std::lround(i->basePoint.y));
    const long pw = std::lround(contents.sheetRect.right * 1000), ph = std::lround(contents.sheetRect.top * 1000);
    // Pages hang below the origin: page 0 has its lower left corner one page height down, page 1
    // is one width to the right, and the second row of pages is one height lower.
    EXPECT_EQ(at, (std::vector<std::pair<long, long>>{{0, -ph}, {pw, -ph}, {0, -2 * ph}}));

    // The duplicate sheet: crossed out, a note, no contents row.
    DXF_IO d;
    ASSERT_TRUE(d.newDocument("unused.dxf", false));
    std::string number;
    drawSheetFrame(d, Vector3(0, 0, 0), layout, contents, 4, 0, true, {"A"}, false, false, false, false, number, 0, "",
                   &numbering);
    int lines = 0, pagesInserted = 0;
    std::string note;
    for (DRW_Entity* e : d.data->modelSpace->entities) {
        lines += e->eType == DRW::LINE ? 1 : 0;
        if (e->eType == DRW::INSERT && e->layer == "PC-目录")
            ++pagesInserted;
        if (e->eType == DRW::MTEXT) {
            note = static_cast<DRW_MText*>(e)->text;
            EXPECT_EQ(static_cast<DRW_MText*>(e)->textgen, 4);
            // The box is 600 wide per character, counted as code points. This note has 19 of them
            // and gets 11400; counting bytes would triple the share of the Chinese characters,
            // which take three bytes each in UTF-8.
            EXPECT_DOUBLE_EQ(static_cast<DRW_MText*>(e)->widthscale, double(countCodePoints(note)) * 600);
        }
    }
    EXPECT_EQ(lines, 2);
    EXPECT_EQ(pagesInserted, 0);
    EXPECT_EQ(note, "重复图纸，已经在其他层出现过（序号5）");
}

TEST_F(SheetFrameTest, TwoHalfSheetLayers)
{
    // Gives the layout a small drawing area of 50 x 10 millimetres and an empty second one before
    // the sheet is drawn.
    layout.setDrawArea(DrawAreaSet{LayoutRect{0.3f, 0.05f, 0.35f, 0.04f}, LayoutRect{}, 0}, 13);
    // The last argument asks for two halves, so one call places two frames, each with a title, a
    // scale and a number.
    draw(0, {"A"}, false, Vector3(0, 0, 0), 1);
    std::vector<std::pair<std::string, std::string>> texts;
    for (auto* m : modelOf<DRW_MText>(DRW::MTEXT))
        if (m->layer != "PC-textName" || m->text.find("\\P") != std::string::npos)
            texts.emplace_back(m->text, m->layer);
    EXPECT_EQ(inserts("tz_template").size(), 2u);
    auto has = [&](const std::string& text, const std::string& layer) {
        return std::find(texts.begin(), texts.end(), std::make_pair(text, layer)) != texts.end();
    };
    // Scale and number appear twice, once on the plain text layer and once on layers of their own.
    // The titles tell the halves apart: the reinforcement drawing has its own title layer, the
    // outline drawing the plain one.
    EXPECT_TRUE(has("1:1", "PC-text"));
    EXPECT_TRUE(has("B-10-1", "PC-text"));
    EXPECT_TRUE(has("1:1", "PC-textScale"));
    EXPECT_TRUE(has("B-10-1", "PC-textNumber"));
    EXPECT_TRUE(has("A\\P配筋图", "PC-textName"));
    EXPECT_TRUE(has("A\\P外形尺寸图", "PC-text"));
}

// ---------------------------------------------------------------------------------- axis grid

TEST(AxisLabels, WidthFactorByLettersAndLength)
{
    // The factor is the average over the characters, 0.68 for a digit or sign and 1 for a letter,
    // times a number that depends on the length: 0.3 for one character, 0.5 for two, 0.55 for
    // three and 0.65 for five. So "12" gives 0.68 x 0.5 = 0.34.
    EXPECT_NEAR(axisLabelWidthFactor("12"), 0.34, 1e-6);
    EXPECT_NEAR(axisLabelWidthFactor("A"), 0.3, 1e-6);
    EXPECT_NEAR(axisLabelWidthFactor("1/A"), (0.68 + 0.68 + 1.0) / 3 * 0.55, 1e-6);
    EXPECT_NEAR(axisLabelWidthFactor("1-0Ab"), (0.68 * 3 + 2) / 5 * 0.65, 1e-6);
    // An empty label gives 0; an average over no characters would divide by zero.
    EXPECT_EQ(axisLabelWidthFactor(""), 0.0f);
}

// A circle of the given diameter at (x, y), as a closed two-arc line.
std::shared_ptr<BaseObject> bubble(float x, float y, float d)
{
    auto shape = std::make_shared<Shape3D>();
    MultiLine outline;
    SingleLine c;
    // Two opposite points, both with the radius as their arc value; closing the line adds the
    // second half of the circle.
    c.addPoint(Vector3(x - d / 2, y, 0), d / 2);
    c.addPoint(Vector3(x + d / 2, y, 0), d / 2);
    c.closed = true;
    c.isCircle = true;
    outline.lines.push_back(c);
    shape->outline = std::make_shared<MultiLine>(outline);
    return shape;
}

TEST(AxisLabels, NearestQualifyingBubble)
{
    const VORN::Matrix4 identity = VORN::Matrix4::IDENTITY;
    // The bubble is a temporary that is gone after this statement, so the centre and diameter are
    // kept as values.
    const auto [centre, d] = circleOfLine(*static_cast<Shape3D*>(bubble(3, 4, 0.8f).get())->outline->lines.begin());
    EXPECT_NEAR(centre.x, 3, 1e-4);
    EXPECT_NEAR(centre.y, 4, 1e-4);
    EXPECT_NEAR(d, 0.8, 1e-3);

    std::vector<std::shared_ptr<BaseObject>> objects{bubble(0, 0, 0.8f), bubble(2, 0, 0.8f)};
    // The label is 0.5 from the first bubble and 1.5 from the second. Both are within twice the
    // diameter, 1.6, so the nearer one has to win.
    EXPECT_NEAR(findAxisBubble(Vector3(0.5f, 0, 0), 0.3f, objects, identity, 1).first.x, 0, 1e-4);
    // Farther than twice the diameter but within six times: found with factor 3 only.
    EXPECT_EQ(findAxisBubble(Vector3(-2, 0, 0), 0.3f, objects, identity, 1).second, -1.0);
    EXPECT_GT(findAxisBubble(Vector3(-2, 0, 0), 0.3f, objects, identity, 3).second, 0);
    // A bubble 15 label heights wide is never used.
    std::vector<std::shared_ptr<BaseObject>> big{bubble(0, 0, 4.6f)};
    // The label is right at the centre, so distance is no obstacle; the bubble of 4.6 is refused
    // because it exceeds 15 x 0.3 = 4.5.
    EXPECT_EQ(findAxisBubble(Vector3(0, 0, 0), 0.3f, big, identity, 3).second, -1.0);
}

TEST_F(SheetDoc, AxisLabelsInBubblesOrAsTexts)
{
    auto holder = TextBatch::create();
    auto inBubble = holder->addText();
    inBubble->text = VORN::UTFString("12");
    inBubble->position = Vector3(0, -0.1f, 0);
    inBubble->bounds = {0, 0, 0.3f, 0.2f};
    // More than 70 from the bubble, so this label is written as a plain text.
    auto alone = holder->addText();
    alone->text = VORN::UTFString("A");
    alone->position = Vector3(50, 50, 0);
    alone->bounds = {0, 0, 0.3f, 0.2f};
    alone->charWidth = 0.8f;
    // A label with no text must produce neither an insert nor a text, which the counts below show.
    auto empty = holder->addText();
    empty->bounds = {0, 0, 0.3f, 0.2f};

    // The second round draws the labels again into the same document: the block must be reused,
    // while inserts and texts double.
    for (int round = 0; round < 2; ++round)
        doc.addAxisLabels(*holder, VORN::Matrix4::IDENTITY, {bubble(0, 0, 0.8f)});
    EXPECT_EQ(blocksNamed(doc, "__AXIS"), 1);
    dx_ifaceBlock* block = doc.findBlock("__AXIS");
    ASSERT_EQ(block->attdefs.size(), 1u);
    EXPECT_EQ(block->attdefs[0]->tag, "A");

    auto inserts = modelOf<DRW_Insert>(DRW::INSERT);
    ASSERT_EQ(inserts.size(), 2u);
    DRW_Insert* i = inserts[0];
    EXPECT_EQ(i->name, "__AXIS");
    // The block is inserted at 400, the radius in millimetres of a bubble 0.8 metres across.
    EXPECT_NEAR(i->xscale, 400, 0.5);
    ASSERT_EQ(i->attlist.size(), 1u);
    const auto& att = *i->attlist[0];
    EXPECT_EQ(att.text, "12");
    EXPECT_EQ(att.alignH, DRW_Text::HFit);
    // Half the length the label takes up in the bubble: its width factor 0.34 times half the
    // diameter, 0.136 metres. With fit alignment the text is stretched between two points, here at
    // -136 and 136 millimetres, so both have to be set.
    const double g = 0.34 * 0.5 * 0.8;
    EXPECT_NEAR(att.basePoint.x, -g * 1000, 1);
    EXPECT_NEAR(att.secPoint.x, g * 1000, 1);
    EXPECT_NEAR(att.basePoint.y, -0.3 * 0.8 * 1000, 1);
    // 0.6 of the bubble's diameter of 800; the base line at -240 puts the middle of the text on
    // the centre.
    EXPECT_NEAR(att.height, 480, 1);

    auto texts = modelOf<DRW_Text>(DRW::TEXT);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0]->text, "A");
    EXPECT_NEAR(texts[0]->basePoint.y, 50100, 1);  // half a text height above
    EXPECT_NEAR(texts[0]->height, 200, 1e-3);
    EXPECT_NEAR(texts[0]->widthscale, 0.8, 1e-6);
}

}  // namespace
}  // namespace zel

namespace zel {
namespace {

// Rows of sheet_readback.py: key -> fields.
testsupport::ScriptRows readSheet(const std::string& path, std::string& raw)
{
    // The raw output is handed back too, so that a failed check can show what the script printed.
    return testsupport::readScriptRows("tests/dxf/sheet_readback.py", path, raw);
}

TEST(SheetReadback, FrameTemplatesTablesSketchesAndBubblesOpenCleanInEzdxf)
{
    testsupport::TempDir dir;
    const std::string path = (dir.path() / "sheet.dxf").string();
    const std::string userTemplate = (dir.path() / "a3frame.dxf").string();
    {
        DXF_IO t;
        ASSERT_TRUE(t.newDocument(userTemplate, false));
        t.addFrameRect(0, 297, 420, 297, "0", 0);
        ASSERT_TRUE(t.save());
    }
    DXF_IO doc;
    ASSERT_TRUE(doc.newDocument(path, false));
    doc.exportOptions = std::make_shared<ExportDxfParm>();
    doc.exportOptions->extraTableBeyond9 = true;
    LayoutSet_SubPlate builtIn("p", LayoutRect{0, 0.42f, 0.594f, 0}, 1.0f), custom("q", LayoutRect{0, 0.297f, 0.42f, 0}, 1.0f);
    builtIn.frameName = "default";
    custom.frameName = userTemplate;
    custom.frameBlock = "A3F";
    LayoutSet_Contents contents;
    contents.templatePath = std::string(KVTA_SOURCE_DIR) + "/" + LayoutSet_Contents::kDefaultTemplatePath;
    contents.templateBlock = "CONTENTS";
    // The templates have to be loaded before the sheets are drawn, because the sheets insert the
    // template blocks by name.
    doc.loadSheetTemplates({&builtIn, &custom}, contents);

    LayoutManagerState numbering;
    std::vector<std::string> names;
    for (int i = 0; i < 12; ++i)
        names.push_back("YB-" + std::to_string(i + 1));
    std::string number;
    // Twelve names with the option set, so this sheet gets a names table beside it; the second
    // sheet has one name and gets none.
    drawSheetFrame(doc, Vector3(0, 0, 0), builtIn, contents, 0, 0, false, names, true, true, true, true, number, 0,
                   "M1", &numbering);
    drawSheetFrame(doc, Vector3(1, 0, 0), custom, contents, 1, 0, false, {"YB-20"}, true, true, true, false, number, 0,
                   "", &numbering);

    // A bar table with a merged header and two sketch rows, in its own block.
    {
        // The table is drawn in a block placed at x 2000, so its lines are read back in the
        // block's own coordinates, starting at 0.
        auto block = doc.beginBlock("", Vector3(2000, 0, 0), "PC-符号", true);
        DxfTable table;
        for (float w : {300.0f, 900.0f, 400.0f})
            table.addColumnWidth(w);
        for (int i = 0; i < 3; ++i)
            table.addRowHeight(i == 0 ? 150.0f : 300.0f);
        table.cells.push_back(std::make_shared<DxfCell>("钢筋明细表", 0, 0, 3, 1, 5, 0.0f, 20.0f));
        table.cells.push_back(std::make_shared<DxfCell>("1", 0, 1, 1, 1, 5, 0.0f, 20.0f));
        writeDxfTable(table, doc);
        // Closes the block before the variable goes out of scope; the sketches and labels that
        // follow go to model space.
        block.end();
    }
    auto bar = hookedBar();
    RebarSketchResult result;
    drawSegmentRebarSketch(result, Vector3(3, 0, 0), 0.9f, 0.3f, 0, bar.get(), 0, doc, {}, false, false);
    drawSimpleRebarSketch(result, Vector3(3, -0.3f, 0), doc, 0.9f, 0.3f, 0, 2.6f);
    auto holder = TextBatch::create();
    auto label = holder->addText();
    label->text = VORN::UTFString("12");
    label->position = Vector3(5, -0.1f, 0);
    label->bounds = {0, 0, 0.3f, 0.2f};
    doc.addAxisLabels(*holder, VORN::Matrix4::IDENTITY, {bubble(5, 0, 0.8f)});
    ASSERT_TRUE(doc.save());

    std::string raw;
    auto rows = readSheet(path, raw);
    ASSERT_EQ(rows.count("audit"), 1u) << raw;
    EXPECT_EQ(rows.find("audit")->second, (std::vector<std::string>{"0", "0"})) << raw;

    // The built-in A2 sheet: 594 x 420 with the drawing frame at x 25-584, y 10-410.
    ASSERT_EQ(rows.count("extents.tz_template"), 1u) << raw;
    EXPECT_EQ(rows.find("extents.tz_template")->second,
              (std::vector<std::string>{"0.000", "0.000", "594.000", "420.000"}));
    bool drawingFrame = false;
    // Several polylines can share a key, so the frame is looked for among them. Its fifth point is
    // the closing one, half a line width above the first corner.
    for (auto [it, end] = rows.equal_range("frame.tz_template"); it != end; ++it)
        drawingFrame = drawingFrame || it->second == std::vector<std::string>{"25.000,410.000", "584.000,410.000",
                                                                              "584.000,10.000", "25.000,10.000",
                                                                              "25.000,410.720"};
    EXPECT_TRUE(drawingFrame) << raw;

    // Template drawings copied into the drawing, so that every reader prints their frames and
    // the contents page's grid.
    EXPECT_EQ(rows.count("xref.A3F_file"), 0u) << raw;
    EXPECT_EQ(rows.count("xref.CONTENTS_file"), 0u) << raw;
    ASSERT_EQ(rows.count("extents.A3F_file"), 1u) << raw;
    EXPECT_EQ(rows.find("extents.A3F_file")->second,
              (std::vector<std::string>{"0.000", "0.000", "420.000", "297.000"}));
    ASSERT_EQ(rows.count("extents.CONTENTS_file"), 1u) << raw;
    EXPECT_EQ(rows.find("extents.CONTENTS_file")->second,
              (std::vector<std::string>{"0.000", "0.000", "210.000", "297.000"}));

    // Table borders: the grid's edges, the header's interior column edges left out, merged.
    std::multiset<std::vector<std::string>> borders;
    for (auto [it, end] = rows.equal_range("line.PC-表格线"); it != end; ++it)
        borders.insert(it->second);
    // Rows of 150, 300 and 300 give rules at 0, -150, -450 and -750, and the columns end at 300,
    // 1200 and 1600. The inner column edges begin at -150 because the header spans all three
    // columns.
    const std::multiset<std::vector<std::string>> expectedBorders{
        {"0.000", "0.000", "1600.000", "0.000"},       {"0.000", "-150.000", "1600.000", "-150.000"},
        {"0.000", "-450.000", "1600.000", "-450.000"}, {"0.000", "-750.000", "1600.000", "-750.000"},
        {"0.000", "-750.000", "0.000", "0.000"},       {"1600.000", "-750.000", "1600.000", "0.000"},
        {"300.000", "-750.000", "300.000", "-150.000"}, {"1200.000", "-750.000", "1200.000", "-150.000"},
    };
    // The names table beside the sheets: one column 1175 wide, a heading and twelve names.
    std::multiset<std::vector<std::string>> withNames = expectedBorders;
    auto mm = [](int v) { return v == 0 ? std::string("0.000") : std::to_string(v) + ".000"; };
    // Thirteen rows of 125 have fourteen rules, the last at -1625. Both tables use the same layer
    // and their own block's coordinates, so their lines arrive mixed in one collection.
    for (int row = 0; row <= 13; ++row)
        withNames.insert({"0.000", mm(-125 * row), "1175.000", mm(-125 * row)});
    withNames.insert({"0.000", "-1625.000", "0.000", "0.000"});
    withNames.insert({"1175.000", "-1625.000", "1175.000", "0.000"});
    EXPECT_EQ(borders, withNames) << raw;

    // MTEXT boxes of table cells are their cells; the names beyond nine went to a table.
    bool header = false, referred = false;
    for (auto [it, end] = rows.equal_range("mtext"); it != end; ++it) {
        const auto& f = it->second;
        if (f[0] == "钢筋明细表")
            header = f[1] == "60.000" && f[2] == "1600.000" && f[3] == "150.000" && f[4] == "5";
        referred = referred || f[0] == "详见表 B-10-1";
    }
    EXPECT_TRUE(header) << raw;
    EXPECT_TRUE(referred) << raw;

    // The axis number: its value fitted between both alignment points in its bubble.
    ASSERT_EQ(rows.count("attrib"), 1u) << raw;
    const auto& att = rows.find("attrib")->second;
    EXPECT_EQ(att[0], "A");
    EXPECT_EQ(att[1], "12");
    // Horizontal alignment 5 is "fit" in DXF, which is why two points follow, each as x and y.
    EXPECT_EQ(att[2], "5");
    // The bubble is centred at 5 metres, so the points are expected near 4864 and 5136.
    EXPECT_NEAR(std::stod(att[3]), (5 - 0.34 * 0.5 * 0.8) * 1000, 2);
    EXPECT_NEAR(std::stod(att[5]), (5 + 0.34 * 0.5 * 0.8) * 1000, 2);
    EXPECT_NEAR(std::stod(att[4]), -240, 1);
    EXPECT_NEAR(std::stod(att[6]), -240, 1);
}

}  // namespace
}  // namespace zel
