// The pooled windows that draw one visible tree-view row: a root holding a frame, and the parts
// the row's composition asks for. Private to the tree view's .cpp files.
//
// A row's handler may rebuild the tree it belongs to (a click that shows another floor, a
// selection that refreshes the panel), releasing the row whose event CEGUI is still delivering.
// CEGUI walks an event's subscriptions while it calls them, so a subscription dropped there leaves
// it on a freed node. A set released while a row handler runs is therefore only hidden, taken off
// its parent and given up by its item; its subscriptions go and its windows return to the pools
// at the next release or acquire outside any row handler, once that event's delivery is over.
#pragma once

#include <CEGUI/CEGUI.h>

#include <vector>

namespace zel {

class TreeView_Item;

struct TreeRowWindows {
    int composition = 0;
    CEGUI::Window* root = nullptr;
    CEGUI::Window* frame = nullptr;
    CEGUI::Window* label = nullptr;
    CEGUI::Window* editBox = nullptr;
    CEGUI::Window* closedArrow = nullptr;
    CEGUI::Window* openArrow = nullptr;
    CEGUI::Window* icon = nullptr;
    CEGUI::Window* bigImage = nullptr;
    CEGUI::Window* checkBox = nullptr;
    CEGUI::Window* addButton = nullptr;
    CEGUI::Window* deleteButton = nullptr;
    std::vector<CEGUI::Event::Connection> connections;
    // The item the set draws; none once released, so that a late event reaches no item.
    TreeView_Item* owner = nullptr;

    // A set for the composition (decoration bits), from the pools where they hold windows.
    static TreeRowWindows* acquire(int composition);
    // Hides the set, detaches it, drops its subscriptions and pools every part (the last two
    // later when a row handler is running).
    static void release(TreeRowWindows* set);
    // A subscriber that calls handler on item while the set still draws that item, inside a row
    // handler's scope; otherwise it does nothing.
    static CEGUI::Event::Subscriber rowSubscriber(TreeRowWindows* set, TreeView_Item* item,
                                                  bool (TreeView_Item::*handler)(const CEGUI::EventArgs&));
    // The label or the edit box.
    CEGUI::Window* textWindow() const { return editBox ? editBox : label; }

    static void releasePools();
    static size_t s_created;
    static CEGUI::String s_rememberedEditText;
};

}  // namespace zel
