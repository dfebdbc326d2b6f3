// The Ningbo calculator: the assembly-rate form (groups Q1 main structure, Q2 walls, Q3 finishes
// and fittings), the prefabrication-rate form (Y1 precast volume share, Y2 bonus points) and the
// window of specified coefficients both forms read. A ticked item measures a ratio of the current
// building, takes a typed ratio or count, or gives fixed points, and scores it by fixed bounds.
// The calculator shows no window of its own: the chooser puts the coefficient window and one form
// into its list. Ticks are the toggles' own states; ticks and typed texts are kept in the object
// manager's Ningbo record, and applying it scores every item from the model that was read.
// Application thread only.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string>

#include "export/BuildingStatistics.h"
#include "ui/GUI_Base.h"

namespace zel {

struct BuildingRecord;
struct NingboRecord;

// Every ratio the two Ningbo forms score, taken off one building.
struct NingboRatios {
    RatioResult vertical;                       // Q1 row 1: precast vertical members against A x area x B
    RatioResult horizontal;                     // Q1 row 2: precast beams and slab areas by plan area
    std::array<RatioResult, 9> wallFaces;       // Q2: wall-face shares of types 0..8
    std::array<RatioResult, 2> rooms;           // Q3 rows 3, 4: integrated kitchens, bathrooms
    RatioResult volume;                         // Y1: precast volume share of the member kinds given
    std::array<RatioResult, 2> standardisation; // Y2: slab panels, walls
};
struct NingboInputs {
    float coefficientA = 0, coefficientB = 0, referenceArea = 0, wallFactor = 1;
    bool kinds[7] = {};
};
NingboRatios computeNingboRatios(BuildingRecord& building, const NingboInputs& in);

// Points of a ratio rising linearly from p0 at r0 to p1 at r1: 0 below r0, p1 above r1. Equal
// bounds make a threshold: p0 from r0 on.
float ningboPoints(float ratio, float r0, float r1, float p0, float p1);

// The number in fixed notation with that many decimals ("0.3142", "0.25").
std::string formatFixed(double value, int decimals);

class GUI_PlanDesign_Ningbo : public GUI_Base {
public:
    static constexpr const char* kAssemblyLayout = "PlanDesign_Ningbo.layout";
    static constexpr const char* kPrefabLayout = "PlanDesign_Ningbo2.layout";
    static constexpr const char* kCoefficientLayout = "SpecifiedCoefficient.layout";
    static constexpr const char* kReachedColour = "FF000000";
    static constexpr const char* kMissedColour = "AAFF0000";

    // The toggles of the assembly-rate form, group by group and row by row.
    enum Item : size_t {
        kVerticalPrefab, kVerticalMould, kVerticalRebar,  // Q1 row 1
        kHorizontalPrefab, kStairs,                       // Q1 row 2
        kWall0, kWall1,                                   // Q2 row 1
        kWall2, kWall3, kWall4,                           // Q2 row 2
        kWall5,                                           // Q2 row 3
        kWall6,                                           // Q2 row 4
        kWall7, kWall8,                                   // Q2 row 5
        kFinish4, kFinish6,                               // Q3 row 1
        kDryFloor,                                        // Q3 row 2
        kKitchens,                                        // Q3 row 3
        kBathrooms,                                       // Q3 row 4
        kVerticalPipes, kHorizontalPipes,                 // Q3 row 5
        kItemCount
    };
    static constexpr size_t kRowCount = 12;

    GUI_PlanDesign_Ningbo();
    ~GUI_PlanDesign_Ningbo() override;

    void refresh() override {}
    void onUndoChanged(UndoBase*) override {}
    // Shown only through the chooser's list.
    void setVisible(bool) override {}

    CEGUI::Window* assemblyForm() const { return assemblyForm_; }
    CEGUI::Window* prefabForm() const { return prefabForm_; }
    CEGUI::Window* coefficientForm() const { return coefficientForm_; }
    // Makes the form the calculator's root window (the one the chooser shows).
    void showForm(CEGUI::Window* form);

