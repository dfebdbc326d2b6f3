// The pooled windows that draw one visible tree-view row: a root holding a frame, and the parts
// the row's composition asks for. Private to the tree view's .cpp files.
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

    // A set for the composition (decoration bits), from the pools where they hold windows.
    static TreeRowWindows* acquire(int composition);
    // Hides the set, detaches it, drops its subscriptions and pools every part.
    static void release(TreeRowWindows* set);
    // The label or the edit box.
    CEGUI::Window* textWindow() const { return editBox ? editBox : label; }

    static void releasePools();
    static size_t s_created;
    static CEGUI::String s_rememberedEditText;
};

}  // namespace zel
