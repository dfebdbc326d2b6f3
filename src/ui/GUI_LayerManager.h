// The layer manager "图层管理器": one check box per display layer, grouped under four category
// rows (slabs, beams, columns, walls) and a row for the reference drawing. It shows and edits the
// visibility mask of the current viewport, in which bit (index - 1) lets objects of layer index
// be drawn. Layer 29 (bit 28) is never switched on. Windows from "LayerManager.layout".
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/GUI_Base.h"

namespace CEGUI {
class EventArgs;
class Window;
}  // namespace CEGUI

namespace zel {

class Widget_AutoScroll;

class GUI_LayerManager : public GUI_Base {
public:
    static constexpr const char* kLayout = "LayerManager.layout";
    // Every layer but 29.
    static constexpr uint32_t kAllLayers = 0xEFFFFFFFu;

    // A row: its layer index (0 for a category row) and its text.
    struct LayerRow {
        int32_t layer;
        const char* text;
    };
    static const std::array<LayerRow, 24> kRows;
    // The groups of the four category rows: the category row and the layers it switches.
    static std::vector<int32_t> groupLayers(size_t categoryRow);

    // Builds the panel hidden (no windows without the GUI).
    GUI_LayerManager();
    ~GUI_LayerManager() override;
    // Shown: the rows are rebuilt from the current viewport.
    void setVisible(bool show) override;
    // Rebuilds the rows from the viewport's mask.
    void refresh() override;

    bool onLayerToggled(const CEGUI::EventArgs& args);
    bool onSelectAllToggled(const CEGUI::EventArgs& args);
    bool onRefreshClicked(const CEGUI::EventArgs& args);

    // The mask of the current viewport and where a new one goes (the current viewport's render
    // package and its engine viewports, then a redraw); replaceable for the tests.
    std::function<uint32_t()> readMask;
    std::function<void(uint32_t)> writeMask;

    struct RowWindows {
        CEGUI::Window* background = nullptr;
        CEGUI::Window* checkBox = nullptr;
        CEGUI::Window* label = nullptr;
    };
    const std::vector<RowWindows>& rowWindows() const { return rows_; }
    CEGUI::Window* totalLabel() const { return total_; }
    CEGUI::Window* selectAllBox() const { return selectAll_; }

private:
    void storeMask(uint32_t mask);

    CEGUI::Window* total_ = nullptr;
    CEGUI::Window* selectAll_ = nullptr;
    CEGUI::Window* refresh_ = nullptr;
    std::unique_ptr<Widget_AutoScroll> scroll_;
    std::vector<RowWindows> rows_;
};

}  // namespace zel
