// Mirrored labels drawn on a real OpenGL engine (EGL surfaceless): the glyph quads of a laid-out
// text element go through the world text datablock of the overlay font, and ImageMagick checks
// that the label mirrored in x (or y) is the picture of the normal label flopped (or flipped).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "HeadlessEngine.h"
#include "TestSupport.h"
#include "TextLayoutTestSupport.h"
#include "render/DynamicRenderable.h"
#include "render/HlmsDR.h"
#include "render/RenderManager.h"
#include "render/RenderPackage.h"
#include "render/SubDynamicRenderable.h"
#include "render/TextElement.h"
#include "render/overlay/Font.h"
#include "vorn/core/FileSystemArchive.h"
#include "vorn/core/Image.h"
#include "vorn/core/PixelBox.h"
#include "vorn/core/RenderTexture.h"
#include "vorn/core/Root.h"
#include "vorn/core/SceneManager.h"
#include "vorn/core/SceneNode.h"
#include "vorn/gl/GL3PlusRenderSystem.h"

namespace {

using namespace zel;
using VORN::Vector3;

constexpr uint32_t kMirrorW = 256, kMirrorH = 128;

class TextMirrorGL : public ::testing::Test, protected testsupport::HeadlessEngine {
protected:
    void SetUp() override
    {
        std::string why;
        if (!startHeadlessEngine(false, &why))
            GTEST_SKIP() << testsupport::kNoHeadlessGL << why;
        scene = root->createSceneManager(0, 1, VORN::INSTANCING_CULLING_SINGLETHREAD, "mirror");
        manager = makeRenderManager(scene);
        package = manager->createRenderPackage();
        package->resize(kMirrorW, kMirrorH);
        // One world unit per pixel, looking down -Y: world x to the right, world -z up.
        package->setViewWindow(float(kMirrorW), float(kMirrorH));
        font = std::make_unique<Font>(fontatlas::kDefaultFontFile, 32);
        host.font = font.get();
        setOverlayElementHost(&host);
    }

    void TearDown() override
    {
        setOverlayElementHost(nullptr);
        if (!rs)
            return;
        if (label) {
            label->detachFromParent();
            delete label;
        }
        delete package;
        font.reset();
        manager.reset();
        root.reset();
    }

    // Draws the element's glyph quads centred in the picture, as white text on black, and saves
    // the picture.
    void draw(TextElement& e, const std::filesystem::path& file)
    {
        if (label) {
            label->detachFromParent();
            delete label;
        }
        label = new DynamicRenderable(500, scene->_getEntityMemoryManager(VORN::SCENE_DYNAMIC), scene);
        label->setRenderQueueGroup(6);
        scene->getRootSceneNode()->attachObject(label);

        const float cx = (e.bounds[0] + e.bounds[2]) / 2, cy = (e.bounds[1] + e.bounds[3]) / 2;
        Vector3Array positions, uvw;
        std::vector<std::array<float, 4>> colours;
        IndexArray indices;
        for (const TextLine& line : e.lines)
            for (const GlyphQuad& q : line.glyphs) {
                const Font::GlyphInfo* g = q.glyph;
                if (!g->width || !g->height)
                    continue;
                const auto base = static_cast<uint32_t>(positions.size());
                const float xs[4] = {q.x0, q.x1, q.x1, q.x0}, ys[4] = {q.top, q.top, q.bottom, q.bottom};
                const float us[4] = {g->uLeft, g->uRight, g->uRight, g->uLeft};
                const float vs[4] = {g->vTop, g->vTop, g->vBottom, g->vBottom};
                for (int k = 0; k < 4; ++k) {
                    positions.push_back(Vector3(xs[k] - cx, 1.0f, -(ys[k] - cy)));
                    uvw.push_back(Vector3(us[k], vs[k], float(g->page)));
                    colours.push_back({q.colour.r, q.colour.g, q.colour.b, q.colour.a});
                }
                for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
                    indices.push_back(base + i);
            }
        ASSERT_FALSE(indices.empty());
        label->ensureSubRenderable();
        ASSERT_TRUE(label->subRenderable()->writeTexturedTriangles(positions, &uvw, &colours, indices));
        label->setLocalAabb(VORN::Aabb::newFromExtents(Vector3(-float(kMirrorW), 0, -float(kMirrorH)), Vector3(float(kMirrorW), 2, float(kMirrorH))));
        label->setLocalRadius(float(kMirrorW + kMirrorH));
        label->subRenderable()->setDatablock(font->getDatablock(1));
        font->update();  // renders the glyph cells the layout asked for and uploads the atlas

        requestRedraw();
        ASSERT_TRUE(manager->renderFrame());
        rs->_endFrame();
        std::vector<uint8_t> pixels(size_t(kMirrorW) * kMirrorH * 4, 0);
        package->mainTarget->copyContentsToMemory(VORN::PixelBox(kMirrorW, kMirrorH, 1, VORN::PF_A8R8G8B8, pixels.data()));
        VORN::Image image;
        image.loadDynamicImage(pixels.data(), kMirrorW, kMirrorH, VORN::PF_A8R8G8B8);
        image.save(file.string());
    }

