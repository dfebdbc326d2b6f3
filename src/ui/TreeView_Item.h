// One row of a tree view and the node of its tree: text, check state, selection and renaming
// state, decorations, children, an index path, user data and per-item callbacks. While its row is
// visible the item holds a pooled set of row windows (TreeRowWindows) that draws it and delivers
// its events back to it.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace CEGUI {
class EventArgs;
}

namespace zel {

class TreeView_Container;
struct TreeRowWindows;

class TreeView_Item {
public:
    enum BindedFuncType { TextEdited = 0, ItemSelected = 1, CheckChanged = 2, AddClicked = 3, DeleteClicked = 4 };
    using Function = std::function<void(TreeView_Item*)>;
    using ItemList = std::vector<std::unique_ptr<TreeView_Item>>;

    // Decoration bits (also the composition of a row-window set). The fold arrows are derived
    // when the row is shown and never stored in decorations.
    enum Decoration : int {
        Icon = 0x1,
        BigImage = 0x2,
        ClosedArrow = 0x4,
        OpenArrow = 0x8,
        AddButton = 0x20,
        DeleteButton = 0x40,
        CheckBox = 0x80,
        EditBoxText = 0x100,
    };

    TreeView_Item(std::vector<int> path, TreeView_Container* container);
    // Clears every pointer the container keeps to this item (anchor, pending scroll), gives the
    // row windows back to the pools, marks the layout dirty and deletes the children.
    ~TreeView_Item();
    TreeView_Item(const TreeView_Item&) = delete;
    TreeView_Item& operator=(const TreeView_Item&) = delete;

    // ---- tree ----------------------------------------------------------------------------------
    // A new last child: path = this path + [last child's last index + 1], or + [0].
    TreeView_Item* addChild();
    // Deletes that child; later siblings' last path index goes down by 1. A foreign child or an
    // index out of range does nothing.
    void removeChild(TreeView_Item* child);
    void removeChildAt(int index);
    // The ancestor at depth level (path length level + 1), when level < own path length - 1.
    TreeView_Item* findAncestor(int level);
    // Depth first over this item and its descendants: the first whose userData equals value.
    TreeView_Item* findByUserData(int64_t value);
    // Lexicographic order of index paths; on a common prefix the shorter path comes first.
    bool isBefore(const std::vector<int>& other) const;

    // ---- state ---------------------------------------------------------------------------------
    // "%x" hexadecimal ARGB; text that does not start with a hex number gives 0.
    void setTextColour(const std::string& text);
    void setBigImage(const std::string& image, int height);
    void setExpanded(bool expanded, bool recursive);
    void showTextInEditBoxRecursive();
    void clearSelectionRecursive();
    void setText(const std::string& text);
    // The same, taking a text the caller no longer needs (no copy).
    void setText(std::string&& text);
    void setCheckState(bool state);
    void setCheckBoxShown(bool shown);
    void select();
    void setExtraRowSpace(bool extra);
    void setUserData(int64_t value) { userData = value; }
    // Shows the current state in the row windows (nothing without them or while the container's
    // layout is dirty).
    void refresh();

    // ---- layout (called by the container) --------------------------------------------------------
    static float computeHeight(TreeView_Item* item, float y, bool topLevel);
    void showRow(bool visible, bool recursive);
    static void showChildRows(TreeView_Item* child, float top, float bottom, float parentY, bool parentShown);
    // Selects this item and its expanded descendants whose paths lie in [lo, upper).
    void selectInRange(const std::vector<int>& lo, const std::vector<int>& upper);
    // Fills clone from source for the filter f (lower case); true when a descendant matched.
    static bool cloneForFilter(TreeView_Item* clone, TreeView_Item* source, const std::string& f);

    // ---- window events ---------------------------------------------------------------------------
    bool onCursorEnters(const CEGUI::EventArgs& args);
    bool onCursorLeaves(const CEGUI::EventArgs& args);
    bool onRowActivated(const CEGUI::EventArgs& args);
    bool onRowSemanticEvent(const CEGUI::EventArgs& args);
    bool onRowButtonClicked(const CEGUI::EventArgs& args);
    bool onCheckBoxChanged(const CEGUI::EventArgs& args);
    bool onEditActivated(const CEGUI::EventArgs& args);
    bool onEditFinished(const CEGUI::EventArgs& args);

    std::map<BindedFuncType, Function> boundFunctions;
    TreeView_Container* container = nullptr;
    TreeView_Item* parent = nullptr;
    ItemList children;
    float y = 0;
    float rowHeight = 0;
    float blockHeight = 0;
    std::string text;     // UTF-8, may hold colour markup
    std::string tooltip;  // UTF-8
    int textHorizontalAlignment = 0;
    int textVerticalAlignment = 0;
    bool checkState = false;
    bool expanded = false;
    bool selected = false;
    bool mark = true;
    bool showFoldArrow = true;
    bool extraRowSpace = true;
    bool editable = false;
    bool editing = false;
    TreeRowWindows* rowWindows = nullptr;
    int decorations = 0;
    std::string bigImage;
    int bigImageHeight = 20;
    int bigImageWidth = 0;
    uint32_t textColour = 0;
    // Byte range of text shown as a red selection (filter matches).
    int highlightStart = 0;
    int highlightEnd = 0;
    int64_t userData = -1;
    int64_t userData2 = -1;
    std::vector<int> path;
    std::vector<std::any> values;

private:
    void markLayoutDirty();
    void subscribeRowEvents();
};

}  // namespace zel
