// The building and floor list panel (built in code). For now it holds the floor list of the
// current building, one row per floor in building order, which the search panel uses to show the
// floor of a found member; the rest of the panel is still to come.
#pragma once

#include <memory>

#include "ui/GUI_Base.h"

namespace zel {

class TreeView_Container;

class GUI_BuildingList : public GUI_Base {
public:
    // Makes the hidden root window when the GUI is up (none without it).
    GUI_BuildingList();
    ~GUI_BuildingList() override;
    // Builds the contents into the root window the main window gave it (setRootWindow).
    void buildContents();
    // Rebuilds the floor rows from the current building (row i is floor i).
    void refresh() override;
    // The floor list (none before buildContents or without the GUI).
    TreeView_Container* floorList() const { return floors_.get(); }

private:
    std::unique_ptr<TreeView_Container> floors_;
};

}  // namespace zel
