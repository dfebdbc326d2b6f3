#include "dialogs/GUI_LayerSetting.h"

#include "floor/FloorLayer.h"
#include "foundation/LogBase.h"
#include "model/ObjectManager.h"
#include "recognition/StrReferenceGraph.h"
#include "reverse/ParmTabSearchProssor.h"
#include "ui/StandInRoot.h"

namespace zel {

namespace {

bool categoryHoldsObjects(const StrReferenceGraph& graph, int32_t category)
{
    const auto it = graph.objectLists.find(category);
    return it != graph.objectLists.end() && !it->second.empty();
}

// The reverse-modelling processor of the first floor of the first building, or null.
ParmTabSearchProssor* firstFloorProcessor(ObjectManager& objects)
{
    BuildingRecord& building = objects.building(0);
    if (building.floors.empty())
        return nullptr;
    auto* floor = dynamic_cast<FloorLayer*>(building.floors.front().get());
    return floor ? floor->slabDrawingProcessor.get() : nullptr;
}

}  // namespace

GUI_LayerSetting::GUI_LayerSetting() { makeStandInRoot(*this, "GUI_LayerSetting"); }

GUI_LayerSetting::~GUI_LayerSetting() { destroyStandInRoot(*this); }

int32_t GUI_LayerSetting::selectedComponentKind() const
{
    return selectedKind_ >= 0 && selectedKind_ <= 4 ? selectedKind_ : 0;
}

void GUI_LayerSetting::setSelectedComponentKind(int32_t kind)
{
    selectedKind_ = kind >= 0 && kind <= 4 ? kind : -1;
}

void GUI_LayerSetting::refreshCategories() {}

void GUI_LayerSetting::updateCreateModelButton() {}

bool GUI_LayerSetting::startDetailParse(SearchParams& params)
{
    ObjectManager* objects = ObjectManager::getSingletonPtr();
    StrReferenceGraph* drawing = objects ? objects->currentReferenceGraph : nullptr;
    if (!drawing || !categoryHoldsObjects(*drawing, 19) || !categoryHoldsObjects(*drawing, 20)) {
        consolePrint("请先指定图框图层、参数表图层", kConsoleError, kConsoleBlack);
        return false;
    }
    bool anyHeadRange = false;
    for (size_t kind = 1; kind <= 4 && !anyHeadRange; ++kind)
        anyHeadRange = !drawing->ranges[kind].empty();
    if (!anyHeadRange) {
        consolePrint("请至少指定一个表头范围", kConsoleError, kConsoleBlack);
        return false;
    }
    ParmTabSearchProssor* processor = firstFloorProcessor(*objects);
    if (!processor) {
        // A standard floor first; a first floor without a processor still gives none.
        objects->building(0).addFloor(1);
        processor = firstFloorProcessor(*objects);
    }
    if (!processor)
        return false;
    params.componentType = selectedComponentKind();
    processor->refGraph = drawing;
    return processor->startSearch(params);
}

}  // namespace zel
