// CEGUI on its null renderer with the real "centre" scheme and fonts, one GUI context of
// 800 x 600 and its input adapter, for the widget tests. The row-window pools are emptied after
// every test (their windows belong to the GUI of that test).
#pragma once

#include <gtest/gtest.h>

#include <CEGUI/CEGUI.h>

#include "ui/TreeView_Container.h"
#include "vorn/cegui/GuiSystem.h"

namespace zel::widgettest {

inline CEGUI::String u8(const std::string& text)
{
    return CEGUI::String(reinterpret_cast<const CEGUI::utf8*>(text.c_str()));
}

class WidgetFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (!sGui)
            sGui = new VORN::GuiSystem(VORN::GuiBackend::createNull(), CEGUI::Sizef(800, 600));
    }

    void SetUp() override
    {
        mWindow = sGui->createWindow(CEGUI::Sizef(800, 600));
        mRoot = wm().createWindow("DefaultWindow", "root");
        mRoot->setArea(CEGUI::URect(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0), CEGUI::UDim(1, 0), CEGUI::UDim(1, 0)));
        mWindow->context().setRootWindow(mRoot);
        mTime = 100.0;
        mWindow->input().setClock([this] { return mTime; });
        // CEGUI's own multi-click detection runs on the real clock (0 would mean no time-out):
        // a microsecond keeps quick scripted clicks single; the adapter follows the test clock.
        mWindow->context().setMouseButtonMultiClickTimeout(1e-6);
    }

    void TearDown() override
    {
        mWindow->input().injectKeyUp(CEGUI::Key::LeftControl);
        mWindow->input().injectKeyUp(CEGUI::Key::LeftShift);
        mWindow->context().setRootWindow(nullptr);
        wm().destroyWindow(mRoot);
        VORN::GuiSystem::freeDeadWindows();
        TreeView_Container::releaseWindowPools();
        sGui->destroyWindow(mWindow);
    }

    static CEGUI::WindowManager& wm() { return CEGUI::WindowManager::getSingleton(); }

    // A panel of the given pixel size at (x, y) under the root.
    CEGUI::Window* panel(float x, float y, float w, float h)
    {
        CEGUI::Window* window = wm().createWindow("DefaultWindow");
        window->setArea(CEGUI::URect(CEGUI::UDim(0, x), CEGUI::UDim(0, y), CEGUI::UDim(0, x + w), CEGUI::UDim(0, y + h)));
        mRoot->addChild(window);
        return window;
    }

    void moveTo(const CEGUI::Vector2f& p) { mWindow->input().injectMousePosition(p.d_x, p.d_y); }

    void click(const CEGUI::Vector2f& p, CEGUI::MouseButton button = CEGUI::LeftButton)
    {
        moveTo(p);
        mWindow->input().injectMouseButtonDown(button);
        mWindow->input().injectMouseButtonUp(button);
        mTime += 1.0;  // never part of a double click unless asked
    }

    void doubleClick(const CEGUI::Vector2f& p)
    {
        moveTo(p);
        mWindow->input().injectMouseButtonDown(CEGUI::LeftButton);
        mWindow->input().injectMouseButtonUp(CEGUI::LeftButton);
        mTime += 0.1;
        mWindow->input().injectMouseButtonDown(CEGUI::LeftButton);
        mWindow->input().injectMouseButtonUp(CEGUI::LeftButton);
        mTime += 1.0;
    }

    static CEGUI::Vector2f centreOf(const CEGUI::Window* window)
    {
        const CEGUI::Rectf r = window->getUnclippedOuterRect().get();
        return CEGUI::Vector2f((r.left() + r.right()) / 2, (r.top() + r.bottom()) / 2);
    }

    static VORN::GuiSystem* sGui;
    VORN::GuiWindow* mWindow = nullptr;
    CEGUI::Window* mRoot = nullptr;
    double mTime = 0;
};

}  // namespace zel::widgettest
