// Page 3 of the parsing dialog, the formula editor: the length formula of the selected bars
// (segment lengths times multipliers, diameter times a multiple, an additional length), the new
// single length and weight against the drawing's, length and weight statistics, and the apply
// and restore of the formula values into the bars.
#include "dialogs/GUI_ParmtabPhase.h"

#include <CEGUI/CEGUI.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <numbers>

#include "dialogs/GUI_AutoSaveSet.h"
#include "dialogs/GUI_LayerSetting.h"
#include "foundation/LogBase.h"
#include "model/ObjectManager.h"
#include "reverse/DwgDraw_SingleSubPlate.h"
#include "reverse/TabPhaseResoult.h"
#include "ui/CeguiText.h"
#include "ui/DialogScopes.h"
#include "ui/FieldValueDisplay.h"
#include "ui/GUI_Main.h"
#include "ui/TreeView_Container.h"
#include "ui/TreeView_Item.h"

namespace zel {

namespace {

// These two mark a value in which the selected bars differ; the other numbers use -1 for that.
constexpr int32_t kMixedMultiD = -1000;
constexpr int32_t kMixedAdditional = -10000000;

int64_t formulaNearest(double v)
{
    return int64_t(std::llround(v));  // halves away from zero
}

// Text beyond 63 characters is cut by snprintf.
std::string formulaPrintf(const char* format, double v)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, v);
    return buffer;
}

// A decimal value with `decimals` places, or as an integer when it is whole at that precision
// (1.00 -> "1", 1.02 -> "1.02"): the field is read back for the new length, so the shown text
// keeps every decimal the value has.
std::string formulaDecimalText(double v, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    const int64_t scaled = formulaNearest(v * scale);
    // With two places 2.0 scales to 200, which 100 divides, and gives "2"; 6.25 scales to 625 and
    // gives "6.25"; 1.5 gives "1.50".
    if (scaled % int64_t(scale) == 0)
        return std::to_string(scaled / int64_t(scale));
    return formulaPrintf(("%." + std::to_string(decimals) + "f").c_str(), v);
}

std::string formulaFieldText(const CEGUI::Window* w)
{
    return w ? std::string(w->getText().c_str()) : std::string();
}

// The marker written by setFormulaText is how recomputeFormulaResults learns that an input has no
// common value. A null window counts as missing.
bool showsMissing(const CEGUI::Window* w)
{
    return !w || formulaFieldText(w) == kMissingValueText;
}

// Reads the leading number and stops at the first character that does not fit: "1.2.3", which the
// multiplier boxes accept, reads as 1.2, and empty text as 0.
double formulaNumber(const CEGUI::Window* w)
{
    const std::string text = formulaFieldText(w);
    return std::strtod(text.c_str(), nullptr);
}

// Stops at a decimal point, so "12.7" reads as 12.
int64_t formulaInteger(const CEGUI::Window* w)
{
    const std::string text = formulaFieldText(w);
    return std::strtoll(text.c_str(), nullptr, 10);
}

// Shows the value in black, or the missing marker in dark red when present is false; the passed
// text is then ignored.
void setFormulaText(CEGUI::Window* w, const std::string& text, bool present)
{
    if (!w)
        return;
    w->setText(utf8(present ? text : std::string(kMissingValueText)));
    const char* colour = present ? "FF000000" : "FFC00000";
    w->setProperty("NormalTextColour", colour);
}

// rho x k x pi: the weight of a bar of radius r and length l is this x r^2 x l.
double barWeightFactor()
{
    // Without an ObjectManager the density is 7850 and the factor 1, so weights can still be
    // computed.
    const ObjectManager* objects = ObjectManager::getSingletonPtr();
    const double density = objects ? double(objects->steelDensity) : 7850.0;
    const double factor = objects ? double(objects->rebarWeightFactor) : 1.0;
    return density * factor * std::numbers::pi;
}

}  // namespace

// Readies a row of plus sign, X, length box and multiplier box. All four windows must exist. Call
// it once per row, as a second call would subscribe the handler again and each edit would run
// twice.
void GUI_ParmtabPhase::prepareFormulaRow(const std::array<CEGUI::Window*, 4>& row)
{
    for (CEGUI::Window* w : row)
        w->setVisible(false);
    if (auto* box = dynamic_cast<CEGUI::Editbox*>(row[2]))
        box->setValidationString("[0-9]*");
    if (auto* box = dynamic_cast<CEGUI::Editbox*>(row[3]))
        box->setValidationString("[0-9.]*");
    for (CEGUI::Window* w : {row[2], row[3]})
        w->subscribeEvent(CEGUI::Window::EventTextChanged,
                          CEGUI::Event::Subscriber(&GUI_ParmtabPhase::onFormulaFieldEdit, this));
}

