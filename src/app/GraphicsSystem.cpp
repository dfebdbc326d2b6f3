#include "app/GraphicsSystem.h"

#include "app/HeadlessProjectFrontEnd.h"
#include "command/CommandHost.h"
#include "command/CommandManager.h"
#include "foundation/LogBase.h"
#include "foundation/RebarGrades.h"
#include "foundation/RecentProjectList.h"
#include "layout/LayoutManager.h"
#include "model/ObjectManager.h"
#include "model/UndoStack.h"
#include "recognition/StrReferenceGraph.h"
#include "render/RenderManager.h"
#include "wallpart/SubWallSettingManager.h"

namespace zel {

GraphicsSystem::GraphicsSystem(boost::asio::io_context* context)
    : ioContext(context), frontEnd_(std::make_unique<HeadlessProjectFrontEnd>())
{
    initSceneColours();
}

GraphicsSystem::~GraphicsSystem()
{
    clearCommands();
    destroyProjectServices();
    if (ObjectManager* objects = ObjectManager::getSingletonPtr()) {
        // The manager may outlive this system: nothing of it may call back into this one.
        objects->workPhase = nullptr;
        objects->logVerification = nullptr;
        objects->saveVerifiedCopy = nullptr;
        objects->openNextVerificationFile = nullptr;
    }
    ownObjectManager_.reset();
}

void GraphicsSystem::handleMessage(uint32_t word, const void* payload, uint32_t length)
{
    if ((word & kMessageIdMask) == kMessageQuit)
        requestQuit();
}

void GraphicsSystem::createProjectServices()
{
    if (!UndoStack::getSingletonPtr())
        ownUndoStack_ = std::make_unique<UndoStack>();
    if (!RenderManager::getSingletonPtr())
        ownRenderManager_ = std::make_unique<RenderManager>();
    if (!ObjectManager::getSingletonPtr())
        ownObjectManager_ = std::make_unique<ObjectManager>();
    ObjectManager::getSingleton().workPhase = [this] { return workPhase; };
    // The panel overlap check after a load runs each floor's own check.
    if (!ObjectManager::getSingleton().floorOverlapCheck)
        ObjectManager::getSingleton().floorOverlapCheck = &ObjectManager::findPanelOverlaps;
    if (!LayoutManager::getSingletonPtr())
        ownLayoutManager_ = std::make_unique<LayoutManager>();
    if (!SubWallSettingManager::getSingletonPtr())
        ownSubWallSettings_ = std::make_unique<SubWallSettingManager>();
    if (!RecentProjectList::getSingletonPtr()) {
        ownRecentProjects_ = std::make_unique<RecentProjectList>();
        ownRecentProjects_->load();
    }
    createCommandManager();
}

void GraphicsSystem::destroyProjectServices()
{
    destroyCommandManager();
    ownRecentProjects_.reset();
    ownSubWallSettings_.reset();
    ownLayoutManager_.reset();
    ownUndoStack_.reset();
    ownRenderManager_.reset();
}

void GraphicsSystem::setProjectFrontEnd(std::unique_ptr<ProjectFrontEnd> frontEnd)
{
    frontEnd_ = frontEnd ? std::move(frontEnd) : std::make_unique<HeadlessProjectFrontEnd>();
}

}  // namespace zel
