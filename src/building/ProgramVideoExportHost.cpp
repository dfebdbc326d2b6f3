#include "building/ProgramVideoExportHost.h"

#include <SDL.h>

#include <vector>

#include "model/ObjectManager.h"
#include "model/ObjectRefresh.h"
#include "render/RenderManager.h"
#include "render/RenderPackage.h"
#include "runtime/MessageQueueSystem.h"
#include "vorn/core/RenderSystem.h"
#include "vorn/core/Root.h"
#include "vorn/core/SceneManager.h"

namespace zel {

RenderPackage* ProgramVideoExportHost::package()
{
    auto* rm = RenderManager::getSingletonPtr();
    return rm && !rm->packages.empty() ? rm->packages.front() : nullptr;
}

VORN::SceneManager* ProgramVideoExportHost::sceneManager()
{
    auto* rm = RenderManager::getSingletonPtr();
    return rm ? rm->sceneManager : nullptr;
}

bool ProgramVideoExportHost::takeCancelEvents()
{
    if (!SDL_WasInit(SDL_INIT_EVENTS))
        return false;
    bool cancel = false;
    std::vector<SDL_Event> putBack;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
        case SDL_KEYDOWN:
            if (event.key.keysym.scancode == SDL_SCANCODE_ESCAPE)
                cancel = true;
            break;
        case SDL_QUIT:
            cancel = true;
            putBack.push_back(event);
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                cancel = true;
                putBack.push_back(event);
            }
            break;
        default: break;
        }
    }
    for (SDL_Event& e : putBack)
        SDL_PushEvent(&e);
    return cancel;
}

bool ProgramVideoExportHost::pumpEventsForExport()
{
    if (messages_)
        messages_->processIncoming();
    return takeCancelEvents();
}

void ProgramVideoExportHost::renderFrame(float dt)
{
    VORN::RenderSystem* rs = VORN::Root::getSingletonPtr() ? VORN::Root::getSingleton().getRenderSystem() : nullptr;
    if (rs)
        rs->_beginFrame();
    if (ObjectManager* objects = ObjectManager::getSingletonPtr())
        objects->update(dt);
    runObjectRefreshPass(dt);
    // Every video frame is drawn, whether or not anything asked for it.
    requestRedraw();
    if (VORN::SceneManager* scene = sceneManager())
        scene->updateSceneGraph();
    if (auto* rm = RenderManager::getSingletonPtr())
        rm->renderFrame();
    if (rs)
        rs->_endFrame();
}

void ProgramVideoExportHost::flushOutgoing()
{
    if (messages_)
        messages_->flushOutgoing();
}

}  // namespace zel
