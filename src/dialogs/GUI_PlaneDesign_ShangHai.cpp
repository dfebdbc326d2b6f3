/*
 * Turns the toggles, printed coefficients and typed corrections of the Shanghai form into the
 * results on its weight panel. The constructor takes four panels out of the layout and binds the
 * toggles into one flat list, with their numbers in a parallel one; the ranges and the saved
 * record use the same indices, so the binding order must not change. A user's change passes
 * guardOpen, settles the exclusive groups, marks the undo stack and ends in recalculate, which
 * gathers inputs, reads the current building and prints the rates. storeChoices and applyChoices
 * carry the same state to and from the project record.
 */
#include "dialogs/GUI_PlaneDesign_ShangHai.h"

#include <CEGUI/CEGUI.h>

#include <cstdio>

#include "dialogs/RateCalculatorWindows.h"

#include "foundation/LogBase.h"
#include "model/ObjectManager.h"
#include "model/RateCalculatorRecords.h"
#include "model/UndoStack.h"
#include "ui/DialogScopes.h"

namespace zel {

namespace {

using ratewin::find;
using ratewin::setText;
using ratewin::textOf;

// Gives six decimals, so 0.5 becomes "0.500000". The largest float has 39 digits before the point,
// which with sign, point, decimals and terminator makes 48 characters and fits the buffer.
std::string fixed6(float v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%f", double(v));
    return text;
}

using Range = GUI_PlaneDesign_ShangHai::Range;

// The exclusive groups: each weight row, the wall and partition coefficients, beam, column, slab.
std::vector<Range> exclusiveGroups()
{
    std::vector<Range> g(std::begin(GUI_PlaneDesign_ShangHai::kWeightRows), std::end(GUI_PlaneDesign_ShangHai::kWeightRows));
    for (Range r : {GUI_PlaneDesign_ShangHai::kWalls, GUI_PlaneDesign_ShangHai::kPartitions,
                    GUI_PlaneDesign_ShangHai::kBeams, GUI_PlaneDesign_ShangHai::kColumns,
                    GUI_PlaneDesign_ShangHai::kSlabs})
        g.push_back(r);
    return g;
}

}  // namespace

GUI_PlaneDesign_ShangHai::GUI_PlaneDesign_ShangHai()
{
    CEGUI::Window* root = takeDialogRoot(*this, kLayout, "PlanDesign_ShangHai");
    if (!root)
        return;
    // The root shows nothing of its own: it has no size and is hidden, while the panels are taken
    // out below and shown elsewhere.
    root->setSize(CEGUI::USize(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0)));
    root->setMouseInputPropagationEnabled(true);
    root->hide();
    const char* frames[] = {"TableFrameWeight", "TableFrameCorrect0", "TableFrameCorrect1", "TableFrameCorrect2"};
    const char* names[] = {"TableWeight", "TableCorrect0", "TableCorrect1", "TableCorrect2"};
    for (size_t i = 0; i < 4; ++i) {
        CEGUI::Window* frame = find(root, frames[i]);
        CEGUI::Window* panel = find(frame, names[i]);
        // The panel must leave its frame first, or destroying the frame could take the panel with
        // it.
        if (panel)
            frame->removeChild(panel);
        if (frame)
            CEGUI::WindowManager::getSingleton().destroyWindow(frame);
        panels_[i] = panel;
    }
    CEGUI::Window* weight = panels_[0];
    CEGUI::Window* c0 = panels_[1];
    CEGUI::Window* c1 = panels_[2];
    CEGUI::Window* c2 = panels_[3];
    // Adds to both lists even when a window was not found. A skipped entry would shift every later
    // index and break the ranges and saved records; a null entry only leaves that choice out.
    auto bind = [&](CEGUI::Window* toggle, CEGUI::Window* valueWindow) {
        if (toggle)
            toggle->subscribeEvent(CEGUI::ToggleButton::EventSelectStateChanged,
                                   CEGUI::Event::Subscriber(&GUI_PlaneDesign_ShangHai::onToggleChanged, this));
        toggles_.push_back(toggle);
        valueWindows_.push_back(valueWindow);
    };
    auto n = [](const char* base, size_t i) { return std::string(base) + std::to_string(i); };
    // Record order: methods, weight rows 0..4, increments, wall and partition coefficients, beam,
    // column and slab coefficients (slab choices 0..6), correction rows.
    for (size_t i = 0; i < 3; ++i)
        bind(find(weight, n("StaticImageMethod/RadioButton", i)), nullptr);
    // These 3 + 2 + 3 + 3 + 3 = 14 buttons follow the 3 methods, so they take indices 3 to 16 and
    // the increments start at 17.
    const size_t weightCounts[] = {3, 2, 3, 3, 3};
    for (size_t r = 0; r < 5; ++r)
        for (size_t i = 0; i < weightCounts[r]; ++i) {
            CEGUI::Window* b = find(weight, "StaticImage2/StaticImage" + std::to_string(r) + "/RadioButton" + std::to_string(i));
            // A weight button is its own value window: the number is read from its caption.
            bind(b, b);
        }
    for (size_t i = 0; i < 4; ++i)
        bind(find(c0, n("StaticImage4/Checkbox", i)), find(c0, n("StaticImage4/LabelMulti", i)));
    for (size_t i = 0; i < 6; ++i)
        bind(find(c0, n("StaticImage2/StaticImage0/RadioButton", i)), find(c0, n("StaticImage3/LabelMulti_cz", i)));
    // The last two partition boxes sit under another parent than the first four, but keep
    // consecutive indices.
    for (size_t i = 0; i < 6; ++i)
        bind(find(c0, i < 4 ? n("StaticImage2/StaticImage1/Checkbox", i) : n("StaticImage3/Checkbox", i)),
             find(c0, n("StaticImage3/LabelMulti_fcz", i)));
    for (size_t i = 0; i < 3; ++i)
        bind(find(c1, n("StaticImage2/StaticImage0/RadioButtonBeam", i)), find(c1, n("StaticImage3/LabelMulti_B", i)));
    for (size_t i = 0; i < 3; ++i)
        bind(find(c1, n("StaticImage2/StaticImage1/RadioButtonColumn", i)),
             find(c1, n("StaticImage3/LabelMulti_C", i)));
    for (size_t i = 0; i < 7; ++i) {
        // Slab choices 2 and 3 carry the number in their own caption; the others have a separate
        // label for it.
        const bool lower = i == 2 || i == 3;
        CEGUI::Window* b = find(c1, lower ? n("StaticImage3/RadioButton", i) : n("StaticImage2/StaticImage2/RadioButton", i));
        bind(b, lower ? b : find(c1, n("StaticImage3/LabelMulti_P", i)));
    }
    // The correction rows come last, at indices 46 to 52, which makes 53 toggles in all.
    for (size_t i = 0; i < 7; ++i)
        bind(find(c2, n("StaticImage2/Checkbox", i)), find(c2, n("StaticImage3/LabelMulti", i)));
    // Only the first six of the seven correction rows have an edit box.
    for (size_t j = 0; j < 6; ++j) {
        correctionBoxes_[j] = find(c2, "StaticImage4/LabelMulti" + std::to_string(j) + "/Editbox");
        if (correctionBoxes_[j])
            correctionBoxes_[j]->subscribeEvent(
                CEGUI::Window::EventTextChanged,
                CEGUI::Event::Subscriber(&GUI_PlaneDesign_ShangHai::onCorrectionTextChanged, this));
    }
    for (size_t r = 0; r < 5; ++r)
        results_[r] = find(weight, n("StaticImage4/LabelMulti", r));
    results_[5] = find(weight, "StaticImage4/LabelMultiTotalRes");
    recalculate_ = find(weight, "StaticImage/ButtonTextRecalculate");
    export_ = find(weight, "StaticImage/ButtonTextExport");
    beamHeightBox_ = find(weight, "StaticImage/EditboxBeamHeight");
    for (CEGUI::Window* b : {recalculate_, export_})
        if (b)
            b->subscribeEvent(CEGUI::PushButton::EventClicked,
                              CEGUI::Event::Subscriber(&GUI_PlaneDesign_ShangHai::onButtonClicked, this));
    // Has to follow the last bind, because it sizes the values by the toggles bound so far.
    readNumberTables();
}

