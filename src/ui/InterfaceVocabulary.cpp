/*
 * Holds fixed interface tables and the lookups over them. The category table is searched in two
 * ways: findDisplayCategory uses hard-coded row positions, while selectionCategoryIndex counts
 * groups by their separators. Both return an index or -2, which selectionCategoryName turns into
 * text. The tables are filled by dynamic initialisation, so static initialisers in other source
 * files must not rely on them, as the order between files is not fixed.
 */
#include "ui/InterfaceVocabulary.h"

#include "foundation/FixedText.h"

namespace zel {

const std::vector<ToolBarPage> ToolBarPageList = {
    {"file", fixedText(u"文件")},  {"common", fixedText(u"常用")},   {"edit", fixedText(u"编辑")},
    {"view", fixedText(u"视图")},  {"function", fixedText(u"功能")}, {"plate", fixedText(u"板")},
    {"stair", fixedText(u"楼梯")}, {"beam", fixedText(u"梁")},       {"column", fixedText(u"柱")},
    {"wall", fixedText(u"墙")},    {"data", fixedText(u"Varkon")},   {"animation", fixedText(u"动画")},
    {"help", fixedText(u"帮助")}};

const std::vector<ToolBarPage> ToolBarSharedPageList = {{"SharedWin_0", fixedText(u"")},
                                                        {"SharedWin_1", fixedText(u"")}};

// The values are positions in ToolBarPageList: 0x200 gives 7, the "beam" page. Inserting or moving
// a page shifts them, so both tables must change together.
const std::map<int32_t, int32_t> ToolBarPageByType = {
    {0x100, 6}, {0x200, 7}, {0x2000, 8}, {0x8000, 9}, {0x80000, 5}};

int32_t toolBarPageForType(int32_t typeFlag)
{
    // The flag is matched as a whole, not bit by bit: 0x300, stair and beam together, finds
    // nothing and gives 0.
    auto it = ToolBarPageByType.find(typeFlag);
    return it == ToolBarPageByType.end() ? 0 : it->second;
}

namespace {
SelectionCategory separator(int32_t index)
{
    return {fixedText(u""), -1, index};
}
}  // namespace

// A value has meaning only within its group: 1 leads to index 1, 16, 30, 36 or 51 in groups 1 to
// 5. Two rows share 0x40000 and the searches stop at the first, so they return 46 and not 47.
// Adding or removing a row also moves the positions that findDisplayCategory relies on.
const std::vector<SelectionCategory> SelectionCategoryTable = {
    separator(0),
    // group 1: type flag
    {fixedText(u"辅助线"), 0x1, 1},
    {fixedText(u"梁"), 0x200, 2},
    {fixedText(u"柱"), 0x2000, 3},
    {fixedText(u"板区域"), 0x80000, 4},
    {fixedText(u"板"), 0x100000, 5},
    {fixedText(u"现浇墙"), 0x4000, 6},
    {fixedText(u"预制墙"), 0x8000, 7},
    {fixedText(u"预制楼梯(层组)"), 0x100, 8},
    {fixedText(u"楼层"), 0x10, 9},
    {fixedText(u"重复的复制楼层"), 0x20, 10},
    {fixedText(u"钢筋组"), 0x2, 11},
    {fixedText(u"虚拟模型"), 0x40, 12},
    separator(13),
    separator(14),
    // group 2: kind of the recognised drawing element
    {fixedText(u"梁"), 3, 15},
    {fixedText(u"柱"), 1, 16},
    {fixedText(u"板"), 4, 17},
    {fixedText(u"现浇墙"), 2, 18},
    {fixedText(u"预制墙"), 8, 19},
    {fixedText(u"洞"), 5, 20},
    {fixedText(u"不剪切钢筋的洞"), 6, 21},
    {fixedText(u"线盒"), 7, 22},
    {fixedText(u"柱外框线"), 9, 23},
    {fixedText(u"板分割线"), 10, 24},
    {fixedText(u"轴线"), 11, 25},
    {fixedText(u"标注"), 12, 26},
    separator(27),
    separator(28),
    // group 3: load type of a 2D wall
    {fixedText(u"非承重外墙"), 0, 29},
    {fixedText(u"承重外墙"), 1, 30},
    {fixedText(u"非承重内墙"), 2, 31},
    {fixedText(u"承重内墙"), 3, 32},
    separator(33),
    separator(34),
    // group 4: wall-part kind bits (kinds above 0x1000 count as 0x1000)
    {fixedText(u"墙 连梁"), 0x1, 36},
    {fixedText(u"墙 外饰面"), 0x2, 37},
    {fixedText(u"墙 保温层"), 0x4, 38},
    {fixedText(u"墙 混凝土"), 0x8, 39},
    {fixedText(u"墙 主体构件"), 0x10, 40},
    {fixedText(u"墙 边缘构件"), 0x20, 41},
    {fixedText(u"窗上墙"), 0x100, 42},
    {fixedText(u"窗下墙"), 0x200, 43},
    {fixedText(u"飘窗"), 0x1000, 44},
    {fixedText(u"飘窗"), 0x2000, 45},
    {fixedText(u"飘窗"), 0x40000, 46},
    {fixedText(u"飘窗"), 0x40000, 47},
    separator(48),
    separator(49),
    // group 5: stair-part kind
    {fixedText(u"预制楼梯--平台板"), 0, 50},
    {fixedText(u"预制楼梯--梯段"), 1, 51},
    separator(52),
    {fixedText(u"其他构件"), -2, kSelectionCategoryOther},
    {fixedText(u"全部"), -3, kSelectionCategoryTotal},
};

const std::vector<SelectionCategory>& displayCategories = SelectionCategoryTable;

VORN::UTFString displayCategoryText(int32_t id)
{
    return selectionCategoryName(id);
}

// Searches by row position but returns the row's index, and the two differ from position 35 on:
// value 0x100 with start 34 is found at position 41 and gives 42.
int32_t findDisplayCategory(int32_t value, int groupStart)
{
    // Each group ends before the separator that follows it; a start outside the five searches
    // nothing.
    static constexpr std::pair<int, int> kGroupRanges[] = {{0, 13}, {14, 27}, {28, 33}, {34, 48}, {49, 52}};
    for (const auto& [start, end] : kGroupRanges) {
        if (start != groupStart)
            continue;
        for (int i = start; i < end && size_t(i) < SelectionCategoryTable.size(); ++i)
            if (SelectionCategoryTable[size_t(i)].value == value)
                return SelectionCategoryTable[size_t(i)].index;
        break;
    }
    return -2;
}

const VORN::UTFString& selectionCategoryName(int32_t index)
{
    // The table must keep its kSelectionCategoryOther row, since the fallback is dereferenced at
    // the end. The -2 of a failed lookup equals no index and ends there, as does 35, which no row
    // carries.
    const SelectionCategory* other = nullptr;
    for (const SelectionCategory& row : SelectionCategoryTable) {
        if (row.index == index)
            return row.name;
        if (row.index == kSelectionCategoryOther)
            other = &row;
    }
    return other->name;
}

int32_t selectionCategoryIndex(int group, int32_t value)
{
    // Groups are the runs of named rows between separators, counted from 1; the summary rows
    // after the fifth group belong to none.
    if (group < 1 || group > 5)
        return -2;
    int current = 0;
    bool inGroup = false;
    for (const SelectionCategory& row : SelectionCategoryTable) {
        bool isSeparator = row.value == -1 && row.name.empty();
        if (isSeparator) {
            inGroup = false;
            continue;
        }
        // The count rises at the first named row after a separator, so the pair 13 and 14 opens
        // one group, not two. For group 2 and value 3, current becomes 2 at the row with index 15,
        // whose value matches, and 15 is returned.
        if (!inGroup) {
            inGroup = true;
            ++current;
        }
        if (current == group && row.value == value)
            return row.index;
        if (current > group)
            break;
    }
    return -2;
}

// Ids do not repeat across the two levels, so an id alone identifies a node, whether parent or
// child.
const std::vector<DesignTableItem> DesignTableTree = {
    {1, fixedText(u"浙江"), {}},
    {2, fixedText(u"宁波"), {{3, fixedText(u"装配率"), {}}, {4, fixedText(u"预制率"), {}}}},
    {5, fixedText(u"上海"), {{6, fixedText(u"修正系数表"), {}}, {7, fixedText(u"权重系数表"), {}}}},
};

}  // namespace zel
