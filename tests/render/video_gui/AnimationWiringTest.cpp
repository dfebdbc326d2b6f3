// The assembly animation in the running program under a virtual X server: the shell makes the
// animation manager with its main window and drops it with the scene, the frame loop plays the
// animation and serves the player's jumps, and a video written through the program's host is
// checked with Debian's ffprobe and ffmpeg; while it is written, window input never reaches the
// program and only Esc or a close request act.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "ShellFixture.h"
#include "TestSupport.h"
#include "app/AnimationWiring.h"
#include "app/AppShell.h"
#include "app/AppWindow.h"
#include "app/GraphicsSystem.h"
#include "app/HeadlessProjectFrontEnd.h"
#include "building/AnimationManager.h"
#include "building/AnimationVideoExport.h"
#include "building/AssemblingAnimation.h"
#include "column/Column2.h"
#include "floor/FloorLayer.h"
#include "foundation/CurrentUser.h"
#include "foundation/Settings.h"
#include "foundation/StartupFolder.h"
#include "geometry/MultiLine.h"
#include "model/ObjectManager.h"
#include "model/Shape3D.h"
#include "render/RenderManager.h"
#include "render/RenderPackage.h"
#include "ui/GUI_Console.h"
#include "ui/GUI_Main.h"
#include "vorn/core/RenderTexture.h"

namespace zel {
namespace {

namespace fs = std::filesystem;
using VORN::Vector3;

bool videoToolsPresent()
{
    return access("/usr/bin/ffprobe", X_OK) == 0 && access("/usr/bin/ffmpeg", X_OK) == 0;
}

// ffprobe's entries of the first video stream, frames counted.
std::map<std::string, std::string> probe(const fs::path& video)
{
    std::string text;
    testsupport::runProgram({"/usr/bin/ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
                             "-show_entries", "stream=codec_name,pix_fmt,width,height,nb_read_frames", "-of",
                             "default=noprint_wrappers=1", video.string()},
                            &text);
    std::map<std::string, std::string> values;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
        if (const auto eq = line.find('='); eq != std::string::npos)
            values[line.substr(0, eq)] = line.substr(eq + 1);
    return values;
}

// What a full decode reports at error level (its standard error goes to a file).
std::string decodeErrors(const fs::path& video, const fs::path& folder)
{
    const fs::path log = folder / "decode.txt";
    const std::string command = "/usr/bin/ffmpeg -nostdin -v error -i '" + video.string() + "' -f null - 2>'" +
                                log.string() + "'";
    const int rc = std::system(command.c_str());
    std::string text = testsupport::readFileBytes(log);
    if (rc != 0 && text.empty())
        text = "ffmpeg exited with " + std::to_string(rc);
    return text;
}

class CountingInput : public MouseListener, public KeyboardListener {
public:
    void mousePressed(const SDL_Event&) override { ++presses; }
    bool keyPressed(const SDL_KeyboardEvent&) override
    {
        ++keys;
        return false;
    }
    bool keyReleased(const SDL_KeyboardEvent&) override { return false; }
    int presses = 0, keys = 0;
};

class AnimationInProgram : public GraphicsSystemTest {
protected:
    void TearDown() override
    {
        if (!system)
            return;
        std::erase(window->mainMouseListeners, static_cast<MouseListener*>(&input));
        std::erase(window->mainKeyboardListeners, static_cast<KeyboardListener*>(&input));
        // The columns hang in the scene (with their labels): they go with the model, before the
        // engine does.
        columns.clear();
        GraphicsSystemTest::TearDown();
    }

