/*
 * Drives the ribbon's slab page from one table, kButtons, which gives each button its start state
 * and action. The constructor binds the buttons found and listens to their commands; a click goes
 * through onButtonClicked, which finds the table row and hands it to act. Display changes set the
 * add buttons and selection changes the rebuild buttons, while the end or cancel of a listened
 * command hides the hole and stiffener dialogs. The command registry and the tool bar manager must
 * exist before the bar is built, since binding happens only once.
 */
#include "ui/Toolbar_Plate.h"

#include <CEGUI/CEGUI.h>

#include "command/CommandManager.h"
#include "command/Command_AddObjectManager.h"
#include "commands/SlabSelection.h"
#include "dialogs/GUI_BendRebar.h"
#include "dialogs/GUI_CreateNameID.h"
#include "dialogs/GUI_CustomBuildInManager.h"
#include "dialogs/GUI_HoleProperty.h"
#include "dialogs/GUI_StiffenerEdit.h"
#include "dialogs/GUI_StructReinforcement.h"
#include "foundation/LogBase.h"
#include "model/BaseObject.h"
#include "slab/PanelToolbarEdits.h"
#include "slab/subPlate.h"
#include "ui/GUI_AutoCalWKType.h"
#include "ui/GUI_Main.h"
#include "ui/StandInRoot.h"
#include "ui/ToolBarManager.h"
#include "ui/ToolbarCommands.h"

