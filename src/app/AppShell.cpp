#include "app/AppShell.h"

#include <CEGUI/Exceptions.h>
#include <SDL2/SDL_video.h>

#include <filesystem>

#include "app/AnimationWiring.h"
#include "app/AppWindow.h"
#include "app/CaptureWiring.h"
#include "app/ClashWiring.h"
#include "app/GraphicsSystem.h"
#include "app/OverlayWiring.h"
#include "app/StartupTasks.h"
#include "command/CommandManager.h"
#include "dialogs/GUI_AnimationController.h"
#include "dialogs/GUI_BuildingList.h"
#include "dxf/SketchImageSet.h"
#include "foundation/CurrentUser.h"
#include "foundation/ResourceLocations.h"
#include "foundation/Settings.h"
#include "foundation/StartupFolder.h"
#include "model/ObjectManager.h"
#include "os/MessageBox.h"
#include "os/SystemInfo.h"
#include "render/HlmsDR.h"
#include "render/HlmsLE.h"
#include "render/RenderManager.h"
#include "render/RenderPackage.h"
#include "ui/GUI_Console.h"
#include "ui/GUI_Main.h"
#include "vorn/core/ArchiveManager.h"
#include "vorn/core/ColourValue.h"
#include "vorn/core/Exception.h"
#include "vorn/core/RenderQueue.h"
#include "vorn/core/ResourceGroupManager.h"
#include "vorn/core/Root.h"
#include "vorn/core/SceneManager.h"
#include "vorn/core/Texture.h"
#include "vorn/gl/GL3PlusRenderSystem.h"
#include "vorn/gl/Hlms.h"
#include "vorn/gl/HlmsManager.h"
#include "vorn/gl/SdlGLContext.h"

