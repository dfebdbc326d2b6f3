// The side panel of work phase 0: the three modelling methods (drawing, manual axis grid, detail
// drawings), the assignment of reference-drawing layers and template ranges to categories, the
// floor table with base points and drawing ranges, the typed axis grid, the start of recognition
// and the detail-drawing parse with its settings and truss-label list. Windows come from
// "LayerSetting.layout"; without a GUI the panel has no windows and its operations act on the
// model alone.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "reverse/SearchParams.h"
#include "ui/GUI_Base.h"
#include "varkon/ComponentKindChoice.h"

namespace CEGUI {
class EventArgs;
class Window;
}  // namespace CEGUI

namespace zel {

struct BuildingRecord;
class FloorLayer;
class ParmTabSearchProssor;
class StrReferenceGraph;
class Widget_AutoScroll;

class GUI_LayerSetting : public GUI_Base, public ComponentKindChoice {
public:
    static constexpr const char* kLayout = "LayerSetting.layout";

    // One row of the floor table; row 0 holds the layout's windows, later rows copies.
    struct FloorRow {
        CEGUI::Window* row = nullptr;
        CEGUI::Window* storeyLabel = nullptr;
        CEGUI::Window* typeLabel = nullptr;
        CEGUI::Window* deleteButton = nullptr;
        CEGUI::Window* basePointButton = nullptr;
        CEGUI::Window* rangeButton = nullptr;
        CEGUI::Window* countEdit = nullptr;
        CEGUI::Window* heightEdit = nullptr;
        CEGUI::Window* rangeImage = nullptr;
        CEGUI::Window* basePointImage = nullptr;
        CEGUI::Window* downButton = nullptr;
        CEGUI::Window* upButton = nullptr;
        bool repeated = false;
        int32_t firstStorey = 0;
        int32_t storeyCount = 1;
        // Hides the row window, its labels, buttons and edits (not the two images).
        void hide();
    };
    // One row of an axis list; entry 0 of each list is the layout's hidden template.
    struct AxisRow {
        CEGUI::Window* row = nullptr;
        CEGUI::Window* deleteButton = nullptr;
        CEGUI::Window* labelEdit = nullptr;
        CEGUI::Window* countEdit = nullptr;
        CEGUI::Window* spacingEdit = nullptr;
        void hide();
    };
    struct TrussTypeRow {
        CEGUI::Window* row = nullptr;
        CEGUI::Window* labelEdit = nullptr;
        CEGUI::Window* selector = nullptr;
    };

    // Loads the layout when the GUI is up; hidden.
    GUI_LayerSetting();
    ~GUI_LayerSetting() override;

    // ---- GUI_Base ---------------------------------------------------------------------------------
    void refresh() override;
    void leaveMode() override;
    void onUndoChanged(UndoBase* record) override;
    void onResized(uint32_t width, uint32_t height) override;
    // Shown only in work phase 0 (a show request in another phase hides the panel).
    void setVisible(bool show) override;
    // In a layer mode, assigns the layers of the selection to the mode's category; true.
    bool onSelectionChanged(void* undoSlot) override;
    // Template ranges (modes 24-30) and the floor drawing range (22); false outside phase 0.
    bool pickRay(const std::array<VORN::Plane, 6>& volume) override;
    // The floor base point while the point-pick state is 1; false.
    bool pickPoint(const VORN::Vector3& point) override;

    // ---- kind selection (the detail module's imports read it) -------------------------------------
    // Index 0 to 4 of the first selected "mComType_" window, 0 when none is selected.
    int32_t selectedComponentKind() const override;
    int32_t componentKind() const { return selectedComponentKind(); }
    // Selects that window alone; anything outside 0..4 selects none.
    void setSelectedComponentKind(int32_t kind);

    // ---- hooks of the main window -----------------------------------------------------------------
    // The marks follow the categories of the current drawing.
    void refreshCategories() { updateAssignmentMarks(); }
    // "ButtonSeach" enabled exactly when slot 0 has beams with columns or walls and every floor
    // of the current building has a base point and a drawing range.
    void updateCreateModelButton();
    // The "SOk" marks, "mOnlyPlateOutLine", the template-range overlays and the three building
    // values.
    void updateAssignmentMarks();
    void updateTutorialFlags();

    // ---- the interactive modes --------------------------------------------------------------------
    // Starts the mode of a category or range button (1-21, 24-30) as a click on it does.
    void startMode(int mode);
    int32_t assignMode = 0;
    int32_t pickState = 0;
    int32_t activeFloorIndex = -1;
    void setPickState(int state);

