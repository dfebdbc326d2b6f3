/*
 * Brings the main window up and then runs the once-per-start checks around it. The thumbnailer
 * check and the update notice work directly on the window, while the formula download is handed to
 * the thread pool and finishes later through a completion callback. Without a main window none of
 * it runs.
 */
#include "app/StartupTasks.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "app/GraphicsSystem.h"
#include "dialogs/GUI_Export.h"
#include "dialogs/GUI_UpdateInfo.h"
#include "foundation/EngineNames.h"
#include "foundation/LogBase.h"
#include "model/ObjectManager.h"
#include "online/CloudFormulas.h"
#include "online/UpdateInformation.h"
#include "os/MessageBox.h"
#include "os/Process.h"
#include "reverse/FormulaStore.h"
#include "runtime/ThreadPool.h"
#include "ui/GUI_Main.h"

namespace zel {

namespace fs = std::filesystem;

std::string userDataHome()
{
    const char* data = std::getenv("XDG_DATA_HOME");
    // Only an absolute path is accepted: a relative value such as "share" falls through to HOME,
    // as an unset one does.
    if (data && *data == '/')
        return data;
    const char* home = std::getenv("HOME");
    if (home && *home == '/')
        return std::string(home) + "/.local/share";
    return {};
}

bool thumbnailHandlerRegistered(const std::string& dataHome)
{
    // The error_code overload turns a file system error into false instead of an exception.
    std::error_code ec;
    return !dataHome.empty() && fs::is_regular_file(fs::path(dataHome) / "mime" / "packages" / "kvta-kvtx.xml", ec);
}

bool thumbnailHandlerCurrent(const std::string& dataHome, const std::string& helperPath)
{
    if (dataHome.empty())
        return false;
    std::error_code ec;
    if (!fs::is_regular_file(fs::path(dataHome) / "mime" / "packages" / "kvta-kvtx.xml", ec))
        return false;
    // If the entry cannot be opened, getline fails at once and the result is false.
    std::ifstream entry(fs::path(dataHome) / "thumbnailers" / "kvta-kvtx.thumbnailer");
    std::string line;
    while (std::getline(entry, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // The whole line must match: for helper /opt/a/h, "TryExec=/opt/a/h" counts, but a
        // trailing space or a different folder does not. A program started from another folder
        // therefore sees the entry as outdated.
        if (line == "TryExec=" + helperPath)
            return true;
    }
    return false;
}

namespace {

void checkThumbnailHandler(GUI_Main& main)
{
    const char* desktop = std::getenv("XDG_CURRENT_DESKTOP");
    if (!desktop || !*desktop || !main.isThumbnailPromptEnabled())
        return;
    if (thumbnailHandlerCurrent(userDataHome(), os::executableFolder() + "/kvta_thumbnailer"))
        return;
    const os::MessageBoxAnswer answer = os::showMessageBox(
        {"检测到缩略图需要更新，是否更新？", "提示", os::MessageBoxButtons::YesNo, os::MessageBoxIcon::Question});
    if (answer == os::MessageBoxAnswer::Yes) {
        // The old registration is removed first, so the new one does not build on an entry for
        // another helper path.
        main.unregisterThumbnailHandler();
        main.registerThumbnailHandler();
    } else {
        // Declining switches off the prompt that is tested at the top; the console hint tells the
        // user how to register by hand.
        main.disableThumbnailPrompt();
        consolePrint("已取消注册项目文件缩略图，如需重新注册，可单击 工具栏->注册缩略图 按钮实现注册", kConsoleHint,
                     kConsoleBlack);
    }
}

// Downloads the formula stores on a worker; the blocks are loaded on the application thread.
void startFormulaDownload(GraphicsSystem& graphics)
{
    ThreadPool* pool = ThreadPool::getSingletonPtr();
    if (!pool || !graphics.ioContext || connectionAddress.empty())
        return;
    // Shared by both callbacks: the worker fills the vector and the completion reads it, so it has
    // to outlive this function.
    auto blocks = std::make_shared<std::vector<FormulaBlock>>();
    boost::asio::io_context* context = graphics.ioContext;
    // Copied so that the worker does not read the global strings. The io_context is passed as a
    // bare pointer and must stay alive until the task ends.
    const std::string host = connectionAddress, port = connectionPort;
    pool->submitTaskNoPercent(
        [context, host, port, blocks](ThreadTaskBase*) {
            *blocks = downloadCloudFormulas(*context, host, port);
            return 0;
        },
        [blocks](ThreadTaskBase*, int, int) {
            // An empty download result simply loads nothing.
            for (const auto& [store, block] : *blocks)
                loadStoreBlob(block, store);
        });
}

}  // namespace

void runStartupTasks(GraphicsSystem& graphics)
{
    GUI_Main* main = GUI_Main::getSingletonPtr();
    if (!main)
        return;
    main->setVisible(true);
    if (ObjectManager* objects = ObjectManager::getSingletonPtr())
        objects->rebuildScene(0);
    checkThumbnailHandler(*main);
    // The dialog pointer is tested first, so the notice is not checked when there is no dialog to
    // show it.
    if (main->updateInfo && checkUpdateNotice(updateInformation()))
        main->updateInfo->setVisible(true);
    startFormulaDownload(graphics);
    if (main->exportDialog)
        main->exportDialog->loadExportParameters();
}

}  // namespace zel
