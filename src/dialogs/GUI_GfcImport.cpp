#include "dialogs/GUI_GfcImport.h"

#include <CEGUI/CEGUI.h>

#include <memory>
#include <string>

#include "app/GraphicsSystem.h"
#include "app/ProjectFrontEnd.h"
#include "building/BuildingHelpers.h"
#include "foundation/LogBase.h"
#include "foundation/Utf8Text.h"
#include "gfc/GFC_IO_Import.h"
#include "model/ObjectManager.h"
#include "model/ObjectManagerServices.h"
#include "os/FileDialog.h"
#include "os/MessageBox.h"
#include "ui/DialogScopes.h"
#include "ui/GUI_Main.h"

namespace zel {

namespace {

constexpr const char* kGfcImportTitle = "导入Gfc";
// The recognition phase, in which imported results are shown and refreshed.
constexpr int kGfcImportPhase = 1;

}  // namespace

GUI_GfcImport::GUI_GfcImport()
{
    caption = kGfcImportTitle;
    windowTitle = kGfcImportTitle;
    requestNewProject = [] {
        if (GraphicsSystem* graphics = GraphicsSystem::getSingletonPtr()) {
            graphics->pendingAction = GraphicsSystem::kActionNewProject;
            graphics->pendingFlag = true;
        }
    };
    queueNextFrame = [](std::function<void()> call) {
        if (GraphicsSystem* graphics = GraphicsSystem::getSingletonPtr())
            graphics->queueDeferred(GraphicsSystem::kDeferredA, std::move(call));
        else if (ObjectManager* objects = ObjectManager::getSingletonPtr())
            objects->services().queueDeferred(std::move(call));
    };
    CEGUI::Window* root = loadDialogLayoutRoot(kLayout, "importgfc");
    if (!root)
        return;
    width = uint32_t(root->getPixelSize().d_width);
    height = uint32_t(root->getPixelSize().d_height);
    setRootWindow(root);
    firstButton_ = root->getChild("GfcImport");
    secondaryButton_ = root->getChild("GfcImport_secondery");
    for (CEGUI::Window* button : {firstButton_, secondaryButton_})
        button->subscribeEvent(CEGUI::PushButton::EventClicked,
                               CEGUI::Event::Subscriber(&GUI_GfcImport::onButton, this));
}

GUI_GfcImport::~GUI_GfcImport()
{
    if (CEGUI::Window* root = rootWindow(); root && CEGUI::WindowManager::getSingletonPtr()) {
        detach();
        CEGUI::WindowManager::getSingleton().destroyWindow(root);
        setRootWindow(nullptr);
    }
}

bool GUI_GfcImport::onButton(const CEGUI::EventArgs& args)
{
    const auto& window = static_cast<const CEGUI::WindowEventArgs&>(args).window;
    restoreUpdatingFlag scope(updating);
    if (window == firstButton_)
        runGfcImport(kFirstImport);
    else if (window == secondaryButton_)
        runGfcImport(kSecondaryImport);
    return true;
}

void GUI_GfcImport::runGfcImport(int kind)
{
    ObjectManager* objects = ObjectManager::getSingletonPtr();
    if (!objects)
        return;
    const bool empty = isEmpty(objects->currentBuilding());
    if (empty && kind == kSecondaryImport) {
        os::showMessageBox({kNoModelText, "错误", os::MessageBoxButtons::Ok, os::MessageBoxIcon::Error});
        return;
    }
    if (!empty && kind == kFirstImport &&
        os::showMessageBox({kReplaceQuestion, "提示", os::MessageBoxButtons::YesNo, os::MessageBoxIcon::Information}) !=
            os::MessageBoxAnswer::Yes)
        return;

    os::FileDialogRequest request;
    request.kind = os::FileDialogRequest::Kind::Open;
    request.title = kGfcImportTitle;
    request.filters = {{"Gfc Files(*.gfc)", "*.gfc"}};
    const auto chosen = os::runFileDialog(request);
    if (!chosen || chosen->empty() || chosen->front().empty())
        return;
    if (GUI_Main* main = GUI_Main::getSingletonPtr())
        main->ctrlHeld = false;
    const std::u16string path = fromUtf8(chosen->front());
    // Nothing of the model is given up for a file that gives nothing to import: the dialog stays
    // open for another choice.
    std::string error;
    if (!GFC_IO_Import::canImport(path, &error)) {
        objects->services().print(
            std::string(GFC_IO_Import::kReadFailedText) + (error.empty() ? std::string() : "：" + error), kConsoleError);
        return;
    }
    setVisible(false);
    if (!empty && kind == kFirstImport && requestNewProject)
        requestNewProject();
    if (queueNextFrame)
        queueNextFrame([kind, path] { importFile(kind, path); });
}

void GUI_GfcImport::importFile(int kind, const std::u16string& path)
{
    if (GUI_Main* main = GUI_Main::getSingletonPtr())
        main->setVisible(true);
    if (GraphicsSystem* graphics = GraphicsSystem::getSingletonPtr())
        graphics->frontEnd().hideStartPage();
    ObjectManager* objects = ObjectManager::getSingletonPtr();
    if (!objects)
        return;
    objects->rebuildScene(kGfcImportPhase);
    // The tasks of the run hold the importer; this call's reference ends here.
    auto importer = std::make_shared<GFC_IO_Import>();
    importer->runImport(path, kind == kFirstImport);
}

}  // namespace zel
