// The object manager's view services: which floors are shown after a scene change, the visibility
// refresh of the frame, and the link to the project's page on the web viewer.
#include <cctype>
#include <charconv>

#include "building/MainWindowHooks.h"
#include "floor/FloorLayer.h"
#include "foundation/Settings.h"
#include "model/BaseObject.h"
#include "model/ObjectManager.h"
#include "render/RenderManager.h"
#include "render/RenderPackage.h"
#include "vorn/core/Camera.h"
#include "vorn/core/SceneManager.h"

namespace zel {

namespace {

std::string lowerHex(uint64_t value)
{
    char text[17];
    const auto result = std::to_chars(text, text + sizeof text, value, 16);
    return std::string(text, result.ptr);
}

// A host name with an optional port: letters, digits, '.', '-' and one ':' before digits. The
// setting is typed by hand; anything else (a path, a query, blanks, a scheme) gives no link.
bool isValidHost(const std::string& host)
{
    if (host.empty() || host.size() > 253 || host.front() == '.' || host.front() == '-')
        return false;
    const size_t colon = host.find(':');
    const std::string name = host.substr(0, colon);
    if (name.empty())
        return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-')
            return false;
    if (colon != std::string::npos) {
        const std::string port = host.substr(colon + 1);
        if (port.empty() || port.size() > 5)
            return false;
        for (char c : port)
            if (!std::isdigit(static_cast<unsigned char>(c)))
                return false;
    }
    return true;
}

}  // namespace

void ObjectManager::refreshObjects(int floorIndex)
{
    if (cancelCommands)
        cancelCommands();
    const int phase = workPhase ? workPhase() : 0;
    const bool showDuplicates = phase == 2 && !(viewFlags & 0x4) && floorIndex == -1;
    // In the model phases every floor lies at the origin while it is shown alone; shown all
    // together, each stands at its own height, so that the storeys stack as in the building.
    const bool stackFloors = (phase == 2 || phase == 4) && floorIndex == -1;
    for (const auto& b : buildings) {
        const bool main = MainWindowHooks::clearSelection && MainWindowHooks::clearSelection();
        // The main window's isolation ends with the scene state it referred to.
        if (endIsolation)
            endIsolation();
        else if (main)
            MainWindowHooks::endIsolation();
        for (size_t i = 0; i < b->floors.size(); ++i) {
            BaseObject* floor = b->floors[i].get();
            if (!floor)
                continue;
            floor->setVisible(floorIndex < 0 || int(i) == floorIndex);
            floor->setMarkedAndRefresh(floorIndex == -1);
            if (auto* layer = dynamic_cast<FloorLayer*>(floor)) {
                layer->showDuplicateLayers(showDuplicates);
                if (phase == 2 || phase == 4) {
                    const VORN::Vector3 at = layer->getPosition();
                    layer->setPositionPlain(VORN::Vector3(at.x, stackFloors ? layer->topElevation() : 0.0f, at.z));
                }
            }
        }
    }
    if (refreshFloorLabels)
        refreshFloorLabels();
    RenderManager* render = RenderManager::getSingletonPtr();
    if (render && render->sceneManager) {
        render->sceneManager->updateSceneGraph();
        render->sceneManager->updateSceneGraph();
    }
    // Frame what is shown now; with nothing shown the package falls back to its default view.
    if (render && render->currentPackage && render->currentPackage->camera) {
        VORN::Aabb box = VORN::Aabb::BOX_NULL;
        for (const auto& b : buildings)
            for (const auto& floor : b->floors)
                if (floor && floor->isDisplayed() && !floor->isRemoved())
                    box.merge(floor->getWorldBounds(true, 0xFFFFFFFFu));
        render->currentPackage->zoomToBox(box);
    }
    if (refreshBuildingList)
        refreshBuildingList();
    requestRedraw();
}

void ObjectManager::refreshVisibility()
{
    if (busy)
        return;
    applyDetailFlags();
}

void ObjectManager::applySavedView(int32_t version)
{
    refreshObjects(savedView.shownFloor);
    RenderManager* render = RenderManager::getSingletonPtr();
    if (!render || render->packages.empty() || !render->packages.front()->camera)
        return;
    RenderPackage& package = *render->packages.front();
    VORN::Camera& camera = *package.camera;
    const SavedView& v = savedView;
    camera.setPosition(VORN::Vector3(v.position[0], v.position[1], v.position[2]));
    camera.setOrientation(VORN::Quaternion(v.orientation[0], v.orientation[1], v.orientation[2], v.orientation[3]));
    camera.setOrthoWindow(v.orthoWidth, v.orthoHeight);
    camera.setNearClipDistance(v.nearClip);
    camera.setFarClipDistance(v.farClip);
    if (version >= 269) {
        package.focusPoint = VORN::Vector3(v.orbitCentre[0], v.orbitCentre[1], v.orbitCentre[2]);
        package.distance = v.orbitDistance;
    }
    requestRedraw();
}

std::string ObjectManager::webViewLink()
{
    if (projectId == 0 || !(projectId & 0x8))
        return {};
    const std::string host = getGlobalSettingValue(kWebViewerHostSetting);
    if (!isValidHost(host))
        return {};
    const uint64_t id = getProjectId();
    return "https://" + host + "/index.html?pid=" + lowerHex(id >> 44) + "/" + lowerHex(id);
}

}  // namespace zel
