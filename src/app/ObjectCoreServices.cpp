// The object core's upward seams: what model objects need of recognition, the detail sheets and
// the floors; geometry's settings lookups; render's pick-rebuild request.
#include "app/LayerServices.h"

#include "catalogue/PropertyLibrary.h"
#include "catalogue/propertyBase.h"
#include "dialogs/GUI_CustomBuildInManager.h"
#include "floor/FloorLayer.h"
#include "geometry/PolylineSettings.h"
#include "model/BaseObjectServices.h"
#include "model/CollisionManager3.h"
#include "model/ObjectManager.h"
#include "model/Shape3D.h"
#include "recognition/BPCSearch.h"
#include "recognition/BeamNotationSearch.h"
#include "recognition/SearchResult.h"
#include "recognition/StrReferenceGraph.h"
#include "render/PickRebuild.h"
#include "render/overlay/GUIManager.h"
#include "render/overlay/TextBatch.h"
#include "reverse/TabPhaseResoult.h"
#include "slab/plateSetting.h"
#include "ui/GUI_Main.h"

namespace zel {

namespace {

class ProgramObjectServices final : public BaseObjectServices {
public:
    uint32_t resultId(const SearchResult& result) const override { return result.runtimeId; }

    void addLinkedObject(SearchResult& result, const std::shared_ptr<BaseObject>& object) override
    {
        result.addLinkedObject(object);
    }

    void setResultLocked(SearchResult& result, bool locked) override
    {
        if (result.locked == locked)
            return;
        result.locked = locked;
        if (result.model)
            result.model->setFlag10000Recursive(locked, true);
        if (result.modelObject && result.modelObject != result.model.get())
            result.modelObject->setFlag10000Recursive(locked, true);
    }

    void setResultHidden(SearchResult& result, bool hidden) override { result.setHidden(hidden); }

    void moveResult(SearchResult& result, const VORN::Vector3& offset, BaseObject* mover) override
    {
        result.translate(offset, mover);
    }

    void rotateResult(SearchResult& result, const VORN::Vector3& centre, const VORN::Quaternion& rotation,
                      BaseObject* mover) override
    {
        result.rotate(centre, rotation, mover);
    }

    void mirrorResult(SearchResult& result, const VORN::Matrix4& reflection) override { result.mirror(reflection); }

    std::shared_ptr<SearchResult> copyResultOnto(BaseObject& floor, const SearchResult& source) override
    {
        BPCSearch* search = floorSearchOf(floor);
        if (!search)
            return nullptr;
        // A kind without a list (a column detail) gives no copy.
        std::shared_ptr<SearchResult> copy = search->createResult(source.kind);
        if (copy)
            copy->copyFrom(source);
        return copy;
    }

    WallSource wallSource(SearchResult& result) override
    {
        return WallSource{result.hidden, &result.recognisedOutline, &result.outline(), &result.openings};
    }

    void saveReferenceGraph(const StrReferenceGraph& graph, ArchiveWriter& writer) override { graph.save(writer); }

    std::shared_ptr<StrReferenceGraph> loadReferenceGraph(Loader& loader, int32_t version) override
    {
        auto graph = std::make_shared<StrReferenceGraph>();
        graph->load(loader, version);
        return graph;
    }

    void mergeReferenceGraph(StrReferenceGraph& graph, const StrReferenceGraph& other) override { graph.merge(other); }

    void forEachReferenceObject(const StrReferenceGraph& graph,
                                const std::function<void(const std::shared_ptr<BaseObject>&)>& f) override
    {
        for (const auto& [key, objects] : graph.objectLists)
            for (const std::shared_ptr<BaseObject>& o : objects)
                f(o);
    }

    void saveSheetResult(const TabPhaseResoult& result, ArchiveWriter& writer) override { result.save(writer); }

    std::shared_ptr<TabPhaseResoult> makeSheetResult() override { return makeAttachedDataRecord(); }