// Shows the formula the selected members have in common and marks each value in which they differ.
// Members without a formula are left out; if none remains, no segment row is shown and the numbers
// are 0.
void GUI_ParmtabPhase::fillFormulaEditor()
{
    if (!rootWindow())
        return;
    // Setting a text fires the text-changed event. onFormulaFieldEdit returns at once while
    // updating is set; otherwise filling the fields would write the shown values back into every
    // formula of the type.
    restoreUpdatingFlag scope(updating);
    const int32_t t = selectedBarType();
    std::vector<int32_t> chosen;
    for (const auto& item : *barMemberList_->currentItems)
        if (item->selected && item->userData >= 0)
            chosen.push_back(int32_t(item->userData));
    std::sort(chosen.begin(), chosen.end());
    if (t < 0 || size_t(t) >= barTypes_.size() || chosen.empty()) {
        consolePrint("位置错误，请刷新列表", kConsoleError);
        return;
    }
    std::vector<const rebarInfo*> members;
    for (int32_t index : chosen)
        if (size_t(index) < barTypes_[size_t(t)].size() && barTypes_[size_t(t)][size_t(index)].row->rebuild)
            members.push_back(barTypes_[size_t(t)][size_t(index)].row.get());

    std::vector<rebarRebuildInfo::Segment> segments;
    double multiD = 0;
    int32_t additional = 0;
    double drawingLength = 0, drawingWeight = 0;
    int32_t kind = 0, diameter = 0;
    std::string name;
    bool nameValid = true;
    if (!members.empty()) {
        // The first member supplies the starting values, and the loop compares the others with
        // them.
        const rebarInfo& first = *members.front();
        const rebarRebuildInfo& f = *first.rebuild;
        segments = f.segments;
        multiD = f.multiD;
        additional = f.additionalLength;
        drawingLength = first.savedLength;
        drawingWeight = first.savedUnitWeight;
        kind = f.kind;
        diameter = f.diameterMm;
        name = f.name;
        bool segmentsCompared = true;
        for (size_t m = 1; m < members.size(); ++m) {
            const rebarInfo& row = *members[m];
            const rebarRebuildInfo& g = *row.rebuild;
            // Differing segment counts empty the list and end the comparison for good, so no rows
            // are shown. With equal counts each value is judged alone: lengths 100, 200 and 100,
            // 250 leave 100 and -1.
            if (segmentsCompared) {
                if (g.segments.size() != segments.size()) {
                    segments.clear();
                    segmentsCompared = false;
                } else {
                    for (size_t s = 0; s < segments.size(); ++s) {
                        if (segments[s].lengthMm != g.segments[s].lengthMm)
                            segments[s].lengthMm = -1;
                        if (segments[s].multiplierX100 != g.segments[s].multiplierX100)
                            segments[s].multiplierX100 = -1;
                    }
                }
            }
            if (multiD != kMixedMultiD && std::abs(double(g.multiD) - multiD) > 0.01)
                multiD = kMixedMultiD;
            if (additional != kMixedAdditional && g.additionalLength != additional)
                additional = kMixedAdditional;
            // The tolerance is one millimetre, as the length is in metres; it is turned into
            // millimetres for oldLength_ below.
            if (drawingLength != -1 && std::abs(double(row.savedLength) - drawingLength) > 0.001)
                drawingLength = -1;
            if (drawingWeight != -1 && std::abs(double(row.savedUnitWeight) - drawingWeight) > 0.0001)
                drawingWeight = -1;
            if (kind != -1 && g.kind != kind)
                kind = -1;
            if (diameter != -1 && g.diameterMm != diameter)
                diameter = -1;
            // A name has no spare value to mark a difference, hence the separate flag.
            if (g.name != name)
                nameValid = false;
        }
    }

    // Type and name.
    if (auto* combo = dynamic_cast<CEGUI::Combobox*>(customType_)) {
        combo->clearAllSelections();
        // The kind is used as the item's position, so the combo box must list its entries in the
        // order of the kinds.
        if (kind >= 0 && size_t(kind) < combo->getItemCount()) {
            combo->setItemSelectState(size_t(kind), true);
            combo->setText(combo->getListboxItemFromIndex(size_t(kind))->getText());
        } else {
            combo->setText(utf8(kMissingValueText));
        }
    }
    customTypeName_->setText(utf8(nameValid ? name : std::string(kMissingValueText)));
    customTypeName_->setEnabled(kind == 1);

    // Rows: more when needed, the first row's windows as their pattern.
    const std::array<CEGUI::Window*, 4> pattern = formulaRows_.front();
    // Rows are only ever added here; surplus ones are hidden below and used again. pattern is a
    // copy, since push_back may move the rows in memory.
    while (formulaRows_.size() < segments.size()) {
        const size_t index = formulaRows_.size();
        CEGUI::WindowManager& manager = CEGUI::WindowManager::getSingleton();
        std::array<CEGUI::Window*, 4> row{};
        const char* types[4] = {"centre/LabelBlack", "centre/LabelBlack", "centre/Editbox", "centre/Editbox"};
        for (size_t k = 0; k < 4; ++k) {
            row[k] = manager.createWindow(types[k]);
            // From the ninth segment on, rows stand in a second column 160 pixels to the right.
            // The horizontal place is fixed at creation, the vertical one is set at each fill:
            // index 9 goes to the second line of that column.
            row[k]->setPosition(pattern[k]->getPosition() +
                                CEGUI::UVector2(CEGUI::UDim(0, index >= 8 ? 160.0f : 0.0f), CEGUI::UDim(0, 0)));
            row[k]->setSize(pattern[k]->getSize());
            pattern[0]->getParent()->addChild(row[k]);
        }
        row[0]->setText("+");
        row[1]->setText("X");
        // Lengths are for display: a multiplier can be edited here, a segment length cannot.
        if (auto* box = dynamic_cast<CEGUI::Editbox*>(row[2]))
            box->setReadOnly(true);
        prepareFormulaRow(row);
        formulaRows_.push_back(row);
    }
    const float step = pattern[2]->getPixelSize().d_height + 5.0f;
    // Row 0 is put back at this same position with offset 0, so repeated fills do not make the
    // rows drift.
    const CEGUI::UDim y0 = pattern[2]->getYPosition();
    for (size_t l = 0; l < formulaRows_.size(); ++l) {
        const auto& row = formulaRows_[l];
        const bool shown = l < segments.size();
        for (size_t k = 0; k < 4; ++k) {
            // The first row has no plus sign in front of it.
            row[k]->setVisible(shown && !(l == 0 && k == 0));
            if (shown)
                row[k]->setYPosition(y0 + CEGUI::UDim(0, float(l < 8 ? l : l - 8) * step));
        }
        if (!shown)
            continue;
        setFormulaText(row[2], std::to_string(segments[l].lengthMm), segments[l].lengthMm != -1);
        setFormulaText(row[3], formulaDecimalText(segments[l].multiplierX100 * 0.01, 2), segments[l].multiplierX100 != -1);
    }
    // Stands below the longer column: 3 segments give an offset of 3 steps, 11 segments give 8.
    formulaResults_[0]->setYPosition(y0 + CEGUI::UDim(0, float(std::min<size_t>(segments.size(), 8)) * step));
    formulaResults_[0]->setVisible(!segments.empty());

    setFormulaText(diameter_, std::to_string(diameter), diameter >= 0);
    // Two places, so that a multiple of 6.25 computes the length the apply will give.
    setFormulaText(formulaResults_[1], formulaDecimalText(multiD, 2), multiD != kMixedMultiD);
    setFormulaText(formulaResults_[2], std::to_string(additional), additional != kMixedAdditional);

    // Drawing length in millimetres, so 1.234 becomes 1234. A negative oldLength_ or oldWeight_
    // means the selected bars differ, and recomputeFormulaResults then shows no difference to the
    // drawing.
    oldLength_ = drawingLength < 0 ? -1 : int32_t(formulaNearest(drawingLength * 1000.0));
    oldWeight_ = float(drawingWeight);
    // Has to come last, because it reads its inputs from the texts set above.
    recomputeFormulaResults();
}

