// The building and floor list panel (built in code around a tree): the floors of the current
// building, top floor first, and under each floor its members grouped by kind (slab panels,
// beams, columns, walls, stair flights), with a "全部(3D)" item after the floors. Clicking a floor
// shows that floor alone (or all floors); clicking a member shows its floor, selects it and frames
// it. The tree follows the main window's selection. Members are listed in the modelling phase
// (work phase 2); in phase 4 only the floors are.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/GUI_Base.h"

namespace zel {

class BaseObject;
class FloorLayer;
class TreeView_Container;

// The member kinds under a floor, in the order their items are added.
enum class BuildingListMemberKind : int { Panels = 0, Beams, Columns, Walls, Flights, Count };

// True when a sorts before b: by floor number, then numbering area (members in none first), then
// qualified name in natural order (equal names by identity).
bool compareListedMembers(BaseObject* a, BaseObject* b);
// Sorts members of one floor as compareListedMembers does, each member's numbering area and
// qualified name found once; the qualified names in the sorted order.
std::vector<std::string> sortListedMembers(const FloorLayer& floor, std::vector<BaseObject*>& members);

class GUI_BuildingList : public GUI_Base {
public:
    static constexpr uint64_t kNoFloor = ~uint64_t(0);

    // Makes the hidden root window when the GUI is up (none without it).
    GUI_BuildingList();
    ~GUI_BuildingList() override;
    // Builds the contents into the root window the main window gave it (setRootWindow).
    void buildContents();

    // Rebuilds the tree from the current building (visible, work phase 2 or 4).
    void refresh() override;
    void leaveMode() override;
    void onUndoChanged(UndoBase* record) override;
    // The selection is about to be erased: its items go first.
    void onModelChanging(void* argument) override;
    void update(double seconds) override;
    void setVisible(bool show) override;
    bool onSelectionChanged(void* undoSlot) override;

    // A rebuild on the next frame (dropped while the panel changes its own tree).
    void requestRefresh();
    // The main selection shown in the tree (mode 0), or its items removed (mode 1).
    void syncTreeSelection(int mode);
    void markObjectItem(uint64_t floorNumber, int mode, BaseObject* object);
    // Shows the floor's item as the chosen one, with no selection events (the search's found floor).
    void showFloor(uint64_t number);
    // The tree's selection handler: floors shown, members selected and framed.
    bool onItemSelectionChanged();

    // The tree (none before buildContents or without the GUI). Top-level items hold the floor's
    // number as their user data.
    TreeView_Container* floorList() const { return tree_.get(); }
    uint64_t currentFloor() const { return currentFloor_; }
    bool refreshPending() const { return refreshPending_; }

private:
    bool inPhase(bool alsoPhase4) const;

    std::unique_ptr<TreeView_Container> tree_;
    uint64_t currentFloor_ = kNoFloor;
    bool refreshPending_ = false;
};

}  // namespace zel