    void loadSheetResult(TabPhaseResoult& result, Loader& loader, int32_t version) override
    {
        result.load(loader, version);
    }

    bool storeyHeight(BaseObject& floor, float& height) override
    {
        if (floor.getTypeFlag() != FloorLayer::kTypeFlag)
            return false;
        height = static_cast<FloorLayer&>(floor).storeyHeight;
        return true;
    }
};

}  // namespace

void registerObjectCoreServices()
{
    setBaseObjectServices(std::make_unique<ProgramObjectServices>());

    SearchResult::createInFloor = [](FloorLayer* floor, int32_t kind) -> std::shared_ptr<SearchResult> {
        return floor && floor->search ? floor->search->createResult(kind) : nullptr;
    };
    StrReferenceGraph::chosenBuiltInEntry = [](int kind) -> int32_t {
        const GUI_Main* main = GUI_Main::getSingletonPtr();
        if (!main || !main->customBuildInManager)
            return 0;
        return kind == kPropertyWaterStop ? main->customBuildInManager->chosenWaterStop
                                          : main->customBuildInManager->chosenCableBox;
    };
    SearchResult::attachModelToFloor = [](FloorLayer* floor, const std::shared_ptr<Shape3D>& model) {
        if (floor)
            floor->addChild(model);
    };
    BPCSearch::buildingLimits = [](const FloorLayer* floor, float& maxBeamWidth, float& maxWallThickness) {
        if (floor && floor->building) {
            maxBeamWidth = floor->building->beamPairWidth;
            maxWallThickness = floor->building->wallPairWidth;
        }
    };
    SearchResult::notationOfFloor = [](const FloorLayer* floor) -> const BeamNotationSearch* {
        return floor ? floor->beamNotation.get() : nullptr;
    };
    BeamNotationSearch::resultsOfFloor = [](FloorLayer* floor) -> BPCSearch* {
        return floor ? floor->search.get() : nullptr;
    };
    BeamNotationSearch::drawingOfFloor = [](FloorLayer* floor) -> StrReferenceGraph* {
        return floor ? floor->mainReferenceDrawing.get() : nullptr;
    };
    BeamNotationSearch::rangeTextOfFloor = [](const FloorLayer* floor) {
        return floor ? floor->floorRangeText() : std::string();
    };
    // The floor's notation at the end of its search run; the grade glyphs only (no aliases).
    BPCSearch::notationSearch = [](BPCSearch& search) {
        auto* floor = search.floor;
        if (!floor || !floor->beamNotation)
            return;
        floor->beamNotation->searchBeams(search, {}, {});
        floor->beamNotation->searchColumnNames(search);
    };
    BPCSearch::attachLabelBatch = [](FloorLayer* floor, const std::shared_ptr<TextBatch>& batch) {
        if (!floor || !batch || !batch->attachToNode(floor->sceneNode()))
            if (GUIManager* gui = GUIManager::getSingletonPtr())
                gui->registerBatch(batch);
    };
    SearchResult::slabEdgeDistance = [](const FloorLayer* floor) {
        if (floor && floor->ownSlabSettings)
            return floor->ownSlabSettings->outlineInset;
        const auto fallback = projectDefaultPlateSetting();
        return fallback ? fallback->outlineInset : 0.01f;
    };

    PolylineSettingLookup& polyline = polylineSettingLookup();
    polyline.cableBox = [](const std::string& name) { return getPropertyLibrary(kPropertyCableBox).getOrCreate(name); };
    polyline.waterStop = [](const std::string& name) { return getPropertyLibrary(kPropertyWaterStop).find(name); };
    polyline.nameOf = [](const propertyBase& entry) -> const std::string& { return entry.name; };

    setPickRebuildRequest([] {
        if (CollisionManager3* query = CollisionManager3::getSingletonPtr())
            query->rebuildRequested.store(1);
    });
}

}  // namespace zel
