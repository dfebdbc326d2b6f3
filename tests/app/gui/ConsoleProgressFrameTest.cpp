// The console in the main window with the real engine under a virtual X server: a progress value
// set while a long operation blocks the frame loop is drawn and shown at once. Label app_gui.
#include <gtest/gtest.h>

#include <CEGUI/CEGUI.h>

#include "ShellFixture.h"

namespace zel {
namespace {

using ConsoleInMainWindow = ShellFixture;

TEST_F(ConsoleInMainWindow, ProgressDrawsAFrameAtOnce)
{
    auto& manager = CEGUI::WindowManager::getSingleton();
    CEGUI::Window* strip = manager.createWindow("DefaultWindow");
    strip->setArea(CEGUI::URect(CEGUI::UDim(0, 0), CEGUI::UDim(1, -160), CEGUI::UDim(1, 0), CEGUI::UDim(1, 0)));
    window->mainRootWindow()->addChild(strip);
    console.attach(strip, window->mainRenderWindow());

    const int before = window->mainDrawCount();
    console.setProgress(0.5f);
    EXPECT_EQ(window->mainDrawCount(), before + 1);
    EXPECT_TRUE(console.progressBar()->isVisible());
    EXPECT_EQ(std::string(console.progressText()->getText().c_str()), "50.0%");
    console.setProgress(1.0f);
    EXPECT_EQ(window->mainDrawCount(), before + 2);
    EXPECT_FALSE(console.progressBar()->isVisible());

    // A message printed during the operation is in that frame too.
    console.print("正在生成", kConsoleHint, kConsoleBlack);
    console.setProgress(0.25f);
    EXPECT_NE(std::string(console.textWindow()->getText().c_str()).find("正在生成"), std::string::npos);
    manager.destroyWindow(strip);
}

}  // namespace
}  // namespace zel
