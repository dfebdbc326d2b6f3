/*
 * Draws one orthographic view into its own textures and keeps its camera framed on the model. A
 * resize builds three textures, and render() then fills the colour one, gathers the see-through
 * groups in the two float ones and blends these back through a stencil test. The framing methods
 * change the camera and a reference window; aspectWindow() fits that window to the target's shape.
 * Camera data goes into a 384-byte block, which is rebuilt once per render and patched before the
 * single-group draws. The targets must exist before updateCameraMatrices() runs; render() checks
 * this itself.
 */
#include "render/RenderPackage.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "render/HlmsDR.h"
#include "render/HlmsLE.h"
#include "render/RenderManager.h"
#include "vorn/core/Camera.h"
#include "vorn/core/HardwarePixelBuffer.h"
#include "vorn/core/Math.h"
#include "vorn/core/Matrix4.h"
#include "vorn/core/MultiRenderTarget.h"
#include "vorn/core/RenderSystem.h"
#include "vorn/core/RenderTexture.h"
#include "vorn/core/Root.h"
#include "vorn/core/SceneManager.h"
#include "vorn/core/SceneNode.h"
#include "vorn/core/TextureManager.h"
#include "vorn/core/Viewport.h"
#include "vorn/gl/GL3PlusRenderSystem.h"
#include "vorn/gl/Rectangle2D.h"

