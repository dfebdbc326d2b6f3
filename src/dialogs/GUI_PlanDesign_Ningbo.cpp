#include "dialogs/GUI_PlanDesign_Ningbo.h"

#include <CEGUI/CEGUI.h>

#include <charconv>
#include <cstdio>

#include "dialogs/RateCalculatorWindows.h"
#include "export/BuildingStatistics.h"
#include "model/ObjectManager.h"
#include "model/RateCalculatorRecords.h"
#include "ui/DialogScopes.h"

namespace zel {

namespace {

using ratewin::find;
using ratewin::markProjectChanged;
using ratewin::setText;
using ratewin::textOf;
using ratewin::wholeNumber;

constexpr const char* kNingboNoValue = "_";
constexpr const char* kNingboPrecastStairsHint = "预制梯道";
constexpr const char* kNingboAllStairsHint = "总梯道";

enum class NingboMeasure { Vertical, Horizontal, Stairs, Wall, Fixed, TypedAbove, Room, Typed };

struct NingboItemSpec {
    size_t row;          // 0, 1 the rows of Q1; 2..6 of Q2; 7..11 of Q3
    const char* toggle;  // below the row
    const char* label;   // below the row
    NingboMeasure measure;
    int argument;        // wall-face selector, room group, or fixed points
    float r0, r1, p0, p1;
    const char* box;     // typed ratio or precast stair flights, below the row
};

constexpr NingboItemSpec kNingboItems[GUI_PlanDesign_Ningbo::kItemCount] = {
    {0, "LabelMulti2", "LabelMulti5", NingboMeasure::Vertical, 0, 0.35f, 0.8f, 20, 30, nullptr},
    {0, "LabelMulti22", "LabelMulti52", NingboMeasure::Vertical, 0, 0.7f, 0.9f, 5, 10, nullptr},
    {0, "LabelMulti23", "LabelMulti53", NingboMeasure::Vertical, 0, 0.7f, 0.7f, 4, 4, nullptr},
    {1, "LabelMulti2", "LabelMulti5", NingboMeasure::Horizontal, 0, 0.7f, 0.8f, 10, 20, nullptr},
    {1, "LabelMulti22", "LabelMulti52", NingboMeasure::Stairs, 0, 0.7f, 0.8f, 3, 5, "Editbox2"},
    {2, "LabelMulti2", "LabelMulti5", NingboMeasure::Wall, 0, 0.8f, 0.8f, 5, 5, nullptr},
    {2, "LabelMulti22", "LabelMulti52", NingboMeasure::Wall, 1, 0.5f, 0.5f, 5, 5, nullptr},
    {3, "LabelMulti2", "LabelMulti5", NingboMeasure::Wall, 2, 0.5f, 0.8f, 2, 5, nullptr},
    {3, "LabelMulti22", "LabelMulti52", NingboMeasure::Wall, 3, 0.8f, 0.8f, 3.5f, 3.5f, nullptr},
    {3, "LabelMulti23", "LabelMulti53", NingboMeasure::Wall, 4, 0.5f, 0.8f, 1.2f, 3.0f, nullptr},
    {4, "LabelMulti", "LabelMulti5", NingboMeasure::Wall, 5, 0.5f, 0.5f, 5, 5, nullptr},
    {5, "LabelMulti", "LabelMulti5", NingboMeasure::Wall, 6, 0.8f, 0.8f, 2, 2, nullptr},
    {6, "LabelMulti2", "LabelMulti5", NingboMeasure::Wall, 7, 0.5f, 0.8f, 2, 5, nullptr},
    {6, "LabelMulti22", "LabelMulti52", NingboMeasure::Wall, 8, 0.5f, 0.8f, 1.2f, 3.0f, nullptr},
    {7, "LabelMulti2", "LabelMulti5", NingboMeasure::Fixed, 4, 0, 0, 4, 4, nullptr},
    {7, "LabelMulti22", "LabelMulti52", NingboMeasure::Fixed, 6, 0, 0, 6, 6, nullptr},
    {8, "LabelMulti", "LabelMulti5", NingboMeasure::TypedAbove, 0, 0.69f, 0.69f, 6, 6, "Editbox"},
    {9, "LabelMulti", "LabelMulti5", NingboMeasure::Room, 0, 0.7f, 0.9f, 3, 6, nullptr},
    {10, "LabelMulti", "LabelMulti5", NingboMeasure::Room, 1, 0.7f, 0.9f, 3, 6, nullptr},
    {11, "LabelMulti2", "LabelMulti5", NingboMeasure::Typed, 0, 0.5f, 0.7f, 1, 3, "Editbox"},
    {11, "LabelMulti22", "LabelMulti52", NingboMeasure::Typed, 0, 0.5f, 0.7f, 1, 3, "Editbox2"},
};

// The group and row window of each row.
constexpr std::pair<const char*, const char*> kNingboRows[GUI_PlanDesign_Ningbo::kRowCount] = {
    {"Q1", "StaticImage"},  {"Q1", "StaticImage2"}, {"Q2", "StaticImage"},  {"Q2", "StaticImage2"},
    {"Q2", "StaticImage3"}, {"Q2", "StaticImage4"}, {"Q2", "StaticImage5"}, {"Q3", "StaticImage"},
    {"Q3", "StaticImage2"}, {"Q3", "StaticImage3"}, {"Q3", "StaticImage4"}, {"Q3", "StaticImage5"},
};
constexpr size_t kNingboFixedFinishRow = 7;
constexpr std::array<float, 3> kNingboGroupMinimums = {20, 10, 6};

size_t ningboGroupOfRow(size_t row) { return row < 2 ? 0 : row < 7 ? 1 : 2; }

using NingboItem = GUI_PlanDesign_Ningbo::Item;
// The record's first two fields, toggle by toggle.
constexpr std::array<NingboItem, 12> kNingboPairTicks = {
    GUI_PlanDesign_Ningbo::kHorizontalPrefab, GUI_PlanDesign_Ningbo::kWall0,  GUI_PlanDesign_Ningbo::kWall7,      GUI_PlanDesign_Ningbo::kFinish4, GUI_PlanDesign_Ningbo::kVerticalPipes,
    GUI_PlanDesign_Ningbo::kWall5,            GUI_PlanDesign_Ningbo::kStairs, GUI_PlanDesign_Ningbo::kWall1,      GUI_PlanDesign_Ningbo::kWall8,   GUI_PlanDesign_Ningbo::kFinish6,
    GUI_PlanDesign_Ningbo::kHorizontalPipes,  GUI_PlanDesign_Ningbo::kWall6,
};
constexpr std::array<NingboItem, 9> kNingboOptionTicks = {
    GUI_PlanDesign_Ningbo::kVerticalPrefab, GUI_PlanDesign_Ningbo::kWall2, GUI_PlanDesign_Ningbo::kDryFloor, GUI_PlanDesign_Ningbo::kVerticalMould, GUI_PlanDesign_Ningbo::kWall3,
    GUI_PlanDesign_Ningbo::kKitchens,       GUI_PlanDesign_Ningbo::kVerticalRebar, GUI_PlanDesign_Ningbo::kWall4, GUI_PlanDesign_Ningbo::kBathrooms,
};

std::string ningboOneDecimal(float value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.1f", double(value));
    return text;
}

float ningboNumber(const CEGUI::Window* box)
{
    float v = 0;
    return wholeNumber(textOf(box), v) ? v : 0.0f;
}

// The whole text, blanks around it aside, as an integer; 0 when it is none.
int ningboInteger(const CEGUI::Window* box)
{
    const std::string text = textOf(box);
    const size_t b = text.find_first_not_of(" \t");
    const size_t e = text.find_last_not_of(" \t");
    if (b == std::string::npos)
        return 0;
    const char* first = text.data() + b;
    const char* last = text.data() + e + 1;
    if (*first == '+')
        ++first;
    int v = 0;
    auto [ptr, ec] = std::from_chars(first, last, v);
    return ec == std::errc() && ptr == last ? v : 0;
}

BuildingRecord* ningboBuilding()
{
    ObjectManager* objects = ObjectManager::getSingletonPtr();
    return objects ? &objects->currentBuilding() : nullptr;
}

void setNingboBoxEditable(CEGUI::Window* box, bool editable)
{
    if (auto* edit = dynamic_cast<CEGUI::Editbox*>(box))
        edit->setReadOnly(!editable);
}

const CEGUI::Window* ningboFired(const CEGUI::EventArgs& args)
{
    return static_cast<const CEGUI::WindowEventArgs&>(args).window;
}

template <size_t N>
size_t ningboIndexIn(const std::array<CEGUI::Window*, N>& windows, const CEGUI::Window* w)
{
    for (size_t i = 0; i < N; ++i)
        if (windows[i] && windows[i] == w)
            return i;
    return N;
}

template <size_t N>
size_t ningboFirstSelected(const std::array<CEGUI::Window*, N>& windows)
{
    for (size_t i = 0; i < N; ++i)
        if (isToggleSelected(windows[i]))
            return i;
    return N;
}

}  // namespace

float ningboPoints(float ratio, float r0, float r1, float p0, float p1)
{
    if (ratio < r0)
        return 0.0f;
    if (r1 <= r0 || ratio >= r1)
        return r1 <= r0 ? p0 : p1;
    return p0 + (ratio - r0) * (p1 - p0) / (r1 - r0);
}

NingboRatios computeNingboRatios(BuildingRecord& building, const NingboInputs& in)
{
    // One reading of the floors for all fifteen measures: the walls listed and measured once.
    BuildingFigures figures(building);
    NingboRatios r;
    r.vertical = verticalPrefabVolumeRatio(figures, in.coefficientA, in.coefficientB, in.referenceArea);
    r.horizontal = memberPrefabRatio(figures, false, true, false, true, false, true);
    for (int t = 0; t < 9; ++t)
        r.wallFaces[size_t(t)] = wallFaceRatio(figures, t);
    r.rooms = {integratedRoomRatio(figures, 0), integratedRoomRatio(figures, 1)};
    r.volume = weightedPrefabVolumeRatio(figures, in.kinds, in.coefficientA, 1.0f, in.wallFactor, in.referenceArea);
    r.standardisation = {repetitionRatio(figures, 0), repetitionRatio(figures, 1)};
    return r;
}

std::string formatFixed(double value, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

GUI_PlanDesign_Ningbo::GUI_PlanDesign_Ningbo()
{
    specifiedCoefficients_ = {{
        {{{0.3142, 0.3236}, {0.3438, 0.3507}, {0.333, 0.3463}}},
        {{{0.25, 0.28}, {0.35, 0.38}, {0.3, 0.33}}},
    }};
    prefabForm_ = loadDialogLayoutRoot(kPrefabLayout, "Form2");
    assemblyForm_ = takeDialogRoot(*this, kAssemblyLayout, "Form");
    buildAssemblyForm();
    buildPrefabForm();
    buildCoefficientWindow();
}

GUI_PlanDesign_Ningbo::~GUI_PlanDesign_Ningbo()
{
    windowPreparer = nullptr;
    CEGUI::WindowManager* manager = CEGUI::WindowManager::getSingletonPtr();
    CEGUI::Window* root = rootWindow();
    destroyDialogRoot(*this);
    if (!manager)
        return;
    for (CEGUI::Window* w : {assemblyForm_, prefabForm_, coefficientForm_})
        if (w && w != root) {
            if (CEGUI::Window* parent = w->getParent())
                parent->removeChild(w);
            manager->destroyWindow(w);
        }
}

void GUI_PlanDesign_Ningbo::showForm(CEGUI::Window* form)
{
    if (form && (form == assemblyForm_ || form == prefabForm_))
        setRootWindow(form);
}

CEGUI::Window* GUI_PlanDesign_Ningbo::assemblyWindow(const std::string& path) const
{
    return find(assemblyForm_, path);
}

CEGUI::Window* GUI_PlanDesign_Ningbo::prefabWindow(const std::string& path) const
{
    return find(prefabForm_, path);
}

CEGUI::Window* GUI_PlanDesign_Ningbo::coefficientWindow(const std::string& path) const
{
    return find(coefficientForm_, "Form3/" + path);
}

CEGUI::Window* GUI_PlanDesign_Ningbo::rowScoreLabel(Item item) const
{
    return rowLabels_[kNingboItems[item].row];
}

// ---- assembly-rate form ------------------------------------------------------------------------

void GUI_PlanDesign_Ningbo::buildAssemblyForm()
{
    if (!assemblyForm_)
        return;
    const char* groups[] = {"Q1", "Q2", "Q3"};
    for (size_t g = 0; g < 3; ++g)
        groupLabels_[g] = find(assemblyForm_, std::string(groups[g]) + "/LabelMulti2");
    for (size_t r = 0; r < kRowCount; ++r)
        rowLabels_[r] = find(assemblyForm_, std::string(kNingboRows[r].first) + "/" + kNingboRows[r].second +
                                                "/LabelMulti6");
    auto subscribeText = [this](CEGUI::Window* box) {
        if (box)
            box->subscribeEvent(CEGUI::Window::EventTextChanged,
                                CEGUI::Event::Subscriber(&GUI_PlanDesign_Ningbo::onRateEditChanged, this));
    };
    for (size_t i = 0; i < kItemCount; ++i) {
        const NingboItemSpec& spec = kNingboItems[i];
        const std::string row = std::string(kNingboRows[spec.row].first) + "/" + kNingboRows[spec.row].second + "/";
        ItemWindows& w = items_[i];
        w.toggle = find(assemblyForm_, row + spec.toggle);
        w.label = find(assemblyForm_, row + spec.label);
        if (spec.box)
            w.box = find(assemblyForm_, row + spec.box);
        const size_t group = ningboGroupOfRow(spec.row);
        auto handler = group == 0   ? &GUI_PlanDesign_Ningbo::onMainStructureToggled
                       : group == 1 ? &GUI_PlanDesign_Ningbo::onEnclosureToggled
                                    : &GUI_PlanDesign_Ningbo::onFinishToggled;
        if (w.toggle)
            w.toggle->subscribeEvent(CEGUI::ToggleButton::EventSelectStateChanged,
                                     CEGUI::Event::Subscriber(handler, this));
        subscribeText(w.box);
    }
    stairTotalBox_ = find(assemblyForm_, "Q1/StaticImage2/Editbox");
    subscribeText(stairTotalBox_);
    assemblyTotalButton_ = find(assemblyForm_, "Total/ButtonText");
    assemblyTotalLabel_ = find(assemblyForm_, "Total/LabelMulti4");
    if (assemblyTotalButton_)
        assemblyTotalButton_->subscribeEvent(CEGUI::PushButton::EventClicked,
                                             CEGUI::Event::Subscriber(&GUI_PlanDesign_Ningbo::onTotalClicked, this));
}

size_t GUI_PlanDesign_Ningbo::itemOf(const CEGUI::Window* toggle) const
{
    for (size_t i = 0; i < kItemCount; ++i)
        if (items_[i].toggle && items_[i].toggle == toggle)
            return i;
    return kItemCount;
}

void GUI_PlanDesign_Ningbo::scoreItem(size_t i, const NingboRatios* ratios)
{
    const NingboItemSpec& spec = kNingboItems[i];
    const ItemWindows& w = items_[i];
    const bool on = isToggleSelected(w.toggle);
    float score = 0;
    std::string label = kNingboNoValue;
    auto measured = [&](const RatioResult& r) {
        label = r.text;
        score = ningboPoints(r.ratio, spec.r0, spec.r1, spec.p0, spec.p1);
    };
    BuildingRecord* building = ningboBuilding();
    switch (spec.measure) {
    case NingboMeasure::Vertical:
        if (on && (ratios || building))
            measured(ratios ? ratios->vertical
                            : verticalPrefabVolumeRatio(*building, coefficientA(), coefficientB(), referenceArea()));
        break;
    case NingboMeasure::Horizontal:
        if (on && (ratios || building))
            measured(ratios ? ratios->horizontal : memberPrefabRatio(*building, false, true, false, true, false, true));
        break;
    case NingboMeasure::Wall:
        if (on && (ratios || building))
            measured(ratios ? ratios->wallFaces[size_t(spec.argument)] : wallFaceRatio(*building, spec.argument));
        break;
    case NingboMeasure::Room:
        if (on && (ratios || building))
            measured(ratios ? ratios->rooms[size_t(spec.argument)] : integratedRoomRatio(*building, spec.argument));
        break;
    case NingboMeasure::Stairs:
        if (on) {
            const float p = ningboNumber(w.box), a = ningboNumber(stairTotalBox_);
            const float ratio = p != 0 && a != 0 ? p / a : 0.0f;
            if (p != 0 || a != 0)
                label = formatFixed(ratio, 6);
            score = ningboPoints(ratio, spec.r0, spec.r1, spec.p0, spec.p1);
        }
        break;
    case NingboMeasure::Fixed:
        if (on) {
            score = spec.p0;
            label = std::to_string(spec.argument);
        }
        break;
    case NingboMeasure::TypedAbove:
        label = textOf(w.box);
        if (on)
            score = ningboNumber(w.box) > spec.r0 ? spec.p0 : 0.0f;
        break;
    case NingboMeasure::Typed:
        label = textOf(w.box);
        if (on)
            score = ningboPoints(ningboNumber(w.box), spec.r0, spec.r1, spec.p0, spec.p1);
        break;
    }
    itemScores_[i] = score;
    setText(w.label, label);
}

float GUI_PlanDesign_Ningbo::rowScore(size_t row) const
{
    float sum = 0;
    for (size_t i = 0; i < kItemCount; ++i)
        if (kNingboItems[i].row == row)
            sum += itemScores_[i];
    return sum;
}

float GUI_PlanDesign_Ningbo::groupScore(int group) const
{
    float sum = 0;
    for (size_t r = 0; r < kRowCount; ++r)
        if (ningboGroupOfRow(r) == size_t(group))
            sum += rowScore(r);
    return sum;
}

void GUI_PlanDesign_Ningbo::showRow(size_t row)
{
    if (row == kNingboFixedFinishRow) {
        // The two fixed options show their points as they are, or nothing.
        const float s = rowScore(row);
        setText(rowLabels_[row], s > 0 ? std::to_string(int(s)) : kNingboNoValue);
        return;
    }
    setText(rowLabels_[row], ningboOneDecimal(rowScore(row)));
}

void GUI_PlanDesign_Ningbo::colourGroup(int g)
{
    if (CEGUI::Window* label = groupLabels_[size_t(g)])
        label->setProperty("NormalTextColour",
                           groupScore(g) < kNingboGroupMinimums[size_t(g)] ? kMissedColour : kReachedColour);
}

void GUI_PlanDesign_Ningbo::emptyBox(CEGUI::Window* box, bool editable)
{
    restoreUpdatingFlag scope(updating);
    setNingboBoxEditable(box, editable);
    setText(box, "");
}

bool GUI_PlanDesign_Ningbo::onMainStructureToggled(const CEGUI::EventArgs& args)
{
    return onAssemblyToggled(args);
}

bool GUI_PlanDesign_Ningbo::onEnclosureToggled(const CEGUI::EventArgs& args)
{
    return onAssemblyToggled(args);
}

bool GUI_PlanDesign_Ningbo::onFinishToggled(const CEGUI::EventArgs& args)
{
    return onAssemblyToggled(args);
}

bool GUI_PlanDesign_Ningbo::onAssemblyToggled(const CEGUI::EventArgs& args)
{
    if (updating)
        return true;
    restoreUpdatingFlag scope(updating);
    const size_t i = itemOf(ningboFired(args));
    if (i == kItemCount)
        return true;
    markProjectChanged();
    const bool on = isToggleSelected(items_[i].toggle);
    const size_t row = kNingboItems[i].row;
    if (i == kStairs) {
        // Both boxes open empty with the tick and show what they are for without it.
        emptyBox(items_[i].box, on);
        emptyBox(stairTotalBox_, on);
        if (!on) {
            setText(items_[i].box, kNingboPrecastStairsHint);
            setText(stairTotalBox_, kNingboAllStairsHint);
        }
        scoreItem(i);
        showRow(row);
        return true;
    }
    if ((i == kFinish4 || i == kFinish6) && on) {
        const size_t other = i == kFinish4 ? kFinish6 : kFinish4;
        setToggleSelected(items_[other].toggle, false);
        scoreItem(other);
    }
    if (items_[i].box)
        emptyBox(items_[i].box, on);
    scoreItem(i);
    showRow(row);
    colourGroup(int(ningboGroupOfRow(row)));
    return true;
}

bool GUI_PlanDesign_Ningbo::onRateEditChanged(const CEGUI::EventArgs& args)
{
    if (updating)
        return true;
    restoreUpdatingFlag scope(updating);
    const CEGUI::Window* box = ningboFired(args);
    if (box == countBox_) {
        scoreCount();
    } else if (box == valueBox_) {
        scoreValue();
    } else if (const size_t k = ningboIndexIn(bonusBoxes_, box); k < bonusBoxes_.size()) {
        scoreStandardisation(k + 2);
        showBonusSubtotal();
        markProjectChanged();
        return true;
    } else {
        for (size_t i = 0; i < kItemCount; ++i)
            if (items_[i].box == box || (i == kStairs && box == stairTotalBox_)) {
                scoreItem(i);
                showRow(kNingboItems[i].row);
            }
    }
    markProjectChanged();
    colourGroup(2);
    return true;
}

bool GUI_PlanDesign_Ningbo::onTotalClicked(const CEGUI::EventArgs& args)
{
    if (updating)
        return true;
    restoreUpdatingFlag scope(updating);
    const CEGUI::Window* button = ningboFired(args);
    if (button == assemblyTotalButton_)
        updateAssemblyTotal();
    else if (button == prefabTotalButton_)
        updatePrefabTotal();
    return true;
}

void GUI_PlanDesign_Ningbo::updateAssemblyTotal()
{
    float sum = 0;
    for (size_t r = 0; r < kRowCount; ++r)
        sum += rowScore(r);
    assemblyTotal_ = sum;
    setText(assemblyTotalLabel_, ningboOneDecimal(sum));
}

// ---- specified coefficients --------------------------------------------------------------------

void GUI_PlanDesign_Ningbo::buildCoefficientWindow()
{
    coefficientForm_ = loadDialogLayoutRoot(kCoefficientLayout, "Form3");
    if (!coefficientForm_)
        return;
    coefficientForm_->setMaxSize(CEGUI::USize(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0)));
    areaBox_ = coefficientWindow("Editbox");
    wallFactorOption_ = coefficientWindow("RadioButtonPlanTable");
    for (size_t c = 0; c < 2; ++c) {
        const std::string name = c == 0 ? "RadioButtonPlanTable" : "RadioButtonPlanTable2";
        aColumns_[c] = coefficientWindow("StaticImage/" + name);
        bColumns_[c] = coefficientWindow("StaticImage3/" + name);
    }
    for (size_t r = 0; r < 3; ++r) {
        const std::string name = "RadioButtonPlanTable" + std::to_string(r + 3);
        aRows_[r] = coefficientWindow("StaticImage2/" + name);
        bRows_[r] = coefficientWindow("StaticImage4/" + name);
    }
    aBox_ = coefficientWindow("StaticImage2/Editbox");
    bBox_ = coefficientWindow("StaticImage4/Editbox");
    for (const auto* group : {&aColumns_, &bColumns_})
        for (CEGUI::Window* w : *group)
            if (w)
                w->subscribeEvent(CEGUI::ToggleButton::EventSelectStateChanged,
                                  CEGUI::Event::Subscriber(&GUI_PlanDesign_Ningbo::onCoefficientOptionToggled, this));
    for (const auto* group : {&aRows_, &bRows_})
        for (CEGUI::Window* w : *group)
            if (w)
                w->subscribeEvent(CEGUI::ToggleButton::EventSelectStateChanged,
                                  CEGUI::Event::Subscriber(&GUI_PlanDesign_Ningbo::onCoefficientOptionToggled, this));
}

bool GUI_PlanDesign_Ningbo::onCoefficientOptionToggled(const CEGUI::EventArgs& args)
{
    if (updating)
        return true;
    const CEGUI::Window* w = ningboFired(args);
    for (size_t block = 0; block < 2; ++block) {
        const auto& rows = block == 0 ? aRows_ : bRows_;
        const auto& columns = block == 0 ? aColumns_ : bColumns_;
        const size_t rowFired = ningboIndexIn(rows, w), columnFired = ningboIndexIn(columns, w);
        if (rowFired == rows.size() && columnFired == columns.size())
            continue;
        // The row that fired, or the selected one (the first when none is).
        size_t r = rowFired < rows.size() ? rowFired : ningboFirstSelected(rows);
        if (r == rows.size())
            r = 0;
        // The column that fired, or the one selected.
        const size_t c = columnFired < columns.size() ? columnFired : (isToggleSelected(columns[0]) ? 0 : 1);
        setText(block == 0 ? aBox_ : bBox_, formatFixed(specifiedCoefficients_[block][r][c], block == 0 ? 4 : 2));
    }
    return true;
}

float GUI_PlanDesign_Ningbo::coefficientA() const { return ningboNumber(aBox_); }
float GUI_PlanDesign_Ningbo::coefficientB() const { return ningboNumber(bBox_); }
float GUI_PlanDesign_Ningbo::referenceArea() const { return ningboNumber(areaBox_); }

// ---- prefabrication-rate form ------------------------------------------------------------------

void GUI_PlanDesign_Ningbo::buildPrefabForm()
{
    if (!prefabForm_)
        return;
    prefabForm_->setMaxSize(CEGUI::USize(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0)));
    const char* kinds[] = {"CheckboxPlanTable",  "CheckboxPlanTable2", "CheckboxPlanTable3",
                           "CheckboxPlanTable4", "CheckboxPlanTable5", "CheckboxPlanTable6",
                           "CheckboxPlanTable7", "CheckboxPlanTable8", "CheckboxPlanTable82"};
    for (size_t k = 0; k < kindToggles_.size(); ++k) {
        kindToggles_[k] = prefabWindow(std::string("Y1/StaticImage/") + kinds[k]);
        if (kindToggles_[k])
            kindToggles_[k]->subscribeEvent(
                CEGUI::ToggleButton::EventSelectStateChanged,
                CEGUI::Event::Subscriber(&GUI_PlanDesign_Ningbo::onPrecastKindsToggled, this));
    }
    volumeText_ = prefabWindow("Y1/StaticImage/LabelMulti2");
    volumeLabel_ = prefabWindow("Y1/LabelMulti2");

