// The list and tree widget of the panels and dialogs: rows of TreeView_Item with fold arrows,
// single and Ctrl/Shift selection, check boxes, in-place renaming, add and delete buttons, a filter
// box showing a filtered copy of the tree, a refresh button and a vertical scroll bar. Rows are
// virtualised: only rows that meet the visible area hold windows, taken from pools shared by all
// containers, so lists of any length stay cheap. Application thread only.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/TreeView_Item.h"

namespace CEGUI {
class EventArgs;
class Window;
}  // namespace CEGUI

namespace zel {

class TreeView_Container {
public:
    using ItemList = TreeView_Item::ItemList;

    // Events (namespace "CunstomTreeView"); handlers get the container.
    static constexpr const char* EventNamespace = "CunstomTreeView";
    static constexpr const char* EventBeforeItemSelectionStateChanged = "EventBeforeItemSelectionStateChanged";
    static constexpr const char* EventItemSelectionStateChanged = "EventItemSelectionStateChanged";
    static constexpr const char* EventItemCheckBoxSelectionChanged = "EventItemCheckBoxSelectionChanged";
    static constexpr const char* EventItemAddButtonClicked = "EventItemAddButtonClicked";
    static constexpr const char* EventItemDeleteButtonClicked = "EventItemDeleteButtonClicked";
    using EventHandler = std::function<void(TreeView_Container&)>;

    struct ScrollState {
        float documentSize = 0;
        float pageSize = 0;
        float position = 0;
    };

    // Builds the windows (root has no parent yet), measures the row height and registers in
    // s_instances. The owner adds root to its own window.
    TreeView_Container();
    ~TreeView_Container();
    TreeView_Container(const TreeView_Container&) = delete;
    TreeView_Container& operator=(const TreeView_Container&) = delete;

    // ---- settings --------------------------------------------------------------------------------
    void setMultiSelect(bool on) { multiSelect = on; }
    void setFilterBarVisible(bool visible);
    void setRefreshButtonVisible(bool visible);
    void setRefreshHandler(std::function<void()> handler) { refreshHandler = std::move(handler); }
    // Detaches root from any parent and fills parent with it.
    void attachTo(CEGUI::Window* parent);

    // ---- events ----------------------------------------------------------------------------------
    // Returns an id for unsubscribeEvent.
    int subscribeEvent(const std::string& name, EventHandler handler);
    void unsubscribeEvent(int id);
    void fireEvent(const std::string& name);

    // ---- items -----------------------------------------------------------------------------------
    TreeView_Item* addItem();
    void removeItem(TreeView_Item* item);
    void clear();
    void selectItem(int index);
    void selectAll();
    void clearSelection(bool fireEvents);
    std::vector<int> getSelectedIndices() const;
    void scrollToIndex(int count);
    void ensureItemVisible(TreeView_Item* item);
    void computeScrollToItem(TreeView_Item* item);
    void clickItem(TreeView_Item* item, bool fireEvents, ItemList* list);
    void applyFilter();
    void switchItemLists();
    void relayToSource(TreeView_Item* clone, TreeView_Item::BindedFuncType type, bool sourceHasFunction);

    // The next pass lays out everything (items, heights, bars); a move of the scroll bar alone
    // takes the short pass over the rows that enter or leave the area.
    void markDirty();
    // Drops every pointer the container keeps to item (called by a dying item).
    void forgetItem(TreeView_Item* item);
    // A double click folded item: when the gesture's first click selected it, its second click
    // does not start renaming.
    void noteDoubleClick(TreeView_Item* item);

    // ---- layout ----------------------------------------------------------------------------------
    // The per-frame pass: works only while layoutDirty is set.
    void update();
    void layoutHeader();
    // The scroll bar window is shown (the list overflows its area).
    bool scrollBarVisible() const;

    // ---- window handlers ---------------------------------------------------------------------------
    bool onVerticalScroll(const CEGUI::EventArgs& args);
    bool onItemAreaWheel(const CEGUI::EventArgs& args);
    bool onFilterTextChanged(const CEGUI::EventArgs& args);
    bool onRefreshClicked(const CEGUI::EventArgs& args);

    // ---- class data --------------------------------------------------------------------------------
    // Frees the pooled row-window sets and empties the pools (the windows stay with CEGUI's window
    // manager); the main window calls it when it is built and torn down.
    static void releaseWindowPools();
    // Windows made for rows since the program started (the pools make this stop growing).
    static size_t createdRowWindowCount();
    static std::vector<TreeView_Container*> s_instances;

    ItemList items;
    ItemList filterItems;
    ItemList* currentItems = &items;
    ScrollState mainScroll;
    ScrollState filterScroll;
    ScrollState* currentScroll = &mainScroll;
    float rowHeight = 0;
    CEGUI::Window* root = nullptr;
    CEGUI::Window* itemArea = nullptr;
    CEGUI::Window* content = nullptr;
    CEGUI::Window* verticalStrip = nullptr;
    CEGUI::Window* verticalScrollbar = nullptr;
    CEGUI::Window* header = nullptr;
    CEGUI::Window* filterEdit = nullptr;
    CEGUI::Window* searchButton = nullptr;
    CEGUI::Window* refreshButton = nullptr;
    TreeView_Item* pendingScrollItem = nullptr;
    float scrollOffset = 0;
    TreeView_Item* anchorItem = nullptr;
    bool busy = false;
    bool multiSelect = false;
    bool layoutDirty = true;
    bool filterBarVisible = false;
    bool refreshButtonVisible = false;
    std::function<void()> refreshHandler;

private:
    void computeHeights();
    void scrollPass();
    void applyScrollStateToBar();
    bool ctrlHeld() const;
    bool shiftHeld() const;

    struct Subscription {
        int id;
        std::string name;
        EventHandler handler;
    };
    std::vector<Subscription> subscriptions_;
    struct Connections;
    std::unique_ptr<Connections> connections_;
    bool scrollOnly_ = false;
    ItemList* laidOutList_ = nullptr;
    std::vector<float> tops_;        // unscrolled top of each top-level block, from the last full pass
    std::vector<size_t> shownTops_;  // top-level rows shown by the last pass
    float totalHeight_ = 0;
    TreeView_Item* newlySelected_ = nullptr;   // selected by the last click
    TreeView_Item* renameBlocked_ = nullptr;  // its next click is a double click's second
    int nextSubscription_ = 1;
};

// Collects every selected item of list and of all descendants (expanded or not), depth first,
// parent before children.
std::vector<TreeView_Item*> collectSelectedTreeItems(const TreeView_Container::ItemList& list);

}  // namespace zel
