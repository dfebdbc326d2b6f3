// What the building-wide operations ask of the main window, which sits above them: the objects
// its user has selected, clearing that selection, ending the window's object isolation and
// drawing the windows at once.
// Installed at start-up; while no main window lives each answers "no window".
#pragma once

#include <memory>
#include <vector>

namespace zel {

class BaseObject;

struct MainWindowHooks {
    // Fills `out` with the main window's selected objects; false without a main window.
    static inline bool (*selectedObjects)(std::vector<std::shared_ptr<BaseObject>>& out) = nullptr;
    // Clears the main window's selection without an undo step or notice; false without a window.
    static inline bool (*clearSelection)() = nullptr;
    // Ends the main window's object isolation; false without a window.
    static inline bool (*endIsolation)() = nullptr;
    // Draws the windows whose GUI changed and shows them now, before an operation holds the
    // application thread for long; nothing without a window.
    static inline void (*redrawNow)() = nullptr;

    // The selected objects as a list (empty without a main window).
    static std::vector<std::shared_ptr<BaseObject>> selectedList()
    {
        std::vector<std::shared_ptr<BaseObject>> out;
        if (selectedObjects)
            selectedObjects(out);
        return out;
    }
};

}  // namespace zel
