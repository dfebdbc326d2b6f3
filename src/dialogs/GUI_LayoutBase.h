// The base of the sheet-layout editors, one per member kind. The left side lists the kind's
// layout sets (one row each) with the commands on layouts as a whole: choose, add from a frame
// drawing, rename, rescale, delete, import and save layout projects. The right side is the sheet:
// a red paper image laid over the frame drawing in the 3D view, with one blue view frame per view
// of the kind's detail drawing and four green text frames of the title block; dragging a frame
// writes its rectangle back into the layout set as one undo step. While an editor is shown the
// undo stack's second list is active, so its edits are undone only inside it.
//
// A derived editor supplies its kind, its view count and the kind's links, labels and options
// (the pure operations below); the owner calls initialise() once after construction.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/LayoutSheetRules.h"
#include "layout/LayoutSet_Base.h"
#include "ui/GUI_Base.h"
#include "ui/GUI_ChangingSelectionProperty.h"

namespace CEGUI {
class Combobox;
class EventArgs;
class Window;
}  // namespace CEGUI

namespace zel {

class SheetKindTable;
class StrReferenceGraph;
class UndoBase;
class Widget_AutoScroll;
class Widget_FoldWin;
class Widget_ResizeRect;

class GUI_LayoutBase : public GUI_Base, public GUI_ChangingSelectionProperty_Container {
public:
    static constexpr const char* kLayout = "LayoutEdit.layout";
    static constexpr const char* kFoldTitle = "布局排版";
    // Row colours: plain and current.
    static constexpr const char* kRowColour = "00000000";
    static constexpr const char* kCurrentRowColour = "AAC2D9F6";
    // The interaction mode word the editors put the main window in while shown.
    static constexpr uint32_t kInteractionMode = 512;
    static constexpr int kTextFrameCount = 4;

    // One row of the layout list: the row window, copies of the sixteen children of the template
    // row "Item" (in this order) and the frame drawing path of its layout.
    struct LayoutRow {
        CEGUI::Window* row = nullptr;
        CEGUI::Window* labelLayout = nullptr;
        CEGUI::Window* labelLayoutName = nullptr;
        CEGUI::Window* editLayoutName = nullptr;
        CEGUI::Window* labelSpecific = nullptr;
        CEGUI::Window* labelFileName = nullptr;
        CEGUI::Window* labelFilePath = nullptr;
        CEGUI::Window* editFilePath = nullptr;
        CEGUI::Window* labelScale = nullptr;
        CEGUI::Window* editScale = nullptr;
        CEGUI::Window* labelAxonometricScale = nullptr;
        CEGUI::Window* editAxonometricScale = nullptr;
        CEGUI::Window* labelWaterElectricScale = nullptr;
        CEGUI::Window* editWaterElectricScale = nullptr;
        CEGUI::Window* checkScale = nullptr;
        CEGUI::Window* checkVertical = nullptr;
        CEGUI::Window* buttonDelete = nullptr;
        std::string backgroundPath;

        // The sixteen children in template order.
        std::array<CEGUI::Window**, 16> children();
        // The seven input windows enabled only in the current row.
        std::array<CEGUI::Window*, 7> inputs() const;
    };
    // The template row's child names, in row order.
    static const std::array<const char*, 16> kRowChildNames;

    // A movable view frame: the resize rectangle, its caption and four guides (the first two are
    // the vertical and horizontal alignment lines shown while another frame is dragged).
    struct ViewFrame {
        std::unique_ptr<Widget_ResizeRect> rect;
        CEGUI::Window* caption = nullptr;
        std::array<CEGUI::Window*, 4> guides{};
    };
    // A text frame of the title block: the resize rectangle, its caption above it and a faint
    // background.
    struct TextFrame {
        std::unique_ptr<Widget_ResizeRect> rect;
        CEGUI::Window* caption = nullptr;
        CEGUI::Window* background = nullptr;
    };
    // Captions of the four text frames, in frame order.
    static const std::array<const char*, 4> kTextFrameCaptions;

