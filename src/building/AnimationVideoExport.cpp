/*
 * Steps an animation through time by frame count rather than by the clock, and hands each rendered
 * picture to the recorder. The loop polls for cancelling, renders, lets the grabber read back and
 * encode, then derives the next time from the grabber's count, which both share by reference.
 * Success, cancelling and encoding failure all leave the loop through the same closing steps. The
 * manager's `exporting` flag is held throughout, so the per-frame update leaves the animation
 * alone.
 */
#include "building/AnimationVideoExport.h"

#include <cmath>

#include "building/AnimationManager.h"
#include "building/AssemblingAnimation.h"
#include "foundation/ImageUtili.h"
#include "foundation/LogBase.h"
#include "render/RenderPackage.h"
#include "render/VideoRecorder.h"
#include "vorn/core/PixelBox.h"
#include "vorn/core/RenderTexture.h"
#include "vorn/core/SceneManager.h"

namespace zel {

void VideoExportHost::restoreViewport(uint32_t width, uint32_t height)
{
    if (RenderPackage* p = package()) {
        p->resize(width, height);
        p->updateAspect();
    }
}

FrameGrabber::FrameGrabber(int64_t& grabbedFrames, VORN::RenderTarget* renderTarget, VORN::SceneManager* scene,
                           VideoRecorder& videoRecorder, uint32_t width, uint32_t height)
    : grabbed(grabbedFrames), sourceWidth(2 * width), sourceHeight(2 * height), videoWidth(width),
      videoHeight(height), target(renderTarget), sceneManager(scene), recorder(videoRecorder)
{
    // Both buffers once per export.
    sourceBuffer.assign(size_t(sourceWidth) * sourceHeight * 4, 0);
    // Four bytes per pixel: a 1920 x 1080 video needs 8,294,400 bytes here and four times that for
    // the source. The cast comes first so that the product is computed in size_t.
    videoBuffer.assign(size_t(videoWidth) * videoHeight * 4, 0);
}

bool FrameGrabber::grab()
{
    if (target) {
        if (scaleDown) {
            VORN::PixelBox source(sourceWidth, sourceHeight, 1, format, sourceBuffer.data());
            VORN::PixelBox video(videoWidth, videoHeight, 1, format, videoBuffer.data());
            target->copyContentsToMemory(source);
            ImageUtili task = ImageUtili::makeResize(&source, &video);
            // Without a scene manager the whole resize runs here as a single piece, 0 of 1.
            if (sceneManager)
                sceneManager->executeUserScalableTask(&task, true);
            else
                task.execute(0, 1);
            if (!recorder.hasFailed())
                recorder.writeFrame(videoBuffer.data(), format, videoWidth, videoHeight);
        } else {
            VORN::PixelBox source(target->getWidth(), target->getHeight(), 1, format, sourceBuffer.data());
            sourceBuffer.resize(size_t(target->getWidth()) * target->getHeight() * 4);
            // The resize may have moved the buffer, so the box is pointed at its data again before
            // the copy.
            source.data = sourceBuffer.data();
            target->copyContentsToMemory(source);
            if (!recorder.hasFailed())
                recorder.writeFrame(sourceBuffer.data(), format, target->getWidth(), target->getHeight());
        }
    }
    // Checked after the write, so a frame that failed to encode is not counted.
    if (recorder.hasFailed())
        return false;
    ++grabbed;
    return true;
}

namespace {

void report(int result, const VideoRecorder& recorder)
{
    switch (result) {
    case kVideoNotOpened:
        // The encoder's libraries are loaded by the first export; their absence is not the file's fault.
        if (!recorder.libraryError().empty())
            consolePrint("视频编码库加载失败，无法输出，请重新安装软件或联系技术服务（" +
                             escapeConsoleMarkup(recorder.libraryError()) + "）",
                         kConsoleError);
        else
            consolePrint("输出文件打开失败，请确保该文件可改写。", kConsoleError);
        break;
    case kVideoCancelled: consolePrint("已经取消。", kConsoleHint); break;
    case kVideoEncodingFailed: consolePrint("编码错误，无法输出，请重新安装软件或联系技术服务", kConsoleError); break;
    default: consolePrint("视频输出成功", kConsoleSuccess); break;
    }
}

}  // namespace

int exportAnimationVideo(AnimationManager& manager, AssemblingAnimation& animation, const std::string& fileName,
                         int width, int height, float framesPerSecond, VideoExportHost& host)
{
    manager.exporting = true;
    RenderPackage* package = host.package();
    const uint32_t oldWidth = package && package->mainTarget ? package->mainTarget->getWidth() : 0;
    const uint32_t oldHeight = package && package->mainTarget ? package->mainTarget->getHeight() : 0;
    // The rate is cut to a whole number: 0.5 becomes 0 and is refused below, which also keeps the
    // division for `step` valid.
    const int fps = int(framesPerSecond);
    VideoRecorder recorder;
    int result = kVideoWritten;
    bool resized = false;
    // The checks run before `open`, so a bad size or rate opens no file. The product is taken in
    // double to avoid integer overflow: 1920 x 1080 at 30 gives about 24,883,200.
    if (!package || width <= 0 || height <= 0 || fps <= 0 ||
        !recorder.open(fileName, width, height, int64_t(double(width) * height * framesPerSecond * 0.4), fps)) {
        result = kVideoNotOpened;
    } else {
        animation.stop();
        animation.play();
        animation.time = 0.0f;
        // A zero step applies the time just set, before the first frame is rendered.
        animation.advance(0.0f, true);
        const uint32_t w = uint32_t(width), h = uint32_t(height);
        if (oldWidth != 2 * w || oldHeight != 2 * h) {
            package->resize(2 * w, 2 * h);
            package->updateAspect();
            resized = true;
        }
        int64_t grabbed = 0;
        // The target is fetched after the resize, so the grabber gets the one in use at the
        // doubled size.
        FrameGrabber grabber(grabbed, package->mainTarget, host.sceneManager(), recorder, w, h);
        const float step = 1.0f / float(fps);
        int pass = 0;
        for (;;) {
            if (host.pumpEventsForExport()) {
                host.showPlayerText("[colour='FF000000']正在保存已经输出的视频，请稍后......");
                host.drawGuiFrame();
                // A file cancelled before its first frame still holds that frame.
                if (grabbed == 0) {
                    host.renderFrame(step);
                    grabber.grab();
                }
                result = kVideoCancelled;
                break;
            }
            // `pass` climbs to 10 before the progress is drawn, so the GUI is refreshed on every
            // 11th round, not for each video frame.
            if (pass > 9) {
                host.showProgress(animation.duration > 0.0f ? animation.time / animation.duration : 1.0f,
                                  animation.time);
                host.drawGuiFrame();
                pass = 0;
            } else {
                ++pass;
            }
            host.renderFrame(step);
            if (!grabber.grab()) {
                result = kVideoEncodingFailed;
                break;
            }
            host.flushOutgoing();
            // The time of the next frame from the frame count, so that rounding of a running sum
            // never adds or drops a frame at the end.
            animation.time = float(double(grabbed) / double(fps));
            // At 30 frames per second, 45 grabbed frames put the time at 1.5 s. When `advance`
            // reports the end, one more frame is taken so that the state it left is in the video.
            if (animation.advance(0.0f, false)) {
                host.renderFrame(1.0f);
                if (!grabber.grab())
                    result = kVideoEncodingFailed;
                break;
            }
        }
        // `finish` stands first in the condition so that it also runs after cancelling or a
        // failure. Its own failure replaces only a successful result.
        if (!recorder.finish() && result == kVideoWritten)
            result = kVideoEncodingFailed;
        animation.stop();
        host.refreshPlayer();
    }
    report(result, recorder);
    // The old size is put back only if it was changed; a failed open never reaches the resize.
    if (resized)
        host.restoreViewport(oldWidth, oldHeight);
    manager.exporting = false;
    return result;
}

}  // namespace zel
