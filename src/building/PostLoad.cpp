#include "model/PostLoad.h"

#include <algorithm>
#include <any>
#include <cmath>
#include <mutex>

#include "beam/BeamInstallOrder.h"
#include "column/Column2.h"
#include "floor/FloorLayer.h"
#include "model/BaseObject.h"
#include "model/ObjectManager.h"
#include "model/ObjectManagerServices.h"
#include "rebar/RebarBatch.h"
#include "rebar/RebarData.h"
#include "catalogue/PropertyLibrary.h"
#include "recognition/BPCSearch.h"
#include "recognition/BeamNotationSearch.h"
#include "recognition/SearchResult.h"
#include "recognition/StrReferenceGraph.h"
#include "slab/subPlate.h"

namespace zel {

std::string versionRepairSteps(int32_t version)
{
    std::string steps = "ab";
    if (version <= 316)
        steps += 'c';
    steps += 'd';
    if (version < 328)
        steps += 'e';
    if (version > 328 && version < 348)
        steps += 'f';
    steps += "gh";
    if (version < 275)
        steps += 'i';
    if (version < 249)
        steps += 'j';
    if (version <= 505)
        steps += 'k';
    if (version < 435)
        steps += 'l';
    if (version < 459)
        steps += 'm';
    return steps;
}

std::string elapsedTimeText(const std::string& prefix, int64_t seconds)
{
    if (seconds < 0)
        seconds = 0;
    std::string text = prefix;
    if (seconds > 60)
        text += std::to_string(seconds / 60) + "分";
    text += std::to_string(seconds > 60 ? seconds % 60 : seconds) + "秒......";
    return text;
}

void collectFaultyBars(const RebarBatch& batch, const std::shared_ptr<BaseObject>& panel, int side,
                       std::vector<FaultyPanelBar>& out)
{
    constexpr float kLimit = 100.0f;
    for (const auto& bar : batch.copyRebarList(false)) {
        // Hoops and bars without a shape have nothing to judge.
        if (!bar || bar->kindFlag == RebarKind::Hoop || bar->shape.lines.empty())
            continue;
        bool found = false;
        VORN::Vector3 where{0, 0, 0};
        for (const SingleLine& line : bar->shape.lines) {
            for (const auto& v : line.vertices) {
                const VORN::Vector3 p(v.x, v.y, v.z);
                // Not-a-number coordinates are as broken as huge ones.
                if (!(std::fabs(p.x) <= kLimit && std::fabs(p.y) <= kLimit && std::fabs(p.z) <= kLimit)) {
                    found = true;
                    where = p;
                    break;
                }
            }
            if (found)
                break;
        }
        if (found)
            out.push_back({panel, where, side});
    }
}

std::string faultyPanelsMessage(const std::vector<FaultyFloorList>& floors)
{
    std::string body;
    for (const FaultyFloorList& floor : floors) {
        if (floor.panelNames.empty())
            continue;
        for (size_t i = 0; i < floor.panelNames.size(); ++i) {
            if (i > 0)
                body += " 、 ";
            body += floor.storeyText.empty() ? floor.panelNames[i]
                                             : floor.panelNames[i] + "( " + floor.storeyText + "F )";
        }
        body += "\n\n";
    }
    if (body.empty())
        return {};
    return "以下板的钢筋数据有错误 ： \n\n" + body + "已经忽略钢筋数据，请注意检查并重新配筋";
}

std::vector<std::weak_ptr<BaseObject>>& projectBadRebarPanels()
{
    static std::vector<std::weak_ptr<BaseObject>> panels;
    return panels;
}

void runRegenerationWaves(const RegenerationLists& lists, ObjectManagerServices& services)
{
    std::vector<std::function<void()>> wave;
    for (const auto& beam : lists.beams)
        wave.push_back([beam] { beam->updateRenderData(); });
    services.runWave(std::move(wave));

    wave.clear();
    for (const auto& wall : lists.walls)
        wave.push_back([wall] { wall->regenerate(); });
    services.runWave(std::move(wave));

    // Search results rebuild the models that the objects' regeneration reads: a wave of their
    // own, done before any object regenerates.
    services.runWave(lists.resultRefreshes);

    wave.clear();
    for (const auto& object : lists.objects)
        wave.push_back([object] { object->regenerate(); });
    for (const auto& beam : lists.beams)
        wave.push_back([beam] { beam->regenerate(); });
    services.runWave(std::move(wave));
}

void settleLoadedColumns(BuildingRecord& building)
{
    for (const auto& floor : building.floors) {
        if (!floor)
            continue;
        for (const auto& child : floor->getChildren()) {
            auto* column = dynamic_cast<Column2*>(child.get());
            if (!column || column->isRemoved() || !column->embeddedPartsDirty)
                continue;
            if (column->layerColours && !column->findDrawingSetting()) {
                column->embeddedPartsDirty = 0;
                column->refitBuiltInBoxes();
            } else {
                column->placeAirOutletAndInserts();
            }
        }
    }
}

void PostLoadSteps::settleSearchResults(BuildingRecord& building)
{
    // The beam settings the notation searches recognised go into the library, on the application
    // thread; then each floor whose records were stored lays its notation texts onto the plan and
    // draws its matches.
    std::vector<BeamNotationSearch*> searches;
    for (const auto& object : building.floors)
        if (auto* floor = dynamic_cast<FloorLayer*>(object.get()); floor && floor->search)
            searches.push_back(floor->beamNotation.get());
    const std::vector<BeamNotationSearch*> stored = storePendingBeamSettings(searches, true);
    for (const auto& object : building.floors) {
        auto* floor = dynamic_cast<FloorLayer*>(object.get());
        if (!floor || !floor->search)
            continue;
        BPCSearch& search = *floor->search;
        search.running.store(false, std::memory_order_release);
        search.applyPrefabToModels();
        if (floor->beamNotation && std::find(stored.begin(), stored.end(), floor->beamNotation.get()) != stored.end()) {
            if (floor->mainReferenceDrawing)
                BeamNotationSearch::liftTexts(*floor->mainReferenceDrawing);
            floor->beamNotation->refreshDisplay(floor->mainReferenceDrawing.get());
        }
        bool empty = true;
        if (floor->mainReferenceDrawing)
            for (const auto& [category, entities] : floor->mainReferenceDrawing->objectLists)
                empty = empty && entities.empty();
        for (int number = 1; number <= 11; ++number)
            for (const auto& r : search.list(number)) {
                if (!r)
                    continue;
                if (empty && !r->locked) {
                    r->setHidden(true);
                    continue;
                }
                r->modelShapeDirty = r->colourDirty = r->labelsDirty = true;
            }
    }
}

void PostLoadSteps::versionRepair(char step, BuildingRecord& building, int32_t version)
{
    (void)version;
    for (const auto& object : building.floors) {
        auto* floor = dynamic_cast<FloorLayer*>(object.get());
        if (!floor)
            continue;
        switch (step) {
        case 'a': floor->setReferenceRange(floor->drawingRangeMin, floor->drawingRangeMax, false); break;
        // Files without stored installation orders get them, silently.
        case 'm': BeamInstallOrder::compute(*floor, false); break;
        default:
            // The other repairs touch member data that the member code repairs itself.
            break;
        }
    }
}

void PostLoadSteps::makeIdentificationData(BaseObject& object)
{
    if (auto* panel = dynamic_cast<subPlate*>(&object))
        panel->identityData = panel->makeIdData(false);
}

bool PostLoadSteps::hasPendingChange(const BaseObject& object) const
{
    if (const auto* panel = dynamic_cast<const subPlate*>(&object))
        return panel->regenerateRequested || panel->barRefresh || panel->bottomBarRefresh || panel->shapeRefresh ||
               panel->steps.anyCollected();
    return regenerationRequested(object);
}

bool regenerationRequested(const BaseObject& object)
{
    auto it = object.properties.find("regeneration.requested");
    return it != object.properties.end() && std::any_cast<bool>(&it->second) && *std::any_cast<bool>(&it->second);
}

void requestRegeneration(BaseObject& object, bool value) { object.properties["regeneration.requested"] = value; }

namespace {

std::mutex& progressMutex()
{
    static std::mutex m;
    return m;
}
float lastProgress = -1.0f;
std::function<void(float)>& progressDisplay()
{
    static std::function<void(float)> display;
    return display;
}

}  // namespace

void setLoadProgressDisplay(std::function<void(float)> display)
{
    std::lock_guard<std::mutex> lock(progressMutex());
    progressDisplay() = std::move(display);
    lastProgress = -1.0f;
}

void reportLoadProgress(float fraction)
{
    std::function<void(float)> display;
    {
        std::lock_guard<std::mutex> lock(progressMutex());
        if (!(std::fabs(fraction - lastProgress) >= 0.05f || fraction == 0.0f || fraction >= 1.0f))
            return;
        lastProgress = fraction;
        display = progressDisplay();
    }
    if (display)
        display(fraction);
}

}  // namespace zel