    const std::string row = "Y2/StaticImage/StaticImage/", marks = "Y2/StaticImage/StaticImage4/",
                      points = "Y2/StaticImage2/";
    auto subscribe = [this](CEGUI::Window* w, bool (GUI_PlanDesign_Ningbo::*handler)(const CEGUI::EventArgs&)) {
        if (w)
            w->subscribeEvent(CEGUI::ToggleButton::EventSelectStateChanged, CEGUI::Event::Subscriber(handler, this));
    };
    auto subscribeText = [this](CEGUI::Window* box) {
        setNingboBoxEditable(box, false);
        if (box)
            box->subscribeEvent(CEGUI::Window::EventTextChanged,
                                CEGUI::Event::Subscriber(&GUI_PlanDesign_Ningbo::onRateEditChanged, this));
    };
    const char* options[] = {"RadioButtonPlanTable", "RadioButtonPlanTable2", "RadioButtonPlanTable3"};
    for (size_t i = 0; i < 3; ++i) {
        structureOptions_[i] = prefabWindow(row + options[i]);
        subscribe(structureOptions_[i], &GUI_PlanDesign_Ningbo::onStructureOptionToggled);
    }
    structureLabel_ = prefabWindow(points + "LabelMulti");
    countToggle_ = prefabWindow(row + "LabelMulti23");
    countBox_ = prefabWindow(row + "Editbox");
    countLabel_ = prefabWindow(points + "LabelMulti5");
    valueToggle_ = prefabWindow(row + "LabelMulti22");
    valueBox_ = prefabWindow(row + "Editbox2");
    valueLabel_ = prefabWindow(points + "LabelMulti4");
    fixedToggle_ = prefabWindow(row + "LabelMulti24");
    fixedLabel_ = prefabWindow(points + "LabelMulti6");
    const char* bonus[] = {"CheckboxTable", "CheckboxTable2", "CheckboxTable3", "CheckboxTable4"};
    const char* bonusMarks[] = {"LabelMulti7", "LabelMulti71", "LabelMulti72", "LabelMulti73"};
    for (size_t k = 0; k < 4; ++k) {
        bonusToggles_[k] = prefabWindow(row + bonus[k]);
        bonusMarks_[k] = prefabWindow(marks + bonusMarks[k]);
    }
    bonusBoxes_ = {prefabWindow(row + "Editbox5"), prefabWindow(row + "Editbox6")};
    bonusLabel_ = prefabWindow(points + "LabelMulti7");
    for (CEGUI::Window* t : {countToggle_, valueToggle_, fixedToggle_})
        subscribe(t, &GUI_PlanDesign_Ningbo::onPrefabBonusToggled);
    for (CEGUI::Window* t : bonusToggles_)
        subscribe(t, &GUI_PlanDesign_Ningbo::onPrefabBonusToggled);
    for (CEGUI::Window* box : {countBox_, valueBox_, bonusBoxes_[0], bonusBoxes_[1]})
        subscribeText(box);
    prefabTotalButton_ = prefabWindow("Total/LabelMulti/ButtonText");
    prefabTotalLabel_ = prefabWindow("Total/LabelMulti4");
    if (prefabTotalButton_)
        prefabTotalButton_->subscribeEvent(CEGUI::PushButton::EventClicked,
                                           CEGUI::Event::Subscriber(&GUI_PlanDesign_Ningbo::onTotalClicked, this));
}

