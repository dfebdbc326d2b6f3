// The "板分割" tab of the selection property panel: re-splits the selected slab regions into
// panels, evenly or by preset widths, along their long or short side. One region is split with
// undo; several are split on worker tasks (one a region) after a confirmation, which empties the
// undo history. With one region selected, "ButtonManualSplit" starts and finishes the manual
// split, in which the seam centre lines are clicked in the 3D view (recorded into the undo
// stack's second list) and ESC leaves without applying. Application thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ui/GUI_Base.h"

namespace CEGUI {
class EventArgs;
}

namespace zel {

class BaseObject;
class Plate;
class Widget_FoldWin;

class GUI_PlateSplit : public GUI_Base {
public:
    static constexpr const char* kLayout = "SelectionProperty.layout";
    static constexpr const char* kChooseSideText = "请先选择切长边还是切短边！";
    static constexpr const char* kBadWidthsText = "填入值非法";
    static constexpr const char* kConfirmText = "当前操作无法撤回，是否继续";
    static constexpr const char* kManualStartText =
        "开始手动切分，只需输入缝中心线，缝宽自动设置为板设置的最小缝宽，ESC或右键退出";
    static constexpr const char* kManualFinishText = "退出手动切分状态";
    static constexpr const char* kManualLeftText = "已退出板切分";
    static constexpr const char* kTooNarrowText = "不能切分宽度 太小 的板!";
    static constexpr const char* kTooWideText = "不能切分宽度 太大 的板!";

    // Takes its windows from the layout into a fold section (nothing without a GUI); hidden.
    GUI_PlateSplit();
    ~GUI_PlateSplit() override;

    // Leaves a manual split without applying once the main window has left its seam mode (ESC,
    // right click) or the region is gone; hiding the tab alone keeps the mode.
    void leaveMode() override;
    bool onSelectionChanged(void* undoSlot) override;
    void reset() override;
    void releaseModelReferences() override;

    // ---- manual split -------------------------------------------------------------------------
    // Starts the seam mode on the region (nothing when it or its floor is gone).
    void startManualSplit(const std::shared_ptr<Plate>& region);
    // Lays the region out with the clicked seams; a layout with a panel too narrow or too wide
    // is refused with a console line and the mode stays on. Returns the region's status.
    int32_t finishManualSplit();
    // Leaves the mode without applying: the seams are dropped and the undo stack, the main
    // window's mode, the ghosted floor and the slab settings groups are restored, also when the
    // region is gone.
    void leaveManualSplit();
    // Run every frame: a mode whose region is gone or removed, whose selection was lost, or that
    // outlived the main window's seam mode or work phase 2 is left.
    void checkManualSplit();
    // The side buttons from the selection: one object, or regions that all divide their long
    // side, choose "RadiobuttonMulti0"; regions that all divide their short side the other one;
    // anything else leaves the side undetermined.
    void refreshFromSelection();
    bool onSplitTypeChanged(const CEGUI::EventArgs& args);
    // The tab's height to the rows of the chosen split kind.
    void fitToSplitKind();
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

    void restoreAfterManualSplit();

    // What the manual split changed, put back when it ends.
    std::vector<std::weak_ptr<BaseObject>> ghosted_;
    std::vector<std::weak_ptr<BaseObject>> hiddenPanels_;
    std::unique_ptr<Widget_FoldWin> fold_;
    CEGUI::Window* content_ = nullptr;
    CEGUI::Window* subWin1_ = nullptr;
    CEGUI::Window* subWin2_ = nullptr;
};

}  // namespace zel
