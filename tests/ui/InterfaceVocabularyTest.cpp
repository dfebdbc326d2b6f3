/*
 * Pins down the fixed tables that the interface looks things up in: tool bar pages, selection
 * categories, tree view event names and the design table tree. Two lookups are checked against
 * their tables, one from a type flag to a page and one from a group and value to a category index.
 * That index can be passed on to get the category's name, including when nothing matched. The
 * tests share no state and just read the tables.
 */
#include "ui/InterfaceVocabulary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace zel {
namespace {

TEST(ToolBarPages, PagesAndPageOfAType)
{
    ASSERT_EQ(ToolBarPageList.size(), 13u);
    EXPECT_EQ(ToolBarPageList[0].key, "file");
    EXPECT_EQ(ToolBarPageList[10].caption.asUTF8(), "Varkon");
    EXPECT_EQ(ToolBarPageList[12].caption.asUTF8(), "帮助");
    ASSERT_EQ(ToolBarSharedPageList.size(), 2u);
    EXPECT_EQ(ToolBarSharedPageList[1].key, "SharedWin_1");
    EXPECT_TRUE(ToolBarSharedPageList[1].caption.empty());
    struct Case {
        int32_t flag;
        const char* key;
    };
    const Case cases[] = {{0x2000, "column"}, {0x200, "beam"}, {0x100, "stair"},
                          {0x8000, "wall"},   {0x80000, "plate"}, {0x80, "file"}};
    // The lookup returns a position in ToolBarPageList, so comparing keys checks the function and
    // the table's order together. Flag 0x80 lands on position 0, the file page.
    for (const Case& c : cases)
        EXPECT_EQ(ToolBarPageList[size_t(toolBarPageForType(c.flag))].key, c.key);
}

TEST(SelectionCategories, IndexOfAValueByGroup)
{
    struct Case {
        int group;
        int32_t value;
        int32_t index;
    };
    // The group is part of the key: value 3 is row 15 in group 2 but row 32 in group 3. An index
    // of -2 means that no row matched.
    const Case cases[] = {
        {1, 0x200, 2},   {1, 0x40, 12},  {1, 0x80, -2},  // a lifting point is in no row
        {2, 3, 15},      {2, 12, 26},    {2, 0, -2},
        {3, 0, 29},      {3, 3, 32},     {4, std::min(0x2000, 0x1000), 44},
        {4, 0x1, 36},    {5, 0, 50},     {5, 1, 51},     {5, 2, -2},
        {1, -1, -2},     // separators never match
        {6, -2, -2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(selectionCategoryIndex(c.group, c.value), c.index) << c.group << " " << c.value;
}

TEST(SelectionCategories, NamesAndFallback)
{
    EXPECT_EQ(selectionCategoryName(44).asUTF8(), "飘窗");
    EXPECT_EQ(selectionCategoryName(8).asUTF8(), "预制楼梯(层组)");
    EXPECT_EQ(selectionCategoryName(54).asUTF8(), "全部");
    EXPECT_EQ(selectionCategoryName(35).asUTF8(), "其他构件");
    // The index for "no match" has a name too, the same as row 35, so a failed lookup still gives
    // text to show.
    EXPECT_EQ(selectionCategoryName(-2).asUTF8(), "其他构件");
    std::set<int32_t> indices;
    // insert reports false for an index already in the set, so a duplicate row fails with its
    // index.
    for (const SelectionCategory& row : SelectionCategoryTable)
        EXPECT_TRUE(indices.insert(row.index).second) << row.index;
    // Separator rows exist in the table and have an empty name, unlike an unknown index, which
    // gets the fallback.
    for (int32_t sep : {0, 13, 14, 27, 28, 33, 34, 48, 49, 52})
        EXPECT_TRUE(selectionCategoryName(sep).empty()) << sep;
}

TEST(TreeViewEvents, NamesAsWritten)
{
    EXPECT_EQ(TreeViewEventNamespace, "CunstomTreeView");
    EXPECT_EQ(EventItemSelectionStateChanged, "EventItemSelectionStateChanged");
}

TEST(DesignTableTree, ItemsAndChildren)
{
    ASSERT_EQ(DesignTableTree.size(), 3u);
    EXPECT_EQ(DesignTableTree[0].caption.asUTF8(), "浙江");
    EXPECT_TRUE(DesignTableTree[0].children.empty());
    ASSERT_EQ(DesignTableTree[2].children.size(), 2u);
    EXPECT_EQ(DesignTableTree[2].children[1].id, 7);
    EXPECT_EQ(DesignTableTree[2].children[1].caption.asUTF8(), "权重系数表");
}

}  // namespace
}  // namespace zel
