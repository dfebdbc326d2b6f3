// The program's window system run inside a window test (main window, GUI, graphics system), with
// the test driving its frames: dialogs, the pointer's clicks (through xdotool on the virtual X
// server) and the console are then seen on the test's own thread. File dialogs and message boxes
// are scripted (file dialogs may be typed into instead, TypedFileDialogs.h).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "TestPaths.h"
#include "TestSupport.h"
#include "TypedFileDialogs.h"
#include "WindowSearch.h"
#include "app/AppShell.h"
#include "app/AppWindow.h"
#include "app/GraphicsSystem.h"
#include "app/SampleProject.h"
#include "app/ShortcutRouting.h"
#include "foundation/CurrentUser.h"
#include "foundation/ProjectEnvelope.h"
#include "foundation/Settings.h"
#include "foundation/StartupFolder.h"
#include "model/ObjectManager.h"
#include "os/FileDialog.h"
#include "os/MessageBox.h"
#include "runtime/ThreadPool.h"
#include "ui/GUI_Console.h"
#include "ui/GUI_Main.h"
#include "ui/ToolBarManager.h"

namespace CEGUI {
class Window;
}

namespace apptest {

class InProcessWindowTest : public ::testing::Test {
protected:
    // workers: the pool's worker count (0 runs the tasks inline).
    explicit InProcessWindowTest(int workers = 0) : workers_(workers) {}

    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "No X display: run this test under xvfb-run";
        std::filesystem::create_directory_symlink(std::filesystem::path(KVTA_SOURCE_DIR) / "resource",
                                                  start.path() / "resource");
        zel::setStartupFolderForTesting(start.str());
        zel::resetEnvelopeKeysForTesting();
        zel::setCurrentUserName("tester");
        zel::userSettings.clear();
        // The ribbon page chosen last lives as long as the process (a window rebuilt keeps it);
        // each test's window starts as the program's first one does, on the first page.
        zel::ToolBarManager::rememberedTab() = 0;
        pool = std::make_unique<zel::ThreadPool>(workers_);
        window = std::make_unique<zel::AppWindow>();
        shell = std::make_unique<zel::AppShell>(*window, &console);
        system = std::make_unique<zel::GraphicsSystem>();
        system->setShell(shell.get());
        ASSERT_TRUE(system->initialise()) << shell->failure();
        // The main window's shortcuts (Ctrl+Z, Ctrl+S...) go where the program sends them.
        window->setHandlers({[this](zel::ShortcutAction action) { zel::routeShortcut(*system, action); }, nullptr,
                             [] {
                                 zel::GUI_Main* main = zel::GUI_Main::getSingletonPtr();
                                 return main && main->isVisible();
                             }});
        os::setFileDialogBackend(&files);
        os::setMessageBoxBackend(&boxes);
    }
    void TearDown() override
    {
        os::setFileDialogBackend(nullptr);
        os::setMessageBoxBackend(nullptr);
        zel::resetEnvelopeKeysForTesting();
        if (system) {
            if (zel::ObjectManager* objects = zel::ObjectManager::getSingletonPtr()) {
                objects->clear();
                objects->floorLabels.reset();
            }
            system->deinitialise();
            system->setShell(nullptr);
        }
        system.reset();
        shell.reset();
        window.reset();
        pool.reset();
        zel::userSettings.clear();
    }

    void frame()
    {
        system->processIncoming();
        system->update(0.016f);
        system->lock().lock();
        system->flushOutgoing();
        system->lock().unlock();
    }
    void frames(int n)
    {
        for (int i = 0; i < n; ++i)
            frame();
    }
    // Frames until done() or the time is up; done()'s last answer.
    template <class Done>
    bool framesUntil(Done done, int timeoutMs = 60000)
    {
        return waitUntil(
            [&] {
                frame();
                return done();
            },
            timeoutMs, 10);
    }

    // The X window of the main window or of a dialog's own window, by its title ("" if none).
    std::string xWindow(const std::string& title)
    {
        std::string id;
        framesUntil(
            [&] {
                const std::string out = capture({"/usr/bin/xdotool", "search", "--onlyvisible", "--name", title});
                id = out.substr(0, out.find('\n'));
                return !id.empty();
            },
            30000);
        return id;
    }
    static std::map<std::string, int> geometryOf(const std::string& id) { return windowGeometry(id); }

    // A click of the pointer on the view's pixel (px, py) of the X window `windowId`, once the
    // view's query finds something there; frames until the selection holds `object`. The query
    // under the pointer finds an object once its collision data is built: the pointer steps a
    // pixel aside and back until the query of the view has a hit there.
    template <class Object>
    void clickViewPixelSelecting(const std::string& windowId, int px, int py, const Object& object)
    {
        zel::GUI_Main& main = zel::GUI_Main::getSingleton();
        const std::map<std::string, int> g = geometryOf(windowId);
        int step = 0;
        ASSERT_TRUE(framesUntil([&] {
            const int x = px + (step++ % 2);
            xdotool({"mousemove", "--sync", std::to_string(g.at("X") + x), std::to_string(g.at("Y") + py)});
            frames(2);
            return main.hoverPixelX == x && main.hoverPixelY == py && main.hitCount() > 0;
        }, 20000)) << "nothing found under the pointer at " << px << ", " << py;
        xdotool({"mousedown", "1"});
        frames(2);
        xdotool({"mouseup", "1"});
        ASSERT_TRUE(framesUntil([&] {
            for (const auto& o : main.selection.objects)
                if (o == object)
                    return true;
            return false;
        }, 20000)) << consoleText();
    }

    // Keys (xdotool's names, "ctrl+z") pressed in the main window, which takes the keyboard first.
    void pressKeys(const std::string& keys)
    {
        const std::string id = xWindow("KVTA-");
        xdotool({"windowfocus", "--sync", id});
        frames(2);
        xdotool({"key", "--clearmodifiers", keys});
    }

    size_t consoleCount(const std::string& text) const
    {
        size_t n = 0;
        for (const zel::ConsoleEntry& e : console.entries())
            n += e.text.find(text) != std::string::npos;
        return n;
    }
    bool consoleHas(const std::string& text) const { return consoleCount(text) > 0; }
    std::string consoleText() const
    {
        std::string all;
        for (const zel::ConsoleEntry& e : console.entries())
            all += e.text + "\n";
        return all;
    }

    // The start page's sample project written by the program's own code to `project` and opened
    // as the user opens it (a new project first); the frames after the open are the caller's.
    void openSampleProject(const std::filesystem::path& project)
    {
        frames(5);
        std::string problem;
        ASSERT_TRUE(zel::makeSampleProject(
            *system, (std::filesystem::path(KVTA_SOURCE_DIR) / "resource/sample/KVTASample.gfc").string(),
            project.string(), problem))
            << problem;
        system->startNewProject();
        ASSERT_TRUE(system->loadProject(project.string(), zel::kProjectOpen)) << consoleText();
    }

    testsupport::TempDir start;
    std::unique_ptr<zel::ThreadPool> pool;
    zel::GUI_Console console;
    std::unique_ptr<zel::AppWindow> window;
    std::unique_ptr<zel::AppShell> shell;
    std::unique_ptr<zel::GraphicsSystem> system;
    TypedFileDialogs files;  // scripted, or typed into the desktop's dialog when files.typing
    os::ScriptedMessageBoxes boxes;

private:
    int workers_;
};

}  // namespace apptest
