// What of a floor is shown in each work phase.
#include "floor/FloorLayer.h"
#include "floor/MergedDuplicateLayer.h"
#include "model/Mark_Area.h"
#include "model/ObjectManager.h"
#include "model/Shape3D.h"
#include "recognition/BPCSearch.h"
#include "recognition/BeamNotationSearch.h"
#include "recognition/SearchResult.h"
#include "recognition/StrReferenceGraph.h"

namespace zel {

namespace {

struct ShownParts {
    bool rangeMarker = false, drawings = false, notation = false, origin = false, results = false, members = false,
         walls2D = false;
};

ShownParts partsShown(int32_t phase, bool membersHeld)
{
    const bool b = membersHeld;  // the object manager's display flag 0x4
    switch (phase) {
    case 0: return {true, false, false, true, false, false, false};
    case 1: return {false, true, true, true, !b, false, false};
    case 2: return {false, true, false, true, false, !b, false};
    case 4: return {false, true, false, true, !b, false, true};
    case 5: return {false, true, false, true, !b, true, true};
    default: return {};
    }
}

bool isMemberKind(uint32_t flag)
{
    return flag == 0x100 || flag == 0x200 || flag == 0x2000 || flag == 0x4000 || flag == 0x8000 || flag == 0x80000;
}

}  // namespace

void FloorLayer::setVisible(bool value)
{
    ObjectManager* manager = ObjectManager::getSingletonPtr();
    const int32_t phase = manager && manager->workPhase ? manager->workPhase() : 0;
    const bool held = manager && (manager->viewFlags & 0x4);
    ShownParts show = partsShown(phase, held);
    if (!value)
        show = {};

    if (appointedRangeMarker) {
        appointedRangeMarker->setVisible(false);
        displayFlags &= ~kVisible;
        updateVisibility();
    }
    if (drawingRangeMarker)
        drawingRangeMarker->setVisible(show.rangeMarker);
    if (mainReferenceDrawing) {
        mainReferenceDrawing->setVisible(show.drawings && mainReferenceDrawing->shown);
        mainReferenceDrawing->setHighlighted(false);
    }
    if (beamNotation && search) {
        if (show.notation && mainReferenceDrawing && mainReferenceDrawing->shown) {
            for (uint32_t bit : {0x1u, 0x2u})
                if (!(beamNotation->displayFlags & bit)) {
                    beamNotation->displayFlags |= bit;
                    search->changed = true;
                    search->beamLabelsDirty = true;
                }
        } else {
            if (beamNotation->displayFlags) {
                search->changed = true;
                search->beamLabelsDirty = true;
            }
            beamNotation->displayFlags = 0;
        }
    }
    for (const auto& drawing : furtherReferenceDrawings) {
        drawing->setVisible(show.drawings && drawing->shown);
        drawing->setHighlighted(false);
    }
    if (originMarker)
        originMarker->setVisible(show.origin);
    if (search) {
        for (const auto& [kind, list] : search->results)
            for (const auto& result : list)
                if (result)
                    result->markerShown = show.results;
        // The results' display models and label batches; while a search runs the lists belong
        // to its workers, and its last step shows them.
        if (!search->isRunning())
            search->setVisible(show.results);
    }

    for (const auto& child : getChildren()) {
        const uint32_t flag = child->getTypeFlag();
        if (isMemberKind(flag))
            child->setVisible(show.members);
        else if (flag == 0x10000)
            child->setVisible(show.walls2D);
    }
    for (const auto& child : getChildren())
        if (child->getTypeFlag() == MergedDuplicateLayer::kTypeFlag && !child->isRemoved()) {
            child->setVisible(false);
            break;
        }
    BaseObject::setVisible(value);
}

uint32_t FloorLayer::updateVisibilityMask(uint32_t viewMask, bool recurse)
{
    const uint32_t mask = BaseObject::updateVisibilityMask(viewMask, recurse);
    const bool shown = (mask & viewMask) != 0;
    auto showEntities = [&](const StrReferenceGraph& drawing) {
        for (const auto& [category, list] : drawing.objectLists)
            for (const auto& entity : list)
                if (entity) {
                    const int32_t layer = entity->layerIndex;
                    const uint32_t bit = (layer >= 1 && layer <= 32) ? (1u << (layer - 1)) : 0u;
                    entity->setVisibilityFlags(shown ? bit : 0u);
                }
    };
    if (mainReferenceDrawing)
        showEntities(*mainReferenceDrawing);
    for (const auto& drawing : furtherReferenceDrawings)
        showEntities(*drawing);

    ObjectManager* manager = ObjectManager::getSingletonPtr();
    const int32_t phase = manager && manager->workPhase ? manager->workPhase() : 0;
    // Switch order: slab regions, stairs, prefabricated walls, beams, columns.
    constexpr std::pair<int, AreaKind> kinds[] = {
        {0, kPanelAreas}, {1, kStairAreas}, {2, kWallAreas}, {3, kBeamAreas}, {4, kColumnAreas}};
    for (const auto& [switchIndex, areaKind] : kinds) {
        const bool on = manager && manager->numberingAreasShown[size_t(switchIndex)] && (phase == 1 || phase == 2) &&
                        mask != 0;
        for (const auto& area : numberingAreas[areaKind])
            if (area)
                area->setVisibilityFlags(on ? 0xFFFFFFFFu : 0u);
    }
    return mask;
}

}  // namespace zel