namespace zel {

namespace fs = std::filesystem;

AppShell::AppShell(AppWindow& window, GUI_Console* console)
    : window_(window), console_(console), overlay_(std::make_unique<OverlayWiring>(window)),
      capture_(std::make_unique<CaptureWiring>(window)),
      animation_(std::make_unique<AnimationWiring>(window, [this] { drawGui(); })),
      clash_(std::make_unique<ClashWiring>())
{
}

AppShell::~AppShell()
{
    destroyMainWindow();
    destroyEngine();
}

bool AppShell::setUpRendering()
{
    failure_.clear();
    try {
        if (buildEngine())
            return true;
    } catch (const VORN::Exception& e) {
        failure_ = e.what();
    } catch (const CEGUI::Exception& e) {
        failure_ = e.what();
    } catch (const std::exception& e) {
        failure_ = e.what();
    }
    destroyEngine();
    os::showMessageBox({"无法初始化 OpenGL 渲染，程序将退出。\n" + failure_, "错误", os::MessageBoxButtons::Ok,
                        os::MessageBoxIcon::Error, window_.mainSdlWindow()});
    return false;
}

bool AppShell::buildEngine()
{
    archives_ = std::make_unique<VORN::ArchiveManager>();
    groups_ = std::make_unique<VORN::ResourceGroupManager>();
    root_ = std::make_unique<VORN::Root>();
    VORN::GL3PlusRenderSystem::registerPlugin();
    root_->loadPlugin("RenderGL");
    if (root_->getAvailableRenderers().empty()) {
        failure_ = "no render system";
        return false;
    }
    auto* renderSystem = dynamic_cast<VORN::GL3PlusRenderSystem*>(root_->getAvailableRenderers().front());
    if (!renderSystem) {
        failure_ = "the render system is not OpenGL";
        return false;
    }
    root_->setRenderSystem(renderSystem);
    renderSystem->setConfigOption("sRGB Gamma Conversion", "No");
    root_->initialise(false, "OGRE Render Window");

    setupResources();
    groups_->initialiseAllResourceGroups();

    window_.createRenderWindow(*root_);
    if (auto* context = dynamic_cast<VORN::SdlGLContext*>(renderSystem->getGLContext()))
        context->makeCurrent(window_.mainSdlWindow());
    window_.initGuiContext();
    window_.resetInputState();
    float clickTime = 0;
    const std::string stored = getSettingValue(currentUserName(), "MultiClickTime");
    if (!stored.empty())
        clickTime = std::strtof(stored.c_str(), nullptr);
    window_.setMultiClickTime(clickTime, false);

    loadResources(*renderSystem);
    const unsigned cores = os::processorCount();
    sceneManager_ = root_->createSceneManager(VORN::ST_GENERIC, cores, cores > 1 ? VORN::INSTANCING_CULLING_THREADED
                                                                                 : VORN::INSTANCING_CULLING_SINGLETHREAD,
                                              "ST_GENERIC");
    // The material systems draw by the batched path only; every group the program uses takes it.
    for (uint8_t id = 0; id <= 24; ++id)
        sceneManager_->getRenderQueue()->setRenderQueueMode(id, VORN::RenderQueue::FAST);
    clash_->engineBuilt(renderSystem, sceneManager_, startupFolder);
    return true;
}

void AppShell::setupResources()
{
    const std::string publicFolder = publicResourceFolder(startupFolder);
    for (const std::string& package : publicResourcePackages(publicFolder))
        groups_->addResourceLocation(package, "Zip", "public_resource_group");
    std::error_code ec;
    const std::string imported = importedResourceFolder(startupFolder);
    if (fs::is_directory(imported, ec))
        groups_->addResourceLocation(imported, "FileSystem", "tmp_res_group");
    groups_->addResourceLocation("./", "FileSystem", "base_exe_directory");
    // A missing folder would raise the engine's exception; an installation without public
    // resources still starts.
    if (fs::is_directory(publicFolder, ec))
        groups_->addResourceLocation(publicFolder, "FileSystem", "public_resource_group");
}

void AppShell::loadResources(VORN::GL3PlusRenderSystem& renderSystem)
{
    // Archives of the public resource folder, zip files despite their names; an installation
    // without them still starts.
    const std::string folder = publicResourceFolder(startupFolder) + "/";
    std::error_code ec;
    for (const char* name : {"Common.dll", "Commons.dll", "DR.dll", "LC.dll", "LE.dll"})
        if (fs::is_regular_file(folder + name, ec))
            archives_->load(folder + name, "Zip");
    if (fs::is_regular_file(folder + "CS.dll", ec))
        groups_->addResourceLocation(folder + "CS.dll", "Zip", "public_resource_group");

    // The two material systems read our shader templates from resource/Hlms; a missing folder
    // raises the engine's exception and the set-up fails with its text.
    VORN::HlmsManager* manager = renderSystem.getHlmsManager();
    manager->setShadowMappingUseBackFaces(false);
    const std::string start = startupFolder.empty() ? std::string(".") : startupFolder;
    VORN::Archive* drFolder = archives_->load(start + "/resource/Hlms/DR", "FileSystem");
    VORN::Archive* leFolder = archives_->load(start + "/resource/Hlms/LE", "FileSystem");
    auto dr = std::make_unique<HlmsDR>(drFolder, nullptr);
    manager->registerHlms(dr.get());
    hlmsDR_ = dr.release();
    auto le = std::make_unique<HlmsLE>(leFolder, nullptr);
    manager->registerHlms(le.get());
    hlmsLE_ = le.release();
    // No shader source is written to disk.
    for (int type = 0; type < VORN::HLMS_MAX; ++type)
        if (VORN::Hlms* hlms = manager->getHlms(static_cast<VORN::HlmsTypes>(type)))
            hlms->setDebugOutputPath(false, false);
}

void AppShell::destroyEngine()
{
    // The floor labels are movables of the scene that goes with the engine; the model makes them
    // again when it next shows them.
    if (ObjectManager* objects = ObjectManager::getSingletonPtr())
        objects->floorLabels.reset();
    // Compute buffers and jobs belong to the render system.
    if (clash_)
        clash_->engineGoing();
    // Nothing may keep drawing with material systems that die with the engine.
    if (RenderManager* render = RenderManager::getSingletonPtr())
        if (render->hlmsDR && render->hlmsDR == hlmsDR_)
            render->releaseEngineObjects();
    window_.releaseGui();
    window_.forgetRenderWindow();
    sceneManager_ = nullptr;
    hlmsDR_ = nullptr;
    hlmsLE_ = nullptr;
    root_.reset();
    groups_.reset();
    archives_.reset();
}

void AppShell::createMainWindow()
{
    main_ = std::make_unique<GUI_Main>(window_.mainRootWindow(), console_);
    main_->setSystemPointerVisible = [this](bool shown) { window_.setSystemPointerVisible(shown); };
    // The probe's one frame: the model's queued updates, then the packages, nothing of the GUI.
    main_->renderProbeFrame = [] {
        if (ObjectManager* objects = ObjectManager::getSingletonPtr()) {
            objects->update(0.0f);
            objects->refreshVisibility();
        }
        if (RenderManager* render = RenderManager::getSingletonPtr()) {
            requestRedraw();
            render->renderFrame();
        }
    };
    wireObjectManager(main_.get());
    // Sketch pictures are drawn at the size of the view the user works in.
    sketchViewportSource = [main = main_.get()](int& width, int& height) {
        RenderPackage* package = main->currentPackage();
        if (!package || !package->targets[0])
            return false;
        width = int(package->targets[0]->getWidth());
        height = int(package->targets[0]->getHeight());
        return true;
    };
    // The assembly animation player: the loop's seek requests, the video file and the export.
    if (GUI_AnimationController* player = main_->animationController.get()) {
        player->player = &animation_->player;
        player->chooseVideoFile = [](std::string& path) {
            GraphicsSystem* graphics = GraphicsSystem::getSingletonPtr();
            return graphics && AnimationWiring::chooseVideoFile(graphics->frontEnd(), path);
        };
        player->exportVideo = [this](const std::string& path, int w, int h, float framesPerSecond) {
            return animation_->exportVideo(path, w, h, framesPerSecond);
        };
    }
    main_->setVisible(true);
    int width = 0, height = 0;
    if (window_.mainSdlWindow())
        SDL_GetWindowSize(window_.mainSdlWindow(), &width, &height);
    main_->windowResized(width, height);
    const auto view = main_->viewportPixelRect();
    overlay_->start(sceneManager_, int(view[2]), int(view[3]));
    capture_->start();
    animation_->start();
    if (firstMainWindow_) {
        firstMainWindow_ = false;
        window_.show();
        if (GraphicsSystem* graphics = GraphicsSystem::getSingletonPtr())
            runStartupTasks(*graphics);
    }
}

void AppShell::destroyMainWindow()
{
    // Animations hold the model's objects and their outline line; they go with the scene.
    if (animation_)
        animation_->stop();
    // The overlay's nodes and movables go while the scene they live in still exists.
    if (overlay_)
        overlay_->stop();
    if (capture_)
        capture_->stop();
    wireObjectManager(nullptr);
    sketchViewportSource = nullptr;
    if (main_)
        main_->setVisible(false);
    main_.reset();
}

void AppShell::wireObjectManager(GUI_Main* main)
{
    ObjectManager* objects = ObjectManager::getSingletonPtr();
    if (!objects)
        return;
    if (!main) {
        objects->switchPhase = nullptr;
        objects->cancelCommands = nullptr;
        objects->refreshBuildingList = nullptr;
        objects->endIsolation = nullptr;
        return;
    }
    objects->switchPhase = [main](int phase) { main->switchPhase(phase); };
    objects->cancelCommands = [] {
        if (CommandManager* commands = CommandManager::getSingletonPtr())
            commands->cancelAllQuietly();
    };
    objects->refreshBuildingList = [main] {
        if (main->buildingList)
            main->buildingList->refresh();
    };
    objects->endIsolation = [main] { main->endIsolation(); };
}

void AppShell::relayoutMainWindow()
{
    if (!main_ || !window_.mainSdlWindow())
        return;
    int width = 0, height = 0;
    SDL_GetWindowSize(window_.mainSdlWindow(), &width, &height);
    main_->windowResized(width, height);
}

void AppShell::drainEvents() { window_.drainEventsForNewProject(); }

void AppShell::changeEventSuspension(int delta) { window_.eventSuspension += delta; }

void AppShell::pumpOnly() { window_.pumpWindowSystem(); }

void AppShell::updateInput(float seconds)
{
    // Messages of other threads first, and the console's lines brought up to date once a frame.
    if (console_)
        console_->drainPending();
    if (main_)
        main_->update(seconds);
    window_.injectTimePulse(seconds);
    window_.countDownResync();
    window_.pumpEvents();
    overlay_->update();
    capture_->update(seconds);
    window_.renderDirtyViews();
}

// Every frame once it is drawn: the animation moves on for the next one.
void AppShell::endFrame()
{
    if (animation_)
        animation_->frame();
    if (clash_)
        clash_->frame();
}

void AppShell::drawGui()
{
    if (!root_ || !window_.mainRenderWindow())
        return;
    // Without a new 3D picture and with the GUI unchanged, the window keeps what it shows.
    RenderManager* render = RenderManager::getSingletonPtr();
    if (!(render && render->sceneRendered) && !window_.mainGuiNeedsDrawing()) {
        window_.cleanDeadWindows();
        return;
    }
    auto* renderSystem = static_cast<VORN::GL3PlusRenderSystem*>(root_->getRenderSystem());
    renderSystem->renderWindowPass(window_.mainRenderWindow(), VORN::ColourValue(0.86f, 0.88f, 0.90f, 1.0f), [&] {
        window_.drawMainGui();
        renderSystem->_invalidateStateCache();
    });
    if (render)
        render->sceneRendered = false;
}

void AppShell::redrawNow()
{
    window_.renderDirtyViews();
    drawGui();
}

bool AppShell::mainWindowVisible() { return window_.isShown(); }

}  // namespace zel
