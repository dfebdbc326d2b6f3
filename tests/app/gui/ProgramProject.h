// Window tests of the running program on a project written for the test: a child process fills
// the model and writes the project (the graphics system and the object manager are singletons),
// the program starts, opens it with Ctrl+O and stands still. The program's console output lies in
// kvta.txt in the test's start folder.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include "../AppProcess.h"
#include "TestSupport.h"
#include "WindowSearch.h"
#include "app/GraphicsSystem.h"
#include "foundation/CurrentUser.h"
#include "foundation/StartupFolder.h"
#include "model/ObjectManager.h"

namespace apptest {

class ProgramProjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "No X display: run this test under xvfb-run";
        ASSERT_TRUE(std::filesystem::exists(kvtaProgram()));
        std::filesystem::create_directory_symlink(std::filesystem::path(KVTA_SOURCE_DIR) / "resource",
                                                  start.path() / "resource");
    }
    void TearDown() override { killChild(kvta); }

    // Writes the project that fill makes of an empty model, in a child process; false when the
    // child failed.
    bool writeProject(const std::filesystem::path& file,
                      const std::function<void(zel::GraphicsSystem&, zel::ObjectManager&)>& fill)
    {
        const pid_t child = fork();
        if (child == 0) {
            zel::setStartupFolderForTesting(start.str());
            zel::setCurrentUserName("");
            zel::GraphicsSystem graphics;
            graphics.createProjectServices();
            fill(graphics, zel::ObjectManager::getSingleton());
            _exit(graphics.writeProject(file.string(), true, 0) ? 0 : 1);
        }
        Child writer;
        writer.pid = child;
        return waitChild(writer, 60000) == 0;
    }

    // Starts the program (its open dialog answers with the file), opens the project and waits
    // until its window stands still; `opened` and `g` then hold the window and its geometry.
    void startWithProject(const std::filesystem::path& file)
    {
        kvta = startChild({kvtaProgram().string()}, start.path(),
                          {"KVTA_DIALOG_ANSWERS=" + file.string(), "KVTA_CONSOLE_ECHO=1"}, start.path() / "kvta.txt");
        const std::string window = findWindow("KVTA-", 60000);
        ASSERT_FALSE(window.empty()) << output();
        ASSERT_TRUE(focusWindow(window));
        xdotool({"key", "--clearmodifiers", "ctrl+o"});
        opened = findWindow("KVTA-" + file.filename().string(), 60000);
        ASSERT_FALSE(opened.empty()) << output();
        std::istringstream geometry(capture({"/usr/bin/xdotool", "getwindowgeometry", "--shell", opened}));
        for (std::string line; std::getline(geometry, line);)
            if (const size_t eq = line.find('='); eq != std::string::npos)
                g[line.substr(0, eq)] = std::atoi(line.c_str() + eq + 1);
        ASSERT_GT(g["WIDTH"], 400);
        ASSERT_TRUE(waitForStillArea(g["X"], g["Y"], g["WIDTH"], g["HEIGHT"] - 80, 60000));
    }

    std::string output() const { return testsupport::readFileBytes(start.path() / "kvta.txt"); }

    testsupport::TempDir start;
    Child kvta;
    std::string opened;
    std::map<std::string, int> g;
};

}  // namespace apptest