// Computes the new single length and weight from the shown texts, but the statistics from the
// stored rows and formulas. An edit must therefore reach the formulas before this call, as in
// onFormulaFieldEdit.
void GUI_ParmtabPhase::recomputeFormulaResults()
{
    if (!rootWindow())
        return;
    restoreUpdatingFlag scope(updating);
    // Without a shown segment (members of differing segment counts) there is no formula to sum.
    bool sumValid = !formulaRows_.empty() && formulaRows_.front()[2]->isVisible();
    int64_t sum = 0;
    // Shown rows come first without gaps, so the first hidden one ends the formula.
    for (const auto& row : formulaRows_) {
        if (!row[2]->isVisible())
            break;
        if (showsMissing(row[2]) || showsMissing(row[3])) {
            sumValid = false;
            break;
        }
        // Each product is rounded to whole millimetres before it is added: 130 x 1.02 = 132.6
        // counts as 133. With diameter 12, multiple 6.25 and an additional length of 10 the total
        // is 133 + 75 + 10 = 218.
        sum += formulaNearest(formulaNumber(row[3]) * formulaNumber(row[2]));
    }
    const bool lengthValid =
        sumValid && !showsMissing(formulaResults_[1]) && !showsMissing(diameter_) && !showsMissing(formulaResults_[2]);
    const int64_t d = formulaInteger(diameter_);
    const int64_t length =
        lengthValid ? formulaInteger(formulaResults_[2]) + formulaNearest(double(d) * formulaNumber(formulaResults_[1])) + sum : 0;
    // Half the diameter times 0.001 is the radius in metres, and the last factor turns the length
    // into metres. With the default density and factor, 1000 mm of a 12 mm bar weighs about 0.888.
    const double weight = double(length) * (barWeightFactor() * std::pow(double(d) * 0.0005, 2)) * 0.001;
    setFormulaText(formulaResults_[3], std::to_string(length), lengthValid);
    setFormulaText(formulaResults_[5], formulaPrintf("%.3f", weight), lengthValid);
    setFormulaText(formulaResults_[4], std::to_string(length - oldLength_), lengthValid && oldLength_ >= 0);
    setFormulaText(formulaResults_[6], formulaPrintf("%.3f", weight - double(oldWeight_)), lengthValid && oldWeight_ >= 0);

    const int32_t t = selectedBarType();
    if (t < 0 || size_t(t) >= barTypes_.size())
        return;
    const double k = barWeightFactor();
    struct Sums {
        double lf = 0, wf = 0, ld = 0, wd = 0;
        // A row without a formula adds to the drawing's sums only. The formula weight takes the
        // row's own radius, so an edited diameter does not show in it until writeBarValues has
        // stored the new radius.
        void take(const rebarInfo& b, double weightFactor)
        {
            const double n = double(b.count);
            if (b.rebuild) {
                const double l = double(b.rebuild->formulaLength());
                lf += l * n;
                wf += weightFactor * double(b.radius) * double(b.radius) * l * n;
            }
            ld += n * double(b.savedLength);
            wd += n * double(b.savedUnitWeight);
        }
    };
    // The three lines are the selected type, the selected sheet and all types. They overlap, so
    // one bar can count in each of them.
    std::array<Sums, 3> rows{};
    for (const BarTypeMember& member : barTypes_[size_t(t)])
        rows[0].take(*member.row, k);
    if (DwgDraw_SingleSubPlate* sheet = selectedSheet(); sheet && sheet->result)
        for (const auto& row : sheet->result->rebars)
            if (row)
                rows[1].take(*row, k);
    for (const BarType& type : barTypes_)
        for (const BarTypeMember& member : type)
            rows[2].take(*member.row, k);
    for (size_t i = 0; i < 3; ++i) {
        statistics_[i][0]->setText(formulaPrintf("%.0f", rows[i].lf * 1000.0));
        statistics_[i][1]->setText(formulaPrintf("%.2f", rows[i].wf));
        statistics_[i][2]->setText(formulaPrintf("%.0f", (rows[i].lf - rows[i].ld) * 1000.0));
        statistics_[i][3]->setText(formulaPrintf("%.2f", rows[i].wf - rows[i].wd));
    }
    updateSaveCaption();
}

