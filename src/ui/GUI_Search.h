// The search panel (Ctrl+F, "搜索构件"): finds beams, columns and slab panels of the current
// building by a piece of their display name, lists them, and takes the user to the chosen ones
// (their floor shown, selected, isolated and framed). Windows from "search.layout".
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/GUI_Base.h"

namespace CEGUI {
class EventArgs;
class Window;
}  // namespace CEGUI

namespace zel {

class BaseObject;
struct BuildingRecord;
class TreeView_Container;

class GUI_Search : public GUI_Base {
public:
    static constexpr const char* kLayout = "search.layout";
    // Builds the panel hidden (no windows without the GUI).
    GUI_Search();
    ~GUI_Search() override;
    // Shows the panel with the keyboard in its search box.
    void setVisible(bool show) override;

    // Fills the result list from the search text and the kind switches.
    void search();
    // The four buttons: search, tick all kinds, untick all kinds, choose every row.
    bool onButton(const CEGUI::EventArgs& args);
    // The chosen rows: their floor shown, their members selected, isolated and framed (on the
    // next frame). False when no row is chosen.
    bool onRowsChosen(TreeView_Container& list);
    // After an erase a shown panel searches again.
    void onModelChanged(void* argument) override;
    void releaseModelReferences() override;

    // The members of a building whose display name holds text (compared in lower-case ASCII):
    // beams, then columns, then slab panels, each by floor and child order.
    static std::vector<std::weak_ptr<BaseObject>> findMembers(BuildingRecord& building, const std::string& text,
                                                              bool beams, bool columns, bool panels);
    // A result row: its number, two blanks, the kind word and the display name.
    static std::string rowText(size_t index, BaseObject& member);
    // The deferred part of choosing rows: the first floor shown, then selection, isolation and
    // framing of the members still alive.
    static void goToMembers(const std::vector<int>& floors, const std::vector<std::weak_ptr<BaseObject>>& members);

    CEGUI::Window* searchBox() const { return box_; }
    TreeView_Container* resultList() const { return list_.get(); }
    const std::vector<std::weak_ptr<BaseObject>>& results() const { return results_; }
    void setKinds(bool beams, bool columns, bool panels);

private:
    CEGUI::Window* box_ = nullptr;
    CEGUI::Window* beams_ = nullptr;
    CEGUI::Window* columns_ = nullptr;
    CEGUI::Window* panels_ = nullptr;
    std::unique_ptr<TreeView_Container> list_;
    // Weak: the members may be erased or the project closed while the list is kept.
    std::vector<std::weak_ptr<BaseObject>> results_;
};

}  // namespace zel
