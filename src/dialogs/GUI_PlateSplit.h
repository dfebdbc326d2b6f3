// The "板分割" tab of the selection property panel: re-splits the selected slab regions into
// panels, evenly or by preset widths, along their long or short side. One region is split with
// undo; several are split on worker tasks (one a region) after a confirmation, which empties the
// undo history. Application thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/GUI_Base.h"

namespace CEGUI {
class EventArgs;
}

namespace zel {

class Plate;
class Widget_FoldWin;

class GUI_PlateSplit : public GUI_Base {
public:
    static constexpr const char* kLayout = "SelectionProperty.layout";
    static constexpr const char* kChooseSideText = "请先选择切长边还是切短边！";
    static constexpr const char* kBadWidthsText = "填入值非法";
    static constexpr const char* kConfirmText = "当前操作无法撤回，是否继续";

    // Takes its windows from the layout into a fold section (nothing without a GUI); hidden.
    GUI_PlateSplit();
    ~GUI_PlateSplit() override;

    void leaveMode() override;
    bool onSelectionChanged(void* undoSlot) override;

    // The side buttons from the selection: one object, or regions that all divide their long
    // side, choose "RadiobuttonMulti0"; regions that all divide their short side the other one;
    // anything else leaves the side undetermined.
    void refreshFromSelection();
    bool onSplitTypeChanged(const CEGUI::EventArgs& args);
    bool onAverageCountEdited(const CEGUI::EventArgs& args);
    bool onSideChanged(const CEGUI::EventArgs& args);
    bool onSplitButton(const CEGUI::EventArgs& args);
    // The preset widths in metres, ascending, without the empty and zero boxes.
    std::vector<float> presetWidths() const;

    CEGUI::Window* window(const std::string& name) const;
    Widget_FoldWin* fold() const { return fold_.get(); }

    bool manualSplitActive = false;
    bool splitAlongLongSide = true;
    bool splitSideUndetermined = false;
    int32_t averageCount = 1;
    std::weak_ptr<Plate> rememberedRegion;
    // Set while a batch split of several regions runs on the workers.
    bool batchRunning = false;

private:
    void splitOne(const std::shared_ptr<Plate>& region, bool evenly);
    void splitMany(bool evenly);

    std::unique_ptr<Widget_FoldWin> fold_;
    CEGUI::Window* content_ = nullptr;
    CEGUI::Window* subWin1_ = nullptr;
    CEGUI::Window* subWin2_ = nullptr;
};

}  // namespace zel