GUI_PlaneDesign_ShangHai::~GUI_PlaneDesign_ShangHai()
{
    windowPreparer = nullptr;
    // The panels live apart from the root (in the chooser's list or nowhere).
    if (CEGUI::WindowManager* wm = CEGUI::WindowManager::getSingletonPtr())
        for (CEGUI::Window* panel : panels_)
            if (panel) {
                // The list may still hold the panel, so it is detached before it is destroyed.
                // Destroying the root would not reach it.
                if (CEGUI::Window* parent = panel->getParent())
                    parent->removeChild(panel);
                wm->destroyWindow(panel);
            }
    destroyDialogRoot(*this);
}

// Reads the coefficients from the window texts, so the layout is their source. The methods have no
// number and stay empty, as does any entry without a value window.
void GUI_PlaneDesign_ShangHai::readNumberTables()
{
    values_.assign(toggles_.size(), std::nullopt);
    for (size_t i = kMethods.count; i < toggles_.size(); ++i)
        if (valueWindows_[i])
            values_[i] = leadingNumber(textOf(valueWindows_[i]));
}

void GUI_PlaneDesign_ShangHai::setVisible(bool show)
{
    // Results are worked out before the form appears, so it does not open with figures from an
    // earlier state of the building.
    if (show) {
        restoreUpdatingFlag scope(updating);
        recalculate();
    }
    GUI_Base::setVisible(show);
}

