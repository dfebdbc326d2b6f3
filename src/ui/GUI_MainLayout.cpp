// The main window's work phases and layout: the phase switch with its panel table, the places of
// the four work areas and the view area, the graphics compatibility probe, the auto-save policy,
// the project-file thumbnailer scripts and the type flags of the selection.
#include <CEGUI/CEGUI.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/GraphicsSystem.h"
#include "dialogs/GUI_AppointReference.h"
#include "dialogs/GUI_BuildingList.h"
#include "dialogs/GUI_Conflict.h"
#include "dialogs/GUI_CustomBuildInManager.h"
#include "dialogs/GUI_LayerSetting.h"
#include "dialogs/GUI_LayoutManager.h"
#include "dialogs/GUI_ModelSetting.h"
#include "dialogs/GUI_ProjectFile.h"
#include "dialogs/GUI_SetPrefab.h"
#include "foundation/CurrentUser.h"
#include "foundation/LogBase.h"
#include "foundation/Settings.h"
#include "foundation/StartupFolder.h"
#include "model/BaseObject.h"
#include "model/CollisionManager3.h"
#include "model/ControlPoint2D.h"
#include "model/ObjectManager.h"
#include "os/Process.h"
#include "render/RenderManager.h"
#include "ui/GUI_Main.h"
#include "ui/GUI_SelectionProperty.h"
#include "ui/SideBarManager.h"
#include "ui/ToolBar_Function.h"
#include "vorn/core/Camera.h"
#include "vorn/core/PixelBox.h"
#include "vorn/core/RenderTexture.h"

namespace zel {

namespace {

void placeArea(CEGUI::Window* window, float x, float y, float w, float h)
{
    if (!window)
        return;
    window->setPosition(CEGUI::UVector2(CEGUI::UDim(0, x), CEGUI::UDim(0, y)));
    window->setSize(CEGUI::USize(CEGUI::UDim(0, std::max(w, 0.0f)), CEGUI::UDim(0, std::max(h, 0.0f))));
}

int workPhaseNow()
{
    const GraphicsSystem* system = GraphicsSystem::getSingletonPtr();
    return system ? system->workPhase : 0;
}

}  // namespace

// ---- layout ----------------------------------------------------------------------------------------

std::array<float, 2> GUI_Main::parentPixelSize() const
{
    const CEGUI::Window* root = rootWindow();
    if (root && root->getParent()) {
        const CEGUI::Sizef size = root->getParent()->getPixelSize();
        return {size.d_width, size.d_height};
    }
    if (root) {
        const CEGUI::Sizef size = root->getGUIContext().getSurfaceSize();
        return {size.d_width, size.d_height};
    }
    return {0, 0};
}

void GUI_Main::layoutAreas()
{
    const auto [W, H] = parentPixelSize();
    const int phase = workPhaseNow();
    const float T = areaUp ? areaUp->getPixelSize().d_height : 0.0f;
    const float h = phase == 2 ? 150.0f : 250.0f;
    placeArea(areaUp, 0, 0, W, T);
    placeArea(areaDown, 0, 0, W - 250 + 1, 80);
    placeArea(areaLeft, 0, T, h, H - T - 80 + 1);
    placeArea(areaRight, 0, T, 250, H - T);
    if (phase == 0)
        placeArea(viewArea[0], 0, T, W - 250, H - T - 80);
    else
        placeArea(viewArea[0], h, T, W - 250 - h, H - T - 80);
}

// ---- phases ----------------------------------------------------------------------------------------

void GUI_Main::switchPhase(int phase)
{
    leaveInteraction();
    if (CollisionManager3* collisions = CollisionManager3::getSingletonPtr(); collisions && collisions->captureMarker)
        collisions->captureMarker->flags &= ~ControlPointItem::kVisible;
    requestRedraw();
    if (GUI_CustomBuildInManager* library = customBuildInManager.built())
        library->setVisible(false);

    // Columns: BuildingList, SetPrefab, Conflict, SelectionProperty, LayerSetting, ModelSetting,
    // LayoutManager, AppointReference.
    struct Row {
        bool setPhase, left;
        bool panels[8];
    };
    static constexpr Row kTable[6] = {
        {true, false, {false, false, false, false, true, false, false, false}},
        {true, true, {false, true, true, true, false, true, false, false}},
        {true, true, {true, false, false, true, false, false, false, false}},
        {false, true, {false, false, false, false, false, false, true, false}},
        {true, true, {true, false, false, true, false, false, false, false}},
        {true, true, {false, false, false, false, false, false, false, true}},
    };
    if (phase >= 0 && phase <= 5) {
        const Row& row = kTable[phase];
        if (row.setPhase)
            if (GraphicsSystem* system = GraphicsSystem::getSingletonPtr())
                system->setWorkPhase(phase);
        for (CEGUI::Window* area : {areaUp, areaDown, areaRight})
            if (area)
                area->setVisible(true);
        if (areaLeft)
            areaLeft->setVisible(row.left);
        GUI_Base* panels[8] = {buildingList.get(),      setPrefab.get(),    conflict.get(),
                               selectionProperty.get(), layerSetting.get(), modelSetting.get(),
                               layoutManager.get(),     appointReference.get()};
        for (size_t i = 0; i < 8; ++i)
            if (panels[i])
                panels[i]->setVisible(row.panels[i]);
        if (projectFile) {
            // Cards for the recent list of this moment at the next showing; the page itself shows
            // only while the current building holds no floor.
            if (phase == 0) {
                projectFile->setCardsBuilt(false);
                projectFile->leftForAProject = false;
            }
            projectFile->setVisible(phase == 0);
        }
    }
    if (mainMenu)
        mainMenu->applyPhase(phase);
    layoutWindow(0, 0);
}

// ---- compatibility probe -----------------------------------------------------------------------

int GUI_Main::countCentreRedPixels(const uint8_t* rgba, int width, int height, size_t rowBytes)
{
    int count = 0;
    for (int row = height / 2 - 3; row <= height / 2 + 2; ++row)
        for (int column = width / 2 - 3; column <= width / 2 + 2; ++column) {
            if (row < 0 || row >= height || column < 0 || column >= width)
                continue;
            const uint8_t* p = rgba + size_t(row) * rowBytes + size_t(column) * 4;
            if (p[0] == 255 && p[1] == 0 && p[2] == 0)
                ++count;
        }
    return count;
}

void GUI_Main::probeGraphicsCompatibility()
{
    probePending = false;
    RenderPackage* package = currentPackage();
    if (probeDone || !package || !package->targets[0] || !package->camera)
        return;
    probeDone = true;
    BaseObject::setUseLowShaderForRebar(false);
    std::shared_ptr<ControlPointItem> glyph;
    if (ObjectManager* objects = ObjectManager::getSingletonPtr()) {
        glyph = objects->acquireMarkerItem(6);
        if (glyph) {
            glyph->shape = 11;
            glyph->size = 2;
            glyph->colour = {1.0f, 0.0f, 0.0f};
            glyph->position = package->camera->getPosition() + package->camera->getDirection() * 10.0f;
            glyph->flags |= ControlPointItem::kVisible;
            if (glyph->owner) {
                glyph->owner->dirtyFlags[2] = 1;
                for (const auto& [key, set] : objects->markerPools)
                    if (set.get() == glyph->owner)
                        objects->queueObjectUpdate(set);
            }
        }
    }
    requestRedraw();
    if (renderProbeFrame)
        renderProbeFrame();

    int count = 0;
    const VORN::TexturePtr& texture = package->targets[0];
    if (package->mainTarget) {
        const int width = int(texture->getWidth()), height = int(texture->getHeight());
        std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
        VORN::PixelBox box(uint32_t(width), uint32_t(height), 1, VORN::PF_BYTE_RGBA, pixels.data());
        package->mainTarget->copyContentsToMemory(box);
        count = countCentreRedPixels(pixels.data(), width, height, size_t(width) * 4);
    }
    compatibilityMode = count < 4;
    BaseObject::setUseLowShaderForRebar(compatibilityMode);
    noticeShown_ = compatibilityMode;
    if (compatibilityNotice)
        compatibilityNotice->setVisible(compatibilityMode);
    if (glyph && (glyph->flags & ControlPointItem::kVisible)) {
        glyph->flags &= ~ControlPointItem::kVisible;
        if (glyph->owner)
            glyph->owner->dirtyFlags[2] = 1;
        requestRedraw();
    }
}

// ---- settings services -----------------------------------------------------------------------------

void GUI_Main::loadAutoSavePolicy()
{
    std::string value = getSettingValue(currentUserName(), "AlwaysAutoSave");
    if (value.empty())
        value = getGlobalSettingValue("AlwaysAutoSave");
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t at = value.find("<>", start);
        parts.push_back(value.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos)
            break;
        start = at + 2;
    }
    if (parts.size() < 3)
        return;
    alwaysAutoSave = parts[0] == "1";
    autoSaveInterval = std::strtof(parts[1].c_str(), nullptr);
    autoSaveThreshold = int(std::strtol(parts[2].c_str(), nullptr, 10));
}

