// The main window on CEGUI's null renderer (display size first, the real "centre" scheme, fonts
// and layout) with the engine on headless OpenGL: the view inside the window, the layout of the
// work areas by phase, the phase table, the compatibility probe's pixel count, the auto-save
// policy and trigger, the background colour, navigation (pan, wheel zoom, zoom-out cap) and the
// standard views.
#include <gtest/gtest.h>

#include <CEGUI/CEGUI.h>
#include <SDL2/SDL.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "HeadlessEngine.h"
#include "TestSupport.h"
#include "app/GraphicsSystem.h"
#include "app/ProjectPreview.h"
#include "dialogs/GUI_AppointReference.h"
#include "dialogs/GUI_BuildingList.h"
#include "dialogs/GUI_Conflict.h"
#include "dialogs/GUI_LayerSetting.h"
#include "dialogs/GUI_LayoutManager.h"
#include "dialogs/GUI_ModelSetting.h"
#include "dialogs/GUI_SetPrefab.h"
#include "foundation/CurrentUser.h"
#include "foundation/Settings.h"
#include "foundation/StartupFolder.h"
#include "model/BaseObject.h"
#include "model/CollisionManager3.h"
#include "render/RenderManager.h"
#include "render/RenderPackage.h"
#include "ui/GUI_Console.h"
#include "ui/GUI_Main.h"
#include "ui/GUI_SelectionProperty.h"
#include "vorn/cegui/GuiSystem.h"
#include "vorn/core/Camera.h"
#include "vorn/core/Math.h"
#include "vorn/core/SceneManager.h"

namespace zel {
namespace {

using VORN::Quaternion;
using VORN::Vector3;

// Same turn: equal components, or all negated.
bool sameTurn(const Quaternion& a, const Quaternion& b)
{
    auto near = [](const Quaternion& p, const Quaternion& q) {
        return std::fabs(p.w - q.w) < 1e-5f && std::fabs(p.x - q.x) < 1e-5f && std::fabs(p.y - q.y) < 1e-5f &&
               std::fabs(p.z - q.z) < 1e-5f;
    };
    return near(a, b) || near(a, -b);
}

class MainWindowView : public ::testing::Test, protected testsupport::HeadlessEngine {
protected:
    static void SetUpTestSuite()
    {
        if (!sGui)
            sGui = new VORN::GuiSystem(VORN::GuiBackend::createNull(), CEGUI::Sizef(1280, 720));
    }

    void SetUp() override
    {
        setCurrentUserName("tester");
        userSettings.clear();
        globalSettings.clear();
        std::string why;
        engineUp = startHeadlessEngine(false, &why);
        if (engineUp) {
            scene = root->createSceneManager(0, 1, VORN::INSTANCING_CULLING_SINGLETHREAD, "main_view");
            render = makeRenderManager(scene);
        }
        graphics = std::make_unique<GraphicsSystem>();
        graphics->createProjectServices();
        window = sGui->createWindow(CEGUI::Sizef(1280, 720));
        rootWindow = CEGUI::WindowManager::getSingleton().createWindow("DefaultWindow", "main_view_root");
        rootWindow->setArea(CEGUI::URect(CEGUI::UDim(0, 0), CEGUI::UDim(0, 0), CEGUI::UDim(1, 0), CEGUI::UDim(1, 0)));
        window->context().setRootWindow(rootWindow);
        main = std::make_unique<GUI_Main>(rootWindow, &console);
        main->setVisible(true);
        main->update(0.0);  // the first frame lays out
    }

    void TearDown() override
    {
        main.reset();
        window->context().setRootWindow(nullptr);
        CEGUI::WindowManager::getSingleton().destroyWindow(rootWindow);
        sGui->destroyWindow(window);
        graphics.reset();
        render.reset();
        userSettings.clear();
        globalSettings.clear();
        GUI_Main::counterAtLastSave = 0;
    }

    // Pixel rectangle (left, top, width, height) of a window.
    static std::array<float, 4> rectOf(const CEGUI::Window* w)
    {
        const CEGUI::Rectf r = w->getUnclippedOuterRect().get();
        return {r.left(), r.top(), r.getWidth(), r.getHeight()};
    }

    // The world point under a window pixel on the plane through the orbit centre facing the
    // camera (orthographic: the ray origin moved onto that plane).
    Vector3 worldUnder(float x, float y) const
    {
        VORN::Ray ray;
        EXPECT_TRUE(main->buildPickRay(int(x), int(y), ray));
        return ray.getOrigin();
    }

