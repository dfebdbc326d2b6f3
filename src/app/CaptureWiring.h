// Point capture in the running program: the scene query manager made with the shell and driven
// once a frame with the main view's camera, and, while a point is wanted, every pointer move of
// the main window captured with a tolerance of five pixels and logged.
#pragma once

#include <memory>
#include <string>

#include "app/AppWindow.h"
#include "vorn/core/Vector3.h"

namespace VORN {
class Ray;
}

namespace zel {

class CollisionManager3;

class CaptureWiring : public MouseListener {
public:
    explicit CaptureWiring(AppWindow& window);
    ~CaptureWiring() override;
    CaptureWiring(const CaptureWiring&) = delete;
    CaptureWiring& operator=(const CaptureWiring&) = delete;

    // With each main window, before the graphics system reads the stored capture mask: a mask
    // read without tracking clears the tracking points.
    void start();
    // Once a frame: the capture mask from the graphics system, which reads, toggles and stores
    // it, and the manager's update with the main view's camera and visibility mask.
    void update(float seconds);
    // Before the scene goes: trees, markers and guide line are let go.
    void stop();

    void mouseMoved(const SDL_Event& event) override;
    // Captures at a window position; false when nothing was captured or no view exists.
    bool captureAt(int x, int y, VORN::Vector3& point);

    // Set while a command asks for a point; pointer moves capture only then.
    bool pointWanted = false;
    // The last capture as logged: "capture kind=0x... point=(x, y, z)".
    std::string lastLogLine;

private:
    // The ray under a window position and five pixels in world units, through the camera of the
    // first render package (the 3D view fills the main window).
    bool rayAt(int x, int y, VORN::Ray& ray, float& tolerance) const;

    AppWindow& window_;
    std::unique_ptr<CollisionManager3> manager_;
};

}  // namespace zel
