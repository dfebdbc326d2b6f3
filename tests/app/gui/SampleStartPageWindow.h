// The start page's sample opened as a user opens it, in a window test whose program runs in this
// process (InProcessWindowTest): kvta_make_sample writes the sample into the installation's
// resource folder, a click on "打开示例项目" opens it, and the fixture waits until its two floors
// stand in the model and the post-load run has ended. Clicks on GUI windows, on ribbon pages and
// on the rows of the floor tree go through xdotool.
#pragma once

#include <CEGUI/CEGUI.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "../AppProcess.h"
#include "ExportDialogWalk.h"
#include "LayerPanelWindow.h"
#include "ViewLabelTyping.h"
#include "StartFolderResource.h"
#include "TestSupport.h"
#include "app/WindowProjectFrontEnd.h"
#include "dialogs/GUI_BuildingList.h"
#include "dialogs/GUI_ProjectFile.h"
#include "model/ObjectManager.h"
#include "ui/GUI_Main.h"
#include "ui/ToolBarManager.h"
#include "ui/TreeRowWindows.h"
#include "ui/TreeView_Container.h"
#include "ui/TreeView_Item.h"

namespace apptest {

class SampleStartPageWindowTest : public ViewLabelTyping<ExportDialogWalk<LayerPanelWindowTest>> {
protected:
    void SetUp() override
    {
        ExportDialogWalk::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        viewWindow = mainX;
        // The program's own front end of the project operations, as the program's start sets it.
        system->setProjectFrontEnd(std::make_unique<zel::WindowProjectFrontEnd>(*window));
        const std::filesystem::path resource = start.path() / "resource";
        std::filesystem::remove(resource);
        linkResourceEntries(start.path(), {zel::GUI_ProjectFile::kSampleFile});
        const std::filesystem::path maker = kvtaProgram().parent_path() / "kvta_make_sample";
        std::string made;
        ASSERT_EQ(testsupport::runProgram({maker.string(), start.str()}, &made), 0) << made;
        ASSERT_TRUE(std::filesystem::is_regular_file(resource / zel::GUI_ProjectFile::kSampleFile));
    }

    // "打开示例项目" on the start page, then frames until the sample's two floors stand in the
    // model and its post-load run has ended.
    void openSample()
    {
        ASSERT_TRUE(main->projectFile && main->projectFile->visible);
        const size_t checks = consoleCount("完成重叠检测");
        ASSERT_NO_FATAL_FAILURE(clickIn(mainX, main->projectFile->sampleButton()));
        zel::ObjectManager& objects = zel::ObjectManager::getSingleton();
        ASSERT_TRUE(framesUntil(
            [&] { return objects.currentBuilding().floors.size() == 2 && consoleCount("完成重叠检测") > checks; },
            120000))
            << consoleText();
        // The open built the main window anew.
        main = zel::GUI_Main::getSingletonPtr();
        ASSERT_NE(main, nullptr);
        layers = main->layerSetting.get();
        mainX = xWindow("KVTA-");
        ASSERT_FALSE(mainX.empty());
        viewWindow = mainX;
        frames(20);
    }

    // A line typed into the main window (the keys through the X server) and Return.
    void typeLine(const std::string& text)
    {
        xdotool({"windowfocus", "--sync", mainX});
        frames(2);
        xdotool({"type", "--delay", "20", text});
        frames(2);
        xdotool({"key", "Return"});
        frames(3);
    }

    // A ribbon page by its tab ("view", "function"...), then its control `name` clicked.
    void clickRibbon(const std::string& page, const std::string& name)
    {
        zel::ToolBarManager* ribbon = zel::ToolBarManager::instance();
        ASSERT_NE(ribbon, nullptr);
        CEGUI::Window* pageWindow = ribbon->findWindow(page);
        ASSERT_NE(pageWindow, nullptr) << page;
        if (!pageWindow->isEffectiveVisible()) {
            for (const auto& [tab, shown] : ribbon->tabButtons())
                if (shown == pageWindow)
                    ASSERT_NO_FATAL_FAILURE(clickIn(mainX, tab));
            ASSERT_TRUE(framesUntil([&] { return pageWindow->isEffectiveVisible(); }, 20000)) << page;
        }
        CEGUI::Window* control = ribbon->findWindow(page + "/" + name);
        ASSERT_NE(control, nullptr) << page << "/" << name;
        ASSERT_NO_FATAL_FAILURE(clickIn(mainX, control));
    }

    zel::TreeView_Container& tree() const { return *main->buildingList->floorList(); }

    // The shown row with that text among the top-level items (parent none) or parent's children,
    // waited for while the frames run (none when it does not come).
    zel::TreeView_Item* row(const std::string& text, zel::TreeView_Item* parent = nullptr, int timeoutMs = 10000)
    {
        zel::TreeView_Item* found = nullptr;
        framesUntil(
            [&] {
                const auto& list = parent ? parent->children : tree().items;
                for (const auto& i : list)
                    if (i && i->text == text && i->rowWindows) {
                        found = i.get();
                        return true;
                    }
                return false;
            },
            timeoutMs);
        return found;
    }

    // A click on the row's expand arrow, then frames until its children have rows.
    void unfold(zel::TreeView_Item* item)
    {
        ASSERT_TRUE(item && item->rowWindows);
        ASSERT_NE(item->rowWindows->closedArrow, nullptr) << item->text << " has no expand arrow";
        ASSERT_NO_FATAL_FAILURE(clickIn(mainX, item->rowWindows->closedArrow));
        ASSERT_TRUE(framesUntil([&] { return !item->children.empty() && item->children.front()->rowWindows; }, 10000))
            << item->text;
    }

    // The sample opened, then 1F's row and in it the row of a member kind ("板", "柱", ...)
    // unfolded by clicks on their arrows; kindRow: that kind's row.
    void openSampleAtKind(const std::string& kind, zel::TreeView_Item*& kindRow)
    {
        ASSERT_NO_FATAL_FAILURE(openSample());
        zel::TreeView_Item* floor = row("1F (3D)");
        ASSERT_NE(floor, nullptr);
        ASSERT_NO_FATAL_FAILURE(unfold(floor));
        kindRow = row(kind, floor);
        ASSERT_NE(kindRow, nullptr);
        ASSERT_NO_FATAL_FAILURE(unfold(kindRow));
    }

    bool floorShown(size_t number) const
    {
        return zel::ObjectManager::getSingleton().currentBuilding().floors.at(number)->isShownInHierarchy();
    }
};

}  // namespace apptest