    static inline VORN::GuiSystem* sGui = nullptr;
    bool engineUp = false;
    VORN::SceneManager* scene = nullptr;
    std::unique_ptr<RenderManager> render;
    std::unique_ptr<GraphicsSystem> graphics;
    VORN::GuiWindow* window = nullptr;
    CEGUI::Window* rootWindow = nullptr;
    GUI_Console console;
    std::unique_ptr<GUI_Main> main;
};

TEST_F(MainWindowView, AreasAreLaidOutByPhase)
{
    const float T = main->areaUp->getPixelSize().d_height;
    struct Case {
        int phase;
        float viewX, viewWidth, leftWidth;
    };
    // W = 1280, H = 720.
    const Case cases[] = {{2, 150, 1280 - 250 - 150, 150}, {1, 250, 1280 - 250 - 250, 250}, {0, 0, 1280 - 250, 250}};
    for (const Case& c : cases) {
        graphics->workPhase = c.phase;
        main->layoutAreas();
        SCOPED_TRACE(c.phase);
        EXPECT_EQ(rectOf(main->areaUp), (std::array<float, 4>{0, 0, 1280, T}));
        EXPECT_EQ(rectOf(main->areaDown), (std::array<float, 4>{0, 720 - 80, 1280 - 250 + 1, 80}));
        EXPECT_EQ(rectOf(main->areaLeft), (std::array<float, 4>{0, T, c.leftWidth, 720 - T - 80 + 1}));
        EXPECT_EQ(rectOf(main->areaRight), (std::array<float, 4>{1280 - 250, T, 250, 720 - T}));
        EXPECT_EQ(rectOf(main->viewArea[0]), (std::array<float, 4>{c.viewX, T, c.viewWidth, 720 - T - 80}));
    }
}

TEST_F(MainWindowView, PhaseSwitchShowsThePanelsOfItsRow)
{
    struct Row {
        int phase;
        int graphicsPhase;  // after the switch, starting from phase 2
        bool left, buildingList, setPrefab, conflict, selectionProperty, layerSetting, modelSetting, layoutManager,
            appointReference;
    };
    const Row rows[] = {
        {0, 0, false, false, false, false, false, true, false, false, false},
        {1, 1, true, false, true, true, true, false, true, false, false},
        {2, 2, true, true, false, false, true, false, false, false, false},
        {3, 2, true, false, false, false, false, false, false, true, false},  // the phase stays
        {4, 4, true, true, false, false, true, false, false, false, false},
        {5, 5, true, false, false, false, false, false, false, false, true},
    };
    for (const Row& r : rows) {
        graphics->workPhase = 2;
        main->switchPhase(r.phase);
        SCOPED_TRACE(r.phase);
        EXPECT_EQ(graphics->workPhase, r.graphicsPhase);
        EXPECT_EQ(main->areaLeft->isVisible(), r.left);
        EXPECT_EQ(main->buildingList->visible, r.buildingList);
        EXPECT_EQ(main->setPrefab->visible, r.setPrefab);
        EXPECT_EQ(main->conflict->visible, r.conflict);
        EXPECT_EQ(main->selectionProperty->visible, r.selectionProperty);
        EXPECT_EQ(main->layerSetting->visible, r.layerSetting);
        EXPECT_EQ(main->modelSetting->visible, r.modelSetting);
        EXPECT_EQ(main->layoutManager->visible, r.layoutManager);
        EXPECT_EQ(main->appointReference->visible, r.appointReference);
    }
    // Outside 0..5: no panel and no graphics phase changes.
    graphics->workPhase = 4;
    main->switchPhase(9);
    EXPECT_EQ(graphics->workPhase, 4);
    EXPECT_TRUE(main->appointReference->visible);
}

TEST_F(MainWindowView, ProbeCountsPureRedCentrePixels)
{
    // 40 x 30 picture, centre block columns 17..22, rows 12..17.
    auto picture = [](int redPixels, bool nearRed) {
        std::vector<uint8_t> rgba(40 * 30 * 4, 0);
        int placed = 0;
        for (int row = 12; row <= 17; ++row)
            for (int column = 17; column <= 22; ++column)
                if (placed < redPixels) {
                    uint8_t* p = &rgba[(size_t(row) * 40 + size_t(column)) * 4];
                    p[0] = 255;
                    p[3] = 255;
                    ++placed;
                }
        // Just outside the block, and an almost red pixel inside: neither counts.
        rgba[(size_t(11) * 40 + 20) * 4] = 255;
        rgba[(size_t(12) * 40 + 23) * 4] = 255;
        if (nearRed) {
            uint8_t* p = &rgba[(size_t(17) * 40 + 22) * 4];
            p[0] = 255;
            p[1] = 1;
        }
        return rgba;
    };
    struct Case {
        int red;
        bool compatibility;
    };
    for (const Case c : {Case{3, true}, Case{4, false}, Case{36, false}, Case{0, true}}) {
        const auto rgba = picture(c.red, c.red < 36);
        const int count = GUI_Main::countCentreRedPixels(rgba.data(), 40, 30, 40 * 4);
        EXPECT_EQ(count, c.red);
        EXPECT_EQ(count < 4, c.compatibility);
    }
}

TEST_F(MainWindowView, AutoSavePolicyAndTriggerWithAFakeClock)
{
    setSettingValue(currentUserName(), "AlwaysAutoSave", "1<>600<>50");
    main->loadAutoSavePolicy();
    EXPECT_TRUE(main->alwaysAutoSave);
    EXPECT_FLOAT_EQ(main->autoSaveInterval, 600.0f);
    EXPECT_EQ(main->autoSaveThreshold, 50);
    setSettingValue(currentUserName(), "AlwaysAutoSave", "0<>900");
    main->loadAutoSavePolicy();
    EXPECT_FLOAT_EQ(main->autoSaveInterval, 600.0f) << "two parts change nothing";

    main->autoSaveInterval = 300;
    main->autoSaveThreshold = 30;
    main->autoSaveElapsed = 0;
    int saves = 0;
    main->autoSave = [&] { ++saves; };
    // One check every 300 s of frames; the counter is the undo stack's applied-record count.
    auto run = [&](float seconds, int64_t applied) {
        for (float t = 0; t < seconds; t += 1.0f)
            main->checkAutoSave(1.0f, applied);
    };
    run(301, 30);
    EXPECT_EQ(saves, 0) << "30 edits are not enough";
    run(301, 31);
    EXPECT_EQ(saves, 1) << "31 edits save";
    EXPECT_EQ(GUI_Main::counterAtLastSave, 31);
    run(3000, 61);
    EXPECT_EQ(saves, 1) << "30 more, however long";
    run(301, 10);
    EXPECT_EQ(GUI_Main::counterAtLastSave, 10) << "undone below: the count restarts there";
    run(301, 41);
    EXPECT_EQ(saves, 2);
}

TEST_F(MainWindowView, BackgroundIndexIsClampedAndStored)
{
    main->setBackgroundColourIndex(7);
    EXPECT_EQ(GUI_Main::backgroundColourIndex(), 2);
    EXPECT_EQ(GUI_Main::backgroundColour(), (std::array<float, 4>{0, 0, 0, 1}));
    EXPECT_EQ(getSettingValue(currentUserName(), "BackgroundCoulorIndex"), "2");
    userSettings.clear();
    main->setBackgroundColourIndex(2);
    EXPECT_EQ(getSettingValue(currentUserName(), "BackgroundCoulorIndex"), "") << "the same index writes nothing";
    main->setBackgroundColourIndex(-1);
    EXPECT_EQ(GUI_Main::backgroundColourIndex(), 0);
    main->setBackgroundColourIndex(1);
    if (RenderPackage* package = main->currentPackage()) {
        EXPECT_FLOAT_EQ(package->backgroundColour[0], 2.0f / 3.0f);
    }
}

TEST_F(MainWindowView, ViewIsTheFirstPackageShownInsideTheViewArea)
{
    if (!engineUp)
        GTEST_SKIP() << testsupport::kNoHeadlessGL;
    RenderPackage* package = main->currentPackage();
    ASSERT_NE(package, nullptr);
    EXPECT_EQ(render->packages.front(), package);
    EXPECT_EQ(graphics->viewPackage, package);
    EXPECT_EQ(package->visibilityMask, 0xEFFFFFFFu);
    const auto view = rectOf(main->viewArea[0]);
    EXPECT_EQ(main->viewportPixelRect(), view);
    ASSERT_TRUE(package->targets[0]);
    EXPECT_EQ(package->targets[0]->getWidth(), uint32_t(view[2]));
    EXPECT_EQ(package->targets[0]->getHeight(), uint32_t(view[3]));
    EXPECT_EQ(main->viewports.front().imageName.rfind("viewport_cegui_img", 0), 0u);
    EXPECT_EQ(std::string(main->viewports.front().imageWindow->getProperty("Image").c_str()),
              main->viewports.front().imageName);

    // A resize only sets the flag; the next frame lays out and asks for the probe.
    main->probeDone = true;
    main->windowResized(1280, 720);
    EXPECT_TRUE(main->layoutPending);
    EXPECT_FALSE(main->probePending);
    main->update(0.0);
    EXPECT_FALSE(main->layoutPending);

    // Rays: outside the image none, inside through the camera.
    VORN::Ray ray;
    EXPECT_FALSE(main->buildPickRay(int(view[0] - 5), int(view[1] + 10), ray));
    EXPECT_TRUE(main->buildPickRay(int(view[0] + view[2] / 2), int(view[1] + view[3] / 2), ray));
}

TEST_F(MainWindowView, ProbeRunsAtTheStartOfTheNextFrameAndSetsTheCompatibilityMode)
{
    if (!engineUp)
        GTEST_SKIP() << testsupport::kNoHeadlessGL;
    RenderPackage* package = main->currentPackage();
    ASSERT_NE(package, nullptr);
    int rendered = 0;
    main->renderProbeFrame = [&] {
        ++rendered;
        requestRedraw();
        render->renderFrame();
    };
    // A picture all red (the background) counts 36 of 36; one all grey none.
    struct Case {
        std::array<float, 4> background;
        bool compatibility;
    };
    for (const Case& c : {Case{{1, 0, 0, 1}, false}, Case{{2.0f / 3.0f, 2.0f / 3.0f, 2.0f / 3.0f, 1}, true}}) {
        package->backgroundColour = c.background;
        main->probeDone = false;
        rendered = 0;
        main->windowResized(1280, 720);
        EXPECT_EQ(rendered, 0) << "never inside the window event";
        EXPECT_FALSE(main->probeDone);
        main->update(0.0);
        EXPECT_EQ(rendered, 1);
        EXPECT_TRUE(main->probeDone);
        EXPECT_EQ(GUI_Main::compatibilityMode, c.compatibility);
        EXPECT_EQ(BaseObject::useLowShaderForRebar(), c.compatibility);
        EXPECT_EQ(main->compatibilityNotice->isVisible(), c.compatibility);
        // Once done, later resizes do not probe again.
        main->windowResized(1280, 720);
        main->update(0.0);
        EXPECT_EQ(rendered, 1);
    }
    // A minimised window (zero size) lays out without probing.
    main->probeDone = false;
    main->windowResized(0, 0);
    main->update(0.0);
    EXPECT_FALSE(main->probeDone);
    GUI_Main::compatibilityMode = false;
    BaseObject::setUseLowShaderForRebar(false);
}

TEST_F(MainWindowView, PanKeepsTheWorldPointUnderThePointer)
{
    if (!engineUp)
        GTEST_SKIP() << testsupport::kNoHeadlessGL;
    RenderPackage* package = main->currentPackage();
    ASSERT_NE(package, nullptr);
    package->camera->setOrientation(Quaternion(VORN::Radian(0.4f), Vector3(0.3f, 1.0f, 0.2f).normalisedCopy()));
    const auto [left, top, w, h] = main->viewportPixelRect();
    const float x0 = left + w * 0.3f, y0 = top + h * 0.6f, x1 = left + w * 0.55f, y1 = top + h * 0.4f;
    const Vector3 before = worldUnder(x0, y0);
    const Vector3 focus = package->focusPoint;
    main->panView(int(x0), int(y0), int(x1), int(y1));
    const Vector3 after = worldUnder(float(int(x1)), float(int(y1)));
    // Same point on the line of sight: the difference lies along the viewing direction.
    const Vector3 d = after - before;
    const Vector3 across = d - package->camera->getDirection() * d.dotProduct(package->camera->getDirection());
    EXPECT_LT(across.length(), package->camera->getOrthoWindowHeight() * 1e-4f);
    EXPECT_NE(package->focusPoint, focus) << "the orbit centre moves with the camera";
}

// A middle drag in steps, with frames between some of them: on a busy machine the last motions
// and the release come in before the next frame, and the drag still moves the view by the whole
// travel. The release carries its own position (as SDL's does), so motions lost on the way cost
// nothing either.
TEST_F(MainWindowView, MiddleDragMovesTheViewByTheWholeTravelWhateverTheFrames)
{
    if (!engineUp)
        GTEST_SKIP() << testsupport::kNoHeadlessGL;
    RenderPackage* package = main->currentPackage();
    ASSERT_NE(package, nullptr);
    const auto [left, top, w, h] = main->viewportPixelRect();
    const int x0 = int(left + w * 0.5f), y0 = int(top + h * 0.5f);
    auto motion = [this](int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        main->mouseMoved(e);
    };
    struct Case {
        const char* name;
        int framesBeforeRelease;  // steps followed by a frame; the rest come in before the release
        int stepsSeen;            // motions that arrive at all
    };
    for (const Case c : {Case{"a frame after every step", 6, 6}, Case{"the last step before the release", 5, 6},
                         Case{"the last three steps", 3, 6}, Case{"no frame at all", 0, 6},
                         Case{"the last three motions lost", 2, 3}, Case{"every motion lost", 0, 0}}) {
        SCOPED_TRACE(c.name);
        package->camera->setOrientation(GUI_Main::topViewOrientation(Quaternion::IDENTITY));
        const Vector3 before = worldUnder(float(x0), float(y0));
        // The press (as the viewport's handler records it).
        main->pointerX = main->previousPointerX = x0;
        main->pointerY = main->previousPointerY = y0;
        main->mode = GUI_Main::kModePan;
        const int dx = 120, dy = -60;
        for (int i = 1; i <= c.stepsSeen; ++i) {
            motion(x0 + dx * i / 6, y0 + dy * i / 6);
            if (i <= c.framesBeforeRelease)
                main->update(0.016);
        }
        // The release carries its own position, as the window system's does.
        SDL_Event up{};
        up.type = SDL_MOUSEBUTTONUP;
        up.button.button = SDL_BUTTON_MIDDLE;
        up.button.x = x0 + dx;
        up.button.y = y0 + dy;
        main->mouseReleased(up);
        EXPECT_EQ(main->mode, 0u);
        main->update(0.016);
        const Vector3 after = worldUnder(float(x0 + dx), float(y0 + dy));
        const Vector3 d = after - before;
        const Vector3 across = d - package->camera->getDirection() * d.dotProduct(package->camera->getDirection());
        EXPECT_LT(across.length(), package->camera->getOrthoWindowHeight() * 1e-4f);
    }
}

// Point input on a busy machine: the move to a place and the press there come in before the
// next frame. The point a command takes is the press's own, on the floor's plane, whatever the
// frames did; before, it stayed where the last frame had seen the pointer.
TEST_F(MainWindowView, PointInputTakesThePressedPixelWhateverTheFrames)
{
    if (!engineUp)
        GTEST_SKIP() << testsupport::kNoHeadlessGL;
    std::unique_ptr<CollisionManager3> ownCollisions;
    if (!CollisionManager3::getSingletonPtr())
        ownCollisions = std::make_unique<CollisionManager3>();
    RenderPackage* package = main->currentPackage();
    ASSERT_NE(package, nullptr);
    package->camera->setOrientation(GUI_Main::topViewOrientation(Quaternion::IDENTITY));
    CEGUI::Window* image = main->viewports[main->currentViewport].imageWindow;
    ASSERT_NE(image, nullptr);
    const auto [left, top, w, h] = main->viewportPixelRect();
    main->mode = GUI_Main::kModePointInput;
    auto motion = [this](int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        main->mouseMoved(e);
    };
    struct Case {
        const char* name;
        bool frameAfterMove;
        float u, v;  // the pressed place in the view, as parts of its size
    };
    for (const Case c : {Case{"a frame between move and press", true, 0.3f, 0.6f},
                         Case{"move and press in one frame", false, 0.7f, 0.4f},
                         Case{"again without a frame, elsewhere", false, 0.2f, 0.25f}}) {
        SCOPED_TRACE(c.name);
        const int x = int(left + w * c.u), y = int(top + h * c.v);
        motion(x, y);
        if (c.frameAfterMove)
            main->update(0.016);
        CEGUI::MouseEventArgs press(image);
        press.position = CEGUI::Vector2f(float(x), float(y));
        press.button = CEGUI::LeftButton;
        main->onViewportPress(press);
        Vector3 want = worldUnder(float(x), float(y));
        want.y = 0.0f;
        EXPECT_TRUE(main->hitPoint.positionEquals(want, package->camera->getOrthoWindowHeight() * 1e-4f))
            << main->hitPoint.x << ", " << main->hitPoint.y << ", " << main->hitPoint.z << " instead of " << want.x
            << ", " << want.y << ", " << want.z;
        main->leftButtonHeld = false;
        main->mode = GUI_Main::kModePointInput;
        main->update(0.016);
    }
}

TEST_F(MainWindowView, WheelNotchScalesAboutThePointerAndZoomOutIsCapped)
{
    if (!engineUp)
        GTEST_SKIP() << testsupport::kNoHeadlessGL;
    RenderPackage* package = main->currentPackage();
    ASSERT_NE(package, nullptr);
    VORN::Camera& camera = *package->camera;
    const auto [left, top, w, h] = main->viewportPixelRect();
    const float x = left + w * 0.8f, y = top + h * 0.25f;
    const Vector3 before = worldUnder(x, y);
    const float height = camera.getOrthoWindowHeight();
    main->applyZoom(2.0f, int(x), int(y));  // one notch
    EXPECT_NEAR(camera.getOrthoWindowHeight(), height * 0.9090909f * 0.9090909f, height * 1e-5f);
    const Vector3 after = worldUnder(x, y);
    const Vector3 d = after - before;
    const Vector3 across = d - camera.getDirection() * d.dotProduct(camera.getDirection());
    EXPECT_LT(across.length(), height * 1e-3f);

    // Zooming out stops at an orthographic height of 1e6 m.
    for (int i = 0; i < 400; ++i)
        main->applyZoom(-2.0f, int(x), int(y));
    EXPECT_LE(camera.getOrthoWindowHeight(), GUI_Main::kMaxOrthoHeight * 1.0001f);
    EXPECT_GT(camera.getOrthoWindowHeight(), GUI_Main::kMaxOrthoHeight * 0.9f);
    // Zooming in stops at 0.1 m.
    for (int i = 0; i < 400; ++i)
        main->applyZoom(2.0f, int(x), int(y));
    EXPECT_LE(camera.getOrthoWindowHeight(), 0.1f);
    EXPECT_GT(camera.getOrthoWindowHeight(), 0.1f * 0.8f);
}

TEST_F(MainWindowView, StandardViewsTurnTheCamera)
{
    if (!engineUp)
        GTEST_SKIP() << testsupport::kNoHeadlessGL;
    RenderPackage* package = main->currentPackage();
    ASSERT_NE(package, nullptr);
    const float s = std::sqrt(0.5f);
    // Hand-computed: (w, x, y, z) of the camera's orientation without a selection.
    struct Case {
        void (GUI_Main::*view)();
        Quaternion expected;
        Vector3 direction;
    };
    const Case cases[] = {
        {&GUI_Main::viewFront, Quaternion(1, 0, 0, 0), Vector3(0, 0, -1)},
        {&GUI_Main::viewBack, Quaternion(0, 0, 1, 0), Vector3(0, 0, 1)},
        {&GUI_Main::viewLeft, Quaternion(s, 0, -s, 0), Vector3(1, 0, 0)},
        {&GUI_Main::viewRight, Quaternion(s, 0, s, 0), Vector3(-1, 0, 0)},
        {&GUI_Main::viewTop, Quaternion(s, -s, 0, 0), Vector3(0, -1, 0)},
    };
    for (const Case& c : cases) {
        (main.get()->*c.view)();
        const Quaternion q = package->camera->getOrientation();
        EXPECT_TRUE(sameTurn(q, c.expected))
            << q.w << " " << q.x << " " << q.y << " " << q.z;
        EXPECT_TRUE(package->camera->getDirection().positionEquals(c.direction, 1e-5f));
    }
    // The top view keeps only the turn about the vertical, folded into +-45 degrees.
    const Quaternion turned(VORN::Radian(VORN::Math::PI * 0.75f), Vector3::UNIT_Y);  // 135 degrees
    const Quaternion top = GUI_Main::topViewOrientation(turned);
    const Quaternion expected = Quaternion(VORN::Radian(-VORN::Math::PI * 0.25f), Vector3::UNIT_Y) *
                                Quaternion(VORN::Radian(-VORN::Math::HALF_PI), Vector3::UNIT_X);
    EXPECT_TRUE(sameTurn(top, expected))
        << top.w << " " << top.x << " " << top.y << " " << top.z << " / " << expected.w << " " << expected.x << " "
        << expected.y << " " << expected.z;
    // A tilted base is used as it is.
    const Quaternion tilted(VORN::Radian(0.5f), Vector3::UNIT_X);
    EXPECT_TRUE(sameTurn(GUI_Main::topViewOrientation(tilted),
                         tilted * Quaternion(VORN::Radian(-VORN::Math::HALF_PI), Vector3::UNIT_X)));
}

TEST_F(MainWindowView, ThumbnailerIsRegisteredPerUserWithoutElevation)
{
    namespace fs = std::filesystem;
    testsupport::TempDir start, data;
    ::setenv("XDG_DATA_HOME", data.str().c_str(), 1);
    setStartupFolderForTesting(start.str());
    // Without the scripts the failure is reported.
    console.clear();
    EXPECT_FALSE(main->registerThumbnailHandler());
    ASSERT_FALSE(console.entries().empty());
    EXPECT_NE(console.entries().back().text.find("reg_kvtx.sh"), std::string::npos);

    fs::create_directory_symlink(fs::path(KVTA_SOURCE_DIR) / "resource", start.path() / "resource");
    ASSERT_TRUE(main->registerThumbnailHandler());
    const std::string entry = testsupport::readFileBytes(data.path() / "thumbnailers" / "kvta-kvtx.thumbnailer");
    EXPECT_NE(entry.find("/kvta_thumbnailer\" %i %o %s"), std::string::npos) << entry;
    EXPECT_NE(entry.find("MimeType=application/x-kvta-project;"), std::string::npos) << entry;
    const std::string mime = testsupport::readFileBytes(data.path() / "mime" / "packages" / "kvta-kvtx.xml");
    EXPECT_NE(mime.find("<glob pattern=\"*.kvtx\"/>"), std::string::npos) << mime;
    ASSERT_TRUE(main->unregisterThumbnailHandler());
    EXPECT_FALSE(fs::exists(data.path() / "thumbnailers" / "kvta-kvtx.thumbnailer"));
    EXPECT_FALSE(fs::exists(data.path() / "mime" / "packages" / "kvta-kvtx.xml"));
    ::unsetenv("XDG_DATA_HOME");
    setStartupFolderForTesting("");

    // The prompt setting.
    EXPECT_TRUE(main->isThumbnailPromptEnabled());
    main->disableThumbnailPrompt();
    EXPECT_FALSE(main->isThumbnailPromptEnabled());
}

TEST_F(MainWindowView, ThumbnailerHelperTurnsThePreviewIntoAPng)
{
    namespace fs = std::filesystem;
    // The test program lies in <build>/tests.
    const fs::path helper = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "src/app/kvta_thumbnailer";
    if (!fs::exists(helper))
        GTEST_SKIP() << "kvta_thumbnailer is not built";
    testsupport::TempDir dir;
    // A project file's head: the preview of a 200 x 100 picture (a 98 x 98 square), nothing else.
    ViewportPicture picture;
    picture.width = 200;
    picture.height = 100;
    picture.pixels.assign(200 * 100 * 4, 0);
    for (size_t i = 0; i < picture.pixels.size(); i += 4)
        picture.pixels[i + 2] = 255;  // red (bytes blue, green, red, alpha)
    const std::string head = makeProjectPreview(picture).bytes();
    ASSERT_FALSE(head.empty());
    testsupport::writeFileBytes(dir.path() / "p.kvtx", head);
    ASSERT_EQ(testsupport::runProgram({helper.string(), (dir.path() / "p.kvtx").string(),
                                       (dir.path() / "p.png").string(), "64"}),
              0);
    std::string size;
    testsupport::runProgram({"/usr/bin/identify", "-format", "%wx%h %[pixel:p{32,32}]",
                             (dir.path() / "p.png").string()},
                            &size);
    EXPECT_EQ(size.substr(0, size.find(' ')), "64x64") << size;
    EXPECT_NE(size.find("(255,0,0)"), std::string::npos) << size;
    // A file without a preview: no picture, a failure status.
    testsupport::writeFileBytes(dir.path() / "none.kvtx", "not a project");
    EXPECT_EQ(testsupport::runProgram({helper.string(), (dir.path() / "none.kvtx").string(),
                                       (dir.path() / "none.png").string()}),
              1);
    EXPECT_FALSE(fs::exists(dir.path() / "none.png"));
}

}  // namespace
}  // namespace zel
