// The assembly animation in the running program: the animation manager made once the engine's
// scene exists and gone before the engine, driven once a frame on the application thread, and the
// video export through the program's own host, with window input suspended while it runs (only
// Esc and closing the window act). The folder of the last video is kept per user.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "building/AnimationManager.h"

namespace zel {

class AppWindow;
class ProjectFrontEnd;

// The user setting that keeps the folder of the last exported video (empty: the last dialog
// folder).
inline constexpr const char* kVideoFolderKey = "PathExportAssemblingAni";

class AnimationWiring {
public:
    // drawGui draws one frame of the main window's GUI (the export's progress frames).
    AnimationWiring(AppWindow& window, std::function<void()> drawGui);
    ~AnimationWiring();
    AnimationWiring(const AnimationWiring&) = delete;
    AnimationWiring& operator=(const AnimationWiring&) = delete;

    // With each main window, after the scene exists: the manager.
    void start();
    // Before the scene goes (closing a project, shut-down): every animation is deleted without
    // touching the view, whose packages and objects are going, and the manager with them.
    void stop();
    // Once a frame: a playing animation advances by 1/60 s, the player's jump is served and its
    // progress noted (nothing while a video is written, nor in busy frames, whose workers may be
    // reading the components).
    void frame();

    AnimationManager* manager() const { return manager_.get(); }

    // Writes the current animation, or the assembly animation (made and built the first time)
    // when there is none, into the file; the export's result code.
    int exportVideo(const std::string& fileName, int width, int height, float framesPerSecond);

    // Asks for an MP4 file to save, starting in the remembered folder; a chosen file's folder is
    // remembered. False when cancelled.
    static bool chooseVideoFile(ProjectFrontEnd& frontEnd, std::string& path);

    // What the player dialog asks of the loop and reads back.
    AnimationPlayerRequests player;
    // The player's text and time display as the export last set them.
    std::string playerText;
    float playerTime = 0.0f;

private:
    AppWindow& window_;
    std::function<void()> drawGui_;
    std::unique_ptr<AnimationManager> manager_;
};

}  // namespace zel
