// The main menu: gives the ribbon's controls their meaning. Every control is found once by its
// path through the tool bar manager and bound to one of five handlers; a click sends a command
// keyword, opens a dialog, switches a view or display switch, or runs a model operation. The menu
// mirrors model state back into its toggles and enables its controls by work phase.
// A path that no layout holds is reported once on the console and its binding skipped.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ui/ToolbarBase.h"

namespace CEGUI {
class EventArgs;
class Window;
}  // namespace CEGUI

namespace zel {

class GUI_Main;
class ObjectManager;

class ToolBar_Function : public ToolbarBase {
public:
    // How a control is bound.
    enum class Binding { Command, View, Phase, Show, Colour };
    // One row of the menu's table: the control's path, its binding, the page group that handles
    // a click (1 file .. 11 animation, 0 for toggles) and what it does.
    struct Row {
        const char* path;
        Binding binding;
        int group;
        const char* keyword;  // command keyword, or null
        int value;            // display bit, dialog, settings kind, numbering item, phase ... by action
        int action;
    };
    static const std::vector<Row>& table();

    // Binds every control of the table found through the tool bar manager, fills the colour list
    // and shows the model state in the toggles.
    ToolBar_Function();
    ~ToolBar_Function() override;

    void refresh() override;
    void applyPhase(int32_t phase);
    void syncToggles();

    bool onMenuClicked(const CEGUI::EventArgs& args);
    bool onViewToggle(const CEGUI::EventArgs& args);
    bool onShowToggle(const CEGUI::EventArgs& args);
    bool onBackgroundColourAccepted(const CEGUI::EventArgs& args);

    // "beam/mBtAutoLiftOrder": installation order of the beams of the current building's shown
    // floor (the first one displayed and not removed), reported in the console. False, and
    // nothing done, when no floor is shown.
    static bool orderShownFloorBeams(ObjectManager& objects);
    // "function/mBtReCreateNearby": the widest beam of the current building becomes its beam
    // pair width (clamped to 0.05 .. 1.0 m, reported), then the slab regions look for their
    // supports again. With no beam the width stays and nothing is printed.
    static void rebuildNeighbourhood(ObjectManager& objects);
    // The unsaved-changes question of "file/new" and "file/open": true when the caller may go on
    // (No, or Yes with a save that succeeded); Cancel and a failed or cancelled save stop it.
    static bool settleUnsavedChanges(const std::function<bool()>& save);

    // Objects drawn in their own colours ("SharedWin_0/CheckboxOriginalColor"), program-wide.
    static bool& ownColourSwitch();
    // The help page opened when the setting "HelpUrl" is empty.
    static constexpr const char* kDefaultHelpAddress = "https://www.example.com/kvta/help";

    // The control of a path as bound (null when the layouts lack it).
    CEGUI::Window* control(const std::string& path) const;
    // Paths the layouts did not hold (reported at construction).
    const std::vector<std::string>& missingPaths() const { return missing_; }

private:
    void act(const Row& row, CEGUI::Window* window);
    void setToggle(const char* path, bool selected);
    bool pageVisible(const char* page) const;
    void raiseRedraw();

    std::map<std::string, CEGUI::Window*> controls_;
    std::multimap<CEGUI::Window*, const Row*> rows_;
    std::vector<std::string> missing_;
};

}  // namespace zel
