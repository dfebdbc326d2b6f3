// The radio-button, check-box and list edits of the wall settings panel: the chosen state of the
// control becomes a field value written through the bounded setters of its record to every wall
// and part the selection reaches (one undo step an edit), and the plain/prefabricated pair
// converts the selected walls.
#include "dialogs/GUI_WallSetting.h"

#include <CEGUI/CEGUI.h>

#include <string>

#include "catalogue/PropertyLibrary.h"
#include "catalogue/propertyBase.h"
#include "dialogs/WallConversion.h"
#include "dialogs/WallSettingWindows.h"
#include "foundation/LogBase.h"
#include "os/MessageBox.h"
#include "ui/DialogScopes.h"
#include "ui/GUI_Main.h"
#include "wall/Wall_prefab3D.h"
#include "wallpart/WallSettingFields.h"
#include "wallpart/subwall_beamSetting2.h"
#include "wallpart/subwall_endpointSetting2.h"
#include "wallpart/subwall_flatHoopSetting.h"
#include "wallpart/subwall_linkSetting2.h"
#include "wallpart/subwall_mainSetting.h"

namespace zel {

namespace {

// Gives null when the arguments are not window arguments; the handlers cast the result again and
// treat null as nothing to do.
CEGUI::Window* switchSender(const CEGUI::EventArgs& args)
{
    const auto* w = dynamic_cast<const CEGUI::WindowEventArgs*>(&args);
    return w ? w->window : nullptr;
}

// Returns the selection by value, so a handler keeps working on the same objects even if the main
// selection is replaced meanwhile.
SelectedObjects currentWallSelection()
{
    GUI_Main* main = GUI_Main::getSingletonPtr();
    return main ? main->selection.objects : SelectedObjects();
}

// "mHoopOutType_2" -> "mHoopOutType" and 2; a name without a trailing digit gives -1.
std::pair<std::string_view, int> radioStemAndIndex(std::string_view name)
{
    // Exactly one digit after an underscore is accepted. "mHoopOutType" and a name ending in "_12"
    // both give -1, which applyRadioChoice takes as nothing to write.
    if (name.size() < 3 || name.back() < '0' || name.back() > '9' || name[name.size() - 2] != '_')
        return {name, -1};
    return {name.substr(0, name.size() - 2), name.back() - '0'};
}

bool startsWith(std::string_view text, std::string_view prefix)
{
    // For a text shorter than the prefix substr returns the whole text, so the comparison simply
    // fails.
    return text.substr(0, prefix.size()) == prefix;
}

// The index of a bar-end row in the order of GUI_WallSetting::barEndCodes (top right, top left,
// bottom right, bottom left) from any window name of that row.
int barEndRow(std::string_view name)
{
    // "mAnchorEndPoint_Bottom_left" gives 2 + 1 = 3 and "mTopRebar_ExtendType_right" gives 0.
    // Names without "Bottom" or "_left" count as top or right.
    const bool bottom = name.find("Bottom") != std::string_view::npos;
    const bool left = name.find("_left") != std::string_view::npos;
    return (bottom ? 2 : 0) + (left ? 1 : 0);
}

// The order of the names must match barEndRow, since the row number is the index. Row 3 gives
// "mAnchorEndPoint_Bottom_left", with the frame prefix for the extra beam bars. The row has to lie
// in 0 to 3.
std::string barEndControl(int row, bool extraBeam)
{
    static const char* const kControls[4] = {"mAnchorEndPoint_Top_right", "mAnchorEndPoint_Top_left",
                                             "mAnchorEndPoint_Bottom_right", "mAnchorEndPoint_Bottom_left"};
    return std::string(extraBeam ? "Settingframe/" : "") + kControls[row];
}

// With a null name this asks whether the library holds any record; with a name it needs an exact
// match. Null records are passed over in both cases.
bool groutSleeveLibraryHolds(const std::string* name)
{
    for (const auto& record : getPropertyLibrary(kPropertyGroutSleeve).snapshot())
        if (record && (!name || record->name == *name))
            return true;
    return false;
}

// A flag row of the table by its control: the writer with the setter bound to the state.
template <class Record, class Writer>
bool writeSwitchFlag(const WallSettingFieldTable<Record>& table, std::string_view control, bool on,
                     const WallSet& walls, const WallPartSet& parts, Writer writer)
{
    // The result says whether the table has the control, not whether a record changed. Callers
    // chain on it with ||, so an edit that changes nothing still ends the search and does not
    // spill into another table.
    const FlagFieldSpec<Record>* row = nullptr;
    for (const FlagFieldSpec<Record>& candidate : table.flags)
        if (candidate.control == control) {
            row = &candidate;
            break;
        }
    if (!row)
        return false;
    // The row's own setter is called for each record the writer visits, which keeps the limits of
    // the field in force.
    writer([row, on](Record& r) { return row->set(r, on ? 1 : 0); }, walls, parts);
    return true;
}

// An int row of the table by its control.
template <class Record, class Writer>
bool writeSwitchInt(const WallSettingFieldTable<Record>& table, std::string_view control, int32_t value,
                    const WallSet& walls, const WallPartSet& parts, Writer writer)
{
    // Returns by the same rule as writeSwitchFlag: true as soon as the table knows the control.
    const IntFieldSpec<Record>* row = table.intControl(control);
    if (!row)
        return false;
    writer([row, value](Record& r) { return row->set(r, value); }, walls, parts);
    return true;
}

// Gives applyToWalls a single fixed signature, so it can be passed as the Writer argument; the
// generic lambda built there converts to the setter binding on the call.
bool writeWallsSetting(const SetterBinding<subwall_mainSetting>& s, const WallSet& w, const WallPartSet& p)
{
    return applyToWalls(s, w, p);
}
bool writeHoopsSetting(const SetterBinding<subwall_flatHoopSetting>& s, const WallSet& w, const WallPartSet& p)
{
    return applyToHoops(s, w, p);
}

}  // namespace

// ---- radio buttons --------------------------------------------------------------------------------

bool GUI_WallSetting::onRadioSelected(const CEGUI::EventArgs& args)
{
    // Set while a refresh fills the controls, whose own change events must not be written back
    // into the model.
    if (updating)
        return true;
    restoreUpdatingFlag scope(updating);
    auto* button = dynamic_cast<CEGUI::ToggleButton*>(switchSender(args));
    // A change of choice sends the button turning off first; only the one turning on acts.
    if (!button || !button->isSelected())
        return true;
    // A button without a row in the window table writes nothing, but the panel is still refreshed.
    if (const WallSettingWindow* row = rowOf(button))
        applyRadioChoice(*row);
    // The selection is fetched again because converting walls replaces it; a copy taken before the
    // edit would describe the old walls.
    refreshFrom(currentWallSelection());
    return true;
}

// Splits the window name into group and button index, turns the index into the stored code, then
// writes it through the first table that knows the group. Groups with special handling return
// before the general search at the end.
void GUI_WallSetting::applyRadioChoice(const WallSettingWindow& row)
{
    const auto [stem, index] = radioStemAndIndex(row.name);
    if (index < 0)
        return;
    // Conversion changes the objects themselves and writes no field, so it leaves before the walls
    // and parts are collected.
    if (stem == "mIsPrefab") {
        convertSelectedWalls(index == 1);
        return;
    }
    const SelectedObjects selection = currentWallSelection();
    WallSet walls = collectSelectedWalls(selection);
    const WallPartSet parts = collectSelectedWallParts(selection);
    const bool extraBeam = row.frame == "Settingframe";
    const std::string prefix = extraBeam ? "Settingframe/" : "";

    if (stem == "mAPType") {
        // Stored anchor type for each button: button 2 writes 4. wallAnchorTypeIndex is the way
        // back for the display and has to change along with this list.
        static constexpr int32_t kTypes[4] = {1, 2, 4, 5};
        if (index > 3)
            return;
        // With an empty sleeve library the custom type is refused and nothing is written; the
        // refresh in onRadioSelected then puts the buttons back to the stored type.
        if (index == 3 && !groutSleeveLibraryHolds(nullptr)) {
            os::showMessageBox({"没有找到自定义灌浆套筒设置，请先进入管理器添加一种", "提示",
                                os::MessageBoxButtons::Ok, os::MessageBoxIcon::Information});
            return;
        }
        // The filling group's sleeves belong to the whole wall: every body and edge member of it.
        if (row.content == "mVerticalRebarSettign_filling2")
            addOwnerWalls(walls, parts);
        const int32_t type = kTypes[index];
        applyToHoops([type](subwall_flatHoopSetting& h) { return h.setAPType(type); }, walls, parts);
        return;
    }
    if (stem.find("Rebar_ExtendType_") != std::string_view::npos) {
        // Only the end named by the button is written, although barEndCodes supplies the codes of
        // all four rows.
        const int end = barEndRow(stem);
        const int32_t code = barEndCodes(extraBeam)[size_t(end)];
        writeSwitchInt(wallBeamSettingFields(), barEndControl(end, extraBeam), code, walls, parts, applyToBeams);
        return;
    }
    // The two buttons stand for a flag, so index 1 writes on and index 0 writes off.
    if (stem == "mBasePointAtHoleForBottomRebarExtendLength") {
        writeSwitchFlag(wallBeamSettingFields(), prefix + std::string(stem), index == 1, walls, parts, applyToBeams);
        return;
    }

    // Unless one of the cases below applies, the button index itself is the stored value.
    int32_t value = index;
    if (stem == "mTopFloorWall_RbMsk")
        value = index + 1;
    else if (stem == "mHoopOutType" || stem == "mHoopingRebar_Type") {
        // Button 1 stores shape 6 and button 2 shape 5. wallHoopOutTypeIndex reverses this for the
        // display, so the two have to be changed together.
        static constexpr int32_t kHoopShapes[4] = {4, 6, 5, 9};
        if (index > 3)
            return;
        value = kHoopShapes[index];
    }
    // These containers use a control name that the hoop table also has, so the link table is asked
    // directly and the general search is never reached.
    if (startsWith(row.content, "mLinkwallSetting")) {
        writeSwitchInt(linkSettingFields(), stem, value, walls, parts, applyToLinks);
        return;
    }
    // The first table that knows the control takes the value; the later ones are not tried.
    writeSwitchInt(mainSettingFields(), stem, value, walls, parts, writeWallsSetting) ||
        writeSwitchInt(hoopSettingFields(), stem, value, walls, parts, writeHoopsSetting) ||
        writeSwitchInt(wallBeamSettingFields(), stem, value, walls, parts, applyToBeams);
}

// The converter gathers the resulting selection, an undo group and a count of ignored walls over
// the loop. They are handed over once at the end, so converting several walls remains one step.
void GUI_WallSetting::convertSelectedWalls(bool toPrefab)
{
    GUI_Main* main = GUI_Main::getSingletonPtr();
    if (!main)
        return;
    WallConversion conversion;
    const SelectedObjects selection = main->selection.objects;
    // Towards prefabricated each selected object is offered to the converter; the way back goes
    // through the prefabricated walls that collectSelectedWalls finds.
    if (toPrefab) {
        for (const std::shared_ptr<BaseObject>& object : selection)
            conversion.convert(object, Wall_prefab3D::kTypeFlag);
    } else {
        for (const std::shared_ptr<Wall_prefab3D>& wall : collectSelectedWalls(selection))
            conversion.convert(wall, 0x4000);
    }
    // The collected selection is normalised before it replaces the current one.
    conversion.selection.normalise();
    main->setSelection(conversion.selection, &conversion.group, true, true);
    // Walls the converter could not handle are reported as one count instead of a message for
    // each.
    if (conversion.ignored > 0)
        consolePrint("忽略了 " + std::to_string(conversion.ignored) + " 个无法转换的墙（墙带转折或轮廓线不完整）",
                     kConsoleHint, kConsoleBlack);
}

// ---- check boxes ----------------------------------------------------------------------------------

bool GUI_WallSetting::onCheckToggled(const CEGUI::EventArgs& args)
{
    if (updating)
        return true;
    restoreUpdatingFlag scope(updating);
    auto* box = dynamic_cast<CEGUI::ToggleButton*>(switchSender(args));
    // Taken once, so the edit and the refresh after it work on the same objects; no check box
    // replaces the selection.
    const SelectedObjects selection = currentWallSelection();
    if (const WallSettingWindow* row = box ? rowOf(box) : nullptr)
        applyCheckChoice(*row, box->isSelected(), selection);
    refreshFrom(selection);
    return true;
}

// Window plates and bar ends are treated by name first. The remaining boxes are looked up as
// flags, table by table, and the search ends at the first table that has the control.
void GUI_WallSetting::applyCheckChoice(const WallSettingWindow& row, bool on, const SelectedObjects& selection)
{
    WallSet walls = collectSelectedWalls(selection);
    const WallPartSet parts = collectSelectedWallParts(selection);
    const std::string_view name = row.name;
    const std::string_view control = row.fieldControl();

    // The prefix has 16 characters, so a length of 17 means one final digit: "mHaveWindowPlate2"
    // gives index 2.
    if (startsWith(name, "mHaveWindowPlate") && name.size() == 17) {
        const int32_t index = name.back() - '0';
        applyToWalls([index, on](subwall_mainSetting& m) { return setHasWindowPlate(m, index, on); }, walls, parts);
        return;
    }
    // The state of the box is not passed on. The complete end code from barEndCodes is written,
    // because the anchor bit shares one field with the bar-end choice.
    if (startsWith(name, "mAnchorEndPoint_")) {
        const bool extraBeam = row.frame == "Settingframe";
        const int end = barEndRow(name);
        writeSwitchInt(wallBeamSettingFields(), barEndControl(end, extraBeam), barEndCodes(extraBeam)[size_t(end)],
                       walls, parts, applyToBeams);
        return;
    }
    if (writeSwitchFlag(mainSettingFields(), control, on, walls, parts, writeWallsSetting))
        return;
    // The owner walls are added just before the hoop write, so in this container the flag reaches
    // the whole wall and not merely the selected parts.
    if (name == "mAutoVerticalExtendLen" && row.content == "mVerticalRebarSettign_filling2")
        addOwnerWalls(walls, parts);
    if (writeSwitchFlag(hoopSettingFields(), control, on, walls, parts, writeHoopsSetting)) {
        // The sleeves are chosen after the flag has been written, and only when it was switched
        // on; switching it off leaves the present sleeve names alone.
        if (name == "mAutoSelCustomATType" && on)
            for (const std::shared_ptr<Wall_prefab3D>& wall : collectWallsOfSelection(selection))
                wall->autoSelectGroutSleeve();
        return;
    }
    writeSwitchFlag(endpointSettingFields(), control, on, walls, parts, applyToEndpoints) ||
        writeSwitchFlag(linkSettingFields(), control, on, walls, parts, applyToLinks) ||
        writeSwitchFlag(wallBeamSettingFields(), control, on, walls, parts, applyToBeams);
}

// ---- lists ----------------------------------------------------------------------------------------

bool GUI_WallSetting::onListAccepted(const CEGUI::EventArgs& args)
{
    if (updating)
        return true;
    restoreUpdatingFlag scope(updating);
    auto* combo = dynamic_cast<CEGUI::Combobox*>(switchSender(args));
    const SelectedObjects selection = currentWallSelection();
    const WallSettingWindow* row = combo ? rowOf(combo) : nullptr;
    // The item ID serves as the list index. With no selected item or no table row nothing is
    // written, and the refresh restores the shown entry.
    if (CEGUI::ListboxItem* item = row ? combo->getSelectedItem() : nullptr)
        applyListChoice(*row, int32_t(item->getID()), item->getText().c_str(), selection);
    refreshFrom(selection);
    return true;
}

// Receives both the index and the text of the entry: fields that hold a name use the text, because
// the position in a library list changes with the library, and the others use the index.
void GUI_WallSetting::applyListChoice(const WallSettingWindow& row, int32_t index, const std::string& text,
                                      const SelectedObjects& selection)
{
    const WallSet walls = collectSelectedWalls(selection);
    const WallPartSet parts = collectSelectedWallParts(selection);
    const std::string_view name = row.name;
    if (name == "mWallPrefabType") {
        applyToWalls([index](subwall_mainSetting& m) { return setWallKind(m, index); }, walls, parts);
        return;
    }
    if (name == "mRingTypeName") {
        applyToWalls(
            [text](subwall_mainSetting& m) {
                // Returning false for an equal name reports the record as unchanged.
                if (m.ringTypeName == text)
                    return false;
                m.ringTypeName = text;
                return true;
            },
            walls, parts);
        return;
    }
    if (name == "mCustomApPropertyName") {
        // Only a sleeve the library holds by exactly that name; the setter also makes the
        // anchor type the custom sleeve.
        if (groutSleeveLibraryHolds(&text))
            applyToHoops([text](subwall_flatHoopSetting& h) { return h.setSleeveName(text); }, walls, parts);
        return;
    }
    const std::string_view control = row.fieldControl();
    // The tables are tried in turn until one has an int row for the control, and the list index is
    // written to it as it stands.
    writeSwitchInt(mainSettingFields(), control, index, walls, parts, writeWallsSetting) ||
        writeSwitchInt(hoopSettingFields(), control, index, walls, parts, writeHoopsSetting) ||
        writeSwitchInt(wallBeamSettingFields(), control, index, walls, parts, applyToBeams) ||
        writeSwitchInt(linkSettingFields(), control, index, walls, parts, applyToLinks) ||
        writeSwitchInt(endpointSettingFields(), control, index, walls, parts, applyToEndpoints);
}

}  // namespace zel
