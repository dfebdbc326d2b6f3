// The editor of the drawing contents sheet and of the drawings' numbering: the row count, first
// drawing number, first serial number and prefix, common to the building or per floor; the
// template drawing of the contents sheet with its five column rectangles dragged on an overlay
// over the 3D view; and layout project files ("*.layout") saved and read. The layout manager
// dialog owns it beside the five sheet-layout editors.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/GUI_Base.h"
#include "ui/GUI_ChangingSelectionProperty.h"

namespace CEGUI {
class EventArgs;
class Window;
}  // namespace CEGUI

namespace zel {

class LayoutSet_Contents;
class StrReferenceGraph;
class UndoBase;
class Widget_AutoScroll;
class Widget_ResizeRect;

class GUI_ContentsEdit : public GUI_Base, public GUI_ChangingSelectionProperty_Container {
public:
    static constexpr const char* kLayout = "LayoutEdit.layout";
    // The interaction mode word the editor puts the main window in while shown.
    static constexpr uint32_t kInteractionMode = 512;
    // Filters of the layout project dialogs (description and pattern, each ended by a zero byte).
    static const std::string kSaveFilter;
    static const std::string kOpenFilter;

    // What the editor asks of the desktop; the constructor fills them with the real dialogs and
    // tests replace them.
    struct Entries {
        // A file dialog; false when cancelled.
        std::function<bool(const std::string& filter, std::string& path, bool save)> chooseFile;
        // The overwrite question; true for OK.
        std::function<bool(const std::string& text, const std::string& title)> askOkCancel;
        // The folder of the open project file (empty without one).
        std::function<std::string()> projectPath;
        // The main window's interaction: entered while the editor is shown.
        std::function<void()> beginInteraction;
        // Zooms the current view onto a box of the drawing and shows the view overlay; the
        // overlay's world rectangle (left, top, right, bottom; x and z) or false without a view.
        std::function<bool(const StrReferenceGraph&, std::array<float, 4>& view)> showDrawing;
        // Gives back the view the layout manager saved when the editors were opened.
        std::function<void()> restoreView;
    };

    // One per-floor row: the row window and its four boxes (row count, first drawing number, first
    // serial number, prefix).
    struct FloorRow {
        CEGUI::Window* row = nullptr;
        std::array<CEGUI::Window*, 4> boxes{};
    };

    GUI_ContentsEdit();
    ~GUI_ContentsEdit() override;

    // ---- GUI_Base ---------------------------------------------------------------------------------
    void onUndoChanged(UndoBase* record) override;
    void setVisible(bool show) override;

    // ---- numbering --------------------------------------------------------------------------------
    void showCommonNumbering();
    void showFloorNumbering();
    // One row per floor of the current building (the layout's row first); a building without
    // floors leaves the rows as they are.
    void buildFloorRows();
    // The windows from the manager's numbering and the contents set (after a new set or a file).
    void fillFromSettings();
    // The common boxes from the manager.
    void fillCommonBoxes();

    // ---- template and columns ---------------------------------------------------------------------
    // reload: the stored template is found again; otherwise the user picks a drawing.
    void loadTemplate(bool reload);
    // The path display and the five rectangles from the contents set.
    void refreshColumns();
    // After a layout file was read: the rectangles from the set's anchors, then placed.
    void rebuildColumnsFromAnchors();

    // ---- layout projects --------------------------------------------------------------------------
    void saveContentsFile();
    void loadContentsFile();

    // ---- event handlers ---------------------------------------------------------------------------
    bool onButtonClicked(const CEGUI::EventArgs& args);
    bool onCheckboxToggled(const CEGUI::EventArgs& args);
    bool onValueChanged(const CEGUI::EventArgs& args);
    bool onOverlayCursorMove(const CEGUI::EventArgs& args);
    // Writes a moved column back (one undo step); never consumes the event.
    bool onOverlayReleased(const CEGUI::EventArgs& args);

    // ---- state ------------------------------------------------------------------------------------
    Entries entries;
    std::shared_ptr<LayoutSet_Contents> contents;
    bool templateLoaded = false;
    std::string layoutFilePath;

    // Windows of "ContentEdit" and of the numbering panels.
    CEGUI::Window* slideLayer = nullptr;
    std::array<CEGUI::Window*, 4> columnSwitches{};  // "CheckboxMulti" .. "CheckboxMulti4"
    CEGUI::Window* labelFileName = nullptr;
    CEGUI::Window* pathBox = nullptr;
    CEGUI::Window* commonPanel = nullptr;   // "TitleCountLayer"
    CEGUI::Window* commonCheckbox = nullptr;
    std::array<CEGUI::Window*, 4> commonBoxes{};  // "Editbox", "Editbox3", "Editbox2", "Editbox32"
    CEGUI::Window* labelTips = nullptr;
    CEGUI::Window* floorPanel = nullptr;  // "NumberLayered"
    CEGUI::Window* floorCheckbox = nullptr;
    std::unique_ptr<Widget_AutoScroll> mainList;
    std::unique_ptr<Widget_AutoScroll> floorList;
    std::vector<FloorRow> floorRows;

    // The overlay over the 3D view (the owner puts it into its sheet host; shown and hidden with
    // the editor), the template's outline on it and the five column rectangles.
    CEGUI::Window* contentsOverlay = nullptr;
    CEGUI::Window* templateOutline = nullptr;
    std::array<std::unique_ptr<Widget_ResizeRect>, 5> columnFrames;
    CEGUI::Window* rowCountLabel = nullptr;

private:
    void buildOverlay();
    void placeColumnFrame(int column);
    // The frame's place now differs from where the contents set puts it.
    bool columnFrameMoved(int column) const;
    void setCommonBoxText(size_t box, const std::string& text);
    std::vector<CEGUI::Window*> loadedTops_;
};

}  // namespace zel
