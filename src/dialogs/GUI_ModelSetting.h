// The side panel of work phase 1: the floors of the current building in a tree, the settings
// panels of the selected recognised members (slabs, beams, columns) below the speciality panel,
// and the button that turns the recognised members into the 3D model. Windows come from
// "ModelSetting.layout"; without a GUI the panel has no windows.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "ui/GUI_Base.h"
#include "ui/GUI_ChangingSelectionProperty.h"

namespace CEGUI {
class EventArgs;
class Window;
}  // namespace CEGUI

namespace zel {

class TreeView_Container;
class Widget_AutoScroll;

class GUI_ModelSetting : public GUI_Base, public GUI_ChangingSelectionProperty_Listener {
public:
    static constexpr const char* kLayout = "ModelSetting.layout";
    // Loads the layout when the GUI is up; hidden.
    GUI_ModelSetting();
    ~GUI_ModelSetting() override;

    void leaveMode() override;
    void onUndoChanged(UndoBase* record) override;
    void handleId(uint32_t id) override;
    void onModelChanged(void* argument) override;
    void onResized(uint32_t width, uint32_t height) override;
    // Shown only in work phase 1 (a show request in another phase hides the panel).
    void setVisible(bool show) override;
    bool onSelectionChanged(void* undoSlot) override;
    // Enables "BtnModel3D" again once the generation it started has finished.
    void update(double seconds) override;

    // One item per floor of the current building ("<storeys>F"), item 0 selected.
    void fillFloorTree();
    // Selects that floor alone (nothing for an index outside the floor list).
    void selectFloor(int index);
    // Re-hosts the embedded panels and shows those that fit the selection.
    void updateEmbeddedPanels();
    // "BtnModel3D": asks before overwriting members, refuses while conflicts are open, then
    // starts the model generation of the current building. False when it did not start.
    bool generateModel();

    bool onButtonClicked(const CEGUI::EventArgs& args);
    bool click(CEGUI::Window* window);
    TreeView_Container* floorTree() const { return tree_.get(); }
    CEGUI::Window* findWindow(const char* name) const;

    // What the selection showed at the last update: the slab, beam and column panels.
    bool showsSlabs = false, showsBeams = false, showsColumns = false;

private:
    void onTreeSelectionChanged();
    void refreshSlabPanel();
    bool active() const;

    CEGUI::Window* frame_ = nullptr;
    bool generationRunning_ = false;
    // The panel's own frames and their places below the speciality panel at the top.
    std::vector<std::pair<CEGUI::Window*, float>> ownFrames_;
    std::unique_ptr<Widget_AutoScroll> scroll_;
    std::unique_ptr<TreeView_Container> tree_;
};

}  // namespace zel
