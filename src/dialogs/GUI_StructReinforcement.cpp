/*
 * Moves six bar values (diameter, spacing and margin for the main and secondary directions)
 * between edit boxes in millimetres and slab settings in metres. Both buttons work in two clicks:
 * the first clears the selection and asks for slabs, the second reads from or writes to what was
 * picked. Settings store their bars by X and Z, so mainIsX decides for each slab which of them is
 * main. An apply runs from validation through writing and regeneration to the undo stack, and the
 * stored values follow once it has succeeded. The updating flag keeps refresh() and further clicks
 * out meanwhile.
 */
#include "dialogs/GUI_StructReinforcement.h"

#include <CEGUI/CEGUI.h>

#include <cmath>
#include <cstdio>
#include <set>

#include "app/GraphicsSystem.h"
#include "building/SelectionSet.h"
#include "dialogs/DialogHelpers.h"
#include "dialogs/GUI_BuildingList.h"
#include "dialogs/GUI_PlateSettings.h"
#include "export/PanelRegeneration.h"
#include "foundation/LogBase.h"
#include "model/ObjectManager.h"
#include "model/ObjectRefresh.h"
#include "model/UndoRecords.h"
#include "model/UndoStack.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"
#include "ui/CeguiText.h"
#include "ui/DialogScopes.h"
#include "ui/FieldValueDisplay.h"
#include "ui/GUI_Main.h"

namespace zel {

namespace {

// The order is that of the value numbers used by acceptedRange, stored and writeValues, so a name
// can't be moved alone.
constexpr const char* kStructBoxNames[6] = {"Editbox_MainDiameter", "Editbox_SecondaryDiameter", "Editbox_MainSpacing",
                                            "Editbox_SecondarySpacing", "Editbox_MainMargin", "Editbox_SecondaryMargin"};

// A box's digits as metres: its whole millimetres times 0.001; no digits read 0.
float structBoxMetres(const CEGUI::Window* box)
{
    if (!box)
        return 0;
    const std::string text = box->getText().c_str();
    double millimetres = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        millimetres = millimetres * 10 + (c - '0');
        // Stops a very long row of digits early; a number this large is far outside every accepted
        // range anyway.
        if (millimetres > 1e9)
            break;
    }
    // "12" gives 0.012. Reading ends at the first character that is no digit, so "12.5" gives
    // 0.012 as well.
    return float(millimetres * 0.001);
}

void structBoxShow(CEGUI::Window* box, float metres)
{
    // The factor 1000 brings metres back to the millimetres that structBoxMetres reads.
    if (box)
        setOptionalFloatText(box, OptionalValue<float>{true, metres}, 1000.0f, 0);
}

void structBoxSelect(CEGUI::Window* box, bool selectAndActivate)
{
    auto* edit = dynamic_cast<CEGUI::Editbox*>(box);
    if (!edit)
        return;
    if (selectAndActivate) {
        edit->setSelection(0, edit->getText().length());
        edit->activate();
    } else {
        edit->setSelection(0, 0);
        edit->deactivate();
    }
}

}  // namespace

GUI_StructReinforcement::GUI_StructReinforcement()
{
    caption = kTitle;
    windowTitle = kTitle;
    CEGUI::Window* root = takeDialogRoot(*this, kLayout, "BottomReinforceDirection");
    if (!root)
        return;
    for (size_t i = 0; i < boxes.size(); ++i) {
        boxes[i] = findWindowBelow(root, kStructBoxNames[i]);
        // Digits alone can be typed, so signs and decimal points never reach the reader.
        if (auto* edit = dynamic_cast<CEGUI::Editbox*>(boxes[i]))
            edit->setValidationString("[0-9]*");
    }
    readButton = findWindowBelow(root, "ReadFromPlate");
    applyButton = findWindowBelow(root, "ApplyToPlate");
    for (CEGUI::Window* button : {readButton, applyButton})
        if (button)
            button->subscribeEvent(CEGUI::PushButton::EventClicked,
                                   CEGUI::Event::Subscriber(&GUI_StructReinforcement::onButtonClicked, this));
    GUI_Base::setVisible(false);
}

GUI_StructReinforcement::~GUI_StructReinforcement()
{
    // Clicks and refreshes that arrive while the windows go down return at once.
    updating = true;
    destroyDialogRoot(*this);
}

// ---- values -------------------------------------------------------------------------------------------

std::array<float, 2> GUI_StructReinforcement::acceptedRange(int value)
{
    // The limits lie half a millimetre outside the whole numbers allowed: 1 to 32 for diameters,
    // 50 to 200 for spacings, 15 to 50 for margins. A float such as 0.032 then passes whichever
    // way it was rounded. An empty box reads 0 and falls below every lower limit.
    switch (value) {
    case kMainDiameter:
    case kSecondaryDiameter:
        return {0.0005f, 0.0325f};
    case kMainSpacing:
    case kSecondarySpacing:
        return {0.0495f, 0.2005f};
    default:
        return {0.0145f, 0.0505f};
    }
}

