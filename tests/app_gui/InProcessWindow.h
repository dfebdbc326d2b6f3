// The program's window system run inside a window test (main window, GUI, graphics system), with
// the test driving its frames: dialogs, the pointer's clicks (through xdotool on the virtual X
// server) and the console are then seen on the test's own thread. File dialogs and message boxes
// are scripted.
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
    static std::map<std::string, int> geometryOf(const std::string& id)
    {
        std::istringstream geometry(capture({"/usr/bin/xdotool", "getwindowgeometry", "--shell", id}));
        std::map<std::string, int> g;
        for (std::string line; std::getline(geometry, line);)
            if (const size_t eq = line.find('='); eq != std::string::npos)
                g[line.substr(0, eq)] = std::atoi(line.c_str() + eq + 1);
        return g;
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
    os::ScriptedFileDialogs files;
    os::ScriptedMessageBoxes boxes;

private:
    int workers_;
};

}  // namespace apptest
