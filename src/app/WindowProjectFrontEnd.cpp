#include "app/WindowProjectFrontEnd.h"

#include "app/AppWindow.h"
#include "dialogs/GUI_LayerSetting.h"
#include "dialogs/GUI_ProjectFile.h"
#include "foundation/LogBase.h"
#include "foundation/FileDialogs.h"
#include "os/MessageBox.h"
#include "dialogs/GUI_Export.h"
#include "ui/GUI_Main.h"
#include "app/ProjectPreview.h"
#include "render/RenderPackage.h"
#include "vorn/core/PixelBox.h"
#include "vorn/core/RenderTexture.h"
#include "vorn/core/Texture.h"

namespace zel {

bool WindowProjectFrontEnd::showFileDialog(const std::string& filter, std::string& outPath, bool save,
                                           const char* startFolder, const FileDialogWords& words)
{
    return zel::showFileDialog(filter, outPath, save, startFolder, words);
}

bool WindowProjectFrontEnd::browseForProjectFolder(std::string& outFolder, const std::string& title)
{
    return zel::browseForProjectFolder(outFolder, title);
}

void WindowProjectFrontEnd::showMessageBox(const std::string& text, const std::string& caption, MessageIcon icon)
{
    os::showMessageBox({text, caption, os::MessageBoxButtons::Ok,
                        icon == MessageIcon::Error ? os::MessageBoxIcon::Error : os::MessageBoxIcon::Information,
                        window_.mainSdlWindow()});
    window_.resyncMouse();
}

void WindowProjectFrontEnd::setWindowTitle(const std::string& title) { window_.setTitle(title); }

void WindowProjectFrontEnd::hideStartPage()
{
    // Saves call this too: a page already hidden is left alone.
    GUI_Main* main = GUI_Main::getSingletonPtr();
    if (!main || !main->projectFile)
        return;
    main->projectFile->leftForAProject = true;
    if (main->projectFile->visible)
        main->projectFile->setVisible(false);
}

void WindowProjectFrontEnd::showLayerSettingPanel()
{
    GUI_Main* main = GUI_Main::getSingletonPtr();
    if (!main || !main->layerSetting)
        return;
    // The main window was built anew for the project: it takes the panels and the menu states
    // of phase 0 as 新建 gave them to the old one, the layer setting panel among them.
    main->switchPhase(0);
    main->layerSetting->setVisible(true);
    consolePrint(kNewProjectHint, kConsoleHint, kConsoleBlack);
}

std::optional<std::string> WindowProjectFrontEnd::exportOptionsJson()
{
    GUI_Main* main = GUI_Main::getSingletonPtr();
    if (!main || !main->exportDialog || !main->exportDialog->rootWindow())
        return std::nullopt;
    return main->exportDialog->optionsText();
}

bool WindowProjectFrontEnd::captureViewportPicture(ViewportPicture& out)
{
    GUI_Main* main = GUI_Main::getSingletonPtr();
    RenderPackage* package = main ? main->currentPackage() : nullptr;
    if (!package || !package->mainTarget || !package->targets[0])
        return false;
    const VORN::TexturePtr& texture = package->targets[0];
    const int width = int(texture->getWidth()), height = int(texture->getHeight());
    if (width <= 0 || height <= 0)
        return false;
    out.width = width;
    out.height = height;
    out.pixels.assign(size_t(width) * size_t(height) * 4, 0);
    // Blue, green, red, alpha in memory, top row first, as the preview takes them.
    VORN::PixelBox box(uint32_t(width), uint32_t(height), 1, VORN::PF_BYTE_BGRA, out.pixels.data());
    package->mainTarget->copyContentsToMemory(box);
    return true;
}

}  // namespace zel