// One handler for all fields of the editor. The density is dealt with first, as it belongs to no
// type and must work without a selection.
bool GUI_ParmtabPhase::onFormulaFieldEdit(const CEGUI::EventArgs& args)
{
    if (updating)
        return false;
    CEGUI::Window* w = static_cast<const CEGUI::WindowEventArgs&>(args).window;
    if (w == density_) {
        // Stored before the recomputation, because barWeightFactor reads the density from the
        // ObjectManager.
        if (ObjectManager* objects = ObjectManager::getSingletonPtr())
            objects->setRebarDensity(float(formulaNumber(w)));
        GUI_Main* main = GUI_Main::getSingletonPtr();
        if (main && main->autoSaveSet && main->autoSaveSet->visible)
            main->autoSaveSet->refresh();
        if (pages_[2]->isVisible())
            recomputeFormulaResults();
        if (main && main->layerSetting)
            main->layerSetting->syncDensityField();
        return true;
    }
    const int32_t t = selectedBarType();
    if (t < 0 || size_t(t) >= barTypes_.size())
        return false;
    // A name changes no number, so nothing is recomputed.
    if (w == customTypeName_) {
        setCustomTypeName(formulaFieldText(w));
        return true;
    }
    // This and the branches below write to every member of the type, selected or not. Editing a
    // field that showed the missing marker thus gives all of them one common value.
    if (w == diameter_) {
        const int32_t value = int32_t(formulaInteger(w));
        changeTypeFormulas([&](rebarRebuildInfo& f) { f.diameterMm = value; });
    } else if (w == formulaResults_[1]) {
        const float value = float(formulaNumber(w));
        changeTypeFormulas([&](rebarRebuildInfo& f) { f.multiD = value; });
    } else if (w == formulaResults_[2]) {
        const int32_t value = int32_t(formulaInteger(w));
        changeTypeFormulas([&](rebarRebuildInfo& f) { f.additionalLength = value; });
    } else {
        size_t j = 0;
        while (j < formulaRows_.size() && formulaRows_[j][3] != w)
            ++j;
        if (j == formulaRows_.size() || !w->isVisible())
            return false;  // a length box, or no row of the editor
        // Multipliers are stored in hundredths. Rounding is needed because 1.15 x 100 lies just
        // below 115 in binary and a plain cast would store 114.
        const int32_t value = int32_t(formulaNearest(formulaNumber(w) * 100.0));
        changeTypeFormulas([&](rebarRebuildInfo& f) {
            // A member with fewer segments than the edited row is left unchanged.
            if (j < f.segments.size())
                f.segments[j].multiplierX100 = value;
        });
    }
    recomputeFormulaResults();
    return true;
}

