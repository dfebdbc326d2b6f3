#include "commands/Command_InstallDir.h"

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "beam/Beam2.h"
#include "column/Column2.h"
#include "command/CommandHost.h"
#include "command/CommandInput.h"
#include "command/CommandManager.h"
#include "commands/EditUndoRun.h"
#include "model/BaseObject.h"
#include "model/UndoRecords.h"
#include "slab/Plate.h"
#include "slab/subPlate.h"

namespace zel {

int installDirection(const BaseObject& object)
{
    return object.orientationMarkAngle;
}

void setInstallDirection(BaseObject& object, int angle)
{
    object.orientationMarkAngle = ((angle % 360) + 360) % 360;
}

Command_InstallDir::Command_InstallDir()
{
    keyword = "installdir";
    title = "设置吊装方向";
    prompts = {"请选择要设置吊装方向的物体  ", "请输入方向角度（逆时针） ： < 90 >  "};
}

bool Command_InstallDir::acceptsInput(const std::string& text)
{
    return stepPosition() == 1 && parseIntegerList(text).valid;
}

void Command_InstallDir::onInput(const std::string& text)
{
    if (stepPosition() < 1) {
        Command_ObjectRelevant::onInput(text);
        return;
    }
    if (stepPosition() != 1)
        return;
    int angle = 90;
    if (!text.empty()) {
        const IntegerList list = parseIntegerList(text);
        if (!list.valid || list.values.empty()) {
            reportInvalidInput();
            return;
        }
        angle = list.values.front();
    }
    applyDirection(angle);
    nextStep();
}

void Command_InstallDir::prepareStep()
{
    if (CommandManager* manager = commandManager())
        manager->busy = false;
    CommandHost* host = commandHost();
    if (!host)
        return;
    host->restoreIdleState();
    host->setInteractionMode(stepPosition() == 1 ? 0x200 : 0);
}

void Command_InstallDir::applyDirection(int angle)
{
    std::map<const BaseObject*, std::shared_ptr<BaseObject>> panels, columns, beams;
    for (const auto& object : plainObjects) {
        if (!object)
            continue;
        const uint32_t flag = object->getTypeFlag();
        if (flag == subPlate::kTypeFlag) {
            panels[object.get()] = object;
        } else if (flag == Plate::kTypeFlag) {
            for (const auto& child : object->getChildren())
                if (child && child->getTypeFlag() == subPlate::kTypeFlag && !child->isRemoved())
                    panels[child.get()] = child;
        } else if (flag == Column2::kTypeFlag) {
            columns[object.get()] = object;
        } else if (flag == Beam2::kTypeFlag) {
            beams[object.get()] = object;
        }
    }
    EditUndoRun run;
    run.recorded = true;  // closed records only
    for (const auto* kind : {&panels, &columns, &beams})
        // A named variable, not a structured binding: the lambdas below capture it.
        for (const auto& entry : *kind) {
            const auto& member = entry.second;
            BaseObject* plain = member.get();
            FillValueUndo2::Call relabel = [member] { member->labelDirty = 1; };
            auto* mark = kind == &beams ? FillValueUndo2::createForBeam(std::move(relabel), false)
                                        : FillValueUndo2::create(std::move(relabel), false);
            mark->addChild(ModifyUndo2<int>::make([plain] { return installDirection(*plain); },
                                                  [plain](const int& value) { setInstallDirection(*plain, value); }, 0));
            run.place(mark);
            setInstallDirection(*plain, angle);
            plain->labelDirty = 1;
        }
}

}  // namespace zel
