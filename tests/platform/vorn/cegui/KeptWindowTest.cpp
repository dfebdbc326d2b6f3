// The window kept to take the keyboard again when its operating-system window gets it back, on
// CEGUI's null renderer: a kept window that was destroyed is forgotten, and no window made later
// takes the keys in its place; a kept window still there takes them only where the hand-back
// allows it.
#include <gtest/gtest.h>

#include <CEGUI/CEGUI.h>

#include <string>
#include <vector>

#include "vorn/cegui/GuiSystem.h"
#include "vorn/cegui/KeptWindow.h"

namespace VORN {
namespace {

class KeptWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { sGui = new GuiSystem(GuiBackend::createNull(), CEGUI::Sizef(800, 600)); }
    static void TearDownTestSuite()
    {
        delete sGui;
        sGui = nullptr;
    }
    void SetUp() override
    {
        mWindow = sGui->createWindow(CEGUI::Sizef(800, 600));
        mRoot = wm().createWindow("DefaultWindow", "root");
        mRoot->setArea(CEGUI::URect(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0), CEGUI::UDim(1, 0), CEGUI::UDim(1, 0)));
        mWindow->context().setRootWindow(mRoot);
    }
    void TearDown() override
    {
        mWindow->context().setRootWindow(nullptr);
        wm().destroyWindow(mRoot);
        wm().cleanDeadPool();
        sGui->destroyWindow(mWindow);
    }
    static CEGUI::WindowManager& wm() { return CEGUI::WindowManager::getSingleton(); }
    CEGUI::Window* add(const std::string& name, CEGUI::Window* parent = nullptr)
    {
        CEGUI::Window* window = wm().createWindow("centre/Editbox", name);
        window->setArea(CEGUI::URect(CEGUI::UDim(0, 10), CEGUI::UDim(0, 10), CEGUI::UDim(0, 110), CEGUI::UDim(0, 34)));
        (parent ? parent : mRoot)->addChild(window);
        return window;
    }
    // The main window lost the keyboard while `box` had it.
    void loseKeys(KeptWindow& kept, CEGUI::Window* box)
    {
        mRoot->activate();
        box->activate();
        ASSERT_EQ(mRoot->getActiveChild(), box);
        kept.keep(mRoot->getActiveChild());
        mRoot->deactivate();
        ASSERT_EQ(mRoot->getActiveChild(), nullptr);
    }

    static GuiSystem* sGui;
    GuiWindow* mWindow = nullptr;
    CEGUI::Window* mRoot = nullptr;
};
GuiSystem* KeptWindowTest::sGui = nullptr;

// A panel that had the keys is destroyed with its boxes (a new project rebuilds the panels) and new
// boxes are made, perhaps in the freed memory. The kept box is forgotten with its destruction, and
// no new box takes the keys when the window gets them back.
TEST_F(KeptWindowTest, ADestroyedWindowIsForgottenAndNoLaterWindowTakesTheKeysForIt)
{
    KeptWindow kept;
    CEGUI::Window* panel = wm().createWindow("DefaultWindow", "panel");
    mRoot->addChild(panel);
    CEGUI::Window* box = add("box", panel);
    ASSERT_NO_FATAL_FAILURE(loseKeys(kept, box));
    wm().destroyWindow(panel);
    wm().cleanDeadPool();
    EXPECT_EQ(kept.get(), nullptr) << "the kept window outlived its destruction";

    std::vector<CEGUI::Window*> made;
    for (int i = 0; i < 8; ++i)
        made.push_back(add("new" + std::to_string(i)));
    kept.giveKeysBack(mRoot);
    EXPECT_EQ(mRoot->getActiveChild(), nullptr);
    for (CEGUI::Window* window : made)
        EXPECT_FALSE(window->isActive()) << window->getName();
}

// A kept window still there: it takes the keys again when it is shown under the root and no other
// window took them meanwhile; it is forgotten after one hand-back.
TEST_F(KeptWindowTest, AKeptWindowTakesTheKeysOnlyWhereTheHandBackAllowsIt)
{
    struct Case {
        const char* what;
        bool hidden, moved, otherActive, expected;
    };
    for (const Case& c : {Case{"shown under the root", false, false, false, true},
                          Case{"hidden meanwhile", true, false, false, false},
                          Case{"moved under another root", false, true, false, false},
                          Case{"another window took the keys", false, false, true, false}}) {
        SCOPED_TRACE(c.what);
        KeptWindow kept;
        CEGUI::Window* box = add("box");
        CEGUI::Window* other = add("other");
        CEGUI::Window* elsewhere = wm().createWindow("DefaultWindow", "elsewhere");
        ASSERT_NO_FATAL_FAILURE(loseKeys(kept, box));
        if (c.hidden)
            box->hide();
        if (c.moved) {
            mRoot->removeChild(box);
            elsewhere->addChild(box);
        }
        if (c.otherActive)
            other->activate();
        kept.giveKeysBack(mRoot);
        EXPECT_EQ(box->isActive() && box->isAncestor(mRoot), c.expected);
        EXPECT_EQ(kept.get(), nullptr);
        wm().destroyWindow(elsewhere);
        if (!c.moved)
            wm().destroyWindow(box);
        wm().destroyWindow(other);
        wm().cleanDeadPool();
    }
}

}  // namespace
}  // namespace VORN