// Appends the members that have a formula, from the selected type or from all types. A type must
// be selected even for all types, and at least one of length and weight must be ticked. The
// pointers lead into barTypes_ and last only until it is changed.
bool GUI_ParmtabPhase::formulaTargets(bool allTypes, std::vector<BarTypeMember*>& members)
{
    const int32_t t = selectedBarType();
    if (!barTypeList_ || barTypeList_->items.empty() || t < 0 || size_t(t) >= barTypes_.size()) {
        consolePrint("数据错误，无法完成操作，已取消...", kConsoleError);
        return false;
    }
    if (!isToggleSelected(includeLength_) && !isToggleSelected(includeWeight_)) {
        consolePrint("请至少选择应用钢筋计算长度或应用钢筋计算重量，已取消...", kConsoleError);
        return false;
    }
    for (size_t i = 0; i < barTypes_.size(); ++i)
        if (allTypes || int32_t(i) == t)
            for (BarTypeMember& member : barTypes_[i])
                if (member.row->rebuild)
                    members.push_back(&member);
    return true;
}

// Writes either the formula's values or the saved drawing values into the bars. The saved fields
// are never written here, so the drawing values can be restored after any number of applies.
bool GUI_ParmtabPhase::writeBarValues(bool allTypes, bool fromFormula)
{
    std::vector<BarTypeMember*> members;
    if (!formulaTargets(allTypes, members))
        return false;
    const bool length = isToggleSelected(includeLength_);
    const bool weight = isToggleSelected(includeWeight_);
    const double k = barWeightFactor();
    for (BarTypeMember* member : members) {
        rebarInfo& row = *member->row;
        // formulaTargets has left out rows without a formula, so rebuild can be read here.
        const float l = fromFormula ? row.rebuild->formulaLength() : row.savedLength;
        if (length) {
            // Totals follow from the count: 4 bars of 2.5 make 10. The weight below uses l as
            // well, so it does not depend on the length being ticked.
            row.unitLength = l;
            row.totalLength = float(row.count) * l;
        }
        if (weight) {
            // The formula's weight from the radius the row has before this step.
            row.unitWeight =
                fromFormula ? float(k * double(row.radius) * double(row.radius) * double(l)) : row.savedUnitWeight;
            row.totalWeight = float(row.count) * row.unitWeight;
        }
        // The radius is set whichever box is ticked, and only after the weight has been computed:
        // 16 mm gives 0.008.
        row.radius = fromFormula ? float(row.rebuild->diameterMm) * 0.0005f : row.savedRadius;
    }
    return true;
}

bool GUI_ParmtabPhase::applyFormulas(bool allTypes)
{
    return writeBarValues(allTypes, true);
}

// Needs the same selection and ticks as applyFormulas, and likewise leaves rows without a formula
// alone.
bool GUI_ParmtabPhase::restoreDrawingValues(bool allTypes)
{
    return writeBarValues(allTypes, false);
}

}  // namespace zel