    void frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            system->update(1.0f / 60.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    // The main view filling the window, a plan line to see, and one floor with three columns.
    void buildScene()
    {
        ASSERT_TRUE(system->initialise());
        SDL_GetWindowSize(window->mainSdlWindow(), &width, &height);
        ASSERT_GT(width, 0);
        ASSERT_GT(height, 0);
        RenderManager* render = RenderManager::getSingletonPtr();
        ASSERT_NE(render, nullptr);
        // The main window made the main view's package, the first one: the animation and its
        // video work on that view.
        ASSERT_FALSE(render->packages.empty());
        package = render->packages.front();
        ASSERT_NE(shell->mainWindow(), nullptr);
        ASSERT_EQ(shell->mainWindow()->currentPackage(), package);
        package->setViewWindow(20.0f * float(width) / float(height), 20.0f);
        ObjectManager* om = ObjectManager::getSingletonPtr();
        ASSERT_NE(om, nullptr);
        auto shape = om->addFreeShape();
        shape->outline->addPoint(Vector3(-6.0f, 0.0f, -3.0f));
        shape->outline->addPoint(Vector3(6.0f, 0.0f, 3.0f));
        shape->markRenderDataDirty();
        auto floor = om->currentBuilding().addFloor(1);
        for (int i = 0; i < 3; ++i) {
            auto c = makeObject<Column2>();
            floor->addChild(c);
            c->setPosition(Vector3(float(i) * 3.0f - 3.0f, 0.0f, 0.0f), false, false);
            c->localBounds = VORN::Aabb::newFromExtents(Vector3(-0.2f, 0, -0.2f), Vector3(0.2f, 3.0f, 0.2f));
            columns.push_back(c);
        }
        frames(3);
        // The size the main window gives its view: an export draws at the video's size and
        // gives this one back.
        ASSERT_NE(package->mainTarget, nullptr);
        viewWidth = package->mainTarget->getWidth();
        viewHeight = package->mainTarget->getHeight();
        ASSERT_GT(viewWidth, 0u);
        ASSERT_GT(viewHeight, 0u);
        wiring = shell->animation();
        ASSERT_NE(wiring, nullptr);
        manager = AnimationManager::getSingletonPtr();
        ASSERT_NE(manager, nullptr);
        ASSERT_EQ(wiring->manager(), manager);
    }

    testsupport::TempDir out;
    int width = 0, height = 0;
    uint32_t viewWidth = 0, viewHeight = 0;
    RenderPackage* package = nullptr;
    std::vector<std::shared_ptr<Column2>> columns;
    AnimationWiring* wiring = nullptr;
    AnimationManager* manager = nullptr;
    CountingInput input;
};

TEST_F(AnimationInProgram, TheLoopPlaysTheAnimationAndServesJumpsUntilTheSceneGoes)
{
    EXPECT_EQ(AnimationManager::getSingletonPtr(), nullptr);
    buildScene();
    AssemblingAnimation* animation = manager->assemblingAnimation();
    ASSERT_EQ(animation->objectTracks.size(), 3u);
    ASSERT_GT(animation->duration, 1.0f);
    manager->current = animation;

    // Nothing moves before it plays.
    frames(3);
    EXPECT_EQ(animation->time, 0.0f);
    animation->play();
    EXPECT_TRUE(animation->state & AnimationBase::kViewStateSaved);
    frames(6);
    EXPECT_NEAR(animation->time, 6.0f / 60.0f, 1e-5f);
    EXPECT_NEAR(wiring->player.progress, animation->time / animation->duration, 1e-6f);
    // The first column is on its way down from 10 m above its place.
    const float y = columns[0]->getPosition().y;
    EXPECT_GT(y, 0.0f);
    EXPECT_LT(y, 10.0f);
    // Busy frames (a save or a check reading the model on workers) leave the components where
    // they are.
    system->beginBusy();
    frames(3);
    EXPECT_NEAR(animation->time, 6.0f / 60.0f, 1e-5f);
    EXPECT_EQ(columns[0]->getPosition().y, y);
    system->endBusy();
    frames(1);
    EXPECT_NEAR(animation->time, 7.0f / 60.0f, 1e-5f);

    // A jump of the player to the middle, then a pause keeps the time.
    wiring->player.jumpFraction = 0.5f;
    frames(1);
    EXPECT_FLOAT_EQ(animation->time, 0.5f * animation->duration);
    EXPECT_FLOAT_EQ(wiring->player.progress, 0.5f);
    EXPECT_LT(wiring->player.jumpFraction, 0.0f);
    animation->pause();
    frames(4);
    EXPECT_FLOAT_EQ(animation->time, 0.5f * animation->duration);

    // Played to the end it stays there, paused, every column in its place.
    animation->play();
    for (int i = 0; i < 2000 && animation->isPlaying(); ++i)
        frames(1);
    EXPECT_TRUE(animation->isPaused());
    EXPECT_FLOAT_EQ(animation->time, animation->duration);
    for (const auto& c : columns)
        EXPECT_FLOAT_EQ(c->getPosition().y, 0.0f);

    // A new project deletes every animation; the manager comes back with the new scene. The
    // columns go with the old project's model, while its scene still stands.
    columns.clear();
    system->startNewProject();
    ASSERT_NE(AnimationManager::getSingletonPtr(), nullptr);
    EXPECT_EQ(AnimationManager::getSingletonPtr()->current, nullptr);
    EXPECT_TRUE(AnimationManager::getSingletonPtr()->animations.empty());
    frames(3);

    system->deinitialise();
    deinitialised = true;
    EXPECT_EQ(AnimationManager::getSingletonPtr(), nullptr);
}

TEST_F(AnimationInProgram, AVideoOfTheAnimationIsWrittenIntoTheRememberedFolder)
{
    if (!videoToolsPresent())
        GTEST_SKIP() << "ffmpeg and ffprobe (Debian package ffmpeg) are needed";
    buildScene();

    // The player's file question: no folder the first time, the last video's folder afterwards.
    HeadlessProjectFrontEnd front;
    const fs::path folder = out.path() / "视频";
    fs::create_directory(folder);
    const fs::path file = folder / "assembly.mp4";
    // The second answer is typed without the extension, which the choice adds.
    front.fileDialogAnswers = {file.string(), (folder / "assembly").string()};
    std::string chosen;
    ASSERT_TRUE(AnimationWiring::chooseVideoFile(front, chosen));
    EXPECT_EQ(chosen, file.string());
    ASSERT_EQ(front.fileDialogs.size(), 1u);
    EXPECT_FALSE(front.fileDialogs[0].startFolder.has_value());
    EXPECT_TRUE(front.fileDialogs[0].save);
    static const char kFilter[] = "mp4视频文件(*.mp4)\0*.mp4\0";
    EXPECT_EQ(front.fileDialogs[0].filter, std::string(kFilter, sizeof kFilter));
    EXPECT_EQ(getSettingValue("tester", kVideoFolderKey), folder.string());
    chosen.clear();
    ASSERT_TRUE(AnimationWiring::chooseVideoFile(front, chosen));
    EXPECT_EQ(chosen, file.string());
    EXPECT_EQ(front.fileDialogs[1].startFolder, folder.string());
    // A cancelled question leaves the folder as it was.
    ASSERT_FALSE(AnimationWiring::chooseVideoFile(front, chosen));
    EXPECT_EQ(getSettingValue("tester", kVideoFolderKey), folder.string());

    const int fps = 10;
    ASSERT_EQ(wiring->exportVideo(chosen, 161, 90, float(fps)), kVideoWritten);
    EXPECT_EQ(console.entries().back().text, "视频输出成功");
    AssemblingAnimation* animation = manager->assemblingAnimation();
    EXPECT_EQ(manager->current, animation);
    EXPECT_FALSE(manager->exporting);
    EXPECT_FALSE(animation->state & AnimationBase::kViewStateSaved);
    EXPECT_EQ(window->eventSuspension, 0);
    // The view has its own size back.
    EXPECT_EQ(package->mainTarget->getWidth(), viewWidth);
    EXPECT_EQ(package->mainTarget->getHeight(), viewHeight);

    auto info = probe(file);
    EXPECT_EQ(info["codec_name"], "h264");
    EXPECT_EQ(info["pix_fmt"], "yuv420p");
    EXPECT_EQ(info["width"], "162");
    EXPECT_EQ(info["height"], "90");
    // One frame per step up to the end and the final one.
    const double expected = std::ceil(double(animation->duration) * fps) + 1.0;
    EXPECT_NEAR(std::atof(info["nb_read_frames"].c_str()), expected, 1.0) << animation->duration;
    EXPECT_EQ(decodeErrors(file, out.path()), "");
    // KVTA_RENDER_PICTURES names a folder to keep the video in.
    if (const char* keep = std::getenv("KVTA_RENDER_PICTURES"))
        fs::copy_file(file, fs::path(keep) / "program_assembly.mp4", fs::copy_options::overwrite_existing);

    // The loop runs on as before.
    frames(3);
    EXPECT_FALSE(animation->isPlaying());
}

TEST_F(AnimationInProgram, DuringAnExportOnlyEscAndClosingActAndTheFileStaysValid)
{
    if (!videoToolsPresent())
        GTEST_SKIP() << "ffmpeg and ffprobe (Debian package ffmpeg) are needed";
    int closeRequests = 0;
    AppWindow::Handlers handlers;
    handlers.closeRequested = [&closeRequests] {
        ++closeRequests;
        return false;
    };
    window->setHandlers(handlers);
    buildScene();
    window->mainMouseListeners.push_back(&input);
    window->mainKeyboardListeners.push_back(&input);
    const Uint32 id = SDL_GetWindowID(window->mainSdlWindow());
    const auto press = [id] {
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.windowID = id;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = e.button.y = 40;
        SDL_PushEvent(&e);
        e.type = SDL_MOUSEBUTTONUP;
        SDL_PushEvent(&e);
    };
    const auto key = [id](SDL_Scancode code) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.windowID = id;
        e.key.keysym.scancode = code;
        e.key.keysym.sym = SDL_GetKeyFromScancode(code);
        SDL_PushEvent(&e);
        e.type = SDL_KEYUP;
        SDL_PushEvent(&e);
    };
    // Outside an export the window takes them.
    frames(2);
    press();
    key(SDL_SCANCODE_A);
    frames(2);
    ASSERT_EQ(input.presses, 1);
    ASSERT_EQ(input.keys, 1);

