// The recognition conflict panel of the recognition phase: floor by floor the pairs of
// recognised members whose outlines overlap, as a tree (floor, "冲突信息" group, one entry per
// pair). Clicking a collapsed floor shows that floor alone; clicking entries selects both
// members of each pair and frames them. The buttons of "ConflictProc" (from "Conflict.layout")
// delete the selected members, set the selected pairs as not conflicting, or ignore every pair.
// It shares the left area with the prefabrication panel and takes the height that one leaves.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ui/GUI_Base.h"

namespace zel {

class SearchResult;
class TreeView_Container;
class TreeView_Item;

class GUI_Conflict : public GUI_Base {
public:
    static constexpr const char* kLayout = "Conflict.layout";
    // What an item of the tree stands for (its first user data value).
    enum TreeViewItemType : int { kFloorItem = 0, kConflictGroup = 1, kHiddenFloorItem = 3 };

    GUI_Conflict();
    ~GUI_Conflict() override;

    void refresh() override;
    void leaveMode() override;
    void onUndoChanged(UndoBase* record) override;
    // The erase notification of the main window (the undo group of the erase).
    void onModelChanging(void* argument) override;
    void setVisible(bool show) override;
    bool onSelectionChanged(void* undoSlot) override;

    // The tree from the floors of the current building, top floor first.
    void rebuild();
    // Floors with a conflict group red; the others black, or grey when all their results are hidden.
    void recolour();
    // The tree's selection from the main selection and the shown floor.
    void syncTreeSelection();
    // Only the entry of that floor of the current building selected, as the model settings
    // panel's floor choice; no selection event is sent.
    void selectFloorItem(int floorIndex);
    void onItemSelectionChanged();
    // The three buttons, told apart by the clicked window.
    bool onButtonClicked(const CEGUI::EventArgs& args);
    // Before the selected members are erased: pairs with one member erased stay settled on the
    // survivor, and the selected entries leave the tree.
    void onObjectsErasing(void* undoGroup);

    // The name of a result kind as the entries show it; "不明构件" for other kinds.
    static std::string resultKindName(int32_t kind);
    // "梁(12)与墙(7)有冲突".
    static std::string conflictText(const SearchResult& first, const SearchResult& second);

    TreeView_Container* tree() const { return tree_.get(); }
    CEGUI::Window* buttonBar() const { return buttonBar_; }
    CEGUI::Window* button(const char* name) const;

private:
    bool active() const;
    // The pair of an entry at depth 3 under a conflict group; false for any other item.
    static bool entryPair(TreeView_Item& item, SearchResult*& first, SearchResult*& second);

    std::unique_ptr<TreeView_Container> tree_;
    CEGUI::Window* buttonBar_ = nullptr;
};

}  // namespace zel
