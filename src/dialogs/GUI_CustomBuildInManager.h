// The settings library manager ("CustomBuilInManager.layout"): the records of the ten library
// kinds (wall built-in types, grout sleeves, cable boxes, water stops, truss bars, lifting rings,
// column details, beam plan notations, beam built-ins, steel-pipe trusses) with the use colour of
// each, bounded edits of the selected record into the undo stack's second list, the changed
// records collected and carried into the model in one action, purging, adding, renaming,
// retyping, presets, the removal of a cable-box or water-stop type from the model, column details
// read from a drawing and hoops made from picked bars.
//
// The logic works without a GUI (the add-object commands and the tests use a headless manager):
// every edit is reachable by the widget's name and a text, and the widgets only forward to it.
// Application thread only. Records are never changed in place: every edit goes through
// PropertyLibrary::editRecord, which swaps in an edited copy, so a regeneration or export task
// that holds a record keeps reading a stable one.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ui/GUI_Base.h"

namespace CEGUI {
class Window;
}

namespace zel {

class propertyBase;
class Column2D_Data;
class RingRebarProperty;
class SearchResult;
class StrReferenceGraph;
class UndoBase;
struct ViewState;
class Mark_Area;
struct CustomBuildInWidgets;

// One bar text token read from a section note (4C25, C8@100/200): spacings and radius in metres.
struct ColumnBarText {
    float secondSpacing = 0.0f;
    float spacing = 0.0f;
    float radius = 0.0f;
    int32_t grade = 4;
    int32_t count = 0;
};

// A text near a column section in the drawing plane (x, z), as the detail reader collects it.
struct ColumnDetailText {
    float minX = 0.0f, maxX = 0.0f, minZ = 0.0f, maxZ = 0.0f;
    float height = 0.0f;  // character height
    std::string text;
};

// One section found by the column section search, with the texts of the drawing.
struct ColumnDetailSection {
    std::shared_ptr<SearchResult> result;
    // Outline points in the drawing plane (x, z), for the text search.
    std::vector<std::pair<float, float>> outline;
};

// The counts of one detail reading run.
struct ColumnDetailSummary {
    int32_t added = 0;
    int32_t updated = 0;
    int32_t ignored = 0;
    std::vector<std::string> names;  // records created or updated, in section order
};

class GUI_CustomBuildInManager : public GUI_Base {
public:
    static constexpr const char* kLayout = "CustomBuilInManager.layout";
    static constexpr const char* kTitle = "预埋构件管理器/自定义构件管理器/柱详图管理器";
    static constexpr const char* kRefused = "输入的数据有误，请重新输入......";
    static constexpr const char* kUndoWarning =
        "注意：本管理器中的操作均无法撤销，且会清空所有已有的撤销记录，请注意保存项目。";
    static constexpr const char* kUndoCleared = "已经清除所有撤销记录，请注意保存项目。";
    static constexpr const char* kUndefinedGrade = "请先设定正确的钢筋强度......";
    static constexpr const char* kNoFreeCableBox =
        "没有找到可用的线盒类型，请确保线盒管理器中有线盒且未在本管理器中指定过。";
    static constexpr const char* kColourUsed = "ff000000";
    static constexpr const char* kColourUnused = "ff808080";
    static constexpr const char* kColourUndefinedGrade = "ffed0e0e";
    // Cable-box and water-stop sizes (mm) above this are refused: the outlines of such items
    // break the booleans of the panels and walls they are cut from.
    static constexpr int32_t kMaxItemSize = 2000;
    // Bars along one side of a column section, corners excluded.
    static constexpr int32_t kMaxSideBars = 30;

    // Builds the pages from the layout when the GUI is up (a headless manager without it); hidden.
    GUI_CustomBuildInManager();
    ~GUI_CustomBuildInManager() override;

    // ---- kinds and the record list -------------------------------------------------------------
    // Selects the kind's radio without running its handler, shows the kind and refreshes; the
    // caller shows the dialog.
    void openKind(int32_t kind);
    // Makes the kind current and rebuilds the list; nothing for -1 or for the current kind
    // without force. With force the selection-properties and layer panels refresh too.
    void showKind(int32_t kind, bool force);
    // The window title while a kind is shown ("" outside 0-9).
    static const char* kindTitle(int32_t kind);
    // The name prefix of a new record of the kind.
    static const char* kindPrefix(int32_t kind);