// Takes a snapshot of the form for computeShanghaiRates and changes nothing. An absent number is
// passed on as absent, so that it can be told apart from a zero coefficient.
ShanghaiInputs GUI_PlaneDesign_ShangHai::inputs() const
{
    ShanghaiInputs in;
    auto on = [this](size_t i) { return isToggleSelected(toggles_[i]); };
    in.method = on(1) ? 1 : 0;
    in.correction = on(2);
    // Increments add up: two ticked boxes reading 1 and 2 give 3. A ticked box without a number
    // sets the missing flag, while the others are still summed.
    for (size_t i = 0; i < kIncrements.count; ++i)
        if (on(kIncrements.first + i)) {
            if (const auto& v = values_[kIncrements.first + i])
                in.increment += *v;
            else
                in.incrementMissing = true;
        }
    // The first selected of a group, or the last one for method 0's beams, columns and slabs.
    auto pick = [&](Range r, bool last) {
        ShanghaiPick p;
        for (size_t i = 0; i < r.count; ++i)
            if (on(r.first + i)) {
                p.selected = true;
                p.value = values_[r.first + i];
                // If slab choices 0 and 4 were both on, method 0 would run on and take the value
                // of 4, while method 1 would stop at 0. Two can be on because applyChoices
                // restores toggles without the exclusion pass of onToggleChanged.
                if (!last)
                    break;
            }
        return p;
    };
    in.wall = pick(kWalls, false);
    // All six partition values are passed, selected or not, since walls of different types may
    // each need their own.
    for (size_t i = 0; i < 6; ++i)
        in.partition[i] = values_[kPartitions.first + i];
    const bool last = in.method == 0;
    in.beam = pick(kBeams, last);
    in.column = pick(kColumns, last);
    in.slab = pick(kSlabs, last);
    for (size_t r = 0; r < 4; ++r)
        in.weights[r] = pick(kWeightRows[r], false);
    for (size_t j = 0; j < 7; ++j) {
        in.correctionOn[j] = on(kCorrections.first + j);
        in.correctionCoefficient[j] = values_[kCorrections.first + j];
        // Empty text, or text that does not start with a number, counts as 0.
        if (j < 6)
            in.typed[j] = leadingNumber(textOf(correctionBoxes_[j])).value_or(0.0f);
    }
    return in;
}

// Rebuilds all results from the form and the current building. It keeps no intermediate state, so
// it can be called at any time; without an object manager or a root the shown results stay as they
// were.
void GUI_PlaneDesign_ShangHai::recalculate()
{
    ObjectManager* objects = ObjectManager::getSingletonPtr();
    if (!objects || !rootWindow())
        return;
    const ShanghaiInputs in = inputs();
    // A kind-0 wall without a type of its own counts as the selected partition box's type.
    int defaultType = 0;
    // Types count from 1, so the third box (i = 2) gives type 3, and 0 means that no box is
    // selected.
    for (size_t i = 0; i < kPartitions.count; ++i)
        if (isToggleSelected(toggles_[kPartitions.first + i])) {
            defaultType = int(i) + 1;
            break;
        }
    const ShanghaiQuantities q = collectQuantities(objects->currentBuilding(), defaultType);
    const ShanghaiResult r = computeShanghaiRates(q, in);
    LogBase* log = LogBase::getSingletonPtr();
    if (r.noVolume && log)
        log->print(kNoVolume, 2, "FF000000");
    if (!r.missingTables.empty() && log) {
        std::string line = kMissingPrefix;
        // The separator goes before each name but the first, so two tables read "A、B" after the
        // prefix.
        for (size_t i = 0; i < r.missingTables.size(); ++i)
            line += (i ? "、" : "") + r.missingTables[i];
        log->print(line, 2, "FF000000");
    }
    // A row that could not be computed shows the missing mark rather than a zero, which would look
    // like a real rate.
    for (size_t row = 0; row < 5; ++row)
        setText(results_[row], r.rows[row] ? fixed6(*r.rows[row]) : kMissingValue);
    setText(results_[5], r.total ? fixed6(*r.total) : kMissingValue);
}

