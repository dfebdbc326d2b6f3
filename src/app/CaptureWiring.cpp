#include "app/CaptureWiring.h"

#include <SDL2/SDL_events.h>
#include <SDL2/SDL_video.h>

#include <algorithm>
#include <charconv>

#include "app/GraphicsSystem.h"
#include "foundation/LogBase.h"
#include "model/CollisionManager3.h"
#include "render/RenderManager.h"
#include "render/RenderPackage.h"
#include "ui/GUI_Main.h"
#include "vorn/core/Camera.h"
#include "vorn/core/Ray.h"

namespace zel {

namespace {

std::string number(float v)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, result.ptr);
}

std::string hex(int32_t v)
{
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<uint32_t>(v), 16);
    return "0x" + std::string(buffer, result.ptr);
}

// The package of the main window's current viewport, else the first package.
RenderPackage* mainViewPackage()
{
    if (GUI_Main* main = GUI_Main::getSingletonPtr())
        if (RenderPackage* package = main->currentPackage(); package && package->camera)
            return package;
    RenderManager* render = RenderManager::getSingletonPtr();
    if (!render || render->packages.empty() || !render->packages.front()->camera)
        return nullptr;
    return render->packages.front();
}

}  // namespace

CaptureWiring::CaptureWiring(AppWindow& window) : window_(window)
{
    if (!CollisionManager3::getSingletonPtr())
        manager_ = std::make_unique<CollisionManager3>();
    window_.mainMouseListeners.push_back(this);
}

CaptureWiring::~CaptureWiring()
{
    std::erase(window_.mainMouseListeners, static_cast<MouseListener*>(this));
    stop();
}

void CaptureWiring::stop()
{
    // Markers live in the object manager's pools, which may be gone already: only forgotten.
    if (CollisionManager3* m = CollisionManager3::getSingletonPtr()) {
        m->tearDownScene();
        m->historyMarkers.clear();
        m->basePoint.reset();
        clearCaptureList(m->captureHistory);
        m->dwellPending = false;
        m->resume();
    }
}

void CaptureWiring::start()
{
    GraphicsSystem* system = GraphicsSystem::getSingletonPtr();
    if (!system)
        return;
    system->clearCaptureList = [] {
        if (CollisionManager3* m = CollisionManager3::getSingletonPtr()) {
            clearCaptureList(m->captureHistory);
            m->dwellPending = false;
            m->updateCaptureMarkers();
        }
    };
}

void CaptureWiring::update(float seconds)
{
    if (GraphicsSystem* system = GraphicsSystem::getSingletonPtr()) {
        // A switch turned off takes the tracking points with it.
        if ((captureMask & 0x300u) && !(system->captureMask & 0x300u) && system->clearCaptureList)
            system->clearCaptureList();
        captureMask = system->captureMask;
    }
    CollisionManager3* m = CollisionManager3::getSingletonPtr();
    RenderPackage* package = mainViewPackage();
    if (!m || !package)
        return;
    m->update({package->camera, package->visibilityMask}, seconds);
}

bool CaptureWiring::rayAt(int x, int y, VORN::Ray& ray, float& tolerance) const
{
    // The view lies inside the main window: its image gives the ray and the tolerance.
    if (GUI_Main* main = GUI_Main::getSingletonPtr(); main && main->currentPackage()) {
        tolerance = main->pickTolerance();
        return main->buildPickRay(x, y, ray);
    }
    RenderPackage* package = mainViewPackage();
    int width = 0, height = 0;
    if (window_.mainSdlWindow())
        SDL_GetWindowSize(window_.mainSdlWindow(), &width, &height);
    if (!package || width <= 0 || height <= 0)
        return false;
    ray = package->camera->getCameraToViewportRay(float(x) / float(width), float(y) / float(height));
    tolerance = package->camera->getOrthoWindowHeight() * 5.0f / float(height);
    return true;
}

bool CaptureWiring::captureAt(int x, int y, VORN::Vector3& point)
{
    CollisionManager3* m = CollisionManager3::getSingletonPtr();
    VORN::Ray ray;
    float tolerance = 0;
    if (!m || !rayAt(x, y, ray, tolerance))
        return false;
    const bool captured = m->capturePoint(ray, tolerance, point);
    const auto& r = m->currentCapture;
    lastLogLine = "capture kind=" + hex(r.kind) + " point=(" + number(r.point.x) + ", " + number(r.point.y) + ", " +
                  number(r.point.z) + ")";
    consolePrint(lastLogLine, kConsoleDebug);
    requestRedraw();
    return captured;
}

}  // namespace zel