    // ---- the floor table and the axis grid --------------------------------------------------------
    void refreshFloorTable();
    void layoutFloorTable();
    void addStandardFloor();
    bool addAxisRowX();
    bool addAxisRowY();
    void renumberAxisRowsX();
    void renumberAxisRowsY();
    // Builds the typed grid on every floor; false without a floor, an X row or a Y row.
    bool applyAxisGrid();
    // The storey label of a row: "第N层" or "第A层~第B层" (no storey 0 for single storeys).
    static std::string storeyLabel(int32_t startStorey, int32_t firstStorey, int32_t count);
    // The X label after a row labelled `letter` covering `count` bays: 'A'..'Z', 'a'..'z'; an
    // empty text when the alphabet is used up (k >= 52).
    static std::string nextAxisLetter(char letter, int32_t count);

    std::vector<FloorRow> floorRows;
    std::vector<AxisRow> axisRowsX, axisRowsY;
    std::vector<TrussTypeRow> trussTypeRows;

    // ---- detail drawings --------------------------------------------------------------------------
    // "ButtonPhaseDwg": checks the frame (19) and table-border (20) categories and the table-head
    // ranges 1-4 of the current drawing (else says which is missing and touches nothing), adds a
    // standard floor when the first floor has no processor, fills the record from the popup and
    // starts the parse of the first floor's processor. True when the parse was started.
    bool startDetailParse(SearchParams& params);
    void refreshTrussTypeList();
    void syncDensityField();

    // ---- handlers (public for the tests that drive them as CEGUI does) ----------------------------
    bool onButtonClicked(const CEGUI::EventArgs& args);
    bool onMarkClicked(const CEGUI::EventArgs& args);
    bool onMethodToggled(const CEGUI::EventArgs& args);
    bool onOnlySlabOutlinesToggled(const CEGUI::EventArgs& args);
    bool onEditAccepted(const CEGUI::EventArgs& args);
    bool onFloorTableWheel(const CEGUI::EventArgs& args);
    bool onFloorScrollChanged(const CEGUI::EventArgs& args);
    bool onParseSettingsPopup(const CEGUI::EventArgs& args);
    bool onParseSettingEdited(const CEGUI::EventArgs& args);
    bool onComboSelectionAccepted(const CEGUI::EventArgs& args);
    bool onTrussComboDropped(const CEGUI::EventArgs& args);
    bool onRecalcWeightToggled(const CEGUI::EventArgs& args);
    bool onDensityChanged(const CEGUI::EventArgs& args);
    // Clicks the window as CEGUI's clicked event would.
    bool click(CEGUI::Window* window);

    // The named window of the panel (searched below the root and the three frames), or null.
    CEGUI::Window* findWindow(const std::string& path) const;
    // The guide's progress bits this panel owns (0x10, 0x20, 0x40, 0x80, 0x100, 0x200, 0x10000).
    uint32_t tutorialBits() const;

    // The method toggles: 0 drawing, 1 manual, 2 detail drawings; -1 when none is selected.
    int selectedMethod() const;
    void selectMethod(int method);
    // Turns the current view to look straight down unless it already does.
    static void turnViewToPlan();

private:
    void buildWindows();
    void registerTutorialTargets();
    void setupTrussTypeCombo(CEGUI::Window* combo);
    void wireButtons(CEGUI::Window* parent);
    void subscribeEdit(CEGUI::Window* box);
    void chooseCurrentDrawing();
    void applyDisplayRule();
    void runRecognition();
    void importDrawing();
    void importComponentList();
    void runDetailParseButton();
    void showAssignedLayers(int entityCategory, int textCategory);
    bool handleFloorRowButton(CEGUI::Window* sender);
    bool handleAxisRowDelete(CEGUI::Window* sender);
    void appendFloorRow();
    void makeAxisRow(bool xDirection);
    void resetPreviewObjects();
    ParmTabSearchProssor* firstFloorProcessor(bool addFloor);
    CEGUI::Window* buttonOfMode(int mode) const;
    int modeOfButton(const CEGUI::Window* window) const;

    CEGUI::Window* manualFrame_ = nullptr;
    CEGUI::Window* detailFrame_ = nullptr;
    CEGUI::Window* detailSettings_ = nullptr;
    std::array<CEGUI::Window*, 3> methodToggles_{};
    std::array<CEGUI::Window*, 5> kindWindows_{};
    std::vector<CEGUI::Window*> marks_;
    struct RowMetrics {
        float width[3] = {0, 0, 0}, height[3] = {0, 0, 0}, x[3] = {0, 0, 0}, y[3] = {0, 0, 0};
    } rowTemplateMetrics;
    std::unique_ptr<Widget_AutoScroll> axisScrollX_, axisScrollY_, trussScroll_;
    int32_t selectedKind_ = -1;
    uint32_t tutorialBits_ = 0;
};

}  // namespace zel