NingboInputs GUI_PlanDesign_Ningbo::inputs() const
{
    NingboInputs in;
    in.coefficientA = coefficientA();
    in.coefficientB = coefficientB();
    in.referenceArea = referenceArea();
    in.wallFactor = isToggleSelected(wallFactorOption_) ? 1.0f : 0.9f;
    const size_t counted[7] = {0, 1, 2, 3, 4, 7, 8};
    for (size_t k = 0; k < 7; ++k)
        in.kinds[k] = isToggleSelected(kindToggles_[counted[k]]);
    return in;
}

void GUI_PlanDesign_Ningbo::computeVolumeRate(const NingboRatios* ratios)
{
    BuildingRecord* building = ningboBuilding();
    if (!ratios && !building)
        return;
    const NingboInputs in = inputs();
    const RatioResult r = ratios ? ratios->volume
                                 : weightedPrefabVolumeRatio(*building, in.kinds, in.coefficientA, 1.0f, in.wallFactor,
                                                             in.referenceArea);
    setText(volumeText_, r.text);
    volumeRatePercent_ = r.ratio * 100.0f;
    setText(volumeLabel_, ningboOneDecimal(volumeRatePercent_));
}

bool GUI_PlanDesign_Ningbo::onPrecastKindsToggled(const CEGUI::EventArgs&)
{
    if (updating)
        return true;
    restoreUpdatingFlag scope(updating);
    markProjectChanged();
    computeVolumeRate();
    return true;
}

