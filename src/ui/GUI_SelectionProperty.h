// The right-hand panel of work phases 2 and 4 (in phase 1 the speciality strip alone): the
// speciality strip at the top and under it a
// scrolling column of the panels that edit the selection (slab settings and splitting, member
// settings, bar editing, plane design). Rebuilt whenever the selection, the undo stack, the
// model, the display state or its size changes; the windows come from
// "SelectionProperty.layout".
#pragma once

#include <memory>
#include <vector>

#include "ui/GUI_Base.h"
#include "ui/GUI_ChangingSelectionProperty.h"

namespace zel {

class BaseObject;
class GUI_PlateSplit;
class GUI_RebarEdit;
class GUI_RebarInfo;
struct SelectionSet;
class Widget_AutoScroll;

// What the panel reads off the selection before it chooses its panels.
struct SelectionPanelFlags {
    bool allSlabs = false;
    bool allBeams = false;
    bool allColumns = false;
    bool allStairs = false;
    bool allWalls = false;
    bool allPrefabricated = true;
    bool allSlabType2 = false;
    bool singlePanel = false;
    bool isolatedBarGroup = false;
    bool bottomBars = false;
    bool barsChosen = false;
    bool barInfo = false;

    // isolation: the main window's isolation stack, the isolated group last.
    static SelectionPanelFlags of(const SelectionSet& selection,
                                  const std::vector<std::vector<std::shared_ptr<BaseObject>>>& isolation);
};

class GUI_SelectionProperty : public GUI_Base, public GUI_ChangingSelectionProperty_Listener {
public:
    static constexpr const char* kLayout = "SelectionProperty.layout";
    // Builds the panel hidden, with its own slab split and bar panels in the column.
    GUI_SelectionProperty();
    ~GUI_SelectionProperty() override;

    void setVisible(bool show) override;
    void leaveMode() override;
    void onUndoChanged(UndoBase* record) override;
    void handleId(uint32_t id) override;
    void onModelChanged(void* argument) override;
    void onResized(uint32_t width, uint32_t height) override;
    bool onSelectionChanged(void* undoSlot) override;
    bool onDisplayStateChanged() override;
    // The rebuild: shows the panels that fit the selection (while shown in phase 2 or 4; in
    // phase 1 only the strip).
    void refresh() override;

    GUI_PlateSplit* plateSplit() const { return plateSplit_.get(); }
    GUI_RebarEdit* rebarEdit() const { return rebarEdit_.get(); }
    GUI_RebarInfo* rebarInfo() const { return rebarInfo_.get(); }
    Widget_AutoScroll* column() const { return column_.get(); }
    // A member panel (the slab, beam, column, stair or wall settings) built after the rebuild of
    // phase 2 first placed the member panels: it joins the column hidden and disabled, as that
    // rebuild leaves each member panel it does not show. Before that rebuild, nothing happens.
    void placeMemberPanel(GUI_Base* panel);

private:
    bool activePhase() const;
    // Moves a panel into the scroll column (once) with this panel as owner.
    void intoColumn(GUI_Base* panel);

    std::unique_ptr<Widget_AutoScroll> column_;
    std::unique_ptr<GUI_PlateSplit> plateSplit_;
    std::unique_ptr<GUI_RebarEdit> rebarEdit_;
    std::unique_ptr<GUI_RebarInfo> rebarInfo_;
    // The rebuild of phase 2 has placed the member panels.
    bool memberPanelsPlaced_ = false;
};

}  // namespace zel