    struct ListEntry {
        std::string name;
        std::string colour;
        bool selected = false;
    };
    // The list as shown for the current kind, in library order.
    const std::vector<ListEntry>& listEntries() const { return listEntries_; }
    // The list colours of a kind's records: the names in use are collected in one walk.
    static std::vector<ListEntry> buildListEntries(int32_t kind, int32_t selectedIndex);
    // The same, asking the model once per record (the first way of doing it, kept for the
    // benchmark).
    static std::vector<ListEntry> buildListEntriesPerRecord(int32_t kind, int32_t selectedIndex);
    // Chooses the record at that position of the current kind (the list's selection handler).
    void selectRecord(int32_t index);

    int32_t currentKind = -1;
    // The name the placing commands read the current kind by.
    int32_t& shownKind = currentKind;
    // The position of the record chosen last, per kind; it survives kind switches and hiding.
    std::array<int32_t, 10> selectedIndex{};
    // The names the add-object commands used for the chosen cable box and water stop.
    int32_t& chosenCableBox = selectedIndex[2];
    int32_t& chosenWaterStop = selectedIndex[3];

    // ---- chosen records --------------------------------------------------------------------------
    // The record at the kind's chosen position, clamped into the library; empty when the library
    // is empty. The stored position is left as it is.
    std::shared_ptr<propertyBase> currentRecord(int32_t kind) const;
    template <class T>
    std::shared_ptr<T> currentRecordAs(int32_t kind) const
    {
        return std::dynamic_pointer_cast<T>(currentRecord(kind));
    }
    std::shared_ptr<propertyBase> selectedRecord(int32_t kind) const { return currentRecord(kind); }
    std::shared_ptr<propertyBase> selectedCableBox() const { return currentRecord(2); }
    std::shared_ptr<propertyBase> selectedWaterStop() const { return currentRecord(3); }
    std::shared_ptr<propertyBase> selectedBeamBuiltIn() const { return currentRecord(8); }

    // ---- sizes typed for the placing commands ----------------------------------------------------
    // cableBox_Length and cableBox_Width as whole millimetres (leading digits, none gives 0), in
    // metres.
    void getCableBoxSizeInput(float& length, float& width) const;
    // (width, length) in metres.
    std::pair<float, float> readCableBoxSize() const;
    float readWaterStopSize() const;
    std::string cableBoxWidthText = "86", cableBoxDepthText = "86", waterStopSizeText = "50";
    // Called when a size box of kind 2 or 3 changes; installed by a running placing command.
    std::function<void()> onCableBoxChanged, onWaterStopChanged;
    // A size box changed (field 0 width / diameter, 1 length / height); tells the kind's callback.
    void setSizeText(int32_t kind, int32_t field, const std::string& text);
    void onKindChanged(int32_t kind, int32_t field, const std::string& text) { setSizeText(kind, field, text); }

    // ---- pending changes and undo ----------------------------------------------------------------
    void markRecordChanged(int32_t kind, const std::string& name);
    // Carries every changed record into the model (kinds ascending, names ascending), after
    // clearing the undo history; the column and beam settings panels refresh after their kind.
    void applyPendingChanges();
    std::map<int32_t, std::set<std::string>> pendingChanges;
    bool applyAllEnabled = false;
    // Empties both undo lists when the active one holds records; with report, says so. The
    // handlers call it before a change they do not record, so it also counts as a change of the
    // library while the dialog is shown.
    void clearUndoHistory(bool report);
    // Pushes an undo record keeping the record's present state (nothing when refused).
    void pushRecordUndo(int32_t kind, const std::string& name);
    // The column preview is about to move dragged bars: keeps the selected column record's state
    // for undo and marks it changed.
    void recordColumnEdit();

