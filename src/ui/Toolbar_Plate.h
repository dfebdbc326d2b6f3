// The slab bar: gives the controls of the ribbon's "plate" page their meaning (adding bars,
// trusses, lifting points, rings, cable boxes, water stops, stiffeners and holes to an opened
// slab panel, rebuilding and correcting panel bars, numbering, setting matches, slab dialogs)
// and keeps their enabled states: the add buttons follow the slab panel edit state (a slab
// panel isolated in phase 2), the rebuild buttons a selection of slabs only.
// Clicks act in work phases 1 and 2 only. Application thread only.
#pragma once

#include <map>
#include <string>

#include "command/Command_Listener.h"
#include "ui/ToolbarBase.h"

namespace CEGUI {
class EventArgs;
class Window;
}  // namespace CEGUI

namespace zel {

class Toolbar_Plate : public ToolbarBase, public Command_Listener {
public:
    // What a button does.
    enum class Action { Keyword, KindThenKeyword, Dialog, SettingsKind, Numbering, BarEndCorrection };
    struct Button {
        const char* path;
        int start;  // enabled state set at construction: 0 disabled, 1 enabled, -1 as the layout has it
        Action action;
        const char* keyword;
        int value;  // dialog, settings kind or numbering item
    };
    static const Button kButtons[];
    static const size_t kButtonCount;

    // Finds and binds the page's buttons through the tool bar manager, with their start states.
    Toolbar_Plate();
    ~Toolbar_Plate() override;

    void leaveMode() override;
    void onUndoChanged(UndoBase* record) override;
    bool onSelectionChanged(void* undoSlot) override;
    bool onDisplayStateChanged() override;
    void onEnd(Command_Base* command) override;
    void onCancel(Command_Base* command) override;
    void onCommandFinished();

    bool onButtonClicked(const CEGUI::EventArgs& args);
    // Enables the three rebuild buttons and the bar-end correction exactly for a selection of
    // slab regions and panels only.
    void updateRebuildButtons();
    // The bar-end correction of the selected slab regions and panels, one undo step; prints
    // "共修改了 N 个板的钢筋". Returns the number of changed panels.
    int correctSelectedBarEnds();

    // The button of a path as bound (null when the layouts lack it).
    CEGUI::Window* button(const std::string& path) const;
    const std::string pageName = "plate";

private:
    void act(const Button& row);
    void hideEditDialogs();
    void enable(const char* path, bool on);

    std::map<std::string, CEGUI::Window*> buttons_;
    std::map<CEGUI::Window*, const Button*> rows_;
};

}  // namespace zel
