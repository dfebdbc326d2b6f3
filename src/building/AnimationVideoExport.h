// Writes the assembly animation into a video: every frame rendered at twice the video size into
// the view's render package, scaled down and encoded.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vorn/core/PixelFormat.h"

namespace VORN {
class RenderTarget;
class SceneManager;
}  // namespace VORN

namespace zel {

class AnimationManager;
class AssemblingAnimation;
class RenderPackage;
class VideoRecorder;

// What the export needs of the running program (a headless renderer in tests).
class VideoExportHost {
public:
    virtual ~VideoExportHost() = default;
    // The render package drawn and read back.
    virtual RenderPackage* package() = 0;
    // Handles the task messages and window events while input stays suspended; true when the
    // user cancelled (Esc, or closing the window).
    virtual bool pumpEventsForExport() = 0;
    // Renders one scene frame with that time step into the package.
    virtual void renderFrame(float dt) = 0;
    virtual void flushOutgoing() {}
    // The player's text, progress bar and time display, and one GUI frame to show them.
    virtual void showPlayerText(const std::string& text) { (void)text; }
    virtual void showProgress(float fraction, float time) { (void)fraction, (void)time; }
    virtual void drawGuiFrame() {}
    virtual void refreshPlayer() {}
    // Sets the current viewport up again, which gives the package back its own size.
    virtual void restoreViewport(uint32_t width, uint32_t height);
    virtual VORN::SceneManager* sceneManager() { return nullptr; }
};

// Reads the package's colour target, scales it down on the engine's workers and encodes it.
class FrameGrabber {
public:
    FrameGrabber(int64_t& grabbedFrames, VORN::RenderTarget* target, VORN::SceneManager* sceneManager,
                 VideoRecorder& recorder, uint32_t videoWidth, uint32_t videoHeight);
    bool grab();

    int64_t& grabbed;
    uint32_t sourceWidth, sourceHeight;
    uint32_t videoWidth, videoHeight;
    VORN::PixelFormat format = VORN::PF_A8R8G8B8;
    std::vector<uint8_t> sourceBuffer, videoBuffer;
    VORN::RenderTarget* target;
    VORN::SceneManager* sceneManager;
    VideoRecorder& recorder;
    bool scaleDown = true;
};

enum VideoExportResult : int { kVideoWritten = 0, kVideoNotOpened = -1, kVideoCancelled = -2, kVideoEncodingFailed = -3 };

// Renders the animation from time 0 to its end into the file (container by extension) and
// reports the result in the console.
int exportAnimationVideo(AnimationManager& manager, AssemblingAnimation& animation, const std::string& fileName,
                         int width, int height, float framesPerSecond, VideoExportHost& host);

}  // namespace zel