float& GUI_StructReinforcement::stored(int value)
{
    // The caller must keep value within 0 to 5; it is not checked here.
    float* fields[6] = {&mainDiameter, &secondaryDiameter, &mainSpacing, &secondarySpacing, &mainMargin, &secondaryMargin};
    return *fields[value];
}

GUI_StructReinforcement::Values GUI_StructReinforcement::getValues() const
{
    Values out;
    // A box that was not found reads 0, so the result has six entries even without a layout.
    for (CEGUI::Window* b : boxes)
        out.push_back(structBoxMetres(b));
    return out;
}

void GUI_StructReinforcement::setValues(const Values& values)
{
    // A list that is too short changes nothing, neither boxes nor stored values.
    if (values.size() < boxes.size())
        return;
    restoreUpdatingFlag scope(updating);
    for (size_t i = 0; i < boxes.size(); ++i)
        structBoxShow(boxes[i], values[i]);
    // Reads the boxes back, so the stored values are what the user sees in whole millimetres and
    // not the floats passed in.
    storeValues();
}

void GUI_StructReinforcement::storeValues()
{
    const Values values = getValues();
    for (int i = 0; i < 6; ++i)
        stored(i) = values[size_t(i)];
}

bool GUI_StructReinforcement::mainIsX(const BaseObject& object)
{
    const VORN::Vector3 axis = object.getWorldXAxis();
    // Compares where the object's own X axis points in the world. An axis of (1, 0, 0) gives
    // false, so main goes to the Z fields; (0, 0, 1) gives true. At exactly 45 degrees the tie
    // gives true.
    return !(std::fabs(axis.x) > std::fabs(axis.z));
}

void GUI_StructReinforcement::writeValues(plateSetting& s, const Values& v, bool mainX, std::vector<int>* refused)
{
    // Main goes into the X fields or the Z fields, secondary into the others, in the order of the
    // original passes (diameter, spacing, margin; main before secondary).
    const int main = mainX ? 0 : 1;
    // Picks the X or the Z setter by axis and notes the value number when the setter answers
    // false. With mainX false, main is 1, so the main diameter goes to Z and the secondary one,
    // with axis 0, to X.
    auto put = [&](int value, int axis, bool (plateSetting::*x)(float), bool (plateSetting::*z)(float)) {
        const bool took = (s.*(axis == 0 ? x : z))(v[size_t(value)]);
        if (!took && refused)
            refused->push_back(value);
    };
    put(kMainDiameter, main, &plateSetting::setBottomBarDiameterX, &plateSetting::setBottomBarDiameterZ);
    put(kSecondaryDiameter, 1 - main, &plateSetting::setBottomBarDiameterX, &plateSetting::setBottomBarDiameterZ);
    put(kMainSpacing, main, &plateSetting::setBottomBarSpacingX, &plateSetting::setBottomBarSpacingZ);
    put(kSecondarySpacing, 1 - main, &plateSetting::setBottomBarSpacingX, &plateSetting::setBottomBarSpacingZ);
    put(kMainMargin, main, &plateSetting::setBottomBarMarginX, &plateSetting::setBottomBarMarginZ);
    put(kSecondaryMargin, 1 - main, &plateSetting::setBottomBarMarginX, &plateSetting::setBottomBarMarginZ);
}

std::vector<std::shared_ptr<Plate>> GUI_StructReinforcement::collectTargetPlates() const
{
    // The slab settings panel collects the same set for its own edits.
    const GUI_Main* main = GUI_Main::getSingletonPtr();
    return main && main->plateSettings ? main->plateSettings->selectedSlabRegions() : std::vector<std::shared_ptr<Plate>>{};
}

// ---- events -------------------------------------------------------------------------------------------

void GUI_StructReinforcement::refresh()
{
    // Returns before the pending states are touched, so a refresh set off by a running click can't
    // cancel the step the user is in.
    if (updating)
        return;
    restoreUpdatingFlag scope(updating);
    readPending = false;
    applyPending = false;
    if (applyButton)
        applyButton->setText(utf8(kApplyCaption));
    if (readButton)
        readButton->setText(utf8(kReadCaption));
    for (CEGUI::Window* b : boxes)
        structBoxSelect(b, false);
}

void GUI_StructReinforcement::setVisible(bool show)
{
    GUI_Base::setVisible(show);
    // A dialog that is shown again starts with both buttons in their first step.
    if (show)
        refresh();
}

bool GUI_StructReinforcement::onButtonClicked(const CEGUI::EventArgs& args)
{
    if (const auto* event = dynamic_cast<const CEGUI::WindowEventArgs*>(&args))
        clickButton(event->window);
    return true;
}