namespace zel {

using namespace VORN;

namespace {

// Shared by all packages, so that camera, texture and target names stay distinct between them.
std::atomic<int> nameCounter{0};

void put(std::array<uint8_t, 384>& block, size_t offset, const void* data, size_t bytes)
{
    std::memcpy(block.data() + offset, data, bytes);
}

// Narrows the matrix to 16 floats. With columnMajor, element m[0][3] lands at float 12; without
// it, at float 3.
void putMatrix(std::array<uint8_t, 384>& block, size_t offset, const Matrix4& m, bool columnMajor)
{
    float f[16];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            f[columnMajor ? c * 4 + r : r * 4 + c] = static_cast<float>(m[r][c]);
    put(block, offset, f, 64);
}

void putVector(std::array<uint8_t, 384>& block, size_t offset, const Vector3& v)
{
    const float f[3] = {v.x, v.y, v.z};
    put(block, offset, f, 12);
}

// The rotation that turns the camera's default view along -Z into one along -Y, straight down.
Quaternion lookDown() { return Vector3::NEGATIVE_UNIT_Z.getRotationTo(Vector3::NEGATIVE_UNIT_Y); }

// The product applies the pitch first and then the yaw. Given to viewBox(), which puts lookDown()
// before both, iso(-45) makes the camera look along about (-0.5, -0.71, 0.5).
Quaternion iso(float yawDegrees)
{
    const Quaternion yaw(Radian(yawDegrees * Math::PI / 180.0f), Vector3::UNIT_Y);
    const Quaternion pitch(Radian(-45.0f * Math::PI / 180.0f), Vector3::UNIT_X);
    return yaw * pitch;
}

}  // namespace

Quaternion isoViewYawMinus45() { return iso(-45); }
Quaternion isoViewYawPlus45() { return iso(45); }
Quaternion isoViewYawMinus135() { return iso(-135); }
Quaternion isoViewYawPlus135() { return iso(135); }

// Fills the block by fixed byte offsets, which the readers of the block must share. The block
// starts zeroed, so the gaps after the position (332) and after the up vector (364) hold 0.
std::array<uint8_t, 384> makeCameraBlock(const Camera& camera, uint32_t width, uint32_t height, bool flip,
                                         const std::array<float, 16>& reserved, int32_t subPassBits)
{
    std::array<uint8_t, 384> block{};
    const Matrix4 unflipped = camera.getProjectionMatrixWithRSDepth();
    Matrix4 projection = unflipped;
    std::array<float, 16> reservedCopy = reserved;
    // Negating row 1 of the projection turns the image upside down. Floats 4 to 7 of the reserved
    // values change sign with it, on a copy, so the caller's array keeps its values.
    if (flip) {
        for (int c = 0; c < 4; ++c)
            projection[1][c] = -projection[1][c];
        for (size_t i = 4; i < 8; ++i)
            reservedCopy[i] = -reservedCopy[i];
    }
    const Matrix4 view = camera.getViewMatrix();
    putMatrix(block, 0, view, true);
    putMatrix(block, 64, projection, true);
    // Unlike the other three matrices, the inverse view is stored row by row.
    putMatrix(block, 128, view.inverse(), false);
    putMatrix(block, 192, projection * view, true);
    put(block, 256, reservedCopy.data(), 64);
    putVector(block, 320, camera.getDerivedPosition());
    putVector(block, 336, camera.getDerivedDirection());
    // The direction takes 12 bytes from 336, so these bits fill the fourth component of that
    // vector. drawGroup() overwrites the same offset, so the two must change together.
    put(block, 348, &subPassBits, 4);
    putVector(block, 352, camera.getDerivedUp());
    // World units covered by one pixel: a window 10 wide on 500 pixels gives 0.02. The max() keeps
    // a zero width from dividing by zero.
    const float unitsPerPixel = camera.getOrthoWindowWidth() / static_cast<float>(std::max<uint32_t>(width, 1));
    const float values[4] = {unitsPerPixel, unitsPerPixel * static_cast<float>(unflipped[2][2]),
                             1.0f / static_cast<float>(std::max<uint32_t>(width, 1)),
                             1.0f / static_cast<float>(std::max<uint32_t>(height, 1))};
    put(block, 368, values, 16);
    return block;
}

// Keeps one reference side and enlarges the other. For a 10 x 10 reference, a 200 x 100 target
// gives r = 0.5 and a 20 x 10 window, while a 100 x 200 target gives r = 2 and 10 x 20. The target
// height must be above 0, because the second case divides by r.
std::pair<float, float> aspectWindow(float referenceWidth, float referenceHeight, uint32_t targetWidth,
                                     uint32_t targetHeight)
{
    const float r = static_cast<float>(targetHeight) / static_cast<float>(std::max<uint32_t>(targetWidth, 1));
    if (r > referenceHeight / referenceWidth)
        return {referenceWidth, referenceWidth * r};
    return {referenceHeight / r, referenceHeight};
}

// The mark state writes the reference value wherever a fragment passes, and the test state accepts
// just the pixels that hold it. setStencil() supplies the same reference, 255, for both.
RenderPackage::RenderPackage(SceneManager* manager) : sceneManager(manager)
{
    stencilMark.enabled = true;
    stencilMark.stencilFront.compareOp = stencilMark.stencilBack.compareOp = CMPF_ALWAYS_PASS;
    stencilMark.stencilFront.stencilPassOp = stencilMark.stencilBack.stencilPassOp = SOP_REPLACE;
    stencilTest.enabled = true;
    stencilTest.stencilFront.compareOp = stencilTest.stencilBack.compareOp = CMPF_EQUAL;
    camera = sceneManager->createCamera("rendpackage_cam_" + std::to_string(nameCounter++), true, false);
    camera->setNearClipDistance(0.1f);
    camera->setFarClipDistance(1000.0f);
    camera->setAutoAspectRatio(false);
    camera->setAspectRatio(1.0f);
    camera->setProjectionType(PT_ORTHOGRAPHIC);
    camera->setOrthoWindow(10.0f, 10.0f);
    // The orientation has to come before the position, which is derived from the viewing
    // direction. Looking along -Y, the camera lands at (0, 500, 0), and 500 units ahead of it the
    // focus point is the origin.
    camera->setOrientation(lookDown());
    camera->setPosition(camera->getDirection() * -500.0f);
    focusPoint = camera->getPosition() + camera->getDirection() * distance;
}

RenderPackage::~RenderPackage()
{
    if (RenderManager* m = RenderManager::getSingletonPtr())
        m->removePackage(this);
    // The accumulation target goes before the textures, since its surfaces are theirs.
    if (accumTarget)
        Root::getSingleton().getRenderSystem()->destroyRenderTarget(accumName_);
    for (const std::string& name : textureNames_)
        TextureManager::getSingleton().remove(name);
}

// Sizes are raised to 16 before the comparison, so a request for 5 x 5 on a 16 x 16 target also
// returns early. After a real change, pointers to the previous targets and viewports must not be
// used any more.
void RenderPackage::resize(uint32_t width, uint32_t height)
{
    const uint32_t w = std::max<uint32_t>(16, width), h = std::max<uint32_t>(16, height);
    if (targets[0] && targets[0]->getWidth() == w && targets[0]->getHeight() == h)
        return;
    RenderSystem* rs = Root::getSingleton().getRenderSystem();
    if (accumTarget) {
        rs->destroyRenderTarget(accumName_);
        accumTarget = nullptr;
    }
    for (const std::string& name : textureNames_)
        TextureManager::getSingleton().remove(name);
    textureNames_.clear();
    const PixelFormat formats[3] = {PF_A8R8G8B8, PF_FLOAT16_RGBA, PF_FLOAT16_R};
    for (size_t i = 0; i < 3; ++i) {
        textureNames_.push_back("rendpackage_Texture_" + std::to_string(nameCounter++));
        targets[i] = TextureManager::getSingleton().createManual(textureNames_.back(), "General", TEX_TYPE_2D, w, h, 0,
                                                                 formats[i], TU_RENDERTARGET);
    }
    mainTarget = targets[0]->getBuffer()->getRenderTarget();
    mainViewport = mainTarget->addViewport();
    mainViewport->setOverlaysEnabled(false);
    mainViewport->setVisibilityMask(visibilityMask);
    // Reads the counter without advancing it. The three textures above have just moved it on, so
    // the next resize gets another number: textures 5, 6 and 7 are followed by target 8.
    accumName_ = "rendpackage_mrtt_" + std::to_string(nameCounter.load());
    accumTarget = rs->createMultiRenderTarget(accumName_);
    accumTarget->bindSurface(0, targets[1]->getBuffer()->getRenderTarget());
    accumTarget->bindSurface(1, targets[2]->getBuffer()->getRenderTarget());
    accumViewport = accumTarget->addViewport();
    accumViewport->setOverlaysEnabled(false);
    accumViewport->setVisibilityMask(visibilityMask);
    updateAspect();
    requestRedraw();
}

void RenderPackage::updateAspect()
{
    // Before the first resize a square 1 x 1 target is assumed, so the camera can be framed before
    // the textures exist.
    const uint32_t w = targets[0] ? targets[0]->getWidth() : 1, h = targets[0] ? targets[0]->getHeight() : 1;
    const auto [ww, wh] = aspectWindow(referenceWidth, referenceHeight, w, h);
    camera->setAspectRatio(ww / wh);
    camera->setOrthoWindow(ww, wh);
}

void RenderPackage::setViewWindow(float width, float height)
{
    referenceWidth = width;
    referenceHeight = height;
    updateAspect();
}

// Keeps the camera's orientation and changes its position, far plane and window. A null or
// point-sized box has no extent to fit, so it gets a fixed 50 x 50 view of the origin.
void RenderPackage::zoomToBox(const Aabb& box)
{
    if (box.isNull() || box.getRadius() <= 0.0001f) {
        focusPoint = Vector3::ZERO;
        distance = 500.0f;
        camera->setPosition(focusPoint - camera->getDirection() * distance);
        camera->setFarClipDistance(2.0f * distance);
        setViewWindow(50.0f, 50.0f);
        return;
    }
    focusPoint = box.m_center;
    // The extra 20 units keep the whole box in front of the near plane, and a far plane at three
    // distances or more lies behind it.
    distance = box.getRadius() + 20.0f;
    // Measures the box along the camera's own axes. Rotating the corners is enough, because the
    // camera position would cancel out in the differences.
    const Quaternion inverse = camera->getOrientation().Inverse();
    Vector3 mn(Math::POS_INFINITY), mx(Math::NEG_INFINITY);
    const Vector3 lo = box.getMinimum(), hi = box.getMaximum();
    for (int i = 0; i < 8; ++i) {
        // The bits of i pick the corner: i = 5 takes the high x, the low y and the high z.
        const Vector3 corner((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
        const Vector3 v = inverse * corner;
        mn.makeFloor(v);
        mx.makeCeil(v);
    }
    camera->setPosition(focusPoint - camera->getDirection() * distance);
    camera->setFarClipDistance(std::max(500.0f, 3.0f * distance));
    // The factor 1.2 leaves a tenth of the extent free on each side. Seen from above, a box 10
    // wide in x and 5 deep in z asks for 12 x 6, which a square target widens to 12 x 12.
    setViewWindow(1.2f * (mx.x - mn.x), 1.2f * (mx.y - mn.y));
    requestRedraw();
}

void RenderPackage::viewBox(const Aabb& box, const Quaternion& orientation)
{
    // Must precede zoomToBox(), which measures the box in the camera's axes. An identity
    // orientation gives the view from above.
    camera->setOrientation(orientation * lookDown());
    zoomToBox(box);
}

void RenderPackage::updateCameraMatrices()
{
    // The package draws into textures, which store rows top-down: always flipped.
    cameraBlock = makeCameraBlock(*camera, targets[0]->getWidth(), targets[0]->getHeight(), true, reservedBlock,
                                  subPassBits);
}

void RenderPackage::setStencil(const StencilParams& params)
{
    Root::getSingleton().getRenderSystem()->setStencilBufferParams(255, params);
}

void RenderPackage::setLineWidth(float width)
{
    // On another render system the cast yields null and the width request is ignored.
    if (auto* gl = dynamic_cast<GL3PlusRenderSystem*>(Root::getSingleton().getRenderSystem()))
        gl->setLineWidth(width);
}

// Both ends of the group range are included. render() calls this before drawing groups of that
// range, and again for each new range or target.
void RenderPackage::cull(RenderTarget* target, Viewport* viewport, uint8_t first, uint8_t last)
{
    target->_updateViewportCullPhase01(viewport, camera, camera, first, last);
}

void RenderPackage::drawGroup(RenderTarget* target, Viewport* viewport, uint8_t group, int32_t bits, float lineWidth)
{
    subPassBits = bits;
    // Patches the bits in place, as the matrices do not change between groups. This has to happen
    // before the draw call below.
    std::memcpy(cameraBlock.data() + 348, &subPassBits, 4);
    setLineWidth(lineWidth);
    lastDrawOrder.emplace_back(group, lineWidth);
    target->_updateViewportRenderPhase02(viewport, camera, camera, group, group, false);
}

// Does nothing, not even calling the listeners, when the package is disabled or has no targets.
// The return value is 0 in either case. Listeners must not add or remove entries in the listener
// list during a callback, because the loops iterate over it directly.
int RenderPackage::render()
{
    if (!enabled || !targets[0])
        return 0;
    lastDrawOrder.clear();
    for (RenderListenre* l : listeners)
        l->preRender(this);
    // Comes after the preRender calls, so camera changes made there count in this frame.
    updateCameraMatrices();
    RenderManager* manager = RenderManager::getSingletonPtr();
    HlmsDR* dr = manager ? manager->hlmsDR : nullptr;
    RenderSystem* rs = Root::getSingleton().getRenderSystem();
    mainViewport->setVisibilityMask(visibilityMask);
    accumViewport->setVisibilityMask(visibilityMask);
    rs->_beginFrame();

    sceneManager->_setViewport(mainViewport);
    mainTarget->_beginUpdate();
    mainViewport->clear(FBT_COLOUR | FBT_DEPTH | FBT_STENCIL,
                        ColourValue(backgroundColour[0], backgroundColour[1], backgroundColour[2], backgroundColour[3]),
                        1.0f, 0);
    if (dr)
        dr->passMode = 1;
    setStencil(stencilOff);
    // Flag 1 draws groups 0 to 2. Flag 2 draws 9 to 17 here and 18 to 24 at the end. Flag 4
    // selects the groups of the accumulation pass. Groups 6 to 8 are drawn whatever the flags are.
    if (displayFlags & 1) {
        cull(mainTarget, mainViewport, 0, 2);
        drawGroup(mainTarget, mainViewport, 1, 4, 1);
        drawGroup(mainTarget, mainViewport, 0, 2, 1);
        drawGroup(mainTarget, mainViewport, 2, 0, 1);
    }
    if (displayFlags & 2) {
        cull(mainTarget, mainViewport, 9, 17);
        drawGroup(mainTarget, mainViewport, 10, 4, 1);
        drawGroup(mainTarget, mainViewport, 9, 2, 1);
        drawGroup(mainTarget, mainViewport, 11, 0, 1);
        // Groups 12 to 17 get the line widths 2 to 7.
        for (uint8_t g = 12; g <= 17; ++g)
            drawGroup(mainTarget, mainViewport, g, 2, static_cast<float>(g - 10));
        setLineWidth(1);
    }
    // Runs for flag 1 or flag 4. The main target is closed while the accumulation target is filled
    // and then reopened without a clear, so the picture drawn so far stays.
    if (displayFlags & 5) {
        mainTarget->_endUpdate();
        if (dr)
            dr->passMode = 0;
        setStencil(stencilMark);
        sceneManager->_setViewport(accumViewport);
        accumTarget->_beginUpdate();
        // Clears colour alone: the depth-stencil buffer is shared with the main target, and its
        // depth from the passes above must survive.
        accumViewport->clear(FBT_COLOUR, ColourValue(0, 0, 0, 1), 1.0f, 0);
        const uint8_t first = (displayFlags & 4) ? 4 : 3, last = (displayFlags & 4) ? 5 : 4;
        cull(accumTarget, accumViewport, first, last);
        subPassBits = 2;
        // Two groups go out in one call, so the record joins their numbers: 304 for groups 3 to 4,
        // 405 for 4 to 5.
        lastDrawOrder.emplace_back(first * 100 + last, 1.0f);
        accumTarget->_updateViewportRenderPhase02(accumViewport, camera, camera, first, last, false);
        accumTarget->_endUpdate();

        sceneManager->_setViewport(mainViewport);
        mainTarget->_beginUpdate();
        // Limits the composite quad to pixels marked in the accumulation pass; the rest of the
        // picture is left as it was.
        setStencil(stencilTest);
        if (manager && manager->hlmsLE && manager->compositeQuad) {
            // The quad and its material system belong to the manager and serve all packages, so
            // this package's textures are set right before the draw.
            manager->hlmsLE->compositeTextures = {targets[1].get(), targets[2].get()};
            sceneManager->_renderSingleObject(manager->compositeQuad, manager->compositeQuad, false, false);
        }
        if (dr)
            dr->passMode = 1;
        setStencil(stencilOff);
    }
    cull(mainTarget, mainViewport, 6, 8);
    drawGroup(mainTarget, mainViewport, 7, 4, 1);
    drawGroup(mainTarget, mainViewport, 6, 2, 1);
    drawGroup(mainTarget, mainViewport, 8, 0, 1);
    subPassBits = 2;
    if (displayFlags & 2) {
        // With the depth cleared and the colour kept, earlier geometry cannot hide groups 18 to
        // 24, which get the widths 1 to 7.
        mainViewport->clear(FBT_DEPTH, ColourValue::Black, 1.0f, 0);
        setLineWidth(1);
        cull(mainTarget, mainViewport, 18, 24);
        for (uint8_t g = 18; g <= 24; ++g)
            drawGroup(mainTarget, mainViewport, g, 2, static_cast<float>(g - 17));
        setLineWidth(1);
    }
    mainTarget->_endUpdate();
    for (RenderListenre* l : listeners)
        l->postRender(this);
    return 0;
}

}  // namespace zel
