// The one-shot commands: undo and redo, the layer manager, the view switches, the search and
// numbering dialogs, clearing the auxiliary lines, the cable-box reference and the hotkey file.
#include "command/CommandHost.h"
#include "command/CommandInput.h"
#include "command/CommandManager.h"
#include "commands/Command_CableboxRef.h"
#include "commands/Command_ClearLine.h"
#include "commands/Command_CreateNameID.h"
#include "commands/Command_EditHotkey.h"
#include "commands/Command_LayerManager.h"
#include "commands/Command_LoadHotkey.h"
#include "commands/Command_Redo.h"
#include "commands/Command_Search.h"
#include "commands/Command_Undo.h"
#include "commands/Command_ViewSwitch_Detail.h"
#include "commands/Command_ViewSwitch_Hide.h"
#include "commands/Command_ViewSwitch_Ref.h"
#include "foundation/LogBase.h"
#include "model/BaseObject.h"
#include "model/CreateUndo2.h"
#include "model/ObjectManager.h"
#include "model/Shape3D.h"
#include "model/UndoStack.h"
#include "render/RenderManager.h"

namespace zel {

namespace {

void refreshMainMenu()
{
    if (CommandHost* host = commandHost())
        host->refreshMainMenu();
}

}  // namespace

void Command_Undo::onInput(const std::string& /*text*/)
{
    if (UndoStack* stack = UndoStack::getSingletonPtr())
        stack->undo();
    nextStep();
}

void Command_Redo::onInput(const std::string& /*text*/)
{
    if (UndoStack* stack = UndoStack::getSingletonPtr())
        stack->redo();
    nextStep();
}

void Command_LayerManager::onInput(const std::string& /*text*/)
{
    if (CommandHost* host = commandHost())
        host->showLayerManager();
    nextStep();
}

void Command_ViewSwitch_Hide::onInput(const std::string& /*text*/)
{
    if (ObjectManager* objects = ObjectManager::getSingletonPtr()) {
        objects->viewFlags ^= 0x1;
        requestRedraw();
    }
    refreshMainMenu();
    nextStep();
}

void Command_ViewSwitch_Detail::onInput(const std::string& /*text*/)
{
    if (ObjectManager* objects = ObjectManager::getSingletonPtr()) {
        const uint32_t before = objects->detailMask;
        objects->detailMask = objects->detailMask == 0xFFFFFFFFu ? 0x9BDFFFFFu : 0xFFFFFFFFu;
        if (objects->detailMask != before)
            requestRedraw();
    }
    refreshMainMenu();
    nextStep();
}

void Command_ViewSwitch_Ref::onInput(const std::string& /*text*/)
{
    if (ObjectManager* objects = ObjectManager::getSingletonPtr()) {
        objects->viewFlags ^= 0x4;
        // Each floor applies the reference-drawing switch when its visibility is set again.
        for (const auto& floor : objects->currentBuilding().floors) {
            if (!floor)
                continue;
            const uint32_t shown = BaseObject::kVisible | BaseObject::kDrawable;
            floor->setVisible((floor->displayFlags & shown) == shown);
        }
    }
    refreshMainMenu();
    nextStep();
}

void Command_Search::onInput(const std::string& /*text*/)
{
    // The step stays idle: the manager takes the command off the stack at once.
    if (CommandHost* host = commandHost())
        host->showSearchDialog();
}

void Command_CreateNameID::onInput(const std::string& /*text*/)
{
    if (CommandHost* host = commandHost())
        host->showNumberingDialog();
    nextStep();
}

void Command_ClearLine::onInput(const std::string& /*text*/)
{
    ObjectManager* objects = ObjectManager::getSingletonPtr();
    UndoBase* group = nullptr;
    if (objects) {
        for (const auto& line : objects->auxiliaryLines()) {
            line->setRemoved(true, true, false);
            std::shared_ptr<BaseObject> target = line;
            std::weak_ptr<BaseObject> weak = target;
            // Undo makes the line present again, redo absent; a record dropped while the line is
            // absent detaches it from its owner.
            CreateUndo2* record = CreateUndo2::make(
                target, [weak] { if (auto l = weak.lock()) l->setRemoved(false, true, false); },
                [weak] { if (auto l = weak.lock()) l->setRemoved(true, true, false); });
            record->setCleanup([weak] {
                auto l = weak.lock();
                if (!l || !l->isRemoved())
                    return;
                if (auto owner = l->getOwner().lock())
                    owner->removeChild(l.get(), true);
            });
            UndoBase::group(group, record);
        }
    }
    // The lines are removed already: a stack that cannot record that puts them back.
    if (group) {
        if (UndoStack* stack = UndoStack::getSingletonPtr())
            stack->pushAppliedEdit(group);
        else
            delete group;
    }
    nextStep();
}

void Command_CableboxRef::onInput(const std::string& /*text*/)
{
    if (CommandHost* host = commandHost())
        host->assignCableBoxReference();
}

bool Command_CableboxRef::acceptsInput(const std::string& text)
{
    if (text.size() == 1 && std::string("oOcCrR").find(text[0]) != std::string::npos)
        return true;
    return parseCoordinateList(text, !text.empty() && text.front() == '@').valid;
}

void Command_EditHotkey::onInput(const std::string& /*text*/)
{
    consolePrint("编辑hotkey.txt，然后调用loadhotkey使快捷键生效......", kConsoleHint, kConsoleBlack);
    if (CommandManager* manager = commandManager())
        manager->editHotkeyFile();
    nextStep();
}

Command_LoadHotkey::Command_LoadHotkey()
{
    keyword = "loadhotkey";
    title = "载入快捷键";
    prompts = {"请选择 [ 载入hotkey.txt快捷键设置（T） / 重置为默认快捷键设置（D） ] ： < T >  "};
}

bool Command_LoadHotkey::acceptsInput(const std::string& text)
{
    return text.size() == 1 && (text[0] == 'd' || text[0] == 'D' || text[0] == 't' || text[0] == 'T');
}

void Command_LoadHotkey::onInput(const std::string& text)
{
    CommandManager* manager = commandManager();
    if (stepPosition() == 0 && manager) {
        if (text.empty() || text == "t" || text == "T") {
            consolePrint("已经载入hotkey.txt快捷键设置......", kConsoleHint, kConsoleBlack);
            manager->loadHotkeys();
        } else if (text == "d" || text == "D") {
            // The reset is reported only once the file holds the defaults.
            if (manager->writeHotkeyFile(true)) {
                consolePrint("已经重置快捷键设置......", kConsoleHint, kConsoleBlack);
                manager->aliasMap.clear();
                manager->loadHotkeys();
            }
        }
    }
    nextStep();
}

}  // namespace zel