    GUI_LayoutBase();
    ~GUI_LayoutBase() override;

    // Second construction step, once, after the derived object is complete (it asks the derived
    // editor for its view count and kind panel).
    void initialise();

    // ---- GUI_Base ---------------------------------------------------------------------------------
    void refresh() override;
    void onUndoChanged(UndoBase* record) override;
    void onResized(uint32_t width, uint32_t height) override;
    void setVisible(bool show) override;
    // Also ends a frame drag (the undo stack's busy mark is cleared).
    void leaveMode() override;

    // ---- what a derived editor supplies ----------------------------------------------------------
    // 0 slab panel, 1 beam, 2 column, 3 wall, 4 stair flight.
    virtual int getMemberKind() const = 0;
    // Once, at the end of initialise: the fold title, kindPanel from another load of the layout
    // file, tableViewIndex and the option checkboxes (createOptionCheckbox, onOptionToggled,
    // optionList).
    virtual void createKindPanel() = 0;
    virtual int getViewCount() const = 0;
    // Stores the moved view's area into the set with the views the kind keeps aligned, recording
    // for undo into group first.
    virtual void applyViewFrame(const DrawAreaSet& area, UndoBase*& group, LayoutSet_Base& set, int view) = 0;
    // After text frame `textFrame` of a sheet of kind 1-4 moved (its area already stored); the
    // base does nothing.
    virtual void applyTextFrame(const LayoutRect& before, const LayoutRect& after, UndoBase*& group,
                                LayoutSet_Base& set, int textFrame);
    virtual bool onOptionToggled(const CEGUI::EventArgs& args) = 0;
    // Last step of buildSheet: captions (addViewCaption), tableTextLabel (addCaptionLabel in the
    // table view's frame), handles of restricted frames hidden.
    virtual void labelViewFrames() = 0;
    // Every refreshSheet: the option switches into the checkboxes and onto the frames.
    virtual void refreshOptions() = 0;
    // For every view frame while the current layout is placed (relative size and place).
    virtual void decorateViewFrame(LayoutRow& row, LayoutSet_Base& set, int view, float relWidth, float relHeight,
                                   float relX, float relY) = 0;

    // ---- layouts ----------------------------------------------------------------------------------
    // Makes layout `index` current (-1: a new layout from a drawing the user picks). True when it
    // was shown, or when no drawing was loaded at all; false when a drawing was missing or refused.
    bool selectLayout(int index);
    // Rebuilds the list and the sheet from the layout sets.
    void refreshSheet();
    void fillLayoutRow(LayoutRow& row, LayoutSet_Base& set, int index);
    bool loadBackground(int index);
    void deleteLayout(int index);
    void importLayoutProject();
    void saveLayoutProjectAs();
    void addLayoutRow();
    // The layout manager's shared sets of a kind (empty outside 0-4).
    static std::vector<std::shared_ptr<LayoutSet_Base>> layoutsOfKind(int kind);
    std::vector<std::shared_ptr<LayoutSet_Base>> layouts() const { return layoutsOfKind(getMemberKind()); }
    // The current set, none when currentLayout is not an index of the list.
    std::shared_ptr<LayoutSet_Base> currentSet() const;
    int getCurrentLayout() const { return currentLayout; }
    void setCurrentLayout(int index) { currentLayout = index; }

    // ---- sheet ------------------------------------------------------------------------------------
    void buildSheet();
    void buildTextFrames();
    // Sets the frame's relative size and place from a rectangle on the current sheet.
    layoutsheet::FrameRelative placeFrame(const LayoutRect& rect, Widget_ResizeRect& frame);
    // The rectangle (sheet units) of a frame as it sits on the sheet image now.
    LayoutRect frameRect(const Widget_ResizeRect& frame) const;
    void placeCurrentLayout(LayoutRow& row, LayoutSet_Base& set);
    void addViewCaption(ViewFrame& frame, CEGUI::Window*& captionSlot);
    void addCaptionLabel(Widget_ResizeRect& frame, CEGUI::Window*& labelSlot);
    CEGUI::Window* createOptionCheckbox() const;
    // Ends a drag wherever it ended (release elsewhere, hide, leave, focus loss): guides hidden,
    // pressed flags cleared, the undo stack usable again. Nothing is written back.
    void cancelFrameDrag();

