// The add-object kinds: cable boxes, water stops, bottom bars, free stiffeners and truss bars put
// into the opened slab panels through the shared placement of Command_AddObjectBase.
#include <cmath>
#include <functional>
#include <memory>
#include <tuple>

#include "command/CommandHost.h"
#include "command/CommandManager.h"
#include "command/Command_AddObjectManager.h"
#include "commands/AddObjectDialog.h"
#include "commands/Command_AddCablebox.h"
#include "commands/Command_AddLift.h"
#include "commands/Command_AddRing.h"
#include "commands/Command_AddStiffenerLine.h"
#include "commands/Command_AddRebar.h"
#include "commands/Command_AddStiffenerPoint.h"
#include "commands/Command_AddWalking.h"
#include "commands/Command_AddWaterStop.h"
#include "catalogue/propertyBase.h"
#include "dialogs/GUI_CustomBuildInManager.h"
#include "foundation/LogBase.h"
#include "slab/Plate.h"
#include "slab/subPlate.h"
#include "ui/GUI_Main.h"

namespace zel {

// Never returns null, and callers dereference the result without a test. The dialog is looked up
// on each call, so the window's own takes over as soon as it exists; selections made in the
// windowless one are not carried across.
GUI_CustomBuildInManager* builtInDialog()
{
    if (GUI_Main* main = GUI_Main::getSingletonPtr())
        if (main->customBuildInManager)
            return main->customBuildInManager.get();
    // Created on the first windowless call and kept until the process ends, so sizes and
    // selections last from one command to the next.
    static std::unique_ptr<GUI_CustomBuildInManager> headless;
    if (!headless)
        headless = std::make_unique<GUI_CustomBuildInManager>();
    return headless.get();
}

namespace {

// These numbers both open the dialog's page and fetch its selected record, so the two calls of a
// command must use the same constant.
constexpr int32_t kCableBoxKind = 2;
constexpr int32_t kWaterStopKind = 3;

// An unchecked cast: the caller must pass a non-null object that really is a subPlate.
subPlate& addTargetPanel(const std::shared_ptr<BaseObject>& object)
{
    return static_cast<subPlate&>(*object);
}

// Without a host the answer is false, which the placement code below takes as the X direction.
bool addCtrlHeld()
{
    CommandHost* host = commandHost();
    return host && host->ctrlHeld();
}

// The 1.5 m segment along X that the manager turns to Z while Ctrl is held.
void showAddLineOutline(Command_AddObjectManager* manager)
{
    // Commands can get here without a manager; there is then no preview to draw, but placement
    // setup goes on.
    if (!manager)
        return;
    manager->swapWithCtrl = true;
    manager->outline = {VORN::Vector3(0, 1.6f, 0), VORN::Vector3(1.5f, 1.6f, 0)};
    manager->outlineDirty = true;
}

// The dialog's page of the kind shown again, so that records in use are marked.
void refreshAddDialog(GUI_CustomBuildInManager& dialog)
{
    dialog.showKind(dialog.shownKind, true);
}

}  // namespace

// ---- cable boxes ---------------------------------------------------------------------------------

void Command_AddCablebox::beginPlacement()
{
    // The base runs first; the dialog is then opened on its page, hooked up and shown.
    Command_AddObjectBase::beginPlacement();
    GUI_CustomBuildInManager* dialog = builtInDialog();
    dialog->openKind(kCableBoxKind);
    // The callback captures this, so it must be removed before the command goes away;
    // finishPlacement does that.
    dialog->onCableBoxChanged = [this] { updatePreviewOutline(); };
    dialog->setVisible(true);
    // The callback reports changes only, so the first outline is built explicitly from the sizes
    // already in the dialog.
    updatePreviewOutline();
}

void Command_AddCablebox::updatePreviewOutline()
{
    // The size is read before the manager test, so boxWidth and boxDepth are current even when no
    // preview exists.
    std::tie(boxWidth, boxDepth) = builtInDialog()->readCableBoxSize();
    if (!manager)
        return;
    // A rectangle from the origin at height 1.6: a width of 0.1 and a depth of 0.08 give the X/Z
    // corners (0, 0), (0.1, 0), (0.1, 0.08) and (0, 0.08).
    manager->outline = {VORN::Vector3(0, 1.6f, 0), VORN::Vector3(boxWidth, 1.6f, 0),
                        VORN::Vector3(boxWidth, 1.6f, boxDepth), VORN::Vector3(0, 1.6f, boxDepth)};
    manager->outlineDirty = true;
}

void Command_AddCablebox::placeOnPanel(UndoBase*& undoGroup, const std::shared_ptr<BaseObject>& panel)
{
    GUI_CustomBuildInManager& dialog = *builtInDialog();
    const auto record = dialog.selectedRecord(kCableBoxKind);
    // Without a selected record the click only prints a message: the panel and undoGroup are left
    // untouched.
    if (!record) {
        consolePrint("无法添加，请先选择线盒类型。", kConsoleError, kConsoleBlack);
        return;
    }
    // Read again at the click, so the box is placed with the size the dialog holds now and not
    // with that of the last preview.
    std::tie(boxWidth, boxDepth) = dialog.readCableBoxSize();
    addTargetPanel(panel).placeCableBox(undoGroup, manager->placementPoint, record->name, boxWidth, boxDepth);
    refreshAddDialog(dialog);
}

void Command_AddCablebox::finishPlacement()
{
    GUI_CustomBuildInManager* dialog = builtInDialog();
    // Unhooked before the dialog is hidden, so that nothing hiding it may trigger can reach this
    // command.
    dialog->onCableBoxChanged = nullptr;
    dialog->setVisible(false);
    Command_AddObjectBase::finishPlacement();
}

// ---- water stops ---------------------------------------------------------------------------------

void Command_AddWaterStop::beginPlacement()
{
    Command_AddObjectBase::beginPlacement();
    GUI_CustomBuildInManager* dialog = builtInDialog();
    dialog->openKind(kWaterStopKind);
    dialog->onWaterStopChanged = [this] { updatePreviewOutline(); };
    dialog->setVisible(true);
    updatePreviewOutline();
}

// Builds a round preview from four points and four arc values, where size is the full width.
void Command_AddWaterStop::updatePreviewOutline()
{
    size = builtInDialog()->readWaterStopSize();
    if (!manager)
        return;
    const float r = size / 2;
    // The four points lie on a circle of radius r around (r, r) in X/Z. For size 0.2, r is 0.1 and
    // they are (0, 0.1), (0.1, 0.2), (0.2, 0.1) and (0.1, 0).
    manager->outline = {VORN::Vector3(0, 1.6f, r), VORN::Vector3(r, 1.6f, 2 * r), VORN::Vector3(2 * r, 1.6f, r),
                        VORN::Vector3(r, 1.6f, 0)};
    // One value for each of the four points; their number must stay equal to that of the outline.
    manager->arcValues.assign(4, -r);
    manager->outlineDirty = true;
}

void Command_AddWaterStop::placeOnPanel(UndoBase*& undoGroup, const std::shared_ptr<BaseObject>& panel)
{
    GUI_CustomBuildInManager& dialog = *builtInDialog();
    const auto record = dialog.selectedRecord(kWaterStopKind);
    if (!record) {
        consolePrint("无法添加，请先选择止水节类型。", kConsoleError, kConsoleBlack);
        return;
    }
    // Taken afresh from the dialog, as for cable boxes, so the preview and the placed part cannot
    // differ by a missed change.
    size = dialog.readWaterStopSize();
    addTargetPanel(panel).placeWaterStop(undoGroup, manager->placementPoint, record->name, size);
    refreshAddDialog(dialog);
}

void Command_AddWaterStop::finishPlacement()
{
    GUI_CustomBuildInManager* dialog = builtInDialog();
    dialog->onWaterStopChanged = nullptr;
    dialog->setVisible(false);
    Command_AddObjectBase::finishPlacement();
    // The other outlines in this file set no arc values of their own, so any left on the manager
    // would stay there for the next shape.
    if (manager)
        manager->arcValues.clear();
}

// ---- bottom bars ---------------------------------------------------------------------------------

void Command_AddRebar::beginPlacement()
{
    Command_AddObjectBase::beginPlacement();
    showAddLineOutline(manager);
}

void Command_AddRebar::placeOnPanel(UndoBase*& undoGroup, const std::shared_ptr<BaseObject>& panel)
{
    subPlate& target = addTargetPanel(panel);
    // Ctrl is read once, so the undo scope, the bar group and the new bar agree on the direction
    // even if the key is released meanwhile.
    const bool alongZ = addCtrlHeld();
    // Only the direction being edited is marked, so the undo record covers the X or the Z bottom
    // bars, not both.
    PanelUndoScope scope;
    (alongZ ? scope.zBottomBars : scope.xBottomBars) = 1;
    // The group exists before its state is recorded, so that undo takes the new bar out.
    target.ensureBarGroup(alongZ ? target.rzBars : target.rxBars);
    target.recordStateUndo(undoGroup, scope);
    target.addBarLine(manager->placementPoint, alongZ);
    target.regenerateRequested = 1;
}

// ---- free stiffeners -----------------------------------------------------------------------------

bool acceptsStiffenerDiameter(const std::string& text)
{
    // Empty text is valid and means keeping the current diameter; readStiffenerDiameter relies on
    // this.
    if (text.empty())
        return true;
    // Together with the digit test below, this guarantees that std::stoi gets one or two digits,
    // so it can neither throw nor overflow. Signs, blanks and decimal points are refused.
    if (text.size() > 2)
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    // Whole millimetres from 1 to 32: "08" counts as 8, while "0", "00" and "33" are refused.
    const int value = std::stoi(text);
    return value >= 1 && value <= 32;
}

// Converts millimetres to metres: "12" sets diameter to 0.012. Empty text returns true without
// writing, so a caller must still check that the diameter it already had is above zero. Refused
// text leaves it unchanged too.
bool readStiffenerDiameter(const std::string& text, float& diameter)
{
    if (!acceptsStiffenerDiameter(text))
        return false;
    if (!text.empty())
        diameter = float(std::stoi(text)) * 0.001f;
    return true;
}

namespace {

std::string stiffenerMillimetres(float metres)
{
    // Rounded rather than truncated, since a float product can fall just below the whole number:
    // 0.012 m must read as 12, not 11.
    return std::to_string(static_cast<long>(std::lround(metres * 1000.0f)));
}

}  // namespace

// A diameter of zero or less changes the opening into a request to enter a new one; the current
// value is shown at the end in both cases.
std::string stiffenerDiameterPrompt(float diameter)
{
    const std::string head = diameter > 0 ? "请输入加强筋直径(1-32) < " : "加强筋直径不能小于等于0，请重新输入（";
    return head + "或使用当前直径：" + stiffenerMillimetres(diameter) + " > ：";
}

std::string currentDiameterText(float diameter)
{
    return "(当前直径：" + stiffenerMillimetres(diameter) + ")";
}

void Command_AddStiffenerPoint::onInput(const std::string& text)
{
    // While no run is active, the input only starts one and its text is not read.
    if (step == -1) {
        startRun();
        return;
    }
    // Empty input moves on only if the current diameter is usable: with 0.01 the next step begins,
    // with 0 the command stays and prompt() asks again. Text entered at later steps is ignored.
    if (stepPosition() == 0 && readStiffenerDiameter(text, diameter) && diameter > 0)
        nextStep();
}

bool Command_AddStiffenerPoint::acceptsInput(const std::string& text)
{
    // Judges the text alone; whether an empty answer can stand depends on the current diameter,
    // which onInput checks.
    return stepPosition() == 0 && acceptsStiffenerDiameter(text);
}

std::string Command_AddStiffenerPoint::prompt()
{
    if (stepPosition() == 0)
        return stiffenerDiameterPrompt(diameter);
    if (stepPosition() == 1)
        return prompts[1] + currentDiameterText(diameter);
    return {};
}

void Command_AddStiffenerPoint::beginPlacement()
{
    Command_AddObjectBase::beginPlacement();
    showAddLineOutline(manager);
}

// Turns a single click into a two-point line along X, or along Z with Ctrl, because the panel call
// takes two points.
void Command_AddStiffenerPoint::placeOnPanel(UndoBase*& undoGroup, const std::shared_ptr<BaseObject>& panel)
{
    subPlate& target = addTargetPanel(panel);
    const bool alongZ = addCtrlHeld();
    PanelUndoScope scope;
    scope.openingBars = 1;
    // As with bottom bars, the group must exist before the undo state is recorded, so that undo
    // also takes out the first bar put into it.
    target.ensureBarGroup(alongZ ? target.czBars : target.cxBars);
    target.recordStateUndo(undoGroup, scope);
    VORN::Vector3 a = manager->placementPoint;
    a.y = 0;
    VORN::Vector3 b = a;
    float& moved = alongZ ? b.z : b.x;
    // The second point lies 0.1 before the click, or 0.1 after it when that would be negative: 0.5
    // gives 0.4, while 0.05 gives -0.05 and then 0.15. The points are thus 0.1 apart and never
    // coincide, which would leave no direction.
    moved -= 0.1f;
    if (moved < 0)
        moved += 0.2f;
    target.addStiffenerThroughPoint(b, a, alongZ, 1, diameter);
    target.steps.barHeightsDirty = 1;
}

// ---- truss bars ----------------------------------------------------------------------------------

void Command_AddWalking::beginPlacement()
{
    Command_AddObjectBase::beginPlacement();
    // Following is switched off and no outline is set, unlike the line and box kinds above.
    if (manager)
        manager->follow = false;
}

void Command_AddWalking::placeOnPanel(UndoBase*& undoGroup, const std::shared_ptr<BaseObject>& panel)
{
    subPlate& target = addTargetPanel(panel);
    PanelUndoScope scope;
    scope.trusses = 1;
    // Created before recordStateUndo for the same reason as the bar groups: the recorded state
    // must already contain the group, still without the new truss.
    target.ensureBarGroup(target.trusses);
    target.recordStateUndo(undoGroup, scope);
    target.placeTrussBar(nullptr, manager->placementPoint);
    target.regenerateRequested = 1;
    // Queued last, when the truss is in place and regeneration has been requested.
    queueObjectUpdate(target);
}

// ---- lifting rings and lifting points --------------------------------------------------------------

namespace {

// Every slab panel of the opened group, and with regions the panels of each opened region.
void forOpenedPanels(bool withRegions, const std::function<void(subPlate&)>& visit)
{
    // The group is read from the host at the time of the call, so without a host or an opened
    // group visit is never run.
    CommandHost* host = commandHost();
    if (!host)
        return;
    for (const auto& object : host->openedGroup()) {
        if (!object)
            continue;
        // The flag is compared before the cast, as the cast itself checks nothing. Objects that
        // are neither panels nor regions are passed over.
        if (object->getTypeFlag() == subPlate::kTypeFlag)
            visit(static_cast<subPlate&>(*object));
        else if (withRegions && object->getTypeFlag() == Plate::kTypeFlag)
            for (subPlate* panel : object->childrenOfType<subPlate>())
                visit(*panel);
    }
}

}  // namespace

void Command_AddRing::setRingMarksVisible(bool visible)
{
    // Marks are shown only on panels opened directly, but cleared on those inside opened regions
    // as well, so clearing reaches at least every panel that showing would.
    forOpenedPanels(!visible, [visible](subPlate& panel) {
        if (visible)
            panel.showRingCandidates();
        else
            panel.clearRingCandidates();
    });
}

void Command_AddRing::beginPlacement()
{
    Command_AddObjectBase::beginPlacement();
    if (manager)
        manager->follow = false;
    setRingMarksVisible(true);
}

// The panels are looked up again here, so the marks can be cleared only while their group is still
// the opened one.
void Command_AddRing::finishPlacement()
{
    Command_AddObjectBase::finishPlacement();
    setRingMarksVisible(false);
}

void Command_AddRing::placeOnPanel(UndoBase*& undoGroup, const std::shared_ptr<BaseObject>& panel)
{
    // Recording undo is left to the panel, which receives undoGroup by reference; no scope is
    // built here.
    addTargetPanel(panel).addLiftRingAt(undoGroup, manager->placementPoint);
}

void Command_AddLift::setLiftMarksVisible(bool visible)
{
    // The same asymmetry as for the rings: false also visits the panels of opened regions.
    forOpenedPanels(!visible, [visible](subPlate& panel) {
        if (visible)
            panel.showLiftPointCandidates();
        else
            panel.clearLiftPointCandidates();
    });
}

void Command_AddLift::beginPlacement()
{
    Command_AddObjectBase::beginPlacement();
    if (manager)
        manager->follow = false;
    setLiftMarksVisible(true);
}

void Command_AddLift::finishPlacement()
{
    Command_AddObjectBase::finishPlacement();
    // Needs the group to be open still, as with the ring marks.
    setLiftMarksVisible(false);
}

void Command_AddLift::placeOnPanel(UndoBase*& undoGroup, const std::shared_ptr<BaseObject>& panel)
{
    addTargetPanel(panel).addLiftPointAt(undoGroup, manager->placementPoint);
}

// ---- stiffeners beside a picked line -------------------------------------------------------------

void Command_AddStiffenerLine::onInput(const std::string& text)
{
    // Reset on each input, so the refusal message appears only after the answer that caused it.
    inputRefused = false;
    if (step == -1) {
        startRun();
        return;
    }
    switch (stepPosition()) {
    case 0:
        // Empty input counts as y, whatever the current setting is.
        if (text.empty() || text == "y") {
            throughLength = true;
            // The dialog is updated before the step changes, so it already shows the answer when
            // the next prompt appears.
            showDialog();
            nextStep();
        } else if (text == "n") {
            throughLength = false;
            showDialog();
            nextStep();
        } else {
            inputRefused = true;
        }
        break;
    case 1:
        // A refused diameter leaves the step and the value as they were. inputRefused is not set
        // here, as prompt() looks at it only in step 0.
        if (readStiffenerDiameter(text, diameter) && diameter > 0) {
            showDialog();
            nextStep();
        }
        break;
    default: break;
    }
}

bool Command_AddStiffenerLine::acceptsInput(const std::string& text)
{
    if (stepPosition() == 0)
        return text == "y" || text == "n";
    return stepPosition() == 1 && acceptsStiffenerDiameter(text);
}

// The text is built from the current answers on each call, so it must be fetched again when the
// dialog changes one of them.
std::string Command_AddStiffenerLine::prompt()
{
    switch (stepPosition()) {
    case 0:
        if (inputRefused)
            return "命令输入有误，请重新输入：";
        return std::string("是否启用通长（y：启用，n：不启用，") + (throughLength ? "当前已启用" : "当前没有启用") + "）：";
    case 1: return stiffenerDiameterPrompt(diameter);
    case 2: return prompts[2] + currentDiameterText(diameter);
    default: return {};
    }
}

void Command_AddStiffenerLine::beginPlacement()
{
    Command_AddObjectBase::beginPlacement();
    if (CommandHost* host = commandHost()) {
        host->clearCaptureList();
        // Set after the base has begun, so this mode is the one left in force for picking a line.
        host->setInteractionMode(0x200000);
        showDialog();
    }
}

// The dialog works in millimetres and the command in metres, so 0.012 goes out as 12 and a
// returned 16 is stored as 0.016. The callback captures this, which is why end() hides the dialog.
void Command_AddStiffenerLine::showDialog()
{
    CommandHost* host = commandHost();
    if (!host)
        return;
    // The dialog shows the answers so far; a change in it is an answer of its own.
    host->showStiffenerDialog(throughLength, diameter * 1000.0f, [this](bool through, float diameterMm) {
        throughLength = through;
        diameter = diameterMm / 1000.0f;
        // The prompt quotes both answers, so it would show the old ones without this refresh.
        if (CommandManager* manager = commandManager())
            manager->refreshPrompt();
    });
}

// Runs for completed and cancelled commands alike; the dialog is hidden before the base ends the
// run.
void Command_AddStiffenerLine::end(bool completed)
{
    if (CommandHost* host = commandHost())
        host->hideCommandDialogs();
    Command_AddObjectBase::end(completed);
}

void Command_AddStiffenerLine::onClick()
{
    // The held line, not the point under the cursor, tells where the stiffener goes: a panel's
    // edge is held while the cursor is on it, which may be a fraction of a pixel outside the
    // panel, so the click is taken without asking for a point inside one.
    if (stepPosition() != acceptStep || !Command_AddObjectManager::hasOpenPanel())
        return;
    // Both arguments are placeholders, since placeOnPanel ignores them and finds its panels
    // through the host.
    UndoBase* group = nullptr;
    placeOnPanel(group, nullptr);
}

void Command_AddStiffenerLine::placeOnPanel(UndoBase*& /*undoGroup*/, const std::shared_ptr<BaseObject>& /*panel*/)
{
    CommandHost* host = commandHost();
    VORN::Vector3 a, b;
    uint32_t kind = 0;
    // Kind 0 means that the line has no living owner, so the panels could not tell what it belongs
    // to; the click is then dropped.
    if (!host || !host->capturedLine(a, b, kind) || kind == 0)
        return;
    // Each opened panel decides for itself whether the line is one of its edges or holes.
    for (const auto& object : host->openedGroup()) {
        if (!object || object->getTypeFlag() != subPlate::kTypeFlag)
            continue;
        auto& panel = static_cast<subPlate&>(*object);
        // The fourth argument is 0 for a full-length stiffener and 1 otherwise. Each panel gets
        // the same line and kind.
        panel.addStiffenerAlongEdge(a, b, kind, throughLength ? 0 : 1, diameter);
        // Keyed by address, so repeated clicks on one panel keep a single entry, and the shared
        // pointer keeps the panel alive until the manager lets go of it.
        if (manager)
            manager->editedObjects[object.get()] = object;
        // The flags are set for each panel visited; the result of the stiffener call is not
        // consulted.
        panel.needsRefresh = 1;
        panel.regenerateRequested = 1;
        panel.steps.dimensionsDirty = 1;
        panel.markRenderDataDirty();
    }
}

}  // namespace zel
