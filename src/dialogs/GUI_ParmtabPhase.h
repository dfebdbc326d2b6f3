// The Varkon parsing dialog "Varkon 详图数据解析": what the reverse-modelling processor of the first
// floor read from the slab detail sheets. Page 1 lists the sheets and shows the chosen sheet's
// component records and its component, rebar, truss and embedded-part tables as editable cells;
// page 2 holds the keyword links of the table headings, page 3 the bar types and formulas.
// Windows from "parmtabphase.layout". Built once by the main window; application thread only.
//
// Sources: GUI_ParmtabPhase.cpp (frame, buttons and events), GUI_ParmtabPhaseSheets.cpp (sheet
// list and selection), GUI_ParmtabPhaseTables.cpp (page-1 tables and their edits),
// GUI_ParmtabPhaseBarTypes.cpp (page-3 bar types), GUI_ParmtabPhaseFormulaEditor.cpp (the length
// formula of a bar type and its results), GUI_ParmtabPhaseFormulas.cpp (the formula library).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ui/GUI_Base.h"

namespace CEGUI {
class EventArgs;
class Window;
}  // namespace CEGUI

namespace VORN {
class Image;
}

namespace zel {

class DwgDraw_SingleSubPlate;
class ParmtabSketchImages;
struct SketchImageSet;
class ParmTabSearchProssor;
struct SearchParams;
class TabSystem;
class TreeView_Container;
class TreeView_Item;
class Widget_AutoScroll;
struct PlateInfo;
struct embedInfo;
struct rebarInfo;
struct rebarRebuildInfo;

class GUI_ParmtabPhase : public GUI_Base {
public:
    static constexpr const char* kLayout = "parmtabphase.layout";
    static constexpr const char* kTitle = "Varkon 详图数据解析";
    // Text colour of a missing or implausible value.
    static constexpr const char* kColourRed = "FFC00000";
    // Width of page 1's tables in pixels.
    static constexpr int32_t kPageWidth = 696;
    // Width of the sketch column of the bar tables in pixels.
    static constexpr int32_t kSketchColumnWidth = 150;

    // A field kind a keyword link gives to a table heading: its cell-kind flags (0: ignored) and
    // its label.
    struct KeywordChoice {
        uint64_t flags = 0;
        std::string label;  // UTF-8
    };
    // The nine names of the custom bar types (item id = index).
    static const std::array<const char*, 9>& customBarTypeNames();

    // ---- the image registry: numbered sets of images, each packed into one CEGUI texture -------
    // Empties the set; the CEGUI images it defined stay until the next commit replaces them.
    static void clearImageSet(int set);
    // Adds the image to the set: the name of the CEGUI image it becomes on the next commit.
    static std::string addImage(int set, const std::shared_ptr<VORN::Image>& image);
    // Packs the set's images into the set's texture, one above the other, and defines one CEGUI
    // image per entry (images of the previous commit that are gone are destroyed). False without
    // the GUI or with an empty set.
    static bool commitImageSet(int set, bool flag);

    // Builds every window hidden. Without the GUI, or when the layout cannot be read (the
    // console says so), the dialog has no root window and its operations do nothing.
    GUI_ParmtabPhase();
    ~GUI_ParmtabPhase() override;

    // ---- frame ------------------------------------------------------------------------------------
    // Rebuilds the visible page from the processor's data.
    void refresh() override;
    // Showing returns to page 1 and rebuilds the sheet list.
    void setVisible(bool show) override;
    // ESC ends the editing of a cell of the rebar, truss or embedded-part table. Every key is
    // reported as handled (the window layer ignores the answer).
    bool keyPressed(const SDL_KeyboardEvent& event) override;
    // The object manager's steel density, rounded, in mDensity_Rebar2; the field is enabled only
    // while mApplyToRbdata_IncludeWeight is ticked.
    void refreshDensityField();

    // ---- sheets (GUI_ParmtabPhaseSheets.cpp) -------------------------------------------------------
    // The processor of the first floor of the first building, or null.
    static ParmTabSearchProssor* currentProcessor();
    // The processor's sheets in its order (none without a processor).
    std::vector<DwgDraw_SingleSubPlate*> listedSheets() const;
    // The sheet at the selected index: none without sheets, the first for a negative index, the
    // last for an index past the end.
    DwgDraw_SingleSubPlate* selectedSheet() const;
    // Rows of the sheet list (red when incomplete or unnamed), the first sheet selected; then the
    // dialog's refresh and the sheet's selection in the view.
    void rebuildSheetList();
    // Frames the selected sheet in the plan view, or (modelling method 2) selects its reverse model.
    void applySheetSelection();