bool GUI_PlanDesign_Ningbo::onStructureOptionToggled(const CEGUI::EventArgs& args)
{
    if (updating)
        return true;
    restoreUpdatingFlag scope(updating);
    const size_t i = ningboIndexIn(structureOptions_, ningboFired(args));
    if (i == structureOptions_.size())
        return true;
    markProjectChanged();
    if (isToggleSelected(structureOptions_[i]))
        for (size_t k = 0; k < structureOptions_.size(); ++k)
            if (k != i)
                setToggleSelected(structureOptions_[k], false);
    showStructureOption();
    return true;
}

void GUI_PlanDesign_Ningbo::showStructureOption()
{
    static constexpr int kPoints[3] = {6, 4, 2};
    const size_t i = ningboFirstSelected(structureOptions_);
    structureOptionScore_ = i < 3 ? float(kPoints[i]) : 0.0f;
    setText(structureLabel_, i < 3 ? std::to_string(kPoints[i]) : kNingboNoValue);
}

void GUI_PlanDesign_Ningbo::scoreCount()
{
    const int n = ningboInteger(countBox_);
    const int points = n >= 7 ? 4 : n >= 5 ? 3 : n >= 1 ? 2 : 0;
    countScore_ = float(points);
    setText(countLabel_, points > 0 ? std::to_string(points) : kNingboNoValue);
}

