// The running program as the host of a video export: the render manager's first package drawn
// with the engine, the graphics system's task messages handled, and window input suspended
// except for Esc and closing the window, which cancel the export.
#pragma once

#include "building/AnimationVideoExport.h"

namespace zel {

class MessageQueueSystem;

class ProgramVideoExportHost : public VideoExportHost {
public:
    explicit ProgramVideoExportHost(MessageQueueSystem* messages = nullptr) : messages_(messages) {}

    RenderPackage* package() override;
    bool pumpEventsForExport() override;
    void renderFrame(float dt) override;
    void flushOutgoing() override;
    VORN::SceneManager* sceneManager() override;

    // Takes every pending window event: true when one was an Esc key press or a request to close.
    // Every other event (mouse, keys, text) is dropped, so no input reaches the program while the
    // export runs; a close request is put back so that the loop still sees it afterwards.
    static bool takeCancelEvents();

private:
    MessageQueueSystem* messages_;
};

}  // namespace zel