    // ---- row menus and deletions (GUI_ParmtabPhaseRows.cpp) -----------------------------------------
    // Deletes the selected row of the table of a row kind (1 rebar, 2 truss, 3-5 embedded parts,
    // counted over the three lists); "没有选中的行，取消删除" when there is none.
    bool deleteSelectedRow(int32_t kind);
    TabSystem* tableOfRowKind(int32_t kind) const;
    // The rebar-row menu: manual detailing, deletion, and the restore when the row has a snapshot.
    static std::vector<std::string> barRowMenuCaptions(const rebarInfo& row);
    void openBarRowMenu(const std::shared_ptr<rebarInfo>& row, bool truss, CEGUI::Window* anchor);
    void onBarRowMenuChoice(const std::shared_ptr<rebarInfo>& row, bool truss, int index);
    // The row as its snapshot says (what the drawing gave); a snapshot that does not read leaves
    // the row unchanged and says "数据读取失败，已取消操作".
    bool restoreRowFromSnapshot(rebarInfo& row);
    void openEmbedRowMenu(int32_t kind, CEGUI::Window* anchor);
    void addEmbedRows(TabSystem& table, std::vector<std::shared_ptr<embedInfo>>& list, int32_t kind, int32_t& counter);
    // Removes the component records with the chosen record's number from the selected sheet or
    // from all sheets; a sheet's own record only when another takes its place. The count removed.
    int32_t deleteComponentsByNumber(bool allSheets);
    // Removes the embedded parts with the selected row's number from all sheets; the count.
    int32_t deleteEmbedsByNumber();

    // ---- keyword links (GUI_ParmtabPhaseKeywords.cpp) -----------------------------------------------
    // Page 2 from the processor: every heading text the last search met per table kind (or the
    // user's saved links), five "未使用" rows each, every row's combo box on its field kind.
    void fillKeywordLinks();
    // The combo box's items: the choices' labels, read-only, the first selected.
    static void fillChoices(CEGUI::Window* combo, const std::vector<KeywordChoice>& choices);
    // The choice a heading's flags select in a category (0: "忽略").
    int choiceForFlags(int category, uint64_t flags) const;
    // A keyword row's combo box: red text for "忽略", black for a field.
    bool onComboChoice(const CEGUI::EventArgs& args);
    // The shown rows with a field become the processor's links and the rules of the search.
    SearchParams collectKeywordLinks();
    // research2: the links collected, then the layer settings' search start with them.
    void searchAgain();
    const std::vector<std::pair<CEGUI::Window*, CEGUI::Window*>>& keywordRows(int category) const
    {
        return keywordLinkRows_[size_t(category)];
    }

    // ---- export (GUI_ParmtabPhase.cpp) --------------------------------------------------------------
    // The sheets' tables as workbooks: the Varkon detail workbook for company template 0 and 10,
    // the company's bill-of-materials template for any other; the outcome goes to the console.
    void exportParsedSheets();

    // ---- page-1 tables (GUI_ParmtabPhaseTables.cpp) ------------------------------------------------
    void rebuildPage1();
    // Tables 0 and 1 for the component record chosen in the component-record list.
    void showComponentRecord(bool relayout);
    // The rebar table (truss false) or the truss table from the rows.
    void fillBarTable(TabSystem& table, std::vector<std::shared_ptr<rebarInfo>>& rows, bool truss);
    // Recomputes what depends on the edited field of a component record (field null: the size or
    // grade text) and queues the dialog's refresh. A zero divisor leaves the dependent value as it
    // was and marks its cell red.
    void onComponentFieldEdited(const void* field, PlateInfo& record);
    // The same for a bar row: totals, the unit values and the weights from the steel density.
    void onBarFieldEdited(const void* field, rebarInfo& record);
    // Whether an edit could not derive this field (a zero divisor); such cells are drawn red.
    bool isUnresolvedField(const void* field) const { return unresolvedFields_.count(field) != 0; }

    // ---- formula library (GUI_ParmtabPhaseFormulas.cpp) --------------------------------------------
    // Asks, then uploads the new and changed formulas of the current sheets (message 33). They join
    // the own store only when the server took them, so a failed upload is offered again. True
    // when uploaded.
    bool saveFormulas();
    // "保存公式 ( new | existing )" for the current sheets' formulas.
    static std::string saveCaptionText();
    // "智能匹配公式 ( n )", thousands above 1000 as "1k+".
    static std::string matchCaptionText(size_t libraryCount);
    void updateSaveCaption();
    void updateMatchCaption();

    // Gives every bar type a library formula of the same shape: first those of the same diameter
    // too (exact), then the rest by shape alone (fuzzy); the counts go to the console.
    struct MatchCounts {
        int32_t exact = 0, fuzzy = 0, remaining = 0;
    };
    MatchCounts smartMatchFormulas();

