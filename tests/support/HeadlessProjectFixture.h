// The graphics system without windows on a new project, for tests of project files: a start
// folder and a work folder under a temporary folder, the user "tester" with empty settings and
// property libraries, the test envelope keys, and the headless front end answering dialogs.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "TestSupport.h"
#include "app/GraphicsSystem.h"
#include "app/HeadlessProjectFrontEnd.h"
#include "catalogue/PropertyLibrary.h"
#include "foundation/CurrentUser.h"
#include "foundation/ProjectEnvelope.h"
#include "foundation/Settings.h"
#include "foundation/StartupFolder.h"
#include "ui/GUI_Console.h"

namespace testsupport {

class HeadlessProjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(startDir);
        zel::setStartupFolderForTesting(startDir.string());
        zel::globalSettings.clear();
        zel::userSettings.clear();
        zel::setCurrentUserName("tester");
        zel::setEnvelopeKeysForTesting(testKeys());
        clearLibraries();
        system = std::make_unique<zel::GraphicsSystem>();
        system->createProjectServices();
        auto headless = std::make_unique<zel::HeadlessProjectFrontEnd>();
        frontEnd = headless.get();
        system->setProjectFrontEnd(std::move(headless));
        system->startNewProject();
        console.clear();
    }

    void TearDown() override
    {
        system.reset();
        zel::resetEnvelopeKeysForTesting();
        clearLibraries();
        zel::globalSettings.clear();
        zel::userSettings.clear();
    }

    static zel::EnvelopeKeyPair testKeys()
    {
        const std::filesystem::path keys = dataDir() / "keys";
        return {readFileBytes(keys / "envelope-test.key"), readFileBytes(keys / "envelope-test.pub")};
    }

    static void clearLibraries()
    {
        for (int kind = 0; kind < zel::kPropertyKindCount; ++kind)
            zel::getPropertyLibrary(kind).clear();
    }

    TempDir dir;
    const std::filesystem::path startDir = dir.path() / "start";  // settings file, autosave folder
    const std::filesystem::path workDir = dir.path() / "work";    // the user's project files
    zel::GUI_Console console;
    std::unique_ptr<zel::GraphicsSystem> system;
    zel::HeadlessProjectFrontEnd* frontEnd = nullptr;
};

}  // namespace testsupport
