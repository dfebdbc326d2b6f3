// The dialog that creates the precast stairs of a stair well from an imported section drawing:
// the storeys of the well, the lines of the section assigned to each storey (level line, the two
// walls, support ends, step starts), the step rows of every flight, one stair per storey laid into
// the section, and finally all of them placed in plan by a base point and a direction, which
// hands them to the floor layers. Its windows come from "CreateStair.layout"; while it is shown
// its undo steps go to the undo stack's second list, apart from the model's history.
// GUI_CreateStair.cpp holds the frame, GUI_CreateStairSection.cpp the line assignment and the
// overlays, GUI_CreateStairBuild.cpp the stairs and their placement, GUI_CreateStairSteps.cpp
// the step table. Application thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/GraphicsSystem.h"
#include "stair/stairSetting.h"
#include "ui/GUI_Base.h"
#include "vorn/core/Vector3.h"

namespace CEGUI {
class EventArgs;
class Window;
}  // namespace CEGUI

namespace zel {

class Shape3D;
class Stair;
class StrReferenceGraph;
class TreeView_Container;
class Widget_AutoScroll;

class GUI_CreateStair : public GUI_Base {
public:
    static constexpr const char* kLayout = "CreateStair.layout";
    static constexpr const char* kTitle = "按剖面创建楼梯";
    static constexpr const char* kBadInput = "输入的数据有误，请重新输入......";
    // Largest storey count the dialog takes, and the largest magnitude of a typed number.
    static constexpr int kMaxStoreys = 200;
    static constexpr double kMaxTypedValue = 1e7;

    // The dialog's steps: assigning the ±0.000 line, wall lines, support ends, step starts; then
    // waiting for the base point, for the direction, and the stairs placed.
    enum Step : int32_t {
        kStepLevelZero = 0,
        kStepWalls = 2,
        kStepSupports = 3,
        kStepStepStarts = 4,
        kStepPlaced = 5,
        kStepBasePoint = 6,
        kStepDirection = 7,
    };

    using OptionalPoint = std::optional<VORN::Vector3>;

    // One storey of the well. Levels are world z values; a higher level has a smaller z.
    struct SectionStorey {
        OptionalPoint levelLeft, levelRight;
        OptionalPoint wall1Lower, wall1Upper;
        OptionalPoint wall2Lower, wall2Upper;
        // Two points a line: line i of the support ends lies at landing level i (0 the floor,
        // flight count the top); line i of the step starts is the start of flight i.
        std::vector<OptionalPoint> supportLines;
        std::vector<OptionalPoint> stepStartLines;
        stairSetting setting;
        bool turned = false;  // the first flight runs towards -x
        std::shared_ptr<Stair> stair;

        bool hasLevel() const { return levelLeft.has_value(); }
        float level() const { return levelLeft ? levelLeft->z : 0.0f; }
        float height() const { return setting.height; }
        int flightCount() const { return setting.flightCount; }
        bool hasBothWalls() const { return wall1Lower && wall1Upper && wall2Lower && wall2Upper; }
        // Drops the stair (an unplaced stair is destroyed with its last holder).
        void releaseStair();
    };

    struct StepRowWidgets {
        CEGUI::Window* tread = nullptr;
        CEGUI::Window* riser = nullptr;
        CEGUI::Window* count = nullptr;
        CEGUI::Window* sign = nullptr;       // the "×" between tread and riser
        CEGUI::Window* countSign = nullptr;  // the "×" between riser and count
        CEGUI::Window* remove = nullptr;
    };
    struct FlightStepBlock {
        CEGUI::Window* background = nullptr;
        CEGUI::Window* header = nullptr;
        CEGUI::Window* addRow = nullptr;
        std::vector<StepRowWidgets> rows;
    };
    // Flights in the order of the setting's list, each a list of step rows.
    using StepTable = std::vector<StepCompList>;
    // The texts of the rows as shown (tread, riser, count), by block.
    using StepRowTexts = std::array<std::string, 3>;
    using StepTexts = std::vector<std::vector<StepRowTexts>>;

    GUI_CreateStair();
    ~GUI_CreateStair() override;

    // ---- slots of the dialog base -------------------------------------------------------------
    void refresh() override;
    void releaseModelReferences() override;
    void update(double seconds) override;
    void setVisible(bool show) override;
    bool pickPoint(const VORN::Vector3& point) override;
    bool pickSegment(const VORN::Vector3& first, const VORN::Vector3& second, uint32_t ownerType) override;
    void leaveMode() override {}
    void reset() override {}
    // Rectangle picks are not the dialog's: false.
    bool pickRay(const std::array<VORN::Plane, 6>& volume) override;