namespace zel {

namespace {

// Raises a flag for a scope and puts the former value back.
struct PlateBarBusy {
    explicit PlateBarBusy(bool& flag) : flag(flag), before(flag) { flag = true; }
    ~PlateBarBusy() { flag = before; }
    bool& flag;
    bool before;
};

// Stored in the value column of the Dialog rows. The act method tests for the first two and takes
// any other value as kStructReinforcement, so a further dialog needs its own test there.
enum PlateDialog { kAutoCalWKType, kBendRebar, kStructReinforcement };

using A = Toolbar_Plate::Action;

}  // namespace

// The meaning of the last column depends on the action. For example, "plate/add_cablebox" starts
// disabled (0) and, as KindThenKeyword, opens settings kind 2 before it sends "addCablebox"; in a
// plain Keyword row the value is not read. Dialog, SettingsKind, Numbering and BarEndCorrection
// rows have a null keyword.
const Toolbar_Plate::Button Toolbar_Plate::kButtons[] = {
    {"plate/add_rebar", 0, A::Keyword, "addrebar", 0},
    {"plate/add_walking", 0, A::Keyword, "addwalking", 0},
    {"plate/add_lift", 0, A::Keyword, "addLift", 0},
    {"plate/add_ring", 0, A::Keyword, "addRing", 0},
    {"plate/add_cablebox", 0, A::KindThenKeyword, "addCablebox", 2},
    {"plate/add_waterstop", 0, A::KindThenKeyword, "addWaterstop", 3},
    {"plate/add_stiffener", 0, A::Keyword, "addStiffenerPoint", 0},
    {"plate/drawRebar", 0, A::Keyword, "drawRebar", 0},
    {"plate/add_line_stiffener", 0, A::Keyword, "addStiffenerLine", 0},
    {"plate/add_hole", 0, A::Keyword, "Plate_AddHole", 0},
    {"plate/rebuild_rebar", 0, A::Keyword, "resetrebar", 0},
    {"plate/rebuild_stiffener", 0, A::Keyword, "resetstiffener", 0},
    {"plate/rebuild_walking", 0, A::Keyword, "resetwalking", 0},
    {"plate/ConverWKType", -1, A::Keyword, "converwktype", 0},
    {"plate/AutoCalWKType", -1, A::Dialog, nullptr, kAutoCalWKType},
    {"plate/plateoutline", 0, A::Keyword, "editplate", 0},
    {"plate/plateresetid", 1, A::Numbering, nullptr, 0},
    {"plate/mBtnPlateSettingMatch", 1, A::Keyword, "PlateSettingMatch", 0},
    {"plate/mBtnMouldMatch", 1, A::Keyword, "MouldMatch", 0},
    {"plate/bendrebar", -1, A::Dialog, nullptr, kBendRebar},
    {"plate/rebarlocation", -1, A::Keyword, "RebarEdit", 0},
    {"plate/buildinmanager", -1, A::SettingsKind, nullptr, 2},
    {"plate/holeproperty", -1, A::Keyword, "HoleType", 0},
    {"plate/walkingdir", -1, A::Keyword, "WalkingDirection", 0},
    {"plate/ringsmanager", -1, A::SettingsKind, nullptr, 5},
    {"plate/structreinforcement", -1, A::Dialog, nullptr, kStructReinforcement},
    {"plate/rebarCorrect", -1, A::BarEndCorrection, nullptr, 0},
    {"plate/beam_axill", -1, A::Keyword, "Beam_AddAxill", 0},
};
const size_t Toolbar_Plate::kButtonCount = sizeof(kButtons) / sizeof(kButtons[0]);

Toolbar_Plate::Toolbar_Plate()
{
    makeStandInRoot(*this, "Toolbar_Plate");
    ToolBarManager* bars = ToolBarManager::instance();
    if (!bars)
        return;
    // A button missing from the layouts is left out of both maps, and its command is not listened
    // to either.
    for (const Button& row : kButtons) {
        CEGUI::Window* window = bars->findWindow(row.path);
        if (!window)
            continue;
        buttons_[row.path] = window;
        // Points into the static table, so the address stays valid for the life of the bar.
        rows_[window] = &row;
        window->subscribeEvent(CEGUI::PushButton::EventClicked,
                               CEGUI::Event::Subscriber(&Toolbar_Plate::onButtonClicked, this));
        // With -1 the state is left alone; 0 disables and 1 enables. So "plate/add_rebar" starts
        // disabled and waits for onDisplayStateChanged, while "plate/plateresetid" can be clicked
        // at once.
        if (row.start >= 0)
            window->setEnabled(row.start == 1);
        // The commands this bar starts tell it when they end.
        if (row.keyword)
            listenToCommand(row.keyword, this);
    }
}

Toolbar_Plate::~Toolbar_Plate()
{
    stopListening(this);
    destroyStandInRoot(*this);
}

CEGUI::Window* Toolbar_Plate::button(const std::string& path) const
{
    const auto found = buttons_.find(path);
    return found == buttons_.end() ? nullptr : found->second;
}

void Toolbar_Plate::enable(const char* path, bool on)
{
    // Paths without a bound button are ignored, so callers can pass fixed lists whatever the
    // layouts hold.
    if (CEGUI::Window* window = button(path))
        window->setEnabled(on);
}

void Toolbar_Plate::hideEditDialogs()
{
    GUI_Main* main = GUI_Main::getSingletonPtr();
    if (!main)
        return;
    if (main->holeProperty)
        main->holeProperty->setVisible(false);
    if (main->stiffenerEdit)
        main->stiffenerEdit->setVisible(false);
}

void Toolbar_Plate::updateRebuildButtons()
{
    const bool slabs = selectionHoldsOnlySlabs();
    // onDisplayStateChanged also writes "plate/rebarCorrect", so for that button the later of the
    // two calls decides.
    for (const char* path : {"plate/rebuild_rebar", "plate/rebuild_stiffener", "plate/rebuild_walking",
                             "plate/rebarCorrect"})
        enable(path, slabs);
}

int Toolbar_Plate::correctSelectedBarEnds()
{
    GUI_Main* main = GUI_Main::getSingletonPtr();
    int changed = 0;
    if (main) {
        // A copy: the correction's undo records must not see the selection change under them.
        const std::vector<std::shared_ptr<BaseObject>> objects = main->selection.objects;
        UndoBase* group = nullptr;
        changed = correctPanelBarEnds(objects, group);
    }
    // Printed on every call: without a main window, or when nothing was changed, the count is 0.
    consolePrint("共修改了 " + std::to_string(changed) + " 个板的钢筋", kConsoleHint, kConsoleBlack);
    return changed;
}

void Toolbar_Plate::act(const Button& row)
{
    GUI_Main* main = GUI_Main::getSingletonPtr();
    // The kind is opened before the window is shown. Without a main window or this dialog nothing
    // happens, and a KindThenKeyword row still sends its keyword.
    auto settingsKind = [main](int kind) {
        if (main && main->customBuildInManager) {
            main->customBuildInManager->openKind(kind);
            main->customBuildInManager->setVisible(true);
        }
    };
    switch (row.action) {
    case A::Keyword: sendToolbarKeyword(row.keyword); break;
    case A::KindThenKeyword:
        settingsKind(row.value);
        // Must come before the send, or it would cancel the very command this button starts.
        if (CommandManager* commands = CommandManager::getSingletonPtr())
            commands->cancelAll();
        sendToolbarKeyword(row.keyword);
        break;
    case A::SettingsKind: settingsKind(row.value); break;
    case A::Dialog:
        if (main) {
            // The three dialogs have different classes, so each pointer is cast to GUI_Base to
            // give the conditional one type.
            GUI_Base* dialog = row.value == kAutoCalWKType ? static_cast<GUI_Base*>(main->autoCalWKType.get())
                               : row.value == kBendRebar   ? static_cast<GUI_Base*>(main->bendRebar.get())
                                                           : static_cast<GUI_Base*>(main->structReinforcement.get());
            if (dialog)
                dialog->setVisible(true);
        }
        break;
    case A::Numbering:
        if (main && main->createNameID) {
            {
                // The dialog's busy flag is raised only while the kind is written. The inner block
                // lowers it again before setVisible, so showing the dialog runs with the flag as
                // it was.
                PlateBarBusy busy(main->createNameID->updating);
                main->createNameID->memberKind = row.value;
            }
            main->createNameID->setVisible(true);
        }
        break;
    case A::BarEndCorrection: correctSelectedBarEnds(); break;
    }
}

bool Toolbar_Plate::onButtonClicked(const CEGUI::EventArgs& args)
{
    const int phase = toolbarWorkPhase();
    // Returning true marks the click as handled even though nothing is done in other phases.
    if (phase != 1 && phase != 2)
        return true;
    const auto* event = dynamic_cast<const CEGUI::WindowEventArgs*>(&args);
    CEGUI::Window* window = event ? event->window : nullptr;
    // A null window finds no row either, because the constructor stores only windows that exist.
    const auto found = rows_.find(window);
    if (found == rows_.end())
        return true;
    PlateBarBusy busy(updating);
    // Hidden before the action runs, so a dialog that the action itself opens is not closed again.
    hideEditDialogs();
    act(*found->second);
    // Comes last because the action may show a dialog or start a command, and the keyboard should
    // end up at the main window's root.
    returnKeyboard(window);
    return true;
}

bool Toolbar_Plate::onDisplayStateChanged()
{
    if (toolbarWorkPhase() != 2)
        return false;
    PlateBarBusy busy(updating);
    CommandManager* commands = CommandManager::getSingletonPtr();
    // Without a command manager or an add-object manager this is false, and the buttons below are
    // disabled as if no panel were open.
    const bool editing = commands && commands->addObjectManager && commands->addObjectManager->preparePanelEdit();
    for (const char* path : {"plate/add_rebar", "plate/add_walking", "plate/add_lift", "plate/add_ring",
                             "plate/add_cablebox", "plate/add_waterstop", "plate/add_stiffener", "plate/drawRebar",
                             "plate/add_line_stiffener", "plate/add_hole", "plate/plateoutline"})
        enable(path, editing);
    // The reverse of the add buttons at first; a filled top isolation group below disables it in
    // any case. It therefore stays enabled only when no panel is being edited and the top group is
    // empty or missing.
    enable("plate/structreinforcement", !editing);
    if (!editing)
        hideEditDialogs();
    GUI_Main* main = GUI_Main::getSingletonPtr();
    if (main && !main->isolationStack.empty()) {
        // Only the newest isolation level counts. An empty one leaves bars false, so
        // "plate/rebarlocation" is disabled; one object with type flag 0x2 among others is enough
        // to enable it.
        const auto& top = main->isolationStack.back();
        bool bars = false;
        if (!top.empty()) {
            enable("plate/structreinforcement", false);
            enable("plate/rebarCorrect", false);
            for (const auto& object : top)
                bars = bars || (object && object->getTypeFlag() == 0x2);
        }
        enable("plate/rebarlocation", bars);
        forEachChild([](GUI_Base& child) { child.onDisplayStateChanged(); });
    }
    return false;
}

bool Toolbar_Plate::onSelectionChanged(void* undoSlot)
{
    // The bar's own buttons are set before the children hear of the change.
    updateRebuildButtons();
    forEachChild([undoSlot](GUI_Base& child) { child.onSelectionChanged(undoSlot); });
    return false;
}

void Toolbar_Plate::leaveMode()
{
    // Runs in every work phase, unlike the display and undo handlers, which act in phase 2 only.
    updateRebuildButtons();
    hideEditDialogs();
    forEachChild([](GUI_Base& child) { child.leaveMode(); });
}

void Toolbar_Plate::onEnd(Command_Base*) { onCommandFinished(); }
void Toolbar_Plate::onCancel(Command_Base*) { onCommandFinished(); }
void Toolbar_Plate::onCommandFinished() { hideEditDialogs(); }

void Toolbar_Plate::onUndoChanged(UndoBase*)
{
    if (toolbarWorkPhase() != 2)
        return;
    PlateBarBusy busy(updating);
    CommandManager* commands = CommandManager::getSingletonPtr();
    if (!commands || !commands->addObjectManager)
        return;
    // Which record changed is not looked at: every panel among the edited objects is marked, even
    // if the undo step did not touch it.
    for (const auto& [key, object] : commands->addObjectManager->editedObjects) {
        // The type flag must be tested first, since the static_cast below does no check of its
        // own.
        if (!object || object->getTypeFlag() != subPlate::kTypeFlag)
            continue;
        // The three requests an add-object command sets after placing an item on a panel.
        auto& panel = static_cast<subPlate&>(*object);
        panel.needsRefresh = 1;
        panel.regenerateRequested = 1;
        panel.markRenderDataDirty();
    }
}

}  // namespace zel
