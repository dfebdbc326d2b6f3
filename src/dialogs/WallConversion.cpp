#include "dialogs/WallConversion.h"

#include <array>

#include "floor/FloorLayer.h"
#include "model/BaseObject.h"
#include "model/CreateUndo2.h"
#include "model/UndoRecords.h"
#include "model/UndoStack.h"
#include "recognition/BPCSearch.h"
#include "recognition/SearchResult.h"
#include "wall/Wall_prefab3D.h"

namespace zel {

namespace {

// The result's list kind and its two display bytes and marker: the floor moves them while it
// makes the other model, and an undo must move them back or the search would build the undone
// model again.
struct ConvertedResultState {
    int32_t kind = 0;
    std::array<bool, 3> shown{};
    bool operator==(const ConvertedResultState&) const = default;
};

UndoBase* makeResultStateUndo(const std::shared_ptr<SearchResult>& result, const std::shared_ptr<BPCSearch>& search)
{
    std::weak_ptr<BPCSearch> weakSearch = search;
    auto get = [result] {
        return ConvertedResultState{result->kind, {result->modelSwitches[0], result->modelSwitches[1], result->markerShown}};
    };
    auto set = [result, weakSearch](const ConvertedResultState& s) {
        if (result->kind != s.kind) {
            const std::shared_ptr<BPCSearch> owner = weakSearch.lock();
            if (!owner || !owner->changeResultKind(result, s.kind))
                result->kind = s.kind;
        }
        result->modelSwitches[0] = s.shown[0];
        result->modelSwitches[1] = s.shown[1];
        result->markerShown = s.shown[2];
    };
    return ModifyUndo2<ConvertedResultState>::make(get, set, ConvertedResultState{});
}

// The first record of the event is pushed and holds the others.
bool groupConversionRecord(UndoBase*& group, UndoBase* record)
{
    if (group) {
        group->addChild(record);
        return true;
    }
    group = pushIfAsked(record, true);
    return group != nullptr;
}

std::shared_ptr<SearchResult> conversionResult(BaseObject& object)
{
    return object.searchResult.lock();
}

}  // namespace

void WallConversion::convert(const std::shared_ptr<BaseObject>& object, uint32_t typeFlag)
{
    if (!object)
        return;
    std::shared_ptr<SearchResult> result = conversionResult(*object);
    if (!result && object->getTypeFlag() == Wall_prefab3D::kTypeFlag) {
        // A drawn prefabricated wall has no result yet: its plan lines make one.
        auto& wall = static_cast<Wall_prefab3D&>(*object);
        const VORN::Vector3 start = wall.getPosition();
        const VORN::Vector3 end = start + wall.getOrientation() * VORN::Vector3(wall.length(), 0.0f, 0.0f);
        wall.addPlanLinesToFloor(start, end);
        result = conversionResult(*object);
    }
    auto* floor = dynamic_cast<FloorLayer*>(object->findFloorLayer());
    if (!result || !floor)
        return;

    UndoBase* resultState = makeResultStateUndo(result, floor->search);
    const std::shared_ptr<BaseObject> made = floor->makeWallFromResult(result, typeFlag);
    if (!made || made == object) {
        ++ignored;
        // The floor may have moved the result and back; whatever it left stays as it is, as no
        // model changed.
        delete resultState;
        return;
    }
    // Both models share the result: neither may hide or show it (that would take the other
    // model along), as the floor's own switch does not.
    auto absent = [](BaseObject* o) { o->setRemoved(true, false, false); };
    auto present = [](BaseObject* o) { o->setRemoved(false, false, false); };
    BaseObject* oldModel = object.get();
    BaseObject* newModel = made.get();
    groupConversionRecord(group, resultState);
    groupConversionRecord(group, CreateUndo2::make(object, [=] { present(oldModel); }, [=] { absent(oldModel); }));
    groupConversionRecord(group, CreateUndo2::make(made, [=] { absent(newModel); }, [=] { present(newModel); }));
    selection.objects.push_back(made);
    ++converted;
}

}  // namespace zel