void GUI_PlanDesign_Ningbo::scoreValue()
{
    valueScore_ = ningboPoints(ningboNumber(valueBox_), 20, 40, 4, 6);
    setText(valueLabel_, ningboOneDecimal(valueScore_));
}

void GUI_PlanDesign_Ningbo::scoreFixed()
{
    const bool on = isToggleSelected(fixedToggle_);
    fixedScore_ = on ? 6.0f : 0.0f;
    setText(fixedLabel_, on ? "6" : kNingboNoValue);
}

void GUI_PlanDesign_Ningbo::scoreStandardisation(size_t k, const NingboRatios* ratios)
{
    if (k < 2) {
        float ratio = 0;
        std::string text = kNingboNoValue;
        BuildingRecord* building = ningboBuilding();
        if (isToggleSelected(bonusToggles_[k]) && (ratios || building)) {
            const RatioResult r = ratios ? ratios->standardisation[k] : repetitionRatio(*building, int(k));
            ratio = r.ratio;
            text = r.text;
        }
        setText(bonusMarks_[k], text);
        bonusScores_[k] = ningboPoints(ratio, 0.3f, 0.7f, 3, 5);
        return;
    }
    const CEGUI::Window* box = bonusBoxes_[k - 2];
    setText(bonusMarks_[k], textOf(box));
    bonusScores_[k] = ningboPoints(ningboNumber(box), 0.3f, 0.7f, 2, 4);
}

