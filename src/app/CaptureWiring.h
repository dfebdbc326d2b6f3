// Point capture in the running program: the scene query manager made with the shell and driven
// once a frame with the main view's camera, and captures at window positions with a tolerance of
// five pixels, logged. Pointer moves in point input are snapped by the main window's frame.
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

    // Captures at a window position; false when nothing was captured or no view exists.
    bool captureAt(int x, int y, VORN::Vector3& point);

    // The last capture as logged: "capture kind=0x... point=(x, y, z)".
    std::string lastLogLine;

private:
    // The ray under a window position and five pixels in world units, through the view inside
    // the main window (without one, the first render package over the whole window).
    bool rayAt(int x, int y, VORN::Ray& ray, float& tolerance) const;

    AppWindow& window_;
    std::unique_ptr<CollisionManager3> manager_;
};

}  // namespace zel
