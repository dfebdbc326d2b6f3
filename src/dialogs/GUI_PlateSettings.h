// The slab settings panel: the settings of the selected slab regions (in phase 1: of the project
// default and the floors ticked in the model settings panel) in ten fold sections built from the
// groups of "PlateSetting.layout". Every item is a row of the item table (PlateSettingItems.inc):
// the fill shows the value common to all shown records (a red "—" where they differ), an edit
// goes through the field's setter to every edited record as one undo step, and the edited regions
// are regenerated. Application thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/GUI_Base.h"
#include "ui/GUI_ChangingSelectionProperty.h"

namespace CEGUI {
class EventArgs;
class Window;
}

namespace zel {

class Plate;
class plateSetting;
class subPlate;
class UndoBase;
class Widget_FoldWin;
struct PlateSettingItem;

class GUI_PlateSettings : public GUI_Base, public GUI_ChangingSelectionProperty_Container {
public:
    static constexpr const char* kLayout = "PlateSetting.layout";
    static constexpr int kFoldCount = 10;
    // The refusal message of an edit.
    static constexpr const char* kRefusedText = "输入的数据有误，请重新输入......";
    // An edit whose panels could not be laid out again is taken back; the console says so.
    static constexpr const char* kEditTakenBackText = "重新切分失败，修改已撤销";

    // Loads the groups, builds the ten fold sections and looks every item up (nothing without a
    // GUI).
    GUI_PlateSettings();
    ~GUI_PlateSettings() override;

    // ---- GUI_Base ---------------------------------------------------------------------------------
    // Rebuilds the panel from the selection (phase 1: from the ticked floors); only while shown.
    void refresh() override;
    // With an owner, the windows of all ten folds go under the host window, one under another.
    void attach(CEGUI::Element* parent, GUI_Base* owner) override;
    // Takes folds 1 to 9 out of the host window, then the root (fold 0).
    void detach() override;
    void update(double seconds) override;
    // Every fold follows; showing offers the slab types 0, 1, 2 again.
    void setVisible(bool show) override;

    // ---- what is shown and edited ---------------------------------------------------------------
    // The panels of the selected regions and the selected panels, each once, ordered by address;
    // links to panels that are gone are skipped.
    std::vector<std::shared_ptr<subPlate>> selectedPanels() const;
    // The selected regions and the owners of the selected panels, each once, ordered by address.
    std::vector<std::shared_ptr<Plate>> selectedSlabRegions() const;
    // The settings in force of those regions, each record once, in region order.
    std::vector<std::shared_ptr<plateSetting>> shownSettings() const;
    // Phase 1: the project default first, then the own record of each ticked floor (created as a
    // copy of the project default when the floor has none); create false leaves such floors out
    // and shows the default for them.
    std::vector<std::shared_ptr<plateSetting>> phaseOneRecords(bool create) const;
    // The rows of the model settings panel's floor tree that are ticked; the model settings panel
    // installs the source (none: no floor is ticked).
    std::function<std::vector<int>()> selectedFloorRows;

    // Writes every item from the records (nothing for an empty list).
    void fillFromSettings(const std::vector<std::shared_ptr<plateSetting>>& records);
    // The rules that follow the check boxes and radio buttons as they stand.
    void applyItemDependencies();
    void enableGroups(bool on);
    void enableExperimentalTruss(bool on);
    void enableExperimentalTrussChecks(bool on);
    void fillHandRingTypes();
    void fillTrussTypes();
    void fillSteelPipeTrussTypes();
    // The slab type code chosen in "ComboboxPlateType" (the first offered one without a choice).
    int32_t selectedSlabType() const;
    void updateTrussMarginLabel(bool on);

    // ---- event handlers ---------------------------------------------------------------------------
    bool onEditActivated(const CEGUI::EventArgs& args);
    bool onEditAccepted(const CEGUI::EventArgs& args);
    bool onComboAccepted(const CEGUI::EventArgs& args);
    bool onDropListShown(const CEGUI::EventArgs& args);
    bool onRadioSelected(const CEGUI::EventArgs& args);
    bool onToggleChanged(const CEGUI::EventArgs& args);
    bool onButtonClicked(const CEGUI::EventArgs& args);

    // ---- windows ----------------------------------------------------------------------------------
    // The first item window of that path (any group), or of that path in that group; null when none.
    CEGUI::Window* item(const std::string& path) const;
    CEGUI::Window* item(const std::string& group, const std::string& path) const;
    CEGUI::Window* groupWindow(const std::string& name) const;
    Widget_FoldWin* fold(int index) const { return index >= 0 && index < kFoldCount ? folds_[size_t(index)].get() : nullptr; }
    // The table row of an item window; null for other windows.
    const PlateSettingItem* rowOf(const CEGUI::Window* window) const;

    // ---- a refresh that would write nothing ---------------------------------------------------------
    // True when the panel, shown in phase 1, would write nothing if refreshed now: its windows are
    // as the last refresh followed by keepRefreshedState() left them (texts, shown, enabled and
    // chosen states, areas, child order, list entries, edit selections; no fill since), and what
    // that refresh read is unchanged (the ticked floors, their records and every value of them,
    // the slab types offered, the split lock, the ring and truss library names, the mould names of
    // the selected panels). Always false while a PlateSettingsAlwaysRefresh lives on this thread.
    bool showsCurrentSettings() const;
    // Takes note of what the panel shows and read, right after a refresh, for showsCurrentSettings.
    void keepRefreshedState();
    // Writes again the root's enabled state as the last fill left it: the host changes it after
    // each refresh, and a refresh that is left out would have written it first.
    void restoreRefreshedRootState();