void GUI_PlanDesign_Ningbo::showBonusSubtotal()
{
    bonusSubtotal_ = bonusScores_[0] + bonusScores_[1] + bonusScores_[2] + bonusScores_[3];
    setText(bonusLabel_, ningboOneDecimal(bonusSubtotal_));
}

bool GUI_PlanDesign_Ningbo::onPrefabBonusToggled(const CEGUI::EventArgs& args)
{
    if (updating)
        return true;
    restoreUpdatingFlag scope(updating);
    const CEGUI::Window* w = ningboFired(args);
    const bool on = isToggleSelected(w);
    markProjectChanged();
    if (w == countToggle_) {
        emptyBox(countBox_, on);
        scoreCount();
    } else if (w == valueToggle_) {
        emptyBox(valueBox_, on);
        scoreValue();
    } else if (w == fixedToggle_) {
        scoreFixed();
    } else if (const size_t k = ningboIndexIn(bonusToggles_, w); k < bonusToggles_.size()) {
        if (k >= 2)
            emptyBox(bonusBoxes_[k - 2], on);
        scoreStandardisation(k);
        showBonusSubtotal();
    }
    return true;
}

void GUI_PlanDesign_Ningbo::updatePrefabTotal()
{
    showPrefabTotal(nullptr);
}

