/*
 * Renumbers building members of one chosen kind from a dialog: flights, beams, walls, columns or
 * panels. The radio buttons and check boxes are packed into one option word held by the object
 * manager, and refresh unpacks that word into the windows again. A button click runs from
 * onButtonClicked to renumber, which opens an undo group, gathers and filters members, wipes their
 * old numbers, stores the settings and then has the members compared and numbered. The updating
 * flag, shared by the handlers and refresh, keeps window changes made by the code from being taken
 * for user input. Selection, commands and area display go through replaceable callables.
 */
#include "dialogs/GUI_CreateNameID.h"

#include <CEGUI/CEGUI.h>

#include <algorithm>
#include <charconv>
#include <optional>

#include "building/NumberingState.h"
#include "building/PanelAtlasNaming.h"
#include "catalogue/ComponentNumbering.h"
#include "command/CommandManager.h"
#include "floor/FloorLayer.h"
#include "foundation/LogBase.h"
#include "model/BaseObject.h"
#include "model/ObjectManager.h"
#include "model/UndoRecords.h"
#include "model/UndoStack.h"
#include "ui/DialogScopes.h"
#include "ui/GUI_Main.h"
#include "ui/ViewWindow.h"

namespace zel {

// The position in this table is the value of memberKind and also the id of the combo box item, so
// the order ties the three together. The letter is what is sent after the "DrawNameIDArea"
// command.
const GUI_CreateNameID::Kind GUI_CreateNameID::kKinds[5] = {
    {"板", 0x100000, "b"}, {"楼梯", 0x400, "t"}, {"梁", 0x200, "l"}, {"墙", 0x8000, "q"}, {"柱", 0x2000, "z"}};

namespace {

// kRegion and kStair are containers that are never numbered here themselves; their children of
// type kPanel and kFlight are gathered instead.
constexpr uint32_t kPanel = 0x100000, kRegion = 0x80000, kStair = 0x100, kFlight = 0x400, kBeam = 0x200,
                   kColumn = 0x2000, kPrefabWall = 0x8000;
// The ten compared features the statistics dialog offers one by one.
constexpr uint32_t kComparedFeatures = 0x13357;

// Codes are L 0, R 1, U 2 and D 3. In the option word run takes bits 8 to 15 and row bits 0 to 7,
// so "RadiobuttonMultiRD" (1, 3) gives 0x0103.
struct Direction {
    const char* radio;
    uint32_t run;
    uint32_t row;
};
// The first letter of the name is the run direction, the second the row direction.
constexpr Direction kDirections[8] = {
    {"RadiobuttonMultiLU", 0, 2}, {"RadiobuttonMultiLD", 0, 3}, {"RadiobuttonMultiRU", 1, 2},
    {"RadiobuttonMultiRD", 1, 3}, {"RadiobuttonMultiUL", 2, 0}, {"RadiobuttonMultiDL", 3, 0},
    {"RadiobuttonMultiUR", 2, 1}, {"RadiobuttonMultiDR", 3, 1}};

// The value takes bits 28 to 30 of the option word; bit 31 next to it belongs to
// "mSeperateKLBeam".
struct Corner {
    const char* radio;
    uint32_t value;
};
constexpr Corner kCorners[5] = {{"Auto", 0}, {"LT", 1}, {"LB", 2}, {"RB", 3}, {"RT", 4}};

std::string nameIdText(const CEGUI::String& text) { return std::string(text.c_str()); }

// Takes a stair's flights that are not removed and whose kind parameter is 1; other children of
// the stair are passed over.
void appendFlights(const std::shared_ptr<BaseObject>& stair, std::vector<std::shared_ptr<BaseObject>>& out)
{
    for (const auto& part : stair->getChildren())
        if (part && !part->isRemoved() && part->getTypeFlag() == kFlight && part->getKindParameter() == 1)
            out.push_back(part);
}

void appendPanels(const std::shared_ptr<BaseObject>& region, std::vector<std::shared_ptr<BaseObject>>& out)
{
    for (const auto& part : region->getChildren())
        if (part && !part->isRemoved() && part->getTypeFlag() == kPanel)
            out.push_back(part);
}

// The decimal value of a box: empty gives 0; anything else than digits within the int range is
// invalid.
std::optional<int32_t> nameIdBoxValue(const std::string& text)
{
    if (text.empty())
        return 0;
    int32_t value = 0;
    // from_chars skips no blanks and stops at the first character that does not fit, so the end
    // test turns down "12a". It reads a minus sign, hence the test for negative values, and
    // "3000000000" comes back as an out of range error.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0)
        return std::nullopt;
    return value;
}

// Both lambdas hold the member by shared pointer, so it stays alive as long as the undo record
// does, even after it has left the building.
template <class T>
ModifyUndo2<T>* fieldRecord(const std::shared_ptr<BaseObject>& member, T BaseObject::* field)
{
    return ModifyUndo2<T>::make([member, field] { return (*member).*field; },
                                [member, field](const T& v) { (*member).*field = v; }, T());
}

}  // namespace

// The callables are set before the layout is taken, so they are usable even when no root window is
// found and the constructor leaves early.
GUI_CreateNameID::GUI_CreateNameID()
{
    caption = "板编号编辑";
    windowTitle = caption;
    selection = [] {
        GUI_Main* main = GUI_Main::getSingletonPtr();
        return main ? main->selection.objects : std::vector<std::shared_ptr<BaseObject>>();
    };
    runCommand = [](const std::string& text) {
        if (CommandManager* commands = CommandManager::getSingletonPtr())
            commands->executeText(text);
    };
    // Called without a test in setVisible, onKindAccepted and this constructor, so a replacement
    // must be callable too; an empty std::function would throw there.
    showNumberingAreas = [](uint32_t, bool) {};
    membersInArea = [](FloorLayer& floor, BaseObject& area) {
        std::vector<std::shared_ptr<BaseObject>> out;
        // The floor hands out raw pointers. A member that no shared pointer owns yields an empty
        // lock and is left out.
        for (BaseObject* member : floor.membersInNumberingArea(area))
            if (auto held = member->weak_from_this().lock())
                out.push_back(std::move(held));
        return out;
    };
    refreshBuildingList = [] {};
    CEGUI::Window* root = takeDialogRoot(*this, kLayout, "StaticImage");
    if (!root)
        return;
    // One handler serves the five buttons and tells them apart by comparing window pointers. A
    // button absent from the layout is skipped.
    for (const char* name : {"mButtonReID_FullBuilding", "mButtonReID_selection", "mButtonReID_selectedArea",
                             "mBtAddNameIdArea", "mBtNameIdMatch"})
        if (CEGUI::Window* button = child(name))
            button->subscribeEvent(CEGUI::PushButton::EventClicked,
                                   CEGUI::Event::Subscriber(&GUI_CreateNameID::onButtonClicked, this));
    if (auto* box = dynamic_cast<CEGUI::Combobox*>(child("Combobox"))) {
        for (int i = 0; i < 5; ++i) {
            // The item id is the index into kKinds, which onKindAccepted reads back into
            // memberKind. The cast makes CEGUI decode the text as UTF-8 instead of taking each
            // byte as a character.
            auto* item = new CEGUI::ListboxTextItem(reinterpret_cast<const CEGUI::utf8*>(kKinds[i].text), CEGUI::uint(i));
            item->setTextColours(CEGUI::Colour(0, 0, 0, 1));
            box->addItem(item);
        }
        box->setReadOnly(true);
        box->setItemSelectState(size_t(0), true);
        box->setText(box->getListboxItemFromIndex(0)->getText());
        box->setMouseInputPropagationEnabled(true);
        // The propagation setting belongs to a single window, so the parts that make up the combo
        // box need it as well.
        for (size_t i = 0; i < box->getChildCount(); ++i)
            box->getChildAtIdx(i)->setMouseInputPropagationEnabled(true);
        box->subscribeEvent(CEGUI::Combobox::EventListSelectionAccepted,
                            CEGUI::Event::Subscriber(&GUI_CreateNameID::onKindAccepted, this));
    }
    GUI_Base::setVisible(false);
    showNumberingAreas(kPanel, false);
}

GUI_CreateNameID::~GUI_CreateNameID()
{
    destroyDialogRoot(*this);
}

CEGUI::Window* GUI_CreateNameID::child(const char* name) const
{
    // getChild throws for an unknown name, so isChild is asked first. Callers get null when the
    // root or the window does not exist.
    CEGUI::Window* root = rootWindow();
    return root && root->isChild(name) ? root->getChild(name) : nullptr;
}

bool GUI_CreateNameID::selected(const char* name) const { return isToggleSelected(child(name)); }

void GUI_CreateNameID::setSelected(const char* name, bool on) { setToggleSelected(child(name), on); }

uint32_t GUI_CreateNameID::kindTypeFlag() const
{
    // An index outside the table counts as panel; the caption and the command letter fall back the
    // same way.
    return memberKind >= 0 && memberKind < 5 ? kKinds[memberKind].typeFlag : kPanel;
}

void GUI_CreateNameID::setVisible(bool show)
{
    GUI_Base::setVisible(show);
    // While hidden the dialog ignores undo changes, so the windows must be filled again each time
    // it is shown.
    if (show)
        refresh();
    showNumberingAreas(kindTypeFlag(), show);
}

void GUI_CreateNameID::onUndoChanged(UndoBase*)
{
    if (isVisible())
        refresh();
}

void GUI_CreateNameID::refresh()
{
    // Writing the windows below can raise the same events as a user's click; onButtonClicked and
    // onKindAccepted return at once while updating is set.
    restoreUpdatingFlag scope(updating);
    ObjectManager* om = ObjectManager::getSingletonPtr();
    // Without a manager the fallback word unpacks to row 0, run 3 and grouping 5, which selects
    // "RadiobuttonMultiDL" and "RadioButtonB", with corner 0 as "Auto".
    const uint32_t word = om ? om->numberingOptions : 0x50300;
    const uint32_t kind = kindTypeFlag();
    if (auto* box = dynamic_cast<CEGUI::Combobox*>(child("Combobox")); box && memberKind >= 0 && memberKind < 5) {
        box->clearAllSelections();
        box->setItemSelectState(size_t(memberKind), true);
        box->setText(box->getListboxItemFromIndex(size_t(memberKind))->getText());
    }
    // All directions are cleared first, so a stored pair that matches no table entry leaves none
    // selected.
    for (const Direction& d : kDirections)
        setSelected(d.radio, false);
    for (const char* name : {"RadioButtonA", "RadioButtonB", "RadioButtonC", "RadioButtonD"})
        setSelected(name, false);
    // "RadioButtonD" is stored as grouping 5 plus bit 0x2000000. The bit counts for flights alone:
    // the word 0x2050000 shows D for a flight and B for a beam.
    const uint32_t grouping = (word >> 16) & 0xFF;
    if (kind == kFlight && (word & 0x2000000))
        setSelected("RadioButtonD", true);
    else if (grouping >= 4 && grouping <= 6)
        setSelected(grouping == 4 ? "RadioButtonA" : grouping == 5 ? "RadioButtonB" : "RadioButtonC", true);
    const uint32_t row = word & 0xFF, run = (word >> 8) & 0xFF;
    for (const Direction& d : kDirections)
        if (d.run == run && d.row == row)
            setSelected(d.radio, true);
    // The mask keeps bit 31 out of the corner; without it, a set beam switch would make every
    // corner comparison fail.
    const uint32_t corner = (word >> 28) & 0x7;
    for (const Corner& c : kCorners)
        setSelected(c.radio, c.value == corner);
    setSelected("mSeperateKLBeam", (word & 0x80000000u) != 0);
    caption = std::string(memberKind >= 0 && memberKind < 5 ? kKinds[memberKind].text : "板") + "编号编辑";
    windowTitle = caption;
    if (ViewWindow* own = viewWindow())
        own->setTitle(caption);
    // One check box serves two kinds with different texts and meanings. For panels each refresh
    // clears it, including the one after a renumbering.
    if (CEGUI::Window* tj = child("CheckboxTj")) {
        tj->setVisible(kind == kPanel || kind == kColumn);
        tj->setText(reinterpret_cast<const CEGUI::utf8*>(kind == kColumn ? "包含柱详图编号" : "图集编号"));
        // For columns the box shows the program-wide switch; for panels it starts clear.
        setSelected("CheckboxTj", kind == kColumn && includeColumnDetailName());
    }
    if (CEGUI::Window* d = child("RadioButtonD"))
        d->setVisible(kind == kFlight);
    if (CEGUI::Window* beams = child("mSeperateKLBeam"))
        beams->setVisible(kind == kBeam);
    if (om) {
        if (CEGUI::Window* box = child("mSplitPrecission"))
            box->setText(std::to_string(om->numberingMode));
        setSelected("mTryRotate180", (om->numberingFlags & 0x100000) != 0);
        setSelected("mCheckInstallDir", (om->numberingFlags & 0x200000) != 0);
    }
}

// Packs the windows into the word that refresh unpacks, so a change to the bit layout must be made
// in both. With "RadiobuttonMultiLD", "RadioButtonA" and "RB" selected, and the check boxes clear,
// the parts 0x3, 0x40000 and 0x30000000 give 0x30040003.
uint32_t GUI_CreateNameID::optionsFromWindows() const
{
    // With no direction selected these values stand, the same as "RadiobuttonMultiLU".
    uint32_t run = 0, row = 2;
    for (const Direction& d : kDirections)
        if (selected(d.radio)) {
            run = d.run;
            row = d.row;
            break;
        }
    uint32_t word = row | (run << 8);
    if (selected("RadioButtonA"))
        word |= 4u << 16;
    else if (selected("RadioButtonB"))
        word |= 5u << 16;
    else if (selected("RadioButtonC"))
        word |= 6u << 16;
    else
        word |= (5u << 16) | (selected("RadioButtonD") ? 0x2000000u : 0u);
    if (selected("CheckboxSameIdMerge"))
        word |= 0x1000000u;
    uint32_t corner = 0;
    for (const Corner& c : kCorners)
        if (selected(c.radio))
            corner = c.value;
    word |= corner << 28;
    if (selected("mSeperateKLBeam"))
        word |= 0x80000000u;
    return word;
}

// Gathers members for a scope without regard to the chosen kind; renumber drops the others.
// areaCount is written for selected areas alone, and not without a manager, so the caller must
// initialise it.
std::vector<std::shared_ptr<BaseObject>> GUI_CreateNameID::collectCandidates(Scope scope, int* areaCount)
{
    std::vector<std::shared_ptr<BaseObject>> out;
    ObjectManager* om = ObjectManager::getSingletonPtr();
    if (!om)
        return out;
    if (scope == Scope::WholeBuilding) {
        for (const auto& floor : om->currentBuilding().floors) {
            if (!floor || floor->isRemoved())
                continue;
            const auto children = floor->getChildren();
            for (const auto& c : children)
                if (c && !c->isRemoved() && c->getTypeFlag() == kRegion)
                    appendPanels(c, out);
            for (const auto& c : children)
                if (c && !c->isRemoved() && c->getTypeFlag() == kStair)
                    appendFlights(c, out);
            // A pass for each type puts all beams of a floor before its columns, and those before
            // its walls, whatever the order of the children.
            for (uint32_t type : {kBeam, kColumn, kPrefabWall})
                for (const auto& c : children)
                    if (c && !c->isRemoved() && c->getTypeFlag() == type)
                        out.push_back(c);
        }
    } else if (scope == Scope::Selection) {
        for (const auto& object : selection ? selection() : std::vector<std::shared_ptr<BaseObject>>()) {
            if (!object)
                continue;
            const uint32_t type = object->getTypeFlag();
            // Selecting a stair or region stands for the flights or panels in it; object types not
            // tested here are ignored.
            if (type == kStair)
                appendFlights(object, out);
            else if (type == kRegion)
                appendPanels(object, out);
            else if (type == kBeam || type == kFlight || type == kColumn || type == kPrefabWall || type == kPanel)
                out.push_back(object);
        }
    } else {
        // The cast gives null when no floor is shown or the shown object is not a FloorLayer; the
        // area count then stays 0.
        FloorLayer* shown = dynamic_cast<FloorLayer*>(om->currentBuilding().shownFloor());
        int areas = 0;
        if (shown)
            for (const auto& object : selection ? selection() : std::vector<std::shared_ptr<BaseObject>>()) {
                if (!object || object->getTypeFlag() != 1 || !membersInArea)
                    continue;
                auto inside = membersInArea(*shown, *object);
                // An area counts when it holds at least one member of any kind, so empty areas do
                // not show in the report.
                if (!inside.empty())
                    ++areas;
                out.insert(out.end(), inside.begin(), inside.end());
            }
        if (areaCount)
            *areaCount = areas;
    }
    return out;
}

void GUI_CreateNameID::applyColumnDetailNames(bool on)
{
    // With the switch unchanged no label needs rebuilding, and the walk over all buildings is
    // saved.
    if (includeColumnDetailName() == on)
        return;
    setIncludeColumnDetailName(on);
    // Every column's shown name may change, not only those numbered now: their labels are rebuilt.
    if (ObjectManager* om = ObjectManager::getSingletonPtr())
        for (const auto& building : om->buildings)
            if (building)
                for (const auto& floor : building->floors)
                    if (floor)
                        for (const auto& c : floor->getChildren())
                            if (c && c->getTypeFlag() == kColumn)
                                c->labelDirty = 1;
}

// Returns how many members were handled, or -1 when nothing could be numbered; onButtonClicked
// refreshes the windows only for a result that is not negative.
int GUI_CreateNameID::renumber(Scope scope)
{
    ObjectManager* om = ObjectManager::getSingletonPtr();
    if (!om)
        return -1;
    const uint32_t kind = kindTypeFlag();
    const bool clearNames = selected("CheckboxClear");
    // This branch returns before the option word, the start number and the undo group below come
    // into play.
    if (kind == kPanel && selected("CheckboxTj")) {
        // Named from their atlas codes: every panel of the building, whatever the scope.
        numberPanelsByAtlasCode(clearNames);
        if (refreshBuildingList)
            refreshBuildingList();
        // Collected only for the returned count. The list also holds flights, beams, columns and
        // walls, hence the count by type.
        auto panels = collectCandidates(Scope::WholeBuilding, nullptr);
        return int(std::count_if(panels.begin(), panels.end(),
                                 [](const std::shared_ptr<BaseObject>& c) { return c->getTypeFlag() == kPanel; }));
    }
    if (kind == kColumn)
        applyColumnDetailNames(selected("CheckboxTj"));
    const uint32_t word = optionsFromWindows();
    // A start number beyond the int range is no number: numbering then starts at 1.
    int64_t start = 0;
    if (CEGUI::Window* box = child("startnumb"))
        start = nameIdBoxValue(nameIdText(box->getText())).value_or(0);

    // The undo group: the settings first (pushed before the scope is looked at, as the users of
    // this dialog know it), every member's values as its children.
    UndoStack* stack = UndoStack::getSingletonPtr();
    // These records are made while the manager still holds the former settings; the new ones are
    // assigned after the member loop.
    auto* group = ModifyUndo2<uint32_t>::make([om] { return om->numberingOptions; },
                                              [om](const uint32_t& v) { om->numberingOptions = v; }, 0);
    group->addChild(ModifyUndo2<int32_t>::make([om] { return om->numberingMode; },
                                               [om](const int32_t& v) { om->numberingMode = v; }, 0));
    group->addChild(ModifyUndo2<uint32_t>::make([om] { return om->numberingFlags; },
                                                [om](const uint32_t& v) { om->numberingFlags = v; }, 0));
    // Without a stack, or when it refuses the group, the group is deleted here and the renumbering
    // goes on without undo. After a successful push the pointer stays in use, as the member
    // records are added to it later.
    if (!stack || !stack->push(group)) {
        delete group;
        group = nullptr;
    }

    int areas = 0;
    std::vector<std::shared_ptr<BaseObject>> candidates = collectCandidates(scope, &areas);
    // This return and the next leave the pushed group in place with its settings records alone.
    if (scope == Scope::SelectedAreas && areas == 0) {
        consolePrint("没有选中的编号前缀区域，请确认选择是否正确......", kConsoleError);
        return -1;
    }
    // A selected stair, for example, brought in its flights; with beams as the chosen kind they
    // are dropped here, before anything is changed.
    std::erase_if(candidates, [kind](const std::shared_ptr<BaseObject>& c) { return c->getTypeFlag() != kind; });
    if (candidates.empty()) {
        consolePrint("没有可更改编号的构件，请确认选择是否正确......", kConsoleError);
        return -1;
    }
    for (const auto& member : candidates) {
        // The records are added before the fields below are overwritten.
        if (group) {
            if (clearNames || (member->name.empty() && !member->autoNumbered))
                group->addChild(fieldRecord(member, &BaseObject::number));
            group->addChild(fieldRecord(member, &BaseObject::autoNumbered));
            group->addChild(fieldRecord(member, &BaseObject::name));
            group->addChild(fieldRecord(member, &BaseObject::verbatimName));
        }
        member->verbatimName = 0;
        // An automatic name is always removed, while a name with autoNumbered at 0 survives unless
        // "CheckboxClear" is ticked. So "b3" with autoNumbered 1 is cleared and "b3" with 0 is
        // kept.
        if (!member->name.empty() && member->autoNumbered) {
            member->name.clear();
            member->autoNumbered = 0;
        }
        // -1 stands for having no number. A member that had none is not marked as changed by this
        // step.
        if (member->number != -1) {
            member->number = -1;
            setNumberChanged(*member, true);
        }
        // Automatic names are gone by now, so what is still filled here is a name that was not
        // given automatically.
        if (clearNames && !member->name.empty())
            member->name.clear();
    }
    // The settings must be stored before the numbering calls, which are passed the tolerance and
    // flags from the manager.
    om->numberingOptions = word;
    // A tolerance beyond the int range keeps the stored one, which the refresh shows again.
    if (CEGUI::Window* box = child("mSplitPrecission"))
        if (const auto tolerance = nameIdBoxValue(nameIdText(box->getText())))
            om->numberingMode = *tolerance;
    // The whole flag word is rebuilt from the two boxes; the compared features are added for the
    // call below and are not stored.
    om->numberingFlags = (selected("mCheckInstallDir") ? 0x200000u : 0u) | (selected("mTryRotate180") ? 0x100000u : 0u);

    ComponentNumbering store;
    // Filled after the chosen members were reset and without regard to the scope, so the
    // comparison is not limited to the selected members.
    store.collectAllFloors(kind, false);
    numberComponentsOfType(store, kind, om->numberingMode, om->numberingFlags | kComparedFeatures, ~uint64_t(0));
    om->autoNumber(kind, start, &om->currentBuilding());
    if (refreshBuildingList)
        refreshBuildingList();
    std::string report;
    if (scope == Scope::SelectedAreas)
        report = "共选中了 " + std::to_string(areas) + " 个编号前缀区域，";
    consolePrint(report + "共更改了 " + std::to_string(candidates.size()) + " 个构件编号", kConsoleHint);
    return int(candidates.size());
}

bool GUI_CreateNameID::onButtonClicked(const CEGUI::EventArgs& args)
{
    if (updating)
        return true;
    restoreUpdatingFlag scope(updating);
    CEGUI::Window* sender = static_cast<const CEGUI::WindowEventArgs&>(args).window;
    // Any other sender also ends up as SelectedAreas here, so the sender is tested again before
    // renumber is called.
    const Scope which = sender == child("mButtonReID_FullBuilding") ? Scope::WholeBuilding
                        : sender == child("mButtonReID_selection")  ? Scope::Selection
                                                                    : Scope::SelectedAreas;
    if (sender == child("mButtonReID_FullBuilding") || sender == child("mButtonReID_selection") ||
        sender == child("mButtonReID_selectedArea")) {
        // The windows show what was stored (a tolerance out of range is shown back as before).
        if (renumber(which) >= 0)
            refresh();
    } else if (sender == child("mBtAddNameIdArea") && runCommand) {
        // The letter follows as a second text and must come after the command name; with beams
        // chosen the two are "DrawNameIDArea" and "l".
        runCommand("DrawNameIDArea");
        runCommand(memberKind >= 0 && memberKind < 5 ? kKinds[memberKind].letter : "b");
    } else if (sender == child("mBtNameIdMatch") && runCommand) {
        runCommand("NameIdMatch");
    }
    return true;
}

bool GUI_CreateNameID::onKindAccepted(const CEGUI::EventArgs&)
{
    if (updating)
        return true;
    auto* box = dynamic_cast<CEGUI::Combobox*>(child("Combobox"));
    CEGUI::ListboxItem* item = box ? box->getSelectedItem() : nullptr;
    {
        restoreUpdatingFlag scope(updating);
        // With no item selected the former kind stays.
        if (item)
            memberKind = int32_t(item->getID());
    }
    refresh();
    // "DrawNameIDArea" is started with the letter of the kind chosen at that moment, so commands
    // are cancelled once the kind changes.
    if (CommandManager* commands = CommandManager::getSingletonPtr())
        commands->cancelAll();
    showNumberingAreas(kindTypeFlag(), true);
    return true;
}

}  // namespace zel
