// The main window on CEGUI's null renderer (display size first, the real "centre" scheme and
// fonts) with an object manager, an undo stack and a console, for the tests of its selection
// and input. Members are plain model objects of a chosen type flag on one floor.
#pragma once

#include <gtest/gtest.h>

#include <CEGUI/CEGUI.h>
#include <SDL2/SDL.h>

#include <memory>
#include <string>
#include <vector>

#include "floor/FloorLayer.h"
#include "model/BaseObject.h"
#include "model/CollisionObjectContainer3.h"
#include "model/ObjectManager.h"
#include "model/UndoStack.h"
#include "render/CollisionData3.h"
#include "ui/GUI_Console.h"
#include "ui/GUI_Main.h"
#include "vorn/cegui/GuiSystem.h"

namespace zel::mainwindowtest {

// A model object of any type flag.
class Member : public BaseObject {
public:
    explicit Member(uint32_t type) : type(type) {}
    const uint32_t& getTypeFlag() const override { return type; }
    void updateCollisionData() override { dirtyFlags[0] = 0; }
    void updateCollisionDataEx() override { dirtyFlags[1] = 0; }
    uint32_t type;
};

class MainWindowFixture : public ::testing::Test {
protected:
    // One GUI system serves the whole test program (other fixtures may have made it).
    static void SetUpTestSuite()
    {
        sGui = VORN::GuiSystem::getSingletonPtr();
        if (!sGui)
            sGui = new VORN::GuiSystem(VORN::GuiBackend::createNull(), CEGUI::Sizef(1280, 720));
    }

    void SetUp() override
    {
        sGui->setDisplaySize(CEGUI::Sizef(1280, 720));
        window = sGui->createWindow(CEGUI::Sizef(1280, 720));
        root = CEGUI::WindowManager::getSingleton().createWindow("DefaultWindow", "root");
        root->setArea(CEGUI::URect(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0), CEGUI::UDim(1, 0), CEGUI::UDim(1, 0)));
        window->context().setRootWindow(root);
        // Scripted clicks stay single clicks unless a test says otherwise.
        window->input().setClock([this] { return clock; });
        window->context().setMouseButtonMultiClickTimeout(1e-6);
        objects.reset();
        floor = objects.currentBuilding().addFloor(1);
        main = std::make_unique<GUI_Main>(root, &console);
    }

    void TearDown() override
    {
        main.reset();
        window->context().setRootWindow(nullptr);
        CEGUI::WindowManager::getSingleton().destroyWindow(root);
        VORN::GuiSystem::freeDeadWindows();
        sGui->destroyWindow(window);
    }

    // A member on the floor; with children when asked.
    std::shared_ptr<Member> addMember(uint32_t type = 0x200, int children = 0)
    {
        auto member = makeObject<Member>(type);
        floor->addChild(member);
        for (int i = 0; i < children; ++i)
            member->addChild(makeObject<Member>(0x1000));
        return member;
    }

    static SelectionSet setOf(const std::vector<std::shared_ptr<Member>>& list)
    {
        SelectionSet s;
        for (const auto& m : list)
            s.objects.push_back(m);
        s.normalise();
        return s;
    }

    static bool holds(const SelectionSet& s, const BaseObject* o)
    {
        for (const auto& x : s.objects)
            if (x.get() == o)
                return true;
        return false;
    }

    std::string lastMessage() const
    {
        const auto& entries = console.entries();
        return entries.empty() ? std::string() : entries.back().text;
    }

    // Hit rows of a ray query, one per object, nearest first.
    void setHits(const std::vector<std::shared_ptr<Member>>& list)
    {
        main->hitList = std::make_shared<std::vector<CollisionHit>>();
        float distance = 1.0f;
        for (const auto& m : list) {
            CollisionHit hit;
            hit.mesh = makeCollisionData();
            hit.mesh->owner = m;
            hit.items.push_back({distance, 0});
            distance += 1.0f;
            main->hitList->push_back(std::move(hit));
        }
    }

    static SDL_KeyboardEvent key(int scancode)
    {
        SDL_KeyboardEvent e{};
        e.keysym.scancode = SDL_Scancode(scancode);
        return e;
    }
    void press(int scancode) { main->keyPressed(key(scancode)); }
    void release(int scancode) { main->keyReleased(key(scancode)); }

    static inline VORN::GuiSystem* sGui = nullptr;
    VORN::GuiWindow* window = nullptr;
    double clock = 100.0;
    CEGUI::Window* root = nullptr;
    GUI_Console console;
    UndoStack undo;
    ObjectManager objects;
    std::shared_ptr<FloorLayer> floor;
    std::unique_ptr<GUI_Main> main;
};

}  // namespace zel::mainwindowtest
