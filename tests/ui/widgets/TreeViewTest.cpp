// The tree view driven through the input adapter as a user drives it: click scripts with Ctrl
// and Shift, renaming, double clicks that fold, the filter with highlighted matches relayed to
// their sources, scrolling long lists without new windows, items removed while a scroll to them
// is pending, and every window property the rows set.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "WidgetFixture.h"
#include "ui/TreeBusyGuard.h"
#include "ui/TreeView_Container.h"

namespace zel::widgettest {
namespace {

// Puts a tree into a panel of 300 by 200 pixels and records its five events by name in order of
// arrival. Tests compare the whole recorded sequence, so an extra, missing or swapped event fails
// them. Rows get windows only through a layout, so the usual course is add, layout, then click.
class TreeView : public WidgetFixture {
protected:
    void SetUp() override
    {
        WidgetFixture::SetUp();
        mPanel = panel(10, 10, 300, 200);
        mTree = std::make_unique<TreeView_Container>();
        mTree->attachTo(mPanel);
        for (const char* name : {TreeView_Container::EventBeforeItemSelectionStateChanged,
                                 TreeView_Container::EventItemSelectionStateChanged,
                                 TreeView_Container::EventItemCheckBoxSelectionChanged,
                                 TreeView_Container::EventItemAddButtonClicked,
                                 TreeView_Container::EventItemDeleteButtonClicked})
            mTree->subscribeEvent(name, [this, name](TreeView_Container& tree) {
                // The handler must be given the container itself, not a copy or another tree.
                EXPECT_EQ(&tree, mTree.get());
                mEvents.push_back(name);
            });
    }
    void TearDown() override
    {
        // The tree is attached to a panel of the base fixture, so it has to go before that fixture
        // takes its windows down.
        mTree.reset();
        WidgetFixture::TearDown();
    }

    // The container owns the item; the returned pointer is borrowed and dangles once clear() or
    // removeItem() has dropped the item.
    TreeView_Item* add(const std::string& text, bool editable = false)
    {
        TreeView_Item* item = mTree->addItem();
        item->text = text;
        item->editable = editable;
        return item;
    }

    void layout()
    {
        // One update may leave the layout dirty again, as when the scroll bar appears and narrows
        // the rows. The limit of three keeps a layout that does not settle from hanging the test.
        for (int pass = 0; pass < 3 && mTree->layoutDirty; ++pass)
            mTree->update();
    }

    void clickRow(TreeView_Item* item)
    {
        // Only a row in view has windows, so a click needs a layout first. The assertion leaves
        // just this helper: the calling test goes on after the failure.
        ASSERT_NE(item->rowWindows, nullptr) << item->text;
        click(centreOf(frameOf(item)));
    }

    // Both helpers are defined below the include of TreeRowWindows.h, because they look inside the
    // row's windows.
    static CEGUI::Window* frameOf(TreeView_Item* item);
    static CEGUI::Editbox* editOf(TreeView_Item* item);

    // Sends a press or a release through the input adapter, so a modifier stays held until its
    // release is injected.
    void key(CEGUI::Key::Scan scan, bool down)
    {
        if (down)
            mWindow->input().injectKeyDown(scan);
        else
            mWindow->input().injectKeyUp(scan);
    }

    CEGUI::Window* mPanel = nullptr;
    std::unique_ptr<TreeView_Container> mTree;
    std::vector<std::string> mEvents;
};

}  // namespace
}  // namespace zel::widgettest

#include "ui/TreeRowWindows.h"

