#include "commands/Command_Edit.h"

#include "building/SelectionSet.h"
#include "command/CommandHost.h"
#include "command/CommandManager.h"
#include "commands/BoundaryEdits.h"
#include "commands/Command_ExtendWall2d.h"
#include "commands/Command_RebarEdit.h"
#include "foundation/LogBase.h"
#include "geometry/MultiLine.h"
#include "model/ObjectFactories.h"
#include "model/ObjectRefresh.h"
#include "model/Shape3D.h"
#include "rebar/RebarData.h"

namespace zel {

namespace {

constexpr uint32_t kEdgeCapture = 0x200000;

}  // namespace

// ---- Command_Edit -----------------------------------------------------------------------------------------

Command_Edit::Command_Edit() = default;

void Command_Edit::releaseResources()
{
    boundaryMarker.reset();
}

void Command_Edit::ensureMarker()
{
    if (boundaryMarker)
        return;
    boundaryMarker = makeShape3D();
    for (const auto& corner : {VORN::Vector3(0, 0, 0), VORN::Vector3(1, 0, 0), VORN::Vector3(1, 1, 0), VORN::Vector3(0, 1, 0)})
        boundaryMarker->outline->addPoint(corner);
    boundaryMarker->outline->closeCurrentLine(true);
    boundaryMarker->setOutlineFilled(true);
    boundaryMarker->customColour = {0.0f, 0.8f, 0.8f};
    boundaryMarker->secondCustomColour = {0.0f, 0.8f, 0.8f};
    boundaryMarker->colourFlags = 1;
    boundaryMarker->lineStyle = (boundaryMarker->lineStyle & ~0xF) | 7;
    boundaryMarker->applyColourClassRenderQueue();
    boundaryMarker->markRenderDataDirty();
    queueObjectRefresh(boundaryMarker.get());
}

void Command_Edit::onInput(const std::string& /*text*/)
{
    if (step == -1)
        nextStep();
}

void Command_Edit::nextStep()
{
    CommandHost* host = commandHost();
    if (step == -1) {
        ensureMarker();
        boundaryMarker->setVisible(true);
        if (host)
            host->setInteractionMode(kEdgeCapture);
    } else if ((step == 0 || step == 1) && host) {
        host->setInteractionMode(0);
    }
    Command_Base::nextStep();
}

void Command_Edit::onClick()
{
    if (step == -1) {
        Command_Base::nextStep();
        return;
    }
    if (step != 0)
        return;
    CommandHost* host = commandHost();
    VORN::Vector3 a, b, view;
    if (!host || !host->edgeUnderCursor(a, b, view))
        return;
    const std::optional<MarkerPose> pose = boundaryMarkerPose(a, b, view);
    if (!pose)
        return;
    ensureMarker();
    boundaryMarker->setOrientationAndNotify(pose->orientation);
    boundaryMarker->setPosition(pose->position, false, true);
    boundaryMarker->setScaleIfChanged(pose->scale);
    // Through the edit's own step change: the objects are then picked in plain selection.
    nextStep();
    host->clearSelection(true);
}

void Command_Edit::cancel()
{
    Command_Edit::releaseResources();
    Command_Base::cancel();
}

void Command_Edit::end(bool completed)
{
    Command_Base::end(completed);
    if (boundaryMarker)
        boundaryMarker->setVisible(false);
}

// ---- Command_ExtendWall2d ---------------------------------------------------------------------------------

Command_ExtendWall2d::Command_ExtendWall2d()
{
    keyword = "ExtendWall2d";
    title = "墙线延长";
    prompts = {"请选择对象：  ", "请选择要延长的对象：  ", ""};
}

void Command_ExtendWall2d::onInput(const std::string& text)
{
    CommandHost* host = commandHost();
    if (!host || host->workPhase() != 4) {
        consolePrint("请切换至方案阶段使用该命令！", kConsoleHint, kConsoleBlack);
        cancel();
        return;
    }
    Command_Edit::onInput(text);
}

void Command_ExtendWall2d::onClick()
{
    if (step < 1) {
        Command_Edit::onClick();
        return;
    }
    CommandHost* host = commandHost();
    SelectionSet* selection = host ? host->selection() : nullptr;
    if (!selection || selection->objects.empty() || !boundaryMarker)
        return;
    const auto objects = selection->objects;
    extendWallLinesToPlane(*boundaryMarker, objects);
    host->clearSelection(true);
}

// ---- Command_RebarEdit ------------------------------------------------------------------------------------

Command_RebarEdit::Command_RebarEdit()
{
    keyword = "RebarEdit";
    title = "钢筋端点定位";
    prompts = {"请选择对象：  ", "请选择要裁剪或者延长的对象：  ", ""};
}

void Command_RebarEdit::onInput(const std::string& text)
{
    CommandHost* host = commandHost();
    bool usable = host && host->workPhase() == 2;
    if (usable) {
        const auto group = host->openedGroup();
        usable = !group.empty() && isBoundaryEditableBarGroup(group.back().get());
    }
    if (!usable) {
        consolePrint("请切换至模型编辑并在板中单独打开一组钢筋使用该命令！！", kConsoleHint, kConsoleBlack);
        // Where the user stops: how a bar group is opened on its own.
        consolePrint("单独打开一组钢筋：双击板区域打开它，再双击其中的板，然后双击板中的一根钢筋", kConsoleHint,
                     kConsoleBlack);
        cancel();
        return;
    }
    Command_Edit::onInput(text);
}

void Command_RebarEdit::onClick()
{
    if (step < 1) {
        Command_Edit::onClick();
        return;
    }
    CommandHost* host = commandHost();
    SelectionSet* selection = host ? host->selection() : nullptr;
    if (!selection || !boundaryMarker)
        return;
    SelectedBarParts bars;
    for (const auto& [bar, parts] : selection->rebarParts)
        if (bar && isBoundaryEditableBarGroup(bar->owner))
            bars.emplace(bar, parts);
    if (bars.empty())
        return;
    trimExtendBarsToPlane(*boundaryMarker, bars);
    host->clearSelection(true);
}

}  // namespace zel
