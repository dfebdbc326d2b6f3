// The sheet-layout editor of precast slab panel drawings: the formwork and reinforcement plans
// with their two sections, the location plan, the bottom-panel table, the axonometric and the
// water/electric views. Besides what the kind's table gives, it reads two sizes that help choose
// a layout: the range of panel sizes on the shown floor (in the kind panel) and the largest panel
// the current layout's plan view holds (inside the plan view's frame).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "dialogs/GUI_LayoutFromTable.h"

namespace zel {

class BaseObject;

class GUI_LayoutSubPlate : public GUI_LayoutFromTable {
public:
    static constexpr int kMemberKind = 0;
    static constexpr const char* kLargestPanelCaption = "本布局适合的最大板尺寸为：\r\n（包含钢筋）";

    int getMemberKind() const override { return kMemberKind; }
    // The largest-panel caption in view 0's frame, then the table's labels.
    void labelViewFrames() override;
    // The switches onto the checkboxes and frames, then the panel size range of the shown floor.
    void refreshOptions() override;
    // View 0: the largest panel of the layout into largestPanelLabel.
    void decorateViewFrame(LayoutRow& row, LayoutSet_Base& set, int view, float relWidth, float relHeight, float relX,
                           float relY) override;

    // The x and z extents (metres) of every panel of every slab region of a floor, each panel's
    // own box merged with its two bottom-bar groups; removed regions and panels are left out.
    static std::vector<std::pair<float, float>> panelExtents(const BaseObject& floor);
    // The size range text of the current building's shown floor; none without such a floor.
    static bool shownFloorRange(std::string& text);

    // Inside the frame of view 0.
    CEGUI::Window* largestPanelLabel = nullptr;
};

}  // namespace zel
