// The graphics system's life on the application thread: initialisation, one frame, busy state,
// deferred calls, shut-down.
#include "app/GraphicsSystem.h"

#include <array>
#include <charconv>
#include <climits>
#include <cstdint>

#include "app/DrawingExportWiring.h"
#include "app/GraphicsShell.h"
#include "command/CommandManager.h"
#include "dialogs/GUI_LayerSetting.h"
#include "dialogs/GUI_ParmtabPhase.h"
#include "exchange/IFC_IO.h"
#include "foundation/LogBase.h"
#include "foundation/RebarGrades.h"
#include "foundation/ResourceLocations.h"
#include "foundation/Settings.h"
#include "foundation/StartupFolder.h"
#include "model/CollisionManager3.h"
#include "model/ObjectManager.h"
#include "model/ObjectRefresh.h"
#include "render/HlmsDR.h"
#include "render/RenderManager.h"
#include "render/RenderPackage.h"
#include "render/overlay/TextBatch.h"
#include "vorn/core/SceneManager.h"
#include "render/SceneNodePool.h"
#include "reverse/ParmTabSearchProssor.h"
#include "runtime/MessageQueueSystem.h"
#include "ui/GUI_Console.h"
#include "ui/GUI_Main.h"
#include "wall/Wall_prefab3D.h"

namespace zel {

namespace {

// The IFC export's tasks read meshes and bar lists: while they run, input and frames wait and
// picking is suspended (each only when the export took it).
bool ifcTookBusy = false;
bool ifcSuspendedPicking = false;

void installIfcBusyHooks(GraphicsSystem* system)
{
    if (!system) {
        IFC_IO::enterBusyHook = nullptr;
        IFC_IO::leaveBusyHook = nullptr;
        return;
    }
    IFC_IO::enterBusyHook = [system] {
        ifcTookBusy = !system->busy;
        if (ifcTookBusy)
            system->beginBusy();
        CollisionManager3* picking = CollisionManager3::getSingletonPtr();
        ifcSuspendedPicking = picking && picking->enabled.load() != 0;
        if (ifcSuspendedPicking)
            picking->suspend();
    };
    IFC_IO::leaveBusyHook = [system] {
        CollisionManager3* picking = CollisionManager3::getSingletonPtr();
        if (ifcSuspendedPicking && picking)
            picking->resume();
        ifcSuspendedPicking = false;
        if (ifcTookBusy)
            system->endBusy();
        ifcTookBusy = false;
    };
}

// A detail-drawing parse keeps the program busy from its start to its finish (both on the
// application thread), shows its progress in the console's bar, and at the end refreshes the
// layer settings and shows the parsing dialog. The busy mark is given back only when the parse
// took it.
bool parseTookBusy = false;

void installDetailParseHooks(GraphicsSystem* system)
{
    ParmTabSearchProssor::RunHooks& hooks = ParmTabSearchProssor::runHooks();
    ReverseModelHooks& models = reverseModelHooks();
    if (!system) {
        hooks.setBusy = nullptr;
        hooks.showProgress = nullptr;
        hooks.onFinished = nullptr;
        models = ReverseModelHooks{};
        return;
    }
    // Reverse-model generation and commit: the scene's transforms, the main viewport's framing
    // and the parsing dialog.
    models.updateAllTransforms = [] {
        if (RenderManager* render = RenderManager::getSingletonPtr(); render && render->sceneManager)
            render->sceneManager->updateSceneGraph();
    };
    models.zoomToBox = [](const VORN::Vector3& centre, const VORN::Vector3& half) {
        RenderManager* render = RenderManager::getSingletonPtr();
        if (render && render->currentPackage && render->currentPackage->camera)
            render->currentPackage->zoomToBox(VORN::Aabb(centre, half));
    };
    models.showParsingDialog = [](bool show) {
        if (GUI_Main* main = GUI_Main::getSingletonPtr(); main && main->parmtabPhase)
            main->parmtabPhase->setVisible(show);
    };
    models.refreshParsingDialog = [] {
        if (GUI_Main* main = GUI_Main::getSingletonPtr(); main && main->parmtabPhase.built() && main->parmtabPhase->isVisible())
            main->parmtabPhase->refresh();
    };
    hooks.setBusy = [system](bool on) {
        if (on) {
            parseTookBusy = !system->busy;
            if (parseTookBusy)
                system->setBusy(true);
            return;
        }
        if (parseTookBusy)
            system->setBusy(false);
        parseTookBusy = false;
    };
    hooks.showProgress = [](float fraction) {
        if (LogBase* log = LogBase::getSingletonPtr())
            log->setProgress(fraction);
    };
    hooks.onFinished = [](ParmTabSearchProssor&) {
        GUI_Main* main = GUI_Main::getSingletonPtr();
        if (!main)
            return;
        if (main->layerSetting)
            main->layerSetting->refresh();
        if (main->parmtabPhase)
            main->parmtabPhase->setVisible(true);
    };
}

}  // namespace

bool GraphicsSystem::initialise()
{
    registerThreadMessageSystem(this);
    purgeImportedResources(importedResourceFolder(startupFolder));
    createProjectServices();
    installIfcBusyHooks(this);
    installDrawingExportHooks(this);
    installDetailParseHooks(this);
    if (!LogBase::getSingletonPtr())
        ownConsole_ = std::make_unique<GUI_Console>();
    if (shell_) {
        if (!buildEngine()) {
            requestQuit();
            return false;
        }
        shell_->createMainWindow();
    }
    setUpCommands();
    // The program with windows is an installation: its hotkey file belongs in its start folder
    // from the first start, where the user looks for it.
    if (shell_)
        if (CommandManager* commands = CommandManager::getSingletonPtr())
            commands->ensureHotkeyFile();
    loadCaptureMask();
    return true;
}

void GraphicsSystem::loadCaptureMask()
{
    captureMaskRead_ = true;
    const std::string text = getGlobalSettingValue("CaputreMask");
    if (text.empty())
        return;
    // A hand-edited or damaged value leaves the mask as it was.
    long long value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || value < INT32_MIN || value > UINT32_MAX)
        return;
    captureMask = static_cast<uint32_t>(value);
    if (!(captureMask & 0x300u) && clearCaptureList)
        clearCaptureList();
}