    // ---- event handlers (also called directly with the window) --------------------------------
    bool onButtonClicked(const CEGUI::EventArgs& args);
    bool onEditAccepted(const CEGUI::EventArgs& args);
    bool onOptionSelected(const CEGUI::EventArgs& args);
    void clickButton(CEGUI::Window* button);
    void acceptEdit(CEGUI::Window* edit);
    void optionSelected(CEGUI::Window* button);

    // ---- frame ----------------------------------------------------------------------------------
    void updateButtons();
    void rebuildStoreyList();
    // Reads a section through the file dialog (or the path); false when nothing was read.
    bool importSection(const std::string* path = nullptr);
    void centreView();
    void clearAssignments();
    void setOverlaysVisible(bool show);
    // The storey whose settings are shown (0 when no item is selected).
    int selectedStorey() const;
    void selectStorey(int index);
    bool customStoreyCount() const;
    // The window of that name below the root (null without one).
    CEGUI::Window* child(const char* name) const;
    std::string storeyText(int index) const;

    // ---- section lines ---------------------------------------------------------------------------
    void startAssignment(int32_t newStep);
    int assignSectionLine(VORN::Vector3 first, VORN::Vector3 second, int storey);
    void recordStateUndo();
    std::string getSectionState() const;
    void setSectionState(const std::string& state);
    // Landing level i of a storey (0 the floor level).
    static float landingLevel(const SectionStorey& storey, int i);

    // ---- overlays and previews -----------------------------------------------------------------
    void rebuildOverlays();
    static void prepareOverlayShape(std::shared_ptr<Shape3D>& slot, const std::array<float, 3>& colour);
    // The flight's outline in its own frame (x along the flight, y up).
    static std::vector<VORN::Vector3> buildFlightLayout(const stairSetting& setting, int flight, bool plain);
    // Index of the first preview of a storey.
    size_t firstPreviewOf(int storey) const;

    // ---- stairs ----------------------------------------------------------------------------------
    void createStairs();
    void startPlanAlignment();
    bool turnToCursor();
    bool storeyComplete(int storey) const;
    bool anyLiveStair() const;

    // ---- step table ------------------------------------------------------------------------------
    void buildStepTable(const StepTable& flights, const stairSetting& setting);
    StepTable readStepTable() const;
    void applyStepTable();
    StepTexts readStepTexts() const;
    // Shows the rows' texts in the blocks, with the headers of the setting.
    void layoutStepTable(const StepTexts& texts, const stairSetting& setting);
    static StepRowTexts stepRowTexts(const StepComp& row);
    CEGUI::Window* cloneTemplateWidget(int kind, CEGUI::Window* from, CEGUI::Window* parent);
    void addStepBlock();
    void addStepRow(FlightStepBlock& block);
    std::string stepBlockHeader(const stairSetting& setting, int block) const;

    // ---- the main window's mode ----------------------------------------------------------------
    void switchMainMode(uint32_t newMode, bool startsPlacement, bool startsAssignment);
    // The point the main window offers as its cursor point, with y = 0.
    VORN::Vector3 cursorPoint() const;

    // ---- state ---------------------------------------------------------------------------------
    std::unique_ptr<TreeView_Container> storeyList;
    std::unique_ptr<Widget_AutoScroll> settingScroll;
    std::vector<FlightStepBlock> stepBlocks;
    OptionalPoint zeroLeft, zeroRight;
    std::vector<SectionStorey> storeys;
    // Level lines, wall lines, support ends, step starts.
    std::array<std::shared_ptr<Shape3D>, 4> overlays;
    std::vector<std::shared_ptr<Shape3D>> previews;
    int32_t placingIndex = -1;
    std::unique_ptr<StrReferenceGraph> section;
    std::unique_ptr<ViewState> savedView;
    bool aligning = false;
    int32_t step = kStepLevelZero;
    VORN::Vector3 basePoint = VORN::Vector3::ZERO;
    uint32_t savedMainMode = 0;
    // Tests set the cursor point here instead of the main window's.
    std::optional<VORN::Vector3> cursorOverride;

    static constexpr std::array<float, 3> kLevelColour{0.75f, 0.0f, 0.0f};
    static constexpr std::array<float, 3> kWallColour{0.75f, 0.75f, 0.0f};
    static constexpr std::array<float, 3> kSupportColour{0.0f, 0.047059f, 0.705883f};
    static constexpr std::array<float, 3> kStepStartColour{0.0f, 0.75f, 0.0f};
    static constexpr std::array<float, 3> kForwardColour{0.0f, 0.75f, 0.75f};
    static constexpr std::array<float, 3> kBackwardColour{0.7f, 0.0f, 0.7f};

private:
    bool onStoreySelected();
    bool onStoreyLeaving();
    bool optionSelectedState(const char* name) const;
    void setOption(const char* name);
    void printHint(const std::string& text, int level) const;
};

}  // namespace zel
