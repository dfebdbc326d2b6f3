// The export dialog walked with the pointer in a window test: the ribbon's file tab and its export
// button open the dialog in its own X window, a member kind's button and the floor rows' boxes
// choose what is exported, and a page's button is clicked until the console tells the run's end.
// Base is the window test fixture the walk is added to (InProcessWindowTest or one built on it).
#pragma once

#include <CEGUI/CEGUI.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "InProcessWindow.h"
#include "dialogs/GUI_Export.h"
#include "model/ObjectManager.h"
#include "ui/GUI_Main.h"
#include "ui/ToolBarManager.h"
#include "ui/ToolBar_Function.h"

namespace apptest {

template <class Base>
class ExportDialogWalk : public Base {
protected:
    using Base::Base;

    // A click of the pointer at the middle of a GUI window inside the X window that shows it,
    // then frames until the program has taken it.
    void clickIn(const std::string& xId, const CEGUI::Window* target)
    {
        ASSERT_NE(target, nullptr);
        const std::map<std::string, int> g = Base::geometryOf(xId);
        const CEGUI::Rectf r = target->getUnclippedOuterRect().get();
        const int x = g.at("X") + int(r.left() + r.getWidth() / 2);
        const int y = g.at("Y") + int(r.top() + r.getHeight() / 2);
        xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y)});
        this->frames(2);
        xdotool({"mousedown", "1"});
        this->frames(2);
        xdotool({"mouseup", "1"});
        this->frames(3);
    }

    // The ribbon's file page by its tab in the main window mainXId, then its export button; the
    // dialog's own window in dialogX.
    void openDialogFromTheRibbon(const std::string& mainXId)
    {
        zel::GUI_Main& main = zel::GUI_Main::getSingleton();
        zel::ToolBarManager* ribbon = zel::ToolBarManager::instance();
        ASSERT_NE(ribbon, nullptr);
        CEGUI::Window* filePage = ribbon->findWindow("file");
        ASSERT_NE(filePage, nullptr);
        CEGUI::Window* fileTab = nullptr;
        for (const auto& [tab, page] : ribbon->tabButtons())
            if (page == filePage)
                fileTab = tab;
        ASSERT_NE(fileTab, nullptr);
        clickIn(mainXId, fileTab);
        ASSERT_TRUE(this->framesUntil([&] { return filePage->isEffectiveVisible(); }));
        CEGUI::Window* exportButton = main.mainMenu->control("file/export");
        ASSERT_NE(exportButton, nullptr);
        clickIn(mainXId, exportButton);
        ASSERT_TRUE(this->framesUntil([&] { return main.exportDialog && main.exportDialog->isVisible(); }))
            << this->consoleText();
        dialogX = this->xWindow("导出");
        ASSERT_FALSE(dialogX.empty());
        this->frames(20);
    }

    // The kind's button, then the floor rows ticked as wanted(row) says: a click on a row's box
    // whose tick differs turns it.
    void chooseKindAndFloors(int kind, const std::function<bool(size_t)>& wanted)
    {
        zel::GUI_Export& dialog = *zel::GUI_Main::getSingleton().exportDialog;
        clickIn(dialogX, dialog.kindButtons[size_t(kind)]);
        ASSERT_TRUE(this->framesUntil([&] { return dialog.selectedKind() == kind; }, 10000));
        ASSERT_TRUE(dialog.pages[size_t(kind)]->isEffectiveVisible());
        const auto ticked = [&](size_t row) {
            return static_cast<CEGUI::ToggleButton*>(dialog.floorRows[row].checkBox)->isSelected();
        };
        for (size_t row = 0; row < dialog.floorRows.size(); ++row) {
            if (!dialog.floorRows[row].frame->isVisible() || ticked(row) == wanted(row))
                continue;
            clickIn(dialogX, dialog.floorRows[row].checkBox);
            ASSERT_TRUE(this->framesUntil([&] { return ticked(row) == wanted(row); }, 10000)) << row;
        }
    }
    // The kind's button, then only the first floor's row ticked.
    void chooseKindAndFirstFloor(int kind)
    {
        ASSERT_NO_FATAL_FAILURE(chooseKindAndFloors(kind, [](size_t row) { return row == 0; }));
        const zel::GUI_Export& dialog = *zel::GUI_Main::getSingleton().exportDialog;
        ASSERT_EQ(dialog.selectedFloors().size(), 1u);
        ASSERT_EQ(dialog.selectedFloors().front().get(),
                  zel::ObjectManager::getSingleton().currentBuilding().floors.front().get());
    }

    // A button of the kind's page clicked; frames until a console line starting with one of the
    // finish texts is printed after the click and the program is no longer busy.
    bool clickAndWaitFor(const std::string& path, const std::vector<std::string>& finish, int timeoutMs = 240000)
    {
        zel::GUI_Export& dialog = *zel::GUI_Main::getSingleton().exportDialog;
        const size_t from = this->console.entries().size();
        clickIn(dialogX, dialog.child(path.c_str()));
        return this->framesUntil(
            [&] {
                const auto& entries = this->console.entries();
                for (size_t i = from; i < entries.size(); ++i)
                    for (const std::string& f : finish)
                        if (entries[i].text.rfind(f, 0) == 0)
                            return !this->system->busy.load();
                return false;
            },
            timeoutMs);
    }

    // The console's last line.
    std::string lastText() const
    {
        return this->console.entries().empty() ? std::string() : this->console.entries().back().text;
    }

    std::string dialogX;
};

}  // namespace apptest