    // ---- edits ---------------------------------------------------------------------------------
    // A name box or a grout-sleeve number (the text handler): true when accepted.
    bool acceptText(int32_t kind, const std::string& box, const std::string& text);
    // A number box of a page (the number handler): true when accepted. The undefined-grade note
    // of the beam plan-notation page is printed here.
    bool acceptNumber(int32_t kind, const std::string& box, const std::string& text);
    // Line directions of a wall built-in type ("lindir_top", "lindir_bottom") and its direction
    // type ("mDirTypeType_0", "_1").
    void setLineDirection(const std::string& box, bool on);
    void setDirectionType(int32_t option);
    // Ring type 0-3 (with the type's preset dimensions) and the beam torsion choice.
    void setRingType(int32_t type);
    void setTwistMatch(bool torsion);
    // The lists of the pages: type lists and value lists by widget name and item index.
    void chooseListItem(const std::string& list, int32_t index, const std::string& itemText = {});
    // Answer of the in-use confirmation of a type change; tests replace it.
    std::function<bool(const std::string&)> confirm;
    // A message box with OK only; tests replace it.
    std::function<void(const std::string&)> inform;

    // ---- list commands -------------------------------------------------------------------------
    // A record of the current kind named prefix_N with the kind's defaults; its name.
    std::string addRecord();
    // Removes the records of the current kind nothing uses; the count removed.
    int32_t purgeUnused();
    // The grout-sleeve presets ("mDefault_full", "mDefault_half").
    void applyGroutSleevePreset(bool full);
    // Removes every use of the selected cable-box (kind 2) or water-stop (3) type from the model.
    void removeTypeFromModel();
    // Turns the undefined grades of the selected plan-notation record into HRB400.
    void fillUndefinedGrades();

    // ---- beam finder ---------------------------------------------------------------------------
    void findBeams();
    void stepFoundBeam(int32_t step);
    void updateBeamFinder();
    std::vector<std::weak_ptr<SearchResult>> foundBeams;
    int32_t foundBeamIndex = 0;
    std::string findBeamCaption = "定位到梁";
    bool previousBeamVisible = false, nextBeamVisible = false;

    // ---- column details from a drawing -----------------------------------------------------------
    // The bar text records of a note ("4C25+8C22"), tokens split at "+", blanks and tabs.
    static std::vector<ColumnBarText> parseBarTexts(const std::string& text);
    // Writes one bar note into a column record (hoops when its first count is 0, longitudinal
    // bars otherwise). The side notes give counts and radii per side; none when absent.
    static void applyBarText(Column2D_Data& record, const std::string& text, const ColumnBarText* bNote,
                             const ColumnBarText* hNote);
    // Reads the sections of the held detail drawing inside the range mark.
    ColumnDetailSummary processColumnDetails();
    // The same over given sections and texts (the search already run); what processColumnDetails
    // calls after its search.
    // `query`, when given, narrows the texts tried for a section: it adds the indices of the texts
    // whose x range meets [minX, maxX] (more may come; each is tested exactly afterwards).
    using DetailTextQuery = std::function<void(float minX, float maxX, std::vector<size_t>& out)>;
    ColumnDetailSummary processColumnSections(const std::vector<ColumnDetailSection>& sections,
                                              const std::vector<ColumnDetailText>& texts,
                                              const DetailTextQuery& query = {});
    // Matches the column records to the recognised columns by name and rescales their sections;
    // every rescaled record is marked changed. The number matched.
    int32_t matchColumnDetailSettings();
    // Ends an import: undo lists, the drawing and the range mark go; pick mode 0.
    void endDetailMode();
    std::unique_ptr<StrReferenceGraph> detailDrawing;
    int32_t pickMode = 0;
    bool hoopPicking = false;
    // The range of the drawing to read (x, z), set by the drag in the column view, and the
    // rectangle that shows it in the scene (made on the first drag, dropped when the import ends).
    bool hasRange = false;
    float rangeMin[2] = {0, 0}, rangeMax[2] = {0, 0};
    std::shared_ptr<Mark_Area> rangeMark;

    // The lifting anchors of ring type 3 (lengths in metres, capacity in tonnes).
    struct AnchorRow {
        int32_t index;
        float topRadius, mainRadius, bottomRadius, totalHeight, holeRadius, minEdgeSpacing, seventh, capacity;
    };
    // The row of an anchor type (clamped into the table).
    static const AnchorRow& anchorRow(int32_t index);
    // "承载力：( 0.25*3.14*(Φ1)²*0.13 )：14.70  KN" for a ring, without the formula for an anchor.
    static std::string capacityText(const RingRebarProperty& ring);
    // Writes capacityText of the selected ring into "LabelWeightLimt"; nothing unless the lifting
    // ring page is shown with a record selected.
    void updateCapacityLabel();