void GUI_PlanDesign_Ningbo::showPrefabTotal(const NingboRatios* ratios)
{
    computeVolumeRate(ratios);
    showStructureOption();
    prefabTotal_ = structureOptionScore_ + valueScore_ + countScore_ + fixedScore_ + bonusSubtotal_ +
                   volumeRatePercent_;
    setText(prefabTotalLabel_, ningboOneDecimal(prefabTotal_));
}

// ---- project record ----------------------------------------------------------------------------

void GUI_PlanDesign_Ningbo::storeChoices(NingboRecord& r) const
{
    for (size_t i = 0; i < kNingboPairTicks.size(); ++i)
        r.pairTicks[i] = isToggleSelected(items_[kNingboPairTicks[i]].toggle);
    for (size_t i = 0; i < kNingboOptionTicks.size(); ++i)
        r.optionTicks[i] = isToggleSelected(items_[kNingboOptionTicks[i]].toggle);
    r.rateTexts = {textOf(items_[kDryFloor].box), textOf(items_[kVerticalPipes].box),
                   textOf(items_[kHorizontalPipes].box)};
    r.referenceArea = textOf(areaBox_);
    for (size_t k = 0; k < 7; ++k)
        r.memberKinds[k] = isToggleSelected(kindToggles_[k]);
    r.extraKinds = {isToggleSelected(kindToggles_[7]), isToggleSelected(kindToggles_[8])};
    for (size_t i = 0; i < 3; ++i)
        r.structureOptions[i] = isToggleSelected(structureOptions_[i]);
    r.bonusItems = {isToggleSelected(valueToggle_),     isToggleSelected(fixedToggle_),
                    isToggleSelected(bonusToggles_[0]), isToggleSelected(bonusToggles_[1]),
                    isToggleSelected(bonusToggles_[2]), isToggleSelected(bonusToggles_[3])};
    r.bonusText = textOf(bonusBoxes_[1]);
    r.countText = textOf(countBox_);
    r.valueText = textOf(valueBox_);
    r.precastStairText = r.precastStairTextAgain = textOf(items_[kStairs].box);
    r.stairText = textOf(stairTotalBox_);
    r.countItem = isToggleSelected(countToggle_);
}

