// One off-screen orthographic view of the scene: a colour target, a two-surface accumulation
// target for the see-through pass sharing its depth-stencil buffer, and the order in which the
// render queue groups are drawn into them (faces, edges with line widths 2-7, the see-through
// composite, always-drawn groups, and lines over everything).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "vorn/core/Aabb.h"
#include "vorn/core/Quaternion.h"
#include "vorn/core/RenderSystemTypes.h"
#include "vorn/core/Texture.h"
#include "vorn/core/Vector3.h"

namespace VORN {
class Camera;
class MultiRenderTarget;
class RenderTarget;
class RenderTexture;
class SceneManager;
class Viewport;
}  // namespace VORN

namespace zel {

class RenderPackage;

// Told before (slot 0) and after (slot 1) each render of a package.
class RenderListenre {
public:
    virtual ~RenderListenre() = default;
    virtual void preRender(RenderPackage* package) { (void)package; }
    virtual void postRender(RenderPackage* package) { (void)package; }
};

// The 384 bytes of camera data at the start of every drawing-style pass buffer.
std::array<uint8_t, 384> makeCameraBlock(const VORN::Camera& camera, uint32_t width, uint32_t height, bool flip,
                                         const std::array<float, 16>& reserved, int32_t subPassBits);

// The orthographic window that has the target's proportions and contains the reference window:
// it grows one side of the reference, never the current window, so repeated aspect changes
// do not widen the view step by step.
std::pair<float, float> aspectWindow(float referenceWidth, float referenceHeight, uint32_t targetWidth,
                                     uint32_t targetHeight);

VORN::Quaternion isoViewYawMinus45();
VORN::Quaternion isoViewYawPlus45();
VORN::Quaternion isoViewYawMinus135();
VORN::Quaternion isoViewYawPlus135();

class RenderPackage {
public:
    explicit RenderPackage(VORN::SceneManager* sceneManager);
    ~RenderPackage();
    RenderPackage(const RenderPackage&) = delete;
    RenderPackage& operator=(const RenderPackage&) = delete;

    // (Re)creates the targets at max(16, width) x max(16, height); the same size does nothing.
    void resize(uint32_t width, uint32_t height);
    int render();
    void updateCameraMatrices();
    void zoomToBox(const VORN::Aabb& box);
    void viewBox(const VORN::Aabb& box, const VORN::Quaternion& orientation);
    // Fits the orthographic window to the target's proportions from the reference window.
    void updateAspect();
    // Sets the reference window (what the view must show) and fits it.
    void setViewWindow(float width, float height);

    VORN::Camera* camera = nullptr;
    VORN::Vector3 focusPoint = VORN::Vector3::ZERO;
    float distance = 500.0f;
    std::array<VORN::TexturePtr, 3> targets;
    VORN::RenderTexture* mainTarget = nullptr;
    VORN::Viewport* mainViewport = nullptr;
    VORN::MultiRenderTarget* accumTarget = nullptr;
    VORN::Viewport* accumViewport = nullptr;
    VORN::SceneManager* sceneManager;
    std::array<float, 4> backgroundColour{0.65f, 0.65f, 0.65f, 1.0f};
    std::array<float, 16> reservedBlock{};
    std::array<uint8_t, 384> cameraBlock{};
    int32_t subPassBits = 0;
    VORN::StencilParams stencilOff, stencilMark, stencilTest;
    std::vector<RenderListenre*> listeners;
    bool enabled = true;
    int32_t displayFlags = 3;
    uint32_t visibilityMask = 0xFFFFFFFFu;
    // The window the view was last framed to; aspect changes start from it.
    float referenceWidth = 10.0f;
    float referenceHeight = 10.0f;
    // Queue groups drawn by the last render, in order, with the line width of each (tests).
    std::vector<std::pair<int, float>> lastDrawOrder;

private:
    void drawGroup(VORN::RenderTarget* target, VORN::Viewport* viewport, uint8_t group, int32_t bits, float lineWidth);
    void cull(VORN::RenderTarget* target, VORN::Viewport* viewport, uint8_t first, uint8_t last);
    void setStencil(const VORN::StencilParams& params);
    void setLineWidth(float width);

    std::string accumName_;
    std::vector<std::string> textureNames_;
};

}  // namespace zel
