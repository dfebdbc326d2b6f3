// The bar end pick-and-edit dialog "钢筋属性管理器": an end kind and two lengths chosen once, then
// every bar of a slab panel the user clicks gets them as the extra property of its end nearer to
// the click and is laid out again, one undo step per click. Application thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/GUI_Base.h"

namespace CEGUI {
class Window;
}

namespace VORN {
class Ray;
}

namespace zel {

class RebarData;
class Widget_FoldWin;

class GUI_RebarAttribute : public GUI_Base {
public:
    static constexpr const char* kLayout = "RebarAttribute.layout";
    static constexpr const char* kTitle = "钢筋属性管理器";
    static constexpr const char* kPickPrompt = "请设置好属性后点击要编辑的钢筋";

    // Loads the layout (nothing without a GUI) and stays hidden.
    GUI_RebarAttribute();
    ~GUI_RebarAttribute() override;

    // A row of the panel: its window and its end type code (the selection property panel enables
    // the rows by the isolated bar group; the general row is "ExtendLength").
    struct Row {
        CEGUI::Window* window = nullptr;
        uint32_t flags = 0;
        std::string caption;
    };
    std::vector<Row> rows;
    CEGUI::Window* generalRow = nullptr;
    CEGUI::Window* extendLengthBox = nullptr;
    CEGUI::Window* endLengthBox = nullptr;

    // Showing clears the selection (its own undo step) and asks for clicks.
    void setVisible(bool show) override;
    // In work phase 2 while shown: every picked bar is edited, then the selection is cleared, all in
    // one undo step.
    bool onSelectionChanged(void* undoSlot) override;

    // One picked bar with the current pointer's ray; nothing outside the viewport.
    void applyToPickedBar(const std::shared_ptr<RebarData>& bar, UndoBase*& group);
    // The same with a given ray: nothing unless the bar has lines and belongs to a bar group of a
    // live slab panel. True when the bar was edited.
    bool applyToPickedBarWithRay(const std::shared_ptr<RebarData>& bar, const VORN::Ray& ray, UndoBase*& group);
    // The extra end property the boxes and the chosen row give.
    struct EndChoice {
        int32_t type = 1;
        float extension = 0;
        float endLength = 0;
    };
    EndChoice currentChoice() const;

    bool onLengthEdited(const CEGUI::EventArgs& args);
    bool onKindSelected(const CEGUI::EventArgs& args);
    void rewriteLengthBox(CEGUI::Window* box);

private:
    std::unique_ptr<Widget_FoldWin> fold_;
};

}  // namespace zel
