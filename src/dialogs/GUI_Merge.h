// The project merge dialog ("merge.layout"): opens a second project beside the current model,
// lets the user choose per current floor the floor of the other project merged into it and the
// kinds taken over, takes two base points picked in the view (one in the imported model, one in
// the current one) and hands the chosen floors over, displaced so that the points meet in plan.
// The merge cannot be undone: opening a project for it clears the undo history.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "building/ProjectMerge.h"
#include "ui/GUI_Base.h"
#include "vorn/core/Vector3.h"

namespace CEGUI {
class EventArgs;
class Window;
}  // namespace CEGUI

namespace zel {

class BaseObject;
struct BuildingRecord;
class Widget_AutoScroll;

class GUI_Merge : public GUI_Base {
public:
    static constexpr const char* kLayout = "merge.layout";
    static constexpr const char* kNotChosen = "未选择";
    // Makes the hidden dialog from its layout when the GUI is up (no windows without it).
    GUI_Merge();
    ~GUI_Merge() override;

    // Rebuilds the floor rows from the current building and the loaded source.
    void refresh() override;
    // Per frame: the rubber line to the cursor while base point 2 is awaited, and the two
    // countdowns (preparation after a loading, the open step after a click).
    void update(double seconds) override;
    // Hiding with a loaded project asks before the project is dropped; No keeps the dialog.
    void setVisible(bool show) override;
    // The base points; false while the dialog is hidden.
    bool pickPoint(const VORN::Vector3& point) override;

    // Lays the loaded project out beside the current model (once per loading) and starts the
    // picking of base point 1.
    void prepareAlignment();
    // Checks the choice, then hands the chosen floors over, drops the source building and hides
    // the dialog; a refused choice prints its reason and changes nothing.
    void executeMerge();
    // The open step of "mOpenFile": work phase, file choice, the undo question, then the undo
    // history is cleared and the file loaded into building record 1.
    void openStep();

    // Row texts: "<storeys>F  ( 标高 <top elevation> 米 )".
    static std::string floorRowText(const BaseObject& floor);
    // Entry j: the source floor chosen for target floor j (the source's floor count for none).
    std::vector<int> floorChoice() const;
    void setFloorChoice(int row, int sourceFloor);
    MergeKinds chosenKinds() const;
    void setChosenKinds(const MergeKinds& kinds);
    int rowCount() const { return int(rows_.size()); }
    // The texts of a row's label and combobox, and whether the row is shown (for the tests).
    std::string rowLabel(int row) const;
    std::string rowComboText(int row) const;
    bool rowShown(int row) const;
    bool openEnabled() const;
    bool mergeEnabled() const;

    bool onButton(const CEGUI::EventArgs& args);

    // The merge state. The dialog shares the loaded project's record, so nothing that takes the
    // record off the object manager's list (the "merge" command's fold, a failed loading) frees
    // it under the dialog; the current building is only watched. A record the manager no longer
    // lists is dropped at the dialog's next step (sourceStillListed).
    std::shared_ptr<BuildingRecord> sourceBuilding;
    std::weak_ptr<BuildingRecord> targetBuilding;
    int alignmentStep = 0;
    VORN::Vector3 basePoint1{0, 0, 0};
    VORN::Vector3 basePoint2{0, 0, 0};
    VORN::Vector3 shift{0, 0, 0};
    bool shiftPending = true;
    int framesToPreparation = 0;
    int framesToOpening = 0;

    // False, after dropping the record and the merge state, when the object manager no longer
    // lists the loaded project's record; true while it does or when none is loaded.
    bool sourceStillListed();

    // Loads a project file into building record 1 (the graphics system's merge-mode loading);
    // the tests put their own loading here.
    std::function<bool(const std::string& path)> loadMergeProject;

private:
    struct Row {
        CEGUI::Window* frame = nullptr;
        CEGUI::Window* label = nullptr;
        CEGUI::Window* combo = nullptr;
        // Without windows: what the row shows and chooses.
        std::string labelText;
        std::string comboText;
        int chosen = 0;
        bool shown = false;
    };
    void addRow();
    void fillCombo(Row& row, int sourceFloors);
    void prepareCombo(CEGUI::Window* combo);
    void resetMergeState();
    void dropPreviews();
    void resetMainInteraction(bool pointPicking);

    std::vector<Row> rows_;
    std::unique_ptr<Widget_AutoScroll> scroll_;
    CEGUI::Window* floorFrame_ = nullptr;
    CEGUI::Window* checks_[7] = {};
    CEGUI::Window* openButton_ = nullptr;
    CEGUI::Window* pickAgainButton_ = nullptr;
    CEGUI::Window* mergeButton_ = nullptr;
    MergeKinds kinds_;
    bool openEnabled_ = true;
    bool mergeEnabled_ = false;
    // The open step cleared the undo history (the user agreed) since the dialog was shown. Until
    // then the records made while it is shown come from edits beside it: hiding it keeps them.
    bool historyClearedWhileShown_ = false;
};

}  // namespace zel
