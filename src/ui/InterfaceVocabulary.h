// Names the user interface shows or matches by text: tool-bar pages and the page of each member
// type, the tree-view widget's events, the categories of the selection statistics and the tree of
// regional design tables. Built before main and never changed.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vorn/core/UTFString.h"

namespace zel {

// --- tool bar ---------------------------------------------------------------------------------

struct ToolBarPage {
    std::string key;          // child window of "ToolBarManager.layout"
    VORN::UTFString caption;  // tab text
};

// Thirteen tabbed pages, in tab order ("file" is position 0).
extern const std::vector<ToolBarPage> ToolBarPageList;
// Two pages that stay visible whichever tab is selected.
extern const std::vector<ToolBarPage> ToolBarSharedPageList;
// Page position by member type flag (stair, beam, column, wall, plate).
extern const std::map<int32_t, int32_t> ToolBarPageByType;

// Page to select for a type flag; a flag without an entry selects "file" (0).
int32_t toolBarPageForType(int32_t typeFlag);

// --- tree view --------------------------------------------------------------------------------

inline constexpr std::string_view TreeViewEventNamespace = "CunstomTreeView";  // spelled so
inline constexpr std::string_view EventBeforeItemSelectionStateChanged = "EventBeforeItemSelectionStateChanged";
inline constexpr std::string_view EventItemSelectionStateChanged = "EventItemSelectionStateChanged";
inline constexpr std::string_view EventItemCheckBoxSelectionChanged = "EventItemCheckBoxSelectionChanged";
inline constexpr std::string_view EventItemAddButtonClicked = "EventItemAddButtonClicked";
inline constexpr std::string_view EventItemDeleteButtonClicked = "EventItemDeleteButtonClicked";

// --- selection statistics -----------------------------------------------------------------------

struct SelectionCategory {
    VORN::UTFString name;
    int32_t value;  // matched against the property of the row's group; -1 on separator rows
    int32_t index;  // identity of the category and order of the statistics lines
};

// Five groups (type flag; recognised element kind; 2D wall load type; wall-part kind; stair-part
// kind) between separator rows, then "其他构件" (53) and "全部" (54).
extern const std::vector<SelectionCategory> SelectionCategoryTable;

inline constexpr int32_t kSelectionCategoryOther = 53;
inline constexpr int32_t kSelectionCategoryTotal = 54;

// Name of the row with that index; "其他构件" when no row has it.
const VORN::UTFString& selectionCategoryName(int32_t index);
// Index of the first row of group 1-5 whose value equals the given one; -2 when none does
// (the statistics then count the object under "其他构件").
int32_t selectionCategoryIndex(int group, int32_t value);

// The category table under the name the speciality panel's lookups use: 54 records in fixed
// positions, ids 0 to 54 without 35 (from position 35 on the id is the position plus one).
using DisplayCategory = SelectionCategory;
extern const std::vector<SelectionCategory>& displayCategories;
// A copy of the text of the first record with that id; "其他构件" when none has it.
VORN::UTFString displayCategoryText(int32_t id);
// The id of the first record of the group starting at position 0, 14, 28, 34 or 49 whose value
// equals the given one (the groups end before positions 13, 27, 33, 48 and 52); -2 when none does.
int32_t findDisplayCategory(int32_t value, int groupStart);

// --- regional design tables ---------------------------------------------------------------------

struct DesignTableItem {
    int32_t id;
    VORN::UTFString caption;
    std::vector<DesignTableItem> children;
};

extern const std::vector<DesignTableItem> DesignTableTree;

}  // namespace zel