    // ---- event handlers ---------------------------------------------------------------------------
    bool onButtonClicked(const CEGUI::EventArgs& args);
    bool onValueChanged(const CEGUI::EventArgs& args);
    bool onRowCheckboxToggled(const CEGUI::EventArgs& args);
    bool onPaperSizeAccepted(const CEGUI::EventArgs& args);
    bool onSheetCursorMove(const CEGUI::EventArgs& args);
    bool onSheetReleased(const CEGUI::EventArgs& args);
    // A release anywhere in the GUI (the sheet's own release writes back first).
    bool onAnyRelease(const CEGUI::EventArgs& args);
    void onFramePressed(const CEGUI::EventArgs& args);
    void snapFrame();

    // ---- helpers for the kind editors (table-driven) ---------------------------------------------
    // The kind's constant table (none for a code outside 0-4).
    const SheetKindTable* kindTable() const;
    // createKindPanel from the kind table: fold title, kind panel, tableViewIndex, checkboxes.
    void createKindPanelFromTable();
    // labelViewFrames from the kind table: captions, the table text label, handles.
    void labelViewFramesFromTable();
    // The kind's switches onto the checkboxes and frames.
    void refreshOptionsFromTable();
    // A toggled checkbox into the kind's switches, then the frames' visibility.
    bool optionToggledFromTable(const CEGUI::EventArgs& args);
    // The table's links applied to a moved view.
    void applyViewFrameFromTable(const DrawAreaSet& area, UndoBase*& group, LayoutSet_Base& set, int view);
    void applyTextFrameFromTable(const LayoutRect& before, const LayoutRect& after, UndoBase*& group,
                                 LayoutSet_Base& set, int textFrame);
    // Shows or hides the frames as the switches say.
    void applyOptionVisibility(const uint8_t* switches);

    // ---- state ------------------------------------------------------------------------------------
    CEGUI::Window* editPanel = nullptr;
    CEGUI::Window* kindPanel = nullptr;
    CEGUI::Window* sheetCanvas = nullptr;
    CEGUI::Window* sheetImage = nullptr;
    CEGUI::Window* textHeightBox = nullptr;
    CEGUI::Combobox* paperSizeBox = nullptr;
    CEGUI::Window* buttonAddText = nullptr;
    CEGUI::Window* buttonImport = nullptr;
    CEGUI::Window* buttonSave = nullptr;
    CEGUI::Window* buttonSaveAs = nullptr;
    CEGUI::Window* buttonAddLayout = nullptr;
    CEGUI::Window* buttonExit = nullptr;
    CEGUI::Window* sizeLabel = nullptr;
    std::vector<LayoutRow> layoutRows;
    std::vector<ViewFrame> viewFrames;
    CEGUI::Window* tableTextLabel = nullptr;
    std::array<TextFrame, 4> textFrames;
    std::unique_ptr<Widget_FoldWin> foldWindow;
    std::unique_ptr<Widget_AutoScroll> rowList;
    int currentLayout = -1;
    StrReferenceGraph* backgroundDrawing = nullptr;
    std::string layoutFilePath;
    int tableViewIndex = 0;
    LayoutRow rowTemplate;
    std::unique_ptr<Widget_AutoScroll> optionList;
    CEGUI::Window* optionTemplate = nullptr;
    std::vector<CEGUI::Window*> optionCheckboxes;
    // Set while a frame is held: undo and redo wait for its release.
    layoutsheet::UndoBusyMark undoBusy;

protected:
    // Ends the subscription to releases anywhere in the GUI (set by initialise).
    std::function<void()> disconnectRelease_;
    // The row whose window (or one of its children) is `window`; -1 for none.
    int rowOf(const CEGUI::Window* window) const;
    // The sheet rectangle of the current set (zeros when none).
    LayoutRect currentSheet() const;
};

}  // namespace zel
