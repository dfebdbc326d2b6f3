// The stair section dialog of a main window on the null renderer: a building of two floor layers
// of 2.9 m, scripted message boxes, and helpers that type into the dialog's edit boxes and pick
// section lines given in drawing millimetres (x right, y up) as the section lies in the scene
// (world x = x / 1000, z = -y / 1000).
#pragma once

#include <gtest/gtest.h>
#include <CEGUI/CEGUI.h>

#include <memory>
#include <string>

#include "../../ui/MainWindowFixture.h"
#include "app/GraphicsSystem.h"
#include "dialogs/GUI_CreateStair.h"
#include "os/MessageBox.h"

namespace zel::stairsectiontest {

class StairSectionFixture : public mainwindowtest::MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        floor->storeyHeight = 2.9f;
        objects.currentBuilding().addFloor(1)->storeyHeight = 2.9f;
        objects.currentBuilding().restackFloors();
        graphics = std::make_unique<GraphicsSystem>();
        dialog = main->createStair.get();
        ASSERT_NE(dialog, nullptr);
        ASSERT_NE(dialog->rootWindow(), nullptr);
        os::setMessageBoxBackend(&boxes);
    }
    void TearDown() override
    {
        os::setMessageBoxBackend(nullptr);
        main.reset();
        graphics.reset();
        MainWindowFixture::TearDown();
    }

    CEGUI::Window* w(const char* name) const { return dialog->child(name); }
    std::string text(const char* name) const { return w(name) ? std::string(w(name)->getText().c_str()) : ""; }

    // The user activates the box (its text is remembered), types and presses Enter.
    void type(const char* name, const std::string& value)
    {
        CEGUI::Window* box = w(name);
        ASSERT_NE(box, nullptr) << name;
        GUI_Base::lastActivatedText() = box->getText();
        box->setText(reinterpret_cast<const CEGUI::utf8*>(value.c_str()));
        dialog->acceptEdit(box);
    }
    void click(const char* name)
    {
        ASSERT_NE(w(name), nullptr) << name;
        dialog->clickButton(w(name));
    }
    void choose(const char* name)
    {
        auto* radio = dynamic_cast<CEGUI::RadioButton*>(w(name));
        ASSERT_NE(radio, nullptr) << name;
        radio->setSelected(true);
    }
    static VORN::Vector3 at(float xmm, float ymm) { return VORN::Vector3(xmm * 0.001f, 0, -ymm * 0.001f); }
    // A line of the section picked in segment-pick mode.
    bool pick(float x1, float y1, float x2, float y2) { return dialog->pickSegment(at(x1, y1), at(x2, y2), 1); }

    bool printed(const std::string& message, int level) const
    {
        for (const auto& e : console.entries())
            if (e.text == message && e.level == level)
                return true;
        return false;
    }
    size_t secondListRecords()
    {
        const bool second = undo.secondListActive();
        undo.useSecondList();
        const size_t n = undo.activeRecords().size();
        if (!second)
            undo.useMainList();
        return n;
    }

    // The well of the section fixture (tests/data/stair_section/write_section.py): walls at 0
    // and 4400, landings every 1450 mm, the support ends at 600 and 3680, the step starts at
    // 1150 (up to the right) and 3180 (up to the left); the storey's floor at y0. Short lines
    // reach 100 below and 200 above their level, the top of the well 200 below and 100 above.
    void assignStoreyLines(float y0, bool withWalls)
    {
        if (withWalls) {
            dialog->startAssignment(GUI_CreateStair::kStepWalls);
            pick(0, 0, 0, 5800);
            pick(4400, 0, 4400, 5800);
        }
        dialog->startAssignment(GUI_CreateStair::kStepSupports);
        pick(600, y0 - 100, 600, y0 + 200);
        pick(3680, y0 + 1350, 3680, y0 + 1650);
        if (y0 + 2900 >= 5800)
            pick(600, y0 + 2700, 600, y0 + 3000);
        else
            pick(600, y0 + 2800, 600, y0 + 3100);
        dialog->startAssignment(GUI_CreateStair::kStepStepStarts);
        pick(1150, y0 - 100, 1150, y0 + 200);
        pick(3180, y0 + 1350, 3180, y0 + 1650);
    }

    std::unique_ptr<GraphicsSystem> graphics;
    GUI_CreateStair* dialog = nullptr;
    os::ScriptedMessageBoxes boxes;
};

}  // namespace zel::stairsectiontest
