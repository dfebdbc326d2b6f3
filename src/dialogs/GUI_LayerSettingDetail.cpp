// The layer setting panel's detail-drawing side: the parse-settings popup and the start of the
// parse, the steel density field, and the list that maps truss labels of the sheets to truss
// types.
#include "dialogs/GUI_LayerSetting.h"

#include <CEGUI/CEGUI.h>

#include <algorithm>
#include <cmath>

#include "catalogue/PropertyLibrary.h"
#include "catalogue/propertyBase.h"
#include "dialogs/GUI_LayerSettingShared.h"
#include "dialogs/GUI_ParmtabPhase.h"
#include "floor/FloorLayer.h"
#include "foundation/CurrentUser.h"
#include "foundation/LogBase.h"
#include "model/ObjectManager.h"
#include "model/UndoStack.h"
#include "recognition/StrReferenceGraph.h"
#include "reverse/ParmTabSearchProssor.h"
#include "ui/DialogScopes.h"
#include "ui/FieldValueDisplay.h"
#include "ui/GUI_Main.h"
#include "ui/Widget_AutoScroll.h"

namespace zel {

using namespace layersettingdetail;

namespace {

// A null window reads as empty text, so callers can pass the result of findWindow straight in.
// CEGUI's c_str() yields UTF-8, which the std::string keeps as bytes.
std::string parseBoxText(const CEGUI::Window* w) { return w ? std::string(w->getText().c_str()) : std::string(); }

// Gives the position in the list, not the item's id. The fallback comes back for a null window, a
// window that is no Combobox and a Combobox with nothing selected, so the caller decides what "no
// choice" means.
int selectedComboIndexOf(CEGUI::Window* window, int fallback)
{
    auto* combo = dynamic_cast<CEGUI::Combobox*>(window);
    if (!combo)
        return fallback;
    CEGUI::ListboxItem* item = combo->getSelectedItem();
    return item ? int(combo->getItemIndex(item)) : fallback;
}

// The truss-type items: the 16 standard types, then the truss-bar library in its order.
void fillTrussTypeCombo(CEGUI::Window* window)
{
    // A null window fails this cast as well, so a missing combo is skipped.
    auto* combo = dynamic_cast<CEGUI::Combobox*>(window);
    if (!combo)
        return;
    // The rest of the panel takes positions 0 to 15 as standard types and 16 upwards as library
    // entries. This split holds only while standardTrussTypes() returns exactly 16 names.
    std::vector<std::string> items = standardTrussTypes();
    for (const auto& record : getPropertyLibrary(kPropertyWalkingRebar).records())
        if (record)
            items.push_back(record->name);
    // The rebuild replaces every item, so no item is selected afterwards. The visible text is kept
    // here and put back at the end, so a refill does not change what the user sees.
    const CEGUI::String shown = combo->getText();
    combo->resetList();
    for (size_t i = 0; i < items.size(); ++i) {
        // Ids restart at 0 for the library part: position 18 gets id 2, the same as the third
        // standard type. Code that must tell the two groups apart has to use the position.
        const CEGUI::uint id = CEGUI::uint(i < 16 ? i : i - 16);
        // The list box owns the item and deletes it on the next resetList(), CEGUI's default for
        // list items.
        auto* item = new CEGUI::ListboxTextItem(reinterpret_cast<const CEGUI::utf8*>(items[i].c_str()), id);
        item->setTextColours(CEGUI::Colour(0xFF000000));
        combo->addItem(item);
    }
    combo->setText(shown);
}

}  // namespace

// Finds the processor held by the first floor of building 0. The pointer is borrowed from the
// floor and must not be deleted or kept beyond it. Null means no object manager, no floor, a first
// floor that is no FloorLayer, or one without a processor. Pass addFloor only where changing the
// model is acceptable; the list and combo handlers pass false.
ParmTabSearchProssor* GUI_LayerSetting::firstFloorProcessor(bool addFloor)
{
    ObjectManager* objects = ObjectManager::getSingletonPtr();
    if (!objects)
        return nullptr;
    // A lambda because the search runs twice: the floor list has to be read afresh after a floor
    // was added.
    auto lookUp = [objects]() -> ParmTabSearchProssor* {
        BuildingRecord& building = objects->building(0);
        if (building.floors.empty())
            return nullptr;
        auto* floor = dynamic_cast<FloorLayer*>(building.floors.front().get());
        return floor ? floor->slabDrawingProcessor.get() : nullptr;
    };
    ParmTabSearchProssor* processor = lookUp();
    if (!processor && addFloor) {
        // A standard floor first; a first floor without a processor still gives none.
        objects->currentBuilding().addFloor(1);
        if (UndoStack* stack = UndoStack::getSingletonPtr())
            stack->markChanged();
        processor = lookUp();
    }
    return processor;
}

// All checks on the drawing come before the first change to the model, so a refused start leaves
// no extra floor behind. After that the popup's values are copied into params and the search is
// started. False covers a failed check, a missing processor and a refusal by startSearch itself.
bool GUI_LayerSetting::startDetailParse(SearchParams& params)
{
    ObjectManager* objects = ObjectManager::getSingletonPtr();
    StrReferenceGraph* drawing = objects ? objects->currentReferenceGraph : nullptr;
    // The drawing may still be null here, and the loop below dereferences it without a test. It
    // therefore relies on categoryHolds being false for a null drawing.
    if (!categoryHolds(drawing, 19) || !categoryHolds(drawing, 20)) {
        consolePrint("请先指定图框图层、参数表图层", kConsoleError, kConsoleBlack);
        return false;
    }
    // One non-empty range among kinds 1 to 4 is enough, and the loop stops at the first. Index 0
    // is not looked at.
    bool anyHeadRange = false;
    for (size_t kind = 1; kind <= 4 && !anyHeadRange; ++kind)
        anyHeadRange = !drawing->ranges[kind].empty();
    if (!anyHeadRange) {
        consolePrint("请至少指定一个表头范围", kConsoleError, kConsoleBlack);
        return false;
    }
    ParmTabSearchProssor* processor = firstFloorProcessor(true);
    if (!processor)
        return false;
    params.componentType = selectedComponentKind();
    // Without the popup's windows the record keeps what the caller gave it.
    if (CEGUI::Window* w = findWindow("mMaxValidEmptyTabLineCount")) {
        const int v = integerValueOf(parseBoxText(w));
        // At least one empty line is kept: "0" or "-2" gives 1, "5" gives 5.
        params.maxEmptyTableLines = v > 1 ? v : 1;
    }
    // The box holds thousandths: "5" becomes 0.005. Zero is a permitted entry in the box, so it is
    // lifted here to 0.00001, as negatives are, and the tolerance stays positive.
    if (CEGUI::Window* w = findWindow("mTabLineDisPrecision"))
        params.tableLineTolerance = std::max(0.001f * float(integerValueOf(parseBoxText(w))), 1e-5f);
    if (CEGUI::Window* w = findWindow("mTabLineEdgeDisPrecision"))
        params.tableEdgeTolerance = std::max(0.001f * float(integerValueOf(parseBoxText(w))), 1e-5f);
    if (CEGUI::Window* w = findWindow("mTryToUseDiagramNumbAsLength"))
        params.useSketchNumberAsLength = isToggleSelected(w);
    if (CEGUI::Window* w = findWindow("mTryToReCalWeight"))
        params.recomputeWeight = isToggleSelected(w);
    // The current value is passed as the fallback, so a missing combo or one without a selection
    // leaves the grade as the caller set it.
    params.rebarGradeOverride = selectedComboIndexOf(findWindow("mRebarIntensity"), params.rebarGradeOverride);
    params.concreteGradeOverride = selectedComboIndexOf(findWindow("mConcrete_Intensity"), params.concreteGradeOverride);
    // The search receives only params, so the processor must be given the checked drawing before
    // it starts.
    processor->refGraph = drawing;
    return processor->startSearch(params);
}

// Serves both the button that opens the popup and the one that closes it, told apart by the
// sender. The company list is rebuilt at each opening, so it shows the entries as they are then.
bool GUI_LayerSetting::onParseSettingsPopup(const CEGUI::EventArgs& args)
{
    const auto* event = dynamic_cast<const CEGUI::WindowEventArgs*>(&args);
    if (!event)
        return true;
    // Filling the combo can raise the same events as a user's choice. The handlers for edits and
    // combos return at once while updating is set.
    restoreUpdatingFlag scope(updating);
    CEGUI::Window* popup = findWindow("mSearchParmSetting");
    if (event->window == findWindow("mBtnShowSearchParmSetting") && popup) {
        popup->setVisible(true);
        popup->moveToFront();
        for (const char* name : {"mCustomExelID", "mCustomExelID_lable"})
            if (CEGUI::Window* w = findWindow(name))
                w->setVisible(true);
        if (auto* combo = dynamic_cast<CEGUI::Combobox*>(findWindow("mCustomExelID"))) {
            CompanyList list = companyList();
            combo->resetList();
            for (size_t i = 0; i < list.entries.size(); ++i) {
                std::string text = std::to_string(list.entries[i].number) + ":" + list.entries[i].name;
                const CEGUI::String wide(reinterpret_cast<const CEGUI::utf8*>(text.c_str()));
                // Counted in characters, not bytes: Chinese names are cut by the same rule.
                CEGUI::String shown = wide.length() > 21 ? wide.substr(0, 19) + "...." : wide;
                auto* item = new CEGUI::ListboxTextItem(shown, CEGUI::uint(i));
                item->setTextColours(CEGUI::Colour(0xFF000000));
                combo->addItem(item);
            }
            combo->setReadOnly(true);
            // The negative test must come first, since the cast would turn -1 into a huge number.
            // An index outside the list is replaced by 0 and stored, which also happens when the
            // list is empty.
            if (list.selectedIndex < 0 || size_t(list.selectedIndex) >= list.entries.size()) {
                list.selectedIndex = 0;
                setSelectedCompanyIndex(0);
            }
            // With an empty list the index is 0 and so is the item count, so nothing is selected
            // and no item is fetched.
            if (size_t(list.selectedIndex) < combo->getItemCount()) {
                combo->setItemSelectState(size_t(list.selectedIndex), true);
                combo->setText(combo->getListboxItemFromIndex(size_t(list.selectedIndex))->getText());
            }
        }
    }
    if (event->window == findWindow("mCloseSearchParm") && popup)
        popup->setVisible(false);
    return true;
}

// Corrects the text in the box itself and leaves acceptable entries as typed. The line count has a
// minimum of 1, while the two distances may be 0: "-3" becomes "1" in the former and "0" in the
// latter. Nothing is stored here; startDetailParse reads the boxes later and applies its own
// limits.
bool GUI_LayerSetting::onParseSettingEdited(const CEGUI::EventArgs& args)
{
    if (updating)
        return true;
    const auto* event = dynamic_cast<const CEGUI::WindowEventArgs*>(&args);
    if (!event || !event->window)
        return true;
    // Taken before setText, so that a correction does not run this handler again.
    restoreUpdatingFlag scope(updating);
    const int v = integerValueOf(parseBoxText(event->window));
    const std::string name = event->window->getName().c_str();
    if (name == "mMaxValidEmptyTabLineCount" && v <= 0)
        event->window->setText("1");
    else if ((name == "mTabLineEdgeDisPrecision" || name == "mTabLineDisPrecision") && v < 0)
        event->window->setText("0");
    return true;
}

// One handler for the company combo and for the selectors of all truss rows. The company choice is
// stored as an index; a truss choice is written into the processor's label map, at the entry with
// the same position as the row.
bool GUI_LayerSetting::onComboSelectionAccepted(const CEGUI::EventArgs& args)
{
    if (updating)
        return true;
    const auto* event = dynamic_cast<const CEGUI::WindowEventArgs*>(&args);
    if (!event || !event->window)
        return true;
    restoreUpdatingFlag scope(updating);
    auto* combo = dynamic_cast<CEGUI::Combobox*>(event->window);
    if (event->window == findWindow("mCustomExelID")) {
        const int count = int(companyList().entries.size());
        // The inner max keeps the upper bound at 0 for an empty list, because std::clamp is
        // undefined when the upper bound lies below the lower.
        setSelectedCompanyIndex(std::clamp(selectedComboIndexOf(combo, 0), 0, std::max(count - 1, 0)));
        return true;
    }
    // The list size stands for "not found", as no row can have that index.
    size_t row = trussTypeRows.size();
    for (size_t i = 0; i < trussTypeRows.size(); ++i)
        if (trussTypeRows[i].selector == event->window) {
            row = i;
            break;
        }
    if (row == trussTypeRows.size() || !combo)
        return true;
    const int k = selectedComboIndexOf(combo, -1);
    if (k < 0)
        return true;
    // A choice in the list must not create a floor, hence false.
    ParmTabSearchProssor* processor = firstFloorProcessor(false);
    if (!processor)
        return true;
    auto& map = processor->trussLabelMap();
    auto it = map.begin();
    // The map has no index access, so the iterator walks to the row's position in the order
    // refreshTrussTypeList fills the rows. Surplus rows stay in the list, hidden, so the step is
    // limited to the map's size; walking past the end would be undefined.
    std::advance(it, long(std::min(row, map.size())));
    if (it != map.end()) {
        // The text tells the two groups apart. Position 5 is stored as code 5 with empty text;
        // position 18 is stored as code 0 with the item's name. Both fields must be written each
        // time, or a value from the earlier choice would survive and be read back wrongly.
        if (k < 16) {
            it->second.code = k;
            it->second.text.clear();
        } else {
            it->second.code = 0;
            // The selected item cannot be null here, because k came from it.
            it->second.text = combo->getSelectedItem()->getText().c_str();
        }
        if (UndoStack* stack = UndoStack::getSingletonPtr())
            stack->markChanged();
    }
    if (GUI_Main* main = GUI_Main::getSingletonPtr(); main && main->parmtabPhase.built() && main->parmtabPhase->isVisible())
        main->parmtabPhase->refresh();
    return true;
}

// Refills the list at each opening, so truss-bar records added or renamed in the library since the
// last fill can be chosen.
bool GUI_LayerSetting::onTrussComboDropped(const CEGUI::EventArgs& args)
{
    if (updating)
        return true;
    const auto* event = dynamic_cast<const CEGUI::WindowEventArgs*>(&args);
    if (!event || !event->window)
        return true;
    // Lets the open list reach beyond the bounds of its row. The handler for the removed list, set
    // in setupTrussTypeCombo, turns the clipping on again.
    event->window->setClippedByParent(false);
    // Only while the edit box has the focus: brought to the front, the button becomes the active
    // window, takes the input the open list holds, and the list closes under the press that
    // opened it.
    if (auto* combo = dynamic_cast<CEGUI::Combobox*>(event->window); combo && combo->getEditbox()->isActive())
        combo->getPushButton()->moveToFront();
    for (const TrussTypeRow& row : trussTypeRows)
        if (row.selector == event->window) {
            fillTrussTypeCombo(event->window);
            break;
        }
    return true;
}

// Fills the combo before it is first used, since refreshTrussTypeList looks up library names among
// its items. The subscriptions hold a plain pointer to this panel, so the combo must not raise
// events after the panel is gone.
void GUI_LayerSetting::setupTrussTypeCombo(CEGUI::Window* window)
{
    auto* combo = dynamic_cast<CEGUI::Combobox*>(window);
    if (!combo)
        return;
    fillTrussTypeCombo(combo);
    combo->setReadOnly(true);
    combo->subscribeEvent(CEGUI::Combobox::EventListSelectionAccepted,
                          CEGUI::Event::Subscriber(&GUI_LayerSetting::onComboSelectionAccepted, this));
    combo->subscribeEvent(CEGUI::Combobox::EventDropListDisplayed,
                          CEGUI::Event::Subscriber(&GUI_LayerSetting::onTrussComboDropped, this));
    combo->subscribeEvent(CEGUI::Combobox::EventDropListRemoved, [](const CEGUI::EventArgs& a) {
        if (const auto* e = dynamic_cast<const CEGUI::WindowEventArgs*>(&a); e && e->window)
            e->window->setClippedByParent(true);
        return true;
    });
}

// Brings the rows in line with the label map: creates missing rows, hides surplus ones, then
// writes labels and types in map order. Rows are never removed, so with five rows and three labels
// the last two are hidden and used again later. Row 0 must exist, as it is the template for size
// and position.
void GUI_LayerSetting::refreshTrussTypeList()
{
    ParmTabSearchProssor* processor = firstFloorProcessor(false);
    if (!processor || trussTypeRows.empty() || !trussTypeRows.front().row)
        return;
    restoreUpdatingFlag scope(updating);
    auto& map = processor->trussLabelMap();
    // A copy: the rows added below move the list, and a reference to its first row with it.
    const TrussTypeRow t = trussTypeRows.front();
    CEGUI::WindowManager& wm = CEGUI::WindowManager::getSingleton();
    while (trussTypeRows.size() < map.size()) {
        TrussTypeRow r;
        r.row = wm.createWindow("DefaultWindow");
        r.labelEdit = wm.createWindow("centre/Editbox");
        r.selector = wm.createWindow("centre/Combobox");
        r.row->addChild(r.labelEdit);
        r.row->addChild(r.selector);
        // Each pair is a template window and its new counterpart; a part the template lacks is
        // skipped and keeps CEGUI's defaults.
        for (auto [from, to] : {std::pair{t.row, r.row}, std::pair{t.labelEdit, r.labelEdit}, std::pair{t.selector, r.selector}})
            if (from) {
                to->setSize(from->getSize());
                to->setPosition(from->getPosition());
                to->setEnabled(!from->isDisabled());
                to->setMousePassThroughEnabled(true);
            }
        // The loop above made all three windows transparent to the mouse. The edit box and the
        // selector take it back so they can be clicked, leaving just the row container
        // transparent.
        r.labelEdit->setMousePassThroughEnabled(false);
        r.selector->setMousePassThroughEnabled(false);
        if (auto* edit = dynamic_cast<CEGUI::Editbox*>(r.labelEdit))
            edit->setReadOnly(true);
        setupTrussTypeCombo(r.selector);
        if (trussScroll_) {
            resetMaxSizeAndPropagateInput(r.row);
            trussScroll_->addChild(r.row);
        }
        trussTypeRows.push_back(r);
    }
    for (size_t i = 0; i < trussTypeRows.size(); ++i)
        trussTypeRows[i].row->setVisible(i < map.size());
    if (trussScroll_)
        trussScroll_->layoutChildren();
    size_t i = 0;
    for (const auto& [label, entry] : map) {
        // Within bounds because the loop above made at least as many rows as the map has entries.
        TrussTypeRow& r = trussTypeRows[i++];
        if (r.labelEdit)
            r.labelEdit->setText(reinterpret_cast<const CEGUI::utf8*>(label.c_str()));
        OptionalValue<int32_t> index{true, entry.code};
        // A non-empty text means a library entry, so code is ignored and the name is searched from
        // position 16 on. A standard type of the same name is thus not picked by mistake. If the
        // name is no longer in the list, the index stays absent instead of pointing at a wrong
        // type.
        if (!entry.text.empty()) {
            index.present = false;
            if (auto* combo = dynamic_cast<CEGUI::Combobox*>(r.selector); combo && combo->getItemCount() > 16)
                for (size_t k = 16; k < combo->getItemCount(); ++k)
                    if (std::string(combo->getListboxItemFromIndex(k)->getText().c_str()) == entry.text) {
                        index = {true, int32_t(k)};
                        break;
                    }
        }
        setOptionalComboIndex(r.selector, index);
    }
}

bool GUI_LayerSetting::onRecalcWeightToggled(const CEGUI::EventArgs& args)
{
    if (updating)
        return true;
    const auto* event = dynamic_cast<const CEGUI::WindowEventArgs*>(&args);
    if (!event || event->window != findWindow("mTryToReCalWeight"))
        return true;
    // No guard is taken here, because syncDensityField takes its own.
    syncDensityField();
    if (GUI_Main* main = GUI_Main::getSingletonPtr(); main && main->parmtabPhase)
        main->parmtabPhase->refresh();
    return true;
}

// Writes the typed density to the model as a whole number. Changes made by syncDensityField are
// ignored through updating.
bool GUI_LayerSetting::onDensityChanged(const CEGUI::EventArgs& args)
{
    if (updating)
        return true;
    const auto* event = dynamic_cast<const CEGUI::WindowEventArgs*>(&args);
    ObjectManager* objects = ObjectManager::getSingletonPtr();
    if (!event || !objects || event->window != findWindow("mDensity_Rebar"))
        return true;
    restoreUpdatingFlag scope(updating);
    objects->setRebarDensity(float(integerValueOf(parseBoxText(event->window))));
    return true;
}

void GUI_LayerSetting::syncDensityField()
{
    // The field shows a rounded value: 7849.6 appears as "7850". Without the guard, setting the
    // text could send the rounded number back through onDensityChanged and alter the model's
    // density.
    restoreUpdatingFlag scope(updating);
    CEGUI::Window* box = findWindow("mDensity_Rebar");
    const ObjectManager* objects = ObjectManager::getSingletonPtr();
    if (!box || !objects)
        return;
    // The density can be edited only while the recalculation toggle is on; the value is shown
    // either way.
    box->setEnabled(isToggleSelected(findWindow("mTryToReCalWeight")));
    box->setText(std::to_string(std::lround(double(objects->steelDensity))));
}

}  // namespace zel