void GUI_PlanDesign_Ningbo::applyChoices(const NingboRecord& r)
{
    if (!assemblyForm_ || !prefabForm_ || !coefficientForm_)
        return;
    {
        restoreUpdatingFlag scope(updating);
        for (size_t i = 0; i < kNingboPairTicks.size(); ++i)
            setToggleSelected(items_[kNingboPairTicks[i]].toggle, r.pairTicks[i]);
        for (size_t i = 0; i < kNingboOptionTicks.size(); ++i)
            setToggleSelected(items_[kNingboOptionTicks[i]].toggle, r.optionTicks[i]);
        // Of the two fixed finish options the later one stays, as when they are ticked in turn.
        if (isToggleSelected(items_[kFinish6].toggle))
            setToggleSelected(items_[kFinish4].toggle, false);
        const std::array<NingboItem, 3> typed = {kDryFloor, kVerticalPipes, kHorizontalPipes};
        for (size_t i = 0; i < 3; ++i) {
            CEGUI::Window* box = items_[typed[i]].box;
            setNingboBoxEditable(box, isToggleSelected(items_[typed[i]].toggle));
            setText(box, r.rateTexts[i]);
        }
        const bool stairs = isToggleSelected(items_[kStairs].toggle);
        setNingboBoxEditable(items_[kStairs].box, stairs);
        setNingboBoxEditable(stairTotalBox_, stairs);
        // A ticked stair item opens with empty boxes where the record holds no typed flights (a
        // file before the stair texts, whose record still mirrors the unticked hints).
        auto typedOrEmpty = [](const std::string& t, const char* hint) { return t == hint ? std::string() : t; };
        setText(items_[kStairs].box, stairs ? typedOrEmpty(r.precastStairTextAgain, kNingboPrecastStairsHint)
                                            : std::string(kNingboPrecastStairsHint));
        setText(stairTotalBox_, stairs ? typedOrEmpty(r.stairText, kNingboAllStairsHint)
                                       : std::string(kNingboAllStairsHint));
        setText(areaBox_, r.referenceArea);

        for (size_t k = 0; k < 7; ++k)
            setToggleSelected(kindToggles_[k], r.memberKinds[k]);
        setToggleSelected(kindToggles_[7], r.extraKinds[0]);
        setToggleSelected(kindToggles_[8], r.extraKinds[1]);
        // Of the structural options the last one stored stays, as when they are selected in turn.
        size_t option = 3;
        for (size_t i = 0; i < 3; ++i)
            if (r.structureOptions[i])
                option = i;
        for (size_t i = 0; i < 3; ++i)
            setToggleSelected(structureOptions_[i], i == option);
        setToggleSelected(valueToggle_, r.bonusItems[0]);
        setToggleSelected(fixedToggle_, r.bonusItems[1]);
        for (size_t k = 0; k < 4; ++k)
            setToggleSelected(bonusToggles_[k], r.bonusItems[2 + k]);
        setToggleSelected(countToggle_, r.countItem);
        // The first typed standardisation ratio is not kept with the project.
        setNingboBoxEditable(bonusBoxes_[0], isToggleSelected(bonusToggles_[2]));
        setText(bonusBoxes_[0], "");
        setNingboBoxEditable(bonusBoxes_[1], isToggleSelected(bonusToggles_[3]));
        setText(bonusBoxes_[1], r.bonusText);
        setNingboBoxEditable(countBox_, isToggleSelected(countToggle_));
        setText(countBox_, r.countText);
        setNingboBoxEditable(valueBox_, isToggleSelected(valueToggle_));
        setText(valueBox_, r.valueText);
    }
    // Every score from the widgets and the building that was read, each ratio taken once.
    restoreUpdatingFlag scope(updating);
    BuildingRecord* building = ningboBuilding();
    if (!building)
        return;
    const NingboRatios ratios = computeNingboRatios(*building, inputs());
    for (size_t i = 0; i < kItemCount; ++i)
        scoreItem(i, &ratios);
    for (size_t row = 0; row < kRowCount; ++row)
        showRow(row);
    for (int g = 0; g < 3; ++g)
        colourGroup(g);
    updateAssemblyTotal();
    scoreCount();
    scoreValue();
    scoreFixed();
    for (size_t k = 0; k < 4; ++k)
        scoreStandardisation(k, &ratios);
    showBonusSubtotal();
    showPrefabTotal(&ratios);
}

}  // namespace zel
