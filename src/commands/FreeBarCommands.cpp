// Free bars drawn on an opened slab panel and the commands that lay a panel's bars again.
#include <cmath>

#include "command/CommandHost.h"
#include "command/CommandInput.h"
#include "command/CommandManager.h"
#include "commands/Command_AddFreeRebar.h"
#include "commands/Command_ResetBase.h"
#include "commands/Command_ResetRebar.h"
#include "commands/Command_ResetStiffener.h"
#include "commands/Command_ResetWalking.h"
#include "building/SelectionSet.h"
#include "foundation/LogBase.h"
#include "slab/Plate.h"
#include "slab/subPlate.h"

namespace zel {

namespace {

constexpr uint32_t kFreeBarPointMode = 0x80000;
constexpr uint32_t kFreeBarEdgeMode = 0x200000;

// The marks after a panel's bars changed: rebuild, dirty, redraw.
void markPanelForRebuild(subPlate& panel)
{
    panel.regenerateRequested = 1;
    panel.needsRefresh = 1;
    panel.markRenderDataDirty();
    queueObjectUpdate(panel);
}

}  // namespace

// ---- free bars -----------------------------------------------------------------------------------

void Command_AddFreeRebar::goToStep(int target)
{
    step = target - 1;
    nextStep();
}

bool Command_AddFreeRebar::acceptsInput(const std::string& text)
{
    const int position = stepPosition();
    if (position == 0) {
        if (text.empty())
            return true;
        const IntegerList list = parseIntegerList(text);
        return list.valid && list.values.size() == 1 && list.values[0] >= 1 && list.values[0] <= 32;
    }
    return position >= 1 && position <= 3 && (text == "h" || text == "x");
}

void Command_AddFreeRebar::onInput(const std::string& text)
{
    if (step == -1) {
        goToStep(0);
        return;
    }
    const int position = stepPosition();
    if (position == 0) {
        if (!text.empty()) {
            const CoordinateList list = parseCoordinateList(text, false);
            if (list.valid && list.values.size() == 1)
                diameter = list.values[0];
        }
        if (diameter > 0)
            goToStep(1);
        return;
    }
    if (position >= 1 && position <= 3) {
        if (text.empty() || text == "h")
            goToStep(1);
        else if (text == "x")
            goToStep(3);
    }
}

std::string Command_AddFreeRebar::prompt()
{
    if (stepPosition() == 0) {
        const std::string head = diameter > 0 ? "请输入直径(1-32) < " : "直径不能小于等于0，请重新输入（";
        return head + "或使用当前直径：" + std::to_string(static_cast<long>(std::lround(diameter * 1000.0f))) + " > ：";
    }
    return Command_Base::prompt();
}

void Command_AddFreeRebar::prepareStep()
{
    CommandHost* host = commandHost();
    if (!host)
        return;
    const int position = stepPosition();
    if (position == 1 || position == 2) {
        host->enterPointPick();
    } else if (position == 3) {
        host->setInteractionMode(kFreeBarEdgeMode);
        host->clearCaptureList();
    } else {
        host->restoreIdleState();
    }
}

void Command_AddFreeRebar::onClick()
{
    CommandHost* host = commandHost();
    if (!host)
        return;
    switch (stepPosition()) {
    case 1:
        firstPoint = host->cursorPoint();
        goToStep(2);
        break;
    case 2:
        secondPoint = host->cursorPoint();
        end(true);
        break;
    case 3: {
        VORN::Vector3 a, b;
        uint32_t kind = 0;
        if (host->capturedLine(a, b, kind)) {
            firstPoint = a, secondPoint = b;
            end(true);
        }
        break;
    }
    default: break;
    }
}

void Command_AddFreeRebar::onMouseMove()
{
    CommandManager* manager = commandManager();
    CommandHost* host = commandHost();
    if (stepPosition() == 2 && manager && host)
        manager->showPreviewSegment(firstPoint, host->cursorPoint(), 0, 6);
}

void Command_AddFreeRebar::end(bool completed)
{
    Command_Base::end(completed);
    CommandManager* manager = commandManager();
    if (manager)
        manager->hidePreview(0);
    CommandHost* host = commandHost();
    if (host)
        host->clearSelection(false);
    if (!completed) {
        firstPoint = secondPoint = VORN::Vector3::ZERO;
        return;
    }
    if (firstPoint.distance(secondPoint) <= 0.05f) {
        consolePrint("小于5cm的钢筋不生成", kConsoleError, kConsoleBlack);
        return;
    }
    if (!host)
        return;
    subPlate* panel = nullptr;
    for (const auto& object : host->openedGroup())
        if (object && object->getTypeFlag() == subPlate::kTypeFlag) {
            panel = static_cast<subPlate*>(object.get());
            break;
        }
    if (!panel)
        return;
    PanelUndoScope scope;
    scope.openingBars = 1;
    scope.edgeStiffenerBars = 1;
    // The group exists before its state is recorded, so that undo takes the new bar out.
    panel->ensureBarGroup(panel->edgeStiffenerBars);
    UndoBase* group = nullptr;
    panel->recordStateUndo(group, scope);
    panel->addFreeStiffener(firstPoint, secondPoint, diameter);
    markPanelForRebuild(*panel);
}

// ---- bar resets ----------------------------------------------------------------------------------

void Command_ResetBase::onInput(const std::string& /*text*/)
{
    CommandHost* host = commandHost();
    if (!host || host->workPhase() != 2) {
        step = -1;
        return;
    }
    std::vector<std::shared_ptr<BaseObject>> chosen;
    if (SelectionSet* selection = host->selection())
        chosen = selection->objects;
    bool usable = !chosen.empty();
    for (const auto& object : chosen)
        usable = usable && object &&
                 (object->getTypeFlag() == Plate::kTypeFlag || object->getTypeFlag() == subPlate::kTypeFlag);
    if (!usable) {
        consolePrint("只能选择板或子板", kConsoleError, kConsoleBlack);
        step = -1;
        return;
    }
    UndoBase* group = nullptr;
    for (const auto& object : chosen) {
        if (object->getTypeFlag() == Plate::kTypeFlag) {
            auto& region = static_cast<Plate&>(*object);
            region.assignBarShiftSides();
            for (subPlate* panel : region.childrenOfType<subPlate>()) {
                resetPanel(*panel, group);
                markPanelForRebuild(*panel);
            }
        } else {
            auto& panel = static_cast<subPlate&>(*object);
            resetPanel(panel, group);
            markPanelForRebuild(panel);
        }
    }
    nextStep();
}

void Command_ResetRebar::resetPanel(subPlate& panel, UndoBase*& undoGroup)
{
    PanelUndoScope scope;
    scope.xBottomBars = scope.zBottomBars = 1;
    panel.recordStateUndo(undoGroup, scope);
    panel.requestBottomBarRelayout();
}

void Command_ResetStiffener::resetPanel(subPlate& panel, UndoBase*& undoGroup)
{
    PanelUndoScope scope;
    scope.openingBars = scope.ccBars = scope.regionBars = 1;
    panel.recordStateUndo(undoGroup, scope);
    panel.requestStiffenerRelayout();
}

void Command_ResetWalking::resetPanel(subPlate& panel, UndoBase*& undoGroup)
{
    PanelUndoScope scope;
    scope.trusses = scope.liftingDirty = 1;
    panel.recordStateUndo(undoGroup, scope);
    panel.requestTrussRelayout();
}

}  // namespace zel