    // Assembly-rate form.
    CEGUI::Window* toggle(Item item) const { return items_[item].toggle; }
    CEGUI::Window* itemLabel(Item item) const { return items_[item].label; }
    CEGUI::Window* rowScoreLabel(Item item) const;
    CEGUI::Window* groupLabel(int group) const { return groupLabels_[size_t(group)]; }
    float itemScore(Item item) const { return itemScores_[item]; }
    float q1Score() const { return rowScore(0); }
    float q1bScore() const { return rowScore(1); }
    float groupScore(int group) const;
    float assemblyTotal() const { return assemblyTotal_; }
    // Sums every row into assemblyTotal and shows it.
    void updateAssemblyTotal();

    // Prefabrication-rate form.
    float volumeRatePercent() const { return volumeRatePercent_; }
    float structureOptionScore() const { return structureOptionScore_; }
    float bonusSubtotal() const { return bonusSubtotal_; }
    float prefabTotal() const { return prefabTotal_; }
    // The volume rate again, the structural option's points, and the sum of everything.
    void updatePrefabTotal();

    // The forms' windows by role.
    CEGUI::Window* kindToggle(size_t position) const { return kindToggles_[position]; }
    CEGUI::Window* volumeRateLabel() const { return volumeLabel_; }
    CEGUI::Window* volumeRateText() const { return volumeText_; }
    CEGUI::Window* structureOption(size_t i) const { return structureOptions_[i]; }
    CEGUI::Window* structureLabel() const { return structureLabel_; }
    CEGUI::Window* countToggle() const { return countToggle_; }
    CEGUI::Window* countBox() const { return countBox_; }
    CEGUI::Window* countLabel() const { return countLabel_; }
    CEGUI::Window* valueToggle() const { return valueToggle_; }
    CEGUI::Window* valueBox() const { return valueBox_; }
    CEGUI::Window* valueLabel() const { return valueLabel_; }
    CEGUI::Window* fixedToggle() const { return fixedToggle_; }
    CEGUI::Window* fixedLabel() const { return fixedLabel_; }
    CEGUI::Window* bonusToggle(size_t k) const { return bonusToggles_[k]; }
    CEGUI::Window* bonusBox(size_t k) const { return bonusBoxes_[k]; }
    CEGUI::Window* bonusMark(size_t k) const { return bonusMarks_[k]; }
    CEGUI::Window* bonusSubtotalLabel() const { return bonusLabel_; }
    CEGUI::Window* prefabTotalButton() const { return prefabTotalButton_; }
    CEGUI::Window* prefabTotalLabel() const { return prefabTotalLabel_; }
    CEGUI::Window* assemblyTotalButton() const { return assemblyTotalButton_; }
    CEGUI::Window* assemblyTotalLabel() const { return assemblyTotalLabel_; }
    CEGUI::Window* stairTotalBox() const { return stairTotalBox_; }
    CEGUI::Window* itemBox(Item item) const { return items_[item].box; }
    // The window at a path below one of the three forms (null when missing).
    CEGUI::Window* assemblyWindow(const std::string& path) const;
    CEGUI::Window* prefabWindow(const std::string& path) const;
    CEGUI::Window* coefficientWindow(const std::string& path) const;

    // Ticks and texts into the record (before a save), and the record into the widgets followed
    // by scoring every item from the current building (after an open). Applying changes nothing
    // of the project's change state.
    void storeChoices(NingboRecord& record) const;
    void applyChoices(const NingboRecord& record);

    std::function<void(CEGUI::Window*)> windowPreparer;

private:
    struct ItemWindows {
        CEGUI::Window* toggle = nullptr;
        CEGUI::Window* label = nullptr;
        CEGUI::Window* box = nullptr;  // typed ratios; the precast stair flights
    };

    void buildAssemblyForm();
    void buildPrefabForm();
    void buildCoefficientWindow();

    bool onMainStructureToggled(const CEGUI::EventArgs& args);
    bool onEnclosureToggled(const CEGUI::EventArgs& args);
    bool onFinishToggled(const CEGUI::EventArgs& args);
    // The three groups' toggles: the item scored, its row shown and its group coloured.
    bool onAssemblyToggled(const CEGUI::EventArgs& args);
    bool onRateEditChanged(const CEGUI::EventArgs& args);
    bool onTotalClicked(const CEGUI::EventArgs& args);
    bool onCoefficientOptionToggled(const CEGUI::EventArgs& args);
    bool onPrecastKindsToggled(const CEGUI::EventArgs& args);
    bool onStructureOptionToggled(const CEGUI::EventArgs& args);
    bool onPrefabBonusToggled(const CEGUI::EventArgs& args);

