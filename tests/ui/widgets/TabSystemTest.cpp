// The table widget on the null renderer: sizes of the laid-out table, the cells' bindings (shown
// text and committed values, overlong numbers refused), the buttons, row selection and events,
// and the reuse of windows through the free lists.
#include <gtest/gtest.h>

#include <CEGUI/CEGUI.h>

#include <limits>
#include <string>

#include "WidgetFixture.h"
#include "ui/TabSystem.h"
#include "vorn/cegui/SemanticEvent.h"

namespace zel {
namespace {

using widgettest::u8;
using widgettest::WidgetFixture;

// Gives each test a fresh table whose root window hangs under the fixture's root, so the table
// takes part in CEGUI's window tree and can be clicked by screen position. The helpers read sizes
// from the root window, which changes only when layout() runs, so a test has to lay out before it
// measures.
class TableWidget : public WidgetFixture {
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        table = std::make_unique<TabSystem>();
        mRoot->addChild(table->rootWindow());
    }
    void TearDown() override
    {
        // The order matters: the table goes first, then the windows parked in the pools, and the
        // base fixture last. The pools are reached through static functions and outlive a single
        // table, so without the release they would carry windows over into the next test.
        table.reset();
        TabSystem::releaseWindowPools();
        WidgetFixture::TearDown();
    }
    // Reads the pixel part of a dimension and drops its relative scale. A size given as a share of
    // the parent would therefore read as 0 here.
    static float px(const CEGUI::UDim& d) { return d.d_offset; }
    float tableWidth() const { return px(table->rootWindow()->getWidth()); }
    float tableHeight() const { return px(table->rootWindow()->getHeight()); }
    // Types text into a cell as a user would: activate, change, accept.
    static void type(Tab_ItemBase& cell, const std::string& text)
    {
        // Activation comes before the change, as with a user, so the cell can tell an edited text
        // from one that was only accepted. No key is injected: the accepted event is fired by hand
        // and reaches the same subscribers that Enter would.
        cell.window->activate();
        cell.window->setText(u8(text));
        CEGUI::WindowEventArgs args(cell.window);
        cell.window->fireEvent(CEGUI::Editbox::EventTextAccepted, args, CEGUI::Editbox::EventNamespace);
    }
    std::unique_ptr<TabSystem> table;
};

TEST_F(TableWidget, SizesFollowTitleHeadersRowsAndButtons)
{
    // The flags and counts say what to build; width and height are the pixel size the root window
    // must have after one layout.
    struct Case {
        const char* what;
        bool title;
        int headers;
        int rows;
        bool buttons;
        float width, height;
    };
    // The width is the sum of the header widths, 50 + 100 = 150, and a title alone adds none. The
    // height adds 28 for a title, 25 for the header line, 22 for each row and 25 for the button
    // strip, so the last case comes to 25 + 3 * 22 + 25 = 116.
    const Case cases[] = {
        {"empty", false, 0, 0, false, 0, 0},
        {"title only", true, 0, 0, false, 0, 28},
        {"headers, no rows", true, 2, 0, false, 150, 28 + 25},
        {"headers and two rows", true, 2, 2, false, 150, 28 + 25 + 44},
        {"no title, rows, buttons", false, 2, 3, true, 150, 25 + 66 + 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The new table is built before the assignment destroys the previous one, so both exist
        // for a moment. SetUp attached only the first table, which is why each new root has to be
        // added to mRoot again.
        table = std::make_unique<TabSystem>();
        mRoot->addChild(table->rootWindow());
        if (c.title)
            table->setTitle(u8("参数"));
        for (int h = 0; h < c.headers; ++h)
            table->addHeader(u8("列" + std::to_string(h)), h == 0 ? 50 : 100);
        for (int r = 0; r < c.rows; ++r)
            for (int col = 0; col < c.headers; ++col)
                table->addCell(col, r, kTabCellString);
        if (c.buttons) {
            table->addButton(0, "add", [] {});
            table->addButton(1, "remove", [] {});
        }
        table->markDirty();
        table->layout();
        EXPECT_EQ(tableWidth(), c.width);
        EXPECT_EQ(tableHeight(), c.height);
        if (c.buttons) {
            const CEGUI::Window* second = table->buttons().at(1).window;
            // The second button starts at x = 30 and sits 5 pixels into the strip at the bottom:
            // 116 - 25 + 5 = 96.
            EXPECT_EQ(px(second->getXPosition()), 30.0f);
            EXPECT_EQ(px(second->getYPosition()), c.height - 25 + 5);
            EXPECT_EQ(px(second->getWidth()), 15.0f);
        }
    }
    // The title cell spans the table, headers sit under it, the second column starts at 50.
    const auto& rows = table->rows();
    // The table left over from the loop is the last case, which has no title. Its second row
    // therefore starts below the 25 of the headers and one row of 22, at 47.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(px(rows[1].cells[1]->window->getXPosition()), 50.0f);
    EXPECT_EQ(px(rows[1].cells[1]->window->getYPosition()), 25.0f + 22.0f);
    EXPECT_EQ(px(table->headers()[1]->window->getWidth()), 100.0f);
}

TEST_F(TableWidget, CellsAddedAfterLayoutWaitForTheNextDirtyLayout)
{
    table->addHeader("a", 40);
    table->addCell(0, 0, kTabCellString);
    table->layout();
    EXPECT_EQ(tableHeight(), 25 + 22.0f);  // no title cell: header and one row
    table->addCell(0, 1, kTabCellString);
    // This layout finds no dirty mark and keeps the old height of 47, although the table already
    // holds the second cell.
    table->layout();
    EXPECT_EQ(tableHeight(), 25 + 22.0f);
    // addCell does not request a layout once one has run, so the caller marks the table after its
    // last change; then the height grows to 25 + 2 * 22 = 69.
    table->markDirty();
    table->layout();
    EXPECT_EQ(tableHeight(), 25 + 44.0f);
}

TEST_F(TableWidget, BindingsShowAndCommit)
{
    table->addHeader("v", 80);
    float metres = 0.1234f;
    auto scaled = table->addCell(0, 0, kTabCellInt);
    auto* scaledInt = static_cast<Tab_ItemBindFunc_Int*>(scaled.get());
    // An integer cell bound to a float shows and takes thousandths of it: 0.1234 appears as 123,
    // and a typed 250 is stored as 0.25.
    scaledInt->floatVariable = &metres;
    int changes = 0;
    scaled->onChange = [&] { ++changes; };

    // Starts at a value that is not typed below, so a setter that was not called shows up as a
    // failure.
    double setterValue = -1;
    auto decimal = table->addCell(0, 1, kTabCellDouble);
    auto* decimalCell = static_cast<Tab_ItemBindFunc_Double*>(decimal.get());
    // A getter and setter pair takes the place of a variable. With precision 2 the value 2.5 is
    // shown as 2.50.
    decimalCell->getter = [] { return 2.5; };
    decimalCell->setter = [&](double v) { setterValue = v; };
    decimalCell->precision = 2;
    decimal->onChange = [&] { ++changes; };

    std::string text = "abc";
    auto plain = table->addCell(0, 2, kTabCellString);
    static_cast<Tab_ItemBindFunc_string*>(plain.get())->variable = &text;
    plain->onChange = [&] { ++changes; };

    // Nothing is bound to this cell, so it is expected to become read-only, both in its own flag
    // and in the edit box.
    auto unbound = table->addCell(0, 3, kTabCellString);
    table->layout();

    EXPECT_EQ(scaled->window->getText(), "123");
    EXPECT_EQ(decimal->window->getText(), "2.50");
    EXPECT_EQ(plain->window->getText(), "abc");
    // Header and unbound cells are read-only, bound cells are not.
    EXPECT_TRUE(table->headers()[0]->readOnly);
    EXPECT_TRUE(unbound->readOnly);
    EXPECT_TRUE(static_cast<CEGUI::Editbox*>(unbound->window)->isReadOnly());
    EXPECT_FALSE(scaled->readOnly);

    type(*scaled, "250");
    EXPECT_FLOAT_EQ(metres, 0.25f);
    EXPECT_EQ(changes, 1);
    // A decimal cell bound to a setter commits without its change callback.
    type(*decimal, "7.25");
    EXPECT_DOUBLE_EQ(setterValue, 7.25);
    EXPECT_EQ(changes, 1);
    type(*plain, "xyz");
    EXPECT_EQ(text, "xyz");
    EXPECT_EQ(changes, 2);
    // Accepting the unchanged text, or leaving the box without editing, commits nothing.
    text = "changed elsewhere";
    // The box still shows xyz while the variable holds another text. Writing back on accept or on
    // leaving the box would overwrite that change, which the two checks below would catch.
    plain->window->activate();
    CEGUI::WindowEventArgs args(plain->window);
    plain->window->fireEvent(CEGUI::Editbox::EventTextAccepted, args, CEGUI::Editbox::EventNamespace);
    plain->window->deactivate();
    EXPECT_EQ(text, "changed elsewhere");
    EXPECT_EQ(changes, 2);

    // Halves round away from zero.
    metres = 0.0005f;
    // updateCell reads the variable again without a layout: 0.0005 * 1000 = 0.5 is shown as 1,
    // where rounding to even would give 0.
    scaled->updateCell();
    EXPECT_EQ(scaled->window->getText(), "1");
}

TEST_F(TableWidget, IntegerTextsOutOfRangeCommitNothing)
{
    table->addHeader("n", 60);
    int32_t value = 5;
    auto cell = table->addCell(0, 0, kTabCellInt);
    static_cast<Tab_ItemBindFunc_Int*>(cell.get())->variable = &value;
    int changes = 0;
    cell->onChange = [&] { ++changes; };
    table->layout();
    // The field changes is the running total of callbacks, not the count for one text, so the
    // cases depend on their order.
    struct Case {
        const char* text;
        int32_t stored;
        int changes;
    };
    // A refused text leaves both the value and the total as the case before left them. Otherwise
    // the leading number counts: 12-3 commits 12, and a lone minus sign commits 0 and still calls
    // back.
    const Case cases[] = {
        {"2147483647", 2147483647, 1},
        {"99999999999999999999", 2147483647, 1},  // beyond the range: kept and shown, no callback
        {"-2147483648", -2147483648, 2},
        {"-99999999999", -2147483648, 2},
        {"12-3", 12, 3},
        {"-", 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        type(*cell, c.text);
        EXPECT_EQ(value, c.stored);
        EXPECT_EQ(changes, c.changes);
    }
    // The refused text gives way to the kept value.
    type(*cell, "99999999999999999999");
    // The last case stored 0, so that is what returns to the box after the refusal.
    EXPECT_EQ(cell->window->getText(), "0");
    double decimal = 1.5;
    auto d = table->addCell(1, 0, kTabCellDouble);
    static_cast<Tab_ItemBindFunc_Double*>(d.get())->variable = &decimal;
    // Four hundred nines exceed the largest double, about 1.8e308, so the text is refused like an
    // integer out of range.
    type(*d, std::string(400, '9'));
    EXPECT_EQ(decimal, 1.5);
}

TEST_F(TableWidget, ButtonsRowsAndEvents)
{
    int added = 0, removed = 0;
    table->addButton(0, u8("增加"), [&] { ++added; });
    table->addButton(1, u8("删除"), [&] { ++removed; });
    // Ids need not be consecutive. The image follows the text and not the id: buttons 1 and 7
    // share a text and get the same image.
    table->addButton(7, u8("删除"), [] {});
    EXPECT_EQ(table->buttons().at(0).window->getProperty("Image"), "toolbar/add");
    EXPECT_EQ(table->buttons().at(1).window->getProperty("Image"), "toolbar/remove");
    EXPECT_EQ(table->buttons().at(7).window->getProperty("Image"), "toolbar/remove");
    CEGUI::Window* first = table->buttons().at(1).window;
    // Adding under an id in use keeps the window and replaces the tooltip and the callback. The
    // click further down therefore raises removed by 10 and not by 1.
    table->addButton(1, u8("移除"), [&] { removed += 10; });
    EXPECT_EQ(table->buttons().at(1).window, first);
    EXPECT_EQ(table->buttons().at(1).window->getTooltipText(), u8("移除"));

    table->addHeader("a", 100);
    table->addHeader("b", 100);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c)
            table->addCell(c, r, kTabCellString);
    auto target = table->rows()[1].cells[1];
    int left = 0, right = 0, twice = 0;
    // The keys name the kind of click: 2 is the left button, 3 the right and 4 a double click, as
    // the clicks below show.
    target->events[2] = [&] { ++left; };
    target->events[3] = [&] { ++right; };
    target->events[4] = nullptr;  // empty entries are skipped
    table->layout();

    // The clicks aim at window centres, so they depend on the layout just done.
    click(centreOf(table->buttons().at(0).window));
    click(centreOf(table->buttons().at(1).window));
    EXPECT_EQ(added, 1);
    EXPECT_EQ(removed, 10);

    click(centreOf(target->window));
    EXPECT_EQ(table->selectedRow, 1);
    EXPECT_EQ(left, 1);
    // Colours read back as four corners. The clicked row takes the selection colour, while row 0
    // keeps the plain one.
    EXPECT_EQ(target->window->getProperty("BackgroundColours"),
              "tl:FF7AAA6E tr:FF7AAA6E bl:FF7AAA6E br:FF7AAA6E");
    EXPECT_EQ(table->rows()[0].cells[0]->window->getProperty("BackgroundColours"),
              "tl:FFE8F2FC tr:FFE8F2FC bl:FFE8F2FC br:FFE8F2FC");
    click(centreOf(target->window), CEGUI::RightButton);
    EXPECT_EQ(right, 1);
    doubleClick(centreOf(target->window));  // event 4 is empty: nothing happens
    target->events[4] = [&] { ++twice; };
    doubleClick(centreOf(target->window));
    EXPECT_EQ(twice, 1);

    // An event that rebuilds the table while it runs.
    target->events[2] = [&] { table->clear(); };
    // The handler empties the rows while the click is still being dispatched through one of their
    // cells, so this covers whatever the table does after the callback returns.
    click(centreOf(target->window));
    EXPECT_TRUE(table->rows().empty());
}

TEST_F(TableWidget, RebuildsReuseTheirWindows)
{
    // One build needs 1 title, 4 headers and 20 rows of three integer cells and one image cell. It
    // starts with clear(), which returns the previous build's windows to the free lists before new
    // ones are asked for.
    auto build = [&] {
        table->clear();
        table->setTitle("t");
        for (int c = 0; c < 4; ++c)
            table->addHeader("h", 40);
        for (int r = 0; r < 20; ++r)
            for (int c = 0; c < 4; ++c)
                table->addCell(c, r, c == 3 ? kTabCellImage : kTabCellInt);
        table->layout();
    };
    build();
    // The first build has to create its windows; from here on the count may not rise.
    const size_t warm = TabSystem::createdWindowCount();
    for (int i = 0; i < 3; ++i)
        build();
    EXPECT_EQ(TabSystem::createdWindowCount(), warm);
    table->clear();
    const auto lists = TabSystem::freeListSizes();
    // The first list holds the 20 image windows, the second the 65 windows of the title, headers
    // and integer cells.
    EXPECT_EQ(lists[0], 20u);
    EXPECT_EQ(lists[1], 1u + 4u + 60u);
    // Teardown destroys the parked windows while CEGUI is still there.
    TabSystem::releaseWindowPools();
    EXPECT_EQ(TabSystem::freeListSizes()[1], 0u);
}

}  // namespace
}  // namespace zel