    // ---- bar types (GUI_ParmtabPhaseBarTypes.cpp) --------------------------------------------------
    // A bar of a bar type: its group (-1 in the type of bars without a formula), row and sheet.
    struct BarTypeMember {
        int32_t group = -1;
        std::shared_ptr<rebarInfo> row;
        DwgDraw_SingleSubPlate* sheet = nullptr;
    };
    using BarType = std::vector<BarTypeMember>;
    static constexpr const char* kBarListColour = "FF0000E7";
    // The marker appended to the shape codes of bars split off their type.
    static constexpr int32_t kSplitShapeCode = 370;
    // 6 x diameter (unless ignored), 6 x every multiplier, then the shape codes.
    static std::vector<int32_t> barGroupingKey(const rebarRebuildInfo& formula, bool ignoreDiameter);
    // "n. " and the type's name, the custom name for kind 1, or "无简图，无法分类".
    static std::string barTypeLabel(size_t index, const BarTypeMember& first);
    // Gathers the rebar rows of every sheet into types of equal formula shape, lists them and
    // selects the first.
    void regroupBarTypes();
    // The members of the selected type into the bar-member list, then the formula editor.
    void fillBarMemberList();
    // seperateType: the selected members become a type of their own (or join the last other type
    // with their shape codes).
    bool splitSelectedMembers();
    void setCustomType(int32_t kind);
    void setCustomTypeName(const std::string& text);
    // The selected bar type's index, -1 without one.
    int32_t selectedBarType() const;
    const std::vector<BarType>& barTypes() const { return barTypes_; }
    TreeView_Container* barTypeList() const { return barTypeList_.get(); }
    TreeView_Container* barMemberList() const { return barMemberList_.get(); }

    // ---- formula editor (GUI_ParmtabPhaseFormulaEditor.cpp) ----------------------------------------
    // The common formula of the selected members; mixed values show "—".
    void fillFormulaEditor();
    // New length and weight of the formula shown, their differences and the statistics.
    void recomputeFormulaResults();
    // An edit of the density, the diameter, the custom name or a formula value: written into
    // every member of the selected type.
    bool onFormulaFieldEdit(const CEGUI::EventArgs& args);
    // The formula lengths (and weights) into the bars of the selected type or of all types.
    bool applyFormulas(bool allTypes);
    // The drawing's lengths (and weights) back into those bars.
    bool restoreDrawingValues(bool allTypes);
    size_t formulaRowCount() const { return formulaRows_.size(); }
    const std::array<CEGUI::Window*, 4>& formulaRow(size_t index) const { return formulaRows_[index]; }
    CEGUI::Window* formulaResult(int index) const { return formulaResults_[size_t(index)]; }
    CEGUI::Window* statisticsCell(int row, int column) const { return statistics_[size_t(row)][size_t(column)]; }
    CEGUI::Window* diameterField() const { return diameter_; }
    CEGUI::Window* customTypeBox() const { return customType_; }
    CEGUI::Window* customTypeNameField() const { return customTypeName_; }
    CEGUI::Window* ignoreDiameterToggle() const { return ignoreDiameter_; }
    CEGUI::Window* includeLengthToggle() const { return includeLength_; }
    CEGUI::Window* batchedFrame() const { return batchedFrame_; }
    // The bar sketch pictures of the tables (slot 0) and of the type and member lists (1, 2).
    ParmtabSketchImages& sketchImages() const { return *sketches_; }
    // The processor's rendered sketches, null without.
    static const SketchImageSet* sketchRendererOf(const ParmTabSearchProssor* processor);
    // The two pictures of a truss-bar row (the bar, its web) drawn again for its unit length;
    // false (pictures unchanged) when they cannot be drawn.
    bool redrawTrussSketches(rebarInfo& bar);
    // The sketch picture of a bar into a list item, sized to the list's width.
    void setSketchOfItem(int slot, TreeView_Item& item, rebarInfo& bar, const TreeView_Container& list);

    // ---- events (GUI_ParmtabPhase.cpp) ------------------------------------------------------------
    // Runs the operation of the clicked button; the updating flag comes back to its value from
    // before the click on every path.
    bool onPushButton(const CEGUI::EventArgs& args);
    // Sheet list: the chosen sheet is shown and framed; bar-member list: the formula editor.
    bool onListSelection(TreeView_Container& list);
    // resoult_0..2: the selected toggle's page is shown, the others hidden, and the page rebuilt.
    bool onPageToggle(const CEGUI::EventArgs& args);
    bool onCheckBox(const CEGUI::EventArgs& args);
    // Combo boxes inside clipped frames: the open drop list is drawn over the frame's edges, and
    // a held button does nothing.
    static bool onDropListShown(const CEGUI::EventArgs& args);
    static bool onDropListRemoved(const CEGUI::EventArgs& args);
    static bool swallowEvent(const CEGUI::EventArgs& args);

