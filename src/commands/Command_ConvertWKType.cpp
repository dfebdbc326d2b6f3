/*
 * Moves precast regions with long truss bars from truss type indexes 0 to 7 to the indexes 8
 * higher. onInput drives the steps, and convert() does the work from the host's selection whether
 * it is reached by the start, an empty input or a click. The threshold is kept in whole
 * millimetres and turned into metres just before the comparison. Each conversion starts with a
 * null undo group that convert() passes on to every region it changes.
 */
#include "commands/Command_ConvertWKType.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "command/CommandHost.h"
#include "command/CommandInput.h"
#include "command/CommandManager.h"
#include "building/SelectionSet.h"
#include "model/BaseObject.h"
#include "rebar/RebarBatch.h"
#include "rebar/walkingReinforcement.h"
#include "slab/Plate.h"
#include "slab/plateSetting.h"
#include "slab/subPlate.h"

namespace zel {

namespace {

// The whole number of the text; false for anything else.
bool wkTypeThreshold(const std::string& text, int32_t& value)
{
    const IntegerList typed = parseIntegerList(text);
    if (!typed.valid || typed.values.size() != 1)
        return false;
    value = typed.values.front();
    return true;
}

// Stricter than convert(): a lone selected subPlate does not count here, although convert() would
// go up to its owner.
bool wkTypeSingleRegionSelected()
{
    CommandHost* host = commandHost();
    const SelectionSet* selection = host ? host->selection() : nullptr;
    return selection && selection->objects.size() == 1 && selection->objects.front() &&
           selection->objects.front()->layerColours != 0 &&
           selection->objects.front()->getTypeFlag() == Plate::kTypeFlag;
}

// A panel holds a truss bar of at least that length (m) over all its lines.
bool wkTypeHasLongTruss(const Plate& region, float length)
{
    for (subPlate* panel : region.childrenOfType<subPlate>()) {
        if (!panel->trusses)
            continue;
        for (const auto& truss : panel->trusses->copyWalkingList())
            if (truss && truss->computeLength(-1) >= length)
                return true;
    }
    return false;
}

}  // namespace

// Only a lower-case "m" passes at step 0. At step 1, "500" passes while "499", or a list of two
// numbers, does not.
bool Command_ConvertWKType::acceptsInput(const std::string& text)
{
    int32_t value = 0;
    if (step == 0)
        return text == "m";
    if (step == 1)
        return wkTypeThreshold(text, value) && value >= 500;
    return false;
}

std::string Command_ConvertWKType::prompt()
{
    if (step == 0)
        return "开始转换" + std::string("  板中右长度大于：") + std::to_string(threshold) + "桁架钢筋的板类型" + "，" +
               "，或  [ 修改阈值（M）] ";
    if (step == 1)
        return "请输入阈值（>= 500）：";
    return {};
}

void Command_ConvertWKType::onInput(const std::string& text)
{
    UndoBase* group = nullptr;
    switch (step) {
    case -1:
        nextStep();
        if (step == 0 && wkTypeSingleRegionSelected())
            convert(group);
        break;
    case 0:
        if (text == "m")
            nextStep();
        else if (text.empty())
            convert(group);
        break;
    case 1: {
        int32_t value = 0;
        if (wkTypeThreshold(text, value) && value >= 500)
            threshold = value;
        // The step is set back directly, also after a refused number, in which case the old
        // threshold stays in force.
        step = 0;
        break;
    }
    default:
        break;
    }
}

void Command_ConvertWKType::onClick()
{
    if (step != 0 && step != 1)
        return;
    UndoBase* group = nullptr;
    convert(group);
}

int Command_ConvertWKType::convert(UndoBase*& group)
{
    CommandHost* host = commandHost();
    const SelectionSet* selection = host ? host->selection() : nullptr;
    if (!selection)
        return 0;
    // The default of 3000 becomes 3.0, the unit in which computeLength is compared.
    const float length = static_cast<float>(threshold) / 1000.0f;
    std::vector<std::shared_ptr<Plate>> regions;
    // Several selected panels of one region lead to the same owner, so a region is taken once
    // only. An owner that is gone or is no Plate gives a null cast and is skipped.
    auto addRegion = [&regions](const std::shared_ptr<BaseObject>& object) {
        auto region = std::dynamic_pointer_cast<Plate>(object);
        if (region && std::find(regions.begin(), regions.end(), region) == regions.end())
            regions.push_back(std::move(region));
    };
    for (const auto& object : selection->objects) {
        if (!object || object->layerColours == 0)
            continue;
        if (object->getTypeFlag() == Plate::kTypeFlag)
            addRegion(object);
        else if (object->getTypeFlag() == subPlate::kTypeFlag)
            addRegion(object->getOwner().lock());
    }
    int switched = 0;
    for (const auto& region : regions) {
        // Regions with a named truss spec are left alone, as are indexes outside 0 to 7. A region
        // already switched from 3 to 11 is therefore not shifted again by a second run.
        const std::shared_ptr<plateSetting> current = region->effectivePlateSetting();
        if (!current || !current->trussSpecName.empty() || region->layerColours == 0 ||
            current->trussTypeIndex < 0 || current->trussTypeIndex > 7)
            continue;
        if (!wkTypeHasLongTruss(*region, length))
            continue;
        // The change is made on a copy, so the setting now in effect stays as it is if
        // applySetting does not take the new one.
        auto changed = std::make_shared<plateSetting>();
        *changed = *current;
        changed->setTrussTypeIndex(current->trussTypeIndex + 8);
        if (region->applySetting(changed, group))
            ++switched;
    }
    if (host)
        host->clearSelection(false);
    return switched;
}

}  // namespace zel
