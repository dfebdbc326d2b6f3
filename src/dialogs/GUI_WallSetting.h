// The wall settings panel: ten fold windows of "wallsetting.layout" showing the main setting of the
// selected prefabricated walls and the settings records of their parts, each value coloured by
// where it comes from (blue: applies to the selection, black: only from owner walls of selected
// parts, red dash: the selection differs, grey: means nothing here). Every number box and the
// mould name edit the reached records through the fields' bounded setters, one undo step an edit.
// Application thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "dialogs/WallSettingAccess.h"
#include "ui/GUI_AttachAbleFoldWin.h"

namespace CEGUI {
class EventArgs;
class Window;
}  // namespace CEGUI

namespace zel {

struct WallSettingWindow;

// What one refresh reads: the selection, its walls and parts, and their record references.
struct WallRefreshInput {
    const SelectedObjects& selection;
    const WallSet& walls;
    const WallPartSet& parts;
    const std::vector<WallSettingRefs>& refs;
    const std::vector<subwall_beam*>& beams;  // the coupling beams reached, for computed values
};
using WallDisplay = std::function<void(const WallRefreshInput&)>;

class GUI_WallSetting : public GUI_AttachAbleFoldWin {
public:
    static constexpr const char* kLayout = "wallsetting.layout";
    static constexpr int kFoldCount = 10;
    static constexpr const char* kRefusedMessage = "输入的数据有误，请重新输入......";

    // Builds the panel from the layout, unattached and hidden; nothing without a GUI. A layout
    // that lacks a window of the table, or has it of another kind, throws std::runtime_error
    // naming the layout and the window.
    GUI_WallSetting();
    ~GUI_WallSetting() override;

    // Shows the records the main window's selection reaches (refreshFrom). Writes no record.
    void refresh() override;
    void refreshFrom(const SelectedObjects& selection);
    bool onSelectionChanged(void* undoSlot) override;

    // ---- windows ----------------------------------------------------------------------------------
    // The window of that name in the content window (sub-frames included); null when the panel
    // has no GUI or no such window.
    CEGUI::Window* widget(std::string_view content, std::string_view name) const;
    CEGUI::Window* content(std::string_view name) const;
    // The table row of a bound window; null for windows of no row.
    const WallSettingWindow* rowOf(const CEGUI::Window* window) const;

    // The window lists that the kind arrangement shows or hides together.
    std::vector<CEGUI::Window*> nonTrussWindows, cavityOnlyWindows, nonShearWallWindows, shearWallOnlyWindows,
        nonBearingOnlyWindows;

    // ---- binders ----------------------------------------------------------------------------------
    CEGUI::Window* bindNumberBox(CEGUI::Window* parent, std::string_view name, int32_t tabGroup);
    CEGUI::Window* bindRadioButton(CEGUI::Window* parent, std::string_view name);
    CEGUI::Window* bindCheckBox(CEGUI::Window* parent, std::string_view name);
    CEGUI::Window* bindComboBox(CEGUI::Window* parent, std::string_view name, const std::vector<std::string>& texts);

    // ---- handlers ---------------------------------------------------------------------------------
    bool onButtonClicked(const CEGUI::EventArgs& args);
    bool onDropListDisplayed(const CEGUI::EventArgs& args);
    bool onTipsRulesActivated(const CEGUI::EventArgs& args);
    bool onTipsRulesLeft(const CEGUI::EventArgs& args);
    bool onTipsRulesEntered(const CEGUI::EventArgs& args);
    // Text accepted or box left: the committed text goes to the box's field on every reached
    // wall or part (an unchanged text does nothing); a refusal says so on the console and keeps
    // the box active with its text selected.
    bool onEditCommitted(const CEGUI::EventArgs& args);
    // The radio-button, check-box and list edits: the control's new state goes to its field on
    // every reached wall or part in one undo step, then the panel shows the stored values again
    // (a refused value thus reappears). A radio button turning off does nothing. The
    // plain/prefabricated pair converts the selected walls instead and selects the new models.
    bool onRadioSelected(const CEGUI::EventArgs& args);
    bool onCheckToggled(const CEGUI::EventArgs& args);
    bool onListAccepted(const CEGUI::EventArgs& args);

    // The truss-composite arrangement (wall kind 3) of the truss-dependent widgets.
    void setTrussWallMode(bool truss);
    // The bar-end codes shown by the radio groups and anchor boxes of the coupling beam (false)
    // or of the bars below the window (true): top right, top left, bottom right, bottom left.
    std::array<int32_t, 4> barEndCodes(bool extraBeam) const;
    static int endCodeToRadioIndex(int32_t code);

    // The five help lines of the parminfo button, joined by line feeds.
    static std::string helpText();

    // True for the windows the refresh fills.
    bool hasDisplay(const CEGUI::Window* window) const;

    // The twenty content windows in table order.
    const std::vector<CEGUI::Window*>& contentWindows() const { return contents_; }

private:
    void applyRadioChoice(const WallSettingWindow& row);
    void applyCheckChoice(const WallSettingWindow& row, bool on, const SelectedObjects& selection);
    void applyListChoice(const WallSettingWindow& row, int32_t index, const std::string& text,
                         const SelectedObjects& selection);
    // Converts the main window's selection (toPrefab) or its prefabricated walls into the other
    // kind, replaces the selection by the new models in the same undo step and reports the
    // walls it could not convert.
    void convertSelectedWalls(bool toPrefab);

    // The refresh's last steps: switches govern the controls that depend on them, then the
    // containers, labels and input rules follow the selected wall kind.
    void applyDependentRules(const std::vector<WallSettingRefs>& refs);
    void arrangeForWallKind(const SelectedObjects& selection, const std::vector<WallSettingRefs>& refs);

    void bindAll();
    void bindDisplays();
    void bindSpecialDisplays();
    CEGUI::Window* require(std::string_view content, std::string_view name) const;
    bool isTipsRulesLabel(const CEGUI::Window* window) const;

    std::vector<CEGUI::Window*> contents_;
    std::unordered_map<std::string, CEGUI::Window*> widgets_;  // "content/name"
    std::unordered_map<const CEGUI::Window*, const WallSettingWindow*> rows_;
    std::vector<WallDisplay> displays_;
    std::unordered_set<const CEGUI::Window*> shown_;
    bool built_ = false;
};

}  // namespace zel
