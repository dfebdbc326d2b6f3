// The bar attribute manager "钢筋属性管理器": the end kinds and the diameter of the selected bars
// (whole bar groups, or single bars picked in the view), with their total length and weight, and
// their change as one undo step. Application thread only.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/GUI_Base.h"

namespace zel {

class RebarData;
class Widget_FoldWin;

class GUI_RebarAttributeInfo : public GUI_Base {
public:
    static constexpr const char* kLayout = "RebarAttribute.layout";
    static constexpr const char* kTitle = "钢筋属性管理器";
    static constexpr const char* kFoldTitle = "钢筋端头属性";

    struct EndKind {
        int32_t code = 0;
        std::string caption;
    };
    using BarMap = std::map<std::shared_ptr<RebarData>, std::vector<int>>;

    GUI_RebarAttributeInfo();
    ~GUI_RebarAttributeInfo() override;

    // Showing fills the bar map from the selection and the windows from it.
    void setVisible(bool show) override;

    // One set of end-kind rows in a frame: its "Example" radio button taken out as the template, a
    // caption label when the caption is not empty, one radio button per kind named by its row
    // followed by "ExtendType", stacked 10 px apart; the frame gets the height, the template is
    // destroyed and row 0 is selected. Nothing without the frame or the template.
    static void buildEndRows(CEGUI::Window* frame, const std::string& caption, const std::vector<EndKind>& kinds,
                             std::vector<CEGUI::Window*>& radios, bool& updatingFlag);
    // The fold window "钢筋端头属性" holding the frames in order becomes the dialog's root, 245 px
    // wide; the dialog takes its size and is hidden.
    static std::unique_ptr<Widget_FoldWin> makeEndFoldRoot(GUI_Base& dialog, const std::vector<CEGUI::Window*>& frames);
    // Undocks the dialog and destroys the fold window's root with its frames.
    static void destroyEndFoldRoot(GUI_Base& dialog, std::unique_ptr<Widget_FoldWin>& fold);
    // The row of an end type: the row whose code is its low byte; a cut mode (0x100, 0x200) row 1;
    // a code in no row row 0.
    int32_t rowOfEndType(int32_t type) const;
    // The radius of one shape line: its own, else the bar's; 0 past the last line.
    static float lineRadius(const RebarData& bar, int lineIndex);

    // The bars of the selected groups with all their lines, then the picked bars with their picked
    // lines (replacing their group's entry).
    BarMap collectSelectedBars() const;
    // Keeps the map as shownBars and fills the windows from it. Showing the map already shown
    // keeps shownBars as it is (no copy of its entries); another map is copied into it.
    void showBars(const BarMap& bars);
    void showBars(BarMap&& bars);
    // Fills the windows from shownBars.
    void fillFromShownBars();
    bool onApply(const CEGUI::EventArgs& args);
    // The apply itself: the chosen end kinds and the typed diameter into every shown bar, recorded
    // as one undo step; then the dialog refills itself.
    void applyChanges();

    std::vector<EndKind> endKinds;
    std::vector<CEGUI::Window*> startRadios, endRadios;
    CEGUI::Window* radiusBox = nullptr;
    CEGUI::Window* sumLengthBox = nullptr;
    CEGUI::Window* sumWeightBox = nullptr;
    CEGUI::Window* applyButton = nullptr;
    BarMap shownBars;

private:
    std::unique_ptr<Widget_FoldWin> fold_;
    std::vector<CEGUI::Window*> frames_;
};

// The undoable state of bars whose radii and end kinds an edit changes: one ModifyUndo2 over all
// of them, pushed as its own step or added to the group.
void recordBarAttributeUndo(const std::vector<std::shared_ptr<RebarData>>& bars, class UndoBase*& group);

}  // namespace zel
