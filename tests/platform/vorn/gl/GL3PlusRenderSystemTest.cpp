/*
 * Draws small scenes into off-screen targets on a real GL context and compares the pixels read
 * back with values worked out by hand. Most tests make a target, add meshes with datablocks and
 * call renderInto; those that need control between clearing, culling and drawing spell out the
 * steps from _beginUpdate to _endUpdate. World units are pixels with the origin in the middle and
 * y up, while read-back rows run from the top. Other tests cover compute jobs, buffers, shared
 * state blocks, object lifetimes, half floats and the 3.3 fallback.
 */
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <cmath>
#include <numeric>

#include "GLTestScene.h"
#include "vorn/core/Exception.h"
#include "vorn/core/HardwarePixelBuffer.h"
#include "vorn/core/MultiRenderTarget.h"
#include "vorn/core/PixelBox.h"
#include "vorn/core/PixelUtil.h"
#include "vorn/core/RenderQueue.h"
#include "vorn/core/RenderTexture.h"
#include "vorn/core/TextureManager.h"
#include "vorn/core/Viewport.h"
#include "vorn/gl/GL3PlusVaoManager.h"
#include "vorn/gl/HlmsCompute.h"
#include "vorn/gl/HlmsManager.h"
#include "vorn/gl/Rectangle2D.h"
#include "vorn/core/VertexArrayObject.h"