    // ---- column modes ----------------------------------------------------------------------------
    // "mAddHoop" (fromButton) and the hoop mode radios.
    void startHoopPicking(bool fromButton);
    // "mImportDwg": a new detail drawing read through the graphics system (asks before replacing).
    void importDetailDrawing();
    // "mSearchColumn2dSize": matching, marking the selected record when its size changed.
    void matchCurrentColumnDetail();
    // The assign buttons: pick mode 2 (range) or 3-5 (layers).
    void startAssignMode(int32_t mode);
    // Sets the range from the two corners of the drag (x, z).
    void setDetailRange(float x0, float z0, float x1, float z1);
    // The range mark placed on the rectangle (x0, z0)-(x1, z1) of the drawing plane and shown.
    void showRangeMark(float x0, float z0, float x1, float z1);
    // Answer of the re-import question; tests replace it.
    std::function<bool(const std::string&)> confirmReimport;

    // ---- hoops -----------------------------------------------------------------------------------
    // One hoop of the selected column record around the given bars (undo kept, record marked).
    void addHoopFromPickedBars(const std::vector<int32_t>& bars);
    void clearHoops();
    // The options of the column page.
    void setColumnOption(const std::string& box, bool on);

    // ---- GUI_Base ------------------------------------------------------------------------------
    void refresh() override;
    void leaveMode() override;
    void onUndoChanged(UndoBase* record) override;
    void setVisible(bool show) override;
    bool onSelectionChanged(void* undoSlot) override;
    bool pickRay(const std::array<VORN::Plane, 6>& volume) override;
    bool pickRayDragging(const std::array<VORN::Plane, 6>& volume) override;

    // The column view: the model hidden, the selected record's section previewed and framed.
    void showColumnPreview();
    void restoreColumnView(bool dropSaved);
    std::unique_ptr<ViewState> savedView;

    // The widget of that name on a kind's page (null headless or when missing).
    CEGUI::Window* pageWidget(int32_t kind, const std::string& name) const;

    // The kind whose radio is selected (-1 none).
    int32_t radioKind = -1;
    bool columnViewShown = false;

private:
    // The wall settings dialog when shown; every wall and column choosing its grout sleeve again.
    static void refreshWallSettingPanel();
    static void rechooseGroutSleeves();
    void fillPage(int32_t kind);
    // ---- window side (GUI_CustomBuildInManagerWindows.cpp; nothing headless) ----
    void destroyWindows();
    void selectKindRadio(int32_t kind);
    void fillRecordList();
    void enableApplyButton(bool on);
    void showDeleteFromModel(bool on);
    void detachPages();
    void attachPage(int32_t kind);
    void setFloatingTitle(const char* title);
    void showBeamFinder();
    CEGUI::Window* findInPage(int32_t kind, const std::string& name) const;
    CEGUI::Window* frameWidget(int32_t kind, const char* frame, const std::string& name) const;
    void onKindRadio(int32_t kind);
    void onFrameButton(CEGUI::Window* button);
    void onBoxAccepted(CEGUI::Window* box);
    void onToggle(CEGUI::Window* toggle);
    void onPageButton(CEGUI::Window* button);
    void onConfirmCategory(const std::string& button);
    // Shows each assign button's confirm child when its category holds layers.
    void updateAssignConfirmButtons();
    void setAddHoopCaption(const char* caption);
    // "mAddHoopType_0" selected (true headless).
    bool immediateHoopMode() const;
    bool editCurrent(int32_t kind, const std::function<bool(propertyBase&)>& edit);
    void buildWindows();
    void bindWidgets();
    bool acceptNumberChecked(int32_t kind, const std::string& box, const std::string& text);

    static void clearUndoLists(bool report);

    std::vector<ListEntry> listEntries_;
    std::unique_ptr<CustomBuildInWidgets> widgets_;
    // Something of the library was edited, marked or changed without a record since the dialog
    // was shown. Only then does hiding it discard the history: otherwise the records made while
    // it was shown (by commands run beside it) go on to the main list.
    bool changedWhileShown_ = false;
};

}  // namespace zel
