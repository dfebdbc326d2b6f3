#include "app/Application.h"

#include <boost/asio/io_context.hpp>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <memory>
#include <stdexcept>
#include <thread>

#include "app/AppShell.h"
#include "app/AppWindow.h"
#include "app/CloseRequest.h"
#include "app/FrameLoop.h"
#include "app/GraphicsSystem.h"
#include "app/ObjectMakers.h"
#include "app/ShortcutRouting.h"
#include "app/UpdateHandOff.h"
#include "app/WindowProjectFrontEnd.h"
#include "foundation/CurrentUser.h"
#include "foundation/EngineNames.h"
#include "foundation/FileDialogs.h"
#include "foundation/Settings.h"
#include "foundation/StartupFolder.h"
#include "model/UndoStack.h"
#include "online/HttpJsonClient.h"
#include "online/NetworkSystem_client.h"
#include "os/CrashHandler.h"
#include "os/InstanceLock.h"
#include "os/MessageBox.h"
#include "os/Process.h"
#include "os/SystemInfo.h"
#include "runtime/MemoryPool.h"
#include "runtime/MessageQueueSystem.h"
#include "runtime/ThreadPool.h"
#include "ui/GUI_Console.h"
#include "ui/GUI_Main.h"
#include "vorn/core/Barrier.h"

