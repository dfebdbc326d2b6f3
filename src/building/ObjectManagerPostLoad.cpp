// The post-load run that closes a loading period, the background regeneration in waves, the
// faulty-bar scan and the end of a slab-splitting reload.
#include <ctime>

#include "building/MainWindowHooks.h"
#include "building/NumberingState.h"
#include "beam/Beam2.h"
#include "column/Column2.h"
#include "floor/FloorLayer.h"
#include "foundation/LogBase.h"
#include "model/BaseObject.h"
#include "model/ObjectManager.h"
#include "rebar/RebarBatch.h"
#include "recognition/StrReferenceGraph.h"
#include "recognition/TextBatch.h"
#include "render/RenderManager.h"
#include "render/overlay/GUIManager.h"
#include "slab/subPlate.h"
#include "vorn/core/SceneManager.h"

namespace zel {

namespace {

// Brings a building from freshly loaded, searched or generated data to a finished, displayable
// state. runPostLoad drives the run: its mode picks the steps, and version repairs come before
// regeneration, which comes before numbering, messages and the closing endLoad. Regeneration
// gathers the changed objects of the chosen floors into lists and hands them to the waves, with
// floor refreshes after them. Faulty bars found by the panel repairs collect in faultyPanels,
// keyed by floor, and are read near the end of the run for one message. finishPlateReload closes a
// loading period by a shorter path of its own.
constexpr uint32_t kLoadedPlate = 0x80000, kLoadedPanel = 0x100000, kLoadedBeam = 0x200, kLoadedStair = 0x100,
                   kLoadedWall = 0x8000, kLoadedReverseModel = 0x40;

// The pointers don't own the floors; they are good only while the building's list holds them.
// Removed floors are included, so a caller that must skip them has to test for it, as
// attachRecursive does. Entries that aren't a FloorLayer, null ones included, drop out through the
// cast.
std::vector<FloorLayer*> floorsOf(const BuildingRecord& b)
{
    std::vector<FloorLayer*> out;
    for (const auto& f : b.floors)
        if (auto* floor = dynamic_cast<FloorLayer*>(f.get()))
            out.push_back(floor);
    return out;
}

void attachRecursive(BaseObject& object)
{
    // A removed object cuts off its whole subtree: children below it aren't attached even if they
    // aren't marked removed themselves.
    if (object.isRemoved())
        return;
    // The parent is attached before its children are visited.
    object.attachToScene();
    for (const auto& c : object.getChildren())
        if (c)
            attachRecursive(*c);
}

// The text groups of a floor's reference drawings as read get their scene objects and join the
// overlay, as an imported drawing's do, so that a reopened project shows and picks its texts.
void attachLoadedDrawingTexts(FloorLayer& floor)
{
    auto attach = [](StrReferenceGraph* drawing) {
        if (!drawing)
            return;
        for (const auto& [layer, batches] : drawing->textLayerMap)
            for (const auto& batch : batches) {
                if (!batch)
                    continue;
                // The renderables are made before the batch is registered, and they are made even
                // when there is no GUI manager.
                batch->createRenderables();
                if (GUIManager* gui = GUIManager::getSingletonPtr())
                    gui->registerBatch(batch);
            }
    };
    attach(floor.mainReferenceDrawing.get());
    for (const auto& further : floor.furtherReferenceDrawings)
        attach(further.get());
}

void updateCollisionRecursive(BaseObject& object)
{
    if (object.isRemoved())
        return;
    object.updateCollisionData();
    object.updateCollisionDataEx();
    for (const auto& c : object.getChildren())
        if (c)
            updateCollisionRecursive(*c);
}

void updateSceneGraph()
{
    RenderManager* render = RenderManager::getSingletonPtr();
    if (render && render->sceneManager)
        render->sceneManager->updateSceneGraph();
}

// Returns the panels two levels below a floor: children of its plates. A panel counts only if
// neither it nor its plate is removed. The pointers are non-owning, as in floorsOf.
std::vector<subPlate*> panelsOf(const BuildingRecord& b)
{
    std::vector<subPlate*> out;
    for (FloorLayer* floor : floorsOf(b))
        for (const auto& region : floor->getChildren())
            if (region && region->getTypeFlag() == kLoadedPlate && !region->isRemoved())
                for (const auto& p : region->getChildren())
                    if (auto* panel = dynamic_cast<subPlate*>(p.get()); panel && !panel->isRemoved())
                        out.push_back(panel);
    return out;
}

}  // namespace

// The repairs of older panel data that need nothing but the panel.
void ObjectManager::repairPanels(char step, BuildingRecord& b)
{
    // The request is only raised here. The work is left to the regeneration that runPostLoad
    // starts after the repairs, so this step must stay ahead of it.
    if (step == 'c') {
        for (subPlate* panel : panelsOf(b))
            panel->regenerateRequested = 1;
    } else if (step == 'k') {
        // Flattens both outlines of a panel to height 0 and leaves the other coordinates of the
        // vertices alone.
        for (subPlate* panel : panelsOf(b))
            for (MultiLine* shape : {&panel->baseOutline, &panel->editedOutline})
                for (SingleLine& line : shape->lines)
                    for (auto& v : line.vertices)
                        v.y = 0;
    } else if (step == 'i') {
        // The first four bar batches of a panel: sides 0, 1, 0, 1.
        for (FloorLayer* floor : floorsOf(b))
            for (const auto& region : floor->getChildren()) {
                if (!region || region->getTypeFlag() != kLoadedPlate)
                    continue;
                for (const auto& panel : region->getChildren()) {
                    if (!panel || panel->getTypeFlag() != kLoadedPanel)
                        continue;
                    // Counts accepted batches, not children. With children batch, removed batch,
                    // other object, batch, the two live batches get sides 0 and 1; the skipped
                    // ones don't shift the alternation.
                    int side = 0;
                    for (const auto& c : panel->getChildren()) {
                        auto* batch = dynamic_cast<RebarBatch*>(c.get());
                        if (!batch || c->isRemoved())
                            continue;
                        // Tested before the batch is collected, so a fifth live batch ends the
                        // loop and side stays within 0 to 3 where it is used.
                        if (side == 4)
                            break;
                        collectFaultyPanelBars(*floor, panel, *batch, side % 2);
                        ++side;
                    }
                }
            }
    }
}

void PostLoadSteps::restoreView(int32_t version)
{
    // The run's phase switch has framed the view; the stored camera comes back after it.
    if (ObjectManager* manager = ObjectManager::getSingletonPtr())
        manager->applySavedView(version);
}

void PostLoadSteps::updateGui()
{
    // Labels and text batches registered by the run are laid out before the user sees them.
    if (GUIManager* gui = GUIManager::getSingletonPtr())
        gui->update();
}

// Works on the newest building, except that regenerateDirtyObjects goes through the floors of all
// buildings. The order matters: the mode branches settle the work phase and the old data,
// regeneration builds on that, and numbering and reports need the regenerated objects.
void ObjectManager::runPostLoad(const PostLoadRequest& request)
{
    ObjectManagerServices& s = services();
    PostLoadSteps& steps = postLoadSteps();
    BuildingRecord& b = newestBuilding();
    const int mode = request.mode;
    const int32_t version = request.version;

    // A parse failure is printed for an opened project but doesn't stop the run; the steps below
    // still work on whatever was loaded.
    steps.refreshLayerPanel();
    if ((request.failuresA != 0 || request.failuresB != 0) && mode == kProjectOpened)
        s.print("工程文件解析失败!", kConsoleError);

    if (mode == kSearchFinished) {
        steps.settleSearchResults(b);
        s.setWorkPhase(1);
    } else if (mode == kModelGenerated) {
        s.setWorkPhase(2);
        steps.afterModelGeneration(b);
    } else if (mode == kProjectOpened) {
        // For each step letter the panel-only repair runs first, then the step of the same letter
        // in PostLoadSteps. Letters other than c, k and i do nothing in repairPanels. A merged
        // project takes none of these three branches.
        for (char step : versionRepairSteps(version)) {
            repairPanels(step, b);
            steps.versionRepair(step, b, version);
        }
    }

    for (FloorLayer* floor : floorsOf(b)) {
        steps.refreshFloor(*floor);
        attachRecursive(*floor);
        attachLoadedDrawingTexts(*floor);
    }
    // After generation the settings are propagated whatever the version. For opened or merged
    // projects the limit is inclusive: 500 propagates, 501 does not.
    if (((mode == kProjectOpened || mode == kProjectMerged) && version <= 500) || mode == kModelGenerated)
        steps.propagateBeamSettings(b);

    // Read after the mode branches, because a search has just set phase 1 and a generation phase
    // 2. The same value goes to rebuildScene below.
    const int phase = s.workPhase();
    s.setWorkPhase(phase);
    if (mode == kProjectOpened || mode == kProjectMerged)
        settleLoadedColumns(b);
    regenerateDirtyObjects(true);
    // A second walk over the floors, so that objects added by the regeneration are reached too;
    // the walk above ran before they existed.
    for (FloorLayer* floor : floorsOf(b))
        attachRecursive(*floor);
    if (!b.floors.empty() && b.floors.front())
        updateCollisionRecursive(*b.floors.front());
    updateSceneGraph();
    rebuildScene(phase);

    if (mode == kSearchFinished || mode == kModelGenerated) {
        // Whole seconds since loadStartTime, which the recognition and generation stages set when
        // they begin. A start at 1000 and a finish at 1075 give 75.
        const int64_t seconds = int64_t(std::time(nullptr)) - loadStartTime;
        s.print(elapsedTimeText(mode == kSearchFinished ? "搜索成功，耗时：" : "模型生成成功，耗时： ", seconds),
                kConsoleHint);
    }
    if (mode == kModelGenerated) {
        for (FloorLayer* floor : floorsOf(b))
            steps.floorBeamPass(*floor);
        resolveRebarAvoidance(false, 0x39, nullptr);
        for (FloorLayer* floor : floorsOf(b))
            floor->computeBeamInstallOrder();
        for (uint32_t t : {kLoadedPanel, kLoadedBeam, 0x400u, 0x2000u})
            ensureIdentityGroups(t, &b);
        for (FloorLayer* floor : floorsOf(b))
            steps.floorRegionUpdate(*floor);
        numberingOptions = 0x50300;
        numberingFlags = 0x100000;
        // Old numbers of a type are cleared right before that type is numbered again. The options
        // and flags are set before the loop so that they hold for every type in it.
        for (uint32_t t : {kLoadedPanel, kLoadedBeam, 0x400u, 0x2000u, kLoadedWall}) {
            clearNumbers(t, &b);
            autoNumber(t, 1, &b);
        }
    }
    if (mode == kProjectMerged)
        steps.completeMergeCommand();
    // The phase is asked for again here instead of using the value read earlier, so a change made
    // by a step in between counts.
    if (mode == kProjectMerged || (mode == kProjectOpened && s.workPhase() == 2))
        steps.refreshBars();
    if (mode == kProjectOpened)
        steps.oldVersionUpdates(b, version);
    steps.updateGui();
    if (mode == kSearchFinished) {
        steps.offerColumnSettings(b);
        steps.showKeyTips();
    }
    steps.managerPostLoadUpdate();
    // The calculators score the model now that it is whole.
    if (mode == kProjectOpened && applyRateCalculatorRecords)
        applyRateCalculatorRecords();

    // Faulty bars: reported, not repaired. Panels whose bar groups could not be read are listed
    // once per failed group (their groups were emptied while loading).
    std::vector<FaultyFloorList> faulty;
    // The names of the listed panels still there; the list is emptied.
    auto takeBadPanelNames = [](std::vector<std::weak_ptr<BaseObject>>& panels, FaultyFloorList& list) {
        for (const auto& entry : panels)
            if (auto panel = entry.lock())
                list.panelNames.push_back(panel->getName());
        panels.clear();
    };
    for (FloorLayer* floor : floorsOf(b)) {
        // find is used rather than the index operator, which would add an empty entry for every
        // floor without faulty bars. An entry that exists may still be empty, hence the second
        // test.
        auto it = faultyPanels.find(floor);
        const bool hasFaulty = it != faultyPanels.end() && !it->second.empty();
        if (!hasFaulty && floor->badRebarPanels.empty())
            continue;
        FaultyFloorList list;
        list.storeyText = floor->floorRangeText();
        takeBadPanelNames(floor->badRebarPanels, list);
        // One panel can have several faulty bars but is named once. Entries for panels A, A, B
        // give the names A and B. Panels destroyed since the scan fail to lock and are skipped.
        std::vector<const BaseObject*> seen;
        if (hasFaulty)
            for (const FaultyPanelBar& entry : it->second) {
                auto panel = entry.panel.lock();
                if (!panel || std::find(seen.begin(), seen.end(), panel.get()) != seen.end())
                    continue;
                seen.push_back(panel.get());
                list.panelNames.push_back(panel->getName());
            }
        faulty.push_back(std::move(list));
    }
    // These panels belong to no floor's list, so their entry goes out without a storey text.
    if (!projectBadRebarPanels().empty()) {
        FaultyFloorList list;
        takeBadPanelNames(projectBadRebarPanels(), list);
        faulty.push_back(std::move(list));
    }
    const std::string faultyText = faultyPanelsMessage(faulty);
    if (!faultyText.empty())
        s.messageBox("注意", faultyText);

    if (mode == kProjectOpened && version > 267 && savedView.flag != 0)
        steps.restoreView(version);
    if (mode == kProjectOpened || mode == kModelGenerated)
        checkPanelOverlaps();

    // Comes last, after the messages and the overlap check, so the loading period covers the whole
    // run.
    endLoad();
}

// Gathers first and regenerates afterwards: the floors are walked on this thread, then the lists
// go to the waves. With allFloors false, only floors with the needed display flags take part.
void ObjectManager::regenerateDirtyObjects(bool allFloors)
{
    PostLoadSteps& steps = postLoadSteps();
    const int phase = services().workPhase();
    std::vector<std::shared_ptr<FloorLayer>> floors;
    for (const auto& record : buildings)
        for (const auto& object : record->floors) {
            auto floor = std::dynamic_pointer_cast<FloorLayer>(object);
            // Both bits of 0x101 must be set. Flags of 0x100 or 0x001 alone leave the floor out;
            // 0x103 lets it in.
            if (floor && (allFloors || (floor->displayFlags & 0x101u) == 0x101u))
                floors.push_back(std::move(floor));
        }

    RegenerationLists lists;
    // Listed objects take their request here, on this thread, before any wave runs.
    auto pending = [&steps](BaseObject& o) {
        // The pending test comes before the request is lowered, and its result decides. An object
        // with a pending change but no request is still listed.
        if (!steps.hasPendingChange(o))
            return false;
        if (regenerationRequested(o))
            requestRegeneration(o, false);
        return true;
    };
    // Runs over all floors before any object is gathered, so changes it makes to a floor are seen
    // by the loops below. It also fills the list of result refreshes.
    for (const auto& floor : floors)
        steps.recognitionPass(*floor, phase, lists.resultRefreshes);
    for (const auto& floor : floors) {
        for (const auto& c : floor->getChildren()) {
            if (!c || c->isRemoved())
                continue;
            const uint32_t t = c->getTypeFlag();
            if (t == kLoadedPlate) {
                if (pending(*c))
                    lists.objects.push_back(c);
                // The panels are walked even when their plate has nothing pending, since a panel
                // can change alone.
                for (const auto& panel : c->getChildren()) {
                    if (!panel || panel->isRemoved() || panel->getTypeFlag() != kLoadedPanel)
                        continue;
                    // Kept in a variable because makeIdentificationData may give the panel a
                    // group; asking again afterwards could then miss that the panel was new.
                    const bool noIdentity = identityGroup(*panel) == -1;
                    if (noIdentity)
                        steps.makeIdentificationData(*panel);
                    if (noIdentity || pending(*panel))
                        lists.objects.push_back(panel);
                }
            } else if (t == kLoadedBeam) {
                if (pending(*c))
                    lists.beams.push_back(c);
            } else if (t == kLoadedWall) {
                if (pending(*c))
                    lists.walls.push_back(c);
            } else if (t == kLoadedStair || t == kLoadedReverseModel) {
                if (pending(*c))
                    lists.objects.push_back(c);
            }
        }
    }
    runRegenerationWaves(lists, services());

    std::vector<std::function<void()>> refreshes;
    // Each task holds its own shared pointer, which keeps the floor alive until the task is gone.
    for (const auto& floor : floors)
        refreshes.push_back([floor, &steps] { steps.refreshFloorTask(*floor); });
    services().runWave(std::move(refreshes));
}

namespace {

// A column whose generation steps or body wait for a regeneration (the link of its bars to the
// column above is the link pass's).
bool columnWaitsForRegeneration(const Column2& c)
{
    return c.regenerationRequested || c.verticalBarsDirty || c.barEndPartsDirty || c.hoopsDirty || c.ringsDirty ||
           c.embeddedPartsDirty || c.builtInBoxesDirty || c.isRenderDataDirty();
}

}  // namespace

void ObjectManager::regenerateEveryFloorNow()
{
    regenerateDirtyObjects(true);
    // Beams and columns run their generation steps in the frames' refresh, which reaches only
    // the members of shown floors. A beam runs only its raised steps.
    for (const auto& record : buildings)
        for (const auto& object : record->floors)
            if (auto* floor = dynamic_cast<FloorLayer*>(object.get()); floor && !floor->isRemoved()) {
                // Beams need no test beforehand, as regenerate does nothing for steps that aren't
                // raised. Columns are tested first with columnWaitsForRegeneration.
                for (Beam2* beam : floor->childrenOfType<Beam2>())
                    if (!beam->isRemoved())
                        beam->regenerate();
                for (Column2* column : floor->childrenOfType<Column2>())
                    if (!column->isRemoved() && columnWaitsForRegeneration(*column))
                        column->regenerate();
            }
    // Bars are linked to the column above, so this waits until the columns of every floor have
    // been regenerated.
    runColumnLinkPasses();
}

void ObjectManager::collectFaultyPanelBars(FloorLayer& floor, const std::shared_ptr<BaseObject>& panel,
                                           const RebarBatch& batch, int side)
{
    // The index operator creates the floor's entry on first use, even if the scan then finds
    // nothing. The key is the floor's address, so lookups must use the same object.
    collectFaultyBars(batch, panel, side, faultyPanels[&floor]);
}

// Marks the selected plates for regeneration and ends the loading period. Without a selection
// hook, or when it returns false, no plate is touched but the list refresh and endLoad still
// follow.
void ObjectManager::finishPlateReload()
{
    std::vector<std::shared_ptr<BaseObject>> selected;
    if (MainWindowHooks::selectedObjects && MainWindowHooks::selectedObjects(selected)) {
        for (const auto& object : selected) {
            if (!object || object->getTypeFlag() != kLoadedPlate || !takesPartInNumbering(*object))
                continue;
            object->setMarkedAndRefresh(true);
            requestRegeneration(*object, true);
            // Switched off first, so that the next call is a real change from off to on even for a
            // plate already highlighted.
            object->setHighlighted(false);
            object->setHighlighted(true);
        }
    }
    // The list is left alone while the manager is busy; endLoad runs either way.
    if (refreshBuildingList && !busy)
        refreshBuildingList();
    endLoad();
}

}  // namespace zel