void GUI_StructReinforcement::clickButton(CEGUI::Window* button)
{
    if (updating || !button)
        return;
    // Held for the whole click: clearing the selection or applying may lead back here or to
    // refresh(), and both return while it is set.
    restoreUpdatingFlag scope(updating);
    GUI_Main* main = GUI_Main::getSingletonPtr();
    if (button == readButton) {
        // Each button disarms the other, so at most one waits for its confirming click.
        applyPending = false;
        if (applyButton)
            applyButton->setText(utf8(kApplyCaption));
        if (!readPending) {
            readPending = true;
            readButton->setText(utf8(kConfirmCaption));
            // Starts from an empty selection, so the second click works on what was picked after
            // the prompt.
            if (main)
                main->clearSelection(nullptr, true, false);
            consolePrint(kReadPrompt, kConsoleHint);
            return;
        }
        readPending = false;
        readButton->setText(utf8(kReadCaption));
        readFromSelection();
    } else if (button == applyButton) {
        readPending = false;
        if (readButton)
            readButton->setText(utf8(kReadCaption));
        if (!applyPending) {
            applyPending = true;
            applyButton->setText(utf8(kConfirmCaption));
            if (main)
                main->clearSelection(nullptr, true, false);
            consolePrint(kApplyPrompt, kConsoleHint);
            return;
        }
        applyPending = false;
        applyButton->setText(utf8(kApplyCaption));
        applyToSelection();
    }
}

UndoBase* GUI_StructReinforcement::pushValuesRecord()
{
    // The record reads and writes the boxes through this dialog, so it depends on the dialog still
    // being alive when it is undone.
    return ModifyUndo2<Values>::create([this] { return getValues(); }, [this](const Values& v) { setValues(v); },
                                       Values{}, nullptr, true);
}

void GUI_StructReinforcement::readFromSelection()
{
    GUI_Main* main = GUI_Main::getSingletonPtr();
    std::shared_ptr<BaseObject> object;
    // Exactly one object must be selected; with none or several the pointer stays null and the
    // read ends with the prompt shown as an error.
    if (main && main->selection.objects.size() == 1)
        object = main->selection.objects.front();
    std::shared_ptr<plateSetting> setting;
    // A region and a single panel both lead to the setting in force for them.
    if (auto region = std::dynamic_pointer_cast<Plate>(object))
        setting = region->effectivePlateSetting();
    else if (auto panel = std::dynamic_pointer_cast<subPlate>(object))
        setting = panel->effectivePlateSetting();
    if (!setting) {
        consolePrint(kReadPrompt, kConsoleError);
        return;
    }
    // Made before the boxes change, so that undo can bring their old values back.
    pushValuesRecord();
    // The same test steers writing, so values applied to a slab come back in the same boxes. If it
    // is false and the slab has 8 mm in X and 10 mm in Z, main shows 10 and secondary 8.
    const bool x = mainIsX(*object);
    const plateSetting& s = *setting;
    const float mainD = x ? s.bottomBarDiameterX : s.bottomBarDiameterZ;
    const float secD = x ? s.bottomBarDiameterZ : s.bottomBarDiameterX;
    const float mainS = x ? s.bottomBarSpacingX : s.bottomBarSpacingZ;
    const float secS = x ? s.bottomBarSpacingZ : s.bottomBarSpacingX;
    const float mainM = x ? s.bottomBarMarginX : s.bottomBarMarginZ;
    const float secM = x ? s.bottomBarMarginZ : s.bottomBarMarginX;
    setValues({mainD, secD, mainS, secS, mainM, secM});
    consolePrint(kReadDone, kConsoleSuccess);
}

void GUI_StructReinforcement::applyToSelection()
{
    // 1. Validate every box once; a bad box shows its stored value again, selected.
    const Values values = getValues();
    bool bad = false;
    for (int i = 0; i < 6; ++i) {
        const auto range = acceptedRange(i);
        // The loop goes on after a bad box, so every bad one is reset in one go; the last of them
        // ends up active.
        if (values[size_t(i)] < range[0] || values[size_t(i)] > range[1]) {
            structBoxShow(box(i), stored(i));
            structBoxSelect(box(i), true);
            bad = true;
        }
    }
    if (bad) {
        consolePrint(kBadInput, kConsoleError);
        return;
    }
    const GraphicsSystem* system = GraphicsSystem::getSingletonPtr();
    const bool phaseOne = system && system->workPhase == 1;
    // 2. The targets (not used in phase 1, where the project default and the ticked floors take them).
    const auto regions = collectTargetPlates();
    if (regions.empty() && !phaseOne) {
        consolePrint(kNoTarget, kConsoleError);
        return;
    }
    // Copied from the stored values and not from the boxes, which by now hold the new input.
    Values before;
    for (int i = 0; i < 6; ++i)
        before.push_back(stored(i));
    // Becomes the group that the slab changes join, so boxes and slabs go back in a single undo.
    UndoBase* group = pushValuesRecord();
    if (!applyValueToPlates(group, values, regions)) {
        // The slabs could not be laid out again and the edit went back: the boxes show the
        // values in force before it, and the console says why, as the slab settings panel does.
        setValues(before);
        consolePrint(GUI_PlateSettings::kEditTakenBackText, kConsoleHint);
        return;
    }
    storeValues();
    consolePrint(kApplyDone, kConsoleSuccess);
}