    // Input queued when the export starts is dropped; Esc cancels on the first frame.
    press();
    key(SDL_SCANCODE_A);
    key(SDL_SCANCODE_ESCAPE);
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.windowID = id;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_PushEvent(&close);
    const fs::path file = out.path() / "cancelled.mp4";
    ASSERT_EQ(wiring->exportVideo(file.string(), 120, 80, 30.0f), kVideoCancelled);
    EXPECT_EQ(console.entries().back().text, "已经取消。");
    EXPECT_EQ(wiring->playerText, "[colour='FF000000']正在保存已经输出的视频，请稍后......");
    EXPECT_EQ(input.presses, 1);
    EXPECT_EQ(input.keys, 1);
    EXPECT_EQ(closeRequests, 0);
    EXPECT_FALSE(manager->exporting);
    EXPECT_EQ(window->eventSuspension, 0);

    // What was cancelled on the first frame still decodes, with that frame in it.
    auto info = probe(file);
    EXPECT_EQ(info["codec_name"], "h264");
    EXPECT_GE(std::atoi(info["nb_read_frames"].c_str()), 1);
    EXPECT_EQ(decodeErrors(file, out.path()), "");

    // The close request is still there for the loop; the dropped input never arrives.
    frames(3);
    EXPECT_EQ(closeRequests, 1);
    EXPECT_EQ(input.presses, 1);
    EXPECT_EQ(input.keys, 1);
}

TEST_F(AnimationInProgram, AFolderThatCannotBeWrittenIsReportedAndTheViewIsUntouched)
{
    buildScene();
    const fs::path file = out.path() / "missing" / "deeper" / "assembly.mp4";
    EXPECT_EQ(wiring->exportVideo(file.string(), 160, 90, 10.0f), kVideoNotOpened);
    EXPECT_EQ(console.entries().back().text, "输出文件打开失败，请确保该文件可改写。");
    EXPECT_FALSE(fs::exists(file));
    EXPECT_FALSE(manager->exporting);
    EXPECT_EQ(window->eventSuspension, 0);
    EXPECT_EQ(package->mainTarget->getWidth(), viewWidth);
    EXPECT_FALSE(manager->current->state & AnimationBase::kViewStateSaved);
}

}  // namespace
}  // namespace zel