bool GUI_Main::isThumbnailPromptEnabled() const
{
    return getSettingValue(currentUserName(), "ProjectThumbnail") != "0";
}

void GUI_Main::disableThumbnailPrompt() { setSettingValue(currentUserName(), "ProjectThumbnail", "0"); }

namespace {

// Runs one of the thumbnailer scripts of the start folder for the current user (no elevation):
// by absolute path through /bin/sh with an argument vector, the helper program as argument.
bool runThumbnailScript(const char* script)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(startupFolder.empty() ? fs::current_path().string() : startupFolder) /
                            "resource" / "reg_kvtx";
    const fs::path path = fs::absolute(folder / script);
    const std::string helper = os::executableFolder() + "/kvta_thumbnailer";
    std::error_code ec;
    std::string output;
    int status = -1;
    if (fs::is_regular_file(path, ec))
        status = os::runProgramCapture("/bin/sh", {path.string(), helper}, &output);
    if (status == 0)
        return true;
    consolePrint(std::string("缩略图程序注册失败：") + path.string() +
                     (status < 0 ? std::string("（无法运行）") : "（退出码 " + std::to_string(status) + "）"),
                 kConsoleError);
    return false;
}

}  // namespace

bool GUI_Main::registerThumbnailHandler() { return runThumbnailScript("reg_kvtx.sh"); }

bool GUI_Main::unregisterThumbnailHandler() { return runThumbnailScript("unreg_kvtx.sh"); }

std::vector<int> GUI_Main::selectedTypeFlags() const
{
    std::vector<int> flags;
    for (const auto& object : selection.objects) {
        if (!object)
            continue;
        const int flag = int(object->getTypeFlag());
        if (std::find(flags.begin(), flags.end(), flag) == flags.end())
            flags.push_back(flag);
    }
    return flags;
}

}  // namespace zel