void GraphicsSystem::storeCaptureMask()
{
    if (captureMaskRead_)
        setGlobalSettingValue("CaputreMask", std::to_string(captureMask));
}

namespace {

// Links the render manager with a freshly built engine: the scene, both material systems, and
// the display-layer datablocks from the default layer colours.
void linkRenderManager(RenderManager& render, VORN::SceneManager* scene, HlmsDR* dr, HlmsLE* le)
{
    render.sceneManager = scene;
    render.hlmsDR = dr;
    render.hlmsLE = le;
    if (dr)
        dr->renderManager = &render;
    if (!scene || !dr || !le)
        return;
    std::array<std::array<float, 3>, 30> colours{};
    for (size_t i = 0; i < colours.size(); ++i)
        colours[i] = {SceneColours[i].r, SceneColours[i].g, SceneColours[i].b};
    render.createLayerDatablocks(colours);
}

}  // namespace

bool GraphicsSystem::buildEngine()
{
    if (!shell_->setUpRendering())
        return false;
    VORN::SceneManager* scene = shell_->sceneManager();
    setModelScene(scene);
    if (RenderManager* render = RenderManager::getSingletonPtr())
        linkRenderManager(*render, scene, shell_->hlmsDR(), shell_->hlmsLE());
    return true;
}

void GraphicsSystem::tearDownEngine()
{
    // Whoever still holds an object or a label batch (an export's floors, a command's preview)
    // keeps nothing of the scene that goes now.
    forgetSceneObjectsOfListedObjects();
    TextBatch::forgetSceneObjectsOfAll();
    // Released nodes die with the scene manager; nothing may hand them out again.
    freeStaticNodes_.clear();
    freeDynamicNodes_.clear();
    clearSceneNodePool();
    setModelScene(nullptr);
    // The layer datablocks and the composite quad die with the engine; the next build makes them
    // again.
    if (RenderManager* render = RenderManager::getSingletonPtr())
        render->releaseEngineObjects();
    shell_->destroyEngine();
}

