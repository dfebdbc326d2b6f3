// The main window's frame with the floor-load benchmark's 30-storey building in view (its grid of
// 20 by 6 bays of 6 m: a filled column outline at every grid point and a filled beam outline
// along every grid line on every storey): a whole frame of the running program (input, the main
// window's update, every package drawn, the GUI drawn and presented) against the package render
// alone, and an idle frame (nothing to draw, the pointer still) with the main window's own share
// of it. Run under xvfb-run -a.
#include <benchmark/benchmark.h>

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/AppShell.h"
#include "app/AppWindow.h"
#include "app/GraphicsSystem.h"
#include "app/ObjectMakers.h"
#include "foundation/CurrentUser.h"
#include "foundation/Settings.h"
#include "foundation/StartupFolder.h"
#include "geometry/MultiLine.h"
#include "model/ObjectManager.h"
#include "model/Shape3D.h"
#include "render/RenderManager.h"
#include "ui/GUI_Console.h"
#include "ui/GUI_Main.h"
#include "../../tests/support/TempDir.h"

using namespace zel;
namespace fs = std::filesystem;

namespace {

constexpr int kStoreys = 30;
constexpr int kBaysX = 20, kBaysZ = 6;
constexpr float kBay = 6.0f, kStoreyHeight = 3.0f;

void addOutline(ObjectManager& objects, float x0, float z0, float x1, float z1, float y)
{
    auto shape = objects.addFreeShape();
    SingleLine line;
    for (const auto& [x, z] : {std::pair{x0, z0}, {x1, z0}, {x1, z1}, {x0, z1}, {x0, z0}})
        line.addPoint({x, y, z});
    shape->outline->addLine(line);
    shape->setOutlineFilled(true);
    shape->markRenderDataDirty();
}

void buildBuilding(ObjectManager& objects)
{
    for (int s = 0; s < kStoreys; ++s) {
        const float y = float(s) * kStoreyHeight;
        for (int i = 0; i <= kBaysX; ++i)
            for (int k = 0; k <= kBaysZ; ++k)
                addOutline(objects, i * kBay - 0.25f, k * kBay - 0.25f, i * kBay + 0.25f, k * kBay + 0.25f, y);
        for (int k = 0; k <= kBaysZ; ++k)
            for (int i = 0; i < kBaysX; ++i)
                addOutline(objects, i * kBay + 0.25f, k * kBay - 0.125f, (i + 1) * kBay - 0.25f, k * kBay + 0.125f, y);
        for (int i = 0; i <= kBaysX; ++i)
            for (int k = 0; k < kBaysZ; ++k)
                addOutline(objects, i * kBay - 0.125f, k * kBay + 0.25f, i * kBay + 0.125f, (k + 1) * kBay - 0.25f, y);
    }
}

// The program on the virtual display: window, shell, graphics system and the building, framed
// in the main window's view.
struct Program {
    bool up = false;
    fs::path start;
    GUI_Console console;
    std::unique_ptr<AppWindow> window;
    std::unique_ptr<AppShell> shell;
    std::unique_ptr<GraphicsSystem> graphics;

    Program()
    {
        if (!std::getenv("DISPLAY"))
            return;
        start = testsupport::programTempDir() / "ui-frame";
        fs::create_directories(start);
        fs::create_directory_symlink(fs::path(KVTA_UI_FRAME_SOURCE_DIR) / "resource", start / "resource");
        setStartupFolderForTesting(start.string());
        setCurrentUserName("bench");
        registerObjectMakers();
        window = std::make_unique<AppWindow>();
        shell = std::make_unique<AppShell>(*window, &console);
        graphics = std::make_unique<GraphicsSystem>();
        graphics->setShell(shell.get());
        if (!graphics->initialise())
            return;
        buildBuilding(ObjectManager::getSingleton());
        for (int i = 0; i < 30; ++i)
            frame();
        if (GUI_Main* main = GUI_Main::getSingletonPtr())
            main->zoomExtents();
        for (int i = 0; i < 10; ++i)
            frame();
        up = GUI_Main::getSingletonPtr() && GUI_Main::getSingletonPtr()->currentPackage();
    }
    ~Program()
    {
        if (graphics) {
            graphics->deinitialise();
            graphics->setShell(nullptr);
        }
        graphics.reset();
        shell.reset();
        window.reset();
    }
    void frame()
    {
        graphics->update(0.016f);
        glFinish();
    }
};

Program& program()
{
    static Program p;
    return p;
}

void BM_MainWindowFrame(benchmark::State& state)
{
    Program& p = program();
    if (!p.up) {
        state.SkipWithError("no display or no OpenGL: run under xvfb-run");
        return;
    }
    for (auto _ : state) {
        requestRedraw();
        p.window->markMainDirty();
        p.frame();
    }
}
BENCHMARK(BM_MainWindowFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_PackageRenderAlone(benchmark::State& state)
{
    Program& p = program();
    if (!p.up) {
        state.SkipWithError("no display or no OpenGL: run under xvfb-run");
        return;
    }
    RenderManager& render = RenderManager::getSingleton();
    for (auto _ : state) {
        requestRedraw();
        render.renderFrame();
        glFinish();
    }
}
BENCHMARK(BM_PackageRenderAlone)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_IdleFrame(benchmark::State& state)
{
    Program& p = program();
    if (!p.up) {
        state.SkipWithError("no display or no OpenGL: run under xvfb-run");
        return;
    }
    p.frame();
    p.frame();
    p.frame();
    for (auto _ : state)
        p.graphics->update(0.016f);
}
BENCHMARK(BM_IdleFrame)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

// The main window's own share of an idle frame: its update with the pointer still.
void BM_IdleMainWindowUpdate(benchmark::State& state)
{
    Program& p = program();
    if (!p.up) {
        state.SkipWithError("no display or no OpenGL: run under xvfb-run");
        return;
    }
    GUI_Main& main = *GUI_Main::getSingletonPtr();
    for (auto _ : state)
        main.update(0.016);
}
BENCHMARK(BM_IdleMainWindowUpdate)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
