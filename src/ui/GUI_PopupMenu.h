// The program's context menu: rows with an optional icon and a text, and thin separators, opened
// at the mouse cursor over a full-size transparent layer. A click on a row calls the callback once
// with the row's text and index and closes the menu; a click anywhere else only closes it.
// Application thread only.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace CEGUI {
class EventArgs;
class Window;
}  // namespace CEGUI

namespace zel {

class GUI_PopupMenu {
public:
    // An entry: the icon's image name ("" for none) and the row text ("" for a separator).
    struct Item {
        std::string image;
        std::string text;
    };
    // Receives the clicked row's text and its index among the rows (separators not counted).
    using Callback = std::function<void(const std::string& text, int index)>;

    // Builds panel and layer, closed. The newest menu is the program's (instance()).
    GUI_PopupMenu();
    ~GUI_PopupMenu();
    GUI_PopupMenu(const GUI_PopupMenu&) = delete;
    GUI_PopupMenu& operator=(const GUI_PopupMenu&) = delete;

    // The program's popup menu, null when none lives.
    static GUI_PopupMenu* instance();

    // Lays the entries out and opens the menu at the cursor, over the root of window's GUI
    // context; at least minWidth pixels wide (plus a 20 px margin). Flips to the left of or above
    // the cursor near the right or bottom edge. Nothing happens for an empty list or no window.
    void show(const std::vector<Item>& items, CEGUI::Window* window, float minWidth);
    // Grows the pools and shows exactly the needed row and separator windows.
    void ensureItems(size_t rowCount, size_t separatorCount);
    // A click: on a row, the menu closes and the callback (moved out first, so it may reopen the
    // menu with a new one) is called once; anywhere else the menu only closes.
    bool onItemClicked(const CEGUI::EventArgs& args);
    // Closes the menu without a choice (the callback stays set).
    void hide();
    bool isOpen() const;

    CEGUI::Window* panel() const { return panel_; }
    CEGUI::Window* layer() const { return layer_; }
    const std::vector<std::pair<CEGUI::Window*, CEGUI::Window*>>& rows() const { return rows_; }
    const std::vector<CEGUI::Window*>& separators() const { return separators_; }

    // Set by the caller before show(); used at most once.
    Callback callback;

private:
    bool swallowActivate(const CEGUI::EventArgs& args);

    CEGUI::Window* panel_ = nullptr;
    CEGUI::Window* layer_ = nullptr;
    std::vector<std::pair<CEGUI::Window*, CEGUI::Window*>> rows_;  // (icon, button)
    std::vector<CEGUI::Window*> separators_;
};

}  // namespace zel