    // ---- windows and widgets (for the owner and the tests) -----------------------------------------
    CEGUI::Window* page(int index) const { return pages_[size_t(index)]; }
    CEGUI::Window* pageToggle(int index) const { return toggles_[size_t(index)]; }
    CEGUI::Window* button(const std::string& name) const;
    CEGUI::Window* listFrame() const { return listFrame_; }
    CEGUI::Window* slidWindow() const { return slidwindow_; }
    CEGUI::Window* densityField() const { return density_; }
    CEGUI::Window* includeWeightToggle() const { return includeWeight_; }
    TreeView_Container* sheetList() const { return sheetList_.get(); }
    TreeView_Container* componentList() const { return componentList_.get(); }
    TabSystem& table(int index) const { return *tables_[size_t(index)]; }
    const std::vector<KeywordChoice>& keywordChoices(int list) const { return keywordChoices_[size_t(list)]; }

    int32_t selectedSheetIndex = -1;
    int32_t selectedComponentRecord = -1;

private:
    bool buildWindows();
    void subscribeEvents();
    void buildKeywordChoices();
    void queueRefresh();
    // Records whether an edit could derive the field; true when it could.
    bool noteResolved(const void* field, bool ok);
    void markRed(CEGUI::Window* cell) const;
    void prepareFormulaRow(const std::array<CEGUI::Window*, 4>& row);
    void addBarTypeItem(size_t index);
    // Runs change on the formula of every member of the selected type and renews the type's
    // label; false without a selected type.
    bool changeTypeFormulas(const std::function<void(rebarRebuildInfo&)>& change);
    // The members the apply and restore of formulas work on; false (with the message) when the
    // selection or the included values do not allow it.
    bool formulaTargets(bool allTypes, std::vector<BarTypeMember*>& members);
    // The formula's (fromFormula) or the drawing's values into those members' bars.
    bool writeBarValues(bool allTypes, bool fromFormula);

    std::unique_ptr<Widget_AutoScroll> page1Scroll_;
    std::unique_ptr<TreeView_Container> sheetList_;
    std::array<std::unique_ptr<TabSystem>, 5> tables_;
    std::unique_ptr<TreeView_Container> barTypeList_;
    std::unique_ptr<TreeView_Container> barMemberList_;
    std::unique_ptr<TreeView_Container> componentList_;
    std::unique_ptr<Widget_AutoScroll> page2Scroll_;

    CEGUI::Window* listFrame_ = nullptr;
    std::array<CEGUI::Window*, 3> pages_{};
    std::array<CEGUI::Window*, 3> toggles_{};
    CEGUI::Window* slidwindow_ = nullptr;
    CEGUI::Window* multiPlateInfoFrame_ = nullptr;
    CEGUI::Window* deleteAllLikeEmbed_ = nullptr;
    CEGUI::Window* page2Image_ = nullptr;
    std::array<CEGUI::Window*, 3> keywordSections_{};
    std::array<CEGUI::Window*, 5> keywordLinkFrames_{};
    // Per keyword-link frame its (edit box, combo box) rows; frame 0's first is the template.
    std::array<std::vector<std::pair<CEGUI::Window*, CEGUI::Window*>>, 5> keywordLinkRows_;
    std::array<std::vector<KeywordChoice>, 4> keywordChoices_;
    CEGUI::Window* ignoreDiameter_ = nullptr;
    CEGUI::Window* includeLength_ = nullptr;
    CEGUI::Window* includeWeight_ = nullptr;
    CEGUI::Window* density_ = nullptr;
    CEGUI::Window* diameter_ = nullptr;
    CEGUI::Window* customType_ = nullptr;
    CEGUI::Window* customTypeName_ = nullptr;
    CEGUI::Window* batchedFrame_ = nullptr;
    // Rows of the formula editor: lable_add, lable_multi, editbox_length, editbox_multi.
    std::vector<std::array<CEGUI::Window*, 4>> formulaRows_;
    std::array<CEGUI::Window*, 7> formulaResults_{};
    std::array<std::array<CEGUI::Window*, 4>, 3> statistics_{};
    std::vector<BarType> barTypes_;
    std::unique_ptr<ParmtabSketchImages> sketches_;
    // What the last fill of the formula editor found: the drawing's single length (mm, negative
    // when the members differ) and weight (kg).
    int32_t oldLength_ = 0;
    float oldWeight_ = 0;
    // Every push button the dispatcher serves, by its window name.
    std::vector<std::pair<std::string, CEGUI::Window*>> buttons_;
    // Fields an edit could not derive (zero divisor), until the sheet changes.
    std::set<const void*> unresolvedFields_;
};

}  // namespace zel
