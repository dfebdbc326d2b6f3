// The contents editor's column rectangles: template size test, placement on the outline, and
// releases of the header and drawing-name columns with their undo.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "dialogs/BackgroundDrawingCache.h"
#include "dialogs/ContentsColumns.h"
#include "layout/LayoutManager.h"
#include "layout/LayoutSet_Contents.h"
#include "model/UndoStack.h"

using namespace zel;
using namespace zel::contentscolumns;

namespace {

TEST(ContentsTemplate, WidthRange)
{
    struct Case {
        float width;
        bool taken;
    };
    const Case cases[] = {{0.0095f, true}, {0.005f, false}, {10.05f, true}, {10.2f, false},
                          {0.21f, true},   {0.0f, false},   {NAN, false},   {INFINITY, false}};
    for (const Case& c : cases)
        EXPECT_EQ(templateWidthAccepted(c.width), c.taken) << c.width;
}

TEST(ContentsTemplate, DefaultNameColumnOnAnA4Template)
{
    LayoutSet_Contents contents;
    const auto f = columnFrame(contents, kNameColumn);
    EXPECT_NEAR(f.x, 0.0678125f / 0.21f, 1e-6f);
    EXPECT_NEAR(f.width, (0.1407694f - 0.0678125f) / 0.21f, 1e-6f);
    EXPECT_NEAR(f.y, (0.297f - 0.238132f) / 0.297f, 1e-6f);
    EXPECT_NEAR(f.height, (0.238132f - 0.0284471f) / 0.297f, 1e-6f);
    const auto header = columnFrame(contents, 0);
    EXPECT_NEAR(header.height, kHeaderHeight / 0.297f, 1e-5f);
    contents.sheetRect = LayoutRect();
    EXPECT_EQ(columnFrame(contents, 0).width, 0.0f);
}

// The shipped template, read by ezdxf: audit clean, an A4 page, and its table lines on the
// columns in which a new contents layout writes each row's serial, number, name, paper size and
// scale (template metres; the rows themselves: ContentsPage.RowTextsStandInTheTemplatesColumns);
// the program's own reader takes it at 0.21 x 0.297 m.
TEST(ContentsTemplate, ShippedTemplateFitsTheDefaultColumns)
{
    const std::string path = std::string(KVTA_SOURCE_DIR) + "/" + LayoutSet_Contents::kDefaultTemplatePath;
    std::vector<std::string> argv{testsupport::debianPython(),
                                  std::string(KVTA_SOURCE_DIR) + "/tests/dialogs/layout/contents_template_check.py", path};
    // Left, top, right, bottom of each column; the name column, the table's body, last.
    const float top = 0.238132f, bottom = 0.0284471f;
    const LayoutRect columns[] = {{0.0098125f, top, 0.0218125f, bottom},
                                  {0.0218125f, top, 0.0468125f, bottom},
                                  {0.1307694f, top, 0.1656694f, bottom},
                                  {0.1656694f, top, 0.2001875f, bottom},
                                  {0.0468125f, top, 0.1307694f, bottom}};
    for (const LayoutRect& r : columns)
        for (float v : {r.left, r.top, r.right, r.bottom}) {
            char text[32];
            std::snprintf(text, sizeof text, "%.7f", static_cast<double>(v));
            argv.emplace_back(text);
        }
    std::string out;
    EXPECT_EQ(testsupport::runProgram(argv, &out), 0) << out;

    BackgroundDrawingCache cache;
    const auto entry = cache.load(path);
    ASSERT_NE(entry.drawing, nullptr);
    EXPECT_NEAR(entry.sheet.right - entry.sheet.left, 0.21f, 1e-4f);
    EXPECT_NEAR(entry.sheet.top - entry.sheet.bottom, 0.297f, 1e-4f);
    EXPECT_TRUE(templateWidthAccepted(entry.sheet.right - entry.sheet.left));
}

class ContentsRelease : public ::testing::Test {
protected:
    void SetUp() override { stack.useSecondList(); }
    UndoStack stack;
    LayoutManager manager;
    std::shared_ptr<LayoutSet_Contents> contents = std::make_shared<LayoutSet_Contents>();
};

TEST_F(ContentsRelease, HeaderColumnDraggedDiagonallyMovesOnlySideways)
{
    const LayoutRect before = contents->getHandle(1);
    UndoBase* group = nullptr;
    // The frame ended lower and to the right: only x is taken.
    releaseHeaderColumn(contents, 1, 0.05f / 0.21f, 0.014f / 0.21f, group);
    const LayoutRect now = contents->getHandle(1);
    EXPECT_NEAR(now.left, 0.05f, 1e-6f);
    EXPECT_NEAR(now.right, 0.064f, 1e-6f);
    EXPECT_EQ(now.top, before.top);
    EXPECT_EQ(now.bottom, before.bottom);
    EXPECT_EQ(manager.contents, contents);  // committed
    const int anchor = 1;                   // the drawing-number anchor belongs to handle 1
    ASSERT_EQ(LayoutSet_Contents::kColumnHandle[anchor], 1);
    EXPECT_NEAR(contents->columnAnchors[anchor].x, 0.05f - contents->getHandle(kNameColumn).left, 1e-6f);
    EXPECT_EQ(stack.cursorIndex(), 1u);
    stack.undo();
    EXPECT_EQ(contents->getHandle(1), before);
    // Other columns are not header columns.
    group = nullptr;
    releaseHeaderColumn(contents, kNameColumn, 0.1f, 0.1f, group);
    EXPECT_EQ(group, nullptr);
}

TEST_F(ContentsRelease, NameColumnCarriesTheHeaderRowAndUndoesAsOneStep)
{
    std::array<LayoutRect, 5> before;
    for (int i = 0; i < 5; ++i)
        before[static_cast<size_t>(i)] = contents->getHandle(i);
    // An earlier header move, then the table raised by 0.01.
    UndoBase* first = nullptr;
    releaseHeaderColumn(contents, 0, 0.012f / 0.21f, 0.014f / 0.21f, first);
    const LayoutRect afterHeader = contents->getHandle(0);
    auto f = columnFrame(*contents, kNameColumn);
    f.y -= 0.01f / 0.297f;
    UndoBase* group = nullptr;
    releaseNameColumn(contents, f, group);
    EXPECT_EQ(stack.cursorIndex(), 2u);
    const LayoutRect body = contents->getHandle(kNameColumn);
    EXPECT_NEAR(body.top, 0.248132f, 1e-5f);
    EXPECT_NEAR(body.left, before[4].left, 1e-5f);
    for (int i = 0; i < 4; ++i) {
        const LayoutRect h = contents->getHandle(i);
        EXPECT_EQ(h.top, body.top) << i;
        EXPECT_NEAR(std::fabs(h.top - h.bottom), kHeaderHeight, 1e-6f) << i;
        EXPECT_EQ(h.left, i == 0 ? afterHeader.left : before[static_cast<size_t>(i)].left) << i;
    }
    EXPECT_NEAR(contents->tableRect.top, body.top, 1e-6f);
    stack.undo();  // all five rectangles as after the header move
    EXPECT_EQ(contents->getHandle(0), afterHeader);
    for (int i = 1; i < 5; ++i)
        EXPECT_EQ(contents->getHandle(i), before[static_cast<size_t>(i)]) << i;
    stack.undo();
    EXPECT_EQ(contents->getHandle(0), before[0]);
}

TEST_F(ContentsRelease, RebuildFromAnchorsAfterALayoutFile)
{
    contents->tableRect = LayoutRect(0.05f, 0.24f, 0.13f, 0.03f);
    rebuildFromAnchors(*contents);
    EXPECT_EQ(contents->getHandle(kNameColumn), contents->tableRect);
    for (size_t i = 0; i < 4; ++i) {
        const LayoutRect h = contents->getHandle(LayoutSet_Contents::kColumnHandle[i]);
        EXPECT_NEAR(h.left, 0.05f + contents->columnAnchors[i].x, 1e-6f);
        EXPECT_NEAR(h.right - h.left, kRebuiltHeaderWidth, 1e-6f);
        EXPECT_EQ(h.top, 0.24f);
    }
    // Committing the rebuilt rectangles gives the same anchors back.
    const auto anchors = contents->columnAnchors;
    contents->applyHandles(contents);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(contents->columnAnchors[i].x, anchors[i].x, 1e-6f);
}

}  // namespace