bool GUI_StructReinforcement::applyValueToPlates(UndoBase*& group, const Values& values,
                                                 const std::vector<std::shared_ptr<Plate>>& regions)
{
    if (values.size() < 6)
        return false;
    std::vector<int> refused;
    GUI_Main* main = GUI_Main::getSingletonPtr();
    const GraphicsSystem* system = GraphicsSystem::getSingletonPtr();
    if (system && system->workPhase == 1) {
        // The project default, then each ticked floor (a floor without settings of its own gets a
        // copy of the default first). The passes of both target sets reach these records, the
        // main-Z set last, so main ends in the Z fields. Not recorded for undo, nothing regenerated;
        // the change still counts as unsaved.
        std::vector<std::shared_ptr<plateSetting>> records{projectDefaultPlateSetting()};
        if (main && main->plateSettings)
            for (const auto& r : main->plateSettings->phaseOneRecords(true))
                records.push_back(r);
        // The same record can turn up more than once in the list; the set makes sure it is written
        // once.
        std::set<plateSetting*> done;
        for (const auto& r : records) {
            if (!r || !done.insert(r.get()).second)
                continue;
            // With main 10 and secondary 8 the first pass writes X 10 and Z 8, the second Z 10 and
            // X 8, which is what stays. A value refused in both passes is noted twice.
            writeValues(*r, values, true, &refused);
            writeValues(*r, values, false, &refused);
        }
        if (UndoStack::getSingletonPtr())
            UndoStack::getSingleton().markChanged();
    } else {
        std::vector<std::shared_ptr<Plate>> changed;
        for (const auto& region : regions) {
            // Written on a copy, so the setting in force stays untouched until applySetting takes
            // the new one under the undo group.
            auto copy = std::make_shared<plateSetting>();
            *copy = *region->effectivePlateSetting();
            // A field that refuses its value keeps it; the other fields still go.
            writeValues(*copy, values, mainIsX(*region), &refused);
            // Slabs for which this answers false are left out of the recording and regeneration
            // below.
            if (region->applySetting(copy, group))
                changed.push_back(region);
        }
        if (!changed.empty()) {
            // The state is recorded for all changed slabs before any panel is regenerated, so undo
            // has the layout from before.
            for (const auto& region : changed)
                region->recordStateUndo(group);
            // Without an object manager there is nothing to lay out, and the answer counts as
            // success.
            const int answer = ObjectManager::getSingletonPtr()
                                   ? regeneratePanelsBySetting(ObjectManager::getSingleton().currentBuilding(), changed, 1)
                                   : kPanelsRegenerated;
            if (answer != kPanelsRegenerated) {
                // Nothing to regenerate: the whole apply goes back in one step, and stops there.
                if (group && UndoStack::getSingletonPtr())
                    UndoStack::getSingleton().undo();
                return false;
            }
            // Comes after the failure exit, so an apply that is taken back keeps the user's
            // selection.
            if (main)
                main->clearSelection(nullptr, true, false);
            for (const auto& region : changed)
                region->markChildrenDirty();
        }
    }
    if (!refused.empty()) {
        {
            // refresh() must run: it returns at once while the flag is set.
            const bool saved = updating;
            updating = false;
            // Deselects all boxes, so it has to come before the refused ones are emptied and
            // activated below.
            refresh();
            updating = saved;
        }
        // The set drops repeats from several slabs or passes and goes up by value number, so the
        // highest refused box is the one left active.
        for (int value : std::set<int>(refused.begin(), refused.end()))
            if (CEGUI::Window* b = box(value)) {
                b->setText("");
                structBoxSelect(b, true);
            }
        consolePrint(kBadInput, kConsoleHint);
    } else {
        for (CEGUI::Window* b : boxes)
            structBoxSelect(b, false);
    }
    // Small selections alone are queued for redrawing here; with four or more slabs this step is
    // skipped.
    if (regions.size() <= 3)
        for (const auto& region : regions)
            queueRefreshRecursive(region.get());
    // Left alone while the list is in an update of its own.
    if (main && main->buildingList && !main->buildingList->updating)
        main->buildingList->refresh();
    // Also true when single fields were refused, since the other values have been applied.
    return true;
}

}  // namespace zel
