// Small helpers of the member settings dialogs: the undo step of one gesture and window lookup
// below a page.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace CEGUI {
class Combobox;
class Editbox;
class EventArgs;
class Window;
}

namespace zel {

class SearchResult;
class UndoBase;

// The component groups of that group kind (1 columns, 3 beams) that the main window's selected
// objects belong to, in selection order without duplicates; empty without a main window.
std::vector<std::shared_ptr<SearchResult>> collectSelectedGroupsOfKind(int32_t kind);

// The first record of a gesture is pushed on the undo stack and becomes its group; later ones are
// its children. A refused push drops the record and leaves the slot empty, so the next record is
// offered the same way. Null is ignored.
void addToGestureUndo(UndoBase*& group, UndoBase* record);

class GUI_Base;

// A box of whole numbers: digits only, its text remembered when it gains focus, and the commit
// handler on Return and on leaving the box; then in the dialog's Tab group (-1: none).
void bindDigitBox(GUI_Base& dialog, CEGUI::Editbox* box, std::function<bool(const CEGUI::EventArgs&)> commit,
                  int32_t tabGroup);

// The first window of that name anywhere below parent (depth first), null when none.
CEGUI::Window* findWindowBelow(CEGUI::Window* parent, const char* name);

// Replaces a combo box's items by the texts, item id = index, drawn in opaque black.
void fillComboItems(CEGUI::Combobox* combo, const std::vector<std::string>& texts);

// The index i of a window named stem + "_i" (one digit), -1 for another name: the option and
// check-box groups of the settings panels.
int optionIndexOf(std::string_view name, std::string_view stem);

// Drop-list-removed handler of a combo box: clipped by its parent again (the open list may reach
// past the panel), its push button in front.
bool restoreComboClipping(const CEGUI::EventArgs& args);

// Lookups over a settings panel's bound controls: entries hold `spec` (with its `name`) and
// `window`, pages are kept by name.
template <class Entry>
const Entry* entryBoundTo(const std::vector<Entry>& entries, const CEGUI::Window* window)
{
    if (!window)
        return nullptr;
    for (const Entry& e : entries)
        if (e.window == window)
            return &e;
    return nullptr;
}

// The control of the first entry of that name, null when none.
template <class Entry>
CEGUI::Window* firstControlNamed(const std::vector<Entry>& entries, std::string_view name)
{
    for (const Entry& e : entries)
        if (name == e.spec->name)
            return e.window;
    return nullptr;
}

template <class PageMap>
CEGUI::Window* pageNamed(const PageMap& pages, std::string_view name)
{
    const auto it = pages.find(name);
    return it == pages.end() ? nullptr : it->second;
}

}  // namespace zel
