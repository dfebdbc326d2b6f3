// Point capture in the program's main window under a virtual X server: a segment is drawn in the
// scene, the pointer is moved by xdotool onto the pixel of its end in the view inside the main
// window, and the main window's frame in point input snaps that end. The
// marker is then drawn at the end in the view's picture (kvta_capture_view.png), and the screen
// is taken by ImageMagick's import (kvta_capture_screen.png) in the working folder.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ShellFixture.h"
#include "TestSupport.h"
#include "app/AppShell.h"
#include "app/AppWindow.h"
#include "app/CaptureWiring.h"
#include "app/GraphicsSystem.h"
#include "foundation/CurrentUser.h"
#include "foundation/Settings.h"
#include "foundation/StartupFolder.h"
#include "geometry/MultiLine.h"
#include "model/CollisionManager3.h"
#include "model/ControlPoint2D.h"
#include "model/ObjectManager.h"
#include "model/Shape3D.h"
#include "render/RenderManager.h"
#include "render/RenderPackage.h"
#include "ui/GUI_Console.h"
#include "ui/GUI_Main.h"
#include "vorn/core/Camera.h"
#include "vorn/core/Image.h"
#include "vorn/core/PixelBox.h"
#include "vorn/core/RenderTexture.h"

namespace zel {
namespace {

namespace fs = std::filesystem;
using VORN::Vector3;

class CaptureWindow : public GraphicsSystemTest {
protected:
    void frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            system->update(0.016f);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
};

TEST_F(CaptureWindow, PointerOnASegmentEndCapturesThatEnd)
{
    ASSERT_TRUE(system->initialise());
    CaptureWiring* wiring = shell->capture();
    ASSERT_NE(wiring, nullptr);
    CollisionManager3* cm = CollisionManager3::getSingletonPtr();
    ASSERT_NE(cm, nullptr);
    ObjectManager* om = ObjectManager::getSingletonPtr();
    ASSERT_NE(om, nullptr);

    // The 3D view inside the main window, 10 m high, looking down on the plan.
    GUI_Main* main = GUI_Main::getSingletonPtr();
    ASSERT_NE(main, nullptr);
    frames(2);  // the first frames lay the window out
    RenderPackage* package = main->currentPackage();
    ASSERT_NE(package, nullptr);
    const auto [left, top, viewWidth, viewHeight] = main->viewportPixelRect();
    const int w = int(viewWidth), h = int(viewHeight);
    ASSERT_GT(w, 0);
    ASSERT_GT(h, 0);
    package->resize(uint32_t(w), uint32_t(h));
    package->setViewWindow(10.0f * float(w) / float(h), 10.0f);
    package->backgroundColour = {1.0f, 1.0f, 1.0f, 1.0f};

    auto shape = om->addFreeShape();
    const Vector3 end(2.0f, 0.0f, 1.0f);
    shape->outline->addPoint(Vector3(-2.0f, 0.0f, -1.5f));
    shape->outline->addPoint(end);
    shape->markRenderDataDirty();
    // Frames until the segment is in the scene tree.
    for (int i = 0; i < 300 && cm->currentObjectList().items.empty(); ++i)
        frames(1);
    ASSERT_FALSE(cm->currentObjectList().items.empty()) << "the segment never reached the scene tree";

    // The window pixel of the end: the view is orthographic, so window position is linear in
    // the plan position; solve with the rays of three corners.
    const VORN::Camera& camera = *package->camera;
    const Vector3 o00 = camera.getCameraToViewportRay(0, 0).getOrigin();
    const Vector3 o10 = camera.getCameraToViewportRay(1, 0).getOrigin();
    const Vector3 o01 = camera.getCameraToViewportRay(0, 1).getOrigin();
    const Vector3 du = o10 - o00, dv = o01 - o00, d = end - o00;
    const float det = du.x * dv.z - du.z * dv.x;
    ASSERT_NE(det, 0.0f);
    const float u = (d.x * dv.z - d.z * dv.x) / det;
    const float v = (du.x * d.z - du.z * d.x) / det;
    const int px = int(u * float(w) + 0.5f), py = int(v * float(h) + 0.5f);
    ASSERT_GE(px, 0);
    ASSERT_LT(px, w);
    ASSERT_GE(py, 0);
    ASSERT_LT(py, h);

    // Screen position of the window (no window manager moves it under the virtual server).
    int wx = 0, wy = 0;
    SDL_GetWindowPosition(window->mainSdlWindow(), &wx, &wy);
    const auto moveTo = [&](int x, int y) {
        return testsupport::runProgram({"/usr/bin/xdotool", "mousemove", "--sync", std::to_string(wx + int(left) + x),
                                        std::to_string(wy + int(top) + y)});
    };

    system->captureMask = 0x40B;  // end, mid and intersection points, capture on
    main->mode = 0x80000;  // point input: the frame snaps the point under the pointer
    // Off the segment first, so the move onto the end is a real move.
    moveTo(5, 5);
    frames(5);
    ASSERT_EQ(moveTo(px, py), 0);
    for (int i = 0; i < 200 && cm->currentCapture.kind != 0x1; ++i)
        frames(1);
    EXPECT_EQ(cm->currentCapture.kind, 0x1);
    EXPECT_TRUE(cm->currentCapture.point.positionEquals(end, 1e-4f));
    EXPECT_TRUE(main->hitPoint.positionEquals(end, 1e-4f)) << main->hitPoint.x << " " << main->hitPoint.z;

    // The cursor marker sits on the end.
    ASSERT_NE(cm->captureMarker, nullptr);
    EXPECT_TRUE(cm->captureMarker->flags & ControlPointItem::kVisible);
    EXPECT_TRUE(cm->captureMarker->position.positionEquals(end, 1e-4f));
    EXPECT_EQ(cm->captureMarker->shape, 1);

    requestRedraw();
    frames(3);
    std::vector<uint8_t> pixels(size_t(w) * size_t(h) * 4);
    package->mainTarget->copyContentsToMemory(VORN::PixelBox(uint32_t(w), uint32_t(h), 1, VORN::PF_A8R8G8B8, pixels.data()));
    VORN::Image image;
    image.loadDynamicImage(pixels.data(), uint32_t(w), uint32_t(h), VORN::PF_A8R8G8B8);
    image.save((fs::current_path() / "kvta_capture_view.png").string());
    // A dark red marker pixel (more red than green and blue) near the end's pixel.
    int reddish = 0;
    for (int y = py - 6; y <= py + 6; ++y)
        for (int x = px - 6; x <= px + 6; ++x) {
            if (x < 0 || y < 0 || x >= w || y >= h)
                continue;
            const uint8_t* p = &pixels[(size_t(y) * size_t(w) + size_t(x)) * 4];
            // A8R8G8B8 in memory: blue, green, red, alpha.
            if (p[2] > 60 && p[2] > p[1] + 40 && p[2] > p[0] + 40)
                ++reddish;
        }
    EXPECT_GT(reddish, 0) << "no marker pixel near (" << px << ", " << py << ")";
    testsupport::runProgram(
        {"/usr/bin/import", "-window", "root", (fs::current_path() / "kvta_capture_screen.png").string()});

    main->mode = 0;
}

}  // namespace
}  // namespace zel