namespace zel {

namespace {

constexpr const char* kSecondInstanceText = "另一个本程序正在运行或者未正常退出，请在任务管理器里先结束上一个任务！";

// The work of one frame of the application thread.
class ApplicationFrame : public FrameWork {
public:
    ApplicationFrame(GraphicsSystem& graphics, AppShell& shell) : graphics_(graphics), shell_(shell) {}
    bool quitRequested() override { return quitFlag.load() != 0; }
    void runFrame(float seconds) override
    {
        graphics_.processIncoming();
        graphics_.update(seconds);
        VORN::LightweightMutex& lock = graphics_.lock();
        lock.lock();
        graphics_.flushOutgoing();
        lock.unlock();
    }
    bool mainWindowVisible() override { return shell_.mainWindowVisible(); }
    bool busy() override { return graphics_.busy; }

private:
    GraphicsSystem& graphics_;
    AppShell& shell_;
};

// What the main thread hands to the application thread; the thread only reads it.
struct AppThreadParams {
    GraphicsSystem* graphics = nullptr;
    NetworkSystem_client* client = nullptr;
    VORN::Barrier* barrier = nullptr;
};

// The application thread's body; its exit code.
int appThreadMain(const AppThreadParams& params)
{
    GraphicsSystem& graphics = *params.graphics;
    os::installCrashStackForThisThread();
    auto pool = std::make_unique<ThreadPool>(0);
    auto poolDefault = std::make_unique<MemoryPool_Default>();
    auto poolCollision = std::make_unique<MemoryPool_CollsionData>();
    auto poolRender = std::make_unique<MemoryPool_RenderData>();
    GUI_Console console;

    std::unique_ptr<AppWindow> window;
    try {
        window = std::make_unique<AppWindow>();
    } catch (const std::runtime_error& e) {
        os::showMessageBox({std::string("无法打开程序窗口：") + e.what(), "错误", os::MessageBoxButtons::Ok,
                            os::MessageBoxIcon::Error});
        pool->stop();
        return 1;
    }
    window->openAtWorkingSize();
    AppShell shell(*window, &console);
    graphics.setShell(&shell);
    graphics.setProjectFrontEnd(std::make_unique<WindowProjectFrontEnd>(*window));
    window->setHandlers({
        [&graphics](ShortcutAction action) { routeShortcut(graphics, action); },
        [&graphics, &window]() {
            // A parse under way would leave its processor block torn in any save.
            if (graphics.refuseSaveWhileParsing())
                return false;
            UndoStack* undo = UndoStack::getSingletonPtr();
            const bool quit = confirmCloseMainWindow(
                undo && undo->hasUnsavedChanges(),
                [&window]() {
                    const os::MessageBoxAnswer answer =
                        os::showMessageBox({"项目有操作尚未保存，是否保存？", "问题", os::MessageBoxButtons::YesNoCancel,
                                            os::MessageBoxIcon::Question, window->mainSdlWindow()});
                    window->resyncMouse();
                    return answer == os::MessageBoxAnswer::Yes  ? CloseAnswer::Yes
                           : answer == os::MessageBoxAnswer::No ? CloseAnswer::No
                                                                : CloseAnswer::Cancel;
                },
                [&graphics]() { return graphics.saveProject(); });
            if (quit)
                requestQuit();
            return quit;
        },
        []() {
            GUI_Main* main = GUI_Main::getSingletonPtr();
            return main && main->isVisible();
        },
    });

    AppWindow* windowForHook = window.get();
    setDialogResyncHook([windowForHook] { windowForHook->resyncMouse(); });

    int exitCode = 0;
    if (graphics.initialise()) {
        // Where further threads of the program would meet the application thread.
        params.barrier->sync();
        params.barrier->sync();
        consolePrint("程序已启动", kConsoleSuccess);
        ApplicationFrame frame(graphics, shell);
        SteadyFrameClock clock;
        runFrameLoop(frame, clock);
    } else {
        exitCode = 1;
    }
    params.barrier->sync();
    graphics.deinitialise();
    params.barrier->sync();
    setDialogResyncHook(nullptr);
    graphics.setProjectFrontEnd(nullptr);
    graphics.setShell(nullptr);
    pool->stop();
    pool.reset();
    poolDefault.reset();
    poolCollision.reset();
    poolRender.reset();
    return exitCode;
}

// SIGTERM and SIGINT end the program like a quit message: after the current frame, with the
// settings written.
void onTerminationSignal(int) { quitFlag.store(1); }

}  // namespace

int runApplication(int, char**)
{
    std::signal(SIGTERM, onTerminationSignal);
    std::signal(SIGINT, onTerminationSignal);
    initStartupFolder();
    registerObjectMakers();
    os::installCrashHandler({startupFolder + "/dump", "DumpV" + std::to_string(kProgramVersion) + "_1-", ""});

    // Held until the process ends, so no second instance slips in between probe and start.
    static os::InstanceLock instanceLock;
    switch (instanceLock.acquire(startupFolder + "/KVTA_online.lock", 100)) {
    case os::InstanceLock::Result::Acquired:
        break;
    case os::InstanceLock::Result::Busy:
        os::showMessageBox({kSecondInstanceText, "错误", os::MessageBoxButtons::Ok, os::MessageBoxIcon::Error});
        return 0;
    case os::InstanceLock::Result::Error:
        os::showMessageBox({"无法创建文件 " + startupFolder + "/KVTA_online.lock", "错误", os::MessageBoxButtons::Ok,
                            os::MessageBoxIcon::Error});
        return 1;
    }
    std::srand(static_cast<unsigned>(std::time(nullptr)));

    const std::string programFolder = os::executableFolder();
    offerCrashReports(startupFolder, programFolder + "/" + kCrashUploaderName);
    if (runUpdateHandOff(startupFolder, programFolder + "/" + kUpdaterFileName, os::executablePath()) == UpdateHandOff::Exit)
        return 0;

    readSettingsFile();
    os::setCrashReportUser(currentUserName());
    setUpServerEndpoint();
    initHttpClient();

    int exitCode = 0;
    {
        boost::asio::io_context network;
        GraphicsSystem graphics(&network);
        NetworkSystem_client client(network);
        graphics.peerSystem = &client;
        client.peerSystem = &graphics;
        VORN::Barrier barrier(1);
        const AppThreadParams params{&graphics, &client, &barrier};
        std::thread applicationThread([&params, &exitCode] {
            try {
                exitCode = appThreadMain(params);
            } catch (...) {
                // Frames stop, no network callback fires; after a second the exception goes on
                // to the crash report.
                requestQuit();
                params.client->cancelTimers();
                os::sleepMs(1000);
                throw;
            }
        });
        applicationThread.join();
    }
    shutDownHttpClient();
    writeSettingsFile();
    return exitCode;
}

}  // namespace zel