    void layOut(TextElement& e, bool mirrorX, bool mirrorY)
    {
        e.setFontSize(48.0f);
        e.setSize(1000.0f, 48.0f);
        e.setTextColour(VORN::ColourValue::White);
        e.setMirror(mirrorX, mirrorY);
        e.setText(VORN::UTFString(u"F3梁R"));
        e.buildGlyphs();
    }

    VORN::SceneManager* scene = nullptr;
    std::unique_ptr<RenderManager> manager;
    RenderPackage* package = nullptr;
    std::unique_ptr<Font> font;
    overlaytest::TestHost host;
    DynamicRenderable* label = nullptr;
};

// Pixels whose grey difference between two pictures passes a quarter of the range, counted by
// ImageMagick.
long differingPixels(const std::filesystem::path& a, const std::filesystem::path& b)
{
    std::string out;
    const int status = testsupport::runProgram({"/usr/bin/convert", a.string(), b.string(), "-compose", "difference",
                                                "-composite", "-colorspace", "Gray", "-threshold", "25%", "-format",
                                                "%[fx:round(mean*w*h)]", "info:"},
                                               &out);
    EXPECT_EQ(status, 0) << out;
    return status == 0 ? std::strtol(out.c_str(), nullptr, 10) : -1;
}

TEST_F(TextMirrorGL, MirroredLabelIsTheFlippedNormalLabel)
{
    if (!std::filesystem::exists("/usr/bin/convert"))
        GTEST_SKIP() << "ImageMagick is not installed";
    const char* keep = std::getenv("KVTA_RENDER_PICTURES");
    testsupport::TempDir temp;
    const std::filesystem::path dir = keep ? std::filesystem::path(keep) : temp.path();

    TextElement normal;
    layOut(normal, false, false);
    draw(normal, dir / "label-normal.png");
    struct Case {
        bool x, y;
        const char* name;
        const char* operation;
    };
    for (const Case& c : {Case{true, false, "label-mirror-x", "-flop"}, Case{false, true, "label-mirror-y", "-flip"}}) {
        SCOPED_TRACE(c.name);
        TextElement mirrored;
        layOut(mirrored, c.x, c.y);
        const auto picture = dir / (std::string(c.name) + ".png");
        const auto expected = dir / (std::string(c.name) + "-expected.png");
        draw(mirrored, picture);
        ASSERT_EQ(testsupport::runProgram({"/usr/bin/convert", (dir / "label-normal.png").string(), c.operation,
                                           expected.string()}),
                  0);
        // Ink is there at all, and the mirrored picture differs from the normal one ...
        EXPECT_GT(differingPixels(dir / "label-normal.png", picture), 200);
        // ... but matches the normal one turned over (edge pixels may round differently).
        EXPECT_LT(differingPixels(expected, picture), 40);
    }
}

}  // namespace