namespace VORN {
namespace {

// One pixel in the byte order that readBGRA delivers; the order of the members is the order in
// memory.
struct Bgra {
    uint8_t b, g, r, a;
};

// Picks a pixel from tightly packed rows of 4 bytes per pixel, with y = 0 as the top row. Neither
// coordinate is checked against the picture. In a picture 32 wide, (2, 29) starts at byte (29 * 32
// + 2) * 4 = 3720.
Bgra pixelAt(const std::vector<uint8_t>& pixels, uint32_t width, uint32_t x, uint32_t y)
{
    const size_t i = (static_cast<size_t>(y) * width + x) * 4;
    return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
}

// Wants exact bytes, so a blended or half-covered pixel does not count as red. Alpha is ignored.
bool isRed(const Bgra& p)
{
    return p.r == 255 && p.g == 0 && p.b == 0;
}

// Makes a 2D render target without further mip levels. The name must be free in the texture
// manager, so a test that needs the same name again first removes the texture or restarts the
// engine.
RenderTexture* makeTarget(const std::string& name, uint32_t w, uint32_t h, PixelFormat format = PF_A8R8G8B8)
{
    TexturePtr texture = TextureManager::getSingleton().createManual(name, "General", TEX_TYPE_2D, w, h, 0, format,
                                                                     TU_RENDERTARGET);
    // The local TexturePtr ends here, so the plain pointer returned relies on the texture manager
    // keeping the texture. It must not be used after the texture is removed or the engine is torn
    // down.
    return texture->getBuffer()->getRenderTarget();
}

using GLRenderSystemTest = GLSceneTest;

TEST_F(GLRenderSystemTest, ContextIsCoreWithWideLinesAndComputeLimits)
{
    const GLCapabilities& caps = mRs->getCapabilities();
    EXPECT_TRUE(caps.atLeast(4, 5)) << caps.version;
    // The context must offer lines at least 7 pixels wide, more than the 5 that the line width
    // test draws.
    EXPECT_GE(caps.lineWidthRange[1], 7.0f);
    EXPECT_TRUE(mRs->hasComputeSupport());
    for (int i = 0; i < 3; ++i) {
        EXPECT_GT(caps.maxComputeWorkGroupCount[i], 0);
        EXPECT_GT(caps.maxComputeWorkGroupSize[i], 0);
    }
    // The sum job below uses up to 64 invocations per group, well within this limit.
    EXPECT_GE(caps.maxComputeWorkGroupInvocations, 128);
}

TEST_F(GLRenderSystemTest, ColourClearGivesBgraBytesAndDepthClearKeepsColour)
{
    RenderTexture* target = makeTarget("clear", 8, 4);
    Viewport* viewport = target->addViewport();
    // Half intensity is 0.5 * 255 = 127.5, which is stored as 128.
    viewport->clear(FBT_COLOUR, ColourValue(1.0f, 0.5f, 0.0f, 1.0f));
    std::vector<uint8_t> raw(8 * 4 * 4);
    target->copyContentsToMemory(PixelBox(8, 4, 1, PF_A8R8G8B8, raw.data()));
    EXPECT_EQ(raw[0], 0);     // blue
    EXPECT_EQ(raw[1], 128);   // green
    EXPECT_EQ(raw[2], 255);   // red
    EXPECT_EQ(raw[3], 255);   // alpha
    // Blue is passed along, but the flags leave out FBT_COLOUR, so the picture must stay byte for
    // byte the same.
    viewport->clear(FBT_DEPTH | FBT_STENCIL, ColourValue::Blue, 0.5f, 3);
    std::vector<uint8_t> again(raw.size());
    target->copyContentsToMemory(PixelBox(8, 4, 1, PF_A8R8G8B8, again.data()));
    EXPECT_EQ(again, raw);
    // The same picture in RGBA byte order.
    std::vector<uint8_t> rgba(raw.size());
    // PF_A8B8G8R8 puts red in byte 0 and blue in byte 2, the reverse of the read above, so the
    // copy has to swap the channels.
    target->copyContentsToMemory(PixelBox(8, 4, 1, PF_A8B8G8R8, rgba.data()));
    EXPECT_EQ(rgba[0], 255);
    EXPECT_EQ(rgba[2], 0);
}

TEST_F(GLRenderSystemTest, UploadedPixelsComeBackTopRowFirstInEveryByteOrder)
{
    TexturePtr texture = TextureManager::getSingleton().createManual("upload", "General", TEX_TYPE_2D, 2, 2, 0,
                                                                     PF_A8R8G8B8, TU_DEFAULT);
    // Memory order B, G, R, A; top row red, green; bottom row blue, white.
    const uint8_t bgra[16] = {0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255, 255, 255, 255, 255};
    // PixelBox takes a pointer to writable memory even for a source, hence the cast; the upload
    // only needs to read it.
    texture->getBuffer()->blitFromMemory(PixelBox(2, 2, 1, PF_A8R8G8B8, const_cast<uint8_t*>(bgra)));
    uint8_t back[16] = {};
    texture->getBuffer()->blitToMemory(PixelBox(2, 2, 1, PF_A8R8G8B8, back));
    EXPECT_EQ(std::vector<uint8_t>(back, back + 16), std::vector<uint8_t>(bgra, bgra + 16));
    uint8_t rgba[16] = {};
    // One stored picture read in the other byte order: the red top-left pixel now starts with 255
    // where it started with 0.
    texture->getBuffer()->blitToMemory(PixelBox(2, 2, 1, PF_A8B8G8R8, rgba));
    EXPECT_EQ(rgba[0], 255);  // red of the top-left pixel first
    EXPECT_EQ(rgba[2], 0);
}

TEST_F(GLRenderSystemTest, TriangleDrawnThroughTestMaterialIsReadBack)
{
    for (bool wide : {false, true}) {
        SCOPED_TRACE(wide ? "32-bit indices" : "16-bit indices");
        // Restarts the engine for each index width, which frees the names tri and red and gives
        // each pass fresh buffers and caches.
        TearDown();
        SetUp();
        RenderTexture* target = makeTarget("tri", 32, 32);
        TestDatablock* red = makeDatablock("red", ColourValue(1, 0, 0, 1));
        // Lower-left half of the 32 x 32 view (world units are pixels, origin in the middle).
        addMesh({-16, -16, 0, 16, -16, 0, -16, 16, 0}, {0, 1, 2}, OT_TRIANGLE_LIST, red, 0, wide);
        renderInto(target, 0, 0, true, ColourValue(0, 0, 1, 1));
        const std::vector<uint8_t> pixels = readBGRA(target);
        // The slanted edge runs along x + y = 0 in world units. Pixel (2, 29) has its centre at
        // (-13.5, -13.5), inside the triangle, while (29, 2) lies at (13.5, 13.5), outside.
        EXPECT_TRUE(isRed(pixelAt(pixels, 32, 2, 29)));  // near the bottom-left corner
        EXPECT_EQ(pixelAt(pixels, 32, 29, 2).b, 255);    // top-right stays background
        EXPECT_EQ(pixelAt(pixels, 32, 29, 2).r, 0);
        EXPECT_GT(mRs->getNumDrawCalls(), 0u);
    }
}

TEST_F(GLRenderSystemTest, PerDrawDataReachTheShadersThroughTheTextureBuffer)
{
    RenderTexture* target = makeTarget("tint", 16, 16);
    TestDatablock* yellow = makeDatablock("yellow", ColourValue(1, 1, 0, 1));
    TestDatablock* tinted = makeDatablock("tinted", ColourValue(1, 1, 0, 1));
    // Both datablocks have the same yellow, so only the tint can tell them apart: its red of 0
    // removes red, its green of 1 keeps green.
    tinted->mTint = ColourValue(0, 1, 1, 1);
    addQuad(-8, -8, 0, 8, 0, yellow);
    addQuad(0, -8, 8, 8, 0, tinted);
    renderInto(target, 0, 0);
    const std::vector<uint8_t> pixels = readBGRA(target);
    // The quads meet at world x = 0, the boundary between columns 7 and 8, so columns 3 and 12 are
    // well inside one quad each.
    const Bgra left = pixelAt(pixels, 16, 3, 8);
    const Bgra right = pixelAt(pixels, 16, 12, 8);
    EXPECT_EQ(left.r, 255);
    EXPECT_EQ(left.g, 255);
    EXPECT_EQ(right.r, 0);
    EXPECT_EQ(right.g, 255);
}

TEST_F(GLRenderSystemTest, CulledGroupRangeIsDrawnGroupByGroupInTheOrderAsked)
{
    RenderTexture* target = makeTarget("groups", 16, 16);
    // With depth testing off, the quad drawn last is the one seen, so the picture shows the order
    // of the groups.
    HlmsMacroblock noDepth;
    noDepth.mDepthCheck = false;
    noDepth.mDepthWrite = false;
    addQuad(-8, -8, 8, 8, 0, makeDatablock("g0", ColourValue(1, 0, 0, 1), noDepth), 0);
    addQuad(-8, -8, 8, 8, 0, makeDatablock("g1", ColourValue(0, 1, 0, 1), noDepth), 1);
    addQuad(-8, -8, 0, 8, 0, makeDatablock("g2", ColourValue(0, 0, 1, 1), noDepth), 2);
    Viewport* viewport = target->addViewport();
    frameCamera(16, 16);
    target->_beginUpdate();
    viewport->clear(FBT_COLOUR | FBT_DEPTH, ColourValue::Black);
    target->_updateViewportCullPhase01(viewport, mCamera, mCamera, 0, 2);  // cull once
    // Both render calls use the result of the one cull above. They ask for group 1 before group 0,
    // against the numeric order.
    target->_updateViewportRenderPhase02(viewport, mCamera, mCamera, 1, 1, false);
    target->_updateViewportRenderPhase02(viewport, mCamera, mCamera, 0, 0, false);
    target->_endUpdate();
    const std::vector<uint8_t> pixels = readBGRA(target);
    // Group 0 came last and covers group 1; group 2 was culled but never drawn.
    EXPECT_TRUE(isRed(pixelAt(pixels, 16, 3, 8)));
    EXPECT_TRUE(isRed(pixelAt(pixels, 16, 12, 8)));
}

TEST_F(GLRenderSystemTest, ScreenRectanglesCoverTheirPartOfTheTarget)
{
    RenderTexture* target = makeTarget("rect", 16, 16);
    TestDatablock* red = makeDatablock("rectred", ColourValue(1, 0, 0, 1));
    SceneManager* sm = mSceneManager;
    // The first argument chooses the shape: false gives a triangle of 3 vertices, which covers the
    // whole screen once clipped, and true a quad of 4.
    Rectangle2D full(false, 0, sm->_getEntityMemoryManager(SCENE_STATIC), nullptr);  // the root's buffers
    Rectangle2D top(true, 2, sm->_getEntityMemoryManager(SCENE_STATIC), sm, mRs->getVaoManager());
    // The corners are in clip space, where y runs from 1 at the top to -1. Starting at y = 1 with
    // a height of 1 ends at 0, so the quad covers rows 0 to 7 of 16.
    top.setCorners(-1, 1, 2, 1);  // the upper half of the screen
    full.setDatablock(red);
    top.setDatablock(red);
    EXPECT_EQ(full.getVaos(VpNormal).front()->getPrimitiveCount(), 3u);
    EXPECT_EQ(top.getVaos(VpNormal).front()->getPrimitiveCount(), 4u);

    Viewport* viewport = target->addViewport();
    frameCamera(16, 16);
    // The half-screen quad goes first, and the clear in each pass removes the former picture, so a
    // row that should be empty cannot keep old red.
    for (Rectangle2D* rect : {&top, &full}) {
        target->_beginUpdate();
        viewport->clear(FBT_COLOUR | FBT_DEPTH, ColourValue::Black);
        // _renderSingleObject is called without the cull and render phases, so the viewport is
        // handed to the render system and the scene manager here.
        mRs->_setViewport(viewport);
        sm->_setViewport(viewport);
        sm->_renderSingleObject(rect, rect, false, false);
        target->_endUpdate();
        const std::vector<uint8_t> pixels = readBGRA(target);
        // Rows 7 and 8 lie on either side of the edge and rows 0 and 15 at the ends; testing the
        // first and last column shows that the full width is covered.
        for (uint32_t y : {0u, 7u, 8u, 15u}) {
            const bool expected = rect == &full || y < 8;
            EXPECT_EQ(isRed(pixelAt(pixels, 16, 0, y)), expected) << "row " << y;
            EXPECT_EQ(isRed(pixelAt(pixels, 16, 15, y)), expected) << "row " << y;
        }
    }
    // Unlinks the rectangles from the datablock while they still exist: they are locals and end
    // with this test, before the fixture's material does.
    full.setDatablock(nullptr);
    top.setDatablock(nullptr);
}

TEST_F(GLRenderSystemTest, ShapeInTheUpperHalfIsInTheFirstRows)
{
    RenderTexture* target = makeTarget("orient", 16, 16);
    // World y from 0 to 8 is the upper half, so rows 0 to 7 must be red. A picture read back
    // upside down would have them in rows 8 to 15.
    addQuad(-8, 0, 8, 8, 0, makeDatablock("top", ColourValue(1, 0, 0, 1)));
    // Several frames, so the per-frame buffer regions come round again.
    for (int frame = 0; frame < 5; ++frame) {
        renderInto(target, 0, 0);
        mRs->_endFrame();
    }
    const std::vector<uint8_t> pixels = readBGRA(target);
    for (uint32_t y = 0; y < 16; ++y)
        EXPECT_EQ(isRed(pixelAt(pixels, 16, 8, y)), y < 8) << "row " << y;
}

TEST_F(GLRenderSystemTest, LineWidthCoversThatManyPixels)
{
    for (float width : {1.0f, 3.0f, 5.0f}) {
        SCOPED_TRACE(width);
        // Each width starts with a fresh engine, so the names line can be used again.
        TearDown();
        SetUp();
        RenderTexture* target = makeTarget("line", 32, 32);
        // A horizontal line through the middle of row 15 (pixel centres at .5).
        addMesh({-20, 0.5f, 0, 20, 0.5f, 0}, {}, OT_LINE_LIST, makeDatablock("line", ColourValue(1, 0, 0, 1)));
        Viewport* viewport = target->addViewport();
        frameCamera(32, 32);
        target->_beginUpdate();
        viewport->clear(FBT_COLOUR | FBT_DEPTH, ColourValue::Black);
        // Set between the clear and the draw, which is why the steps are spelled out here.
        mRs->setLineWidth(width);
        target->_updateViewportCullPhase01(viewport, mCamera, mCamera, 0, 0);
        target->_updateViewportRenderPhase02(viewport, mCamera, mCamera, 0, 0, false);
        target->_endUpdate();
        // The width is state of the render system and would stay for later draws, so it goes back
        // to 1.
        mRs->setLineWidth(1);
        const std::vector<uint8_t> pixels = readBGRA(target);
        // Counts red rows in column 16, far from the ends of the line, which reach past both sides
        // of the view. A width of 3 centred on row 15 covers rows 14 to 16.
        int covered = 0;
        for (uint32_t y = 0; y < 32; ++y)
            covered += isRed(pixelAt(pixels, 32, 16, y)) ? 1 : 0;
        EXPECT_EQ(covered, static_cast<int>(width));
    }
}

TEST_F(GLRenderSystemTest, StateCacheLetsOnlyChangesThrough)
{
    RenderTexture* target = makeTarget("cache", 16, 16);
    // These blocks differ from the defaults in depth writing, depth bias and blending, so the
    // first run has real changes to send.
    HlmsMacroblock lines;
    lines.mDepthWrite = false;
    lines.mDepthBiasConstant = 1.1f;
    lines.mDepthBiasSlopeScale = 5.0f;
    HlmsBlendblock add;
    add.mSourceBlendFactor = SBF_ONE;
    add.mDestBlendFactor = SBF_ONE;
    TestDatablock* same = makeDatablock("same", ColourValue(1, 0, 0, 1), lines, add);
    for (int i = 0; i < 10; ++i)
        addQuad(-8, -8, 8, 8, 0, same);
    renderInto(target, 0, 0);
    // The counter keeps adding up and does not restart with a frame; the test compares readings of
    // it.
    const unsigned afterFirstRun = mRs->getNumStateChanges();
    EXPECT_GT(afterFirstRun, 0u);
    renderInto(target, 0, 0);  // ten draws of the same state again: no call at all
    EXPECT_EQ(mRs->getNumStateChanges(), afterFirstRun);

    // This datablock uses the default blocks, so drawing it after the others must switch blending
    // and depth state and raise the counter.
    TestDatablock* other = makeDatablock("other", ColourValue(0, 1, 0, 1));
    for (int i = 0; i < 2; ++i)
        addQuad(-8, -8, 8, 8, 0, other);
    renderInto(target, 0, 0);
    EXPECT_GT(mRs->getNumStateChanges(), afterFirstRun);
}

TEST_F(GLRenderSystemTest, ScissorLimitsDrawsButNotTheNextClear)
{
    RenderTexture* target = makeTarget("scissor", 16, 16);
    HlmsMacroblock scissored;
    // The scissor applies to a draw only where its macroblock asks for it; the rectangle itself is
    // set on the render system below.
    scissored.mScissorTestEnabled = true;
    addQuad(-8, -8, 8, 8, 0, makeDatablock("scissored", ColourValue(1, 0, 0, 1), scissored));
    Viewport* viewport = target->addViewport();
    frameCamera(16, 16);
    target->_beginUpdate();
    viewport->clear(FBT_COLOUR | FBT_DEPTH, ColourValue::Black);
    mRs->setScissorTest(true, 0, 0, 8, 4);  // the left half of the top four rows
    target->_updateViewportCullPhase01(viewport, mCamera, mCamera, 0, 0);
    target->_updateViewportRenderPhase02(viewport, mCamera, mCamera, 0, 0, false);
    target->_endUpdate();
    std::vector<uint8_t> pixels = readBGRA(target);
    // The rectangle holds columns 0 to 7 and rows 0 to 3. (2, 1) is inside, (12, 1) fails by its
    // column and (2, 10) by its row.
    EXPECT_TRUE(isRed(pixelAt(pixels, 16, 2, 1)));
    EXPECT_FALSE(isRed(pixelAt(pixels, 16, 12, 1)));
    EXPECT_FALSE(isRed(pixelAt(pixels, 16, 2, 10)));
    // The scissor test has not been switched off yet, and still the clear has to reach (15, 15),
    // far outside the rectangle.
    viewport->clear(FBT_COLOUR, ColourValue(0, 0, 1, 1));
    pixels = readBGRA(target);
    EXPECT_EQ(pixelAt(pixels, 16, 15, 15).b, 255);
    EXPECT_EQ(pixelAt(pixels, 16, 2, 1).b, 255);
    mRs->setScissorTest(false);
}

// Takes one depth and stencil buffer through three stages: the main target fills the depth, the
// multiple target tests against it and marks the stencil, and the main target then draws only
// where the marks are. The picture comes out right only if both targets use the same buffer at
// each stage.
TEST_F(GLRenderSystemTest, MultipleRenderTargetSharesDepthAndStencilWithTheMainTarget)
{
    RenderTexture* main = makeTarget("main", 32, 32);
    RenderTexture* colourSurface = makeTarget("accum0", 32, 32, PF_FLOAT16_RGBA);
    RenderTexture* alphaSurface = makeTarget("accum1", 32, 32, PF_FLOAT16_R);
    MultiRenderTarget* mrt = mRs->createMultiRenderTarget("accum");
    mrt->bindSurface(0, colourSurface);
    mrt->bindSurface(1, alphaSurface);

    // Opaque, near: the left half. See-through, far: the whole view, without depth writes.
    addQuad(-16, -16, 0, 16, 5, makeDatablock("opaque", ColourValue(1, 0, 0, 1)), 0);
    HlmsMacroblock noWrite;
    noWrite.mDepthWrite = false;
    TestDatablock* glass = makeDatablock("glass", ColourValue(0, 1, 0, 0.5f), noWrite);
    // Makes the shader write both surfaces: colour goes to the first and the opacity of 0.5 to the
    // second.
    glass->mMrt = true;
    addQuad(-16, -16, 16, 16, -5, glass, 1);
    // Drawn later on the main target where the stencil was marked.
    HlmsMacroblock overlay;
    overlay.mDepthCheck = false;
    overlay.mDepthWrite = false;
    addQuad(-16, -16, 16, 16, 0, makeDatablock("overlay", ColourValue(0, 0, 1, 1), overlay), 2);

    // Draws only group 0, which leaves the near quad's depth in the left half for the later
    // stages.
    renderInto(main, 0, 0, true);
    EXPECT_EQ(mRs->getNumSharedDepthBuffers(), 1u);

    StencilParams mark;
    mark.enabled = true;
    // The stencil comparison always passes, so the depth test alone decides where the pass
    // operation stores the reference value 255.
    mark.stencilFront.compareOp = mark.stencilBack.compareOp = CMPF_ALWAYS_PASS;
    mark.stencilFront.stencilPassOp = mark.stencilBack.stencilPassOp = SOP_REPLACE;
    Viewport* accumViewport = mrt->addViewport();
    mrt->_beginUpdate();
    // Clears colour only. Clearing depth here would wipe out the opaque quad's values, and the
    // see-through quad would then cover both halves.
    accumViewport->clear(FBT_COLOUR, ColourValue(0, 0, 0, 1));
    mRs->setStencilBufferParams(255, mark);
    mrt->_updateViewportCullPhase01(accumViewport, mCamera, mCamera, 1, 1);
    mrt->_updateViewportRenderPhase02(accumViewport, mCamera, mCamera, 1, 1, false);
    mrt->_endUpdate();
    // Still one buffer: the multiple target took over the one of the main target and made none of
    // its own.
    EXPECT_EQ(mRs->getNumSharedDepthBuffers(), 1u);

    // The see-through quad passed the depth test only right of the opaque one.
    std::vector<float> colour(32 * 32 * 4);
    colourSurface->copyContentsToMemory(PixelBox(32, 32, 1, PF_FLOAT32_RGBA, colour.data()));
    std::vector<float> alpha(32 * 32);
    alphaSurface->copyContentsToMemory(PixelBox(32, 32, 1, PF_FLOAT32_R, alpha.data()));
    // The index is (row * width + column) * 4 + channel, with channel 1 for green: row 16, column
    // 4 gives (512 + 4) * 4 + 1 = 2065.
    EXPECT_FLOAT_EQ(colour[(16 * 32 + 4) * 4 + 1], 0.0f);   // left: not drawn
    EXPECT_FLOAT_EQ(colour[(16 * 32 + 28) * 4 + 1], 1.0f);  // right: drawn
    EXPECT_FLOAT_EQ(alpha[16 * 32 + 28], 0.5f);
    EXPECT_FLOAT_EQ(alpha[16 * 32 + 4], 0.0f);

    // Back on the main target, a quad tested against the marks changes only the right half.
    StencilParams test;
    test.enabled = true;
    // Lets a pixel through only where the stencil equals the reference 255, which is where the
    // see-through quad was drawn.
    test.stencilFront.compareOp = test.stencilBack.compareOp = CMPF_EQUAL;
    Viewport* mainViewport = main->getViewport(0);
    // There is no clear in this update, because both the red half and the stencil marks are still
    // needed.
    main->_beginUpdate();
    mRs->setStencilBufferParams(255, test);
    main->_updateViewportCullPhase01(mainViewport, mCamera, mCamera, 2, 2);
    main->_updateViewportRenderPhase02(mainViewport, mCamera, mCamera, 2, 2, false);
    main->_endUpdate();
    // Puts the default stencil state back, so later draws are not limited by the marks.
    mRs->setStencilBufferParams(0, StencilParams());
    const std::vector<uint8_t> pixels = readBGRA(main);
    EXPECT_TRUE(isRed(pixelAt(pixels, 32, 4, 16)));
    EXPECT_EQ(pixelAt(pixels, 32, 28, 16).b, 255);
    EXPECT_EQ(pixelAt(pixels, 32, 28, 16).r, 0);
}

TEST_F(GLRenderSystemTest, GeometryStageIsBuiltOnlyWhenRequested)
{
    RenderTexture* target = makeTarget("gs", 16, 16);
    TestDatablock* plain = makeDatablock("plain", ColourValue(1, 0, 0, 1));
    TestDatablock* withGs = makeDatablock("withgs", ColourValue(1, 0, 0, 1));
    withGs->mRequestGeometry = true;
    TestMesh* a = addQuad(-8, -8, 0, 8, 0, plain);
    TestMesh* b = addQuad(0, -8, 8, 8, 0, withGs);
    renderInto(target, 0, 0);
    const std::vector<uint8_t> pixels = readBGRA(target);
    EXPECT_TRUE(isRed(pixelAt(pixels, 16, 3, 8)));
    EXPECT_TRUE(isRed(pixelAt(pixels, 16, 12, 8)));  // drawn through the geometry stage
    // Looks up the shaders directly, as a draw would: first the hash for the pass, then the
    // material for each renderable. The pixels alone cannot show which stages were used, since
    // both halves are plain red.
    HlmsCache pass = mHlms->preparePassHash(false, false, mSceneManager);
    const HlmsCache* plainCache = mHlms->getMaterial(nullptr, pass, {&a->sub(), a}, false);
    const HlmsCache* gsCache = mHlms->getMaterial(nullptr, pass, {&b->sub(), b}, false);
    EXPECT_FALSE(plainCache->hasStage[GeometryShader]);
    EXPECT_TRUE(gsCache->hasStage[GeometryShader]);
    EXPECT_EQ(Hlms::getProperty(gsCache->setProperties, "RequestGeometryShader"), 1);
}

TEST_F(GLRenderSystemTest, VariantsAreCachedByPropertiesAndFollowDatablockChanges)
{
    RenderTexture* target = makeTarget("variants", 16, 16);
    TestDatablock* a = makeDatablock("a", ColourValue(1, 0, 0, 1));
    TestDatablock* b = makeDatablock("b", ColourValue(0, 1, 0, 1));
    TestMesh* first = addQuad(-8, -8, 0, 8, 0, a);
    TestMesh* second = addQuad(0, -8, 8, 8, 0, b);
    // Same properties, different colours: one variant.
    EXPECT_EQ(first->sub().getHlmsHash(), second->sub().getHlmsHash());
    renderInto(target, 0, 0);
    EXPECT_EQ(mHlms->getNumShaderCacheEntries(), 1u);
    // A property change of a datablock reaches its renderables once they are flushed.
    b->mMrt = true;
    // Changing a member does not touch the renderables by itself; the flush makes the linked ones
    // work out their hash again.
    b->flushRenderables();
    EXPECT_NE(first->sub().getHlmsHash(), second->sub().getHlmsHash());
    renderInto(target, 0, 0);
    // The second variant is added when the quad is drawn with its new hash, so the cache now holds
    // the plain one and the one with two outputs.
    EXPECT_EQ(mHlms->getNumShaderCacheEntries(), 2u);
    // Moving a renderable to another datablock links it there and chooses its shaders again.
    second->sub().setDatablock(a);
    EXPECT_EQ(first->sub().getHlmsHash(), second->sub().getHlmsHash());
    EXPECT_EQ(a->getLinkedRenderables().size(), 2u);
    EXPECT_TRUE(b->getLinkedRenderables().empty());
}

TEST_F(GLRenderSystemTest, ShaderThatDoesNotCompileRaisesWithTheCompilerLog)
{
    RenderTexture* target = makeTarget("broken", 16, 16);
    TestDatablock* broken = makeDatablock("broken", ColourValue(1, 0, 0, 1));
    broken->mBroken = true;
    TestMesh* mesh = addQuad(-8, -8, 8, 8, 0, broken);
    try {
        // Making the datablock and the mesh does not raise; the shader is compiled when the quad
        // is first drawn.
        renderInto(target, 0, 0);
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(e.getNumber(), Exception::ERR_RENDERINGAPI_ERROR);
        EXPECT_NE(e.getDescription().find("broken on purpose"), std::string::npos) << e.getDescription();
    }
    // The exception left renderInto in the middle of an update, so the test ends that update
    // itself before the target is drawn to again.
    target->_endUpdate();
    // A variant that failed is not kept in the cache, which leaves the way open for the mended
    // material to be compiled below.
    EXPECT_EQ(mHlms->getNumShaderCacheEntries(), 0u);
    // The same scene draws once the material is mended.
    broken->mBroken = false;
    // Needed so that the quad chooses its shaders again from the changed property.
    broken->flushRenderables();
    renderInto(target, 0, 0);
    EXPECT_TRUE(isRed(pixelAt(readBGRA(target), 16, 8, 8)));
    (void)mesh;
}

TEST_F(GLRenderSystemTest, SharedBlocksAreCountedAndDatablockNamesAreUnique)
{
    HlmsManager* manager = mRs->getHlmsManager();
    // The manager may hold blocks of its own already, so the test compares with this count and not
    // with zero.
    const size_t before = manager->getNumMacroblocks();
    HlmsMacroblock lines;
    lines.mDepthBiasConstant = 1.1f;
    lines.mDepthBiasSlopeScale = 5.0f;
    const HlmsMacroblock* first = manager->getMacroblock(lines);
    const HlmsMacroblock* second = manager->getMacroblock(lines);
    // Equal parameters give the same block, so blocks can be compared by address.
    EXPECT_EQ(first, second);
    EXPECT_EQ(manager->getNumMacroblocks(), before + 1);
    // Two gets are matched by two destroys, although both pointers name the same block; after
    // both, the count is back where it began.
    manager->destroyMacroblock(first);
    manager->destroyMacroblock(second);
    EXPECT_EQ(manager->getNumMacroblocks(), before);

    makeDatablock("once", ColourValue::White);
    // The first datablock named once still exists, and a second is refused instead of replacing
    // it.
    EXPECT_THROW(makeDatablock("once", ColourValue::White), Exception);
}

TEST_F(GLRenderSystemTest, DynamicBufferIsRewrittenInPlaceEachFrame)
{
    auto* vao = static_cast<GL3PlusVaoManager*>(mRs->getVaoManager());
    ConstBufferPacked* buffer = vao->createConstBuffer(16, BT_DYNAMIC_DEFAULT, nullptr, false);
    // Five frames, each with its own values, let the buffer move on through its per-frame regions
    // and come back to used ones.
    for (uint32_t frame = 0; frame < 5; ++frame) {
        auto* words = static_cast<uint32_t*>(buffer->map(0, 16));
        for (uint32_t i = 0; i < 4; ++i)
            words[i] = frame * 10 + i;
        buffer->unmap();
        uint32_t back[4] = {};
        // Reads through the buffer interface what this frame has just written: frame 3 must give
        // 30 to 33. Values of an earlier frame would mean that the wrong region was read.
        buffer->getBufferInterface()->read(back, 0, 16);
        EXPECT_EQ(back[0], frame * 10);
        EXPECT_EQ(back[3], frame * 10 + 3);
        mRs->_endFrame();
    }
    vao->destroyConstBuffer(buffer);
}

TEST_F(GLRenderSystemTest, ArrayTextureSlicesKeepTheirOwnPixels)
{
    TexturePtr texture = TextureManager::getSingleton().createManual("array", "General", TEX_TYPE_2D_ARRAY, 2, 2, 3,
                                                                     0, PF_A8B8G8R8, TU_DEFAULT);
    // One slice is 2 * 2 pixels of 4 bytes, 16 bytes in all.
    std::vector<uint8_t> slice(16, 0);
    for (uint32_t z = 0; z < 3; ++z) {
        std::fill(slice.begin(), slice.end(), static_cast<uint8_t>(10 + z));
        // The box selects one slice by its depth range from z to z + 1, while the source is a flat
        // picture of depth 1.
        texture->getBuffer()->blitFromMemory(PixelBox(2, 2, 1, PF_A8B8G8R8, slice.data()), Box(0, 0, z, 2, 2, z + 1));
    }
    std::vector<uint8_t> all(48, 0);
    texture->getBuffer()->blitToMemory(PixelBox(2, 2, 3, PF_A8B8G8R8, all.data()));
    EXPECT_EQ(all[0], 10);
    // In the joint read slice z starts at byte z * 16, so byte 16 is the first of slice 1 and byte
    // 47 the last of slice 2.
    EXPECT_EQ(all[16], 11);
    EXPECT_EQ(all[47], 12);
}

TEST_F(GLRenderSystemTest, ComputeJobSumsAnArrayLikeTheCpu)
{
    auto* vao = static_cast<GL3PlusVaoManager*>(mRs->getVaoManager());
    std::vector<uint32_t> values(10000);
    std::iota(values.begin(), values.end(), 1u);
    // Breaks the regular series. 1 to 10000 add up to 50005000; replacing the 78 at index 77 by
    // 123456 makes 50128378.
    values[77] = 123456;
    const uint64_t cpu = std::accumulate(values.begin(), values.end(), uint64_t(0));
    // The shader's result is read as 32 bits, so the comparison is valid only if the sum fits. It
    // was added up in 64 bits so that this check can notice an overflow.
    ASSERT_LT(cpu, uint64_t(1) << 32);

    UavBufferPacked* input = vao->createUavBuffer(values.size(), 4, 16, values.data(), false);
    const uint32_t zero[4] = {0, 0, 0, 0};
    UavBufferPacked* output = vao->createUavBuffer(4, 4, 16, zero, false);
    HlmsCompute* compute = mRs->getHlmsManager()->getComputeHlms();
    compute->setDataFolder(mArchive.get());
    HlmsComputeJob* job = compute->createComputeJob("SumArray", "SumArray", "SumArray", {});
    // Takes 64 invocations per group, or fewer where the driver allows less.
    const uint32_t perGroup = std::min<uint32_t>(64, static_cast<uint32_t>(mRs->getCapabilities().maxComputeWorkGroupSize[0]));
    job->setThreadsPerGroup(perGroup, 1, 1);
    // Rounds up so that the last, partly filled group runs too: with 64 per group, (10000 + 63) /
    // 64 = 157 groups. These make 10048 invocations, 48 more than there are values.
    job->setNumThreadGroups(static_cast<uint32_t>((values.size() + perGroup - 1) / perGroup), 1, 1);
    job->setNumUavUnits(2);
    job->_setUavBuffer(0, input, ResourceAccess::Read);
    job->_setUavBuffer(1, output, ResourceAccess::ReadWrite);
    ShaderParams& params = job->getShaderParams("default");
    params.mParams.push_back({});
    // Tells the shader how many values there are, so that the surplus invocations of the last
    // group stay out of the sum.
    params.mParams.back().name = "max_InvocationIndex";
    params.mParams.back().setManualValue(static_cast<uint32_t>(values.size()));
    compute->dispatch(job, nullptr, nullptr);

    // Offset and count are in elements, so this asks for the first value of the output alone.
    AsyncTicketPtr ticket = output->readRequest(0, 1);
    ASSERT_TRUE(ticket);
    const auto* result = static_cast<const uint32_t*>(ticket->map());
    EXPECT_EQ(result[0], static_cast<uint32_t>(cpu));
    ticket->unmap();
    EXPECT_TRUE(ticket->queryIsTransferDone());
    vao->destroyUavBuffer(input);
    vao->destroyUavBuffer(output);
}

TEST_F(GLRenderSystemTest, ComputeJobReadsAndWritesSlicesOfPooledBuffers)
{
    // As a job layer carves its inputs and outputs: slices at aligned offsets of big buffers.
    auto* vao = static_cast<GL3PlusVaoManager*>(mRs->getVaoManager());
    const size_t align = vao->getUavBufferAlignment();
    ASSERT_EQ(align % 16, 0u);
    // Rounds 64 bytes up to a multiple of the alignment: an alignment of 256 gives (64 + 255) /
    // 256 * 256 = 256, and one of 16 gives 64.
    const size_t slice = (64 + align - 1) / align * align;  // room for 16 values, aligned
    const std::vector<uint32_t> values = {5, 7, 11, 13, 17};
    // The 999 around the five values would spoil the sum if the job read the first slice or went
    // past the fifth value. The size is in 4-byte words, hence the division by 4.
    std::vector<uint32_t> inputBytes(slice * 2 / 4, 999u);  // values start at the second slice
    std::copy(values.begin(), values.end(), inputBytes.begin() + static_cast<std::ptrdiff_t>(slice / 4));
    // Elements are 16 bytes here, so the element counts are bytes divided by 16: two slices of 256
    // bytes make 32 elements.
    UavBufferPacked* input = vao->createUavBuffer(slice * 2 / 16, 16, 16, inputBytes.data(), false);
    std::vector<uint32_t> outputBytes(slice * 3 / 4, 0u);
    UavBufferPacked* output = vao->createUavBuffer(slice * 3 / 16, 16, 16, outputBytes.data(), false);

    HlmsCompute* compute = mRs->getHlmsManager()->getComputeHlms();
    compute->setDataFolder(mArchive.get());
    HlmsComputeJob* job = compute->findComputeJobNoThrow(IdString("SumSlices"));
    // Looking up an unknown job gives null instead of raising.
    ASSERT_EQ(job, nullptr);
    job = compute->createComputeJob("SumSlices", "SumSlices", "SumArray", {});
    EXPECT_EQ(compute->findComputeJobNoThrow(IdString("SumSlices")), job);
    // Two groups of 4 make 8 invocations for 5 values, so the last three have nothing to add.
    job->setThreadsPerGroup(4, 1, 1);
    job->setNumThreadGroups(2, 1, 1);
    // Keeps the number of groups as set by hand, not derived from the size of a bound resource.
    job->setNumThreadGroupsBasedOn(HlmsComputeJob::ThreadGroupsBasedOnNothing, 0, 1, 1, 1);
    job->setNumUavUnits(2);
    // Offset and size are in bytes. The input is bound from the second slice on and the output at
    // the third, so each binding has an offset other than zero.
    job->_setUavBuffer(0, input, ResourceAccess::Read, slice, slice);
    job->_setUavBuffer(1, output, ResourceAccess::ReadWrite, slice * 2, 16);
    ShaderParams& params = job->getShaderParams(IdString("default"));
    params.mParams.push_back({});
    params.mParams.back().name = "max_InvocationIndex";
    params.mParams.back().setManualValue(static_cast<uint32_t>(values.size()));
    ResourceTransition transition{0, 6, 2, 64, nullptr};
    mRs->_resourceTransitionCreated(&transition);
    mRs->_executeResourceTransition(&transition);
    compute->dispatch(job, nullptr, nullptr);

    // Reading counts in 16-byte elements while binding counted in bytes, so the offset is divided
    // by 16.
    AsyncTicketPtr ticket = output->readRequest(slice * 2 / 16, 1);
    const auto* result = static_cast<const uint32_t*>(ticket->map());
    EXPECT_EQ(result[0], 5u + 7u + 11u + 13u + 17u);  // the eight invocations past five wrote nothing
    ticket->unmap();
    AsyncTicketPtr before = output->readRequest(0, 1);
    EXPECT_EQ(static_cast<const uint32_t*>(before->map())[0], 0u);  // other slices untouched
    vao->destroyUavBuffer(input);
    vao->destroyUavBuffer(output);
}

TEST_F(GLRenderSystemTest, DestroyedDatablockLeavesItsRenderablesWithoutMaterial)
{
    RenderTexture* target = makeTarget("gone", 16, 16);
    TestDatablock* red = makeDatablock("gone", ColourValue(1, 0, 0, 1));
    TestMesh* mesh = addQuad(-8, -8, 8, 8, 0, red);
    // A hash of 0 stands for no shaders, so it must be different from 0 while the material exists.
    EXPECT_NE(mesh->sub().getHlmsHash(), 0u);
    EXPECT_EQ(red->getLinkedRenderables().size(), 1u);
    // The mesh still refers to this datablock. Destroying it has to clear the reference on each
    // linked renderable, or the next draw would follow a dangling pointer.
    mHlms->destroyDatablock("gone");
    EXPECT_EQ(mesh->sub().getDatablock(), nullptr);
    EXPECT_EQ(mesh->sub().getHlmsHash(), 0u);
    renderInto(target, 0, 0, true, ColourValue(0, 0, 1, 1));  // skipped, not drawn with a dead material
    EXPECT_EQ(pixelAt(readBGRA(target), 16, 8, 8).b, 255);
}

TEST_F(GLRenderSystemTest, LegacyGroupsAndSingleObjectsTakeTheSlowPath)
{
    RenderTexture* target = makeTarget("slow", 16, 16);
    TestDatablock* red = makeDatablock("slowred", ColourValue(1, 0, 0, 1));
    addQuad(-8, -8, 0, 8, 0, red, 3);
    TestMesh* single = addQuad(0, -8, 8, 8, 0, red, 4);
    // Switches group 3 alone to the legacy mode, in which its objects are drawn one at a time
    // through the slow path.
    mSceneManager->getRenderQueue()->setRenderQueueMode(3, RenderQueue::V1_LEGACY);
    renderInto(target, 3, 3);
    // Only group 3 was asked for, so the quad in group 4 has not been drawn yet.
    EXPECT_EQ(mHlms->mSlowPathDraws, 1u);
    Viewport* viewport = target->getViewport(0);
    // There is no clear in this update, so the left quad stays in the picture and both halves can
    // be checked together.
    target->_beginUpdate();
    mRs->_setViewport(viewport);
    mSceneManager->_setViewport(viewport);
    mSceneManager->_renderSingleObject(&single->sub(), single, false, false);
    target->_endUpdate();
    EXPECT_EQ(mHlms->mSlowPathDraws, 2u);
    const std::vector<uint8_t> pixels = readBGRA(target);
    EXPECT_TRUE(isRed(pixelAt(pixels, 16, 3, 8)));
    EXPECT_TRUE(isRed(pixelAt(pixels, 16, 12, 8)));
}

TEST_F(GLRenderSystemTest, ResizedTargetsDoNotKeepOldDepthBuffers)
{
    TextureManager& textures = TextureManager::getSingleton();
    addQuad(-4, -4, 4, 4, 0, makeDatablock("resize", ColourValue(1, 0, 0, 1)));
    for (uint32_t size : {16u, 24u, 32u}) {
        RenderTexture* target = makeTarget("resized", size, size);
        renderInto(target, 0, 0);
        EXPECT_TRUE(isRed(pixelAt(readBGRA(target), size, size / 2, size / 2)));
        // One buffer each time: the one of the former size must have gone with its texture, or the
        // count would grow with every pass.
        EXPECT_EQ(mRs->getNumSharedDepthBuffers(), 1u);
        // Frees the name for the next size and ends the target, after which the depth buffer has
        // no user left.
        textures.remove("resized");
    }
    EXPECT_EQ(mRs->getNumSharedDepthBuffers(), 0u);
}

TEST_F(GLRenderSystemTest, AutomaticMipLevelsFollowTheUploadedPicture)
{
    // Two further levels below 4 x 4 are 2 x 2 and 1 x 1, so level 2 is a single pixel.
    TexturePtr texture = TextureManager::getSingleton().createManual("mips", "General", TEX_TYPE_2D, 4, 4, 2,
                                                                     PF_A8B8G8R8, TU_DEFAULT);
    ASSERT_EQ(texture->getNumMipmaps(), 2u);
    std::vector<uint8_t> grey(4 * 4 * 4, 200);
    texture->getBuffer(0, 0)->blitFromMemory(PixelBox(4, 4, 1, PF_A8B8G8R8, grey.data()));
    uint8_t smallest[4] = {};
    // Only level 0 was uploaded, so this value must have been generated. Every pixel was 200, and
    // averaging them gives 200 whatever the filter.
    texture->getBuffer(0, 2)->blitToMemory(PixelBox(1, 1, 1, PF_A8B8G8R8, smallest));
    EXPECT_EQ(smallest[0], 200);
    EXPECT_EQ(smallest[3], 200);
}

TEST_F(GLRenderSystemTest, TextureHeldPastShutdownIsReleasedQuietly)
{
    TexturePtr kept = TextureManager::getSingleton().createManual("kept", "General", TEX_TYPE_2D, 4, 4, 0,
                                                                  PF_A8R8G8B8, TU_RENDERTARGET);
    // Draws once, so that the texture has really been in use as a target before the engine goes.
    renderInto(kept->getBuffer()->getRenderTarget(), 0, 0);
    TearDown();  // the engine goes first; the program still holds the texture
    // Drops the test's own reference when there is no engine any more, so the release has to
    // manage without a render system.
    kept.reset();
    // Starts the engine again because the fixture tears it down once more after the test.
    SetUp();
}

TEST_F(GLRenderSystemTest, SamplerblocksGetTheirGLObjectsOnceThereIsAContext)
{
    HlmsManager early;  // not yet given a render system
    HlmsSamplerblock params;
    params.setFiltering(FO_POINT, FO_POINT, FO_NONE);
    params.mU = params.mV = TAM_WRAP;
    const HlmsSamplerblock* block = early.getSamplerblock(params);
    // Without a context there can be no GL sampler, and the name stays 0 until a render system is
    // given.
    EXPECT_EQ(block->mSamplerName, 0u);
    early._changeRenderSystem(mRs);
    EXPECT_NE(block->mSamplerName, 0u);
    EXPECT_TRUE(glIsSampler(block->mSamplerName));
    // Destroyed while the render system is still set, so that the GL sampler can be deleted with
    // it; only then is the manager detached.
    early.destroySamplerblock(block);
    early._changeRenderSystem(nullptr);
}

TEST(HalfFloatTest, ConversionsRoundToNearestAndKeepSpecialValues)
{
    struct Case {
        float value;
        uint16_t half;
    };
    // The expected values are bit patterns, which lets 0x8000 show that the sign of -0 is kept.
    // 65504 is the largest finite half, 1e6 is beyond it and becomes infinity (0x7C00), and
    // 5.9604645e-8 is 2^-24, the smallest subnormal.
    const Case cases[] = {
        {0.0f, 0x0000},     {-0.0f, 0x8000},   {1.0f, 0x3C00},      {-2.0f, 0xC000},
        {0.25f, 0x3400},    {65504.0f, 0x7BFF}, {1e6f, 0x7C00},      {5.9604645e-8f, 0x0001},
        {1.0f + 1.0f / 4096, 0x3C00},  // halfway below an even mantissa rounds down
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(PixelUtil::floatToHalf(c.value), c.half);
    }
    // 0x3555 is the half nearest to one third: 0.25 * (1 + 341 / 1024) = 0.33325195.
    EXPECT_FLOAT_EQ(PixelUtil::halfToFloat(0x3555), 0.33325195f);
    EXPECT_FLOAT_EQ(PixelUtil::halfToFloat(0x0001), 5.9604645e-8f);
    EXPECT_TRUE(std::isinf(PixelUtil::halfToFloat(0xFC00)));
    // Tested with isnan because NaN is not equal to itself, and its exact bits do not matter here.
    EXPECT_TRUE(std::isnan(PixelUtil::halfToFloat(PixelUtil::floatToHalf(std::nanf("")))));
}

// The fallback path: a 3.3 context, whatever version the driver could give.
class GL33Test : public GLSceneTest {
protected:
    // The only change from the base fixture: it asks for version 3.3, and the rest of the set-up
    // stays the same.
    std::unique_ptr<EglSurfacelessContext> makeContext(std::string* whyNot) override
    {
        return EglSurfacelessContext::create(3, 3, whyNot);
    }
};

TEST_F(GL33Test, ReportsNoComputeSupportAndStillDraws)
{
    EXPECT_EQ(mRs->getCapabilities().major, 3);
    EXPECT_FALSE(mRs->getCapabilities().compute);
    EXPECT_EQ(mRs->getCapabilities().maxComputeWorkGroupCount[0], 0);
    EXPECT_FALSE(mRs->hasComputeSupport());
    HlmsCompute* compute = mRs->getHlmsManager()->getComputeHlms();
    HlmsComputeJob* job = compute->createComputeJob("job", "job", "SumArray", {});
    // A job can be created without compute support; it is the dispatch that raises.
    EXPECT_THROW(compute->dispatch(job, nullptr, nullptr), Exception);

    // Buffers work without persistent mapping, and the shaders compile as GLSL 3.30.
    EXPECT_FALSE(static_cast<GL3PlusVaoManager*>(mRs->getVaoManager())->usesPersistentMapping());
    RenderTexture* target = makeTarget("tri33", 16, 16);
    addMesh({-8, -8, 0, 8, -8, 0, -8, 8, 0}, {0, 1, 2}, OT_TRIANGLE_LIST, makeDatablock("red33", ColourValue(1, 0, 0, 1)));
    // Several frames make the buffers go through their per-frame regions without a persistent
    // mapping as well.
    for (int frame = 0; frame < 4; ++frame) {
        renderInto(target, 0, 0, true, ColourValue(0, 0, 1, 1));
        mRs->_endFrame();
    }
    const std::vector<uint8_t> pixels = readBGRA(target);
    // Pixel (1, 14) has its centre at (-6.5, -6.5), inside the lower-left triangle; (14, 1) lies
    // opposite and shows the blue background.
    EXPECT_TRUE(isRed(pixelAt(pixels, 16, 1, 14)));
    EXPECT_EQ(pixelAt(pixels, 16, 14, 1).b, 255);
}

}  // namespace
}  // namespace VORN
