/*
 * Sets beam haunches on one floor from lines of its reference drawing, either by whole layers or
 * one line at a time. The keyword picks the floor and highlights its drawing; each click then
 * hands line points to that floor's setBeamHaunches. The layer way ends the command after one
 * click, while the single-line way, reached by typing "s", goes on until the user leaves. The
 * floor is held from the first input to end, which must run to take the highlight away again.
 */
#include "commands/Command_Beam_AddAxill.h"

#include <algorithm>
#include <vector>

#include "command/CommandHost.h"
#include "command/CommandManager.h"
#include "floor/FloorLayer.h"
#include "foundation/LogBase.h"
#include "model/ObjectManager.h"
#include "building/SelectionSet.h"
#include "recognition/StrReferenceGraph.h"

namespace zel {

namespace {

std::shared_ptr<FloorLayer> firstVisibleFloor()
{
    ObjectManager* objects = ObjectManager::getSingletonPtr();
    if (!objects)
        return nullptr;
    // Both bits of 0x101 must be set, and the first match in the building's order wins. An entry
    // that is not a FloorLayer is passed over and the search goes on.
    for (const auto& f : objects->currentBuilding().floors)
        if (f && (f->displayFlags & 0x101u) == 0x101u && !f->isRemoved())
            if (auto layer = std::dynamic_pointer_cast<FloorLayer>(f))
                return layer;
    return nullptr;
}

// The lines a layer-mode click takes: all of every reference layer that holds a selected line;
// the selected lines themselves when none is on a layer.
std::vector<std::shared_ptr<BaseObject>> haunchLinesOf(const std::vector<std::shared_ptr<BaseObject>>& selected,
                                                       const StrReferenceGraph* drawing)
{
    std::vector<std::shared_ptr<BaseObject>> lines, own;
    std::vector<std::string> layers;
    for (const auto& o : selected) {
        if (!o || o->getTypeFlag() != 0x1)
            continue;
        own.push_back(o);
        const std::string layer = drawing ? StrReferenceGraph::layerNameOf(*drawing, o.get()) : std::string();
        // A layer already taken is skipped, so its lines enter once however many of them are
        // selected.
        if (layer.empty() || std::find(layers.begin(), layers.end(), layer) != layers.end())
            continue;
        layers.push_back(layer);
        // A layer name that is not empty can only come from a drawing, so the pointer is not null
        // here.
        if (auto it = drawing->entityLayerMap.find(layer); it != drawing->entityLayerMap.end())
            lines.insert(lines.end(), it->second.begin(), it->second.end());
    }
    // As soon as one selected line is on a layer, selected lines without a layer are dropped. Two
    // lines on one layer and a third on none give exactly the lines of that layer.
    return layers.empty() ? own : lines;
}

}  // namespace

Command_Beam_AddAxill::Command_Beam_AddAxill()
{
    keyword = "Beam_AddAxill";
    title = "选线添加梁加腋";
    prompts = {"请选择加腋线图层，或者 [ S ( 选择单线添加单个加腋 ) ] ，ESC退出......  ",
               "请选择加腋部分的斜线，ESC退出......  "};
}

bool Command_Beam_AddAxill::acceptsInput(const std::string& text) { return stepPosition() == 0 && text == "s"; }

void Command_Beam_AddAxill::onInput(const std::string& text)
{
    if (step == -1) {
        // The command steps on even when no floor is found; clicks then do nothing, because
        // onClick tests the floor.
        floor = firstVisibleFloor();
        if (floor && floor->mainReferenceDrawing)
            floor->mainReferenceDrawing->setHighlighted(true);
        nextStep();
        return;
    }
    if (stepPosition() == 0 && text == "s")
        nextStep();
}

void Command_Beam_AddAxill::prepareStep()
{
    CommandHost* host = commandHost();
    if (!host)
        return;
    // Position 1 picks a single edge under the cursor; position 0 needs ordinary selection, so the
    // view goes back to its idle state.
    if (stepPosition() == 1) {
        host->setInteractionMode(0x200000);
    } else {
        if (CommandManager* manager = commandManager())
            manager->busy = false;
        host->setIsolationLock(false);
        host->restoreIdleState();
    }
    host->clearCaptureList();
}

void Command_Beam_AddAxill::onClick()
{
    CommandHost* host = commandHost();
    if (!host || !floor)
        return;
    if (stepPosition() == 0) {
        const SelectionSet* selection = host->selection();
        // A missing selection is treated as an empty one, and the message then reports whatever
        // count the floor returns.
        const auto lines =
            haunchLinesOf(selection ? selection->objects : std::vector<std::shared_ptr<BaseObject>>{},
                          floor->mainReferenceDrawing.get());
        const int n = floor->setBeamHaunches(FloorLayer::mergedLinePoints(lines));
        consolePrint("共设置（修改）了 " + std::to_string(n) + " 个加腋部位", kConsoleHint, kConsoleBlack);
        host->clearSelection(false);
        end(true);
        return;
    }
    if (stepPosition() != 1)
        return;
    // The picked edge is flattened to y = 0 and passed as a pair of points. No edge under the
    // cursor counts as 0 haunches and gives the same failure message as a refused line; either way
    // the step stays open for another try.
    VORN::Vector3 a, b, direction;
    const int n = host->edgeUnderCursor(a, b, direction)
                      ? floor->setBeamHaunches({VORN::Vector3(a.x, 0, a.z), VORN::Vector3(b.x, 0, b.z)})
                      : 0;
    if (n != 0)
        consolePrint("设置成功，可以继续选线设置，ESC退出......", kConsoleHint, kConsoleBlack);
    else
        consolePrint("设置失败，没有找到附近的梁或加腋尺寸过大，请重新选线设置，ESC退出......", kConsoleError,
                     kConsoleBlack);
}

void Command_Beam_AddAxill::end(bool completed)
{
    // The highlight goes off before the floor is released, since the drawing is reached through
    // it. This happens for cancelled runs as well.
    if (floor && floor->mainReferenceDrawing)
        floor->mainReferenceDrawing->setHighlighted(false);
    floor.reset();
    Command_Base::end(completed);
}

}  // namespace zel
