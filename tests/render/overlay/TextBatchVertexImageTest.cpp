// Vertex, index and pick images of a text batch's glyph, frame and cursor meshes, compared as
// digests. The digests were taken before the mesh building was rewritten for speed: the GPU reads
// these bytes as they are, so any change of layout or value must show up here. The elements'
// lines are set by hand, so the images do not depend on the font file or the layout.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "GeometryDigest.h"
#include "OverlaySceneFixture.h"
#include "render/CollisionData3.h"
#include "render/DynamicRenderable.h"
#include "render/SceneNodePool.h"
#include "render/TextElement.h"
#include "render/overlay/Font.h"
#include "render/overlay/GUIManager.h"
#include "render/overlay/TextBatch.h"
#include "vorn/core/Root.h"
#include "vorn/core/SceneManager.h"

namespace {

using namespace zel;
using VORN::ColourValue;
using VORN::Vector3;

using testsupport::Digest;

std::string digestOf(const DynamicRenderable* m)
{
    const auto b = m ? m->buffers() : nullptr;
    if (!b)
        return "none";
    const GeometryBuffers& g = *b;
    return testsupport::geometryDigest(g);
}

std::string digestOf(const GeoMeshData& pick, const std::vector<TextBatch::PickEntry>& entries)
{
    Digest d;
    if (pick.linePositions) {
        d.u64(pick.linePositions->size());
        d.bytes(pick.linePositions->data(), pick.linePositions->size() * sizeof(Vector3));
    }
    if (pick.triangleIndices) {
        d.u64(pick.triangleIndices->size());
        d.bytes(pick.triangleIndices->data(), pick.triangleIndices->size() * sizeof(int32_t));
    }
    for (const TextBatch::PickEntry& e : entries)
        d.u64(static_cast<uint64_t>(e.first));
    return d.hex();
}

Font::GlyphInfo cell(uint32_t code, int32_t page, float u, float v, int32_t width = 20)
{
    Font::GlyphInfo g;
    g.code = code;
    g.page = page;
    g.uLeft = u;
    g.vTop = v;
    g.uRight = u + 0.0703125f;
    g.vBottom = v + 0.09375f;
    g.width = width;
    g.height = 24;
    return g;
}

// A line of quads from x on, each `w` wide, with one run over all of them.
TextLine line(const std::vector<const Font::GlyphInfo*>& glyphs, float x, float w, float bottom, float top,
              const std::vector<ColourValue>& colours, bool mirrored = false)
{
    TextLine l;
    for (size_t k = 0; k < glyphs.size(); ++k) {
        GlyphQuad q;
        q.x0 = x + w * float(k);
        q.x1 = q.x0 + w * 0.875f;
        if (mirrored)
            std::swap(q.x0, q.x1);
        q.bottom = bottom;
        q.top = top;
        q.colour = colours[k % colours.size()];
        q.glyph = glyphs[k];
        l.glyphs.push_back(q);
    }
    l.runs.push_back({0, int32_t(glyphs.size()), 0});
    l.left = x;
    l.right = x + w * float(glyphs.size());
    l.bottom = bottom;
    l.top = top;
    return l;
}

class TextBatchImage : public OverlaySceneFixture {
protected:
    // Three labels: rotated and scaled on two lines with a selection across them, framed with a
    // background; a mirrored one with a cursor; a hidden one. Layout flags are cleared so the
    // hand-made lines stay.
    std::shared_ptr<TextBatch> makeBatch()
    {
        auto batch = TextBatch::create();
        batch->createRenderables();

        auto a = batch->addText();
        a->font = nullptr;
        a->position = Vector3(3.25f, -1.5f, 0.75f);
        a->scale = Vector3(1.5f, 0.5f, 2.0f);
        a->orientation = VORN::Quaternion(VORN::Radian(0.3f), Vector3(0.0f, 0.6f, 0.8f));
        a->lines.push_back(line({&glyphs[0], &glyphs[1], &blank, &glyphs[2]}, -1.25f, 0.5f, 0.25f, 1.0f,
                                {ColourValue(1, 0, 0, 1), ColourValue(0.1f, 0.2f, 0.3f, 0.5f)}));
        a->lines.push_back(line({&glyphs[3], &glyphs[4]}, -1.0f, 0.625f, -0.5f, 0.25f, {ColourValue::Black}));
        a->bounds = {-1.25f, -0.5f, 1.0f, 1.0f};
        a->framed = true;
        a->showBackground = true;
        a->frameColour = ColourValue(0.25f, 0.5f, 0.75f, 1.0f);
        a->backgroundColour = ColourValue(0.9f, 0.8f, 0.7f, 0.6f);
        a->effectiveOpacity = 0.75f;
        a->editing = true;
        a->fontSize = 0.75f;
        a->selStart = 1;
        a->selEnd = 5;

        auto b = batch->addText();
        b->font = nullptr;
        b->position = Vector3(-7.0f, 2.0f, 0.0f);
        b->lines.push_back(line({&glyphs[5], &glyphs[0], &glyphs[5]}, 0.0f, 0.4f, 0.0f, 0.75f,
                                {ColourValue(0.5f, 0.5f, 0.5f, 1.0f)}, true));
        b->bounds = {0.0f, 0.0f, 1.2f, 0.75f};
        b->editing = true;
        b->fontSize = 1.25f;
        b->selStart = b->selEnd = 2;

        auto c = batch->addText();
        c->font = nullptr;
        c->visible = false;
        c->lines.push_back(line({&glyphs[1]}, 0.0f, 1.0f, 0.0f, 1.0f, {ColourValue::White}));
        c->framed = true;
        c->editing = true;

        batch->layoutDirty = false;
        return batch;
    }
    const Font::GlyphInfo glyphs[6] = {cell('3', 0, 0.0f, 0.0f),       cell('F', 0, 0.0703125f, 0.0f),
                                       cell('D', 1, 0.5f, 0.25f),      cell(0x975E, 2, 0.125f, 0.875f),
                                       cell(0xE531, 0, 0.25f, 0.5f),   cell('-', 3, 0.9296875f, 0.90625f)};
    const Font::GlyphInfo blank = cell(' ', 0, 0.0f, 0.0f, 0);
};

TEST_F(TextBatchImage, MeshesKeepTheirBytes)
{
    auto batch = makeBatch();
    batch->buildGlyphMesh();
    batch->buildFrames();
    batch->buildCursorRects();
    EXPECT_EQ(digestOf(batch->textRenderable()), "978ffbbccd6e97cc");
    EXPECT_EQ(digestOf(batch->frameRenderable()), "d1f92d378c7be7e3");
    EXPECT_EQ(digestOf(batch->cursorRenderable()), "e29949fcee8c2ec1");
    ASSERT_TRUE(batch->pickGeometry());
    EXPECT_EQ(digestOf(*batch->pickGeometry(), batch->pickEntries()), "618b601e01216802");
    // Each movable's bounds are those of its corners.
    for (DynamicRenderable* m : {batch->textRenderable(), batch->frameRenderable(), batch->cursorRenderable()}) {
        const GeometryBuffers& g = *m->buffers();
        Vector3 low(std::numeric_limits<float>::max()), high(std::numeric_limits<float>::lowest());
        for (size_t v = 0; v < g.vertexCount; ++v) {
            const Vector3 p(g.floatAt(v, 0), g.floatAt(v, 4), g.floatAt(v, 8));
            low.makeFloor(p);
            high.makeCeil(p);
        }
        EXPECT_TRUE(m->getLocalAabb().getMinimum().positionEquals(low, 1e-5f));
        EXPECT_TRUE(m->getLocalAabb().getMaximum().positionEquals(high, 1e-5f));
    }

    // Tinted glyphs; the same meshes built again into the buffers they have.
    batch->hovered = true;
    batch->buildGlyphMesh();
    batch->buildFrames();
    batch->buildCursorRects();
    EXPECT_EQ(digestOf(batch->textRenderable()), "69a3cd39b3258560");
    EXPECT_EQ(digestOf(batch->frameRenderable()), "d1f92d378c7be7e3");
    EXPECT_EQ(digestOf(batch->cursorRenderable()), "e29949fcee8c2ec1");

    // Disabled labels draw but are not picked; without editing there is no cursor mesh and the
    // frame keeps only the framed label's strips and background.
    for (const auto& e : batch->snapshot()) {
        e->enabled = false;
        e->editing = false;
    }
    batch->hovered = false;
    batch->buildGlyphMesh();
    batch->buildFrames();
    batch->buildCursorRects();
    EXPECT_EQ(digestOf(batch->textRenderable()), "978ffbbccd6e97cc");
    EXPECT_EQ(digestOf(batch->frameRenderable()), "b9da20b94b9f0a7d");
    EXPECT_EQ(digestOf(batch->cursorRenderable()), "none");
    EXPECT_EQ(digestOf(*batch->pickGeometry(), batch->pickEntries()), "88201fb960ff6465");
}

}  // namespace