// Lets only a user's own change through: not one made by code under the updating flag, nor one
// while hidden or outside the calculator phase.
bool GUI_PlaneDesign_ShangHai::guardOpen() const
{
    return !updating && isVisible() && ratewin::inCalculatorPhase();
}

// The flag is held for the whole handler because setToggleSelected raises this same event again,
// and guardOpen then turns the nested calls away.
bool GUI_PlaneDesign_ShangHai::onToggleChanged(const CEGUI::EventArgs& args)
{
    if (!guardOpen())
        return true;
    restoreUpdatingFlag scope(updating);
    CEGUI::Window* changed = static_cast<const CEGUI::WindowEventArgs&>(args).window;
    // Toggle 1 is the method that uses weights. Under the others the weight rows are disabled and
    // also cleared, so no leftover weight reaches inputs.
    const bool weighted = isToggleSelected(toggles_[1]);
    for (Range r : kWeightRows)
        for (size_t i = 0; i < r.count; ++i)
            if (CEGUI::Window* b = toggles_[r.first + i]) {
                b->setEnabled(weighted);
                if (!weighted)
                    setToggleSelected(b, false);
            }
    // The changed toggle is found by its window and the rest of its group is switched off: a
    // change to wall choice 2 clears the other five. Methods, increments and corrections are in no
    // group here and leave the rest alone.
    for (Range g : exclusiveGroups())
        for (size_t i = 0; i < g.count; ++i)
            if (toggles_[g.first + i] == changed) {
                for (size_t k = 0; k < g.count; ++k)
                    if (k != i)
                        setToggleSelected(toggles_[g.first + k], false);
                break;
            }
    if (UndoStack* undo = UndoStack::getSingletonPtr())
        undo->markChanged();
    recalculate();
    return true;
}

// Each edit recalculates at once, so half-typed text is evaluated too; inputs copes with it by
// reading the leading number or 0.
bool GUI_PlaneDesign_ShangHai::onCorrectionTextChanged(const CEGUI::EventArgs&)
{
    if (!guardOpen())
        return true;
    restoreUpdatingFlag scope(updating);
    if (UndoStack* undo = UndoStack::getSingletonPtr())
        undo->markChanged();
    recalculate();
    return true;
}

bool GUI_PlaneDesign_ShangHai::onButtonClicked(const CEGUI::EventArgs& args)
{
    // Recalculation in every phase; the export button has nothing to export yet.
    if (static_cast<const CEGUI::WindowEventArgs&>(args).window == recalculate_)
        recalculate();
    return true;
}

// Toggles are saved by index, up to the shorter of the two lists. The boxes are saved as text, not
// as parsed numbers, so the user gets back exactly what was typed.
void GUI_PlaneDesign_ShangHai::storeChoices(ShanghaiRecord& record) const
{
    for (size_t i = 0; i < record.toggles.size() && i < toggles_.size(); ++i)
        record.toggles[i] = isToggleSelected(toggles_[i]);
    record.beamHeightText = textOf(beamHeightBox_);
    for (size_t j = 0; j < 6; ++j)
        record.correctionTexts[j] = textOf(correctionBoxes_[j]);
}

void GUI_PlaneDesign_ShangHai::applyChoices(const ShanghaiRecord& record)
{
    {
        // Under the flag the events raised by restoring are turned away, so opening a project
        // neither marks it changed nor recalculates once per toggle.
        restoreUpdatingFlag scope(updating);
        for (size_t i = 0; i < record.toggles.size() && i < toggles_.size(); ++i)
            setToggleSelected(toggles_[i], record.toggles[i]);
        setText(beamHeightBox_, record.beamHeightText);
        for (size_t j = 0; j < 6; ++j)
            setText(correctionBoxes_[j], record.correctionTexts[j]);
        // The enabled state is not in the record and is derived again from the restored method.
        // This comes after the toggles are set, since it reads one of them.
        const bool weighted = isToggleSelected(toggles_[1]);
        for (Range r : kWeightRows)
            for (size_t i = 0; i < r.count; ++i)
                if (toggles_[r.first + i])
                    toggles_[r.first + i]->setEnabled(weighted);
    }
    // One calculation at the end, when all choices are in place, stands in for those the handlers
    // skipped.
    recalculate();
}

}  // namespace zel