    // A window of the panel in the order showsCurrentSettings walks them, with its kind (1 toggle,
    // 2 edit box, 4 list).
    struct WalkedWindow {
        const CEGUI::Window* window = nullptr;
        uint8_t kind = 0;
    };

    bool needsRefresh = true;
    // Set while a slab region is split by hand: the setting groups stay disabled through fills.
    bool manualSplitLock = false;
    std::vector<int32_t> slabTypeList{0, 1, 2};
    std::vector<CEGUI::Window*> tcHiddenWindows;

private:
    struct RadioGroup {
        const PlateSettingItem* row = nullptr;  // the first button's row
        std::vector<CEGUI::Window*> buttons;
    };
    void lookUpItems();
    void arrangeFolds(bool trussOrPk3, bool tc);
    void arrangeBySlabType(bool known, int32_t type);
    void fillMouldName();
    void fillEdgeBarDiameter(const std::vector<std::shared_ptr<plateSetting>>& records);
    void fillTrussCombos(const std::vector<std::shared_ptr<plateSetting>>& records);
    void fillHandRingCombo(const std::vector<std::shared_ptr<plateSetting>>& records);
    void applyValueRules(const std::vector<std::shared_ptr<plateSetting>>& records);
    bool isPhaseOne() const;
    // The event's window and its table row; no row while the panel writes its own widgets.
    const PlateSettingItem* eventRow(const CEGUI::EventArgs& args, CEGUI::Window*& window) const;
    bool isOn(const std::string& path) const;
    void setEnabled(const std::string& path, bool on);
    void layoutHost();
    // One setter to every edited record (applyToTargets), then the reselection or refresh the
    // item asks for.
    void applySetterOfRow(const PlateSettingItem& row, CEGUI::Window* source, double typed, bool flag,
                          const std::string& text, UndoBase*& group);
    void applyPrecast(bool precast);
    void applyMouldName(const std::string& text);
    void applyJointPreset(int32_t index);
    // "mCalgapSizeByRbRadius": the later-pour joints of every target region fitted to the bar
    // lap, as one undo step, with the count of the re-split and the ignored regions printed.
    void applyJointWidthsFromBarLap();

    std::array<std::unique_ptr<Widget_FoldWin>, kFoldCount> folds_;
    std::map<std::string, CEGUI::Window*> groups_;
    std::vector<CEGUI::Window*> itemWindows_;  // parallel to the table rows
    std::map<const CEGUI::Window*, size_t> rowOfWindow_;
    // Rows by path and by the last name of the path, in table order.
    std::multimap<std::string, size_t> rowsByName_;
    std::vector<RadioGroup> radioGroups_;
    // What the last refresh with keepRefreshedState() read and left shown (bytes), and the fill
    // count it followed; every fill counts, so colours written since break the match.
    std::string keptInputs_, keptWindows_;
    std::vector<WalkedWindow> keptWalk_;
    uint64_t fills_ = 0, keptFills_ = ~uint64_t(0);
    // The root's enabled state as the last fill wrote it (none while no fill wrote it).
    int8_t rootEnabledByFill_ = -1;
    std::string readInputs() const;
    // The bytes of what the windows show (see showsCurrentSettings); with `collect`, the windows
    // walked go into it, without, they are checked against keptWalk_ (false at a difference).
    bool windowState(std::string& out, std::vector<WalkedWindow>* collect) const;
};

// While one lives on this thread, showsCurrentSettings() is false: the model settings update
// refreshes the slab settings every time, the form the kept panel is compared against.
class PlateSettingsAlwaysRefresh {
public:
    PlateSettingsAlwaysRefresh();
    ~PlateSettingsAlwaysRefresh();
    PlateSettingsAlwaysRefresh(const PlateSettingsAlwaysRefresh&) = delete;
    PlateSettingsAlwaysRefresh& operator=(const PlateSettingsAlwaysRefresh&) = delete;
};

// The work phase of the graphics system (0 without one), and the window of a window event.
int currentWorkPhase();
CEGUI::Window* eventWindowOf(const CEGUI::EventArgs& args);

// Applies one setter to every record the panel edits: outside phase 1 a copy of each target
// region's settings in force takes the value and replaces them with undo, and the changed regions
// are regenerated and selected again; in phase 1 the project default and the ticked floors' own
// records take it in place (no undo record; the undo stack counts the change). A refusal prints
// the panel's refusal message and selects the source box's text again.
void applyToTargets(GUI_PlateSettings& panel, UndoBase*& group, CEGUI::Window* source,
                    const std::function<bool(plateSetting&)>& setter, const std::vector<std::shared_ptr<Plate>>& targets);

// The value common to all records through a getter: present when every record gives the first
// one's value (floats within the tolerance).
struct CommonFloat {
    bool allEqual = false;
    float value = 0;
};
CommonFloat commonValue(const std::vector<std::shared_ptr<plateSetting>>& records,
                        const std::function<float(const plateSetting&)>& getter, float tolerance);
struct CommonText {
    bool allEqual = false;
    std::string value;
};
CommonText commonText(const std::vector<std::shared_ptr<plateSetting>>& records,
                      const std::function<std::string(const plateSetting&)>& getter);

}  // namespace zel
