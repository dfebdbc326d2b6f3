#include "commands/Command_Format.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "beam/Beam2.h"
#include "building/SelectionSet.h"
#include "column/Column2.h"
#include "command/CommandHost.h"
#include "command/CommandManager.h"
#include "commands/Command_SplitFormat.h"
#include "commands/EditUndoRun.h"
#include "export/PanelRegeneration.h"
#include "foundation/LogBase.h"
#include "model/BaseObject.h"
#include "model/ObjectManager.h"
#include "model/ObjectRecordText.h"
#include "model/UndoRecords.h"
#include "model/UndoStack.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/plateSplitData.h"
#include "slab/subPlate.h"
#include "stair/Stair.h"
#include "stair/stairSetting.h"
#include "stair/subStairBase.h"
#include "stair/subStairStair.h"
#include "stair/subStariPlatform.h"

namespace zel {

namespace {

constexpr uint32_t kBrushStairPartFlag = 0x400;
constexpr const char* kScopePrompt =
    "请选择属性刷作用范围 [ 所有属性（A） / 混凝土外形参数（C） / 其他设置参数（R） ] ： < A > ：";
constexpr const char* kTargetPrompt = "请选择需要刷屬性的构件（ESC退出）";

// The main window's selection (a copy), or an empty one.
SelectionSet mainSelection()
{
    CommandHost* host = commandHost();
    SelectionSet* selection = host ? host->selection() : nullptr;
    return selection ? *selection : SelectionSet();
}

bool isEnabled(const BaseObject& object)
{
    return object.collisionEnabled != 0;
}

bool singleOf(std::initializer_list<uint32_t> kinds)
{
    const SelectionSet selection = mainSelection();
    if (selection.objects.size() != 1 || !selection.objects.front())
        return false;
    const BaseObject& object = *selection.objects.front();
    if (!isEnabled(object))
        return false;
    return std::find(kinds.begin(), kinds.end(), object.getTypeFlag()) != kinds.end();
}

void clearMainSelection()
{
    if (CommandHost* host = commandHost())
        host->clearSelection(false);
}

std::string scopeText(int scope)
{
    if (scope == 1)
        return "混凝土外形参数（C）";
    if (scope == 2)
        return "其他设置参数（R） ";
    return "所有属性";
}

Stair* owningStair(BaseObject& object)
{
    if (object.getTypeFlag() == Stair::kTypeFlag)
        return dynamic_cast<Stair*>(&object);
    if (object.getTypeFlag() == kBrushStairPartFlag)
        return dynamic_cast<Stair*>(object.getOwner().lock().get());
    return nullptr;
}

// The flights' and landings' layout of the reference goes to the target when both have as many.
void copyStairLayout(Stair& reference, Stair& target)
{
    const auto fromFlights = reference.collectFlights(true);
    const auto toFlights = target.collectFlights(true);
    if (!fromFlights.empty() && fromFlights.size() == toFlights.size())
        for (size_t i = 0; i < fromFlights.size(); ++i) {
            subStairStair& from = *fromFlights[i];
            subStairStair& to = *toFlights[i];
            to.bottomOffsetShaft = from.bottomOffsetShaft;
            to.bottomOffsetEdge = from.bottomOffsetEdge;
            to.topOffsetShaft = from.topOffsetShaft;
            to.topOffsetEdge = from.topOffsetEdge;
            // The landing lengths the settings panel shows come from the step shift; the setters
            // leave equal values alone and mark what a change needs rebuilt.
            to.setStepShift(from.getStepShift());
            to.setSupportLengthA(from.getSupportLengthA());
            to.setSupportLengthB(from.getSupportLengthB());
            to.setSideExtensionFlags(from.getSideExtensionFlags());
            to.markRenderDataDirty();
        }
    const auto fromLandings = reference.collectPlatforms(true);
    const auto toLandings = target.collectPlatforms(true);
    if (!fromLandings.empty() && fromLandings.size() == toLandings.size())
        for (size_t i = 0; i < fromLandings.size(); ++i) {
            toLandings[i]->bottomOffsetShaft = fromLandings[i]->bottomOffsetShaft;
            toLandings[i]->bottomOffsetEdge = fromLandings[i]->bottomOffsetEdge;
            toLandings[i]->topOffsetShaft = fromLandings[i]->topOffsetShaft;
            toLandings[i]->topOffsetEdge = fromLandings[i]->topOffsetEdge;
            toLandings[i]->markRenderDataDirty();
        }
}

}  // namespace

Command_Format::Command_Format()
{
    keyword = "format";
    title = "格式刷";
    prompts = {"", kScopePrompt, kTargetPrompt};
}

Command_Format::~Command_Format() = default;

bool Command_Format::hasSingleReference() const
{
    return singleOf({subPlate::kTypeFlag, Plate::kTypeFlag, Stair::kTypeFlag, kBrushStairPartFlag, Beam2::kTypeFlag,
                     Column2::kTypeFlag});
}

void Command_Format::onInput(const std::string& text)
{
    const int position = stepPosition();
    if (position == -1) {
        awaitingReference = true;
        Command_Base::nextStep();
        if (hasSingleReference())
            onClick();
        return;
    }
    if (position == 1) {
        if (text.empty() || text == "a")
            brushScope = 3;
        else if (text == "c")
            brushScope = 1;
        else if (text == "r")
            brushScope = 2;
        Command_Base::nextStep();
    }
}

bool Command_Format::acceptsInput(const std::string& text)
{
    return stepPosition() == 1 && (text.empty() || text == "a" || text == "c" || text == "r");
}

void Command_Format::onClick()
{
    const int position = stepPosition();
    if (position == 0) {
        awaitingReference = false;
        if (!hasSingleReference())
            return;
        reference = mainSelection().objects.front();
        const uint32_t flag = reference->getTypeFlag();
        if (flag == subPlate::kTypeFlag || flag == Plate::kTypeFlag || flag == Beam2::kTypeFlag
            || flag == Column2::kTypeFlag)
            step = 1;
        Command_Base::nextStep();
        return;
    }
    if (position == 2) {
        UndoBase* group = nullptr;
        applyFormat(group);
    }
}

std::string Command_Format::referencePrompt(bool single)
{
    if (awaitingReference)
        return "请选择参照物";
    if (!single) {
        clearMainSelection();
        return "只能选中一个构件作为参照物，请重新选择";
    }
    return {};
}

std::string Command_Format::prompt()
{
    const int position = stepPosition();
    if (position == 0)
        return referencePrompt(hasSingleReference());
    if (position == 1 || position == 2)
        return Command_Base::prompt() + "  （当前包含属性 ： " + scopeText(brushScope) + " ）";
    return Command_Base::prompt();
}

void Command_Format::prepareStep()
{
    if (CommandManager* manager = commandManager())
        manager->busy = false;
    CommandHost* host = commandHost();
    if (!host)
        return;
    host->restoreIdleState();
    const int position = stepPosition();
    host->setInteractionMode(position == 1 ? 0x200 : 0);
    if (position == 1 || position == 2)
        host->setBrushCursor(position == 2);
}

void Command_Format::releaseReference()
{
    if (CommandHost* host = commandHost())
        host->setBrushCursor(false);
    reference.reset();
    clearMainSelection();
}

void Command_Format::cancel()
{
    releaseReference();
    Command_Base::cancel();
}

void Command_Format::end(bool completed)
{
    releaseReference();
    Command_Base::end(completed);
}

void Command_Format::applyFormat(UndoBase*& group)
{
    if (!reference)
        return;
    std::shared_ptr<plateSetting> slabSetting;
    Stair* referenceStair = nullptr;
    std::shared_ptr<beamSetting2> beamSetting;
    std::shared_ptr<ColumnSetting2> columnSetting;
    const uint32_t kind = reference->getTypeFlag();
    if (kind == Plate::kTypeFlag)
        slabSetting = static_cast<Plate&>(*reference).effectivePlateSetting();
    else if (kind == subPlate::kTypeFlag)
        slabSetting = static_cast<subPlate&>(*reference).effectivePlateSetting();
    else if (kind == Stair::kTypeFlag || kind == kBrushStairPartFlag)
        referenceStair = owningStair(*reference);
    else if (kind == Beam2::kTypeFlag)
        beamSetting = static_cast<Beam2&>(*reference).setting;
    else if (kind == Column2::kTypeFlag)
        columnSetting = static_cast<Column2&>(*reference).setting;

    std::set<std::shared_ptr<Plate>> regions;
    std::map<const Stair*, std::shared_ptr<Stair>> stairs;
    std::set<std::shared_ptr<Beam2>> beams;
    std::set<std::shared_ptr<Column2>> columns;
    for (const auto& object : mainSelection().objects) {
        if (!object || object == reference || !isEnabled(*object))
            continue;
        const uint32_t flag = object->getTypeFlag();
        if (slabSetting) {
            if (flag == Plate::kTypeFlag)
                regions.insert(std::static_pointer_cast<Plate>(object));
            else if (flag == subPlate::kTypeFlag)
                if (auto owner = object->getOwner().lock(); owner && owner->getTypeFlag() == Plate::kTypeFlag)
                    regions.insert(std::static_pointer_cast<Plate>(owner));
        }
        if (referenceStair)
            if (Stair* stair = owningStair(*object); stair && stair != referenceStair)
                stairs[stair] = std::static_pointer_cast<Stair>(stair->shared_from_this());
        if (beamSetting && flag == Beam2::kTypeFlag)
            beams.insert(std::static_pointer_cast<Beam2>(object));
        if (columnSetting && flag == Column2::kTypeFlag)
            columns.insert(std::static_pointer_cast<Column2>(object));
    }

    if (slabSetting && !regions.empty()) {
        std::vector<std::shared_ptr<Plate>> changed;
        for (const auto& region : regions)
            if (region->applySetting(slabSetting, group))
                changed.push_back(region);
        if (!changed.empty()) {
            for (const auto& region : changed)
                region->recordStateUndo(group);
            ObjectManager* objects = ObjectManager::getSingletonPtr();
            const int answer = objects ? regeneratePanelsBySetting(objects->currentBuilding(), changed, 1)
                                       : kNothingToRegenerate;
            if (answer != kPanelsRegenerated && group) {
                // Only this brush is taken back (never an older edit through the stack), and it
                // leaves no redo step behind.
                EditUndoRun::undoEach(*group);
                UndoStack* stack = UndoStack::getSingletonPtr();
                if (stack && !stack->activeRecords().empty() && stack->activeRecords().back() == group) {
                    group->open = 1;
                    stack->popOpenRecords();
                }
                group = nullptr;
                consolePrint("楼板无法按新的属性重新分块，本次属性刷已撤销", kConsoleError, kConsoleBlack);
            } else {
                for (const auto& region : changed)
                    region->markChildrenDirty();
            }
        }
    }

    for (const auto& [key, target] : stairs) {
        stairSetting brushed(target->setting);
        const stairSetting& from = referenceStair->setting;
        if (brushScope & 1) {
            Stair* owner = brushed.owner;
            brushed = from;
            brushed.owner = owner;
        } else if (brushScope & 2) {
            brushed.rebarIntensity = from.rebarIntensity;
            brushed.coverThickness = from.coverThickness;
        }
        Stair* plain = target.get();
        auto* record = ModifyUndo2<std::string>::make([plain] { return saveObjectToString(*plain); },
                                                      [plain](const std::string& text) { loadObjectFromString(*plain, text); },
                                                      std::string());
        UndoBase::group(group, group ? record : pushIfAsked(record, true));
        target->applySetting(brushed);
        if (brushScope & 1)
            copyStairLayout(*referenceStair, *target);
    }
    for (const auto& beam : beams)
        beam->applyBeamSetting(*beamSetting, group, true);
    for (const auto& column : columns)
        column->applySettingWithUndo(*columnSetting, group, 1);
}

// ---- split brush ----------------------------------------------------------------------------------

Command_SplitFormat::Command_SplitFormat()
{
    keyword = "splitformat";
    title = "切分刷";
    prompts = {"", "", kTargetPrompt};
}

bool Command_SplitFormat::hasSinglePlate() const
{
    return singleOf({Plate::kTypeFlag});
}

void Command_SplitFormat::onInput(const std::string& /*text*/)
{
    if (stepPosition() != -1)
        return;
    awaitingReference = true;
    Command_Base::nextStep();
    if (hasSinglePlate())
        onClick();
}

void Command_SplitFormat::onClick()
{
    const int position = stepPosition();
    if (position == 0) {
        awaitingReference = false;
        if (!hasSinglePlate())
            return;
        reference = mainSelection().objects.front();
        step = 1;
        Command_Base::nextStep();
        return;
    }
    if (position == 2)
        applySplit();
}

std::string Command_SplitFormat::prompt()
{
    const int position = stepPosition();
    if (position == 0)
        return referencePrompt(hasSinglePlate());
    return Command_Base::prompt();
}

void Command_SplitFormat::applySplit()
{
    auto* from = dynamic_cast<Plate*>(reference.get());
    if (!from || !from->splitData)
        return;
    std::vector<std::shared_ptr<Plate>> targets;
    for (const auto& object : mainSelection().objects)
        if (object && object != reference && isEnabled(*object) && object->getTypeFlag() == Plate::kTypeFlag)
            if (auto region = std::dynamic_pointer_cast<Plate>(object); region && region->splitData)
                targets.push_back(region);
    if (targets.empty())
        return;
    // The panels, holes and bars a new split replaces come back with one undo step per click.
    UndoBase* group = nullptr;
    for (const auto& region : targets)
        region->recordStateUndo(group);
    for (const auto& region : targets) {
        region->splitData->panelGroups = from->splitData->panelGroups;
        region->applySplitData();
        for (subPlate* panel : region->childrenOfType<subPlate>())
            panel->setMarkedAndRefresh(true);
        region->markChildrenDirty();
    }
}

}  // namespace zel
