#include "app/ClashWiring.h"

#include <filesystem>

#include "app/GraphicsSystem.h"
#include "model/CollisionManager3.h"
#include "model/ObjectManager.h"
#include "rebar/ComputeJobManager.h"
#include "rebar/RebarConflictProcessor.h"
#include "render/DynamicRenderable.h"
#include "vorn/core/FileSystemArchive.h"
#include "vorn/core/SceneManager.h"
#include "vorn/gl/GL3PlusRenderSystem.h"
#include "vorn/gl/HlmsCompute.h"
#include "vorn/gl/HlmsManager.h"

namespace zel {

ClashWiring::ClashWiring()
{
    if (!ComputeJobManager::instance())
        ownJobs_ = std::make_unique<ComputeJobManager>();
    if (RebarConflictProcessor::instance())
        return;
    ownProcessor_ = std::make_unique<RebarConflictProcessor>();
    RebarConflictProcessor& p = *ownProcessor_;
    p.computeJobs = ownJobs_.get();
    p.busyHook = [this](bool on) { setBusy(on); };
    p.forceFrame = [this] { forceFrame(); };
    p.refreshMarkers = [] {
        // Only marks the user looks at are rebuilt.
        ObjectManager* objects = ObjectManager::getSingletonPtr();
        if (objects && objects->clashMarkRenderable && objects->clashMarkRenderable->getVisible())
            objects->refreshClashMarks();
    };
}

ClashWiring::~ClashWiring()
{
    engineGoing();
    // The processor goes first: nothing may reach the jobs through it afterwards.
    ownProcessor_.reset();
    ownJobs_.reset();
}

ComputeJobManager* ClashWiring::jobs() const { return ownJobs_ ? ownJobs_.get() : ComputeJobManager::instance(); }

RebarConflictProcessor* ClashWiring::processor() const
{
    return ownProcessor_ ? ownProcessor_.get() : RebarConflictProcessor::instance();
}

void ClashWiring::engineBuilt(VORN::GL3PlusRenderSystem* renderSystem, VORN::SceneManager* scene,
                              const std::string& startFolder)
{
    renderSystem_ = renderSystem;
    scene_ = scene;
    if (ownProcessor_) {
        if (scene)
            ownProcessor_->taskRunner = [scene](VORN::UniformScalableTask& task) {
                scene->executeUserScalableTask(&task, true);
            };
        else
            ownProcessor_->taskRunner = nullptr;
    }
    if (!ownJobs_)
        return;
    ownJobs_->setRenderSystem(renderSystem);
    if (!ownJobs_->computeSupported || !ownJobs_->computeSystem)
        return;
    // Read the same way as the material systems' shader templates: from the start folder's
    // resource tree. An installation without it still checks, on the CPU.
    const std::string folder = (startFolder.empty() ? std::string(".") : startFolder) + "/resource/Hlms/Compute";
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        ownJobs_->computeSupported = false;
        return;
    }
    auto archive = std::make_unique<VORN::FileSystemArchive>(folder);
    try {
        archive->load();
    } catch (const std::exception&) {
        ownJobs_->computeSupported = false;
        return;
    }
    ownJobs_->computeSystem->setDataFolder(archive.get());
    ownJobs_->computeSystem->clearShaderCache();
    // The previous archive may still be named by a compute system of an engine that is gone;
    // it is replaced only now that a new one took over.
    computeFolder_ = std::move(archive);
}

void ClashWiring::engineGoing()
{
    if (ownJobs_) {
        if (ownJobs_->computeSystem)
            ownJobs_->computeSystem->setDataFolder(nullptr);
        ownJobs_->reset();
        ownJobs_->setRenderSystem(nullptr);
    }
    if (ownProcessor_)
        ownProcessor_->taskRunner = nullptr;
    renderSystem_ = nullptr;
    scene_ = nullptr;
}

void ClashWiring::frame()
{
    ComputeJobManager* m = ownJobs_.get();
    if (!m || !m->computeSystem)
        return;
    m->collectFinishedJobs();
    m->runPendingJobs();
}

void ClashWiring::forceFrame()
{
    ComputeJobManager* m = ownJobs_.get();
    if (!m || !m->computeSystem || !renderSystem_)
        return;
    renderSystem_->_beginFrame();
    m->runPendingJobs();
    renderSystem_->_endFrame();
    m->collectFinishedJobs();
}

void ClashWiring::setBusy(bool on)
{
    GraphicsSystem* system = GraphicsSystem::getSingletonPtr();
    CollisionManager3* picking = CollisionManager3::getSingletonPtr();
    if (on) {
        tookGraphicsBusy_ = system && !system->busy;
        if (tookGraphicsBusy_)
            system->beginBusy();
        suspendedPicking_ = picking && picking->enabled.load() != 0;
        if (suspendedPicking_)
            picking->suspend();
        return;
    }
    if (suspendedPicking_ && picking)
        picking->resume();
    suspendedPicking_ = false;
    if (tookGraphicsBusy_ && system)
        system->endBusy();
    tookGraphicsBusy_ = false;
}

}  // namespace zel
