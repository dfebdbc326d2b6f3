// CEGUI on its null renderer (display size first), with the real "centre" scheme and fonts, one GUI
// context of 800 x 600 with a full-size root and its input adapter on a test clock: for tests of
// dialogs, the console and menus without a display. One GUI system serves the whole program.
#pragma once

#include <gtest/gtest.h>

#include <CEGUI/CEGUI.h>

#include <string>

#include "vorn/cegui/GuiSystem.h"

namespace zel::testsupport {

inline CEGUI::String ceguiText(const std::string& utf8)
{
    return CEGUI::String(reinterpret_cast<const CEGUI::utf8*>(utf8.c_str()));
}

class GuiTestFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // One GUI system serves the whole test program: another fixture may have made it first.
        if (!sGui)
            sGui = VORN::GuiSystem::getSingletonPtr();
        if (!sGui)
            sGui = new VORN::GuiSystem(VORN::GuiBackend::createNull(), CEGUI::Sizef(800, 600));
    }

    void SetUp() override
    {
        sGui->setDisplaySize(CEGUI::Sizef(800, 600));
        mWindow = sGui->createWindow(CEGUI::Sizef(800, 600));
        mRoot = wm().createWindow("DefaultWindow", "root");
        mRoot->setArea(CEGUI::URect(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0), CEGUI::UDim(1, 0), CEGUI::UDim(1, 0)));
        mWindow->context().setRootWindow(mRoot);
        mWindow->input().setClock([this] { return mTime; });
        mWindow->context().setMouseButtonMultiClickTimeout(1e-6);
    }

    void TearDown() override
    {
        mWindow->context().setRootWindow(nullptr);
        wm().destroyWindow(mRoot);
        VORN::GuiSystem::freeDeadWindows();
        sGui->destroyWindow(mWindow);
    }

    static CEGUI::WindowManager& wm() { return CEGUI::WindowManager::getSingleton(); }

    // A window of the type at (x, y) with the pixel size, under parent (the root by default).
    CEGUI::Window* make(const char* type, float x, float y, float w, float h, CEGUI::Window* parent = nullptr)
    {
        CEGUI::Window* window = wm().createWindow(type);
        window->setArea(CEGUI::URect(CEGUI::UDim(0, x), CEGUI::UDim(0, y), CEGUI::UDim(0, x + w), CEGUI::UDim(0, y + h)));
        (parent ? parent : mRoot)->addChild(window);
        return window;
    }

    void moveTo(float x, float y) { mWindow->input().injectMousePosition(x, y); }

    void click(float x, float y)
    {
        moveTo(x, y);
        mWindow->input().injectMouseButtonDown(CEGUI::LeftButton);
        mWindow->input().injectMouseButtonUp(CEGUI::LeftButton);
        mTime += 1.0;
    }

    void key(CEGUI::Key::Scan scan)
    {
        mWindow->input().injectKeyDown(scan);
        mWindow->input().injectKeyUp(scan);
    }

    void type(const std::u32string& text)
    {
        for (char32_t c : text)
            mWindow->input().injectChar(c);
    }

    static CEGUI::Vector2f centreOf(const CEGUI::Window* window)
    {
        const CEGUI::Rectf r = window->getUnclippedOuterRect().get();
        return CEGUI::Vector2f((r.left() + r.right()) / 2, (r.top() + r.bottom()) / 2);
    }

    static inline VORN::GuiSystem* sGui = nullptr;
    VORN::GuiWindow* mWindow = nullptr;
    CEGUI::Window* mRoot = nullptr;
    double mTime = 100.0;
};

}  // namespace zel::testsupport