void GraphicsSystem::updateModel(float seconds)
{
    // Walls regenerated on the workers meanwhile face the camera of this frame.
    VORN::Vector3 camera;
    Wall_prefab3D::viewCameraPosition(camera);
    if (ObjectManager* objects = ObjectManager::getSingletonPtr())
        objects->update(seconds);
    runObjectRefreshPass(seconds);
}

void GraphicsSystem::deinitialise()
{
    installIfcBusyHooks(nullptr);
    installDrawingExportHooks(nullptr);
    // A parse under way stops here: its steps are awaited before the model goes.
    cancelDetailParses();
    installDetailParseHooks(nullptr);
    storeCaptureMask();
    clearProjectState();
    dropDeferred(kDeferredA);
    if (shell_) {
        shell_->destroyMainWindow();
        tearDownEngine();
    }
    freeStaticNodes_.clear();
    freeDynamicNodes_.clear();
    destroyProjectServices();
    ownConsole_.reset();
    purgeImportedResources(importedResourceFolder(startupFolder));
}

void GraphicsSystem::startVerificationCheck()
{
    ObjectManager* objects = ObjectManager::getSingletonPtr();
    if (!objects) {
        // Nothing to check without a model: the next file follows in the next frame.
        pendingAction = kActionVerifyNext;
        pendingFlag = true;
        return;
    }
    objects->logVerification = [this](const std::string& line) { logVerification(line); };
    objects->saveVerifiedCopy = [this](int) { saveVerifiedCopy(); };
    objects->openNextVerificationFile = [this] {
        pendingAction = kActionVerifyNext;
        pendingFlag = true;
    };
    objects->startVerification();
}

void GraphicsSystem::runDeferred(DeferredList list)
{
    // Swapped out first: calls queued while these run go to the next frame.
    std::vector<std::unique_ptr<delyFunc_Base>> taken;
    taken.reserve(4);
    {
        const std::lock_guard<std::mutex> lock(deferredMutex_);
        taken.swap(deferred_[list]);
    }
    for (auto& call : taken)
        call->invoke();
}

void GraphicsSystem::dropDeferred(DeferredList list)
{
    std::vector<std::unique_ptr<delyFunc_Base>> dropped;
    {
        const std::lock_guard<std::mutex> lock(deferredMutex_);
        dropped.swap(deferred_[list]);
    }
    // The calls' captures are destroyed outside the lock: they may queue or hold locks of their own.
}

void GraphicsSystem::update(float seconds)
{
    processPendingProjectAction();
    if (pendingAction == kActionStartVerificationCheck) {
        pendingAction = kActionVerificationCheckStarted;
        startVerificationCheck();
    }
    // A loaded file is checked once the jobs of its reading have finished.
    if (pendingAction == kActionVerifyNext && !pendingFlag && !busy)
        pendingAction = kActionStartVerificationCheck;

    runDeferred(kDeferredA);
    if (shell_) {
        shell_->beginFrame();
        if (busy)
            shell_->pumpOnly();
        else
            shell_->updateInput(seconds);
    }
    // Reading a project, autosave and checks change the model from workers while busy.
    if (!busy)
        updateModel(seconds);
    runDeferred(kDeferredB);
    if (!busy) {
        if (shell_)
            shell_->renderScene(seconds);
        // Objects shown or hidden since the last drawn frame take their visibility first.
        if (isRedrawPending())
            if (ObjectManager* objects = ObjectManager::getSingletonPtr())
                objects->refreshVisibility();
        if (RenderManager* render = RenderManager::getSingletonPtr())
            render->renderFrame();
    }
    if (shell_) {
        shell_->endFrame();
        if (!busy)
            shell_->drawGui();
    }
    runDeferred(kDeferredC);
    if (restartFlag) {
        restartFlag = false;
        if (shell_)
            shell_->changeEventSuspension(-1);
    }
}

void GraphicsSystem::beginBusy()
{
    if (busy)
        return;
    if (shell_)
        shell_->changeEventSuspension(+1);
    busy = true;
}

void GraphicsSystem::setBusy(bool on)
{
    if (on)
        beginBusy();
    else
        endBusy();
}

void GraphicsSystem::endBusy()
{
    if (!busy)
        return;
    if (shell_)
        shell_->changeEventSuspension(-1);
    busy = false;
    if (LogBase* log = LogBase::getSingletonPtr())
        log->setProgress(1.0f);
}

}  // namespace zel