    // The item of the toggle that fired; kItemCount for none.
    size_t itemOf(const CEGUI::Window* toggle) const;
    // One item's label and score from its toggle's state (and its box texts); a ticked model
    // item takes its ratio from `ratios`, or without them measures the current building now.
    void scoreItem(size_t item, const NingboRatios* ratios = nullptr);
    NingboInputs inputs() const;
    float rowScore(size_t row) const;
    // The row's score label; the group label red while the group misses its minimum.
    void showRow(size_t row);
    void colourGroup(int group);
    void emptyBox(CEGUI::Window* box, bool editable);

    float coefficientA() const;
    float coefficientB() const;
    float referenceArea() const;
    void computeVolumeRate(const NingboRatios* ratios = nullptr);
    void showStructureOption();
    void scoreCount();
    void scoreValue();
    void scoreFixed();
    // Bonus k (0, 1 model standardisation; 2, 3 typed ratios).
    void scoreStandardisation(size_t k, const NingboRatios* ratios = nullptr);
    void showBonusSubtotal();
    void showPrefabTotal(const NingboRatios* ratios);

    CEGUI::Window* assemblyForm_ = nullptr;
    CEGUI::Window* prefabForm_ = nullptr;
    CEGUI::Window* coefficientForm_ = nullptr;

    std::array<ItemWindows, kItemCount> items_{};
    std::array<float, kItemCount> itemScores_{};
    std::array<CEGUI::Window*, kRowCount> rowLabels_{};
    std::array<CEGUI::Window*, 3> groupLabels_{};
    CEGUI::Window* stairTotalBox_ = nullptr;
    CEGUI::Window* assemblyTotalButton_ = nullptr;
    CEGUI::Window* assemblyTotalLabel_ = nullptr;
    float assemblyTotal_ = 0;

    // Coefficient window.
    CEGUI::Window* areaBox_ = nullptr;
    CEGUI::Window* wallFactorOption_ = nullptr;
    std::array<CEGUI::Window*, 2> aColumns_{}, bColumns_{};
    std::array<CEGUI::Window*, 3> aRows_{}, bRows_{};
    CEGUI::Window* aBox_ = nullptr;
    CEGUI::Window* bBox_ = nullptr;
    // Blocks A and B, three rows by two columns each.
    std::array<std::array<std::array<double, 2>, 3>, 2> specifiedCoefficients_{};

    // Prefabrication-rate form.
    std::array<CEGUI::Window*, 9> kindToggles_{};  // "CheckboxPlanTable", 2..7, "CheckboxPlanTable8", "82"
    CEGUI::Window* volumeText_ = nullptr;
    CEGUI::Window* volumeLabel_ = nullptr;
    std::array<CEGUI::Window*, 3> structureOptions_{};
    CEGUI::Window* structureLabel_ = nullptr;
    CEGUI::Window* countToggle_ = nullptr;
    CEGUI::Window* countBox_ = nullptr;
    CEGUI::Window* countLabel_ = nullptr;
    CEGUI::Window* valueToggle_ = nullptr;
    CEGUI::Window* valueBox_ = nullptr;
    CEGUI::Window* valueLabel_ = nullptr;
    CEGUI::Window* fixedToggle_ = nullptr;
    CEGUI::Window* fixedLabel_ = nullptr;
    std::array<CEGUI::Window*, 4> bonusToggles_{};
    std::array<CEGUI::Window*, 2> bonusBoxes_{};   // "Editbox5", "Editbox6"
    std::array<CEGUI::Window*, 4> bonusMarks_{};
    CEGUI::Window* bonusLabel_ = nullptr;
    CEGUI::Window* prefabTotalButton_ = nullptr;
    CEGUI::Window* prefabTotalLabel_ = nullptr;

    float structureOptionScore_ = 0, valueScore_ = 0, countScore_ = 0, fixedScore_ = 0;
    std::array<float, 4> bonusScores_{};
    float bonusSubtotal_ = 0, volumeRatePercent_ = 0, prefabTotal_ = 0;
};

}  // namespace zel