namespace zel::widgettest {
namespace {

// Null stands for a row without windows, be it scrolled out of view or inside a folded item.
CEGUI::Window* TreeView::frameOf(TreeView_Item* item) { return item->rowWindows ? item->rowWindows->frame : nullptr; }

// Also null when the row has no edit box or the window is of another class, so callers check it
// before use.
CEGUI::Editbox* TreeView::editOf(TreeView_Item* item)
{
    return item->rowWindows ? dynamic_cast<CEGUI::Editbox*>(item->rowWindows->editBox) : nullptr;
}

constexpr const char* kBefore = TreeView_Container::EventBeforeItemSelectionStateChanged;
constexpr const char* kAfter = TreeView_Container::EventItemSelectionStateChanged;

TEST_F(TreeView, ClickScriptsSelectAsTheKeysSay)
{
    // The short initialisers rely on the field order: {3, true} is row 3 with Ctrl, {3, false,
    // true} is row 3 with Shift.
    struct Click {
        int index;
        bool ctrl = false;
        bool shift = false;
    };
    // The sets hold the row numbers expected to be selected and renamed after the last click;
    // events holds what all the clicks together must fire.
    struct Case {
        const char* name;
        bool multiSelect;
        std::vector<Click> clicks;
        std::set<int> selected;
        std::set<int> editing;
        std::vector<std::string> events;
    };
    // A click that changes the selection fires both events. A plain click on the selected anchor
    // fires only the first: it starts a rename if the row is editable and leaves the other
    // selected rows alone. In the anchor case rows 1 and 3 stay selected, and row 3 is edited.
    const Case cases[] = {
        {"plain", false, {{1}}, {1}, {}, {kBefore, kAfter}},
        {"plain then another", false, {{1}, {3}}, {3}, {}, {kBefore, kAfter, kBefore, kAfter}},
        {"ctrl adds", true, {{1}, {3, true}}, {1, 3}, {}, {kBefore, kAfter, kBefore, kAfter}},
        {"ctrl without multi-select replaces", false, {{1}, {3, true}}, {3}, {}, {kBefore, kAfter, kBefore, kAfter}},
        {"shift range", true, {{1}, {3, false, true}}, {1, 2, 3}, {}, {kBefore, kAfter, kBefore, kAfter}},
        {"shift upwards", true, {{3}, {0, false, true}}, {0, 1, 2, 3}, {}, {kBefore, kAfter, kBefore, kAfter}},
        {"shift without multi-select", false, {{1}, {3, false, true}}, {3}, {}, {kBefore, kAfter, kBefore, kAfter}},
        {"anchor again keeps the rest", true, {{1}, {3, true}, {3}}, {1, 3}, {3},
         {kBefore, kAfter, kBefore, kAfter, kBefore}},
        {"second click renames", false, {{2}, {2}}, {2}, {2}, {kBefore, kAfter, kBefore}},
        {"second click on a fixed row", false, {{1}, {1}}, {1}, {}, {kBefore, kAfter, kBefore}},
        {"ctrl on a selected editable row deselects", true, {{2}, {2, true}}, {}, {},
         {kBefore, kAfter, kBefore, kAfter}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This drops the rows of the previous case, so the pointers to them are collected anew in
        // each round.
        mTree->clear();
        mTree->setMultiSelect(c.multiSelect);
        // Rows 2 and 3 can be renamed.
        std::vector<TreeView_Item*> rows;
        for (int i = 0; i < 5; ++i)
            rows.push_back(add("行 " + std::to_string(i), i == 2 || i == 3));
        layout();
        // Whatever building the rows may have fired does not belong to the case.
        mEvents.clear();
        for (const Click& k : c.clicks) {
            // Both modifiers are set before each click and released after it, so a key held for
            // one click cannot leak into the next.
            key(CEGUI::Key::LeftControl, k.ctrl);
            key(CEGUI::Key::LeftShift, k.shift);
            clickRow(rows[static_cast<size_t>(k.index)]);
            key(CEGUI::Key::LeftControl, false);
            key(CEGUI::Key::LeftShift, false);
        }
        std::set<int> selected, editing;
        for (int i = 0; i < 5; ++i) {
            if (rows[static_cast<size_t>(i)]->selected)
                selected.insert(i);
            if (rows[static_cast<size_t>(i)]->editing)
                editing.insert(i);
        }
        EXPECT_EQ(selected, c.selected);
        EXPECT_EQ(editing, c.editing);
        EXPECT_EQ(mEvents, c.events);
        // The set is sorted, so the indices are expected in ascending order and not in click
        // order: row 3 followed by Shift on row 0 gives 0, 1, 2, 3.
        std::vector<int> indices(c.selected.begin(), c.selected.end());
        EXPECT_EQ(mTree->getSelectedIndices(), indices);
        // Selected rows are drawn in the selection colour, others in the row colour.
        for (int i = 0; i < 5; ++i) {
            // No layout runs between the clicks and this check, so the click itself has to
            // recolour the windows.
            const CEGUI::String colour = frameOf(rows[static_cast<size_t>(i)])->getProperty("BackgroundColours");
            EXPECT_EQ(colour, c.selected.count(i) ? "tl:FFB8D0EC tr:FFB8D0EC bl:FFB8D0EC br:FFB8D0EC"
                                                  : "tl:FFE8F2FC tr:FFE8F2FC bl:FFE8F2FC br:FFE8F2FC")
                << i;
        }
        if (!c.editing.empty()) {
            // Typing goes to the active window, so the box of the renamed row must be both enabled
            // and active.
            CEGUI::Editbox* box = editOf(rows[static_cast<size_t>(*c.editing.begin())]);
            ASSERT_NE(box, nullptr);
            EXPECT_TRUE(box->isActive());
            EXPECT_FALSE(box->isDisabled());
        }
    }
}

TEST_F(TreeView, RenamingInPlaceCallsTextEditedOnlyForANewText)
{
    TreeView_Item* row = add("旧名称", true);
    std::vector<std::string> edited;
    // The callback records the text of the item itself, so the new name has to be stored before
    // the call.
    row->boundFunctions[TreeView_Item::TextEdited] = [&](TreeView_Item* item) { edited.push_back(item->text); };
    layout();
    // The first click selects the row and the second, on the selected row, starts renaming.
    clickRow(row);
    clickRow(row);
    ASSERT_TRUE(row->editing);
    CEGUI::Editbox* box = editOf(row);
    ASSERT_NE(box, nullptr);
    box->setText(u8("新名称"));
    CEGUI::WindowEventArgs accepted(box);
    box->fireEvent(CEGUI::Editbox::EventTextAccepted, accepted);
    EXPECT_EQ(row->text, "新名称");
    EXPECT_FALSE(row->editing);
    EXPECT_TRUE(box->isDisabled());
    EXPECT_EQ(edited, (std::vector<std::string>{"新名称"}));

    // The same text again: renaming ends without a call.
    clickRow(row);
    // The row stayed selected after the first rename, so this time a single click was enough.
    ASSERT_TRUE(row->editing);
    CEGUI::WindowEventArgs args(box);
    box->fireEvent(CEGUI::Editbox::EventTextAccepted, args);
    EXPECT_FALSE(row->editing);
    EXPECT_EQ(edited.size(), 1u);
}

TEST_F(TreeView, DoubleClickFoldsOnceAndStartsNoRenameOnAnUnselectedRow)
{
    // The parent is editable on purpose: if the second press counted as a click on a selected row,
    // it would start a rename.
    TreeView_Item* parent = add("父", true);
    TreeView_Item* child = parent->addChild();
    child->text = "子";
    TreeView_Item* grandchild = child->addChild();
    grandchild->text = "孙";
    layout();
    ASSERT_FALSE(parent->expanded);
    doubleClick(centreOf(frameOf(parent)));
    // Folding on each of the two presses would cancel out and leave the item closed.
    EXPECT_TRUE(parent->expanded);
    EXPECT_TRUE(child->expanded) << "the double click sets the whole subtree";
    EXPECT_TRUE(parent->selected);
    EXPECT_FALSE(parent->editing);
    // Opening changes only the state; the rows below get their windows in this layout.
    layout();
    EXPECT_NE(child->rowWindows, nullptr);
    EXPECT_NE(grandchild->rowWindows, nullptr);
    // The arrow folds the item alone; its children keep their state.
    ASSERT_NE(parent->rowWindows->openArrow, nullptr);
    click(centreOf(parent->rowWindows->openArrow));
    EXPECT_FALSE(parent->expanded);
    EXPECT_TRUE(child->expanded);
    layout();
    // The child has lost its windows because its parent is folded, although its own expanded flag
    // is still set.
    EXPECT_EQ(child->rowWindows, nullptr);
    ASSERT_NE(parent->rowWindows->closedArrow, nullptr);
    click(centreOf(parent->rowWindows->closedArrow));
    EXPECT_TRUE(parent->expanded);
    // Without a fold arrow the double click still folds.
    parent->showFoldArrow = false;
    // Setting the field directly does not request a layout, so the test marks it by hand.
    mTree->layoutDirty = true;
    layout();
    EXPECT_EQ(parent->rowWindows->openArrow, nullptr);
    // The parent is still selected from the first double click. It is deselected so that the next
    // one starts on an unselected row again.
    mTree->clearSelection(false);
    doubleClick(centreOf(frameOf(parent)));
    EXPECT_FALSE(parent->expanded);
    EXPECT_FALSE(parent->editing);
}

TEST_F(TreeView, FilterHighlightsMatchesInCodePointsAndRelaysClicksToTheSources)
{
    // A lower panel makes even the short result list of the later filter need a scroll bar.
    mPanel->setHeight(CEGUI::UDim(0, 130));
    mTree->setFilterBarVisible(true);
    std::vector<TreeView_Item*> rows;
    // The colour tag in the source text is not part of the name: the clones further down are found
    // by the plain text.
    for (int i = 0; i < 60; ++i)
        rows.push_back(add("[colour='FF0000FF']构件 " + std::to_string(i)));
    rows[42]->text = "预制KL1";
    TreeView_Item* wall = add("墙");
    TreeView_Item* layer = wall->addChild();
    layer->text = "一层";
    TreeView_Item* deep = layer->addChild();
    deep->text = "kl-2 暗梁";
    layout();
    ASSERT_TRUE(mTree->scrollBarVisible());

    // Letter case does not count, so the filter finds row 42 and the grandchild of the wall. The
    // result is a list of clones in filterItems, and currentItems points to it while a filter is
    // set.
    mTree->filterEdit->setText(u8("KL"));
    layout();
    ASSERT_EQ(mTree->currentItems, &mTree->filterItems);
    ASSERT_EQ(mTree->filterItems.size(), 2u);
    TreeView_Item* clone = mTree->filterItems[0].get();
    EXPECT_EQ(clone->text, "预制KL1");
    // Highlights are byte offsets: the two Chinese characters take 6 bytes, so KL covers bytes 6
    // to 8.
    EXPECT_EQ(clone->highlightStart, 6);
    EXPECT_EQ(clone->highlightEnd, 8);
    CEGUI::Editbox* box = editOf(clone);
    ASSERT_NE(box, nullptr);
    // The edit box counts code points, so the same match is its selection from 2 to 4. Passing the
    // byte offsets on unchanged would mark the wrong letters.
    EXPECT_EQ(box->getSelectionStartIndex(), 2u);
    EXPECT_EQ(box->getSelectionEndIndex(), 4u);
    EXPECT_EQ(box->getProperty("SelectedTextColour"), "tl:FFFF0000 tr:FFFF0000 bl:FFFF0000 br:FFFF0000");
    // Only the grandchild matched: its ancestors are kept, expanded, without a highlight.
    TreeView_Item* wallClone = mTree->filterItems[1].get();
    ASSERT_EQ(wallClone->children.size(), 1u);
    TreeView_Item* layerClone = wallClone->children[0].get();
    ASSERT_EQ(layerClone->children.size(), 1u);
    EXPECT_TRUE(wallClone->expanded && layerClone->expanded);
    EXPECT_EQ(wallClone->highlightEnd, 0);
    EXPECT_EQ(layerClone->highlightEnd, 0);
    // The match opens this text, so start and end are 0 and 2. A start of 0 alone cannot mean no
    // highlight; the ancestors above are told apart by their end of 0.
    EXPECT_EQ(layerClone->children[0]->highlightStart, 0);
    EXPECT_EQ(layerClone->children[0]->highlightEnd, 2);

    // A Chinese filter: the bytes are compared, the letters lower-cased.
    mTree->filterEdit->setText(u8("预制kl1"));
    layout();
    ASSERT_EQ(mTree->filterItems.size(), 1u);
    // The whole name matches: 2 * 3 + 3 = 9 bytes, but 5 code points in the edit box.
    EXPECT_EQ(mTree->filterItems[0]->highlightEnd, 9);
    EXPECT_EQ(editOf(mTree->filterItems[0].get())->getSelectionEndIndex(), 5u);

    // Clicking the clone selects the source and scrolls the main list to it.
    mTree->filterEdit->setText(u8("构件 4"));
    layout();
    // Ten rows match: 4, 40, 41 and 43 to 49. Row 42 was renamed and no longer counts.
    ASSERT_GE(mTree->filterItems.size(), 6u);
    ASSERT_TRUE(mTree->scrollBarVisible());
    // The clone is looked up by its text, since its position in the filter list differs from that
    // of its source.
    TreeView_Item* clone43 = nullptr;
    for (auto& item : mTree->filterItems)
        if (item->text == "构件 43")
            clone43 = item.get();
    ASSERT_NE(clone43, nullptr);
    layout();
    clickRow(clone43);
    EXPECT_TRUE(rows[43]->selected);
    EXPECT_TRUE(clone43->selected);
    // The click lands on the clone and is relayed to the source, yet the events come once and not
    // once for each of the two.
    EXPECT_EQ(mEvents, (std::vector<std::string>{kBefore, kAfter}));
    // The main list keeps its own scroll state, which moves while the filter list is still the one
    // on show.
    EXPECT_GT(mTree->mainScroll.position, 0.0f);

    // Clearing the filter returns to the main list, scrolled so that the source shows selected.
    mTree->filterEdit->setText("");
    layout();
    ASSERT_EQ(mTree->currentItems, &mTree->items);
    // The clones died with the filter list, so clone43 must not be used from here on.
    EXPECT_TRUE(mTree->filterItems.empty());
    ASSERT_NE(rows[43]->rowWindows, nullptr);
    EXPECT_TRUE(rows[43]->selected);
    // Row 0 having no windows proves that the list is scrolled and does not just show its
    // beginning.
    EXPECT_EQ(rows[0]->rowWindows, nullptr);

    // A filter matching nothing leaves an empty list.
    mTree->filterEdit->setText(u8("不存在"));
    layout();
    EXPECT_TRUE(mTree->filterItems.empty());
    EXPECT_FALSE(mTree->scrollBarVisible());
}

TEST_F(TreeView, ScrollingTenPagesCreatesNoWindowAfterTheFirstScreen)
{
    // Far more rows than fit the panel, so building windows for all of them would be plain in the
    // count.
    for (int i = 0; i < 1000; ++i)
        add("行 " + std::to_string(i));
    layout();
    ASSERT_TRUE(mTree->scrollBarVisible());
    auto* bar = static_cast<CEGUI::Scrollbar*>(mTree->verticalScrollbar);
    // The first screens (a page may show one partial row more than the first) fill the pools.
    bar->setScrollPosition(bar->getPageSize());
    layout();
    // Taken after two different pages, when the pools hold enough for a full screen with cut-off
    // rows at its edges.
    const size_t created = TreeView_Container::createdRowWindowCount();
    size_t shown = 0;
    for (int page = 2; page <= 11; ++page) {
        bar->setScrollPosition(bar->getPageSize() * static_cast<float>(page));
        layout();
        shown = 0;
        // A row counts as shown when it holds windows. At most 12 of the 1000 may do so at a time.
        for (auto& item : mTree->items)
            shown += item->rowWindows ? 1 : 0;
        EXPECT_GT(shown, 0u);
        EXPECT_LE(shown, 12u);
    }
    // Rows that leave the view have to give up their windows for those that enter it; otherwise
    // ten pages would raise this count.
    EXPECT_EQ(TreeView_Container::createdRowWindowCount(), created);
    // The wheel scrolls by steps and stops at the end.
    const float at = bar->getScrollPosition();
    // CEGUI sends the wheel to the window under the cursor, so the cursor is moved over the rows
    // first.
    moveTo(centreOf(mTree->itemArea));
    mWindow->input().injectMouseWheelChange(-1);
    // One notch down moves the list by 3, and the notch back up undoes it exactly.
    EXPECT_FLOAT_EQ(bar->getScrollPosition(), at + 3);
    mWindow->input().injectMouseWheelChange(1);
    EXPECT_FLOAT_EQ(bar->getScrollPosition(), at);
}

TEST_F(TreeView, ScrollPassesShowTheRowsAFullPassShows)
{
    for (int i = 0; i < 200; ++i) {
        TreeView_Item* item = add("行 " + std::to_string(i));
        // Every seventh row gets three children, and every second one of those is opened: rows 0
        // and 14 are open, row 7 is folded. Items of different heights keep the first visible row
        // from being a mere multiple of the row height.
        if (i % 7 == 0) {
            for (int k = 0; k < 3; ++k)
                item->addChild()->text = "子 " + std::to_string(k);
            item->setExpanded(i % 14 == 0, false);
        }
    }
    layout();
    auto* bar = static_cast<CEGUI::Scrollbar*>(mTree->verticalScrollbar);
    // Lists each row that holds windows with its vertical position, children after their parent.
    // Two levels suffice, as the tree here has no more.
    auto snapshot = [&] {
        std::vector<std::pair<const TreeView_Item*, float>> shown;
        for (auto& item : mTree->items) {
            if (item->rowWindows)
                shown.emplace_back(item.get(), item->rowWindows->root->getYPosition().d_offset);
            for (auto& child : item->children)
                if (child->rowWindows)
                    shown.emplace_back(child.get(), child->rowWindows->root->getYPosition().d_offset);
        }
        return shown;
    };
    // The positions jump down and up, stop between two rows at 88.5 and overshoot with 1000. The
    // list has 200 rows and 45 open children, so the scroll bar limits the last one to the end.
    for (float position : {37.0f, 3.0f, 150.0f, 0.0f, 88.5f, 1000.0f}) {
        bar->setScrollPosition(position);
        layout();
        const auto quick = snapshot();
        // The first pass follows a mere change of position; marking the tree dirty forces a full
        // one at the same position. The shorter way must not leave a row out, keep a stale one or
        // shift one.
        mTree->markDirty();
        layout();
        EXPECT_EQ(quick, snapshot()) << position;
        EXPECT_FALSE(quick.empty());
    }
    // A row scrolled away and back holds windows again, and they answer clicks.
    bar->setScrollPosition(0);
    layout();
    TreeView_Item* first = mTree->items[0].get();
    bar->setScrollPosition(100);
    layout();
    // The row gave up its windows on leaving the view, so the click below goes to windows that
    // have been bound to it once more.
    EXPECT_EQ(first->rowWindows, nullptr);
    bar->setScrollPosition(0);
    layout();
    ASSERT_NE(first->rowWindows, nullptr);
    clickRow(first);
    EXPECT_TRUE(first->selected);
}

TEST_F(TreeView, SelectByIndexSelectAllClearAndScrollTo)
{
    std::vector<TreeView_Item*> rows;
    for (int i = 0; i < 80; ++i)
        rows.push_back(add("行 " + std::to_string(i), i == 5));
    // Stays out of view until ensureItemVisible opens its parent, row 60.
    TreeView_Item* hidden = rows[60]->addChild();
    hidden->text = "深处";
    layout();

    mTree->selectItem(5);
    EXPECT_TRUE(rows[5]->selected);
    EXPECT_FALSE(rows[5]->editing);
    mTree->selectItem(5);  // single selection clears first: no renaming
    EXPECT_FALSE(rows[5]->editing);
    // There are 80 rows, so this index does nothing. The four events recorded so far belong to the
    // two calls for row 5.
    mTree->selectItem(500);
    EXPECT_EQ(mEvents, (std::vector<std::string>{kBefore, kAfter, kBefore, kAfter}));
    mTree->selectItem(7);
    EXPECT_EQ(mTree->getSelectedIndices(), (std::vector<int>{7}));
    mTree->setMultiSelect(true);
    mTree->selectItem(5);
    // The indices come in list order, though row 7 was selected first.
    EXPECT_EQ(mTree->getSelectedIndices(), (std::vector<int>{5, 7}));
    mTree->selectItem(5);  // selected again with the rest kept: renaming starts
    EXPECT_TRUE(rows[5]->editing);
    mEvents.clear();
    mTree->selectItem(5);  // nothing changes, the events still come
    EXPECT_EQ(mEvents, (std::vector<std::string>{kBefore, kAfter}));

    mEvents.clear();
    mTree->selectAll();
    // All 80 top-level rows are selected without an event, unlike clearSelection(true) below,
    // which fires the usual pair.
    EXPECT_EQ(mTree->getSelectedIndices().size(), 80u);
    EXPECT_TRUE(mEvents.empty());
    mTree->clearSelection(true);
    EXPECT_TRUE(mTree->getSelectedIndices().empty());
    EXPECT_EQ(mEvents, (std::vector<std::string>{kBefore, kAfter}));
    mTree->clearSelection(true);  // nothing selected: no events
    EXPECT_EQ(mEvents.size(), 2u);

    // Scrolling to an index puts it five rows below the top.
    auto* bar = static_cast<CEGUI::Scrollbar*>(mTree->verticalScrollbar);
    mTree->scrollToIndex(40);
    layout();
    ASSERT_NE(rows[40]->rowWindows, nullptr);
    EXPECT_EQ(rows[30]->rowWindows, nullptr);
    // The bar counts rows and not pixels, hence the division by rowHeight. With blocks one row
    // high, index 40 gives 40 - 5 = 35, which leaves row 30 above the view.
    EXPECT_FLOAT_EQ(bar->getScrollPosition(), std::floor(40 * rows[0]->blockHeight / mTree->rowHeight) - 5);

    // A row inside a folded item: its ancestors open and the list scrolls to it.
    mTree->ensureItemVisible(hidden);
    EXPECT_TRUE(rows[60]->expanded);
    layout();
    ASSERT_NE(hidden->rowWindows, nullptr);
    // The request is dropped once it has been carried out; a leftover pointer would pull the list
    // back in later layouts.
    EXPECT_EQ(mTree->pendingScrollItem, nullptr);

    // Clear empties both lists and the filter and returns to the top.
    mTree->setFilterBarVisible(true);
    mTree->filterEdit->setText(u8("行 1"));
    layout();
    mTree->clear();
    // No layout runs between clear() and these checks, so clear() itself has to switch back to the
    // main list, empty the filter box and reset the scroll position.
    EXPECT_TRUE(mTree->items.empty());
    EXPECT_TRUE(mTree->filterItems.empty());
    EXPECT_EQ(mTree->currentItems, &mTree->items);
    EXPECT_TRUE(mTree->filterEdit->getText().empty());
    EXPECT_FLOAT_EQ(bar->getScrollPosition(), 0);
    layout();
    EXPECT_FALSE(mTree->scrollBarVisible());
}

TEST_F(TreeView, ScrollBarShowsAndHidesWithExactlyOneMorePass)
{
    for (int i = 0; i < 3; ++i)
        add("行");
    // Calls update directly and not the layout helper, since the number of passes is what is
    // tested here.
    mTree->update();
    EXPECT_FALSE(mTree->layoutDirty);
    EXPECT_FALSE(mTree->scrollBarVisible());
    for (int i = 0; i < 30; ++i)
        add("行");
    mTree->update();
    EXPECT_TRUE(mTree->scrollBarVisible());
    EXPECT_TRUE(mTree->layoutDirty) << "one more pass for the narrower rows";
    // The second pass must settle the layout. If showing the bar kept asking for another one, the
    // tree would be laid out again on each update.
    mTree->update();
    EXPECT_FALSE(mTree->layoutDirty);
    mTree->clear();
    mTree->update();
    EXPECT_FALSE(mTree->scrollBarVisible());
}

TEST_F(TreeView, RemovingAnItemWithAScrollPendingLeavesNoPointerToIt)
{
    for (int i = 0; i < 100; ++i)
        add("行 " + std::to_string(i));
    layout();
    TreeView_Item* target = mTree->items[80].get();
    target->text = "目标";
    // With a layout due, the scroll cannot be worked out yet, so ensureItemVisible stores the item
    // as pending.
    mTree->layoutDirty = true;
    mTree->ensureItemVisible(target);
    ASSERT_EQ(mTree->pendingScrollItem, target);
    // The windows of the earlier layout still answer, and the click makes row 1 the anchor for
    // Shift selections.
    clickRow(mTree->items[1].get());
    ASSERT_EQ(mTree->anchorItem, mTree->items[1].get());
    // Both pending item and anchor are raw pointers, so removal has to reset them or the next
    // layout or Shift click would read a destroyed item. Row 80 lies behind row 1, so items[1] is
    // still the clicked row afterwards.
    mTree->removeItem(target);
    mTree->removeItem(mTree->items[1].get());
    EXPECT_EQ(mTree->pendingScrollItem, nullptr);
    EXPECT_EQ(mTree->anchorItem, nullptr);
    layout();

    // A pending scroll to a filter clone, then the filter list is rebuilt.
    mTree->setFilterBarVisible(true);
    mTree->filterEdit->setText(u8("行 9"));
    layout();
    ASSERT_FALSE(mTree->filterItems.empty());
    mTree->layoutDirty = true;
    // The pending item is now a clone, which lives only as long as the current filter list.
    mTree->ensureItemVisible(mTree->filterItems.back().get());
    mTree->filterEdit->setText(u8("行 8"));
    // Checked before the layout: changing the filter text must drop the pointer at once, together
    // with the clones.
    EXPECT_EQ(mTree->pendingScrollItem, nullptr);
    layout();
}

TEST_F(TreeView, PathsAfterAddingAndRemoving)
{
    TreeView_Item* a = add("a");
    TreeView_Item* b = add("b");
    add("c");
    mTree->removeItem(mTree->items.back().get());
    EXPECT_EQ(add("d")->path, (std::vector<int>{2})) << "the last one's index again";
    mTree->removeItem(b);
    // Top-level items keep their paths when one before them goes: d stays at 2 although it is now
    // the second item.
    EXPECT_EQ(mTree->items.back()->path, (std::vector<int>{2})) << "removing leaves a gap";
    TreeView_Item* c0 = a->addChild();
    a->addChild();
    TreeView_Item* c2 = a->addChild();
    a->removeChildAt(1);
    // Children are renumbered instead: with the middle one gone, c2 moves from {0, 2} to {0, 1}.
    EXPECT_EQ(c2->path, (std::vector<int>{0, 1}));
    // Indices outside the list are ignored, negative ones included.
    a->removeChildAt(7);
    a->removeChildAt(-1);
    EXPECT_EQ(a->children.size(), 2u);
    // The order is that of the tree read from top to bottom: {0, 0} comes before {0, 1}, and a
    // parent comes before its children.
    EXPECT_TRUE(c0->isBefore(c2->path));
    EXPECT_TRUE(a->isBefore(c0->path));
    EXPECT_FALSE(c2->isBefore(a->path));
    TreeView_Item* g = c2->addChild();
    // The argument is a depth counted from the top. The path of g is {0, 1, 0}, so depth 0 gives
    // a, depth 1 gives c2, and depth 2 is g itself and gives null.
    EXPECT_EQ(g->findAncestor(0), a);
    EXPECT_EQ(g->findAncestor(1), c2);
    EXPECT_EQ(g->findAncestor(2), nullptr);
    g->userData = 77;
    // The search goes down through all levels: g is a grandchild of a.
    EXPECT_EQ(a->findByUserData(77), g);
    g->setTextColour("zz");
    // A text that is no hexadecimal number gives the colour 0.
    EXPECT_EQ(g->textColour, 0u);
    g->setTextColour("FF00FF00");
    EXPECT_EQ(g->textColour, 0xFF00FF00u);
    EXPECT_EQ(collectSelectedTreeItems(mTree->items).size(), 0u);
    c2->selected = true;
    g->selected = true;
    a->selected = true;
    // The result is in tree order, parents first, and not in the order in which the flags were
    // set. The folded state of the ancestors does not matter.
    EXPECT_EQ(collectSelectedTreeItems(mTree->items), (std::vector<TreeView_Item*>{a, c2, g}));
}

TEST_F(TreeView, RowsWithEveryPartSetOnlyPropertiesTheirWindowsHave)
{
    // Every decoration, a tooltip, a big image, renaming and the header: CEGUI throws for a
    // property a window lacks, so one pass over all of them proves the pairs.
    mTree->setFilterBarVisible(true);
    mTree->setRefreshButtonVisible(true);
    int refreshed = 0;
    mTree->setRefreshHandler([&] { ++refreshed; });
    TreeView_Item* item = add("全部部件", true);
    // The decorations are bit flags, so one item can carry all four at once.
    item->decorations = TreeView_Item::Icon | TreeView_Item::CheckBox | TreeView_Item::AddButton |
                        TreeView_Item::DeleteButton;
    item->tooltip = "提示";
    item->setBigImage("centre/ToolBarBK", 30);
    item->textHorizontalAlignment = 1;
    TreeView_Item* child = item->addChild();
    child->text = "子";
    child->decorations = TreeView_Item::CheckBox;
    item->setExpanded(true, false);
    ASSERT_NO_THROW(layout());
    ASSERT_NE(item->rowWindows, nullptr);
    TreeRowWindows& row = *item->rowWindows;
    // The closed arrow is left out because the item is expanded and shows its open arrow.
    for (CEGUI::Window* part : {row.icon, row.bigImage, row.checkBox, row.addButton, row.deleteButton, row.openArrow,
                                row.editBox})
        ASSERT_NE(part, nullptr);
    EXPECT_EQ(row.bigImage->getPixelSize().d_width, row.frame->getPixelSize().d_width - 2 - 2)
        << "a big image of width 0 fills the row after the indent";
    ASSERT_NO_THROW(clickRow(item));
    ASSERT_NO_THROW(clickRow(item));  // renaming
    EXPECT_TRUE(item->editing);
    // Filtering lays out clone rows with a highlighted match, and emptying the filter lays out the
    // main rows again, so both ways of filling a row are covered.
    ASSERT_NO_THROW(mTree->filterEdit->setText(u8("子")));
    ASSERT_NO_THROW(layout());
    ASSERT_NO_THROW(mTree->filterEdit->setText(""));
    ASSERT_NO_THROW(layout());

    // Buttons and the check box: bound functions first, else the container's events.
    mEvents.clear();
    // The windows are fetched through item->rowWindows again, since the row may hold different
    // ones after the filter passes than when row was taken.
    click(centreOf(item->rowWindows->checkBox));
    EXPECT_TRUE(item->checkState);
    click(centreOf(item->rowWindows->addButton));
    std::vector<std::string> calls;
    item->boundFunctions[TreeView_Item::DeleteClicked] = [&](TreeView_Item*) { calls.push_back("delete"); };
    click(centreOf(item->rowWindows->deleteButton));
    // The check box and the add button have no bound function and fall back to the container's
    // events. The delete button has one, so it makes the call and sends no event.
    EXPECT_EQ(mEvents, (std::vector<std::string>{TreeView_Container::EventItemCheckBoxSelectionChanged,
                                                 TreeView_Container::EventItemAddButtonClicked}));
    EXPECT_EQ(calls, (std::vector<std::string>{"delete"}));
    click(centreOf(mTree->refreshButton));
    EXPECT_EQ(refreshed, 1);

    // While busy the rows ignore their windows' events.
    {
        // The guard holds the busy flag for this block and its destructor clears it. The box was
        // checked before, so a click that got through would turn checkState to false.
        TreeBusyGuard guard(*mTree);
        click(centreOf(item->rowWindows->checkBox));
        EXPECT_TRUE(item->checkState);
    }
    EXPECT_FALSE(mTree->busy);

    // The pairs as a table, each on a fresh window.
    struct Pair {
        const char* type;
        const char* property;
        const char* value;
    };
    const Pair pairs[] = {
        {"centre/StaticImage", "BackgroundEnabled", "true"},       {"centre/StaticImage", "BackgroundColours", "FFE8F2FC"},
        {"centre/StaticImage", "FrameColours", "FF656C76"},        {"centre/StaticImage", "FrameEnabled", "true"},
        {"centre/StaticImage", "Image", ""},                       {"centre/StaticImageFrameBottom", "BackgroundEnabled", "true"},
        {"centre/StaticImageFrameBottom", "FrameColours", "FF656C76"},
        {"centre/StaticImageFrameBottom", "FrameEnabled", "true"},
        {"centre/StaticImageFrameBottom", "BackgroundColours", "FFB8D0EC"},
        {"centre/Editbox_TreeView", "NormalTextColour", "ff000000"},
        {"centre/Editbox_TreeView", "InactiveSelectionColour", "FFbad2d9"},
        {"centre/Editbox_TreeView", "SelectedTextColour", "FFFF0000"},
        {"centre/Editbox_TreeView", "BackgroundEnabled", "true"},  {"centre/Editbox_TreeView", "FrameEnabled", "true"},
        {"centre/ButtonIcon", "NormalColours", "fff0f0f0"},        {"centre/ButtonIcon", "ImageHorzFormatting", "Stretched"},
        {"centre/ButtonIcon", "ImageVertFormatting", "Stretched"}, {"centre/ButtonIcon", "Image", "toolbar/referesh"},
        {"centre/Label", "HorzFormatting", "LeftAligned"},         {"centre/Label", "NormalTextColour", "ff000000"},
        {"centre/Checkbox", "ImageNormal", "centre/Checkbox_box"}, {"centre/Checkbox", "ImageSelected", "centre/Checkbox_check"},
        {"centre/StaticImageText", "Image", "centre/ToolBarBK"},   {"centre/StaticImageText", "FrameEnabled", "false"},
        {"centre/StaticImageText", "TextHorzPadding", "10"},       {"centre/StaticImageText", "TextVertPadding", "2"},
        {"centre/StaticImageText", "BackgroundEnabled", "true"},   {"centre/ButtonIcon", "ImageVertFormatting", "CentreAligned"},
    };
    for (const Pair& pair : pairs) {
        // A window of its own for each pair keeps one property from influencing the next. A
        // failure does not end the loop, so one run names all the wrong pairs.
        CEGUI::Window* window = wm().createWindow(pair.type);
        mRoot->addChild(window);
        EXPECT_NO_THROW(window->setProperty(pair.property, pair.value)) << pair.type << " " << pair.property;
    }
}

TEST_F(TreeView, LabelAndEditBoxDrawTheColoursTheyAreGiven)
{
    // The label's text colour is the renderer's; the tree view's edit boxes let the row show.
    CEGUI::Window* label = wm().createWindow("centre/Label");
    mRoot->addChild(label);
    label->setProperty("NormalTextColour", "ff123456");
    // One colour set on the label comes back from the renderer's property for all four corners,
    // which shows that the value is passed on.
    EXPECT_EQ(label->getProperty("TextColours"), "tl:FF123456 tr:FF123456 bl:FF123456 br:FF123456");
    CEGUI::Window* box = wm().createWindow("centre/Editbox_TreeView");
    mRoot->addChild(box);
    // The row behind the edit box carries the background and selection colour, so the box may draw
    // neither a fill nor a frame over it. The plain edit box below keeps its background, so the
    // difference lies in the window type.
    EXPECT_EQ(box->getProperty("BackgroundEnabled"), "false");
    EXPECT_EQ(box->getProperty("FrameEnabled"), "false");
    CEGUI::Window* plain = wm().createWindow("centre/Editbox");
    mRoot->addChild(plain);
    EXPECT_EQ(plain->getProperty("BackgroundEnabled"), "true");
}

}  // namespace
}  // namespace zel::widgettest
